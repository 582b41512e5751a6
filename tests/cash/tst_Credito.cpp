#include "TestMain.h"

#include "ProgramaDemo.h"
#include "cash/DCaixaAbertura.h"
#include "cash/DLancamentoCredito.h"
#include "cash/FCreditoAdicionar.h"
#include "cash/FCreditoDevolver.h"
#include "cash/FCreditoEstornar.h"
#include "cash/FCreditoTransferir.h"
#include "cash/FListaRecebimento.h"
#include "cash/UServicosCaixa.h"
#include "customers/FFraIdentificarContaCartao.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "framework/FModeloCadastroToolbar.h"
#include "platform/AppContext.h"
#include "shell/RegistroTelas.h"
#include "widgets/DbGrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

// The credit screens on the demo school, with the operator "caixa" on register 1 opened today.
// Card 1002 (Bruno) holds 12,00, 3001 (Elisa) 100,00, 1003 (Carla) is inactive, 9003 is a rotating
// card linked to Bruno, Fernanda has no permanent card.
class TestCredito : public QObject
{
    Q_OBJECT

    Ambiente m_amb;
    QStringList m_comprovantes;
    QStringList m_autorizacoes;
    bool m_autorizar = true;

    QVariant valor(const QString &sql) const { return m_amb.valor(sql); }

    QString saldo(int cartao) const
    {
        return valor(QStringLiteral("SELECT CAST(ct.SaldoAtual AS VARCHAR(20)) FROM TbConta ct INNER JOIN "
                                    "TbCliente c ON c.IdCliente = "
                                    "ct.IdCliente WHERE c.NumeroCartaoPermanente = %1")
                         .arg(cartao))
            .toString();
    }

    // What an operation may write, counted.
    QString contagem() const
    {
        return valor(QStringLiteral(
                         "SELECT CAST((SELECT COUNT(*) FROM TbCaixaMovimentacao) AS VARCHAR(10)) + '/' + "
                         "CAST((SELECT COUNT(*) FROM TbCaixaLancamento) AS VARCHAR(10)) + '/' + "
                         "CAST((SELECT COUNT(*) FROM TbLancamentoCredito) AS VARCHAR(10)) + '/' + "
                         "CAST((SELECT COUNT(*) FROM TbAuditoria WHERE Tabela = 'TbCliente') AS VARCHAR(10)) "
                         "+ '/' + "
                         "CAST((SELECT SUM(SaldoAtual) FROM TbConta) AS VARCHAR(20))"))
            .toString();
    }

    // The cash entries of the last movement: "code type value" in order.
    QStringList lancamentosUltimaMovimentacao() const
    {
        db::DataSet d(m_amb.conexao->Conexao);
        d.setSql(QStringLiteral(
            "SELECT CdCaixaTipoLancamento, CdTipoRecebimento, Valor FROM TbCaixaLancamento "
            "WHERE IdCaixaMovimentacao = (SELECT MAX(IdCaixaMovimentacao) FROM TbCaixaMovimentacao) "
            "ORDER BY IdCaixaLancamento"));
        d.open();
        QStringList r;
        for (d.first(); !d.eof(); d.next())
            r << d.fieldByName(QStringLiteral("CdCaixaTipoLancamento"))->asString() + QLatin1Char(' ') +
                     d.fieldByName(QStringLiteral("CdTipoRecebimento"))->asString() + QLatin1Char(' ') +
                     d.fieldByName(QStringLiteral("Valor"))->asMoney().toString(2);
        return r;
    }

    QString saldoCaixaDinheiro() const
    {
        return valor(QStringLiteral("SELECT CAST(SaldoAtual AS VARCHAR(20)) FROM vwCaixaSaldo WHERE "
                                    "CdTipoRecebimento = 'DIN' AND "
                                    "IdCaixaAbertura = (SELECT MAX(IdCaixaAbertura) FROM TbCaixaAbertura)"))
            .toString();
    }

    QString ultimaAuditoria() const
    {
        return valor(QStringLiteral(
                         "SELECT TOP 1 DescricaoOperacao FROM TbAuditoria WHERE Tabela = 'TbCliente' "
                         "ORDER BY IdAuditoria DESC"))
            .toString();
    }

