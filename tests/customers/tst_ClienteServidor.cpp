/*
 * Exercises the server's customer procedures and views on the demo database through plain SQL,
 * with no form involved. Each test opens the demo connection in init and closes it in cleanup.
 * Three helpers share that connection. valor reads the first value a query yields. erro runs a
 * statement and returns the message it raised. novoCliente registers a customer through the
 * register procedure and reads back the key it writes to its output parameter. The tests then
 * compare views, tables and error texts against the fixed demo data: keys, accounts, rotating-card
 * links, card identification, deletion and the academic integration refresh.
 */
#include "TestMain.h"

#include "ProgramaDemo.h"

using testlib::mensagemDe;

// The server's customer objects on the demo school: keys, accounts, card links and identification.
class TestClienteServidor : public QObject
{
    Q_OBJECT

    testlib::ConexaoDemo m_banco;

    // Callers convert the result with toInt or toString. A SQL NULL comes back as a null QVariant,
    // which the card-link checks test with isNull.
    QVariant valor(const QString &sql) const { return m_banco.valor(sql); }
    QString erro(const QString &sql) const
    {
        // mensagemDe runs the statement and returns whatever it raised as text. Tests look for a
        // fragment with contains, so a statement that raises nothing makes the QVERIFY fail.
        return mensagemDe([&] { m_banco.executar(sql); });
    }
    // A new customer registered here through the register's procedure; its key.
    int novoCliente(const QString &nome, const QString &cartao) const
    {
        // The batch declares an output variable, lets the procedure fill it with the new key and
        // then selects it, so valor returns that key. cartao is pasted in as raw SQL, not quoted,
        // which is why callers pass the text NULL for a customer with no permanent card.
        return valor(QStringLiteral("DECLARE @Id INT\n"
                                    "EXEC dbo.spClienteNaoIntegradoAtualizar @IdCliente = @Id OUTPUT, "
                                    "@IdClienteTipo = 1, @NomeCliente = '%1', @NumeroCartaoPermanente = %2\n"
                                    "SELECT @Id")
                         .arg(nome, cartao))
            .toInt();
    }

private slots:
    // Qt runs init before each test function and each data row, so every case gets its own
    // connection. DEMO_OU_FALHAR stops the test when the open fails.
    void init() { DEMO_OU_FALHAR(m_banco.abrir()); }
    // Temporary tables such as #r live in this connection, so closing it here discards anything a
    // failed case left behind.
    void cleanup() { m_banco.fechar(); }

    // Checks that a new customer gets a positive key, exactly one account, and a view key built
    // from its local key. The test then updates the same key with a different type and the active
    // flag off, and checks that the personal data change while the account count stays at one.
    void novoClienteRecebeChaveLocalEConta()
    {
        const int id = novoCliente(QStringLiteral("Teste da Silva"), QStringLiteral("NULL"));
        QVERIFY(id > 0);
        const int chaveLocal =
            valor(QStringLiteral("SELECT ChaveCliente FROM TbClienteNaoIntegrado WHERE IdCliente = %1").arg(id)).toInt();
        // The view shows the local key with an R in front, so a local key of 42 reads as R42.
        QCOMPARE(valor(QStringLiteral("SELECT ChaveCliente FROM vwCliente WHERE IdCliente = %1").arg(id)).toString(),
                 QStringLiteral("R%1").arg(chaveLocal));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbConta WHERE IdCliente = %1").arg(id)).toInt(), 1);
        // an update keeps the one account and changes the personal data
        m_banco.executar(QStringLiteral("DECLARE @Id INT = %1\n"
                                        "EXEC dbo.spClienteNaoIntegradoAtualizar @IdCliente = @Id OUTPUT, "
                                        "@IdClienteTipo = 2, @NomeCliente = 'Outro Nome', @StAtivo = 0")
                             .arg(id));
        // Name, type name and active flag are joined into one string so a single comparison covers
        // all three. StAtivo = 0 casts to "0".
        QCOMPARE(valor(QStringLiteral("SELECT NomeCliente + '/' + NomeClienteTipo + '/' + CAST(StAtivo AS VARCHAR(1)) "
                                      "FROM vwCliente WHERE IdCliente = %1")
                           .arg(id))
                     .toString(),
                 QStringLiteral("Outro Nome/Responsável/0"));
        // The update must not open a second account for the same customer.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbConta WHERE IdCliente = %1").arg(id)).toInt(), 1);
    }

