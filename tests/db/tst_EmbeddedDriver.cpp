/*
 * Integration tests that drive Connection, DataSet and Command through the embedded driver, which
 * runs the in-process tsql engine on a database file. Before each test, init builds a fresh file
 * through a direct tsql::Session, creates the TbConta table and two procedures in it, and then
 * opens the shared Connection with a connection string that names the embedded data source.
 * cleanup drops that connection afterwards. The tests check login refusal, resolving a bare file
 * name against the program folder, exact decimal and millisecond round trips, transaction state,
 * server error text, procedure parameter discovery and calls, and the application clock behind
 * GETDATE.
 */
#include "TestMain.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DatabaseError.h"
#include "platform/AppContext.h"
#include "tsql/Engine.h"

#include <QTemporaryDir>

using namespace db;

// The embedded driver on a fresh database file of the in-process engine.
class TestEmbeddedDriver : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // This is the connection used by each test; init creates it and cleanup releases it.
    std::unique_ptr<Connection> m_conn;
    // This counter gives each test its own file, teste1.db, teste2.db and so on, so no test sees
    // rows left by another.
    int m_count = 0;

    // Builds the parameters from a connection string. The default password matches the one init
    // gives the session, so any other value yields a refused login.
    ConnectionParams params(const QString &password = "segredo")
    {
        ConnectionParams p = ConnectionParams::fromConnectionString(
            "Data Source=(embutido);User ID=sa;Password=" + password + ";Initial Catalog=" + m_file + ";");
        return p;
    }
    QString m_file;

    // Procedures belong to the engine's second part; until it runs them these tests wait.