    static void identificar(TFraIdentificarContaCartao *fra, const QString &texto)
    {
        fra->edtPesquisa->setText(texto);
        QTest::keyClick(fra->edtPesquisa, Qt::Key_Return);
    }

    // The payment dialog answered at the keyboard: everything in cash, `pago` handed over.
    static std::function<bool(TFrmListaRecebimento &)> pagarEmDinheiro(Ambiente &amb, const QString &pago)
    {
        return [&amb, pago](TFrmListaRecebimento &dlg) {
            dlg.show();
            QApplication::setActiveWindow(&dlg);
            if (!QTest::qWaitForWindowActive(&dlg))
                return false;
            QTest::keyClicks(dlg.edtCodigo, QStringLiteral("5")); // DIN
            QTest::keyClick(dlg.edtCodigo, Qt::Key_Return);
            dlg.edtValorRecebido->selectAll();
            QTest::keyClicks(dlg.edtValorRecebido, pago);
            QTest::keyClick(dlg.edtValorRecebido, Qt::Key_Return);
            amb.dialogos->clicar(QStringLiteral("Sim"));
            if (dlg.Troco()) // the change is taken from the cash
                amb.dialogos->clicar(QStringLiteral("Sim"));
            QTest::keyClick(dlg.edtCodigo, Qt::Key_Return);
            return dlg.result() == QDialog::Accepted;
        };
    }

