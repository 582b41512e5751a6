/*
 * Integration tests for Connection on the ODBC driver, run against a database that the OPEN_SQLITE
 * fixture macro opens in a temporary folder, plus a few checks that need no database. init
 * recreates TbValor before every test so each one starts empty, and cleanup closes the connection.
 * The tests cover named parameter binding and type round trips, nulls and unbound markers,
 * transaction state rules, how driver errors become DatabaseError messages, execution signals,
 * reuse of Command parameters, the batch executor used by the script runner, and how connection
 * parameters become an ODBC connection string.
 */
#include "TestMain.h"

#include "OdbcFixture.h"
#include "db/Command.h"
#include "db/Connection.h"
#include "db/ConnectionBatchExecutor.h"
#include "db/DatabaseError.h"
#include "platform/AppContext.h"
#include "platform/ClientAliases.h"

#include <QSignalSpy>

using namespace db;

class TestOdbcConnection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // init rebuilds this connection for every test, so no state from a failed test carries over.
    std::unique_ptr<Connection> m_conn;

private slots:
    void init()
    {
        m_conn = std::make_unique<Connection>();
        OPEN_SQLITE(*m_conn, m_dir);
        // The table is dropped first in case the database opened by the fixture still holds it
        // from an earlier test.
        m_conn->execute("DROP TABLE IF EXISTS TbValor");
        m_conn->execute(
            "CREATE TABLE TbValor (Id INTEGER PRIMARY KEY, Nome VARCHAR(40), Valor DECIMAL(12,2), "
            "Quantidade FLOAT, Momento TIMESTAMP, Ativo BIT, Foto BLOB)");
    }

    void cleanup() { m_conn.reset(); }

    void parametersRoundTrip()
    {
        Parameters p;
        p.add(Parameter("Id")).setValue(7);
        // The name mixes accents, single quotes and an en dash, so binding must carry Unicode and
        // embedded quotes intact.
        p.add(Parameter("Nome")).setValue(QString::fromUtf8("Pão de queijo 'especial' – ç"));
        p.add(Parameter("Valor", FieldType::Bcd)).setValue(QVariant::fromValue(Money::fromString("1234.56")));
        p.add(Parameter("Quantidade")).setValue(2.5);
        p.add(Parameter("Momento")).setValue(QDateTime(QDate(2026, 3, 1), QTime(13, 45, 10, 250)));
        p.add(Parameter("Ativo", FieldType::Boolean)).setValue(true);
        // The explicit length 8 keeps the leading zero byte. Without it, QByteArray would stop at
        // the first zero and bind an empty blob.
        p.add(Parameter("Foto")).setValue(QByteArray("\x00\x01\xff jpeg", 8));
        const qint64 affected =
            m_conn->execute("INSERT INTO TbValor (Id, Nome, Valor, Quantidade, Momento, Ativo, Foto) "
                            "VALUES (:Id, :Nome, :Valor, :Quantidade, :Momento, :Ativo, :Foto)",
                            p);
        QCOMPARE(affected, 1);

        Parameters key;
        key.add(Parameter("Id")).setValue(7);
        const ResultSet rs =
            m_conn->query("SELECT Id, Nome, Valor, Quantidade, Momento, Ativo, Foto FROM TbValor "
                          "WHERE Id = :Id AND Id = :id",
                          key);
        QCOMPARE(rs.rows.size(), 1);
        QCOMPARE(rs.columns.size(), 7);
        QCOMPARE(rs.columns[1].name, QString("Nome"));
        QCOMPARE(rs.columns[1].type, FieldType::String);
        QCOMPARE(rs.columns[1].size, 40);
        const QVector<QVariant> row = rs.rows.first();
        QCOMPARE(row[0].toInt(), 7);
        QCOMPARE(row[1].toString(), QString::fromUtf8("Pão de queijo 'especial' – ç"));
        QCOMPARE(toMoney(row[2]), Money::fromString("1234.56"));
        QCOMPARE(row[3].toDouble(), 2.5);
        // The timestamp and bit columns come back in driver form, so convertValue brings them to
        // the field type, and the 250 ms must survive.
        QCOMPARE(convertValue(row[4], FieldType::DateTime).toDateTime(),
                 QDateTime(QDate(2026, 3, 1), QTime(13, 45, 10, 250)));
        QCOMPARE(convertValue(row[5], FieldType::Boolean).toBool(), true);
        QCOMPARE(row[6].toByteArray(), QByteArray("\x00\x01\xff jpeg", 8));
    }

    void nullsAndMissingParameters()
    {
        Parameters p;
        p.add(Parameter("Id")).setValue(1);
        // Nome gets a type but no value, so it binds as NULL.
        p.add(Parameter("Nome", FieldType::String));
        m_conn->execute("INSERT INTO TbValor (Id, Nome) VALUES (:Id, :Nome)", p);
        QVERIFY(m_conn->queryValue("SELECT Nome FROM TbValor").isNull());
        // A query with no rows yields an invalid QVariant, unlike the null but valid variant that
        // a NULL column gives.
        QVERIFY(!m_conn->queryValue("SELECT Nome FROM TbValor WHERE Id = 99").isValid());
        try {
            // A marker with no matching parameter fails, and the error names the marker.
            m_conn->execute("SELECT :NaoExiste");
            QFAIL("a marker without a parameter ran");
        } catch (const DatabaseError &e) {
            QVERIFY(e.message().contains("NaoExiste"));
        }
    }

    void transactions()
    {
        QVERIFY(!m_conn->inTransaction());
        m_conn->beginTransaction();
        QVERIFY(m_conn->inTransaction());
        m_conn->execute("INSERT INTO TbValor (Id, Nome) VALUES (1, 'a')");
        m_conn->rollback();
        QVERIFY(!m_conn->inTransaction());
        QCOMPARE(m_conn->queryValue("SELECT COUNT(*) FROM TbValor").toInt(), 0);

        m_conn->beginTransaction();
        m_conn->execute("INSERT INTO TbValor (Id, Nome) VALUES (2, 'b')");
        // Beginning a second transaction while one is open throws, and committing with none open
        // throws too, as checked below.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_conn->beginTransaction());
        m_conn->commit();
        QCOMPARE(m_conn->queryValue("SELECT COUNT(*) FROM TbValor").toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_conn->commit());
    }

    void errorsCarryTheDriversStateAndText()
    {
        try {
            m_conn->execute("SELEC 1");
            QFAIL("a syntax error ran");
        } catch (const DatabaseError &e) {
            QVERIFY(!e.sqlState().isEmpty());
            QVERIFY2(e.message().contains("syntax error"), qPrintable(e.message()));
            QVERIFY(!e.message().startsWith('[')); // vendor tags are taken off
            // The error also keeps the list of diagnostic records it was built from.
            QVERIFY(!e.records().isEmpty());
        }
        m_conn->execute("INSERT INTO TbValor (Id) VALUES (1)");
        try {
            m_conn->execute("INSERT INTO TbValor (Id) VALUES (1)");
            QFAIL("a duplicate key was accepted");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains("UNIQUE", Qt::CaseInsensitive), qPrintable(e.message()));
        }
    }

    void failedOpen()
    {
        Connection c;
        ConnectionParams p;
        // Only odbcConnectionString is set, so it is used as given, and it names a driver that
        // doesn't exist.
        p.odbcConnectionString = "DRIVER={Driver Que Nao Existe};Database=x;";
        try {
            c.open(p);
            QFAIL("opened with a missing driver");
        } catch (const DatabaseError &e) {
            // The driver manager's own words, without its tag.
            QVERIFY2(e.message().contains("Driver Que Nao Existe"), qPrintable(e.message()));
            QVERIFY(!e.message().startsWith('['));
        }
        QVERIFY(!c.isOpen());
        // A connection that failed to open refuses to execute and throws instead.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, c.execute("SELECT 1"));
    }

    void unreachableServer()
    {
        // The real SQL Server driver of this machine, pointed at a closed local port.
        ConnectionParams p;
        // The host,port form points at port 1 on the local machine, and the short loginTimeout
        // keeps the failure quick.
        p.server = "127.0.0.1,1";
        p.database = "Valtrix";
        p.login = "sa";
        p.password = "x";
        p.loginTimeout = 2;
        Connection c;
        try {
            c.open(p);
            QFAIL("connected to a closed port");
        } catch (const DatabaseError &e) {
            // This first rules out a missing driver library, so that case is reported as such
            // rather than as a wrong state.
            QVERIFY2(!(e.message().contains("FreeTDS") && e.message().contains("open lib")),
                     "FreeTDS ODBC driver (package tdsodbc) not installed");
            // Class 08 is the ODBC connection-error family. 08S01, the communication link failure,
            // is replaced by the fixed ConnectionLostMessage.
            QVERIFY2(e.sqlState().startsWith("08"), qPrintable(e.sqlState() + " " + e.message()));
            if (e.sqlState() == "08S01")
                QCOMPARE(e.message(), DatabaseError::ConnectionLostMessage);
            // The driver's own words stay at hand for the connection test.
            QVERIFY(!e.driverMessage().isEmpty());
            QVERIFY2(!e.driverMessage().startsWith('['), qPrintable(e.driverMessage()));
        }
        QVERIFY(!c.isOpen());
    }

    void notificationsAroundEveryExecution()
    {
        // Spies count both signals. The failing statement must still emit executionFinished, so
        // the started and finished counts stay paired.
        QSignalSpy started(m_conn.get(), &Connection::executionStarted);
        QSignalSpy finished(m_conn.get(), &Connection::executionFinished);
        m_conn->execute("SELECT 1");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_conn->execute("SELEC 1"));
        QCOMPARE(started.count(), 2);
        QCOMPARE(finished.count(), 2); // also after the failure
    }

    void commandKeepsParametersAcrossTextChanges()
    {
        Command cmd(m_conn.get());
        cmd.setSql("INSERT INTO TbValor (Id, Nome) VALUES (:Id, :Nome)");
        QCOMPARE(cmd.parameters().count(), 2);
        cmd.parameters().setValue("Id", 5);
        cmd.parameters().setValue("Nome", "x");
        // The new text keeps the same marker names, so the earlier values stay bound, and an Id of
        // 5 inserts 6.
        cmd.setSql("INSERT INTO TbValor (Id, Nome) VALUES (:Id + 1, :Nome)");
        QCOMPARE(cmd.execute(), 1);
        QCOMPARE(m_conn->queryValue("SELECT Id FROM TbValor").toInt(), 6);
    }

    void batchesForTheScriptRunner()
    {
        // Failures surface as BatchError here rather than DatabaseError.
        ConnectionBatchExecutor executor(*m_conn);
        executor.beginTransaction();
        // Positional ? markers take the value list in order, and the string ':Nao' is bound as
        // data, not read as a marker.
        executor.executeBatch("INSERT INTO TbValor (Id, Nome) VALUES (?, ?)", {1, QString(":Nao")});
        // A colon inside a quoted literal is not a marker, so ':Nome' is stored as plain text.
        executor.executeBatch("INSERT INTO TbValor (Id, Nome) VALUES (2, ':Nome')");
        executor.commitTransaction();
        QCOMPARE(m_conn->queryValue("SELECT Nome FROM TbValor WHERE Id = 1").toString(), QString(":Nao"));
        QCOMPARE(m_conn->queryValue("SELECT Nome FROM TbValor WHERE Id = 2").toString(), QString(":Nome"));
        executor.beginTransaction();
        executor.executeBatch("DELETE FROM TbValor");
        try {
            // The rollback below undoes the DELETE and whatever this failing batch did, so the two
            // committed rows remain.
            executor.executeBatch("INSERT INTO TbValor (Id) VALUES (1); SELEC");
            QFAIL("a bad batch ran");
        } catch (const BatchError &e) {
            QVERIFY(!e.message().isEmpty());
        }
        executor.rollbackTransaction();
        QCOMPARE(m_conn->queryValue("SELECT COUNT(*) FROM TbValor").toInt(), 2);
    }

    void errorTranslation_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("message");
        // HYT00 and HYT01 both become Timeout expired, and 08S01 becomes the general network error
        // text. Any other state keeps the driver text with its bracketed vendor tags removed.
        QTest::newRow("query time-out") << "HYT00"
                                        << "[FreeTDS][SQL Server]Query timeout expired"
                                        << "Timeout expired";
        QTest::newRow("connection time-out") << "HYT01"
                                             << "[unixODBC]Connection timeout"
                                             << "Timeout expired";
        QTest::newRow("link lost") << "08S01"
                                   << "[FreeTDS][SQL Server]Write to the server failed"
                                   << "General network error.";
        QTest::newRow("server text without tags")
            << "23000"
            << "[FreeTDS][SQL Server]Violation of PRIMARY KEY constraint 'PK_TbX'."
            << "Violation of PRIMARY KEY constraint 'PK_TbX'.";
    }

    void errorTranslation()
    {
        QFETCH(QString, state);
        QFETCH(QString, driverText);
        QFETCH(QString, message);
        // An informational 01000 record comes first, and sqlState must still equal the second
        // record's state, so fromRecords picks the real error rather than the first record.
        const QList<ErrorRecord> records{{"01000", 0, "[FreeTDS]Changed language setting"},
                                         {state, 1, driverText}};
        const DatabaseError e = DatabaseError::fromRecords(records, "x");
        QCOMPARE(e.message(), message);
        QCOMPARE(e.sqlState(), state);
        // driverMessage keeps the untranslated driver text, minus its tags, even when message is
        // replaced.
        QCOMPARE(e.driverMessage(), DatabaseError::stripVendorTags(driverText));
    }

    void odbcConnectionText()
    {
        QTemporaryDir folder;
        platform::AppContext::setProgramFolder(folder.path());
        QVERIFY(platform::ClientAliases::write("SERVIDOR", "10.1.2.3", 1500));
        // The environment variable chooses the driver name placed inside DRIVER={...}.
        qputenv("VALTRIX_ODBC_DRIVER", "FreeTDS");
        ConnectionParams p;
        p.server = "SERVIDOR";
        p.database = "Valtrix";
        p.login = "sa";
        // A password containing ;DATABASE=master is wrapped in braces, so it can't add a key of
        // its own to the connection string.
        p.password = "x;DATABASE=master";
        p.applicationName = "ADO_ValtModulo (1.001.544)";
        const QString text = db::odbcConnectionText(p);
        // The environment and context are restored before the compare, so a failed compare leaves
        // no global state behind.
        qunsetenv("VALTRIX_ODBC_DRIVER");
        platform::AppContext::reset();
        QCOMPARE(text,
                 QString("DRIVER={FreeTDS};SERVER=10.1.2.3;PORT=1500;TDS_Version=7.4;ClientCharset=UTF-8;"
                         "DATABASE=Valtrix;UID=sa;PWD={x;DATABASE=master};APP=ADO_ValtModulo (1.001.544);"));
        // Once odbcConnectionString is set, it is returned as is and every other field is ignored.
        p.odbcConnectionString = "DSN=Teste;";
        QCOMPARE(db::odbcConnectionText(p), QString("DSN=Teste;"));
    }

    void connectionStringSelectsTheDriver()
    {
        // Spaces after semicolons and keys the test doesn't check must not disturb reading, and
        // Data Source keeps its host,port form intact.
        const ConnectionParams odbc = ConnectionParams::fromConnectionString(
            "Provider=SQLOLEDB.1; Persist Security Info=False; Data Source=srv,1433;User ID=sa;Password=x;"
            "Initial Catalog=Valtrix;Application Name=ADO_ValtModulo (1.001.544);Current "
            "Language=Portuguese;");
        QCOMPARE(odbc.driver, DriverKind::Odbc);
        QCOMPARE(odbc.server, QString("srv,1433"));
        QCOMPARE(odbc.login, QString("sa"));
        QCOMPARE(odbc.database, QString("Valtrix"));
        QCOMPARE(odbc.applicationName, QString("ADO_ValtModulo (1.001.544)"));
        const ConnectionParams embedded =
            ConnectionParams::fromConnectionString("Data Source=(embutido);Initial Catalog=demo.vdb;");
        QCOMPARE(embedded.driver, DriverKind::Embedded);
        QVERIFY(embedded.embeddedFilePath().endsWith("/demo.vdb"));
    }
};

VALTRIX_TEST(TestOdbcConnection)
#include "tst_OdbcConnection.moc"
