#include "TestMain.h"

#include "ResultadoTexto.h"
#include "tsql/Engine.h"

#include <QTemporaryDir>

using tsql::Session;

namespace {

const char kSchema[] = R"(
CREATE TABLE TbConta (
    IdConta INT NOT NULL CONSTRAINT PK_TbConta PRIMARY KEY,
    Saldo DECIMAL(12, 2) NOT NULL CONSTRAINT CK_TbConta_Saldo CHECK (Saldo >= 0)
)
CREATE TABLE TbErro (Numero INT NOT NULL)
INSERT INTO TbConta (IdConta, Saldo) VALUES (1, 10)
)";

// Moves credit between two accounts; the second update may fail after the first one ran.
const char kSpTransfere[] = R"(CREATE PROCEDURE SpTransfere @De INT, @Para INT, @Valor DECIMAL(12, 2)
AS
BEGIN
    INSERT INTO TbConta (IdConta, Saldo) VALUES (@Para, 0)
    UPDATE TbConta SET Saldo = Saldo - @Valor WHERE IdConta = @De
    INSERT INTO TbErro (Numero) VALUES (@@ERROR)
    RETURN 5
END
)";

const char kSpAbre[] = R"(CREATE PROCEDURE SpAbre AS BEGIN TRAN)";

const char kSpLista[] = R"(CREATE PROCEDURE SpLista @Minimo DECIMAL(12, 2)
AS
BEGIN
    SELECT IdConta, Saldo FROM TbConta WHERE Saldo >= @Minimo ORDER BY IdConta
    SELECT 50, 1.5
END
)";

} // namespace

// What an error ends (the statement, the batch, the transaction), with and without XACT_ABORT, and
// INSERT ... EXEC.
class TestErrorHandling : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Session> m_s;
    int m_count = 0;

    QString cells(const QString &batch) { return testlib::textoResultado(*m_s, batch); }

    int errorNumber(const QString &batch) { return testlib::erroDe(*m_s, batch).number(); }

    QString accounts()
    {
        return cells(QStringLiteral("SELECT IdConta, Saldo FROM TbConta ORDER BY IdConta"));
    }

