#include "TestMain.h"

#include "db/EmbeddedBatchExecutor.h"
#include "db/ScriptRunner.h"
#include "tsql/Engine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

// The scripts of database/ install on the engine, and the program's own SQL texts run on the result.
class TestDatabaseScripts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<tsql::Session> m_s;

    QString first(const QString &sql)
    {
        const tsql::ExecResult r = m_s->execute(sql);
        if (r.resultSets.isEmpty() || r.resultSets.last().rows.isEmpty())
            return QStringLiteral("<none>");
        const QVariant v = r.resultSets.last().rows[0][0];
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }

private slots:
    void initTestCase()
    {
        m_s = tsql::Session::create(m_dir.filePath(QStringLiteral("escola.db")), QStringLiteral("dono"),
                                    QStringLiteral("x"));
        db::EmbeddedBatchExecutor ex(*m_s);
        db::ScriptRunner runner(ex);
        runner.setSettings({{QStringLiteral("SenhaRequisitante"), QStringLiteral("63111111111111111111")}});
        try {
            runner.install(testlib::databaseDir(), true);
        } catch (const db::ScriptError &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    void programTexts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after connect")
            << QStringLiteral(
                   "SET QUOTED_IDENTIFIER OFF \r\nSET DATEFORMAT dmy \r\nSET LANGUAGE Portuguese \r\n"
                   "SET CONCAT_NULL_YIELDS_NULL ON \r\nCREATE TABLE #TempTable ( IdUsuario INT ) \r\n"
                   "SELECT CAST(\"31/12/2025\" AS DATETIME)")
            << QStringLiteral("2025-12-31T00:00:00.000");
        QTest::newRow("mark operator")
            << QStringLiteral("DELETE #TempTable\r\nINSERT INTO #TempTable ( IdUsuario ) VALUES ( 3 ) "
                              "SELECT IdUsuario FROM #TempTable")
            << QStringLiteral("3");
        QTest::newRow("functionality table exists")
            << QStringLiteral(
                   "SELECT CASE WHEN OBJECT_ID('tempdb..#TbFuncionalidade') IS NULL THEN 0 ELSE 1 END")
            << QStringLiteral("0");
        QTest::newRow("functionality table")
            << QStringLiteral(
                   "CREATE TABLE #TbFuncionalidade ( IdFuncionalidade INT, NomeFuncionalidade VARCHAR(150) "
                   ")\r\n"
                   "INSERT INTO #TbFuncionalidade (IdFuncionalidade, NomeFuncionalidade) VALUES ( 29, "
                   "'Movimentação / Entrega de produto ' )\r\n"
                   "SELECT NomeFuncionalidade + '|' FROM #TbFuncionalidade")
            << QStringLiteral("Movimentação / Entrega de produto |");
        QTest::newRow("may use canteen")
            << QStringLiteral("SELECT StPermitir = CAST( CASE WHEN EXISTS( SELECT * FROM TbUsuarioCantina uc "
                              "WHERE uc.IdUsuario = "
                              "999 AND uc.IdCantina = 1 ) THEN 1 ELSE 0 END AS BIT )")
            << QStringLiteral("false");
        QTest::newRow("attendants filter")
            << QStringLiteral("SELECT COUNT(*) FROM TbUsuario u WHERE  EXISTS( SELECT * FROM "
                              "TbLancamentoConsumo lc WHERE "
                              "lc.IdUsuarioAtendente = u.IdUsuario )")
            << QStringLiteral("0");
        QTest::newRow("NextId insert")
            << QStringLiteral(
                   "INSERT INTO TbClienteTipo (IdClienteTipo, NomeClienteTipo) VALUES (( SELECT "
                   "ISNULL(MAX(IdClienteTipo),0)+1 "
                   "FROM  TbClienteTipo), 'Visitante')\r\n"
                   "SELECT NomeClienteTipo FROM TbClienteTipo WHERE IdClienteTipo = (SELECT NextId = "
                   "MAX(ISNULL(IdClienteTipo,0)) FROM  TbClienteTipo)")
            << QStringLiteral("Visitante");
        QTest::newRow("report catalogue")
            << QStringLiteral(
                   "SELECT COUNT(*) FROM dbo.fnRelatorioCategorizado() r WHERE r.Categoria = 'Todos'")
            << QStringLiteral("0");
        QTest::newRow("customer view")
            << QStringLiteral("SELECT COUNT(*) FROM VwCliente WHERE StAtivo = 1") << QStringLiteral("");
    }

    void programTexts()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        try {
            const QString got = first(sql);
            if (expected.isEmpty())
                QVERIFY(got.toInt() > 0);
            else
                QCOMPARE(got, expected);
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // The audit triggers write the acting operator of #TempTable and a readable description.
    void auditTriggers()
    {
        try {
            m_s->execute(
                QStringLiteral("IF OBJECT_ID('tempdb..#TempTable') IS NULL CREATE TABLE #TempTable "
                               "(IdUsuario INT)\nDELETE #TempTable\nINSERT INTO #TempTable (IdUsuario) "
                               "VALUES (1)"));
            const int before =
                first(QStringLiteral("SELECT ISNULL(MAX(IdAuditoria), 0) FROM TbAuditoria")).toInt();
            const tsql::ExecResult r = m_s->execute(
                QStringLiteral("UPDATE TbProduto SET ValorPrecoVenda = 5.25 WHERE CodigoProduto = '0001'\n"
                               "SELECT @@ROWCOUNT"));
            QCOMPARE(r.rowsAffected, 1);
            QCOMPARE(
                first(QStringLiteral("SELECT Tabela + '|' + CAST(IdUsuario AS VARCHAR(5)) + '|' + Operacao + "
                                     "'|' + DescricaoOperacao + '|' + ChaveDescricao FROM TbAuditoria "
                                     "WHERE IdAuditoria > %1")
                          .arg(before)),
                QStringLiteral("TbProduto|1|U|Registro alterado. Preço de venda: 5.25, ativo: 1|Produto 1 - "
                               "Coxinha assada"));
            // without an operator (a change from outside the program) the row has none
            m_s->execute(QStringLiteral("DELETE #TempTable\nUPDATE TbProduto SET StAtivo = 0 WHERE "
                                        "CodigoProduto = '0012'"));
            QCOMPARE(first(QStringLiteral(
                         "SELECT ISNULL(CAST(IdUsuario AS VARCHAR(5)), 'NULL') + ValorChave1 FROM "
                         "TbAuditoria WHERE IdAuditoria = (SELECT MAX(IdAuditoria) FROM TbAuditoria)")),
                     QStringLiteral("NULL12"));
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // A concluded movement refuses changes; the merges switch the guard off by name and back on.
    void movementGuard()
    {
        try {
            m_s->execute(QStringLiteral(
                "INSERT INTO TbProdutoMovimentacao (IdProdutoMovimentacao, IdCantina, IdUsuario, "
                "StMovimentacaoConcluida, TipoMovimentacao) VALUES (900, 1, 1, 0, 'AJU')\n"
                "INSERT INTO TbProdutoMovimentacaoItem (IdProdutoMovimentacaoItem, IdProdutoMovimentacao, "
                "IdProduto, "
                "Quantidade) VALUES (900, 900, 1, 2)\n"
                "UPDATE TbProdutoMovimentacao SET StMovimentacaoConcluida = 1 WHERE IdProdutoMovimentacao = "
                "900"));
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
        QString refused;
        try {
            m_s->execute(QStringLiteral("UPDATE TbProdutoMovimentacaoItem SET Quantidade = 3 WHERE "
                                        "IdProdutoMovimentacaoItem = 900"));
        } catch (const tsql::Error &e) {
            refused = e.message();
        }
        QCOMPARE(
            refused,
            QStringLiteral("Não é permitido alterar os itens de uma movimentação de produtos já concluída."));
        try {
            m_s->execute(QStringLiteral(
                "UPDATE TbProdutoMovimentacao SET IdUsuario = 2 WHERE IdProdutoMovimentacao = 900"));
            refused.clear();
        } catch (const tsql::Error &e) {
            refused = e.message();
        }
        QCOMPARE(
            refused,
            QStringLiteral("Não é permitido alterar ou excluir uma movimentação de produtos já concluída."));
        try {
            m_s->execute(
                QStringLiteral("DISABLE TRIGGER TgProdutoMovimentacao_Validar ON TbProdutoMovimentacao\n"
                               "UPDATE TbProdutoMovimentacao SET IdUsuario = 2 WHERE IdProdutoMovimentacao = "
                               "900\nENABLE TRIGGER TgProdutoMovimentacao_Validar ON TbProdutoMovimentacao"));
            QCOMPARE(first(QStringLiteral("SELECT CAST(IdUsuario AS VARCHAR(5)) + '|' + CAST(Quantidade AS "
                                          "VARCHAR(20)) FROM TbProdutoMovimentacao m INNER JOIN "
                                          "TbProdutoMovimentacaoItem i ON i.IdProdutoMovimentacao = "
                                          "m.IdProdutoMovimentacao WHERE m.IdProdutoMovimentacao = 900")),
                     QStringLiteral("2|2.0000"));
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY_THROWS_EXCEPTION(tsql::Error,
                                 m_s->execute(QStringLiteral(
                                     "DELETE FROM TbProdutoMovimentacao WHERE IdProdutoMovimentacao = 900")));
    }

    // Every trigger of database/triggers compiles and runs on its table: an update of every row either
    // passes (and the audited tables get one audit row per row) or is refused by the trigger's own text.
    void everyTriggerRuns()
    {
        QMap<QString, QStringList> triggersByTable;
        const QRegularExpression create(QStringLiteral("CREATE TRIGGER\\s+(\\S+)\\s+ON\\s+(\\S+)"));
        QDir dir(testlib::databaseDir() + QStringLiteral("/triggers"));
        for (const QString &f : dir.entryList({QStringLiteral("*.sql")})) {
            QFile file(dir.filePath(f));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = create.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                triggersByTable[m.captured(2).section(QLatin1Char('.'), -1)] << m.captured(1);
            }
        }
        QVERIFY(triggersByTable.size() > 10);
        m_s->execute(QStringLiteral("IF OBJECT_ID('tempdb..#TempTable') IS NULL CREATE TABLE #TempTable "
                                    "(IdUsuario INT)\nDELETE #TempTable\nINSERT INTO #TempTable VALUES (2)"));
        for (auto t = triggersByTable.cbegin(); t != triggersByTable.cend(); ++t) {
            const QString table = t.key();
            const tsql::ExecResult probe = m_s->execute(QStringLiteral("SELECT TOP 1 * FROM %1").arg(table));
            const int rows = first(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
            const bool audited = std::any_of(t->cbegin(), t->cend(), [](const QString &n) {
                return n.endsWith(QLatin1String("_Auditoria"));
            });
            bool done = false;
            for (const tsql::Column &c : probe.resultSets[0].columns) {
                const QString audit =
                    QStringLiteral("SELECT COUNT(*) FROM TbAuditoria WHERE Tabela = '%1'").arg(table);
                const int before = first(audit).toInt();
                try {
                    m_s->execute(QStringLiteral("BEGIN TRAN\nUPDATE %1 SET %2 = %2").arg(table, c.name));
                    if (audited) {
                        QCOMPARE(first(audit).toInt() - before, rows);
                        QCOMPARE(first(audit + QStringLiteral(" AND IdUsuario = 2")).toInt(), rows);
                    }
                    done = true;
                } catch (const tsql::Error &e) {
                    if (e.number() == 8102)
                        continue; // an identity column: try the next one
                    QVERIFY2(e.number() == 50000, qPrintable(table + QStringLiteral(": ") + e.message()));
                    done = true;
                }
                if (m_s->transactionCount() > 0)
                    m_s->execute(QStringLiteral("ROLLBACK"));
                break;
            }
            QVERIFY2(done, qPrintable(table));
        }
    }

    void serverRules()
    {
        try {
            // a report without a code gets one
            m_s->execute(
                QStringLiteral("INSERT INTO TbRelatorio (IdRelatorio, NomeRelatorio) VALUES (901, 'X')"));
            QCOMPARE(first(QStringLiteral("SELECT CdRelatorio FROM TbRelatorio WHERE IdRelatorio = 901")),
                     QStringLiteral("Relatorio901"));
            // card 0 brings its account
            m_s->execute(QStringLiteral(
                "DELETE FROM TbConta WHERE NumeroCartaoRotativo = 0\nDELETE FROM "
                "TbCartaoRotativo WHERE NumeroCartaoRotativo = 0\nINSERT INTO TbCartaoRotativo "
                "(NumeroCartaoRotativo) VALUES (0)"));
            QCOMPARE(first(QStringLiteral("SELECT COUNT(*) FROM TbConta WHERE NumeroCartaoRotativo = 0")),
                     QStringLiteral("1"));
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
        QString refused;
        try {
            m_s->execute(QStringLiteral("DELETE FROM TbParametroGlobal"));
        } catch (const tsql::Error &e) {
            refused = e.message();
        }
        QCOMPARE(refused,
                 QStringLiteral("A tabela de parâmetros globais deve conter exatamente um registro."));
        QCOMPARE(first(QStringLiteral("SELECT COUNT(*) FROM TbParametroGlobal")), QStringLiteral("1"));
    }
};

VALTRIX_TEST(TestDatabaseScripts)

#include "tst_DatabaseScripts.moc"