    void adicionar(const QString &cartao, const QString &valorDigitado, const QString &pago)
    {
        TFrmCreditoAdicionar tela;
        tela.ExecutarRecebimento = pagarEmDinheiro(m_amb, pago);
        identificar(tela.FraConta, cartao);
        tela.edtValor->setText(valorDigitado);
        QTest::keyClick(tela.edtValor, Qt::Key_Return);
    }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.prepararTelas();
        m_amb.entrar(QStringLiteral("caixa"));
        platform::AppContext::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        TDmCaixaAbertura abertura;
        abertura.AbrirCaixa(QVariant(), 1);
        m_comprovantes.clear();
        m_autorizacoes.clear();
        m_autorizar = true;
        TServicosCaixa::atual().ImprimirTextoComprovante = [this](const QString &texto) {
            m_comprovantes << texto;
        };
        TServicosCaixa::atual().Autorizar = [this](int funcionalidade, const QString &mensagem,
                                                   QString &justificativa, int &idUsuario) {
            m_autorizacoes << QString::number(funcionalidade) + QLatin1Char(' ') + mensagem;
            justificativa = QStringLiteral("Pedido do responsável");
            idUsuario = 1;
            return m_autorizar;
        };
    }
    void cleanup()
    {
        TServicosCaixa::restaurar();
        m_amb.fechar();
        platform::AppContext::reset();
    }

    void telasRegistradas()
    {
        for (const char *tela :
             {"TFrmCreditoAdicionar", "TFrmCreditoDevolver", "TFrmCreditoEstornar", "TFrmCreditoTransferir"})
            QVERIFY2(TRegistroTelas::Existe(QLatin1String(tela)), tela);
    }

    void semAberturaDeHojeNaoAbre()
    {
        // opened yesterday and never closed
        m_amb.executar(QStringLiteral("UPDATE TbCaixaAbertura SET DataHoraAbertura = '20261212 08:00'"));
        QCOMPARE(TFrmCreditoModelo::CriarTela<TFrmCreditoAdicionar>(nullptr), nullptr);
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Adicionar crédito"));
        QVERIFY(
            m_amb.dialogos->last().text.startsWith(QStringLiteral("O caixa foi aberto no dia 12/12/2026")));
        // none at all
        m_amb.executar(QStringLiteral("DELETE FROM TbCaixaAbertura"));
        TFrmCreditoDevolver tela;
        QVERIFY(!tela.AberturaValida());
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral(
                     "Não é possível inicializar a operação, uma vez que não existe nenhuma abertura de "
                     "caixa por \"Operador de Caixa\"."));
    }

    // 50,00 paid with 100,00 in cash: the credit of 50,00, REC 100,00 and the change REC -50,00.
    void adicionarComTroco()
    {
        TFrmCreditoAdicionar tela;
        QVERIFY(tela.AberturaValida());
        QCOMPARE(tela.edtCaixa->text(), QStringLiteral("Caixa 01"));
        QCOMPARE(tela.edtDataHoraAbertura->text(), QStringLiteral("13/12/2026 09:00"));
        QCOMPARE(tela.ToolbarCredito->actCustom1->text(), QStringLiteral("F9-Finalizar"));
        tela.ExecutarRecebimento = pagarEmDinheiro(m_amb, QStringLiteral("100"));
        identificar(tela.FraConta, QStringLiteral("1002"));
        QCOMPARE(tela.focusWidget(), tela.edtValor);
        tela.edtValor->setText(QStringLiteral("50"));
        testlib::salvarCaptura(tela.grab(), QStringLiteral("credito-adicionar.png"));
        QTest::keyClick(tela.edtValor, Qt::Key_Return);

        QCOMPARE(saldo(1002), QStringLiteral("62.00"));
        QCOMPARE(lancamentosUltimaMovimentacao(), (QStringList{"REC DIN 100.00", "REC DIN -50.00"}));
        QCOMPARE(
            valor(
                QStringLiteral(
                    "SELECT CAST(Valor AS VARCHAR(20)) FROM TbLancamentoCredito WHERE IdCaixaMovimentacao = "
                    "(SELECT MAX(IdCaixaMovimentacao) FROM TbCaixaMovimentacao)"))
                .toString(),
            QStringLiteral("50.00"));
        QCOMPARE(saldoCaixaDinheiro(), QStringLiteral("50.00"));
        QCOMPARE(ultimaAuditoria(),
                 QStringLiteral("Cliente: Bruno Henrique Lima\r\nCartão: 1002\r\nAdicionado R$ 50,00"));
        QCOMPARE(m_comprovantes.size(), 1);
        QVERIFY(m_comprovantes.first().contains(QStringLiteral("50,00")));
        // ready for the next card
        QVERIFY(!tela.FraConta->Identificado());
        QVERIFY(tela.edtValor->text().isEmpty());
    }

    void valorInvalidoNadaGrava_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem");
        const QString informar =
            QStringLiteral("É necessário informar um valor antes de finalizar a operação.");
        QTest::newRow("vazio") << "" << informar;
        QTest::newRow("zero") << "0,00" << informar;
        QTest::newRow("negativo") << "-5"
                                  << "O valor não pode ser negativo.";
        QTest::newRow("letras") << "12a"
                                << "O valor 12a não é um valor válido.";
        QTest::newRow("três decimais") << "1,234"
                                       << "O valor 1,234 não é um valor válido.";
        QTest::newRow("grande demais") << "2000000"
                                       << "O valor máximo de uma operação de crédito é R$ 1.000.000,00.";
    }

    void valorInvalidoNadaGrava()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        const QString antes = contagem();
        TFrmCreditoAdicionar tela;
        bool pagamento = false;
        tela.ExecutarRecebimento = [&pagamento](TFrmListaRecebimento &) { return pagamento = true; };
        // no account yet
        tela.Finalizar();
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("É necessário identificar uma conta antes de finalizar a operação."));
        identificar(tela.FraConta, QStringLiteral("1002"));
        tela.edtValor->setText(digitado);
        tela.Finalizar();
        QCOMPARE(m_amb.dialogos->last().text, mensagem);
        QCOMPARE(m_amb.dialogos->last().tipo, TipoMensagem::Erro);
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Adicionar crédito"));
        QVERIFY(!pagamento);
        QCOMPARE(contagem(), antes);
    }

    void cartaoRecusado_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("rotativo vinculado") << "9003"
                                            << "Não é possível realizar esta operação, uma vez que o cartão "
                                               "rotativo está vinculado a um cliente.";
        QTest::newRow("sem cartão permanente")
            << "Fernanda"
            << "Não é possível utilizar o cartão rotativo 0 (zero) para realizar esta operação";
        QTest::newRow("desconhecido") << "424242"
                                      << "Nenhuma conta foi encontrada para o cartão 424242.";
        QTest::newRow("inativo")
            << "1003"
            << "Não é possível realizar esta operação, uma vez que o cliente Carla Mendes Oliveira "
               "está inativo.";
    }

    void cartaoRecusado()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        const QString antes = contagem();
        TFrmCreditoAdicionar tela;
        identificar(tela.FraConta, digitado);
        QCOMPARE(m_amb.dialogos->last().text, mensagem);
        QVERIFY(!tela.FraConta->Identificado());
        tela.edtValor->setText(QStringLiteral("10"));
        tela.Finalizar();
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("É necessário identificar uma conta antes de finalizar a operação."));
        QCOMPARE(contagem(), antes);
    }

    // The audit row is the last write: when it fails, nothing of the operation stays.
    void falhaNoUltimoPassoNadaGrava()
    {
        m_amb.executar(
            QStringLiteral("CREATE TRIGGER TgTesteFalha ON TbAuditoria AFTER INSERT AS "
                           "BEGIN RAISERROR ('Falha provocada.', 16, 1) ROLLBACK TRANSACTION END"));
        const QString antes = contagem();
        TFrmCreditoAdicionar tela;
        tela.ExecutarRecebimento = pagarEmDinheiro(m_amb, QStringLiteral("50"));
        identificar(tela.FraConta, QStringLiteral("1002"));
        tela.edtValor->setText(QStringLiteral("50"));
        QVERIFY(mensagemDe([&] { tela.Finalizar(); }).contains(QStringLiteral("Falha provocada.")));
        QVERIFY(!m_amb.conexao->Conexao->inTransaction());
        QCOMPARE(contagem(), antes);
        QCOMPARE(saldo(1002), QStringLiteral("12.00"));
        QVERIFY(m_comprovantes.isEmpty());
    }

    void devolver()
    {
        adicionar(QStringLiteral("1002"), QStringLiteral("50"), QStringLiteral("50"));
        QCOMPARE(saldo(1002), QStringLiteral("62.00"));
        m_comprovantes.clear();
        TFrmCreditoDevolver tela;
        QCOMPARE(tela.lblValor->text(), QStringLiteral("Valor a ser devolvido"));
        identificar(tela.FraConta, QStringLiteral("1002"));
        QCOMPARE(tela.focusWidget(), tela.edtValor);
        // more than the card holds: refused before anything is asked
        const QString antes = contagem();
        tela.edtValor->setText(QStringLiteral("62,01"));
        tela.Finalizar();
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral(
                     "O valor a ser devolvido (R$ 62,01) é maior que o saldo atual no cartão (R$ 62,00)."));
        QVERIFY(m_autorizacoes.isEmpty());
        // "Não" to the question: nothing
        tela.edtValor->setText(QStringLiteral("20,00"));
        m_amb.dialogos->clicar(QStringLiteral("Não"));
        tela.Finalizar();
        QCOMPARE(
            m_amb.dialogos->last().text,
            QStringLiteral(
                "Deseja realmente devolver a quantia de R$ 20,00 em dinheiro referente ao cartão 1002?"));
        QCOMPARE(m_autorizacoes,
                 QStringList{QStringLiteral("37 ") + TFrmCreditoDevolver::MensagemAutorizacao});
        QCOMPARE(contagem(), antes);

        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        tela.Finalizar();
        QCOMPARE(saldo(1002), QStringLiteral("42.00"));
        QCOMPARE(lancamentosUltimaMovimentacao(), QStringList{QStringLiteral("DEV DIN -20.00")});
        QCOMPARE(saldoCaixaDinheiro(), QStringLiteral("30.00"));
        QCOMPARE(
            valor(QStringLiteral("SELECT CAST(Valor AS VARCHAR(20)) + ' ' + Observacao + ' ' + "
                                 "CAST(IdUsuarioDevolucaoCredito AS VARCHAR(10)) FROM TbLancamentoCredito "
                                 "WHERE IdLancamentoCredito = (SELECT MAX(IdLancamentoCredito) FROM "
                                 "TbLancamentoCredito)"))
                .toString(),
            QStringLiteral("-20.00 Pedido do responsável 1"));
        QCOMPARE(ultimaAuditoria(),
                 QStringLiteral("Cliente: Bruno Henrique Lima\r\nCartão: 1002\r\nDevolvido R$ 20,00"));
        QCOMPARE(m_comprovantes.size(), 1);

        // more than the register holds in cash: warned, and done
        tela.edtValor->setText(QStringLiteral("40"));
        identificar(tela.FraConta, QStringLiteral("1002"));
        tela.edtValor->setText(QStringLiteral("40"));
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        tela.Finalizar();
        QVERIFY(m_amb.dialogos->texts().contains(QStringLiteral(
            "Esta operação irá deixar um saldo negativo de R$ -10,00 no Caixa Caixa 01 para o Tipo de "
            "recebimento Dinheiro.")));
        QCOMPARE(saldo(1002), QStringLiteral("2.00"));
    }

    void estornar()
    {
        adicionar(QStringLiteral("1002"), QStringLiteral("50"), QStringLiteral("100"));
        // a credit of another movement whose observation was left NULL is reversible too
        m_amb.executar(QStringLiteral(
            "DECLARE @m INT EXEC SpCaixaMovimentacaoGravar @IdCaixaAbertura = 1, @Observacao = NULL, "
            "@IdCaixaMovimentacao = @m OUTPUT "
            "UPDATE TbCaixaMovimentacao SET Observacao = NULL WHERE IdCaixaMovimentacao = @m "
            "DECLARE @c INT SELECT @c = ct.IdConta FROM TbConta ct INNER JOIN TbCliente c ON c.IdCliente = "
            "ct.IdCliente WHERE c.NumeroCartaoPermanente = 1002 "
            "EXEC SpLancamentoCreditoInserir @IdConta = @c, @IdLancamentoConsumo = NULL, "
            "@IdCaixaMovimentacao = @m, "
            "@IdProdutoMovimentacao = NULL, @IdUsuarioDevolucaoCredito = NULL, @Observacao = NULL, @Valor = "
            "5 "
            // a return is no credit to reverse
            "EXEC SpCaixaMovimentacaoGravar @IdCaixaAbertura = 1, @Observacao = '', @IdCaixaMovimentacao = "
            "@m OUTPUT "
            "EXEC SpLancamentoCreditoInserir @IdConta = @c, @IdCaixaMovimentacao = @m, "
            "@IdUsuarioDevolucaoCredito = 1, "
            "@Valor = -3"));
        QCOMPARE(saldo(1002), QStringLiteral("64.00"));
        const int idAbertura =
            valor(QStringLiteral("SELECT MAX(IdCaixaAbertura) FROM TbCaixaAbertura")).toInt();
        QCOMPARE(idAbertura, 1);

        TFrmCreditoEstornar tela;
        QVERIFY(tela.DmLancamentoCredito->dtsCreditoEstornar->isEmpty());
        tela.Finalizar();
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("É necessário identificar uma conta antes de finalizar a operação."));
        identificar(tela.FraConta, QStringLiteral("1002"));
        db::DataSet *creditos = tela.DmLancamentoCredito->dtsCreditoEstornar;
        QCOMPARE(creditos->recordCount(), 2);
        QCOMPARE(tela.focusWidget(), tela.grdCreditoEstornar);
        testlib::salvarCaptura(tela.grab(), QStringLiteral("credito-estornar.png"));
        QCOMPARE(creditos->fieldByName(QStringLiteral("Valor"))->displayText(), QStringLiteral("50,00"));
        QCOMPARE(creditos->fieldByName(QStringLiteral("DataHoraMovimentacao"))->displayText(),
                 QStringLiteral("13/12/2026 09:00:00"));
        const int reversed = creditos->fieldByName(QStringLiteral("IdCaixaMovimentacao"))->asInteger();
        tela.Finalizar();
        QCOMPARE(m_autorizacoes.size(), 1);
        QCOMPARE(saldo(1002), QStringLiteral("14.00"));
        QCOMPARE(saldoCaixaDinheiro(), QStringLiteral("0.00"));
        QCOMPARE(lancamentosUltimaMovimentacao(), (QStringList{"REC DIN -100.00", "REC DIN 50.00"}));
        QCOMPARE(ultimaAuditoria(),
                 QStringLiteral("Cliente: Bruno Henrique Lima\r\nCartão: 1002\r\nEstornado R$ 50,00"));
        QVERIFY(m_comprovantes.size() == 1); // the addition's only
        QVERIFY(creditos->isEmpty());

        // listed no more; and the server refuses it again
        identificar(tela.FraConta, QStringLiteral("1002"));
        QCOMPARE(creditos->recordCount(), 1);
        QCOMPARE(creditos->fieldByName(QStringLiteral("Valor"))->displayText(), QStringLiteral("5,00"));
        const QString antes = contagem();
        QCOMPARE(mensagemDe([&] {
                     tela.DmLancamentoCredito->EstornarLancamentoCredito(1, reversed, QString(), 1, 4);
                 }),
                 QStringLiteral("A movimentação %1 já foi estornada.").arg(reversed));
        QCOMPARE(contagem(), antes);

        // the next day the opening's credits are no longer listed
        const int outro = creditos->fieldByName(QStringLiteral("IdCaixaMovimentacao"))->asInteger();
        platform::AppContext::setNow(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
        tela.CarregarCreditos();
        QVERIFY(creditos->isEmpty());
        QCOMPARE(mensagemDe(
                     [&] { tela.DmLancamentoCredito->EstornarLancamentoCredito(1, outro, QString(), 1, 4); }),
                 QStringLiteral("Só é possível estornar créditos da abertura de caixa de hoje."));
    }

    void transferir()
    {
        TFrmCreditoTransferir tela;
        QCOMPARE(tela.FraOrigem->lblPesquisa->text(),
                 QStringLiteral("Número do cartão ou nome do cliente de origem"));
        tela.show();
        QApplication::setActiveWindow(&tela);
        QVERIFY(QTest::qWaitForWindowActive(&tela));
        QCOMPARE(tela.focusWidget(), tela.FraOrigem->edtPesquisa);
        tela.Finalizar();
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("É necessário identificar uma conta de origem e uma conta "
                                "de destino antes de finalizar a operação."));
        // Tab identifies too, and moves on
        QTest::keyClicks(tela.FraOrigem->edtPesquisa, QStringLiteral("3001"));
        QTest::keyClick(tela.FraOrigem->edtPesquisa, Qt::Key_Tab);
        QVERIFY(tela.FraOrigem->Identificado());
        QCOMPARE(tela.focusWidget(), tela.FraDestino->edtPesquisa);
        // the same account as destination: refused
        identificar(tela.FraDestino, QStringLiteral("3001"));
        QCOMPARE(
            m_amb.dialogos->last().text,
            QStringLiteral(
                "Não é possível transferir crédito para a mesma conta. Informe outro cartão de destino."));
        QVERIFY(!tela.FraDestino->Identificado());
        identificar(tela.FraDestino, QStringLiteral("1002"));
        QCOMPARE(tela.focusWidget(), tela.edtValor);

        const QString antes = contagem();
        tela.edtValor->setText(QStringLiteral("100,01"));
        tela.Finalizar();
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("O valor a ser transferido (R$ 100,01) é maior que o saldo "
                                "atual do cartão de origem (R$ 100,00)."));
        QCOMPARE(contagem(), antes);

        tela.edtValor->setText(QStringLiteral("25,50"));
        testlib::salvarCaptura(tela.grab(), QStringLiteral("credito-transferir.png"));
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QTest::keyClick(tela.edtValor, Qt::Key_Return);
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral("Deseja realmente transferir a quantia de R$ 25,50 em dinheiro \ndo cartão "
                                "3001-Elisa Rocha Martins\npara o cartão 1002-Bruno Henrique Lima?"));
        QCOMPARE(m_autorizacoes,
                 QStringList{QStringLiteral("46 ") + TFrmCreditoTransferir::MensagemAutorizacao});
        QCOMPARE(saldo(3001), QStringLiteral("74.50"));
        QCOMPARE(saldo(1002), QStringLiteral("37.50"));
        QCOMPARE(lancamentosUltimaMovimentacao(), (QStringList{"DEV DIN -25.50", "REC DIN 25.50"}));
        QCOMPARE(saldoCaixaDinheiro(), QStringLiteral("0.00"));
        const QString texto =
            QStringLiteral("Transferência de: \r\nCliente: Elisa Rocha Martins\r\nCartão: 3001\r\n\r\n"
                           "Para: \r\nCliente: Bruno Henrique Lima\r\nCartão: 1002\r\n\r\n"
                           "Valor: \r\nR$ 25,50");
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbAuditoria WHERE DescricaoOperacao = '%1'")
                           .arg(QString(texto).replace(QLatin1Char('\''), QStringLiteral("''"))))
                     .toInt(),
                 2);
        QCOMPARE(m_comprovantes.size(), 1);
        QVERIFY(!tela.FraOrigem->Identificado());
        QVERIFY(!tela.FraDestino->Identificado());
        QCOMPARE(tela.focusWidget(), tela.FraOrigem->edtPesquisa);
    }

    // The server keeps money paid out of an account within its balance, whichever client sends it.
    void servidorRecusaRetiradaAlemDoSaldo()
    {
        const QString antes = contagem();
        TDmLancamentoCredito dm;
        const int conta =
            valor(QStringLiteral("SELECT ct.IdConta FROM TbConta ct INNER JOIN TbCliente c ON "
                                 "c.IdCliente = ct.IdCliente WHERE c.NumeroCartaoPermanente = 1002"))
                .toInt();
        QCOMPARE(mensagemDe([&] {
                     dm.InserirLancamentoCredito(conta, 0, QStringLiteral("x"), 1,
                                                 Money::fromString("-12.01"), 0, 0);
                 }),
                 QStringLiteral("O saldo da conta não é suficiente para retirar este valor."));
        QCOMPARE(contagem(), antes);
        QCOMPARE(mensagemDe([&] {
                     dm.InserirLancamentoCredito(conta, 0, QString(), 1, Money::fromString("-12.00"), 0, 0);
                 }),
                 QString());
        QCOMPARE(saldo(1002), QStringLiteral("0.00"));
    }

    // The destination's credit fails: the transfer reports it and both balances stay.
    void transferenciaComFalhaNoDestino()
    {
        m_amb.executar(
            QStringLiteral("CREATE TRIGGER TgTesteFalha ON TbLancamentoCredito AFTER INSERT AS "
                           "BEGIN IF EXISTS (SELECT 1 FROM inserted WHERE Valor > 0) "
                           "BEGIN RAISERROR ('Crédito recusado.', 16, 1) ROLLBACK TRANSACTION END END"));
        const QString antes = contagem();
        TFrmCreditoTransferir tela;
        identificar(tela.FraOrigem, QStringLiteral("3001"));
        identificar(tela.FraDestino, QStringLiteral("1002"));
        tela.edtValor->setText(QStringLiteral("10"));
        m_amb.dialogos->clicar(QStringLiteral("Sim"));
        QCOMPARE(mensagemDe([&] { tela.Finalizar(); }), QString());
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Atenção"));
        QCOMPARE(m_amb.dialogos->last().tipo, TipoMensagem::Aviso);
        QVERIFY(m_amb.dialogos->last().text.contains(QStringLiteral("Crédito recusado.")));
        QVERIFY(!m_amb.conexao->Conexao->inTransaction());
        QCOMPARE(contagem(), antes);
        QCOMPARE(saldo(3001), QStringLiteral("100.00"));
        QCOMPARE(saldo(1002), QStringLiteral("12.00"));
    }
};

VALTRIX_TEST(TestCredito)

#include "tst_Credito.moc"
