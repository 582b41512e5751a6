#include "TestMain.h"

#include "ProgramaDemo.h"

#include "Comum/PFuncoes.h"
#include "customers/FFraIdentificarContaCartao.h"
#include "db/DataSet.h"
#include "framework/FModeloCadastroToolbar.h"
#include "sales/DLancamentoConsumo.h"
#include "sales/DLancamentoConsumoItem.h"
#include "sales/FEntregaProduto.h"
#include "sales/FraIdentificarOperador.h"
#include "sales/FraListaProduto.h"
#include "sales/UEntregaProduto.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <memory>

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

// The card sale on the demo school at Cantina Central (1). Cards: 1001 Ana (45,50, type 1: daily
// limit 30,00, no negative balance), 1002 Bruno (12,00), 9003 a rotating card lent to Bruno.
// Products: 0001 coxinha 5,00 (stock 40), 0002 pão de queijo 3,50 (60), 0004 refrigerante 5,50 (48).
class TestEntregaProduto : public QObject
{
    Q_OBJECT

    Ambiente m_amb;
    std::unique_ptr<TFrmEntregaProduto> m_form;

    QString texto(const QString &sql) const { return m_amb.valor(sql).toString(); }
    int inteiro(const QString &sql) const { return m_amb.valor(sql).toInt(); }
    QString saldo(int cartao) const
    {
        return texto(QStringLiteral("SELECT CAST(ct.SaldoAtual AS VARCHAR(20)) FROM TbConta ct INNER JOIN TbCliente c "
                                    "ON c.IdCliente = ct.IdCliente WHERE c.NumeroCartaoPermanente = %1")
                         .arg(cartao));
    }
    QString estoque(int idProduto) const
    {
        return texto(QStringLiteral("SELECT CAST(CAST(QtdeEstoque AS DECIMAL(18,2)) AS VARCHAR(30)) FROM "
                                    "TbProdutoEstoque WHERE IdProduto = %1 AND IdCantina = 1")
                         .arg(idProduto));
    }
    int vendas() const { return inteiro(QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumo")); }
    // Everything a sale writes, as one text: nothing of it may change after a refusal.
    QString rastro() const
    {
        return texto(QStringLiteral(
            "SELECT CAST((SELECT COUNT(*) FROM TbLancamentoConsumo) AS VARCHAR(10)) + '/' + "
            "CAST((SELECT COUNT(*) FROM TbLancamentoConsumoItem) AS VARCHAR(10)) + '/' + "
            "CAST((SELECT COUNT(*) FROM TbLancamentoCredito) AS VARCHAR(10)) + '/' + "
            "CAST((SELECT COUNT(*) FROM TbAuditoria WHERE Tabela = 'TbLancamentoConsumo') AS VARCHAR(10)) + '/' + "
            "CAST((SELECT SUM(SaldoAtual) FROM TbConta) AS VARCHAR(20)) + '/' + "
            "CAST((SELECT SUM(QtdeEstoque) FROM TbProdutoEstoque) AS VARCHAR(30)) + '/' + "
            "ISNULL(CAST((SELECT IdClienteVinculado FROM TbCartaoRotativo WHERE NumeroCartaoRotativo = 9003) "
            "AS VARCHAR(10)), '-')"));
    }

    TFrmEntregaProduto &abrir()
    {
        m_form = std::make_unique<TFrmEntregaProduto>();
        m_form->show();
        QCoreApplication::processEvents(); // the Enter that identifies the logged-in operator
        return *m_form;
    }
    void cartao(const QString &numero)
    {
        m_form->FraIdentificarContaCartao->edtPesquisa->setText(numero);
        QTest::keyClick(m_form->FraIdentificarContaCartao->edtPesquisa, Qt::Key_Return);
    }
    void produto(const QString &codigo, const QString &quantidade = QStringLiteral("1"))
    {
        TFraListaProduto *lista = m_form->FraListaProduto;
        lista->edtProduto->setText(codigo);
        QTest::keyClick(lista->edtProduto, Qt::Key_Return);
        lista->edtQuantidade->setText(quantidade);
        QTest::keyClick(lista->edtQuantidade, Qt::Key_Return);
    }
    // Operator, card 1001 and the three products (14,00).
    void tresProdutos(const QString &numero = QStringLiteral("1001"))
    {
        if (!m_form)
            abrir();
        cartao(numero);
        QCOMPARE(m_form->EtapaAtual(), TFrmEntregaProduto::Etapa::Produtos);
        produto(QStringLiteral("0001"));
        produto(QStringLiteral("0002"));
        produto(QStringLiteral("0004"));
        QCOMPARE(m_form->FraListaProduto->ObterValorTotalGeral(), Money::fromInt(14));
    }
    QString finalizar()
    {
        return mensagemDe([&] { m_form->FinalizarEntrega(); });
    }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.entrar(QStringLiteral("caixa"));
        m_amb.prepararTelas();
    }
    void cleanup()
    {
        m_form.reset();
        m_amb.fechar();
    }

    void operador_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("escolhido");
        QTest::newRow("login") << "caixa" << "" << "caixa";
        QTest::newRow("código e brancos") << " 3 " << "" << "admin";
        QTest::newRow("sem a funcionalidade") << "almox"
                                              << "O usuário \"almox\" não tem permissão para realizar entrega de "
                                                 "produto nesta cantina."
                                              << "";
        QTest::newRow("sem vínculo com a cantina")
            << "caixa2" << "O usuário \"caixa2\" não tem permissão para realizar entrega de produto nesta cantina."
            << "";
        QTest::newRow("inativo") << "caixa3" << "O usuário \"caixa3\" está inativo." << "";
    }
    void operador()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        QFETCH(QString, escolhido);
        // Both in the cashiers' group: one not linked to this canteen, one inactive.
        m_amb.criarOperador(20, QStringLiteral("caixa2"), QStringLiteral("x"), true, {2});
        m_amb.criarOperador(21, QStringLiteral("caixa3"), QStringLiteral("x"), false, {1});
        m_amb.executar(QStringLiteral("INSERT INTO TbUsuarioGrupo (IdUsuario, IdGrupo) VALUES (20, 3), (21, 3)"));
        TFraIdentificarOperador fra;
        QCOMPARE(mensagemDe([&] { fra.Preparar(); }),
                 QStringLiteral("É necessário utilizar o método Iniciar_DataModules antes de preparar o "
                                "FraIdentificarOperador."));
        fra.Iniciar_DataModules();
        fra.Preparar();
        fra.edtOperador->setText(digitado);
        QTest::keyClick(fra.edtOperador, Qt::Key_Return);
        QCOMPARE(fra.Login(), escolhido);
        QCOMPARE(fra.lblLoginOperador->text(), escolhido);
        if (mensagem.isEmpty()) {
            QCOMPARE(m_amb.dialogos->count(), 0);
            QVERIFY(fra.edtOperador->text().isEmpty());
        } else {
            QCOMPARE(m_amb.dialogos->last().text, mensagem);
            QCOMPARE(m_amb.dialogos->last().tipo, TipoMensagem::Erro);
        }
    }

    // The whole road: the logged-in operator at once, the card, three products, F9; the sale, its
    // items, the debit and the stock, the receipt on the port, the list page and the reprint.
    void vendaCompleta()
    {
        m_amb.executar(QStringLiteral("UPDATE TbParametroGlobal SET StImprimirComprovantePosEntregaProduto = 1"));
        m_amb.entrar(QStringLiteral("caixa"));
        TFrmEntregaProduto &form = abrir();
        QCOMPARE(form.windowTitle(), QStringLiteral("Venda com cartão"));
        QCOMPARE(form.FraIdentificarOperador->Login(), QStringLiteral("caixa"));
        QCOMPARE(form.EtapaAtual(), TFrmEntregaProduto::Etapa::Cartao);
        QVERIFY(form.FraIdentificarOperador->edtOperador->isReadOnly());
        QVERIFY(!form.ToolbarEntrega->actCustom3->isEnabled());
        QVERIFY(!form.ToolbarEntrega->actCustom5->isVisible()); // no batch sale window yet
        QVERIFY(form.ToolbarVendas->actLocalizar->isVisible());
        QVERIFY(!form.ToolbarEntrega->actCustom2->isVisible() || !form.ToolbarEntrega->actCustom2->isEnabled());
        const QString estoqueAntes = estoque(1);
        tresProdutos();
        testlib::salvarCaptura(m_form->grab(), QStringLiteral("venda-com-cartao.png"));
        QVERIFY(m_form->ToolbarEntrega->actCustom3->isEnabled());
        QVERIFY(m_form->FraIdentificarContaCartao->edtPesquisa->isReadOnly());

        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QCOMPARE(finalizar(), QString());
        QCOMPARE(m_amb.dialogos->requests().first().text, QStringLiteral("Deseja realmente finalizar a venda?"));
        const int id = m_form->UltimaVenda();
        QVERIFY(id > 0);
        QCOMPARE(saldo(1001), QStringLiteral("31.50"));
        QCOMPARE(estoque(1), QString::number(estoqueAntes.toDouble() - 1, 'f', 2));
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbLancamentoConsumoItem WHERE IdLancamentoConsumo = %1")
                             .arg(id)),
                 3);
        QCOMPARE(texto(QStringLiteral("SELECT CAST(Valor AS VARCHAR(20)) FROM TbLancamentoCredito WHERE "
                                      "IdLancamentoConsumo = %1")
                           .arg(id)),
                 QStringLiteral("-14.00"));
        QCOMPARE(inteiro(QStringLiteral("SELECT IdUsuarioAtendente FROM TbLancamentoConsumo WHERE IdLancamentoConsumo = "
                                        "%1")
                             .arg(id)),
                 4);
        // no audit row when the logged-in operator served
        QCOMPARE(inteiro(QStringLiteral("SELECT COUNT(*) FROM TbAuditoria WHERE Tabela = 'TbLancamentoConsumo'")), 0);

        // the receipt on the port (a file in the program folder by default)
        QFile porta(m_amb.pasta->filePath(QStringLiteral("Teste de impressão.txt")));
        QVERIFY(porta.open(QIODevice::ReadOnly));
        const QString recibo = QString::fromLatin1(porta.readAll());
        porta.close();
        QVERIFY2(recibo.contains(QStringLiteral("Comprovante de entrega de produto")), qPrintable(recibo));
        QVERIFY(recibo.contains(QStringLiteral("Ana")));

        // started over: the operator stays, the card is asked again, the list is empty
        QCoreApplication::processEvents();
        QCOMPARE(m_form->EtapaAtual(), TFrmEntregaProduto::Etapa::Cartao);
        QCOMPARE(m_form->FraListaProduto->QuantidadeLinhas(), 0);
        QVERIFY(!m_form->FraIdentificarContaCartao->Identificado());

        // the list page finds it and prints it again
        QFile::remove(porta.fileName());
        // the keyboard goes to the list page
        QTest::keyClick(m_form->FraIdentificarContaCartao->edtPesquisa, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(m_form->PageControlCadastro->currentWidget(), m_form->TabVendas);
        QCOMPARE(m_form->cboUsuario->itemText(0), QStringLiteral("(Todos)"));
        QVERIFY(!m_form->ToolbarVendas->actCustom1->isEnabled());
        m_form->ToolbarVendas->actLocalizar->trigger();
        QCOMPARE(m_form->DmVendas->dts->recordCount(), 1);
        testlib::salvarCaptura(m_form->grab(), QStringLiteral("vendas-com-cartao-registradas.png"));
        QCOMPARE(m_form->DmVendas->dts->fieldByName(QStringLiteral("_TotalGeral"))->displayText(),
                 QStringLiteral("14,00"));
        QVERIFY(m_form->ToolbarVendas->actCustom1->isEnabled());
        m_form->ToolbarVendas->actCustom1->trigger();
        QVERIFY(porta.exists());
        // a change of filter closes the list
        m_form->edtConta->setText(QStringLiteral("Bruno"));
        QVERIFY(!m_form->DmVendas->dts->isActive());
        QVERIFY(!m_form->ToolbarVendas->actCustom1->isEnabled());
        m_form->ToolbarVendas->actLocalizar->trigger();
        QCOMPARE(m_form->DmVendas->dts->recordCount(), 0);
    }

    // The refusals: a clear message and nothing written.
    void semItensEMensagens()
    {
        abrir();
        QCOMPARE(finalizar(), QString());
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("É necessário adicionar pelo menos um item para finalizar a venda."));
        // zero balance of a type without negative balance: stays at the card
        m_amb.executar(QStringLiteral("UPDATE TbConta SET SaldoAtual = 0 WHERE IdCliente = (SELECT IdCliente FROM "
                                      "TbCliente WHERE NumeroCartaoPermanente = 1002)"));
        const QString antes = rastro();
        cartao(QStringLiteral("424242"));
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("Nenhuma conta foi encontrada para o cartão 424242."));
        QCOMPARE(m_form->EtapaAtual(), TFrmEntregaProduto::Etapa::Cartao);
        cartao(QStringLiteral("1002"));
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("Saldo insuficiente para realizar entrega de produto."));
        QCOMPARE(m_form->EtapaAtual(), TFrmEntregaProduto::Etapa::Cartao);
        QCOMPARE(rastro(), antes);
    }

    void saldoInsuficiente_data()
    {
        QTest::addColumn<QString>("resposta"); // to the confirmation
        QTest::addColumn<bool>("supervisor");  // authorises
        QTest::addColumn<bool>("gravada");
        QTest::newRow("não") << "Não" << false << false;
        QTest::newRow("sim, sem supervisor") << "Sim" << false << false;
        QTest::newRow("sim, supervisor autoriza") << "Sim" << true << true;
    }
    // Card 1002 holds 12,00: a sale of 14,00 leaves it at -2,00, which the cashier may not do alone.
    void saldoInsuficiente()
    {
        QFETCH(QString, resposta);
        QFETCH(bool, supervisor);
        QFETCH(bool, gravada);
        tresProdutos(QStringLiteral("1002"));
        int pedidos = 0;
        m_form->Autorizar = [&](int funcionalidade, const QString &mensagem, QString &justificativa, int &id) {
            ++pedidos;
            [&] {
                QCOMPARE(funcionalidade, 47);
                QCOMPARE(mensagem, QStringLiteral("Seu usuário não possui permissão para efetuar venda para cartão "
                                                  "com saldo negativo."));
            }();
            justificativa = QStringLiteral("Lanche da excursão");
            id = 3;
            return supervisor;
        };
        const QString antes = rastro();
        m_amb.dialogos->clicar(resposta);
        const QString erro = finalizar();
        QCOMPARE(m_amb.dialogos->requests().first().text,
                 QStringLiteral("O saldo deste cartão após a venda será de R$ -2,00.\r\nDeseja realmente finalizar a "
                                "venda?"));
        QCOMPARE(pedidos, resposta == QLatin1String("Sim") ? 1 : 0);
        if (!gravada) {
            QCOMPARE(rastro(), antes);
            QCOMPARE(m_form->FraListaProduto->QuantidadeLinhas(), 3); // the items stay
            if (resposta == QLatin1String("Sim"))
                QCOMPARE(erro, QStringLiteral("Seu usuário não possui permissão para efetuar venda para cartão com "
                                              "saldo negativo."));
            return;
        }
        QCOMPARE(erro, QString());
        QCOMPARE(saldo(1002), QStringLiteral("-2.00"));
        const QString auditoria = texto(QStringLiteral("SELECT DescricaoOperacao FROM TbAuditoria WHERE Tabela = "
                                                       "'TbLancamentoConsumo' AND ValorChave1 = '%1'")
                                            .arg(m_form->UltimaVenda()));
        QVERIFY2(auditoria.contains(QStringLiteral("Autorizado por \"admin\"")) &&
                     auditoria.contains(QStringLiteral("Lanche da excursão")),
                 qPrintable(auditoria));
    }

    // Exactly the balance raises no warning; the daily limit (30,00) is a limit too.
    void saldoExatoELimiteDiario()
    {
        m_amb.executar(QStringLiteral("UPDATE TbConta SET SaldoAtual = 14 WHERE IdCliente = (SELECT IdCliente FROM "
                                      "TbCliente WHERE NumeroCartaoPermanente = 1001)"));
        tresProdutos();
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QCOMPARE(finalizar(), QString());
        QCOMPARE(m_amb.dialogos->requests().first().text, QStringLiteral("Deseja realmente finalizar a venda?"));
        QCOMPARE(saldo(1001), QStringLiteral("0.00"));

        // 45,50 again, 14,00 spent today: 28,00 more passes the 30,00 of the day
        m_amb.executar(QStringLiteral("UPDATE TbConta SET SaldoAtual = 45.50 WHERE IdCliente = (SELECT IdCliente "
                                      "FROM TbCliente WHERE NumeroCartaoPermanente = 1001)"));
        cartao(QStringLiteral("1001"));
        produto(QStringLiteral("0001"), QStringLiteral("4"));
        produto(QStringLiteral("0004"), QStringLiteral("1,4545"));
        m_form->Autorizar = [](int, const QString &, QString &, int &) { return false; };
        const QString antes = rastro();
        m_amb.dialogos->clear();
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QCOMPARE(finalizar(), QStringLiteral("Seu usuário não possui permissão para efetuar venda acima do limite de "
                                             "consumo diário."));
        QVERIFY2(m_amb.dialogos->requests().first().text.startsWith(
                     QStringLiteral("Esta venda ultrapassa o limite de consumo diário do cartão: restam R$ 16,00 para "
                                    "hoje.")),
                 qPrintable(m_amb.dialogos->requests().first().text));
        QCOMPARE(rastro(), antes);
    }

    // An inactive customer: warned, and refused to an operator without the override.
    void clienteInativo()
    {
        m_amb.executar(QStringLiteral("UPDATE TbConta SET SaldoAtual = 50 WHERE IdCliente = (SELECT IdCliente FROM "
                                      "TbCliente WHERE NumeroCartaoPermanente = 1003)"));
        tresProdutos(QStringLiteral("1003"));
        m_form->Autorizar = [](int funcionalidade, const QString &, QString &, int &) {
            return funcionalidade != 48;
        };
        const QString antes = rastro();
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QCOMPARE(finalizar(), QStringLiteral("Seu usuário não possui permissão para efetuar venda para usuário "
                                             "inativo."));
        QCOMPARE(m_amb.dialogos->requests().first().text,
                 QStringLiteral("\r\nEste usuário está inativo.\r\nDeseja realmente finalizar a venda?"));
        QCOMPARE(rastro(), antes);
    }

    // Another serving operator: asked, and audited with the sale.
    void outroOperadorERetencao()
    {
        m_amb.entrar(QStringLiteral("admin"));
        abrir();
        QCOMPARE(m_form->EtapaAtual(), TFrmEntregaProduto::Etapa::Cartao);
        // the administrator may pick the serving operator at the card stage (level 2 for 56)
        QVERIFY(!m_form->FraIdentificarOperador->edtOperador->isReadOnly());
        m_form->FraIdentificarOperador->edtOperador->setText(QStringLiteral("caixa"));
        QTest::keyClick(m_form->FraIdentificarOperador->edtOperador, Qt::Key_Return);
        QCOMPARE(m_form->FraIdentificarOperador->Login(), QStringLiteral("caixa"));
        cartao(QStringLiteral("9003"));
        produto(QStringLiteral("0002"));
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QCOMPARE(finalizar(), QString());
        const QStringList textos = m_amb.dialogos->texts();
        QCOMPARE(textos.value(0), QStringLiteral("O usuário selecionado para a venda \"Operador de Caixa\" é diferente "
                                                 "do usuário logado \"Administrador\". \r\n\r\n Deseja continuar "
                                                 "mesmo assim?"));
        QVERIFY(textos.contains(QStringLiteral("Sr(a). atendente, retenha o cartão rotativo 9003 do cliente.")));
        const int id = m_form->UltimaVenda();
        QCOMPARE(texto(QStringLiteral("SELECT DescricaoOperacao FROM TbAuditoria WHERE Tabela = 'TbLancamentoConsumo' "
                                      "AND Operacao = 'U' AND ValorChave1 = '%1'")
                           .arg(id)),
                 QStringLiteral("O usuário selecionado para a venda \"Operador de Caixa\" é diferente do usuário "
                                "logado \"Administrador\". "));
        QVERIFY(m_amb.valor(QStringLiteral("SELECT IdClienteVinculado FROM TbCartaoRotativo WHERE "
                                           "NumeroCartaoRotativo = 9003"))
                    .isNull());
        QCOMPARE(saldo(1002), QStringLiteral("8.50"));
    }

    void descontoEObservacao()
    {
        m_amb.entrar(QStringLiteral("admin"));
        tresProdutos();
        m_amb.dialogos->digitar(QStringLiteral("2.50"));
        m_form->ConcederDesconto();
        QCOMPARE(m_form->FraListaProduto->ObterValorTotalGeral(), Money::fromString(QStringLiteral("11.50")));
        m_amb.dialogos->digitar(QStringLiteral("14,01"));
        m_form->ConcederDesconto();
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("Não é possível conceder um desconto maior que o valor a ser recebido."));
        m_amb.dialogos->digitar(QStringLiteral("dez"));
        m_form->ConcederDesconto();
        QCOMPARE(m_amb.dialogos->last().text, QStringLiteral("O valor dez não é um valor válido."));
        QCOMPARE(m_form->FraListaProduto->ObterValorDesconto(), Money::fromString(QStringLiteral("2.50")));

        m_amb.dialogos->digitar(QStringLiteral("sem cebola"));
        m_form->DefinirObservacao();
        QCOMPARE(m_form->Observacao(), QStringLiteral("sem cebola"));
        m_amb.dialogos->cancelar();
        m_form->DefinirObservacao();
        QCOMPARE(m_form->Observacao(), QString());
        m_amb.dialogos->digitar(QStringLiteral("retirado na saída"));
        m_form->DefinirObservacao();
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QCOMPARE(finalizar(), QString());
        QCOMPARE(texto(QStringLiteral("SELECT CAST(ValorDesconto AS VARCHAR(20)) + '|' + Observacao FROM "
                                      "TbLancamentoConsumo WHERE IdLancamentoConsumo = %1")
                           .arg(m_form->UltimaVenda())),
                 QStringLiteral("2.50|retirado na saída"));
        QCOMPARE(saldo(1001), QStringLiteral("34.00"));
        QCOMPARE(m_form->Observacao(), QString());
    }

    // A printer that cannot be reached: the sale stays, the operator reads why, the list reprints.
    void impressoraFora()
    {
        m_amb.executar(QStringLiteral("UPDATE TbParametroGlobal SET StImprimirComprovantePosEntregaProduto = 1"));
        m_amb.entrar(QStringLiteral("caixa"));
        GravarIniTexto(QStringLiteral("ImpressoraMatricial"), QStringLiteral("Porta"),
                       m_amb.pasta->filePath(QStringLiteral("desligada/porta")));
        tresProdutos();
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QCOMPARE(finalizar(), QString());
        QVERIFY(m_form->UltimaVenda() > 0);
        QCOMPARE(saldo(1001), QStringLiteral("31.50"));
        const DialogRequest erro = m_amb.dialogos->last();
        QCOMPARE(erro.title, QStringLiteral("Erro na impressão"));
        QVERIFY2(erro.text.startsWith(QStringLiteral("Verifique as configurações de impressora e imprima a 2ª via do "
                                                     "recibo.\r\n\r\nErro ao enviar para impressora")),
                 qPrintable(erro.text));

        GravarIniTexto(QStringLiteral("ImpressoraMatricial"), QStringLiteral("Porta"), QStringLiteral("recibo.txt"));
        m_form->PageControlCadastro->setCurrentWidget(m_form->TabVendas);
        m_form->LocalizarVendas();
        m_form->ImprimirSegundaVia();
        QFile recibo(m_amb.pasta->filePath(QStringLiteral("recibo.txt")));
        QVERIFY(recibo.open(QIODevice::ReadOnly));
        QVERIFY(recibo.readAll().contains("Comprovante de entrega de produto"));
    }

    // The transaction: when its last step (the audit row of the sale) fails, nothing of the sale remains.
    void ultimaEtapaFalhaNadaFica()
    {
        m_amb.executar(QStringLiteral("CREATE TRIGGER TgAuditoriaRecusa ON TbAuditoria AFTER INSERT AS\n"
                                      "BEGIN\n"
                                      "    IF EXISTS (SELECT 1 FROM inserted WHERE Tabela = 'TbLancamentoConsumo')\n"
                                      "        RAISERROR ('auditoria indisponível', 16, 1)\n"
                                      "END"));
        const QString antes = rastro();
        TDmLancamentoConsumo venda;
        TDmLancamentoConsumoItem itens;
        itens.AtivarModoLocal();
        itens.Limpar();
        itens.AdicionarItem(1, QStringLiteral("0001"), QStringLiteral("Coxinha"), QStringLiteral("PRE"),
                            Money::fromInt(2), Money(), Money::fromInt(5));
        itens.AdicionarItem(2, QStringLiteral("0002"), QStringLiteral("Pão de queijo"), QStringLiteral("PRE"),
                            Money::fromInt(1), Money(), Money::fromString(QStringLiteral("3.5")));
        TEntregaProduto entrega;
        entrega.IdCantina = 1;
        entrega.IdUsuarioAtendente = 4;
        entrega.IdConta = inteiro(QStringLiteral("SELECT IdConta FROM TbConta WHERE IdCliente = (SELECT IdCliente "
                                                 "FROM TbCliente WHERE NumeroCartaoPermanente = 1002)"));
        entrega.NumeroCartaoUtilizado = 9003;
        entrega.ValorTotalGeral = Money::fromString(QStringLiteral("13.5"));
        entrega.DesvincularCartaoRotativo = true;
        entrega.PermiteSaldoNegativo = true;
        entrega.TextoAuditoria = QStringLiteral("outro operador");
        QVERIFY(mensagemDe([&] { GravarEntregaProduto(venda, itens, entrega); })
                    .contains(QStringLiteral("auditoria indisponível")));
        QVERIFY(!m_amb.conexao->Conexao->inTransaction());
        QCOMPARE(rastro(), antes);
        QCOMPARE(itens.QuantidadeLinhas(), 2);

        // without the audit row the same sale goes through whole
        entrega.TextoAuditoria.clear();
        QVERIFY(GravarEntregaProduto(venda, itens, entrega) > 0);
        QCOMPARE(saldo(1002), QStringLiteral("-1.50"));
        QVERIFY(m_amb.valor(QStringLiteral("SELECT IdClienteVinculado FROM TbCartaoRotativo WHERE "
                                           "NumeroCartaoRotativo = 9003"))
                    .isNull());

        // a balance that would go below zero without leave is refused inside the transaction
        const QString depois = rastro();
        entrega.PermiteSaldoNegativo = false;
        entrega.DesvincularCartaoRotativo = false;
        QCOMPARE(mensagemDe([&] { GravarEntregaProduto(venda, itens, entrega); }),
                 QStringLiteral("O saldo deste cartão foi alterado por outra venda e ficaria em R$ -15,00. A venda "
                                "não foi gravada."));
        QCOMPARE(rastro(), depois);
    }
};

VALTRIX_TEST(TestEntregaProduto)
#include "tst_EntregaProduto.moc"
