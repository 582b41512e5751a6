#pragma once
// The splash window of the start-up: the application title, the maker's heading and one status line.

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

class TFrmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TFrmSplash(const QString &titulo, QWidget *parent = nullptr);

    // Shows a status message, repaints at once, waits and lets pending events run: every start-up
    // step lasts at least the wait.
    void MostrarMensagem(const QString &mensagem);
    QString mensagem() const;

    // The wait after each message (500 ms); tests set 0.
    static void setEspera(int milissegundos);
    static int espera();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *StatusBar1 = nullptr;

protected:
    // Steps aside while another window (the settings window, a question) is open: it is hidden
    // until the last of them closes, then it comes back.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void janelaFechada(QObject *janela);

    QList<QPointer<QObject>> m_janelasAbertas;
    bool m_afastando = false;
};
