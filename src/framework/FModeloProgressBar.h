#pragma once
// The progress frame of a long batch: a bar, the percentage, the time elapsed and (once the batch
// is far enough along to guess) the time remaining. The batch calls AtualizarProgresso on every
// step; the frame lets the window process its events there, so a cancel action stays clickable,
// and once the user cancelled, the next AtualizarProgresso raises EProcessamentoCancelado, which
// ends the batch's loop.
//
// While it runs, the cancel action given to IniciarProgresso is the only visible action of its
// list (the actions that share its parent) and it runs CancelarProgresso; FinalizarProgresso gives
// every action of the list back the visibility it had. Give it an action whose only job is to
// cancel: its ordinary handlers still run when it is triggered.

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QPointer>

class QAction;
class QLabel;
class QProgressBar;

class T_FrmModeloProgressBar : public QFrame
{
    Q_OBJECT

public:
    explicit T_FrmModeloProgressBar(QWidget *parent = nullptr);
    ~T_FrmModeloProgressBar() override;

    QLabel *LabelPercentual;
    QLabel *LabelTempoDecorrido;
    QLabel *LabelTempoRemanescente;
    QProgressBar *ProgressBar;

    // Starts a run; the action (or none) becomes the cancel command, the toolbar (or none) is laid
    // out again after the actions were hidden.
    void IniciarProgresso(QAction *acaoCancelar = nullptr, QWidget *toolbar = nullptr);
    // Raises EProcessamentoCancelado "Processamento cancelado pelo usuário." once cancelled.
    void AtualizarProgresso(int posicao);
    void DefinirMaximo(int maximo);
    // The user's cancel: the run stops at the next AtualizarProgresso.
    void CancelarProgresso();
    void FinalizarProgresso();

    bool EmExecucao() const { return m_executando; }

    // "hh:nn:ss" of a span of milliseconds (hours beyond 24 keep counting).
    static QString FormatarTempo(qint64 milissegundos);

private:
    void restaurarAcoes();
    void reorganizarToolbar();

    bool m_executando = false;
    QDateTime m_inicio;
    QPointer<QAction> m_acaoCancelar;
    QPointer<QWidget> m_toolbar;
    QList<QPair<QPointer<QAction>, bool>> m_visibilidades;
    QMetaObject::Connection m_ligacaoCancelar;
};
