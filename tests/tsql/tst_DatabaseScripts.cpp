#include "TestMain.h"

#include "db/EmbeddedBatchExecutor.h"
#include "db/ScriptRunner.h"
#include "tsql/Engine.h"

#include <QTemporaryDir>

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
};

VALTRIX_TEST(TestDatabaseScripts)

#include "tst_DatabaseScripts.moc"
