#pragma once
// A hint window that shows a text at a point of the screen and hides itself after a fixed time.
// It lives with its owner control and is reused for every text.

#include <QLabel>

class QTimer;

class TEspecialHint : public QLabel
{
    Q_OBJECT

public:
    // `intervalo`: milliseconds the hint stays up after each ExibirDica.
    TEspecialHint(QWidget *dono, int intervalo);
    ~TEspecialHint() override;

    QTimer *Timer;

    // Shows the text wrapped within `larguraMaxima` with its top-left corner at (esquerda, topo),
    // in screen coordinates, and starts the time again.
    void ExibirDica(const QString &texto, int topo, int larguraMaxima, int esquerda);
    // What the timer does when it fires: stops and hides the hint.
    void TimerTimer();
};
