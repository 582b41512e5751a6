#include "TestMain.h"

#include "ProgramaDemo.h"
#include "cash/DCaixa.h"
#include "cash/DCaixaAbertura.h"
#include "cash/DCaixaLancamento.h"
#include "cash/DCaixaMovimentacao.h"
#include "cash/DCaixaTipoRecebimento.h"
#include "db/DataSource.h"
#include "platform/AppContext.h"

using testlib::mensagemDe;
using Ambiente = testlib::ProgramaDemo;

// The cash data modules and the server's cash objects on the demo school: registers 1 and 2 of the
// operator "caixa" (4), the supervisor "admin" (3).
class TestCaixaDados : public QObject
{
    Q_OBJECT

    Ambiente m_amb;

    int ultimaAbertura(int idCaixa) const
    {
        return m_amb
            .valor(QStringLiteral("SELECT MAX(IdCaixaAbertura) FROM TbCaixaAbertura WHERE IdCaixa = ") +
                   QString::number(idCaixa))
            .toInt();
    }

    int abrir(int idCaixa)
    {
        TDmCaixaAbertura dm;
        const QVariant anterior =
            m_amb.valor(QStringLiteral("SELECT IdCaixaAbertura FROM vwCaixa WHERE IdCaixa = ") +
                        QString::number(idCaixa));
        dm.AbrirCaixa(anterior, idCaixa);
        return ultimaAbertura(idCaixa);
    }

    // "DIN=10.00;CHQ=20.00" for the types whose balance is not zero, in code order.
    QString saldos(int idCaixaAbertura, const QString &coluna = QStringLiteral("SaldoAtual")) const
    {
        TDmCaixaAbertura dm;
        dm.FiltrarDataSet(dm.dtsSaldo,
                          QStringLiteral("WHERE\tIdCaixaAbertura = ") + QString::number(idCaixaAbertura));
        dm.dtsSaldo->setSort(QStringLiteral("CdTipoRecebimento"));
        dm.dtsSaldo->open();
        QStringList partes;
        for (dm.dtsSaldo->first(); !dm.dtsSaldo->eof(); dm.dtsSaldo->next()) {
            const Money v = dm.dtsSaldo->fieldByName(coluna)->asMoney();
            if (!v.isZero())
                partes << dm.dtsSaldo->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString() +
                              QLatin1Char('=') + v.toString(2);
        }
        return partes.join(QLatin1Char(';'));
    }

    // A payment recorded as the money screens record it: entries, then the change.
    int receber(int idCaixaAbertura, const QList<QPair<QString, Money>> &entradas, const Money &troco)
    {
        TDmCaixaMovimentacao mov;
        TDmCaixaLancamento lanc;
        m_amb.conexao->Conexao->beginTransaction();
        const int id = mov.GravarMovimentacao(idCaixaAbertura, QString());
        TDadosCheque cheque;
        cheque.CodigoBanco = QStringLiteral("001");
        cheque.NumeroCheque = QStringLiteral("123456");
        cheque.NomeTitular = QStringLiteral("Maria Souza");
        for (const auto &e : entradas)
            lanc.GravarLancamento(id, e.first, false, cheque, e.second, CodigoLancamento::Recebimento);
        if (!troco.isZero())
            lanc.GravarLancamento(id, QStringLiteral("DIN"), true, {}, -troco, CodigoLancamento::Recebimento);
        m_amb.conexao->Conexao->commit();
        return id;
    }

    int ajustar(int idCaixaAbertura, const QString &codigo, const QString &origem, const QString &destino,
                const QString &valor)
    {
        TDmCaixaAbertura dm;
        TAjusteSaldo a;
        a.IdCaixaAbertura = idCaixaAbertura;
        a.CdCaixaTipoLancamento = codigo;
        a.CdTipoRecebimentoOrigem = origem;
        a.CdTipoRecebimentoDestino = destino;
        a.Valor = Money::fromString(valor);
        return dm.AjustarSaldo(a);
    }

private slots:
    void init()
    {
        DEMO_OU_FALHAR(m_amb.abrir());
        m_amb.prepararTelas();
        m_amb.entrar(QStringLiteral("caixa"));
    }
    void cleanup()
    {
        m_amb.fechar();
        platform::AppContext::reset();
    }

    // --- the operator's opening ---------------------------------------------------------------------

