/*
 * Checks the canteen data module against the demo database. Each filter is applied and only takes
 * effect when the dataset is opened, so every Filtrar call is followed by open and the asserts
 * read that filter's result alone. The last test saves a new row through the same dataset.
 */
#include "TestMain.h"

#include "ProgramaDemo.h"

#include "db/DataSet.h"
#include "stock/DCantina.h"

using Ambiente = testlib::ProgramaDemo;

class TestCantina : public QObject
{
    Q_OBJECT

private slots:
    void filtros()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        // Canteen 3 is switched off first so that FiltrarAtivas leaves it out, giving 2 rows, and
        // so that FiltrarPorId(3) shows the computed _StAtivo text of an inactive row as "Não".
        a.executar(QStringLiteral("UPDATE TbCantina SET StAtivo = 0 WHERE IdCantina = 3"));
        TDmCantina dm(nullptr, a.conexao.get());

        dm.FiltrarAtivas();
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 2);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_StAtivo"))->asString(), QStringLiteral("Sim"));

        dm.FiltrarPorId(3);
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 1);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("NomeCantina"))->asString(),
                 QStringLiteral("Almoxarifado"));
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("SiglaCantina"))->asString(), QStringLiteral("ALMOX"));
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_StAtivo"))->asString(), QStringLiteral("Não"));

        dm.FiltrarPorUsuario(4);
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 2);

        dm.FiltrarDestinoTransferencia(1);
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 1);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdCantina"))->asInteger(), 2);

        // A lone quote in the search text must match nothing rather than break the query.
        dm.FiltrarPesquisa(QStringLiteral("o'"));
        dm.dtsPesquisa->open();
        QCOMPARE(dm.dtsPesquisa->recordCount(), 0);
        dm.FiltrarPesquisa(QStringLiteral("cantina"));
        dm.dtsPesquisa->open();
        QCOMPARE(dm.dtsPesquisa->recordCount(), 1);
        QCOMPARE(dm.TituloPesquisa(), QStringLiteral("Pesquisar no cadastro de estoques"));
    }

    void gravacao()
    {
        Ambiente a;
        DEMO_OU_FALHAR(a.abrir());
        TDmCantina dm(nullptr, a.conexao.get());
        // Id 0 opens an empty set to append into; the new row is expected to take key 4, the next
        // after the demo's canteens.
        dm.FiltrarPorId(0);
        dm.dts->open();
        dm.dts->append();
        dm.dts->fieldByName(QStringLiteral("NomeCantina"))->setValue(QStringLiteral("Cantina Nova"));
        dm.dts->fieldByName(QStringLiteral("StAtivo"))->setValue(true);
        dm.dts->post();
        QCOMPARE(a.valor(QStringLiteral("SELECT NomeCantina FROM TbCantina WHERE IdCantina = 4")).toString(),
                 QStringLiteral("Cantina Nova"));
    }
};

VALTRIX_TEST(TestCantina)
#include "tst_Cantina.moc"
