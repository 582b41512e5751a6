#include "TestMain.h"

#include "framework/DialogService.h"
#include "framework/FModeloAssistente.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A three-step wizard as a screen builds one: its pages, then the buttons it uses.
class TFrmTesteAssistente : public T_FrmModeloAssistente
{
    Q_OBJECT

public:
    TFrmTesteAssistente()
    {
        setObjectName(QStringLiteral("FrmTesteAssistente"));
        setWindowTitle(QStringLiteral("Importação de clientes"));
        const QStringList etapas = {QStringLiteral("Seleção e análise de arquivo para importação"),
                                    QStringLiteral("Seleção de clientes a serem importados"),
                                    QStringLiteral("Efetuação da importação")};
        for (const QString &etapa : etapas) {
            auto *pagina = new QWidget;
            auto *layout = new QVBoxLayout(pagina);
            layout->addWidget(new QLabel(etapa, pagina));
            layout->addStretch(1);
            PageControlAssistente->addTab(pagina, etapa);
        }
        Criar();
        btnCancelar->setVisible(true);
        btnAnterior->setVisible(true);
        btnProximo->setVisible(true);
        connect(btnProximo, &QPushButton::clicked, this, [this] { IrParaEtapa(EtapaAtual() + 1); });
        connect(btnAnterior, &QPushButton::clicked, this, [this] { IrParaEtapa(EtapaAtual() - 1); });
    }
};

// The step shown and the steps written in bold.
QString estado(const T_FrmModeloAssistente &a)
{
    QString negrito;
    for (int i = 1; i <= a.QuantidadeEtapas(); ++i)
        negrito += a.TextoEtapa(i)->font().bold() ? QLatin1Char('B') : QLatin1Char('-');
    return QString::number(a.PageControlAssistente->currentIndex() + 1) + QLatin1Char(' ') + negrito;
}

} // namespace

class TestAssistente : public QObject
{
    Q_OBJECT

private slots:
    void stepsListed()
    {
        T_FrmModeloAssistente base;
        base.PageControlAssistente->addTab(new QWidget, QStringLiteral("Primeira"));
        base.PageControlAssistente->addTab(new QWidget, QStringLiteral("Segunda"));
        base.Criar();
        QCOMPARE(base.windowTitle(), QStringLiteral("Assistente"));
        for (QPushButton *b : {base.btnCancelar, base.btnAnterior, base.btnProximo, base.btnConcluir})
            QVERIFY2(!b->isVisibleTo(&base), qPrintable(b->text()));
        QCOMPARE(base.TextoEtapa(1)->toPlainText(), QStringLiteral("Primeira"));
        QCOMPARE(base.TextoEtapa(2)->toPlainText(), QStringLiteral("Segunda"));
        QCOMPARE(base.TextoEtapa(1)->geometry(), QRect(8, 16, T_FrmModeloAssistente::LarguraEtapas - 28, 49));
        QCOMPARE(base.TextoEtapa(2)->geometry(), QRect(8, 65, T_FrmModeloAssistente::LarguraEtapas - 28, 49));
        QVERIFY(base.TextoEtapa(1)->isReadOnly());
        // The focus never rests on a step.
        QCOMPARE(base.TextoEtapa(1)->focusPolicy(), Qt::NoFocus);
        QCOMPARE(estado(base), QStringLiteral("1 B-"));
        QCOMPARE(base.TextoEtapa(3), nullptr);
    }

    void goToStep_data()
    {
        QTest::addColumn<int>("etapa");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("second") << 2 << "2 -B-";
        QTest::newRow("last") << 3 << "3 --B";
        QTest::newRow("past the last") << 4 << "1 B--";
        QTest::newRow("zero") << 0 << "1 B--";
    }

    void goToStep()
    {
        QFETCH(int, etapa);
        QFETCH(QString, esperado);
        TFrmTesteAssistente assistente;
        assistente.IrParaEtapa(etapa);
        QCOMPARE(estado(assistente), esperado);
        QCOMPARE(assistente.EtapaAtual(), esperado.left(1).toInt());
    }

    void buttonsMove()
    {
        TFrmTesteAssistente assistente;
        assistente.show();
        QVERIFY(QTest::qWaitForWindowExposed(&assistente));
        assistente.btnProximo->click();
        assistente.btnProximo->click();
        QCOMPARE(estado(assistente), QStringLiteral("3 --B"));
        assistente.btnAnterior->click();
        QCOMPARE(estado(assistente), QStringLiteral("2 -B-"));
        QVERIFY(assistente.btnProximo->isDefault());
        assistente.btnProximo->setVisible(false);
        assistente.btnConcluir->setVisible(true);
        QVERIFY(assistente.btnConcluir->isDefault());
    }

    void cancelAsks_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("aberto");
        QTest::newRow("Sim") << "Sim" << false;
        QTest::newRow("Não") << "Não" << true;
    }

    void cancelAsks()
    {
        QFETCH(QString, resposta);
        QFETCH(bool, aberto);
        DialogRecorder dialogos;
        dialogos.clicar(resposta);
        TFrmTesteAssistente assistente;
        assistente.show();
        QVERIFY(QTest::qWaitForWindowExposed(&assistente));
        assistente.btnCancelar->click();
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(dialogos.last().text, QStringLiteral("Confirma cancelamento do assistente?"));
        QCOMPARE(dialogos.last().title, QStringLiteral("Assistente"));
        QCOMPARE(dialogos.last().tipo, TipoMensagem::Confirmacao);
        QCOMPARE(dialogos.last().buttons, QStringList({"Sim", "Não"}));
        QCOMPARE(assistente.isVisible(), aberto);
        // The action asks the same.
        if (aberto) {
            dialogos.clicar(QStringLiteral("Sim"));
            assistente.actCancelar->trigger();
            QVERIFY(!assistente.isVisible());
        }
    }

    void screenshot()
    {
        TFrmTesteAssistente assistente;
        assistente.show();
        QVERIFY(QTest::qWaitForWindowExposed(&assistente));
        assistente.IrParaEtapa(2);
        const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS");
        if (!destino.isEmpty())
            assistente.grab().save(destino + QStringLiteral("/FrmModeloAssistente.png"));
        // Every step caption fits its text.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(assistente.TextoEtapa(i)->document()->size().height() <= 49);
    }
};

VALTRIX_TEST(TestAssistente)
#include "tst_Assistente.moc"