    // Three calls are refused here: a permanent card already held by another customer, no type,
    // and a name of blanks. The customer count must end where it began, so a refused call leaves
    // no partial row.
    void gravacaoRecusadaNaoDeixaNada()
    {
        // The count is taken first so the final check does not depend on how many customers the
        // demo holds.
        const int antes = valor(QStringLiteral("SELECT COUNT(*) FROM TbCliente")).toInt();
        // a permanent card of somebody else, no type, no name
        QVERIFY(erro(QStringLiteral("DECLARE @Id INT\nEXEC dbo.spClienteNaoIntegradoAtualizar @IdCliente = @Id OUTPUT, "
                                    "@IdClienteTipo = 1, @NomeCliente = 'X', @NumeroCartaoPermanente = 1001"))
                    .contains(QStringLiteral("O cartão permanente 1001 já pertence ao cliente Ana Beatriz Souza.")));
        // Leaving out @IdClienteTipo entirely is enough to get the type message.
        QVERIFY(erro(QStringLiteral("DECLARE @Id INT\nEXEC dbo.spClienteNaoIntegradoAtualizar @IdCliente = @Id OUTPUT, "
                                    "@NomeCliente = 'X'"))
                    .contains(QStringLiteral("Informe um tipo de cliente cadastrado.")));
        // A name made only of spaces is treated as no name.
        QVERIFY(erro(QStringLiteral("DECLARE @Id INT\nEXEC dbo.spClienteNaoIntegradoAtualizar @IdCliente = @Id OUTPUT, "
                                    "@IdClienteTipo = 1, @NomeCliente = '  '"))
                    .contains(QStringLiteral("Informe o nome do cliente.")));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbCliente")).toInt(), antes);
    }

    // Each row pairs a card number with the expected identification line, its fields joined by "|"
    // in the order noted below.
    void identificacaoPorCartao_data()
    {
        QTest::addColumn<int>("cartao");
        QTest::addColumn<QString>("esperado"); // empty: no row
        // description | balance | remaining today | keep the card | active
        QTest::newRow("permanent card") << 1001 << QStringLiteral("Ana Beatriz Souza|45.50|30.00|0|Sim");
        QTest::newRow("inactive customer") << 1003 << QStringLiteral("Carla Mendes Oliveira|0.00|30.00|0|Não");
        QTest::newRow("employee in the negative") << 2001 << QStringLiteral("Daniel Costa Ferreira|-15.00|100.00|0|Sim");
        // A rotating card linked to a customer reports that customer's name and the keep-card flag
        // 1.
        QTest::newRow("rotating card linked to Bruno") << 9003 << QStringLiteral("Bruno Henrique Lima|12.00|30.00|1|Sim");
        // A visitor card reports its own description, and its remaining amount equals its balance,
        // 20.00.
        QTest::newRow("visitor card") << 9001 << QStringLiteral("Cartão rotativo 9001|20.00|20.00|0|Sim");
        QTest::newRow("free card gets its account") << 9002 << QStringLiteral("Cartão rotativo 9002|0.00|0.00|0|Sim");
        // A number that matches no card yields no row, so the count check expects 0 and the field
        // check is skipped.
        QTest::newRow("unknown number") << 99999 << QString();
    }

    void identificacaoPorCartao()
    {
        QFETCH(int, cartao);
        QFETCH(QString, esperado);
        // The temporary table mirrors the columns of the identification procedure's result, so
        // INSERT ... EXEC can capture its row. Column count and types must match that result set,
        // or the insert fails.
        m_banco.executar(QStringLiteral("CREATE TABLE #r (IdConta INT, ContaDescricao VARCHAR(50), SaldoAtual DECIMAL(12, 2), "
                                        "Foto VARBINARY(MAX), StReter BIT, Restante DECIMAL(12, 2), Numero INT, "
                                        "Obs VARCHAR(MAX), IdCliente INT, StNegativo BIT, StAtivo VARCHAR(3))"));
        m_banco.executar(QStringLiteral("INSERT INTO #r EXEC dbo.SpIdentificarConta_NumeroCartao @NumeroCartao = %1").arg(cartao));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM #r")).toInt(), esperado.isEmpty() ? 0 : 1);
        if (!esperado.isEmpty())
            QCOMPARE(valor(QStringLiteral("SELECT ContaDescricao + '|' + CAST(SaldoAtual AS VARCHAR(20)) + '|' + "
                                          "CAST(Restante AS VARCHAR(20)) + '|' + CAST(StReter AS VARCHAR(1)) + '|' + "
                                          "StAtivo FROM #r"))
                         .toString(),
                     esperado);
        // #r is dropped so the next data row can create it again.
        m_banco.executar(QStringLiteral("DROP TABLE #r"));
    }

