/*
 * Tests the progress frame against a clock the test controls: init makes the application clock
 * read m_agora, so moving m_agora forward sets the elapsed time each update sees, and cleanup
 * restores the clock. TFrmTesteProcessamento puts a toolbar above the frame and runs a batch that
 * calls IniciarProgresso, DefinirMaximo, one AtualizarProgresso per step and FinalizarProgresso,
 * in that order. The tests check the percentage, elapsed and remaining labels, the toolbar showing
 * only the cancel action while a batch runs, and a cancel raised through an update.
 */
#include "TestMain.h"

#include "BancoDemo.h"
#include "Comum/Excecoes.h"
#include "framework/FModeloCadastroToolbar.h"
#include "framework/FModeloProgressBar.h"
#include "platform/AppContext.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using testlib::mensagemDe;

namespace {

// A batch screen: a toolbar whose custom action 5 cancels, the progress frame under it, and a loop
// over the lines of a batch.
class TFrmTesteProcessamento : public QWidget
{
public:
    TFrmTesteProcessamento()
    {
        setObjectName(QStringLiteral("FrmTesteProcessamento"));
        resize(520, 160);
        toolbar = new T_FrmModeloCadastroToolbar(this);
        // Action 5 becomes the frame's cancel action; action 1 is made visible so the tests can
        // see the toolbar restored after a batch.
        toolbar->actCustom5->setText(QStringLiteral("Cancelar processamento"));
        toolbar->actCustom1->setText(QStringLiteral("F11-Processar"));
        toolbar->actCustom1->setVisible(true);
        progresso = new T_FrmModeloProgressBar(this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(toolbar);
        layout->addWidget(progresso);
        layout->addStretch(1);
    }

    // Runs `linhas` steps; before step `passo`, `antes` runs. The steps done.
    int processar(int linhas, const std::function<void(int passo)> &antes = {})
    {
        int feitos = 0;
        // Given the action and the toolbar, the frame leaves only the cancel action visible while
        // the batch runs.
        progresso->IniciarProgresso(toolbar->actCustom5, toolbar);
        progresso->DefinirMaximo(linhas);
        for (int i = 1; i <= linhas; ++i) {
            // antes runs before the update of its step, so time moved forward there counts in that
            // update.
            if (antes)
                antes(i);
            progresso->AtualizarProgresso(i);
            // A cancelled update throws, so neither the count nor FinalizarProgresso is reached.
            ++feitos;
        }
        progresso->FinalizarProgresso();
        return feitos;
    }

    // Texts of the visible toolbar actions, compared before, during and after a batch.
    QStringList acoesVisiveis() const
    {
        QStringList lista;
        for (QAction *a : toolbar->Acoes())
            if (a->isVisible())
                lista << a->text();
        return lista;
    }

    T_FrmModeloCadastroToolbar *toolbar;
    T_FrmModeloProgressBar *progresso;
};

} // namespace

class TestProgressBar : public QObject
{
    Q_OBJECT

    QDateTime m_agora;

private slots:
    void init()
    {
        // Fixed start; each test moves it forward by whole seconds.
        m_agora = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
        // The lambda captures this, so the clock follows m_agora until cleanup resets it.
        platform::AppContext::setClock([this] { return m_agora; });
    }
    void cleanup() { platform::AppContext::reset(); }

    void labels_data()
    {
        QTest::addColumn<int>("maximo");
        QTest::addColumn<int>("posicao");
        QTest::addColumn<int>("segundos");
        QTest::addColumn<QString>("percentual");
        QTest::addColumn<QString>("decorrido");
        QTest::addColumn<QString>("restante"); // empty: hidden
        QTest::newRow("start") << 100 << 0 << 0 << "0%"
                               << "Decorrido: 00:00:00"
                               << "";
        // The expected remaining times fit elapsed × (maximum − position) ÷ position: here 10 × 50
        // ÷ 50 = 10 seconds.
        QTest::newRow("half") << 100 << 50 << 10 << "50%"
                              << "Decorrido: 00:00:10"
                              << "Tempo restante: 00:00:10";
        // At 6% no estimate is shown; at 7% it is: 60 × 93 ÷ 7 ≈ 797 seconds, 00:13:17.
        QTest::newRow("too early a fraction") << 100 << 6 << 60 << "6%"
                                              << "Decorrido: 00:01:00"
                                              << "";
        QTest::newRow("seven percent") << 100 << 7 << 60 << "7%"
                                       << "Decorrido: 00:01:00"
                                       << "Tempo restante: 00:13:17";
        // Five seconds elapsed is too soon for an estimate; six seconds gives 6 × 75 ÷ 25 = 18.
        QTest::newRow("too soon") << 100 << 25 << 5 << "25%"
                                  << "Decorrido: 00:00:05"
                                  << "";
        QTest::newRow("six seconds") << 100 << 25 << 6 << "25%"
                                     << "Decorrido: 00:00:06"
                                     << "Tempo restante: 00:00:18";
        // A zero maximum shows 0% and no estimate, and the bar stays at 0.
        QTest::newRow("no maximum") << 0 << 5 << 10 << "0%"
                                    << "Decorrido: 00:00:10"
                                    << "";
        // 50 of 200 after 3725 seconds: 3725 × 150 ÷ 50 = 11175 seconds, 03:06:15.
        QTest::newRow("hours") << 200 << 50 << 3725 << "25%"
                               << "Decorrido: 01:02:05"
                               << "Tempo restante: 03:06:15";
        // Percentages are rounded: one third shows 33% and two thirds 67%.
        QTest::newRow("a third") << 3 << 1 << 60 << "33%"
                                 << "Decorrido: 00:01:00"
                                 << "Tempo restante: 00:02:00";
        QTest::newRow("two thirds") << 3 << 2 << 60 << "67%"
                                    << "Decorrido: 00:01:00"
                                    << "Tempo restante: 00:00:30";
    }

