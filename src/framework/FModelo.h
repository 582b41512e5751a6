#pragma once
// The base of every window of the program: it remembers where it was (ORBE.INI, section
// Formulario_Persistencia, kept inside the screen), closes on Escape, sees every key before its
// controls do, and shows its component name in the caption for the support user.

#include <QDialog>

class QKeyEvent;

class T_FrmModelo : public QDialog
{
    Q_OBJECT

public:
    explicit T_FrmModelo(QWidget *parent = nullptr);
    ~T_FrmModelo() override;

    // Position memory (on by default).
    bool PersistirPosicao = true;

    // The key of the position: class name + "_Posicao".
    QString ChavePosicao() const;
    // Reads the remembered position and moves the window there, inside the screen.
    void RestaurarPosicao();
    void GravarPosicao();

    // The window as placed on the screen: its MDI frame when it has one.
    QWidget *Moldura() const;

protected:
    // Key preview: every key pressed in the window comes here first; true swallows it.
    virtual bool TeclaPressionada(QKeyEvent *evento);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_exibida = false;
    bool m_legendaSuporte = false;
};