    // The consumption entry and its negative credit are inserted in one batch because
    // SCOPE_IDENTITY() must return the key the consumption insert has just produced in that same
    // scope.
    void limiteDiarioDescontaConsumoDeHoje()
    {
        // Ana spends 12.50 today: 30.00 - 12.50 remain
        m_banco.executar(QStringLiteral(
            "DECLARE @Conta INT = (SELECT IdConta FROM TbConta ct JOIN TbCliente c ON c.IdCliente = ct.IdCliente "
            "WHERE c.NumeroCartaoPermanente = 1001)\n"
            "INSERT INTO TbLancamentoConsumo (IdConta, IdCantina, NumeroCartaoUtilizado) VALUES (@Conta, 1, 1001)\n"
            "INSERT INTO TbLancamentoCredito (IdConta, IdLancamentoConsumo, Valor) VALUES (@Conta, SCOPE_IDENTITY(), -12.50)"));
        m_banco.executar(QStringLiteral("CREATE TABLE #r (IdConta INT, ContaDescricao VARCHAR(50), SaldoAtual DECIMAL(12, 2), "
                                        "Foto VARBINARY(MAX), StReter BIT, Restante DECIMAL(12, 2), Numero INT, "
                                        "Obs VARCHAR(MAX), IdCliente INT, StNegativo BIT, StAtivo VARCHAR(3))"));
        m_banco.executar(QStringLiteral("INSERT INTO #r EXEC dbo.SpIdentificarConta_NumeroCartao 1001"));
        QCOMPARE(valor(QStringLiteral("SELECT CAST(Restante AS VARCHAR(20)) FROM #r")).toString(), QStringLiteral("17.50"));
        // The identification must also return a photo for this customer.
        QVERIFY(!valor(QStringLiteral("SELECT Foto FROM #r")).isNull());
    }

    // Walks through the refusals for linking a rotating card: the card is linked elsewhere, it
    // carries visitor balance, the number is zero, or the card is unknown. Then a link succeeds, a
    // second card for the same customer is refused, and finally the card is unlinked.
    void vinculoDeCartaoRotativo()
    {
        const int id = novoCliente(QStringLiteral("Cliente do Cartão"), QStringLiteral("NULL"));
        // %1 takes the customer and %2 the card. The chained arg calls fill them in that order, as
        // in associar.arg(id).arg(9002).
        const QString associar = QStringLiteral("EXEC dbo.SpClienteAssociarCartaoRotativo @IdCliente = %1, "
                                                "@NumeroCartaoRotativo = %2");
        QVERIFY(erro(associar.arg(id).arg(9003)).contains(
            QStringLiteral("O cartão rotativo 9003 já está vinculado ao cliente Bruno Henrique Lima.")));
        QVERIFY(erro(associar.arg(id).arg(9001)).contains(QStringLiteral("tem saldo de visitante")));
        QVERIFY(erro(associar.arg(id).arg(0)).contains(QStringLiteral("0 (zero)")));
        QVERIFY(erro(associar.arg(id).arg(123)).contains(QStringLiteral("O cartão rotativo 123 não está cadastrado.")));
        m_banco.executar(associar.arg(id).arg(9002));
        QCOMPARE(valor(QStringLiteral("SELECT IdClienteVinculado FROM TbCartaoRotativo WHERE NumeroCartaoRotativo = 9002"))
                     .toInt(),
                 id);
        // After the link, the view's linked flag reads 1.
        QCOMPARE(valor(QStringLiteral("SELECT StClienteVinculado FROM vwCartaoRotativo WHERE NumeroCartaoRotativo = 9002"))
                     .toInt(),
                 1);
        // a second card for the same customer, by the procedure or by a plain update, is refused
        QVERIFY(erro(associar.arg(id).arg(9011)).contains(QStringLiteral("já está vinculado ao cartão rotativo 9002")));
        // A direct UPDATE that skips the procedure is refused with its own message. The next check
        // confirms card 9011 stayed unlinked.
        QVERIFY(erro(QStringLiteral("UPDATE TbCartaoRotativo SET IdClienteVinculado = %1 WHERE NumeroCartaoRotativo = 9011")
                         .arg(id))
                    .contains(QStringLiteral("já está vinculado a outro cartão rotativo")));
        QVERIFY(valor(QStringLiteral("SELECT IdClienteVinculado FROM TbCartaoRotativo WHERE NumeroCartaoRotativo = 9011"))
                    .isNull());
        m_banco.executar(QStringLiteral("EXEC dbo.SpCartaoRotativoDesvincularCliente @NumeroCartaoRotativo = 9002"));
        // After unlinking, the view's not-linked flag reads 1.
        QCOMPARE(valor(QStringLiteral("SELECT StClienteNaoVinculado FROM vwCartaoRotativo WHERE NumeroCartaoRotativo = 9002"))
                     .toInt(),
                 1);
    }

