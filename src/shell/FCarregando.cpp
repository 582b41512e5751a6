#include "shell/FCarregando.h"

#include "framework/Aplicacao.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

TThreadProcessamento::TThreadProcessamento(TFrmCarregando *janela, std::function<void()> trabalho)
    : m_janela(janela), m_trabalho(std::move(trabalho))
{}

void TThreadProcessamento::run()
{
    if (!m_trabalho)
        return;
    try {
        m_trabalho();
    } catch (...) {
        // The window and the handler live on the window thread: hide it there, then report.
        const std::exception_ptr erro = std::current_exception();
        QPointer<TFrmCarregando> janela = m_janela;
        QPointer<QThread> remetente(this);
        QMetaObject::invokeMethod(
            qApp,
            [janela, remetente, erro] {
                if (janela)
                    janela->hide();
                Aplicacao::tratarExcecao(remetente.data(), erro);
            },
            Qt::QueuedConnection);
    }
}

TAnimacaoCarregando::TAnimacaoCarregando(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setFixedSize(32, 32);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_passo = (m_passo + 1) % 12;
        update();
    });
}

void TAnimacaoCarregando::iniciar()
{
    m_timer->start();
}

void TAnimacaoCarregando::parar()
{
    m_timer->stop();
}

bool TAnimacaoCarregando::animando() const
{
    return m_timer->isActive();
}

void TAnimacaoCarregando::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
        const int distancia = (m_passo - i + 12) % 12;
        QColor cor(0, 0, 128);
        cor.setAlpha(255 - distancia * 18);
        p.setPen(QPen(cor, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -8), QPointF(0, -14));
        p.rotate(30);
    }
}

TFrmCarregando::TFrmCarregando(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmCarregando"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 16, 10);
    layout->setSpacing(10);
    GIFCarregando = new TAnimacaoCarregando(this);
    GIFCarregando->setObjectName(QStringLiteral("GIFCarregando"));
    layout->addWidget(GIFCarregando);
    lblMensagem = new QLabel(QStringLiteral("Carregando..."), this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    QFont negrito = lblMensagem->font();
    negrito.setBold(true);
    lblMensagem->setFont(negrito);
    layout->addWidget(lblMensagem);
    setStyleSheet(QStringLiteral("#FrmCarregando { background: white; border: 1px solid #7f8ca3; }"));
    setAttribute(Qt::WA_StyledBackground);
    ajustarTamanho();
}

TFrmCarregando::~TFrmCarregando() = default;

void TFrmCarregando::setMensagem(const QString &mensagem)
{
    lblMensagem->setText(mensagem);
    ajustarTamanho();
}

QString TFrmCarregando::mensagem() const
{
    return lblMensagem->text();
}

void TFrmCarregando::ajustarTamanho()
{
    adjustSize();
    setFixedSize(sizeHint());
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TFrmCarregando::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // One worker per window, however often it is shown or activated again.
    if (m_iniciado || !Trabalho)
        return;
    m_iniciado = true;
    auto *thread = new TThreadProcessamento(this, Trabalho);
    m_thread = thread;
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, &QDialog::close);
    thread->start();
}