    void verificarAbertura_data()
    {
        QTest::addColumn<QList<int>>("caixas");
        QTest::addColumn<int>("diasAtras");
        QTest::addColumn<QString>("mensagem");
        const QString inicio = TextoAberturaCaixa::VendaDireta;
        QTest::newRow("nenhuma") << QList<int>{} << 0
                                 << inicio +
                                        "não existe nenhuma abertura de caixa por \"Operador de Caixa\".";
        QTest::newRow("duas") << QList<int>{1, 2} << 0
                              << inicio + "existe mais de uma abertura de caixa por \"Operador de Caixa\".";
        QTest::newRow("ontem") << QList<int>{1} << 1
                               << "O caixa foi aberto no dia 12/03/2026 e ainda não foi fechado. Para "
                                  "movimentá-lo, é necessário que ele seja fechado e reaberto.";
        QTest::newRow("hoje") << QList<int>{2} << 0 << QString();
    }

    void verificarAbertura()
    {
        QFETCH(QList<int>, caixas);
        QFETCH(int, diasAtras);
        QFETCH(QString, mensagem);
        const QDateTime agora(QDate(2026, 3, 13), QTime(10, 30));
        platform::AppContext::setNow(agora.addDays(-diasAtras));
        for (int caixa : caixas)
            abrir(caixa);
        platform::AppContext::setNow(agora);

        TAberturaCaixaOperador abertura;
        const bool aceita = VerificarAberturaDoOperador(TextoAberturaCaixa::VendaDireta,
                                                        QStringLiteral("Venda direta"), abertura);
        QCOMPARE(aceita, mensagem.isEmpty());
        if (!aceita) {
            QCOMPARE(m_amb.dialogos->count(), 1);
            QCOMPARE(m_amb.dialogos->last().text, mensagem);
            QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Venda direta"));
            QCOMPARE(m_amb.dialogos->last().tipo, TipoMensagem::Erro);
            return;
        }
        QCOMPARE(m_amb.dialogos->count(), 0);
        QCOMPARE(abertura.IdCaixa, 2);
        QCOMPARE(abertura.NomeCaixa, QStringLiteral("Caixa 02"));
        QCOMPARE(abertura.IdCaixaAbertura, ultimaAbertura(2));
        QCOMPARE(abertura.DataHoraAbertura, agora);
        QCOMPARE(abertura.NomeUsuario, QStringLiteral("Operador de Caixa"));
    }

    // --- registers ------------------------------------------------------------------------------------