    // A customer with a linked rotating card and no history is deleted together with its account.
    // The card's link is cleared rather than blocking the delete.
    void exclusaoDeCliente()
    {
        // a customer whose account has history stays
        QVERIFY(erro(QStringLiteral("EXEC dbo.spClienteApagar @IdCliente = 1")).contains(QStringLiteral("Desative o cliente")));
        const int id = novoCliente(QStringLiteral("Para Apagar"), QStringLiteral("NULL"));
        // This call passes its arguments by position, customer first and card second.
        m_banco.executar(QStringLiteral("EXEC dbo.SpClienteAssociarCartaoRotativo %1, 9012").arg(id));
        m_banco.executar(QStringLiteral("EXEC dbo.spClienteApagar @IdCliente = %1").arg(id));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM vwCliente WHERE IdCliente = %1").arg(id)).toInt(), 0);
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbConta WHERE IdCliente = %1").arg(id)).toInt(), 0);
        QVERIFY(valor(QStringLiteral("SELECT IdClienteVinculado FROM TbCartaoRotativo WHERE NumeroCartaoRotativo = 9012"))
                    .isNull());
    }

    // Checks the academic integration refresh. With no integration view configured, no people come
    // in. Once the global parameter names the demo view, its people appear. One of them registered
    // by key becomes a customer, and a later refresh carries a grade change from the source table.
    void integracaoAcademica()
    {
        // not integrated: the view's people stay out
        m_banco.executar(QStringLiteral("EXEC dbo.SpCliente @StAtualizaClienteOrbe = 1"));
        // People offered by the integration appear in the customer view with a null IdCliente
        // until they are registered, so this count measures only them.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM vwCliente WHERE IdCliente IS NULL")).toInt(), 0);

        m_banco.executar(
            QStringLiteral("UPDATE TbParametroGlobal SET NomeViewIntegracao = 'dbo.vwDemoIntegracaoAcademica'"));
        m_banco.executar(QStringLiteral("EXEC dbo.SpCliente @StAtualizaClienteOrbe = 1"));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM vwCliente WHERE IdCliente IS NULL")).toInt(), 12);
        // a person of the integration becomes a customer through the same procedure
        const int id = valor(QStringLiteral("DECLARE @Id INT\n"
                                            "EXEC dbo.spClienteNaoIntegradoAtualizar @IdCliente = @Id OUTPUT, "
                                            "@ChaveCliente = 'A2025003', @IdClienteTipo = 1, @NumeroCartaoPermanente = 5003\n"
                                            "SELECT @Id"))
                           .toInt();
        // Only the key, type and card are passed. The name and grade checked next come from the
        // integration.
        QVERIFY(id > 0);
        QCOMPARE(valor(QStringLiteral("SELECT NomeCliente + '/' + CampoAgrupamento2 + '/' + ChaveCliente FROM vwCliente "
                                      "WHERE IdCliente = %1")
                           .arg(id))
                     .toString(),
                 QStringLiteral("Maitê Figueiredo Luz/6º ano/A2025003"));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM TbConta WHERE IdCliente = %1").arg(id)).toInt(), 1);
        // the academic system moves her up a year; the refresh brings it
        m_banco.executar(QStringLiteral("UPDATE TbDemoAcademico SET Serie = '7º ano' WHERE Matricula = 'A2025003'"));
        // Running the refresh again is what carries the source change into the customer view.
        m_banco.executar(QStringLiteral("EXEC dbo.SpCliente @StAtualizaClienteOrbe = 1"));
        QCOMPARE(valor(QStringLiteral("SELECT CampoAgrupamento2 FROM vwCliente WHERE IdCliente = %1").arg(id)).toString(),
                 QStringLiteral("7º ano"));

        // a name that is not a plain object name never reaches the statement
        m_banco.executar(QStringLiteral("UPDATE TbParametroGlobal SET NomeViewIntegracao = 'x; DELETE FROM TbConta'"));
        // The refusal is matched by a fragment of its message.
        QVERIFY(erro(QStringLiteral("EXEC dbo.SpCliente @StAtualizaClienteOrbe = 1")).contains(QStringLiteral("não é válido")));
        // Accounts still number above 300, so the text stored in the parameter did not run as a
        // statement.
        QVERIFY(valor(QStringLiteral("SELECT COUNT(*) FROM TbConta")).toInt() > 300);
    }
};

VALTRIX_TEST(TestClienteServidor)

#include "tst_ClienteServidor.moc"
