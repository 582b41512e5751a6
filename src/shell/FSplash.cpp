#include "shell/FSplash.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThread>

namespace {

int g_espera = 500;

// The picture on the left: shelves of a canteen counter under the brand's arc, drawn here.
QPixmap desenharLogotipo(int largura, int altura)
{
    QPixmap imagem(largura, altura);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor marinho(0, 0, 128);
    const QColor azul(40, 110, 200);
    const QColor laranja(240, 140, 30);

    const QRectF circulo(28, 24, largura - 56, largura - 56);
    QRadialGradient fundo(circulo.center(), circulo.width() / 2);
    fundo.setColorAt(0, QColor(235, 242, 252));
    fundo.setColorAt(1, QColor(205, 222, 245));
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    p.drawEllipse(circulo);

    // a stylised V made of two strokes
    QPainterPath v;
    const qreal cx = circulo.center().x();
    const qreal topo = circulo.top() + circulo.height() * 0.22;
    const qreal base = circulo.top() + circulo.height() * 0.78;
    v.moveTo(cx - circulo.width() * 0.30, topo);
    v.lineTo(cx, base);
    v.lineTo(cx + circulo.width() * 0.30, topo);
    p.setPen(QPen(marinho, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(v);
    p.setPen(QPen(laranja, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx - circulo.width() * 0.12, topo + 10),
               QPointF(cx + circulo.width() * 0.22, topo - 6));

    // three bars of a growing chart under the circle
    p.setPen(Qt::NoPen);
    const qreal barras = circulo.bottom() + 18;
    for (int i = 0; i < 3; ++i) {
        const qreal h = 18 + i * 14;
        p.setBrush(i == 2 ? laranja : azul);
        p.drawRoundedRect(QRectF(cx - 45 + i * 32, barras + 46 - h, 24, h), 3, 3);
    }
    return imagem;
}

} // namespace

TFrmSplash::TFrmSplash(const QString &titulo, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    qApp->installEventFilter(this);
    setObjectName(QStringLiteral("FrmSplash"));
    setFixedSize(660, 325);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    paleta.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(paleta);

    auto *painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("Panel1"));
    painel->setFrameShape(QFrame::Box);
    painel->setGeometry(0, 0, 660, 300);
    painel->setStyleSheet(QStringLiteral("#Panel1 { background: white; border: 1px solid #9aa8c0; }"));

    auto *imagem = new QLabel(painel);
    imagem->setObjectName(QStringLiteral("Image1"));
    imagem->setPixmap(desenharLogotipo(230, 296));
    imagem->setGeometry(2, 2, 230, 296);

    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(35);
    tahoma.setBold(true);
    Label2 = new QLabel(QStringLiteral("Valtrix Consultoria"), painel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(tahoma);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(240, 40, 410, 60);

    tahoma.setPixelSize(27);
    Label1 = new QLabel(titulo, painel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahoma);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setGeometry(240, 130, 410, 120);

    for (QLabel *rotulo : {Label1, Label2})
        rotulo->setStyleSheet(QStringLiteral("color: navy;"));

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setAlignment(Qt::AlignCenter);
    StatusBar1->setGeometry(0, 300, 660, 25);
    StatusBar1->setFrameShape(QFrame::Panel);
    StatusBar1->setFrameShadow(QFrame::Sunken);
    StatusBar1->setStyleSheet(QStringLiteral("#StatusBar1 { background: #f0f0f0; color: black; }"));

    if (const QScreen *tela = QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        move(area.center() - rect().center());
    }
}

void TFrmSplash::MostrarMensagem(const QString &mensagem)
{
    StatusBar1->setText(mensagem);
    repaint();
    if (g_espera > 0)
        QThread::msleep(static_cast<unsigned long>(g_espera));
    QCoreApplication::processEvents();
}

QString TFrmSplash::mensagem() const
{
    return StatusBar1->text();
}

void TFrmSplash::setEspera(int milissegundos)
{
    g_espera = qMax(0, milissegundos);
}

int TFrmSplash::espera()
{
    return g_espera;
}

bool TFrmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || watched == this ||
        !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto *janela = static_cast<QWidget *>(watched);
    const Qt::WindowType tipo = janela->windowType();
    if (!janela->isWindow() || (tipo != Qt::Window && tipo != Qt::Dialog))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Show) {
        if ((isVisible() || !m_janelasAbertas.isEmpty()) && !m_janelasAbertas.contains(janela)) {
            m_janelasAbertas.append(janela);
            connect(janela, &QObject::destroyed, this, &TFrmSplash::janelaFechada, Qt::UniqueConnection);
            if (isVisible()) {
                m_afastando = true;
                hide();
                m_afastando = false;
            }
        }
    } else if (m_janelasAbertas.contains(janela)) {
        janelaFechada(janela);
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmSplash::janelaFechada(QObject *janela)
{
    // A window being destroyed is already null in the list.
    const qsizetype antes = m_janelasAbertas.size();
    m_janelasAbertas.removeAll(janela);
    m_janelasAbertas.removeAll(nullptr);
    if (m_janelasAbertas.size() == antes)
        return;
    if (m_janelasAbertas.isEmpty()) {
        show();
        raise();
    }
}

void TFrmSplash::hideEvent(QHideEvent *event)
{
    // Hidden by the start-up itself: it stays hidden when the windows close.
    if (!m_afastando)
        m_janelasAbertas.clear();
    QWidget::hideEvent(event);
}
