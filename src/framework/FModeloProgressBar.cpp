/*
 * Drives the progress frame of a batch that runs on the window's thread. IniciarProgresso hides
 * the actions that share the cancel action's parent, remembers their visibility in
 * m_visibilidades, connects the action to CancelarProgresso and records the start time. Each
 * AtualizarProgresso sets the bar, the percentage and the times, then processes pending events so
 * a cancel can run; it throws once m_executando was cleared. FinalizarProgresso restores the saved
 * visibilities and shows either "100%" or the cancelled message, depending on whether a cancel
 * cleared the flag.
 */
#include "framework/FModeloProgressBar.h"

#include "Comum/Excecoes.h"
#include "platform/AppContext.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>

T_FrmModeloProgressBar::T_FrmModeloProgressBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("_FrmModeloProgressBar"));
    LabelPercentual = new QLabel(QStringLiteral("Indicador de processamento"), this);
    LabelPercentual->setObjectName(QStringLiteral("LabelPercentual"));
    LabelTempoDecorrido = new QLabel(QStringLiteral("Decorrido: 00:00:00"), this);
    LabelTempoDecorrido->setObjectName(QStringLiteral("LabelTempoDecorrido"));
    // The time labels stay hidden until a run starts; the remaining time also until an estimate
    // exists.
    LabelTempoDecorrido->setVisible(false);
    LabelTempoRemanescente = new QLabel(QStringLiteral("Tempo restante"), this);
    LabelTempoRemanescente->setObjectName(QStringLiteral("LabelTempoRemanescente"));
    LabelTempoRemanescente->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelTempoRemanescente->setVisible(false);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    // Percentage and bar span both columns; elapsed and remaining time share the third row in
    // equal halves.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(LabelPercentual, 0, 0, 1, 2);
    layout->addWidget(ProgressBar, 1, 0, 1, 2);
    layout->addWidget(LabelTempoDecorrido, 2, 0);
    layout->addWidget(LabelTempoRemanescente, 2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
}

T_FrmModeloProgressBar::~T_FrmModeloProgressBar()
{
    disconnect(m_ligacaoCancelar);
}

QString T_FrmModeloProgressBar::FormatarTempo(qint64 milissegundos)
{
    // Negative spans count as zero; 3725000 ms gives 3725 s, "01:02:05", and 90000 s gives
    // "25:00:00".
    const qint64 segundos = std::max<qint64>(0, milissegundos) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg((segundos / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

void T_FrmModeloProgressBar::IniciarProgresso(QAction *acaoCancelar, QWidget *toolbar)
{
    if (acaoCancelar) {
        // Restores anything left hidden by an earlier run that was never finalised before saving
        // the new list.
        restaurarAcoes();
        // The action's list: every action of its owner.
        QList<QAction *> lista;
        if (QObject *dono = acaoCancelar->parent())
            lista = dono->findChildren<QAction *>(Qt::FindDirectChildrenOnly);
        // An action without a parent still gets its visibility saved and restored.
        if (!lista.contains(acaoCancelar))
            lista.append(acaoCancelar);
        for (QAction *acao : std::as_const(lista)) {
            // The visibility is saved before hiding, so FinalizarProgresso returns each action to
            // its earlier state.
            m_visibilidades.append({acao, acao->isVisible()});
            acao->setVisible(false);
        }
        m_acaoCancelar = acaoCancelar;
        m_ligacaoCancelar =
            connect(acaoCancelar, &QAction::triggered, this, &T_FrmModeloProgressBar::CancelarProgresso);
        // Shown again after the loop hid it along with its siblings.
        acaoCancelar->setVisible(true);
    }
    m_toolbar = toolbar;
    reorganizarToolbar();
    LabelTempoDecorrido->setVisible(true);
    LabelPercentual->setVisible(true);
    // Set before AtualizarProgresso(0), which would otherwise throw.
    m_executando = true;
    m_inicio = platform::AppContext::now();
    AtualizarProgresso(0);
}

void T_FrmModeloProgressBar::AtualizarProgresso(int posicao)
{
    // m_executando is false before the first IniciarProgresso and after CancelarProgresso, so a
    // call at either time throws.
    if (!m_executando)
        throw EProcessamentoCancelado(QStringLiteral("Processamento cancelado pelo usuário."));
    // The bar ignores a value outside its range.
    ProgressBar->setValue(std::clamp(posicao, ProgressBar->minimum(), ProgressBar->maximum()));
    const int maximo = ProgressBar->maximum();
    // Uses the unclamped position; a maximum of zero gives 0%.
    const double fracao = maximo == 0 ? 0.0 : double(posicao) / double(maximo);
    const qint64 decorrido = m_inicio.msecsTo(platform::AppContext::now());
    LabelTempoDecorrido->setText(QStringLiteral("Decorrido: ") + FormatarTempo(decorrido));
    LabelPercentual->setText(QString::number(qRound(fracao * 100.0)) + QLatin1Char('%'));
    // An estimate only after 7% and 6 s: 20 s elapsed at 25% gives 20000 × (4 - 1) = 60000 ms,
    // "00:01:00".
    if (fracao < 0.07 || decorrido < 6000) {
        LabelTempoRemanescente->setVisible(false);
    } else {
        const auto restante = qint64(double(decorrido) * (1.0 / fracao - 1.0));
        LabelTempoRemanescente->setText(QStringLiteral("Tempo restante: ") + FormatarTempo(restante));
        LabelTempoRemanescente->setVisible(true);
    }
    // The cancel action must be clickable while the batch runs on this thread.
    QCoreApplication::processEvents();
}

void T_FrmModeloProgressBar::DefinirMaximo(int maximo)
{
    // A negative maximum becomes zero.
    ProgressBar->setMaximum(std::max(0, maximo));
    // Before a run starts there is nothing to update (and nothing was cancelled).
    if (m_executando)
        AtualizarProgresso(ProgressBar->value());
}

void T_FrmModeloProgressBar::CancelarProgresso()
{
    // Cleared before FinalizarProgresso so it shows the cancelled text and the next update throws.
    m_executando = false;
    FinalizarProgresso();
}

void T_FrmModeloProgressBar::FinalizarProgresso()
{
    restaurarAcoes();
    reorganizarToolbar();
    LabelTempoRemanescente->setVisible(false);
    // After a normal run the flag stays true, so EmExecucao still reports true.
    if (m_executando) {
        LabelPercentual->setText(QStringLiteral("100%"));
        ProgressBar->setValue(ProgressBar->maximum());
    } else {
        LabelPercentual->setText(QStringLiteral("Processamento cancelado"));
    }
}

void T_FrmModeloProgressBar::restaurarAcoes()
{
    disconnect(m_ligacaoCancelar);
    m_ligacaoCancelar = {};
    for (const auto &[acao, visivel] : std::as_const(m_visibilidades)) {
        if (acao)
            acao->setVisible(visivel);
    }
    m_visibilidades.clear();
    m_acaoCancelar = nullptr;
}

void T_FrmModeloProgressBar::reorganizarToolbar()
{
    // Relays the toolbar after actions were hidden or shown; skipped when no toolbar was given or
    // it was deleted.
    if (m_toolbar && m_toolbar->layout()) {
        m_toolbar->layout()->invalidate();
        m_toolbar->layout()->activate();
    }
}
