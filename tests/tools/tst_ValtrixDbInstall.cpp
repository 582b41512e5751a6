#include "TestMain.h"
#include "ToolRun.h"

#include "../db/OdbcFixture.h"
#include "db/ConnectionBatchExecutor.h"
#include "db/DatabaseError.h"
#include "db/ScriptRunner.h"

#include <QTemporaryDir>

using tooltest::run;
using tooltest::Run;
using tooltest::writeFile;

namespace {

// A script set in neutral SQL: the second script fails in its second batch, which starts at line 3;
// its third batch must never run. ODBC drivers do not say where in a batch the error is, so the
// report names the line where the failing batch starts.
void writeScripts(const QTemporaryDir &dir, const QByteArray &missingTable)
{
    writeFile(dir.filePath(QStringLiteral("manifest.txt")), "ok.sql\nruim.sql\n");
    writeFile(dir.filePath(QStringLiteral("ok.sql")),
              "CREATE TABLE TbInstalacaoTeste (Id INT NOT NULL PRIMARY KEY)\nGO\n"
              "INSERT INTO TbInstalacaoTeste VALUES (1)\n");
    writeFile(dir.filePath(QStringLiteral("ruim.sql")),
              "INSERT INTO TbInstalacaoTeste VALUES (2)\nGO\nSELECT *\nFROM " + missingTable +
                  "\nGO\nINSERT INTO TbInstalacaoTeste VALUES (3)\n");
}

} // namespace

class TestValtrixDbInstall : public QObject
{
    Q_OBJECT

private slots:
    // The runner on the odbc driver: the first failing batch stops it with the script, the line where
    // the batch starts and the driver's message; the rollback undoes every script.
    void stopsAtTheFirstFailingBatchThroughOdbc()
    {
        QTemporaryDir dir;
        db::Connection connection;
        OPEN_SQLITE(connection, dir);
        writeScripts(dir, "TbNada");
        db::ConnectionBatchExecutor executor(connection);
        db::ScriptRunner runner(executor);
        executor.beginTransaction();
        runner.runScript(dir.filePath(QStringLiteral("ok.sql")), QStringLiteral("ok.sql"));
        QString message;
        try {
            runner.runScript(dir.filePath(QStringLiteral("ruim.sql")), QStringLiteral("ruim.sql"));
        } catch (const db::ScriptError &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(QLatin1String("ruim.sql, linha 3: ")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("no such table: TbNada")), qPrintable(message));
        QCOMPARE(connection.queryValue(QStringLiteral("SELECT MAX(Id) FROM TbInstalacaoTeste")).toInt(), 2);
        executor.rollbackTransaction();
        QVERIFY(!connection.inTransaction());
        QCOMPARE(connection
                     .queryValue(QStringLiteral(
                         "SELECT COUNT(*) FROM sqlite_master WHERE name = 'TbInstalacaoTeste'"))
                     .toInt(),
                 0);
    }

