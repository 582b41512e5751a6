/*
 * Exercises the product, product stock and product group data modules directly, without windows,
 * on the demo database. The database is entered as admin before each test and closed after it.
 * Search tests build the WHERE text or the search dataset from typed text and compare the product
 * codes found. Writing tests post through the datasets and read the tables back with plain SQL
 * through m_amb.
 */
#include "TestMain.h"

#include "ProgramaDemo.h"

#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "framework/DModeloConexao.h"
#include "stock/DProduto.h"
#include "stock/DProdutoEstoque.h"
#include "stock/DProdutoGrupo.h"

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

// The catalogue's data modules on the demo school, logged in at Cantina Central (1).
class TestProduto : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

    QString texto(const QString &sql) const { return m_amb.valor(sql).toString(); }
    int inteiro(const QString &sql) const { return m_amb.valor(sql).toInt(); }

    // Walks the dataset from first to end, leaving the cursor past the last row, and collects the
    // codes in dataset order, so the expected lists depend on order.
    static QStringList codigos(db::DataSet *d)
    {
        QStringList lista;
        for (d->first(); !d->eof(); d->next())
            lista << d->fieldByName(QStringLiteral("CodigoProduto"))->asString();
        return lista;
    }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.entrar(QStringLiteral("admin"));
    }
    void cleanup() { m_amb.fechar(); }

    // Worked case: " coca-cola  2l " is trimmed, the hyphen is dropped and the gap between words
    // becomes one %, ending with % for a prefix match, which gives cocacola%2l%. With
    // qualquerTrecho set, a leading % is added too.
    void padraoNome_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("qualquerTrecho");
        QTest::addColumn<QString>("padrao");
        QTest::newRow("hífen e duas palavras") << " coca-cola  2l " << false << "cocacola%2l%";
        QTest::newRow("qualquer trecho") << "pão queijo" << true << "%pão%queijo%";
        QTest::newRow("barras e pontos") << "a.b/c" << false << "abc%";
    }

    void padraoNome()
    {
        QFETCH(QString, texto);
        QFETCH(bool, qualquerTrecho);
        QFETCH(QString, padrao);
        QCOMPARE(TDmProduto::PadraoNome(texto, qualquerTrecho), padrao);
    }

    // Found by exact code or by the words of the name in order, listed only when the product has no
    // stock row or one in the current stock place; quotes stay text.
    void pesquisa_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("qualquerTrecho");
        QTest::addColumn<QStringList>("achados");
        QTest::newRow("código exato") << "0004" << false << QStringList{"0004"};
        QTest::newRow("palavras em ordem") << "pão queijo" << false << QStringList{"0002"};
        QTest::newRow("início do nome") << "queijo" << false << QStringList{"0010"};
        // Partial search also finds 0002, whose name does not start with queijo.
        QTest::newRow("qualquer trecho") << "queijo" << true << QStringList{"0002", "0010"};
        QTest::newRow("só em outro estoque") << "papel a4" << false << QStringList{};
        QTest::newRow("sem linha de estoque") << "combo lanche" << false << QStringList{"0013"};
        // The quote is taken as text, so the injected condition matches nothing.
        QTest::newRow("aspas") << "x' OR 1=1 --" << false << QStringList{};
    }

    void pesquisa()
    {
        QFETCH(QString, texto);
        QFETCH(bool, qualquerTrecho);
        QFETCH(QStringList, achados);
        // The demo catalogue (codes from 0014) is left out of the comparison.
        TDmProduto dm;
        dm.PesquisarQualquerTrecho = qualquerTrecho;
        dm.FiltrarPesquisa(texto);
        dm.dtsPesquisa->open();
        QStringList lista = codigos(dm.dtsPesquisa);
        // Comparing as strings works because the codes in play are all four digits wide.
        lista.removeIf([](const QString &c) { return c >= QLatin1String("0014"); });
        QCOMPARE(lista, achados);
        // Combo lanche has no stock row, so its joined stock quantity is null while its computed
        // fields are still filled.
        if (texto == QLatin1String("combo lanche")) {
            QVERIFY(dm.dtsPesquisa->fieldByName(QStringLiteral("QtdeEstoque"))->isNull());
            QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("_TipoProduto"))->asString(),
                     QStringLiteral("Combo"));
            QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("_NomeProdutoCodigo"))->asString(),
                     QStringLiteral("Combo lanche (0013)"));
        }
    }

    void parametrosDaPesquisa()
    {
        TDmProduto dm;
        TLista lista;
        // The type list is passed already quoted and is copied into the IN clause as given.
        lista.Adicionar(TDmProduto::FiltroTipoProduto, QStringLiteral("'PRE','FIN', 'COM'"));
        lista.Adicionar(TDmProduto::FiltroSituacaoProduto, 1);
        lista.Adicionar(TDmProduto::FiltroProdutoExcecao, 2);
        dm.DefinirListaParametros(lista);
        // Expected text: an exact code or a name prefix, the listed types, active products only,
        // product 2 excluded, and a stock row that is absent or in canteen 1.
        QCOMPARE(
            dm.FiltroPesquisa(QStringLiteral("p"), false),
            QStringLiteral(" WHERE ( p.CodigoProduto = 'p' OR p.NomeProduto LIKE 'p%') AND p.TipoProduto "
                           "IN ( 'PRE','FIN', 'COM' ) AND p.StAtivo = 1 AND p.IdProduto <> 2 AND "
                           "( pe.IdCantina IS NULL OR pe.IdCantina = 1 ) "));
        // Ingredients are left out: the cheese is not offered for sale.
        dm.FiltrarPesquisa(QStringLiteral("queijo"));
        // Searched again with partial matching, the filters set above still apply, so neither
        // cheese product is listed.
        dm.PesquisarQualquerTrecho = true;
        dm.FiltrarPesquisa(QStringLiteral("queijo"));
        dm.dtsPesquisa->open();
        QVERIFY(!codigos(dm.dtsPesquisa).contains(QStringLiteral("0010")));
        QVERIFY(!codigos(dm.dtsPesquisa).contains(QStringLiteral("0002")));
    }

    void tipoEmMinusculas()
    {
        // The type is stored in lower case to check that the label lookup ignores case.
        m_amb.executar(
            QStringLiteral("UPDATE TbProduto SET TipoProduto = 'pre' WHERE CodigoProduto = '0008'"));
        TDmProduto dm;
        dm.FiltrarPorId(8);
        dm.dts->open();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_TipoProduto"))->asString(),
                 QStringLiteral("Preparado na cantina"));
        QVERIFY(dm.dts->fieldByName(QStringLiteral("StProdutoEmReceita"))->asBoolean() == false);
        // Product 9 is in a recipe, and its group name comes through the join as Ingredientes.
        dm.FiltrarPorId(9);
        dm.dts->open();
        QVERIFY(dm.dts->fieldByName(QStringLiteral("StProdutoEmReceita"))->asBoolean());
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("NomeProdutoGrupo"))->asString(),
                 QStringLiteral("Ingredientes"));
    }

    // Insert and update go through spProdutoAtualizacao: the key and a generated code come back.
    void gravacao()
    {
        TDmProduto dm;
        dm.FiltrarPorId(0);
        dm.dts->open();
        QVERIFY(dm.dts->isEmpty());
        dm.dts->append();
        QVERIFY(dm.dts->fieldByName(QStringLiteral("StAtivo"))->asBoolean());
        QVERIFY(!dm.dts->fieldByName(QStringLiteral("StExibirAutoAtendimento"))->asBoolean());
        // The code is set to this marker value; after post the dataset holds a whole-number code
        // that matches the table.
        dm.dts->fieldByName(QStringLiteral("CodigoProduto"))->setValue(QStringLiteral("?AUTO_COD:1"));
        dm.dts->fieldByName(QStringLiteral("NomeProduto"))->setValue(QStringLiteral("Bolo de fubá"));
        dm.dts->fieldByName(QStringLiteral("TipoProduto"))->setValue(QStringLiteral("PRE"));
        // Worked number: 4.999 is read back as 4.99, so the value is cut to two decimals rather
        // than rounded to 5.00.
        dm.dts->fieldByName(QStringLiteral("ValorPrecoVenda"))
            ->setValue(QVariant::fromValue(Money::fromString("4.999")));
        dm.dts->fieldByName(QStringLiteral("IdProdutoGrupo"))->setValue(3);
        dm.dts->post();
        const int id = dm.dts->fieldByName(QStringLiteral("IdProduto"))->asInteger();
        QVERIFY(id > 0);
        const QString codigo = dm.dts->fieldByName(QStringLiteral("CodigoProduto"))->asString();
        QVERIFY(EhNumeroInteiro(codigo));
        QCOMPARE(texto(QStringLiteral("SELECT CodigoProduto FROM TbProduto WHERE IdProduto = %1").arg(id)),
                 codigo);
        QCOMPARE(texto(QStringLiteral(
                           "SELECT CAST(ValorPrecoVenda AS VARCHAR(20)) FROM TbProduto WHERE IdProduto = %1")
                           .arg(id)),
                 QStringLiteral("4.99"));

        dm.dts->edit();
        dm.dts->fieldByName(QStringLiteral("NomeProduto"))->setValue(QStringLiteral("Bolo de fubá cremoso"));
        dm.dts->post();
        QCOMPARE(texto(QStringLiteral("SELECT NomeProduto FROM TbProduto WHERE IdProduto = %1").arg(id)),
                 QStringLiteral("Bolo de fubá cremoso"));
        // One row matches, so the second post updated the record instead of inserting another.
        QCOMPARE(inteiro(QStringLiteral(
                     "SELECT COUNT(*) FROM TbProduto WHERE NomeProduto LIKE 'Bolo de fubá c%'")),
                 1);

        // Another product's code is refused, and nothing changes.
        dm.dts->edit();
        // Code 0001 belongs to another product, so post must fail with this message and leave the
        // stored code unchanged.
        dm.dts->fieldByName(QStringLiteral("CodigoProduto"))->setValue(QStringLiteral("0001"));
        QCOMPARE(mensagemDe([&] { dm.dts->post(); }),
                 QStringLiteral("O código \"0001\" já pertence a outro produto."));
        QCOMPARE(texto(QStringLiteral("SELECT CodigoProduto FROM TbProduto WHERE IdProduto = %1").arg(id)),
                 codigo);
    }

    // The stock tab writes the minimum only: a sale saved meanwhile is not undone.
    void estoqueMinimo()
    {
        TDmProdutoEstoque dm;
        dm.FiltrarPorProduto(1);
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 2);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("NomeCantina"))->asString(),
                 QStringLiteral("Cantina Central"));
        // Canteen 2's row is put into editing first, and then a movement changes its stock outside
        // the dataset, so a post that wrote the quantity back would overwrite that change.
        QVERIFY(dm.dts->locate(QStringLiteral("IdCantina"), 2));
        dm.dts->edit();
        m_amb.executar(QStringLiteral("EXEC SpProdutoEstoqueMovimentar 2, 1, 3"));
        dm.dts->fieldByName(QStringLiteral("QtdeEstoqueMinimo"))
            ->setValue(QVariant::fromValue(Money::fromInt(7)));
        dm.dts->post();
        // The stock of 9 is what the movement left, so the post wrote only the minimum; canteen
        // 1's minimum stays 10.
        QCOMPARE(
            texto(QStringLiteral("SELECT CAST(QtdeEstoque AS INT) FROM TbProdutoEstoque WHERE IdProduto = 1 "
                                 "AND IdCantina = 2")),
            QStringLiteral("9"));
        QCOMPARE(texto(QStringLiteral("SELECT CAST(QtdeEstoqueMinimo AS INT) FROM TbProdutoEstoque "
                                      "WHERE IdProduto = 1 AND IdCantina = 2")),
                 QStringLiteral("7"));
        QCOMPARE(texto(QStringLiteral("SELECT CAST(QtdeEstoqueMinimo AS INT) FROM TbProdutoEstoque "
                                      "WHERE IdProduto = 1 AND IdCantina = 1")),
                 QStringLiteral("10"));

        // LerSaldo reads product 1 at canteen 1 directly; product 13 has no stock row and gives a
        // default Money.
        const TDmProdutoEstoque::Saldo saldo = dm.LerSaldo(1, 1);
        QCOMPARE(saldo.QtdeEstoque, Money::fromInt(40));
        QCOMPARE(dm.LerSaldo(13, 1).QtdeEstoque, Money());
        dm.FiltrarTotalPorCantina(1);
        dm.dtsTotalCantina->open();
        QCOMPARE(dm.dtsTotalCantina->recordCount(), 2);
    }

    void grupos()
    {
        TDmProdutoGrupo dm;
        QCOMPARE(dm.TituloPesquisa(), QStringLiteral("Pesquisar no cadastro de grupos de produto"));
        dm.FiltrarPesquisa(QStringLiteral("e'"));
        dm.dtsPesquisa->open();
        QCOMPARE(dm.dtsPesquisa->recordCount(), 0);
        dm.FiltrarPesquisa(QStringLiteral("bebi"));
        dm.dtsPesquisa->open();
        QCOMPARE(dm.dtsPesquisa->fieldByName(QStringLiteral("NomeProdutoGrupo"))->asString(),
                 QStringLiteral("Bebidas"));
        dm.FiltrarPorId(0);
        dm.dts->open();
        dm.dts->append();
        dm.dts->fieldByName(QStringLiteral("NomeProdutoGrupo"))->setValue(QStringLiteral("Lanches rápidos"));
        dm.dts->post();
        // The key comes back into the dataset after post and is the highest one in the table.
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdProdutoGrupo"))->asInteger(),
                 inteiro(QStringLiteral("SELECT MAX(IdProdutoGrupo) FROM TbProdutoGrupo")));
        // Switching to almoxarifado before creating a module changes its titles to material, and
        // the static DescricaoEntidade follows the module too.
        m_amb.acesso->ModuloAtual = QStringLiteral("amx");
        TDmProdutoGrupo materiais;
        QCOMPARE(materiais.TituloPesquisa(), QStringLiteral("Pesquisar no cadastro de grupos de material"));
        QCOMPARE(TDmProdutoGrupo::DescricaoEntidade(), QStringLiteral("Grupo de material"));
    }
};

VALTRIX_TEST(TestProduto)
#include "tst_Produto.moc"