private slots:
    void init()
    {
        m_s = Session::create(m_dir.filePath(QStringLiteral("e%1.db").arg(++m_count)), QStringLiteral("dono"),
                              QStringLiteral("x"));
        m_s->execute(QString::fromUtf8(kSchema));
        for (const char *p : {kSpTransfere, kSpAbre, kSpLista})
            m_s->execute(QString::fromUtf8(p));
    }

    void statementErrorLetsTheBatchGoOn()
    {
        // the failing insert ends alone; @@ERROR tells the next statement, the next one resets it
        QCOMPARE(errorNumber(QStringLiteral("INSERT INTO TbConta (IdConta, Saldo) VALUES (1, 0)\n"
                                            "INSERT INTO TbErro (Numero) VALUES (@@ERROR)\n"
                                            "INSERT INTO TbErro (Numero) VALUES (@@ERROR)")),
                 2627);
        QCOMPARE(cells(QStringLiteral("SELECT Numero FROM TbErro")), QStringLiteral("2627;0"));
        // a conversion error ends the whole batch
        QCOMPARE(errorNumber(QStringLiteral("DELETE FROM TbErro\nSELECT CAST('x' AS INT)\n"
                                            "INSERT INTO TbErro (Numero) VALUES (1)")),
                 245);
        QCOMPARE(cells(QStringLiteral("SELECT COUNT(*) FROM TbErro")), QStringLiteral("0"));
    }

    void procedureFailsMidwayInCallersTransaction_data()
    {
        QTest::addColumn<bool>("xactAbort");
        QTest::addColumn<int>("tranCount");
        QTest::addColumn<QString>("inTransaction");
        QTest::addColumn<QString>("afterCommit");
        // without XACT_ABORT the failed update ends alone: the procedure goes on, the caller decides
        QTest::newRow("XACT_ABORT OFF") << false << 1 << "1,10.00;2,0.00"
                                        << "1,10.00;2,0.00";
        // with it the whole transaction is rolled back and the batch ends
        QTest::newRow("XACT_ABORT ON") << true << 0 << "1,10.00"
                                       << "1,10.00";
    }

    void procedureFailsMidwayInCallersTransaction()
    {
        QFETCH(bool, xactAbort);
        QFETCH(int, tranCount);
        QFETCH(QString, inTransaction);
        QFETCH(QString, afterCommit);
        m_s->execute(xactAbort ? QStringLiteral("SET XACT_ABORT ON") : QStringLiteral("SET XACT_ABORT OFF"));
        tsql::Error error(0, 0, 0, QString());
        try {
            m_s->execute(
                QStringLiteral("BEGIN TRAN\nEXEC SpTransfere 1, 2, 15\nINSERT INTO TbErro VALUES (-1)"));
        } catch (const tsql::Error &e) {
            error = e;
        }
        QCOMPARE(error.number(), 547);
        QCOMPARE(error.procedure(), QStringLiteral("SpTransfere"));
        QCOMPARE(m_s->transactionCount(), tranCount);
        QCOMPARE(accounts(), inTransaction);
        QCOMPARE(cells(QStringLiteral("SELECT COUNT(*) FROM TbErro")),
                 QString::fromLatin1(xactAbort ? "0" : "2"));
        if (tranCount > 0)
            m_s->execute(QStringLiteral("COMMIT"));
        QCOMPARE(accounts(), afterCommit);
    }

    void raiserrorIgnoresXactAbort()
    {
        QCOMPARE(errorNumber(QStringLiteral("SET XACT_ABORT ON\nBEGIN TRAN\nUPDATE TbConta SET Saldo = 4\n"
                                            "RAISERROR ('aviso', 16, 1)\nCOMMIT")),
                 50000);
        QCOMPARE(m_s->transactionCount(), 0);
        QCOMPARE(accounts(), QStringLiteral("1,4.00"));
    }

    void catchGetsTheErrorUnderXactAbort()
    {
        QCOMPARE(
            cells(QStringLiteral(
                "SET XACT_ABORT ON\nBEGIN TRY\n BEGIN TRAN\n EXEC SpTransfere 1, 2, 15\n COMMIT\nEND TRY\n"
                "BEGIN CATCH\n IF @@TRANCOUNT > 0 ROLLBACK\n SELECT ERROR_NUMBER(), @@TRANCOUNT\nEND CATCH")),
            QStringLiteral("547,0"));
        QCOMPARE(accounts(), QStringLiteral("1,10.00"));
        // the caught error leaves a transaction that may only be rolled back
        const QString failing =
            QStringLiteral("BEGIN TRAN\nBEGIN TRY\n EXEC SpTransfere 1, 2, 15\nEND TRY\n");
        QCOMPARE(cells(failing + QStringLiteral("BEGIN CATCH\n DECLARE @x INT = XACT_STATE()\n ROLLBACK\n"
                                                " SELECT @x, ERROR_PROCEDURE()\nEND CATCH")),
                 QStringLiteral("-1,SpTransfere"));
        QCOMPARE(errorNumber(failing + QStringLiteral("BEGIN CATCH\n COMMIT\nEND CATCH")), 3930);
        QCOMPARE(m_s->transactionCount(), 0);
        // left open, it is rolled back at the end of the batch
        QCOMPARE(errorNumber(failing + QStringLiteral("BEGIN CATCH\n SELECT 1\nEND CATCH")), 3998);
        QCOMPARE(m_s->transactionCount(), 0);
        QCOMPARE(accounts(), QStringLiteral("1,10.00"));
        QCOMPARE(cells(QStringLiteral("BEGIN TRAN SELECT XACT_STATE() ROLLBACK")), QStringLiteral("1"));
    }

    void unbalancedProcedureTransaction()
    {
        QCOMPARE(errorNumber(QStringLiteral("EXEC SpAbre")), 266);
        QCOMPARE(m_s->transactionCount(), 1);
        m_s->execute(QStringLiteral("ROLLBACK"));
        QCOMPARE(m_s->transactionCount(), 0);
    }

    void insertExec()
    {
        m_s->execute(QStringLiteral("INSERT INTO TbConta (IdConta, Saldo) VALUES (2, 0.5), (3, 7)"));
        const tsql::ExecResult r =
            m_s->execute(QStringLiteral("CREATE TABLE #Saldos (IdConta INT, Saldo DECIMAL(12, 2))\n"
                                        "INSERT INTO #Saldos (IdConta, Saldo) EXEC SpLista @Minimo = 1\n"
                                        "SELECT IdConta, Saldo FROM #Saldos ORDER BY IdConta"));
        // the procedure's own result sets do not reach the client
        QCOMPARE(r.resultSets.size(), 1);
        QCOMPARE(r.resultSets[0].rows.size(), 3);
        QCOMPARE(r.resultSets[0].rows[2][0].toInt(), 50);
        QCOMPARE(r.resultSets[0].rows[2][1].toString(), QStringLiteral("1.50"));
        QCOMPARE(errorNumber(QStringLiteral("INSERT INTO TbErro (Numero) EXEC SpLista 0")), 213);
    }
};

VALTRIX_TEST(TestErrorHandling)
#include "tst_ErrorHandling.moc"