private slots:
    void init()
    {
        // Incrementing before use makes the first file teste1.db, and every file sits inside the
        // temporary directory.
        m_file = m_dir.filePath(QString("teste%1.db").arg(++m_count));
        {
            // The session lives in its own block, so it goes out of scope before the Connection
            // opens the same file.
            auto s = tsql::Session::create(m_file, "sa", "segredo");
            s->execute("CREATE TABLE TbConta (IdConta INT NOT NULL PRIMARY KEY, Nome VARCHAR(40) NULL, "
                       "Saldo DECIMAL(12,2) NULL, Abertura DATETIME NULL)");
            // SpContaInserir numbers the new row as the highest IdConta plus one, or 1 on an empty
            // table. It hands that number back through the OUTPUT parameter and returns 7.
            s->execute("CREATE PROCEDURE SpContaInserir @IdConta INT OUTPUT, @Nome VARCHAR(40), "
                       "@Saldo DECIMAL(12,2) AS BEGIN "
                       "SELECT @IdConta = ISNULL(MAX(IdConta), 0) + 1 FROM TbConta; "
                       "INSERT INTO TbConta (IdConta, Nome, Saldo) VALUES (@IdConta, @Nome, @Saldo); "
                       "RETURN 7 END");
            s->execute("CREATE PROCEDURE SpContaListar @Minimo DECIMAL(12,2) AS "
                       "SELECT IdConta, Nome, Saldo FROM TbConta WHERE Saldo >= @Minimo ORDER BY IdConta");
        }
        m_conn = std::make_unique<Connection>();
        m_conn->open(params());
    }

    void cleanup() { m_conn.reset(); }

    void wrongPasswordIsRefused()
    {
        Connection c;
        try {
            // The session was created with the password segredo, so errada must be refused and
            // must leave the connection closed.
            c.open(params("errada"));
            QFAIL("opened with a wrong password");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains("Login failed for user 'sa'"), qPrintable(e.message()));
        }
        QVERIFY(!c.isOpen());
    }

    void relativeFileNamesComeFromTheProgramFolder()
    {
        // With the program folder set to the temporary directory, a bare file name such as
        // teste3.db must resolve inside it.
        platform::AppContext::setProgramFolder(m_dir.path());
        ConnectionParams p = params();
        p.database = QFileInfo(m_file).fileName();
        Connection c;
        c.open(p);
        QVERIFY(c.isOpen());
        // Resetting restores the global context, so later tests don't inherit this folder.
        platform::AppContext::reset();
    }

    void valuesCrossExactly()
    {
        Parameters p;
        p.add(Parameter("Id")).setValue(1);
        p.add(Parameter("Nome")).setValue(QString::fromUtf8("José D'Ávila"));
        p.add(Parameter("Saldo", FieldType::Bcd)).setValue(QVariant::fromValue(Money::fromString("0.1")));
        // The time 23:59:59.997 checks that milliseconds survive storage unchanged.
        p.add(Parameter("Abertura")).setValue(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 997)));
        m_conn->execute("INSERT INTO TbConta VALUES (:Id, :Nome, :Saldo, :Abertura)", p);
        // Nine more additions of 0.1 after the insert make ten in all, and a binary double sum
        // would not land exactly on 1.
        for (int i = 0; i < 9; ++i)
            m_conn->execute("UPDATE TbConta SET Saldo = Saldo + :Saldo WHERE IdConta = :Id", p);
        DataSet ds(m_conn.get());
        ds.setSql("SELECT * FROM TbConta");
        ds.open();
        QCOMPARE(ds.fieldByName("Saldo")->dataType(), FieldType::Bcd);
        // For a Bcd field, size reports the scale, which is 2 from DECIMAL(12,2); for a string
        // field it reports the length, 40.
        QCOMPARE(ds.fieldByName("Saldo")->size(), 2);
        QCOMPARE(ds.fieldByName("Saldo")->asMoney(), Money::fromInt(1)); // ten times 0.1, no drift
        QCOMPARE(ds.fieldByName("Nome")->asString(), QString::fromUtf8("José D'Ávila"));
        QCOMPARE(ds.fieldByName("Nome")->size(), 40);
        QCOMPARE(ds.fieldByName("Abertura")->asDateTime().time().msec(), 997);
    }

    void transactions()
    {
        m_conn->beginTransaction();
        m_conn->execute("INSERT INTO TbConta (IdConta) VALUES (1)");
        m_conn->rollback();
        QCOMPARE(m_conn->queryValue("SELECT COUNT(*) FROM TbConta").toInt(), 0);
        m_conn->beginTransaction();
        m_conn->execute("INSERT INTO TbConta (IdConta) VALUES (2)");
        // The server sees @@TRANCOUNT as 1, which shows that beginTransaction opened a transaction
        // on the engine itself.
        QCOMPARE(m_conn->queryValue("SELECT @@TRANCOUNT").toInt(), 1);
        m_conn->commit();
        QCOMPARE(m_conn->queryValue("SELECT COUNT(*) FROM TbConta").toInt(), 1);

        // A batch that rolled the transaction back itself: the client's rollback is then quiet.
        m_conn->beginTransaction();
        // The batch ends the transaction on the server, so the client rollback that follows must
        // not throw and must leave inTransaction false.
        m_conn->execute("INSERT INTO TbConta (IdConta) VALUES (3); ROLLBACK TRANSACTION");
        m_conn->rollback();
        QVERIFY(!m_conn->inTransaction());
    }

    void serverErrorsKeepTheirText()
    {
        m_conn->execute("INSERT INTO TbConta (IdConta) VALUES (1)");
        try {
            m_conn->execute("INSERT INTO TbConta (IdConta) VALUES (1)");
            QFAIL("duplicate key accepted");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains("Violation of PRIMARY KEY constraint"), qPrintable(e.message()));
            // Beyond the text, the error carries a non-zero native error number from the engine.
            QVERIFY(e.nativeError() != 0);
        }
    }

    void procedureCallWithRefreshedParameters()
    {
        Command cmd(m_conn.get());
        cmd.setCommandType(Command::CommandType::StoredProc);
        cmd.setSql("SpContaInserir");
        // refreshParameters asks the engine for the procedure's signature. The list comes back
        // with @RETURN_VALUE first and the three declared parameters after it, four in all.
        cmd.refreshParameters();
        Parameters &p = cmd.parameters();
        QCOMPARE(p.count(), 4);
        QCOMPARE(p[0].name(), QString("@RETURN_VALUE"));
        QCOMPARE(p[0].direction(), ParameterDirection::ReturnValue);
        QVERIFY(p.byName("@IdConta").isOutput());
        QCOMPARE(p.byName("@Saldo").dataType(), FieldType::Bcd);
        QCOMPARE(p.byName("@Saldo").numericScale(), 2);
        // @IdConta is OUTPUT, so execute overwrites this 0 with 1, the number of the first row.
        p.setValue("@IdConta", 0);
        p.setValue("@Nome", "Ana");
        // This sends three decimals into a parameter declared DECIMAL(12,2).
        p.setValue("@Saldo", QVariant::fromValue(Money::fromString("12.345")));
        cmd.execute();
        QCOMPARE(p.value("@IdConta").toInt(), 1);
        QCOMPARE(p.value("@RETURN_VALUE").toInt(), 7);
        // Cut, not rounded, to the declared decimals.
        QCOMPARE(toMoney(m_conn->queryValue("SELECT Saldo FROM TbConta")), Money::fromString("12.34"));
    }

    void procedureOpenedAsDataSet()
    {
        m_conn->execute(
            "INSERT INTO TbConta (IdConta, Nome, Saldo) VALUES (1, 'a', 5), (2, 'b', 50), (3, 'c', 500)");
        DataSet ds(m_conn.get());
        ds.setCommandType(DataSet::CommandType::StoredProc);
        ds.setSql("SpContaListar");
        ds.refreshParameters();
        // A minimum of 10 keeps the balances 50 and 500 out of 5, 50 and 500, giving two rows. The
        // first row in IdConta order is b.
        ds.parameters().setValue("@Minimo", 10);
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.fieldByName("Nome")->asString(), QString("b"));
        // Asking for the parameters of an unknown procedure throws rather than returning an empty
        // list.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_conn->procedureParameters("SpNaoExiste"));
    }

    void applicationClockFeedsGetDate()
    {
        // GETDATE reads the application clock set here. reset runs before the compare, so a
        // failing compare can't leave the clock fixed for later tests.
        platform::AppContext::setNow(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)));
        const QDateTime now = m_conn->queryValue("SELECT GETDATE()").toDateTime();
        platform::AppContext::reset();
        QCOMPARE(now, QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)));
    }
};

VALTRIX_TEST(TestEmbeddedDriver)
#include "tst_EmbeddedDriver.moc"
