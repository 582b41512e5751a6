#pragma once
// The program's message dialog with free button captions, laid out like a standard message dialog:
// sizes in dialog units taken from the average character width and height of its font.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

class TFrmDialogoPersonalizado : public QDialog
{
    Q_OBJECT

public:
    // Icon kinds: 0 warning, 1 error, 2 information, 3 question, 4 none.
    TFrmDialogoPersonalizado(const QString &caption, const QString &text, int tipoIcone, bool focarPainel,
                             int botaoPadrao, int botaoCancelar, const QStringList &botoes,
                             QWidget *parent = nullptr);

    // The number of the chosen button, or -1 when the window was closed without one.
    int botaoEscolhido() const { return result() >= 100 ? result() - 100 : -1; }
    QPushButton *botao(int numero) const { return m_botoes.value(numero); }

    // Shows it modally and returns botaoEscolhido().
    int executar();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_painel = nullptr;
    QList<QPushButton *> m_botoes;
    int m_botaoPadrao;
    int m_botaoCancelar;
    bool m_focarPainel;
};
