#include "TestMain.h"

#include "db/Command.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/DatabaseError.h"

using namespace db;

// The odbc driver against a real SQL Server, where VALTRIX_TEST_MSSQL holds an ODBC connection text
// ("DRIVER={FreeTDS};SERVER=...;PORT=1433;DATABASE=...;UID=...;PWD=...;TDS_Version=7.4;").
class TestSqlServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<Connection> m_conn;

private slots:
    void init()
    {
        const QString text = qEnvironmentVariable("VALTRIX_TEST_MSSQL");
        if (text.isEmpty())
            QSKIP("VALTRIX_TEST_MSSQL not set: no SQL Server to run the odbc driver against");
        ConnectionParams p;
        p.odbcConnectionString = text;
        m_conn = std::make_unique<Connection>();
        m_conn->open(p);
    }

    void cleanup() { m_conn.reset(); }

    void sessionObjectsOutliveTheStatement()
    {
        m_conn->execute("SET QUOTED_IDENTIFIER OFF \r\nSET DATEFORMAT dmy \r\n"
                        "CREATE TABLE #TempTable ( IdUsuario INT ) ");
        Parameters p;
        p.add(Parameter("Id")).setValue(5);
        m_conn->execute("INSERT INTO #TempTable ( IdUsuario ) VALUES ( :Id )", p);
        QCOMPARE(m_conn->queryValue("SELECT IdUsuario FROM #TempTable").toInt(), 5);
        QCOMPARE(m_conn->queryValue("SELECT \"texto\"").toString(), QString("texto"));
    }

    void decimalsAndTexts()
    {
        Parameters p;
        p.add(Parameter("Valor", FieldType::Bcd))
            .setValue(QVariant::fromValue(Money::fromString("1234567.89")));
        p.add(Parameter("Nome")).setValue(QString::fromUtf8("Açaí D'Ávila"));
        const ResultSet rs =
            m_conn->query("SELECT CAST(:Valor AS DECIMAL(12,2)) * 3 AS Total, :Nome AS Nome", p);
        QCOMPARE(rs.columns[0].type, FieldType::Bcd);
        QCOMPARE(toMoney(rs.rows[0][0]), Money::fromString("3703703.67"));
        QCOMPARE(rs.rows[0][1].toString(), QString::fromUtf8("Açaí D'Ávila"));
        QCOMPARE(toMoney(m_conn->queryValue("SELECT CAST(-0.5 AS DECIMAL(12,2))")),
                 Money::fromString("-0.5"));
    }

    void transactionsAndErrors()
    {
        m_conn->execute("CREATE TABLE #T ( Id INT CONSTRAINT PK_T PRIMARY KEY )");
        m_conn->beginTransaction();
        m_conn->execute("INSERT INTO #T VALUES (1)");
        QCOMPARE(m_conn->queryValue("SELECT @@TRANCOUNT").toInt(), 1);
        m_conn->rollback();
        QCOMPARE(m_conn->queryValue("SELECT COUNT(*) FROM #T").toInt(), 0);
        m_conn->execute("INSERT INTO #T VALUES (1)");
        try {
            m_conn->execute("INSERT INTO #T VALUES (1)");
            QFAIL("duplicate key accepted");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().startsWith("Violation of PRIMARY KEY constraint 'PK_T'"),
                     qPrintable(e.message()));
            QCOMPARE(e.nativeError(), 2627);
        }
    }

    void timeOut()
    {
        try {
            m_conn->execute("WAITFOR DELAY '00:00:05'", {}, 1);
            QFAIL("the wait was not stopped");
        } catch (const DatabaseError &e) {
            QCOMPARE(e.message(), DatabaseError::TimeoutMessage);
        }
    }

    void procedureWithRefreshedParameters()
    {
        const QString name = QStringLiteral("SpValtrixTesteOdbc");
        m_conn->execute("IF OBJECT_ID('dbo." + name + "') IS NOT NULL DROP PROCEDURE dbo." + name);
        m_conn->execute("CREATE PROCEDURE dbo." + name +
                        " @Id INT OUTPUT, @Valor DECIMAL(12,2) AS BEGIN SET @Id = 41 + 1; "
                        "SELECT @Valor AS Valor; RETURN 3 END");
        Command cmd(m_conn.get());
        cmd.setCommandType(Command::CommandType::StoredProc);
        cmd.setSql("dbo." + name);
        cmd.refreshParameters();
        QCOMPARE(cmd.parameters()[0].name(), QString("@RETURN_VALUE"));
        QCOMPARE(cmd.parameters().byName("@Valor").numericScale(), 2);
        cmd.parameters().setValue("@Id", 0);
        cmd.parameters().setValue("@Valor", QVariant::fromValue(Money::fromString("12.345")));
        const QList<ResultSet> sets = cmd.executeQuery();
        QCOMPARE(toMoney(sets.value(0).rows.value(0).value(0)), Money::fromString("12.34")); // cut
        QCOMPARE(cmd.parameters().value("@Id").toInt(), 42);
        QCOMPARE(cmd.parameters().value("@RETURN_VALUE").toInt(), 3);
        m_conn->execute("DROP PROCEDURE dbo." + name);
    }
};

VALTRIX_TEST(TestSqlServer)
#include "tst_SqlServer.moc"
