#pragma once
// The small "loading" window and its worker thread: the window runs a work operation on the worker,
// and closes itself when the worker ends. Errors of the work reach the application error handler.

#include <QDialog>
#include <QPointer>
#include <QThread>

#include <functional>

class QLabel;
class QTimer;

class TFrmCarregando;

class TThreadProcessamento : public QThread
{
    Q_OBJECT

public:
    TThreadProcessamento(TFrmCarregando *janela, std::function<void()> trabalho);

protected:
    void run() override;

private:
    QPointer<TFrmCarregando> m_janela;
    std::function<void()> m_trabalho;
};

// The turning picture at the left of the message.
class TAnimacaoCarregando : public QWidget
{
    Q_OBJECT

public:
    explicit TAnimacaoCarregando(QWidget *parent = nullptr);
    void iniciar();
    void parar();
    bool animando() const;
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_passo = 0;
};

class TFrmCarregando : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmCarregando(QWidget *parent = nullptr);
    ~TFrmCarregando() override;

    // The work slot: run on the worker thread once the window is shown. Without work no worker starts.
    std::function<void()> Trabalho;

    void setMensagem(const QString &mensagem);
    QString mensagem() const;

    QLabel *lblMensagem = nullptr;
    TAnimacaoCarregando *GIFCarregando = nullptr;

    // Set while a worker runs.
    bool processando() const { return !m_thread.isNull(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ajustarTamanho();
    QPointer<TThreadProcessamento> m_thread;
    bool m_iniciado = false;
};