    void labels()
    {
        QFETCH(int, maximo);
        QFETCH(int, posicao);
        QFETCH(int, segundos);
        QFETCH(QString, percentual);
        QFETCH(QString, decorrido);
        QFETCH(QString, restante);
        T_FrmModeloProgressBar progresso;
        progresso.show();
        // Before the start the percentage label holds its caption and the elapsed label is hidden.
        QCOMPARE(progresso.LabelPercentual->text(), QStringLiteral("Indicador de processamento"));
        QVERIFY(!progresso.LabelTempoDecorrido->isVisible());
        progresso.IniciarProgresso();
        progresso.DefinirMaximo(maximo);
        // The clock moves before the update, so the update sees the row's elapsed seconds.
        m_agora = m_agora.addSecs(segundos);
        progresso.AtualizarProgresso(posicao);
        QCOMPARE(progresso.LabelPercentual->text(), percentual);
        QVERIFY(progresso.LabelTempoDecorrido->isVisible());
        QCOMPARE(progresso.LabelTempoDecorrido->text(), decorrido);
        QCOMPARE(progresso.LabelTempoRemanescente->isVisible(), !restante.isEmpty());
        if (!restante.isEmpty())
            QCOMPARE(progresso.LabelTempoRemanescente->text(), restante);
        QCOMPARE(progresso.ProgressBar->value(), maximo == 0 ? 0 : posicao);
    }

    void finishes()
    {
        TFrmTesteProcessamento tela;
        tela.show();
        const QStringList antes = tela.acoesVisiveis();
        QStringList durante;
        // Four steps ten seconds apart; the toolbar is sampled during step 2.
        QCOMPARE(tela.processar(4,
                                [&](int passo) {
                                    m_agora = m_agora.addSecs(10);
                                    if (passo == 2)
                                        durante = tela.acoesVisiveis();
                                }),
                 4);
        // Only the cancel action shows during the batch; afterwards the toolbar is as before,
        // F11-Processar included.
        QCOMPARE(durante, QStringList{"Cancelar processamento"});
        QCOMPARE(tela.acoesVisiveis(), antes);
        QVERIFY(antes.contains(QStringLiteral("F11-Processar")));
        QCOMPARE(tela.progresso->LabelPercentual->text(), QStringLiteral("100%"));
        QCOMPARE(tela.progresso->ProgressBar->value(), 4);
        QVERIFY(!tela.progresso->LabelTempoRemanescente->isVisible());
        // The action is no longer the cancel command.
        tela.toolbar->actCustom5->setVisible(true);
        tela.toolbar->actCustom5->trigger();
        // Triggering the action after the finish leaves EmExecucao true, whereas the cancel in
        // cancelStopsTheBatch leaves it false.
        QVERIFY(tela.progresso->EmExecucao());
    }

    // The user's click waits in the event queue; the frame lets it through while the batch runs,
    // and the batch stops at the next update.
    void cancelStopsTheBatch()
    {
        TFrmTesteProcessamento tela;
        tela.show();
        const QStringList antes = tela.acoesVisiveis();
        int feitos = -1;
        const QString erro = mensagemDe([&] {
            // Before step 3 a trigger of the cancel action is queued rather than called, as a
            // user's click would be.
            feitos = tela.processar(10, [&](int passo) {
                if (passo == 3)
                    QMetaObject::invokeMethod(tela.toolbar->actCustom5, &QAction::trigger,
                                              Qt::QueuedConnection);
            });
        });
        // The cancel leaves processar as an exception, so feitos keeps -1; the bar stays at 3 and
        // the toolbar is restored.
        QCOMPARE(erro, QStringLiteral("Processamento cancelado pelo usuário."));
        QCOMPARE(feitos, -1);
        QCOMPARE(tela.progresso->ProgressBar->value(), 3);
        QCOMPARE(tela.progresso->LabelPercentual->text(), QStringLiteral("Processamento cancelado"));
        QCOMPARE(tela.acoesVisiveis(), antes);
        QVERIFY(!tela.progresso->EmExecucao());

        // The exception is the program's cancel class.
        bool classe = false;
        try {
            // An update after the cancel throws again, as EProcessamentoCancelado.
            tela.progresso->AtualizarProgresso(4);
        } catch (const EProcessamentoCancelado &) {
            classe = true;
        }
        QVERIFY(classe);
        // A later finish (an error handler's) keeps saying so.
        tela.progresso->FinalizarProgresso();
        QCOMPARE(tela.progresso->LabelPercentual->text(), QStringLiteral("Processamento cancelado"));
    }

    void screenshot()
    {
        TFrmTesteProcessamento tela;
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        tela.progresso->IniciarProgresso(tela.toolbar->actCustom5, tela.toolbar);
        tela.progresso->DefinirMaximo(40);
        // 15 of 40 after 75 seconds is 37.5%, and by the same formula as the label rows 75 × 25 ÷
        // 15 = 125 seconds remain, so the estimate label shows.
        m_agora = m_agora.addSecs(75);
        tela.progresso->AtualizarProgresso(15);
        const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS");
        if (!destino.isEmpty())
            tela.grab().save(destino + QStringLiteral("/FrmModeloProgressBar.png"));
        QVERIFY(tela.progresso->LabelTempoRemanescente->isVisible());
        tela.progresso->FinalizarProgresso();
    }
};

VALTRIX_TEST(TestProgressBar)
#include "tst_ProgressBar.moc"
