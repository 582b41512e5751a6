#include "TestMain.h"

#include "ProgramaDemo.h"

#include "db/DataSet.h"
#include "framework/DModeloConexao.h"
#include "sales/DLancamentoConsumo.h"
#include "sales/DLancamentoConsumoItem.h"
#include "sales/FLancamentoConsumoDetalheModelo.h"
#include "sales/FraListaProduto.h"
#include "widgets/DbEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

// The product list of the sale screens and the recording of a sale, on the demo school, logged in
// at Cantina Central (1). Products: 1 coxinha 5,00 (stock 40, minimum 10), 2 pão de queijo 3,50 (60),
// 4 refrigerante 5,50 (48), 6 chocolate 4,00 (30), 13 combo 10,00 (no stock row).
class TestListaProduto : public QObject
{
    Q_OBJECT

    Ambiente m_amb;
    std::unique_ptr<QWidget> m_tela;
    TFraListaProduto *m_fra = nullptr;

    static constexpr const char *MsgZerado =
        "O produto está com o estoque zerado ou negativo, não é possível incluir esse item.";
    static constexpr const char *MsgNegativo =
        "O produto não pode ficar com o estoque negativo, não é possível incluir esse item.";

    QString texto(const QString &sql) const { return m_amb.valor(sql).toString(); }
    int inteiro(const QString &sql) const { return m_amb.valor(sql).toInt(); }
    QString estoque(int idProduto, int idCantina) const
    {
        return texto(QStringLiteral("SELECT CAST(QtdeEstoque AS VARCHAR(30)) FROM TbProdutoEstoque "
                                    "WHERE IdProduto = %1 AND IdCantina = %2")
                         .arg(idProduto)
                         .arg(idCantina));
    }

    void abrirTela(bool verificarMinimo = false)
    {
        m_tela = std::make_unique<QWidget>();
        m_tela->setWindowTitle(QStringLiteral("Venda"));
        m_fra = new TFraListaProduto(m_tela.get());
        auto *layout = new QVBoxLayout(m_tela.get());
        layout->addWidget(m_fra);
        m_tela->resize(760, 460);
        m_fra->Iniciar_DataModules();
        m_fra->PrepararListaSemCartao(QStringLiteral("Produto"), true, nullptr, verificarMinimo, true);
        m_tela->show();
    }

    // What the operator types: the code or name, Enter, the quantity, Enter.
    void vender(const QString &produto, const QString &quantidade)
    {
        m_fra->edtProduto->setText(produto);
        QTest::keyClick(m_fra->edtProduto, Qt::Key_Return);
        if (!m_fra->ProdutoEscolhido())
            return;
        m_fra->edtQuantidade->setText(quantidade);
        QTest::keyClick(m_fra->edtQuantidade, Qt::Key_Return);
    }