    void disponiveis_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QStringList>("nomes");
        // Caixa 03 has no users, Caixa 04 is inactive.
        QTest::newRow("supervisor") << "admin" << QStringList{"Caixa 01", "Caixa 02", "Caixa 03"};
        QTest::newRow("usuario do caixa") << "caixa" << QStringList{"Caixa 01", "Caixa 02"};
    }

    void disponiveis()
    {
        QFETCH(QString, login);
        QFETCH(QStringList, nomes);
        m_amb.executar(QStringLiteral("INSERT INTO TbCaixa (IdCaixa, IdCantina, NomeCaixa, StAtivo) "
                                      "VALUES (3, 1, 'Caixa 03', 1), (4, 1, 'Caixa 04', 0)"));
        m_amb.entrar(login);
        TDmCaixa dm;
        dm.FiltrarDisponiveis();
        dm.dts->open();
        QStringList achados;
        for (dm.dts->first(); !dm.dts->eof(); dm.dts->next())
            achados << dm.dts->fieldByName(QStringLiteral("NomeCaixa"))->asString();
        QCOMPARE(achados, nomes);
        QVERIFY(dm.OperadorEhUsuarioDoCaixa(1, 4));
        QVERIFY(!dm.OperadorEhUsuarioDoCaixa(3, 4));
    }

    void estadoDoCaixa()
    {
        platform::AppContext::setNow(QDateTime(QDate(2026, 3, 13), QTime(8, 0, 5)));
        TDmCaixa dm;
        dm.Filtrar(QString());
        dm.dts->open();
        QVERIFY(dm.dts->locate(QStringLiteral("IdCaixa"), 1));
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_DataHoraFechamento"))->asString(), QString());
        abrir(1);
        dm.Atualizar();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_DataHoraFechamento"))->asString(),
                 QStringLiteral("(Caixa aberto)"));
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("StCaixaAberto"))->asInteger(), 1);
        platform::AppContext::setNow(QDateTime(QDate(2026, 3, 13), QTime(18, 1, 2)));
        TDmCaixaAbertura abertura;
        abertura.FecharCaixa(1);
        dm.Atualizar();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_DataHoraFechamento"))->asString(),
                 QStringLiteral("13/03/2026 18:01:02"));
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("StCaixaAberto"))->asInteger(), 0);
    }

    // --- balances ---------------------------------------------------------------------------------------

    // Cheque data goes only with a transfer into cheques, empty texts as NULL.
    void chequeDoAjuste()
    {
        const int abertura = abrir(1);
        ajustar(abertura, QStringLiteral("AJU"), QStringLiteral("DIN"), QString(), QStringLiteral("50"));
        TDmCaixaAbertura dm;
        TAjusteSaldo a;
        a.IdCaixaAbertura = abertura;
        a.CdTipoRecebimentoOrigem = QStringLiteral("DIN");
        a.CdTipoRecebimentoDestino = QStringLiteral("CHQ");
        a.Valor = Money::fromString("10");
        a.CodigoBanco = QStringLiteral("341");
        a.NomeTitular = QStringLiteral("Ana Lima");
        a.DataParaDeposito = QDateTime(QDate(2026, 3, 20), QTime(0, 0));
        const auto cheque = [&](int movimentacao) {
            return m_amb
                .valor(
                    QStringLiteral("SELECT COALESCE(CHQ_CodigoBanco, 'nulo') + '/' + "
                                   "ISNULL(CHQ_SerieCheque, 'nulo') + '/' + ISNULL(CHQ_NomeTitular, 'nulo') "
                                   "FROM TbCaixaLancamento WHERE CdTipoRecebimento = 'CHQ' AND "
                                   "IdCaixaMovimentacao = ") +
                    QString::number(movimentacao))
                .toString();
        };
        a.CdCaixaTipoLancamento = QStringLiteral("TRF");
        QCOMPARE(cheque(dm.AjustarSaldo(a)), QStringLiteral("341/nulo/Ana Lima"));
        a.CdCaixaTipoLancamento = QStringLiteral("RET");
        a.CdTipoRecebimentoOrigem = QStringLiteral("CHQ");
        a.CdTipoRecebimentoDestino = QString();
        a.Valor = Money::fromString("5");
        QCOMPARE(cheque(dm.AjustarSaldo(a)), QStringLiteral("nulo/nulo/nulo"));
    }

    // A day of a register: every step leaves the balances it must, and the next opening starts with
    // the closing balances.
    void diaDoCaixa()
    {
        const int abertura = abrir(1);
        // 15 in cash and a 20 cheque for 30: change 5.
        const int venda = receber(abertura,
                                  {{QStringLiteral("DIN"), Money::fromString("15")},
                                   {QStringLiteral("CHQ"), Money::fromString("20")}},
                                  Money::fromString("5"));
        QCOMPARE(saldos(abertura), QStringLiteral("CHQ=20.00;DIN=10.00"));
        // What the customer paid minus the change, to the cent.
        QCOMPARE(db::toMoney(m_amb.valor(
                     QStringLiteral("SELECT SUM(Valor) FROM TbCaixaLancamento WHERE IdCaixaMovimentacao = ") +
                     QString::number(venda))),
                 Money::fromString("30"));
        QCOMPARE(m_amb
                     .valor(QStringLiteral("SELECT CHQ_NomeTitular FROM TbCaixaLancamento WHERE "
                                           "CdTipoRecebimento = 'CHQ'"))
                     .toString(),
                 QStringLiteral("Maria Souza"));
        QVERIFY(m_amb
                    .valor(QStringLiteral("SELECT CHQ_NomeTitular FROM TbCaixaLancamento WHERE "
                                          "CdTipoRecebimento = 'DIN' AND Valor > 0"))
                    .isNull());

        ajustar(abertura, QStringLiteral("AJU"), QStringLiteral("DIN"), QStringLiteral("CHQ"),
                QStringLiteral("2.50"));
        ajustar(abertura, QStringLiteral("RET"), QStringLiteral("CHQ"), QStringLiteral("DIN"),
                QStringLiteral("20"));
        const QString antes = saldos(abertura);
        QCOMPARE(antes, QStringLiteral("DIN=12.50"));
        const int transferencia = ajustar(abertura, QStringLiteral("TRF"), QStringLiteral("DIN"),
                                          QStringLiteral("PIX"), QStringLiteral("4"));
        QCOMPARE(saldos(abertura), QStringLiteral("DIN=8.50;PIX=4.00"));

        TDmCaixaMovimentacao mov;
        mov.Estornar(transferencia, 4, 4);
        QCOMPARE(saldos(abertura), antes);
        QCOMPARE(m_amb
                     .valor(QStringLiteral(
                                "SELECT SitEstorno FROM vwCaixaMovimentacao WHERE IdCaixaMovimentacao = ") +
                            QString::number(transferencia))
                     .toInt(),
                 1);
        QCOMPARE(m_amb
                     .valor(QStringLiteral("SELECT COUNT(*) FROM vwCaixaMovimentacao WHERE "
                                           "IdCaixaMovimentacaoEstornada = ") +
                            QString::number(transferencia))
                     .toInt(),
                 1);

        TDmCaixaAbertura dm;
        dm.FecharCaixa(1);
        const int seguinte = abrir(1);
        QCOMPARE(saldos(seguinte, QStringLiteral("SaldoInicial")), antes);
        QCOMPARE(saldos(seguinte), antes);
    }

    void aberturasDoPeriodo()
    {
        for (int dia = 10; dia <= 12; ++dia) {
            platform::AppContext::setNow(QDateTime(QDate(2026, 3, dia), QTime(8 + dia - 10, 0)));
            abrir(1);
            TDmCaixaAbertura().FecharCaixa(1);
        }
        TDmCaixaAbertura dm;
        dm.FiltrarPorCaixaEPeriodo(1, QDate(2026, 3, 11), QDate(2026, 3, 12));
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 2);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("DataHoraAbertura"))->asDateTime(),
                 QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("NomeUsuario"))->asString(),
                 QStringLiteral("Operador de Caixa"));
    }

    void somasDoCaixa()
    {
        const int abertura = abrir(1);
        receber(abertura, {{QStringLiteral("DIN"), Money::fromString("7.35")}}, Money());
        TDmCaixa caixas;
        caixas.Filtrar(QStringLiteral("WHERE c.IdCaixa = 1"));
        caixas.dts->open();
        db::DataSource fonte(caixas.dts);
        TDmCaixaAbertura dm;
        dm.VincularSaldosAoCaixa(&fonte);
        dm.dtsSaldo->open();
        QVERIFY(dm.dtsSaldo->locate(QStringLiteral("CdTipoRecebimento"), QStringLiteral("PIX")));
        QCOMPARE(dm.SomaSaldoAtual(), Money::fromString("7.35"));
        QCOMPARE(dm.SomaSaldoInicial(), Money());
        // The row stays where it was.
        QCOMPARE(dm.dtsSaldo->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString(),
                 QStringLiteral("PIX"));
    }

    // --- refusals ------------------------------------------------------------------------------------

    void ajusteRecusado_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("origem");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("retirada maior que o saldo")
            << "RET"
            << "DIN"
            << "CHQ"
            << "10.01"
            << "O valor de R$ 10,01 é maior que o saldo de R$ 10,00 do "
               "tipo de recebimento Dinheiro.";
        QTest::newRow("transferencia maior que o saldo")
            << "TRF"
            << "CHQ"
            << "DIN"
            << "0.01"
            << "O valor de R$ 0,01 é maior que o saldo de R$ 0,00 do "
               "tipo de recebimento Cheque.";
        QTest::newRow("valor zero") << "AJU"
                                    << "DIN"
                                    << "CHQ"
                                    << "0"
                                    << "O valor deve ser maior que zero.";
        QTest::newRow("valor negativo") << "AJU"
                                        << "DIN"
                                        << "CHQ"
                                        << "-1"
                                        << "O valor deve ser maior que zero.";
        QTest::newRow("mesmo tipo") << "TRF"
                                    << "DIN"
                                    << "DIN"
                                    << "1"
                                    << "O tipo de recebimento destino deve ser diferente do tipo de origem.";
        QTest::newRow("codigo") << "REC"
                                << "DIN"
                                << "CHQ"
                                << "1"
                                << "Tipo de lançamento inválido para o ajuste de saldo: REC.";
    }

    void ajusteRecusado()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, origem);
        QFETCH(QString, destino);
        QFETCH(QString, valor);
        QFETCH(QString, mensagem);
        const int abertura = abrir(1);
        ajustar(abertura, QStringLiteral("AJU"), QStringLiteral("DIN"), QString(), QStringLiteral("10"));
        const QString antes = saldos(abertura);
        const int movimentos =
            m_amb.valor(QStringLiteral("SELECT COUNT(*) FROM TbCaixaMovimentacao")).toInt();
        QCOMPARE(mensagemDe([&] { ajustar(abertura, codigo, origem, destino, valor); }), mensagem);
        QCOMPARE(saldos(abertura), antes);
        QCOMPARE(m_amb.valor(QStringLiteral("SELECT COUNT(*) FROM TbCaixaMovimentacao")).toInt(), movimentos);
        QVERIFY(!m_amb.conexao->Conexao->inTransaction());
    }

    void movimentoEmCaixaFechadoRecusado()
    {
        const int abertura = abrir(1);
        TDmCaixaAbertura dm;
        dm.FecharCaixa(1);
        const QString fechada =
            QStringLiteral("A abertura de caixa %1 já foi fechada. Abra o caixa novamente "
                           "para continuar.")
                .arg(abertura);
        QCOMPARE(
            mensagemDe([&] { ajustar(abertura, QStringLiteral("AJU"), QStringLiteral("DIN"), {}, "1"); }),
            fechada);
        TDmCaixaMovimentacao mov;
        QCOMPARE(mensagemDe([&] { mov.GravarMovimentacao(abertura, QString()); }), fechada);
        QVERIFY(mensagemDe([&] {
                    mov.GravarMovimentacao(999, QString());
                }).contains(QStringLiteral("FK_TbCaixaMovimentacao_TbCaixaAbertura")));
        QCOMPARE(mensagemDe([&] { dm.FecharCaixa(1); }), QStringLiteral("O caixa Caixa 01 não está aberto."));
    }

    void aberturaRecusada()
    {
        abrir(1);
        TDmCaixaAbertura dm;
        QCOMPARE(mensagemDe([&] { dm.AbrirCaixa(ultimaAbertura(1), 1); }),
                 QStringLiteral("O caixa Caixa 01 já está aberto."));
        // A workstation that still shows the register before another one opened and closed it.
        dm.FecharCaixa(1);
        QCOMPARE(mensagemDe([&] { dm.AbrirCaixa(QVariant(), 1); }),
                 QStringLiteral("O caixa Caixa 01 foi aberto ou fechado em outra estação. Atualize a tela e "
                                "tente novamente."));
        // Only its users and the cash supervisors open a register; only its opener or a supervisor
        // closes it.
        m_amb.executar(QStringLiteral("INSERT INTO TbCaixa (IdCaixa, IdCantina, NomeCaixa, StAtivo) "
                                      "VALUES (3, 1, 'Caixa 03', 1)"));
        QCOMPARE(
            mensagemDe([&] { dm.AbrirCaixa(QVariant(), 3); }),
            QStringLiteral("Somente os usuários do caixa Caixa 03 ou um supervisor de caixa podem abri-lo."));
        m_amb.entrar(QStringLiteral("admin"));
        dm.AbrirCaixa(QVariant(), 3);
        m_amb.entrar(QStringLiteral("caixa"));
        QCOMPARE(
            mensagemDe([&] { dm.FecharCaixa(3); }),
            QStringLiteral("Somente o usuário que abriu o caixa Caixa 03 ou um supervisor de caixa podem "
                           "fechá-lo."));
    }

    void estornoRecusado()
    {
        const int abertura = abrir(1);
        const int venda = receber(abertura, {{QStringLiteral("DIN"), Money::fromString("3")}}, Money());
        const int ajuste =
            ajustar(abertura, QStringLiteral("AJU"), QStringLiteral("DIN"), {}, QStringLiteral("1"));
        TDmCaixaMovimentacao mov;
        QCOMPARE(mensagemDe([&] { mov.Estornar(venda, 4, 4); }),
                 QStringLiteral("Não é permitido o estorno de movimentação de venda, adição de crédito e "
                                "devoluções. Entre em contato com o suporte técnico."));
        // Someone who neither opened the register nor supervises cash cannot authorise it.
        QCOMPARE(mensagemDe([&] { mov.Estornar(ajuste, 4, 5); }),
                 QStringLiteral("O estorno precisa ser autorizado por um supervisor de caixa."));
        mov.Estornar(ajuste, 4, 3);
        QCOMPARE(mensagemDe([&] { mov.Estornar(ajuste, 4, 4); }),
                 QStringLiteral("A movimentação %1 já foi estornada.").arg(ajuste));
        const int compensacao =
            m_amb.valor(QStringLiteral("SELECT MAX(IdCaixaMovimentacao) FROM TbCaixaMovimentacao")).toInt();
        QCOMPARE(mensagemDe([&] { mov.Estornar(compensacao, 4, 4); }),
                 QStringLiteral("A movimentação %1 é o estorno da movimentação %2 e não pode ser estornada.")
                     .arg(compensacao)
                     .arg(ajuste));
        QCOMPARE(saldos(abertura), QStringLiteral("DIN=3.00"));
    }

    // --- entries ---------------------------------------------------------------------------------------

    void nomeDoLancamento_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("nome");
        QTest::newRow("recebimento") << "REC"
                                     << "1"
                                     << "Recebimento";
        QTest::newRow("troco") << "REC"
                               << "-1"
                               << "Troco";
        QTest::newRow("rec zero") << "REC"
                                  << "0"
                                  << "n/a";
        QTest::newRow("retirada") << "RET"
                                  << "-1"
                                  << "Retirada";
        QTest::newRow("tro") << "TRO"
                             << "-1"
                             << "Troco";
        QTest::newRow("ajuste") << "AJU"
                                << "1"
                                << "Ajuste";
        QTest::newRow("transferencia") << "TRF"
                                       << "1"
                                       << "Transferência";
        QTest::newRow("devolucao") << "DEV"
                                   << "-1"
                                   << "Devolução";
        QTest::newRow("outro") << "XYZ"
                               << "1"
                               << "n/a";
    }

    void nomeDoLancamento()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, valor);
        QFETCH(QString, nome);
        QCOMPARE(CodigoLancamento::Nome(codigo, Money::fromString(valor)), nome);
    }

    void lancamentosDaMovimentacao()
    {
        const int abertura = abrir(1);
        const int venda = receber(abertura,
                                  {{QStringLiteral("DIN"), Money::fromString("15")},
                                   {QStringLiteral("CHQ"), Money::fromString("20")}},
                                  Money::fromString("5"));
        TDmCaixaLancamento dm;
        dm.FiltrarPorMovimentacao(venda, false);
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 3);
        QCOMPARE(dm.SomaValores(), Money::fromString("30"));
        dm.dts->last();
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_NomeCaixaTipoLancamento"))->asString(),
                 QStringLiteral("Troco"));
        QVERIFY(dm.TemDinheiro());
        QCOMPARE(dm.dts->recNo(), 1);
        dm.FiltrarPorMovimentacao(venda, true);
        dm.dts->open();
        QCOMPARE(dm.dts->recordCount(), 1);
        QCOMPARE(dm.dts->fieldByName(QStringLiteral("_DadosChequeExibicao"))->asString(),
                 QStringLiteral("001 > 123456 >  > Maria Souza"));
        QVERIFY(!dm.TemDinheiro());
        dm.FiltrarPorId(0);
        dm.dts->open();
        QVERIFY(dm.dts->isEmpty());
    }

    void avisoDeSaldoNegativo()
    {
        const int abertura = abrir(1);
        const int venda = receber(abertura, {{QStringLiteral("DIN"), Money::fromString("3")}}, Money());
        TDmCaixaMovimentacao mov;
        mov.AvisarSaldoNegativo(venda, QStringLiteral("DIN"), Money::fromString("3"));
        QCOMPARE(m_amb.dialogos->count(), 0);
        mov.AvisarSaldoNegativo(venda, QStringLiteral("DIN"), Money::fromString("1003.5"));
        QCOMPARE(m_amb.dialogos->count(), 1);
        QCOMPARE(m_amb.dialogos->last().text,
                 QStringLiteral(
                     "Esta operação irá deixar um saldo negativo de R$ -1.000,50 no Caixa Caixa 01 para o "
                     "Tipo de recebimento Dinheiro."));
        QCOMPARE(m_amb.dialogos->last().title, QStringLiteral("Atenção"));
    }
};

VALTRIX_TEST(TestCaixaDados)
#include "tst_CaixaDados.moc"
