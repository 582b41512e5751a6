#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

namespace {

const char kSchema[] = R"(
CREATE TABLE t (a INT NOT NULL)
CREATE TABLE TbLog (n INT NULL)
)";

} // namespace

// Savepoints, transaction names and transactions ended or opened inside triggers.
class TestTransactions : public QObject
{
    Q_OBJECT

    testlib::SessoesDeCaso m_sessoes;
    std::unique_ptr<Session> m_s;

private slots:
    void init()
    {
        m_s = m_sessoes.nova();
        m_s->execute(QString::fromUtf8(kSchema));
    }

    void cleanup()
    {
        if (m_s && m_s->transactionCount() > 0)
            m_s->execute(QStringLiteral("ROLLBACK"));
    }

    void transaction_data()
    {
        testlib::colunasDeCaso();
        const auto row = testlib::caso;
        row("rollback to savepoint keeps the transaction",
            "BEGIN TRAN INSERT t VALUES (1) SAVE TRAN s INSERT t VALUES (2) ROLLBACK TRAN s "
            "SELECT @@TRANCOUNT, COUNT(*) FROM t",
            "1,1");
        row("commit after rollback to savepoint",
            "BEGIN TRAN INSERT t VALUES (1) SAVE TRANSACTION s INSERT t VALUES (2) ROLLBACK TRANSACTION s "
            "INSERT t VALUES (3) COMMIT SELECT @@TRANCOUNT, SUM(a) FROM t",
            "0,4");
        row("savepoint in a nested transaction",
            "BEGIN TRAN BEGIN TRAN INSERT t VALUES (1) SAVE TRAN s INSERT t VALUES (2) ROLLBACK TRAN s "
            "COMMIT SELECT @@TRANCOUNT, COUNT(*) FROM t",
            "1,1");
        row("duplicate savepoint names: the latest",
            "BEGIN TRAN INSERT t VALUES (1) SAVE TRAN s INSERT t VALUES (2) SAVE TRAN s INSERT t VALUES (3) "
            "ROLLBACK TRAN s ROLLBACK TRAN s SELECT COUNT(*) FROM t",
            "2");
        row("savepoint name from a variable",
            "DECLARE @n VARCHAR(10) = 'p' BEGIN TRAN INSERT t VALUES (1) SAVE TRAN @n INSERT t VALUES (2) "
            "ROLLBACK TRAN @n COMMIT SELECT COUNT(*) FROM t",
            "1");
        row("rolling back to a savepoint undoes a table made after it",
            "BEGIN TRAN SAVE TRAN s CREATE TABLE z (x INT) ROLLBACK TRAN s SELECT OBJECT_ID('z'), @@TRANCOUNT",
            "NULL,1");
        row("unknown savepoint", "BEGIN TRAN SAVE TRAN s ROLLBACK TRAN z", "erro 6401");
        row("unknown savepoint leaves the transaction",
            "BEGIN TRAN INSERT t VALUES (1) BEGIN TRY ROLLBACK TRAN z END TRY "
            "BEGIN CATCH SELECT ERROR_NUMBER(), @@TRANCOUNT, (SELECT COUNT(*) FROM t) END CATCH",
            "6401,1,1");
        row("savepoint names are case sensitive", "BEGIN TRAN SAVE TRAN s ROLLBACK TRAN S", "erro 6401");
        row("save outside a transaction", "SAVE TRAN s", "erro 628");
        row("rollback by the outermost name",
            "BEGIN TRAN t1 INSERT t VALUES (1) SAVE TRAN s ROLLBACK TRAN t1 SELECT @@TRANCOUNT, COUNT(*) FROM t",
            "0,0");
        row("rollback by an inner transaction name", "BEGIN TRAN a BEGIN TRAN b ROLLBACK TRAN b", "erro 6401");
        row("savepoint of a rolled back transaction is gone",
            "BEGIN TRAN SAVE TRAN s ROLLBACK BEGIN TRAN ROLLBACK TRAN s", "erro 6401");
        row("rollback in a trigger ends the batch with 3609",
            "CREATE TRIGGER TrT ON t AFTER INSERT AS ROLLBACK TRAN\nGO\n"
            "BEGIN TRY INSERT t VALUES (1) SELECT 'not here' END TRY "
            "BEGIN CATCH SELECT ERROR_NUMBER(), @@TRANCOUNT, (SELECT COUNT(*) FROM t) END CATCH",
            "3609,0,0");
        row("rollback in a trigger undoes the caller's transaction",
            "CREATE TRIGGER TrT ON t AFTER INSERT AS ROLLBACK TRAN\nGO\n"
            "BEGIN TRAN INSERT TbLog VALUES (9) BEGIN TRY INSERT t VALUES (1) END TRY "
            "BEGIN CATCH SELECT ERROR_NUMBER(), @@TRANCOUNT, (SELECT COUNT(*) FROM TbLog) END CATCH",
            "3609,0,0");
        row("commit in a trigger ends the batch with 3609 and keeps the row",
            "CREATE TRIGGER TrT ON t AFTER INSERT AS COMMIT\nGO\n"
            "BEGIN TRY INSERT t VALUES (1) END TRY "
            "BEGIN CATCH SELECT ERROR_NUMBER(), @@TRANCOUNT, (SELECT COUNT(*) FROM t) END CATCH",
            "3609,0,1");
        row("balanced transaction in a trigger",
            "CREATE TRIGGER TrT ON t AFTER INSERT AS BEGIN BEGIN TRAN INSERT TbLog VALUES (@@TRANCOUNT) COMMIT "
            "END\nGO\nINSERT t VALUES (1) SELECT n, @@TRANCOUNT, (SELECT COUNT(*) FROM t) FROM TbLog",
            "2,0,1");
        row("savepoint in a trigger",
            "CREATE TRIGGER TrT ON t AFTER INSERT AS BEGIN SAVE TRAN g INSERT TbLog VALUES (1) ROLLBACK TRAN g "
            "INSERT TbLog VALUES (2) END\nGO\nINSERT t VALUES (1) SELECT n, @@TRANCOUNT FROM TbLog",
            "2,0");
        // the engine refuses a trigger that leaves a transaction open and undoes the statement
        row("begin without commit in a trigger",
            "CREATE TRIGGER TrT ON t AFTER INSERT AS BEGIN TRAN\nGO\n"
            "BEGIN TRY INSERT t VALUES (1) END TRY "
            "BEGIN CATCH SELECT ERROR_NUMBER(), @@TRANCOUNT, (SELECT COUNT(*) FROM t) END CATCH",
            "50000,0,0");
    }

    void transaction()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, script), expected);
    }
};

VALTRIX_TEST(TestTransactions)
#include "tst_Transactions.moc"