    // A stand-in for the account identification while the customer objects are not installed.
    void garantirIdentificacao() const
    {
        if (!m_amb.valor(QStringLiteral("SELECT OBJECT_ID('SpIdentificarConta_NumeroCartao')")).isNull())
            return;
        m_amb.executar(QStringLiteral(
            "CREATE PROCEDURE SpIdentificarConta_NumeroCartao @NumeroCartao INT AS "
            "SELECT ct.IdConta, c.IdCliente, NumeroCartaoUtilizado = @NumeroCartao FROM TbCliente c "
            "INNER JOIN TbConta ct ON ct.IdCliente = c.IdCliente WHERE c.NumeroCartaoPermanente = "
            "@NumeroCartao"));
    }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.entrar(QStringLiteral("admin"));
        m_amb.prepararTelas();
    }
    void cleanup()
    {
        m_fra = nullptr;
        m_tela.reset();
        m_amb.fechar();
    }

    void prepararSemDataModules()
    {
        TFraListaProduto fra;
        QCOMPARE(
            mensagemDe([&] { fra.PrepararListaSemCartao(QStringLiteral("x"), true, nullptr, false, false); }),
            QStringLiteral("É necessário utilizar o método Iniciar_DataModules antes de preparar o "
                           "FraListaProduto."));
    }

    // Lines, count text and totals as the operator sees them; the same code twice makes two lines.
    void totais()
    {
        abrirTela();
        vender(QStringLiteral("0002"), QStringLiteral("1,5"));
        QCOMPARE(m_fra->lblQuantidadeItens->text(), QStringLiteral("1,500 unid. de 1 item"));
        vender(QStringLiteral("0004"), QStringLiteral("2"));
        vender(QStringLiteral("0002"), QStringLiteral("0,333"));
        QCOMPARE(m_fra->QuantidadeLinhas(), 3);
        QCOMPARE(m_fra->lblQuantidadeItens->text(), QStringLiteral("3,833 unid. de 3 itens"));
        QCOMPARE(m_fra->QuantidadeNaLista(2), Money::fromString(QStringLiteral("1.833")));
        // 5,25 + 11,00 + 1,1655
        QCOMPARE(m_fra->ObterValorTotalParcial(), Money::fromString(QStringLiteral("17.4155")));
        QCOMPARE(m_fra->edtValorTotalParcial->text(), QStringLiteral("17,42"));
        QCOMPARE(m_fra->ObterValorDesconto(), Money());
        QCOMPARE(m_fra->ObterValorTotalGeral(), m_fra->ObterValorTotalParcial());
        QCOMPARE(m_fra->edtQuantidade->text(), QStringLiteral("1"));
        QCOMPARE(m_amb.dialogos->count(), 0);
        if (const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS"); !destino.isEmpty())
            m_tela->grab().save(destino + QStringLiteral("/FraListaProduto.png"));
    }

    // Refused before anything changes, each with its message.
    void entradaInvalida_data()
    {
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("letras") << "0001"
                                << "2a"
                                << "Quantidade inválida: \"2a\". Informe apenas números, como 2 ou 0,5.";
        QTest::newRow("negativa") << "0001"
                                  << "-1"
                                  << "A quantidade deve ser maior que zero.";
        QTest::newRow("zero") << "0001"
                              << "0"
                              << "A quantidade deve ser maior que zero.";
        QTest::newRow("código desconhecido")
            << "9999"
            << "1"
            << "Nenhum produto foi encontrado com o código ou nome \"9999\".";
        QTest::newRow("sem linha de estoque") << "0013"
                                              << "1" << MsgZerado;
        QTest::newRow("acima do estoque") << "0006"
                                          << "31" << MsgNegativo;
        QTest::newRow("ingrediente não é vendido")
            << "0010"
            << "1"
            << "Nenhum produto foi encontrado com o código ou nome \"0010\".";
    }

    void entradaInvalida()
    {
        QFETCH(QString, produto);
        QFETCH(QString, quantidade);
        QFETCH(QString, mensagem);
        abrirTela();
        vender(produto, quantidade);
        QCOMPARE(m_amb.dialogos->count(), 1);
        QCOMPARE(m_amb.dialogos->last().text, mensagem);
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Venda"));
        QCOMPARE(m_fra->QuantidadeLinhas(), 0);
        QCOMPARE(m_fra->ObterValorTotalGeral(), Money());
    }

    // What is already in the list counts against the stock; with negative stock allowed nothing is
    // checked.
    void estoqueNaLista()
    {
        m_amb.executar(QStringLiteral(
            "UPDATE TbProdutoEstoque SET QtdeEstoque = 3 WHERE IdProduto = 6 AND IdCantina = 1"));
        abrirTela();
        vender(QStringLiteral("0006"), QStringLiteral("2"));
        vender(QStringLiteral("0006"), QStringLiteral("2"));
        QCOMPARE(m_amb.dialogos->texts(), QStringList{QString::fromUtf8(MsgNegativo)});
        QCOMPARE(m_fra->QuantidadeLinhas(), 1);
        vender(QStringLiteral("0006"), QStringLiteral("1"));
        QCOMPARE(m_fra->QuantidadeLinhas(), 2);

        m_amb.acesso->StPermiteEstoqueNegativo = true;
        vender(QStringLiteral("0006"), QStringLiteral("5"));
        vender(QStringLiteral("0013"), QStringLiteral("1"));
        QCOMPARE(m_fra->QuantidadeLinhas(), 4);
        QCOMPARE(m_amb.dialogos->count(), 1);
    }

    // Stock 10 and minimum 8: 2 units reach the minimum and ask, 1 does not; stock and minimum both 0
    // never ask.
    void estoqueMinimo()
    {
        m_amb.executar(QStringLiteral("UPDATE TbProdutoEstoque SET QtdeEstoque = 10, QtdeEstoqueMinimo = 8 "
                                      "WHERE IdProduto = 4 AND IdCantina = 1"));
        abrirTela(true);
        vender(QStringLiteral("0004"), QStringLiteral("1"));
        QCOMPARE(m_amb.dialogos->count(), 0);
        m_fra->LimparLista();
        m_amb.dialogos->clicar(QStringLiteral("Não"));
        vender(QStringLiteral("0004"), QStringLiteral("2"));
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral(
                     "O estoque do produto \"Refrigerante lata\" atingiu o estoque mínimo. O estoque atual "
                     "após a venda será 8,000 e o mínimo é 8,000.\r\n\r\nDeseja continuar?"));
        QCOMPARE(m_fra->QuantidadeLinhas(), 0);
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        vender(QStringLiteral("0004"), QStringLiteral("2"));
        QCOMPARE(m_fra->QuantidadeLinhas(), 1);

        m_amb.acesso->StPermiteEstoqueNegativo = true;
        m_amb.dialogos->clear();
        vender(QStringLiteral("0013"), QStringLiteral("1"));
        QCOMPARE(m_amb.dialogos->count(), 0);
        QCOMPARE(m_fra->QuantidadeLinhas(), 2);
    }

    // A typed discount stays while items come and go; one that would exceed the items is refused.
    void descontoManual()
    {
        abrirTela();
        vender(QStringLiteral("0001"), QStringLiteral("1"));
        m_fra->DefinirValorDesconto(Money::fromInt(5));
        vender(QStringLiteral("0002"), QStringLiteral("1"));
        QCOMPARE(m_fra->ObterValorDesconto(), Money::fromInt(5));
        QCOMPARE(m_fra->ObterValorTotalGeral(), Money::fromString(QStringLiteral("3.5")));
        QCOMPARE(m_fra->edtValorDesconto->text(), QStringLiteral("5,00"));
        // Without the coxinha only 3,50 would be left.
        m_fra->DmLancamentoConsumoItem->dts->first();
        m_fra->RemoverProduto();
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("Valor de desconto superior ao total de itens."));
        QCOMPARE(m_fra->QuantidadeLinhas(), 2);
        m_fra->DmLancamentoConsumoItem->dts->last();
        m_fra->RemoverProduto();
        m_fra->RemoverProduto();
        QCOMPARE(m_fra->QuantidadeLinhas(), 0);
        QCOMPARE(m_fra->ObterValorDesconto(), Money());
        QCOMPARE(m_fra->ObterValorTotalGeral(), Money());
    }

    // A sale to a card: the customer's automatic discount covers every line.
    void descontoAutomatico()
    {
        garantirIdentificacao();
        m_amb.executar(
            QStringLiteral("UPDATE TbCliente SET PercentualDescontoAutomatico = 10 WHERE IdCliente = 1"));
        abrirTela();
        m_fra->PrepararListaComCartao(1001, QStringLiteral("Produto"), nullptr, false, true, true);
        QCOMPARE(m_fra->IdConta(), 1);
        QCOMPARE(m_fra->DmLancamentoConsumo->dts->fieldByName(QStringLiteral("IdConta"))->asInteger(), 1);
        vender(QStringLiteral("0001"), QStringLiteral("1"));
        QCOMPARE(m_fra->ObterValorDesconto(), Money::fromString(QStringLiteral("0.5")));
        vender(QStringLiteral("0006"), QStringLiteral("2"));
        QCOMPARE(m_fra->ObterValorDesconto(), Money::fromString(QStringLiteral("1.3")));
        QCOMPARE(m_fra->ObterValorTotalGeral(), Money::fromString(QStringLiteral("11.7")));
        QVERIFY(!mensagemDe([&] {
                     m_fra->PrepararListaComCartao(424242, QStringLiteral("Produto"), nullptr, false, true,
                                                   true);
                 }).isEmpty());
    }

    // Recorded in one transaction: the server's totals agree to the cent, and the stock of the
    // sale's stock place goes down by the quantities.
    void gravarVenda_data()
    {
        QTest::addColumn<int>("cantina");
        QTest::newRow("Cantina Central") << 1;
        QTest::newRow("Lanchonete do Ginásio") << 2;
    }

    void gravarVenda()
    {
        QFETCH(int, cantina);
        m_amb.acesso->IdCantina = cantina;
        const QString antes1 = estoque(1, 1), antes2 = estoque(1, 2), pao1 = estoque(2, 1),
                      pao2 = estoque(2, 2);
        abrirTela();
        vender(QStringLiteral("0001"), QStringLiteral("2"));
        vender(QStringLiteral("0002"), QStringLiteral("1,333"));
        vender(QStringLiteral("0001"), QStringLiteral("1"));
        m_fra->DefinirValorDesconto(Money::fromString(QStringLiteral("1.999")));
        db::Connection *c = m_amb.conexao->Conexao;
        c->beginTransaction();
        const int id = m_fra->GravarVenda(1, 0, QStringLiteral("Balcão"));
        c->commit();
        QVERIFY(id > 0);

        TDmLancamentoConsumo dm;
        dm.FiltrarPorId(id);
        dm.dts->open();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("IdCantina"))->asInteger(), cantina);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("QtdeItens"))->asInteger(), 3);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("ValorTotal"))->asMoney().rounded(2),
                 m_fra->ObterValorTotalParcial().rounded(2));
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("ValorDesconto"))->asMoney(),
                 m_fra->ObterValorDesconto());
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_TotalGeral"))->asMoney().rounded(2),
                 m_fra->ObterValorTotalGeral().rounded(2));
        QCOMPARE(m_fra->ObterValorDesconto(), Money::fromString(QStringLiteral("1.99")));
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("Observacao"))->asString(), QStringLiteral("Balcão"));

        // 3 coxinhas and 1,333 pães left the sale's place only.
        QCOMPARE(estoque(1, cantina), cantina == 1 ? QStringLiteral("37.0000") : QStringLiteral("9.0000"));
        QCOMPARE(estoque(1, 3 - cantina), cantina == 1 ? antes2 : antes1);
        QCOMPARE(estoque(2, cantina), cantina == 1 ? QStringLiteral("58.6670") : QStringLiteral("10.6670"));
        QCOMPARE(estoque(2, 3 - cantina), cantina == 1 ? pao2 : pao1);

        TDmLancamentoConsumoItem itens;
        itens.FiltrarPorLancamento(id);
        itens.dts->open();
        QCOMPARE(itens.QuantidadeLinhas(), 3);
        QCOMPARE(itens.TotalValor().rounded(2), m_fra->ObterValorTotalParcial().rounded(2));
        QCOMPARE(itens.dts->fieldByName(QStringLiteral("CodigoProduto"))->asString(), QStringLiteral("0001"));

        // The detail window shows it.
        TFrmLancamentoConsumoDetalheModelo detalhe(&dm);
        QCOMPARE(detalhe.lblQuantidadeItens->text(), QStringLiteral("3 itens"));
        QCOMPARE(detalhe.edtNomeCantina->text(),
                 dm.dts->fieldByName(QStringLiteral("NomeCantina"))->asString());
        QVERIFY(!detalhe.edtValorDesconto->isHidden());
        QCOMPARE(detalhe.edtTotalGeral->text(), m_fra->edtValorTotalGeral->text());
        if (const QString destino = qEnvironmentVariable("VALTRIX_SCREENSHOTS"); !destino.isEmpty()) {
            detalhe.show();
            QVERIFY(QTest::qWaitForWindowExposed(&detalhe));
            detalhe.grab().save(destino + QStringLiteral("/FrmLancamentoConsumoDetalheModelo.png"));
        }
    }

    // The server refuses a line the stock no longer covers (another workstation sold meanwhile): the
    // whole record goes, items and stock included.
    void vendaFalhaSemResiduos()
    {
        abrirTela();
        vender(QStringLiteral("0001"), QStringLiteral("2"));
        vender(QStringLiteral("0006"), QStringLiteral("5"));
        QCOMPARE(m_fra->QuantidadeLinhas(), 2);
        m_amb.executar(QStringLiteral(
            "UPDATE TbProdutoEstoque SET QtdeEstoque = 4 WHERE IdProduto = 6 AND IdCantina = 1"));
        const int vendas = inteiro(QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumo"));
        const int itens = inteiro(QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumoItem"));
        db::Connection *c = m_amb.conexao->Conexao;
        c->beginTransaction();
        const QString erro = mensagemDe([&] { m_fra->GravarVenda(1, 0, QString()); });
        m_amb.conexao->DesfazerTransacaoPendente();
        QCOMPARE(erro,
                 QStringLiteral("O produto \"Barra de chocolate\" não pode ficar com o estoque negativo. Não "
                                "foi possível gravar o item."));
        QVERIFY(!c->inTransaction());
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumo")), vendas);
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumoItem")), itens);
        QCOMPARE(estoque(1, 1), QStringLiteral("40.0000"));
        QCOMPARE(estoque(6, 1), QStringLiteral("4.0000"));
        QCOMPARE(m_fra->QuantidadeLinhas(), 2);
    }

    void vendaVaziaRecusada()
    {
        abrirTela();
        QCOMPARE(mensagemDe([&] { m_fra->GravarVenda(1, 0, QString()); }),
                 QStringLiteral("Nenhum produto foi incluído na lista."));
    }

    void filtroDasVendas()
    {
        abrirTela();
        vender(QStringLiteral("0001"), QStringLiteral("1"));
        m_fra->GravarVenda(1, 0, QString());
        TDmLancamentoConsumo dm;
        dm.FiltrarVendas(1, 1, 0, QStringLiteral("x' OR '1'='1"), QDate(), QDate());
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 0);
        dm.FiltrarVendas(1, 1, 2, QString(), QDate(2000, 1, 1), QDate(2100, 1, 1));
        dm.dts->open();
        QVERIFY(dm.dts->recordCount() >= 1);
    }
};

VALTRIX_TEST(TestListaProduto)
#include "tst_ListaProduto.moc"
