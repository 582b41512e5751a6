/*
 * Shows a plain, word-wrapped, tooltip-styled label at a screen point without taking focus, sized
 * to fit its text, and hides it when its timer fires after the given interval.
 */
#include "widgets/EspecialHint.h"

#include <QTimer>

TEspecialHint::TEspecialHint(QWidget *dono, int intervalo)
    : QLabel(dono, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("EspecialHint"));
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(3);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_ShowWithoutActivating);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setSingleShot(false);
    Timer->setInterval(intervalo);
    connect(Timer, &QTimer::timeout, this, &TEspecialHint::TimerTimer);
}

TEspecialHint::~TEspecialHint() = default;

void TEspecialHint::ExibirDica(const QString &texto, int topo, int larguraMaxima, int esquerda)
{
    setText(texto);
    // Margin and frame count on both sides: margin 3 and frame 1 give 8, so the text wraps within
    // larguraMaxima minus 8, never under 1 pixel.
    const int borda = 2 * (margin() + frameWidth());
    const QRect area = fontMetrics().boundingRect(QRect(0, 0, qMax(1, larguraMaxima - borda), 10000),
                                                  Qt::TextWordWrap, texto);
    setFixedSize(area.width() + borda + 1, area.height() + borda);
    move(esquerda, topo);
    show();
    Timer->stop();
    // Stopping first restarts the full interval when a new text arrives while the hint is shown.
    Timer->start();
}

void TEspecialHint::TimerTimer()
{
    Timer->stop();
    hide();
}