    void refusesIncompleteArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString s = QStringLiteral("--servidor"), b = QStringLiteral("--banco"),
                      l = QStringLiteral("--login"), p = QStringLiteral("--porta");
        QTest::newRow("no server") << QStringList{b, QStringLiteral("Escola"), l, QStringLiteral("sa")}
                                   << QStringLiteral("Informe o servidor e o banco");
        QTest::newRow("no database") << QStringList{s, QStringLiteral("srv"), l, QStringLiteral("sa")}
                                     << QStringLiteral("Informe o servidor e o banco");
        QTest::newRow("no login") << QStringList{s, QStringLiteral("srv"), b, QStringLiteral("Escola")}
                                  << QStringLiteral("Informe o login");
        // stdin is no terminal here: nobody to ask
        QTest::newRow("no password") << QStringList{s, QStringLiteral("srv"), b, QStringLiteral("Escola"),
                                                    l, QStringLiteral("sa")}
                                     << QStringLiteral("Informe a senha");
        QTest::newRow("bad port") << QStringList{s, QStringLiteral("srv"),    p, QStringLiteral("70000"),
                                                 b, QStringLiteral("Escola"), l, QStringLiteral("sa")}
                                  << QStringLiteral("Porta do servidor inválida: 70000");
        QTest::newRow("two ports") << QStringList{s, QStringLiteral("srv,1433"), p, QStringLiteral("1433"),
                                                  b, QStringLiteral("Escola"),   l, QStringLiteral("sa")}
                                   << QStringLiteral("não nos dois");
        QTest::newRow("embedded server")
            << QStringList{s, QStringLiteral("(embutido)"), b, QStringLiteral("x.db"),
                           l, QStringLiteral("sa")}
            << QStringLiteral("valtrix-db create");
        QTest::newRow("odbc and server")
            << QStringList{QStringLiteral("--odbc"), QStringLiteral("DSN=x"), s, QStringLiteral("srv")}
            << QStringLiteral("não os dois");
    }

    void refusesIncompleteArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = run(QStringList{QStringLiteral("install")} + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // A server that does not answer: a clear failure, and the password (from the environment) is
    // nowhere in what the tool printed.
    void unreachableServerFailsWithoutShowingThePassword()
    {
        QProcessEnvironment env = tooltest::cleanEnvironment();
        env.insert(QStringLiteral("VALTRIX_DB_SENHA"), QStringLiteral("Segr3d0!x"));
        const Run r =
            run({QStringLiteral("install"), QStringLiteral("--servidor"), QStringLiteral("127.0.0.1"),
                 QStringLiteral("--porta"), QStringLiteral("1"), QStringLiteral("--banco"),
                 QStringLiteral("Escola"), QStringLiteral("--login"), QStringLiteral("sa"),
                 QStringLiteral("--local"), QStringLiteral("Cantina"), QStringLiteral("--administrador"),
                 QStringLiteral("maria"), QStringLiteral("--senha-administrador"), QStringLiteral("m4ria")},
                QByteArray(), env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("Não foi possível conectar ao servidor: ")),
                 qPrintable(r.err));
        QVERIFY(!(r.out + r.err).contains(QLatin1String("Segr3d0")));
    }
};

VALTRIX_TEST(TestValtrixDbInstall)

// Needs a real server: ctest runs this class alone and reports it as skipped without one.
class TestValtrixDbInstallSqlServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("VALTRIX_TEST_MSSQL"))
            QSKIP("VALTRIX_TEST_MSSQL not set: no SQL Server to install on");
    }

    // On a real server (VALTRIX_TEST_MSSQL: an ODBC connection text) the whole installation is one
    // transaction: a failure leaves nothing behind, a success keeps everything.
    void installsOnSqlServer()
    {
        const QString odbc = qEnvironmentVariable("VALTRIX_TEST_MSSQL");
        db::ConnectionParams params;
        params.odbcConnectionString = odbc;
        db::Connection connection;
        connection.open(params);
        const QString exists =
            QStringLiteral("SELECT COUNT(*) FROM sys.tables WHERE name = 'TbInstalacaoTeste'");
        if (connection.queryValue(exists).toInt() != 0)
            connection.execute(QStringLiteral("DROP TABLE TbInstalacaoTeste"));

        QTemporaryDir scripts;
        writeScripts(scripts, "TbNada");
        const QStringList primeiros{QStringLiteral("--local"),
                                    QStringLiteral("Cantina"),
                                    QStringLiteral("--administrador"),
                                    QStringLiteral("maria"),
                                    QStringLiteral("--senha-administrador"),
                                    QStringLiteral("m4ria")};
        Run r = run(QStringList{QStringLiteral("install"), QStringLiteral("--odbc"), odbc,
                                QStringLiteral("--database-dir"), scripts.path()} +
                    primeiros);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("ruim.sql, linha 3: Invalid object name 'TbNada'.")),
                 qPrintable(r.err));
        QCOMPARE(connection.queryValue(exists).toInt(), 0);

        writeScripts(scripts, "TbInstalacaoTeste");
        r = run(QStringList{QStringLiteral("install"), QStringLiteral("--odbc"), odbc,
                            QStringLiteral("--database-dir"), scripts.path()} +
                primeiros);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(connection.queryValue(QStringLiteral("SELECT COUNT(*) FROM TbInstalacaoTeste")).toInt(), 3);
        connection.execute(QStringLiteral("DROP TABLE TbInstalacaoTeste"));
    }
};

VALTRIX_TEST(TestValtrixDbInstallSqlServer)

#include "tst_ValtrixDbInstall.moc"
