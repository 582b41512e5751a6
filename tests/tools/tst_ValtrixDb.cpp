#include "TestMain.h"
#include "ToolRun.h"

#include "Comum/Excecoes.h"
#include "db/ScriptRunner.h"
#include "framework/DModeloConexao.h"
#include "shell/DControleAcesso2.h"
#include "tsql/Engine.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using tooltest::run;
using tooltest::Run;
using tooltest::tool;

namespace {

const QStringList kLogin{QStringLiteral("--login"), QStringLiteral("dono"), QStringLiteral("--senha"),
                         QStringLiteral("s3nha")};
// The first stock place and administrator of an installation without the demo.
const QStringList kPrimeiros{
    QStringLiteral("--local"), QStringLiteral("Cantina da Escola"),     QStringLiteral("--administrador"),
    QStringLiteral("Maria"),   QStringLiteral("--senha-administrador"), QStringLiteral("m4ria")};

} // namespace

class TestValtrixDb : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(tool()), "valtrix-db is not built next to the tests"); }

    void splitsAtGoLines()
    {
        const QVector<db::ScriptBatch> b = db::ScriptRunner::splitBatches(QStringLiteral(
            "SELECT 1\ngo\n\nSELECT 2 -- GO\n/* a comment\nGO\n*/\nSELECT 3\n  GO 2  \nSELECT 4"));
        QCOMPARE(b.size(), 3);
        QCOMPARE(b[0].text.trimmed(), QStringLiteral("SELECT 1"));
        QCOMPARE(b[1].firstLine, 3);
        QVERIFY(b[1].text.contains(QLatin1String("SELECT 3")));
        QCOMPARE(b[1].repeat, 2);
        QCOMPARE(b[2].text, QStringLiteral("SELECT 4"));
        QCOMPARE(b[2].firstLine, 10);
    }

    void createsTheDemoAndRunsScripts()
    {
        const QString file = m_dir.filePath(QStringLiteral("demo.db"));
        Run r = run(QStringList{QStringLiteral("create"), file, QStringLiteral("--demo")} + kLogin);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        auto session = tsql::Session::open(file, QStringLiteral("dono"), QStringLiteral("s3nha"));
        QVERIFY(
            session->execute(QStringLiteral("SELECT COUNT(*) FROM TbUsuario WHERE Login = 'requisitante'"))
                .resultSets[0]
                .rows[0][0]
                .toInt() == 1);
        session.reset();

        r = run(QStringList{QStringLiteral("exec"), file, QStringLiteral("-")} + kLogin,
                "SELECT @@VERSION\n");
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(QLatin1String("SQL Server 2012")));

        r = run(QStringList{QStringLiteral("exec"), file, QStringLiteral("-")} + kLogin,
                "SELECT 2\nGO\nSELECT 1 LIMIT 1\n");
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("Msg 102, Level 15, State 1, Line 3")), qPrintable(r.err));
        QVERIFY(r.err.contains(QLatin1String("Incorrect syntax near '1'.")));

        r = run(QStringList{QStringLiteral("exec"), file, QStringLiteral("-"), QStringLiteral("--login"),
                            QStringLiteral("dono"), QStringLiteral("--senha"), QStringLiteral("x")},
                "SELECT 1\n");
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.err.contains(QLatin1String("Login failed for user 'dono'.")));

        // an existing file is never overwritten
        r = run(QStringList{QStringLiteral("create"), file} + kLogin);
        QCOMPARE(r.exitCode, 1);
    }

    // Without the demo: the first place and administrator are created and linked, and the
    // administrator logs in there as the program logs him in.
    void createsARealInstallation()
    {
        const QString file = m_dir.filePath(QStringLiteral("escola.db"));
        const Run r = run(QStringList{QStringLiteral("create"), file} + kLogin + kPrimeiros);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        T_DmModeloConexao conexao;
        conexao.Conectar(QStringLiteral("(embutido)"), QStringLiteral("dono"), QStringLiteral("teste"), file,
                         QStringLiteral("s3nha"));
        QCOMPARE(conexao.ConsultarValor(QStringLiteral("SELECT COUNT(*) FROM TbCantina"), true).toInt(), 1);
        QCOMPARE(
            conexao
                .ConsultarValor(QStringLiteral("SELECT COUNT(*) FROM TbUsuarioCantina WHERE IdCantina = 1 "
                                               "AND IdUsuario IN (1, 3)"),
                                true)
                .toInt(),
            2);
        TDmControleAcesso2 acesso(nullptr, &conexao);
        acesso.EfetuarLogin(QStringLiteral("maria"), QStringLiteral("m4ria"), 5, 1);
        QCOMPARE(acesso.IdUsuario, 3);
        QCOMPARE(acesso.NomeCantina, QStringLiteral("Cantina da Escola"));
        for (int funcionalidade = 1; funcionalidade <= TDmControleAcesso2::MaiorFuncionalidade;
             ++funcionalidade) {
            if (!acesso.NomeFuncionalidade(funcionalidade).isEmpty())
                QVERIFY2(acesso.TipoAcesso(funcionalidade) == taGravacao,
                         qPrintable(QString::number(funcionalidade)));
        }
        int id = 0;
        QString nome, gravada;
        QVERIFY_THROWS_EXCEPTION(
            EErroLogin,
            acesso.ValidarLoginSenha(QStringLiteral("maria"), QStringLiteral("errada"), id, nome, gravada));
    }

    // What an installation without the demo refuses, before anything is written.
    void refusesIncompleteInstallation_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString local = QStringLiteral("--local");
        const QString adm = QStringLiteral("--administrador");
        const QString senha = QStringLiteral("--senha-administrador");
        // stdin is no terminal here: nobody to ask
        QTest::newRow("no place") << QStringList{adm, QStringLiteral("maria"), senha, QStringLiteral("x")}
                                  << QStringLiteral(
                                         "Informe o nome do primeiro local de estoque com --local.");
        QTest::newRow("no administrator")
            << QStringList{local, QStringLiteral("Cantina"), senha, QStringLiteral("x")}
            << QStringLiteral("Informe o login do primeiro administrador com --administrador.");
        QTest::newRow("no password") << QStringList{local, QStringLiteral("Cantina"), adm,
                                                    QStringLiteral("maria")}
                                     << QStringLiteral(
                                            "Informe a senha do administrador com --senha-administrador.");
        QTest::newRow("long password")
            << QStringList{local, QStringLiteral("Cantina"),    adm, QStringLiteral("maria"),
                           senha, QStringLiteral("12345678901")}
            << QStringLiteral("A senha do administrador tem no máximo 10 caracteres.");
        QTest::newRow("reserved login")
            << QStringList{local, QStringLiteral("Cantina"), adm, QStringLiteral("Suporte"),
                           senha, QStringLiteral("x")}
            << QStringLiteral("O login suporte é reservado pelo sistema");
        QTest::newRow("with the demo")
            << QStringList{QStringLiteral("--demo"), local, QStringLiteral("Cantina")}
            << QStringLiteral("não use --local");
    }

    void refusesIncompleteInstallation()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString file = m_dir.filePath(QStringLiteral("incompleta.db"));
        const Run r = run(QStringList{QStringLiteral("create"), file} + kLogin + args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(file));
    }

    void badArgumentsGiveClearMessages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("nothing") << QStringList() << 2;
        QTest::newRow("unknown command") << QStringList{QStringLiteral("drop")} << 2;
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("create"), QStringLiteral("x.db"), QStringLiteral("--xyz")} << 2;
        QTest::newRow("option without value")
            << QStringList{QStringLiteral("create"), QStringLiteral("x.db"), QStringLiteral("--login")} << 2;
        QTest::newRow("create without login")
            << QStringList{QStringLiteral("create"), QStringLiteral("x.db")} << 2;
        QTest::newRow("missing database")
            << QStringList{QStringLiteral("exec"), QStringLiteral("/nao/existe.db"), QStringLiteral("-")}
            << 1;
        QTest::newRow("missing script")
            << QStringList{QStringLiteral("exec"), QStringLiteral("x.db"), QStringLiteral("/nao/existe.sql")}
            << 1;
    }

    void badArgumentsGiveClearMessages()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const Run r = run(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(!r.err.trimmed().isEmpty());
    }

    void failingScriptNamesScriptAndLine()
    {
        QTemporaryDir dbDir;
        QFile m(dbDir.filePath(QStringLiteral("manifest.txt")));
        QVERIFY(m.open(QIODevice::WriteOnly));
        m.write("# test\nok.sql\nruim.sql\n[demo]\nnunca.sql\n");
        m.close();
        QFile ok(dbDir.filePath(QStringLiteral("ok.sql")));
        QVERIFY(ok.open(QIODevice::WriteOnly));
        ok.write("CREATE TABLE TbA (Id INT NOT NULL PRIMARY KEY)\nGO\nINSERT INTO TbA VALUES (1)\n");
        ok.close();
        QFile bad(dbDir.filePath(QStringLiteral("ruim.sql")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("SELECT 1\nGO\n\nSELECT *\nFROM TbNada\n");
        bad.close();
        const QString file = m_dir.filePath(QStringLiteral("ruim.db"));
        const Run r =
            run(QStringList{QStringLiteral("create"), file, QStringLiteral("--database-dir"), dbDir.path()} +
                kLogin + kPrimeiros);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("ruim.sql, linha 4: Invalid object name 'TbNada'.")),
                 qPrintable(r.err));
        QVERIFY(!QFile::exists(file));
    }

    // A new database commits durably; the choice of speed is stored in the file for every later connection.
    void durabilityIsFullUnlessTheFileChoosesFast()
    {
        const QString file = m_dir.filePath(QStringLiteral("durabilidade.db"));
        {
            auto s = tsql::Session::create(file, QStringLiteral("dono"), QStringLiteral("s3nha"));
            QCOMPARE(s->durability(), tsql::Durability::Full);
        }
        const QStringList base = QStringList{QStringLiteral("durabilidade"), file} + kLogin;
        Run r = run(base);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QLatin1String(": total")), qPrintable(r.out));

        r = run(base + QStringList{QStringLiteral("rapida")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral(": rápida")), qPrintable(r.out));
        QCOMPARE(tsql::Session::open(file, QStringLiteral("dono"), QStringLiteral("s3nha"))->durability(),
                 tsql::Durability::Fast);

        r = run(base + QStringList{QStringLiteral("sempre")});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QLatin1String("Durabilidade desconhecida: sempre")), qPrintable(r.err));
        QCOMPARE(tsql::Session::open(file, QStringLiteral("dono"), QStringLiteral("s3nha"))->durability(),
                 tsql::Durability::Fast);

        QCOMPARE(run(base + QStringList{QStringLiteral("total")}).exitCode, 0);
        auto s = tsql::Session::open(file, QStringLiteral("dono"), QStringLiteral("s3nha"));
        QCOMPARE(s->durability(), tsql::Durability::Full);
        // the engine's own table stays out of the database's objects
        QCOMPARE(s->execute(QStringLiteral("SELECT ISNULL(OBJECT_ID('__tsql_settings'), 0)"))
                     .resultSets[0]
                     .rows[0][0]
                     .toInt(),
                 0);
    }

    // Two processes take turns on one balance; every cent must be there at the end.
    void twoProcessesUpdateExactly()
    {
        const QString file = m_dir.filePath(QStringLiteral("duplo.db"));
        {
            auto s = tsql::Session::create(file, QStringLiteral("dono"), QStringLiteral("s3nha"));
            s->execute(QStringLiteral(
                "CREATE TABLE TbConta (IdConta INT NOT NULL PRIMARY KEY, Saldo DECIMAL(12,2) NOT NULL) "
                "INSERT INTO TbConta VALUES (1, 1000.00)"));
        }
        const QString script = m_dir.filePath(QStringLiteral("debitar.sql"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("DECLARE @i INT = 0\nWHILE @i < 1000\nBEGIN\n"
                "    UPDATE TbConta SET Saldo = Saldo - 0.10 WHERE IdConta = 1\n"
                "    SET @i = @i + 1\nEND\n");
        f.close();
        QProcess a, b;
        const QStringList args = QStringList{QStringLiteral("exec"), file, script} + kLogin;
        a.start(tool(), args);
        b.start(tool(), args);
        QVERIFY(a.waitForFinished(300000));
        QVERIFY(b.waitForFinished(300000));
        QVERIFY2(a.exitCode() == 0, a.readAllStandardError().constData());
        QVERIFY2(b.exitCode() == 0, b.readAllStandardError().constData());
        auto s = tsql::Session::open(file, QStringLiteral("dono"), QStringLiteral("s3nha"));
        QCOMPARE(s->execute(QStringLiteral("SELECT Saldo FROM TbConta")).resultSets[0].rows[0][0].toString(),
                 QStringLiteral("800.00"));
    }

    // A process killed in the middle of a transaction leaves the last committed state.
    void killedTransactionLeavesCommittedState()
    {
        const QString file = m_dir.filePath(QStringLiteral("morto.db"));
        {
            auto s = tsql::Session::create(file, QStringLiteral("dono"), QStringLiteral("s3nha"));
            s->execute(QStringLiteral(
                "CREATE TABLE TbConta (IdConta INT NOT NULL PRIMARY KEY, Saldo DECIMAL(12,2) NOT NULL) "
                "INSERT INTO TbConta VALUES (1, 50.00)"));
        }
        QProcess p;
        p.start(tool(), QStringList{QStringLiteral("exec"), file, QStringLiteral("-")} + kLogin);
        QVERIFY(p.waitForStarted());
        p.write("BEGIN TRAN\nUPDATE TbConta SET Saldo = 0\nINSERT INTO TbConta VALUES (2, 1)\n"
                "DECLARE @n INT = 0\nWHILE 1 = 1 SET @n = @n + 1\n");
        p.closeWriteChannel();
        QTest::qWait(800);
        p.kill();
        p.waitForFinished();
        auto s = tsql::Session::open(file, QStringLiteral("dono"), QStringLiteral("s3nha"));
        const tsql::ExecResult r = s->execute(QStringLiteral("SELECT COUNT(*), SUM(Saldo) FROM TbConta"));
        QCOMPARE(r.resultSets[0].rows[0][0].toInt(), 1);
        QCOMPARE(r.resultSets[0].rows[0][1].toString(), QStringLiteral("50.00"));
    }
};

VALTRIX_TEST(TestValtrixDb)

#include "tst_ValtrixDb.moc"
