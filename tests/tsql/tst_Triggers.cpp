#include "TestMain.h"

#include "ResultadoTexto.h"
#include "tsql/Engine.h"

#include <QTemporaryDir>

using tsql::Session;

namespace {

const char kSchema[] = R"(
CREATE TABLE TbMov (
    IdMov INT NOT NULL CONSTRAINT PK_TbMov PRIMARY KEY,
    Tipo CHAR(3) NOT NULL,
    Quantidade INT NOT NULL,
    StConcluida BIT NOT NULL CONSTRAINT DF_TbMov_StConcluida DEFAULT 0
)
CREATE TABLE TbSaldo (
    IdSaldo INT IDENTITY(1, 1) NOT NULL CONSTRAINT PK_TbSaldo PRIMARY KEY,
    Quantidade INT NOT NULL
)
CREATE TABLE TbLog (
    IdLog INT IDENTITY(100, 1) NOT NULL CONSTRAINT PK_TbLog PRIMARY KEY,
    Tabela VARCHAR(30) NOT NULL,
    IdUsuario INT NULL,
    Operacao CHAR(1) NOT NULL,
    Chave VARCHAR(50) NOT NULL,
    Nivel INT NULL
)
)";

// Audit: one row per changed row, with the operator the connection put in #TempTable.
const char kTgLog[] = R"(CREATE TRIGGER dbo.TgMov_Log ON dbo.TbMov
AFTER INSERT, UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON
    DECLARE @IdUsuario INT, @Operacao CHAR(1)
    IF EXISTS (SELECT 1 FROM deleted)
        SET @Operacao = CASE WHEN EXISTS (SELECT 1 FROM inserted) THEN 'U' ELSE 'D' END
    ELSE
        SET @Operacao = 'I'
    IF OBJECT_ID('tempdb..#TempTable') IS NOT NULL
        SELECT @IdUsuario = MAX(IdUsuario) FROM #TempTable
    INSERT INTO TbLog (Tabela, IdUsuario, Operacao, Chave, Nivel)
    SELECT 'TbMov', @IdUsuario, @Operacao, CAST(i.IdMov AS VARCHAR(10)) + ':' + CAST(i.Quantidade AS VARCHAR(10)), @@NESTLEVEL
    FROM inserted AS i
    INSERT INTO TbLog (Tabela, IdUsuario, Operacao, Chave, Nivel)
    SELECT 'TbMov', @IdUsuario, 'D', CAST(d.IdMov AS VARCHAR(10)) + ':' + CAST(d.Quantidade AS VARCHAR(10)), @@NESTLEVEL
    FROM deleted AS d
    WHERE NOT EXISTS (SELECT 1 FROM inserted)
END
)";

// Refuses changes to a concluded movement: the statement and the transaction are undone.
const char kTgValidar[] = R"(CREATE TRIGGER TgMov_Validar ON TbMov
FOR UPDATE, DELETE
AS
BEGIN
    SET NOCOUNT ON
    IF EXISTS (SELECT 1 FROM deleted WHERE StConcluida = 1)
    BEGIN
        RAISERROR ('Movimentação %d já concluída.', 16, 1, 7)
        ROLLBACK TRANSACTION
        RETURN
    END
END
)";

// Warns only: RAISERROR without ROLLBACK keeps the statement.
const char kTgAviso[] = R"(CREATE TRIGGER TgMov_Aviso ON TbMov
AFTER INSERT
AS
    IF EXISTS (SELECT 1 FROM inserted WHERE Quantidade > 1000)
        RAISERROR ('Quantidade alta.', 16, 1)
)";

// A concluded movement moves stock: a nested statement with a trigger of its own.
const char kTgConcluir[] = R"(CREATE TRIGGER TgMov_Concluir ON TbMov
AFTER UPDATE
AS
BEGIN
    SET NOCOUNT ON
    IF UPDATE(StConcluida)
        INSERT INTO TbSaldo (Quantidade)
        SELECT i.Quantidade FROM inserted i INNER JOIN deleted d ON d.IdMov = i.IdMov
        WHERE i.StConcluida = 1 AND d.StConcluida = 0
END
)";

const char kTgSaldo[] = R"(CREATE TRIGGER TgSaldo_Log ON TbSaldo
AFTER INSERT
AS
    INSERT INTO TbLog (Tabela, Operacao, Chave, Nivel)
    SELECT 'TbSaldo', 'I', CAST(COUNT(*) AS VARCHAR(10)) + ' linha(s)', @@NESTLEVEL FROM inserted
)";

} // namespace

// Triggers run once per statement after it, see its rows in inserted/deleted, and refuse as the server does.
class TestTriggers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Session> m_s;
    int m_count = 0;

    QString cells(const QString &batch) { return testlib::textoResultado(*m_s, batch); }

    tsql::Error errorOf(const QString &batch) { return testlib::erroDe(*m_s, batch); }

    QString log()
    {
        return cells(
            QStringLiteral("SELECT Operacao, Chave FROM TbLog WHERE Tabela = 'TbMov' ORDER BY IdLog"));
    }

private slots:
    void init()
    {
        m_s = Session::create(m_dir.filePath(QStringLiteral("t%1.db").arg(++m_count)), QStringLiteral("dono"),
                              QStringLiteral("x"));
        m_s->execute(QString::fromUtf8(kSchema));
        for (const char *t : {kTgLog, kTgValidar, kTgAviso, kTgConcluir, kTgSaldo})
            m_s->execute(QString::fromUtf8(t));
        m_s->execute(QStringLiteral(
            "INSERT INTO TbMov (IdMov, Tipo, Quantidade) VALUES (1, 'ENT', 5), (2, 'SAI', 3)"));
    }

    void auditWithOperator()
    {
        QCOMPARE(cells(QStringLiteral("SELECT COUNT(*), MAX(IdUsuario) FROM TbLog")),
                 QStringLiteral("2,NULL"));
        m_s->execute(QStringLiteral(
            "CREATE TABLE #TempTable (IdUsuario INT)\nINSERT INTO #TempTable (IdUsuario) VALUES (3)"));
        const tsql::ExecResult r =
            m_s->execute(QStringLiteral("UPDATE TbMov SET Quantidade = Quantidade * 10 WHERE IdMov >= 1"));
        QCOMPARE(r.rowsAffected, 2); // the statement's count, not the trigger's
        m_s->execute(QStringLiteral("DELETE FROM TbMov WHERE IdMov = 2"));
        QCOMPARE(log(), QStringLiteral("I,1:5;I,2:3;U,1:50;U,2:30;D,2:30"));
        QCOMPARE(cells(QStringLiteral("SELECT DISTINCT IdUsuario, Nivel FROM TbLog WHERE Operacao <> 'I'")),
                 QStringLiteral("3,1"));
        // TRUNCATE TABLE fires nothing, and the next statement sees only its own rows
        m_s->execute(QStringLiteral(
            "TRUNCATE TABLE TbMov\nINSERT INTO TbMov (IdMov, Tipo, Quantidade) VALUES (7, 'ENT', 1)"));
        QCOMPARE(cells(QStringLiteral(
                     "SELECT Operacao, Chave FROM TbLog WHERE IdLog = (SELECT MAX(IdLog) FROM TbLog)")),
                 QStringLiteral("I,7:1"));
        m_s->execute(QStringLiteral("DELETE FROM TbLog WHERE Chave = '7:1'"));
        // a statement that touches nothing still fires, and writes nothing
        m_s->execute(QStringLiteral("DELETE FROM TbMov WHERE IdMov = 99"));
        QCOMPARE(cells(QStringLiteral("SELECT COUNT(*) FROM TbLog WHERE Tabela = 'TbMov'")),
                 QStringLiteral("5"));
    }

    void identityAndRowCountStayTheStatements()
    {
        m_s->execute(QStringLiteral("UPDATE TbMov SET StConcluida = 1 WHERE IdMov = 1"));
        QCOMPARE(cells(QStringLiteral("SELECT Quantidade FROM TbSaldo")), QStringLiteral("5"));
        // the nested trigger ran one level deeper
        QCOMPARE(cells(QStringLiteral("SELECT Chave, Nivel FROM TbLog WHERE Tabela = 'TbSaldo'")),
                 QStringLiteral("1 linha(s),2"));
        QCOMPARE(cells(QStringLiteral(
                     "INSERT INTO TbSaldo (Quantidade) VALUES (9)\nSELECT SCOPE_IDENTITY(), @@ROWCOUNT")),
                 QStringLiteral("2,1"));
        // UPDATE(column) is false when the column was not set
        m_s->execute(QStringLiteral("UPDATE TbMov SET Quantidade = 6 WHERE IdMov = 2"));
        QCOMPARE(cells(QStringLiteral("SELECT COUNT(*) FROM TbSaldo")), QStringLiteral("2"));
    }

    void refusalLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::newRow("autocommit") << "UPDATE TbMov SET Quantidade = 0\nINSERT INTO TbMov (IdMov, Tipo, "
                                       "Quantidade) VALUES (9, 'X', 1)";
        QTest::newRow("caller's transaction")
            << "BEGIN TRAN\nINSERT INTO TbMov (IdMov, Tipo, Quantidade) VALUES (8, 'ENT', 1)\nDELETE FROM "
               "TbMov\n"
               "INSERT INTO TbMov (IdMov, Tipo, Quantidade) VALUES (9, 'X', 1)\nCOMMIT";
    }

    void refusalLeavesNothingBehind()
    {
        QFETCH(QString, batch);
        m_s->execute(QStringLiteral("UPDATE TbMov SET StConcluida = 1 WHERE IdMov = 2"));
        const QString before = log();
        const tsql::Error e = errorOf(batch);
        // the client gets the trigger's text first, then the end of the batch
        QCOMPARE(e.number(), 50000);
        QCOMPARE(e.message(), QStringLiteral("Movimentação 7 já concluída."));
        QCOMPARE(e.procedure(), QStringLiteral("TgMov_Validar"));
        QCOMPARE(e.laterErrors().size(), 1);
        QCOMPARE(e.laterErrors()[0].number, 3609);
        QCOMPARE(e.laterErrors()[0].text,
                 QStringLiteral("The transaction ended in the trigger. The batch has been aborted."));
        QCOMPARE(m_s->transactionCount(), 0);
        QCOMPARE(cells(QStringLiteral("SELECT IdMov, Quantidade FROM TbMov ORDER BY IdMov")),
                 QStringLiteral("1,5;2,3"));
        QCOMPARE(log(), before);
        // the connection goes on normally
        m_s->execute(QStringLiteral("INSERT INTO TbMov (IdMov, Tipo, Quantidade) VALUES (3, 'ENT', 1)"));
        QCOMPARE(cells(QStringLiteral("SELECT COUNT(*) FROM TbMov")), QStringLiteral("3"));
    }

    void raiserrorAloneKeepsTheStatement()
    {
        const tsql::Error e = errorOf(
            QStringLiteral("INSERT INTO TbMov (IdMov, Tipo, Quantidade) VALUES (5, 'ENT', 5000)\nSELECT 1\n"
                           "INSERT INTO TbMov (IdMov, Tipo, Quantidade) VALUES (6, 'ENT', 1)"));
        QCOMPARE(e.message(), QStringLiteral("Quantidade alta."));
        QCOMPARE(e.laterErrors().size(), 0);
        // the insert stays and the batch went on
        QCOMPARE(cells(QStringLiteral("SELECT IdMov FROM TbMov WHERE IdMov >= 5 ORDER BY IdMov")),
                 QStringLiteral("5;6"));
    }

    void errorInsideTriggerUndoesTheStatement()
    {
        // the trigger's insert fails: the whole statement and its transaction go, the batch stops
        m_s->execute(QStringLiteral("CREATE TRIGGER TgMov_Falha ON TbMov AFTER DELETE AS "
                                    "INSERT INTO TbSaldo (Quantidade) VALUES (NULL)"));
        const tsql::Error e = errorOf(QStringLiteral("BEGIN TRAN\nUPDATE TbMov SET Quantidade = 1\n"
                                                     "DELETE FROM TbMov WHERE IdMov = 1\nSELECT 1"));
        QCOMPARE(e.number(), 515);
        QCOMPARE(e.procedure(), QStringLiteral("TgMov_Falha"));
        QCOMPARE(m_s->transactionCount(), 0);
        QCOMPARE(cells(QStringLiteral("SELECT IdMov, Quantidade FROM TbMov ORDER BY IdMov")),
                 QStringLiteral("1,5;2,3"));
    }

    // Names that need quoting reach the rows' capture intact.
    void delimitedNames()
    {
        m_s->execute(QStringLiteral("CREATE TABLE [Tb\"x%3] ([c%4 \"q\"] INT, [d] INT)"));
        m_s->execute(QStringLiteral("CREATE TRIGGER [Tg\"x%1] ON [Tb\"x%3] AFTER INSERT, UPDATE AS "
                                    "INSERT INTO TbLog (Tabela, Operacao, Chave) "
                                    "SELECT 'x', 'I', CAST(SUM([c%4 \"q\"]) AS VARCHAR(10)) FROM inserted"));
        m_s->execute(QStringLiteral("INSERT INTO [Tb\"x%3] VALUES (20, 1), (22, 2)"));
        QCOMPARE(cells(QStringLiteral("SELECT Chave FROM TbLog WHERE Tabela = 'x'")), QStringLiteral("42"));
    }

    void disableAndEnable()
    {
        m_s->execute(QStringLiteral("UPDATE TbMov SET StConcluida = 1"));
        m_s->execute(QStringLiteral("DISABLE TRIGGER TgMov_Validar ON TbMov"));
        m_s->execute(QStringLiteral("UPDATE TbMov SET Tipo = 'TRF' WHERE IdMov = 1"));
        QCOMPARE(cells(QStringLiteral("SELECT Tipo FROM TbMov WHERE IdMov = 1")), QStringLiteral("TRF"));
        // the state is kept in the file
        const QString file = m_s->fileName();
        m_s.reset();
        m_s = Session::open(file, QStringLiteral("dono"), QStringLiteral("x"));
        m_s->execute(QStringLiteral("DELETE FROM TbMov WHERE IdMov = 2"));
        m_s->execute(QStringLiteral("ENABLE TRIGGER TgMov_Validar ON dbo.TbMov"));
        QCOMPARE(errorOf(QStringLiteral("DELETE FROM TbMov")).number(), 50000);
        m_s->execute(QStringLiteral("DISABLE TRIGGER ALL ON TbMov"));
        m_s->execute(QStringLiteral("DELETE FROM TbMov"));
        QCOMPARE(cells(QStringLiteral("SELECT COUNT(*) FROM TbMov")), QStringLiteral("0"));
        QCOMPARE(errorOf(QStringLiteral("DISABLE TRIGGER TgNaoExiste ON TbMov")).number(), 1088);
        QCOMPARE(errorOf(QStringLiteral("ENABLE TRIGGER TgMov_Validar ON TbSaldo")).number(), 1088);
    }

    void dropAndReplace()
    {
        m_s->execute(QStringLiteral("DROP TRIGGER TgMov_Log"));
        m_s->execute(QStringLiteral("INSERT INTO TbMov (IdMov, Tipo, Quantidade) VALUES (4, 'ENT', 1)"));
        QCOMPARE(cells(QStringLiteral("SELECT COUNT(*) FROM TbLog")), QStringLiteral("2"));
        // a column added later is seen by the capture of the rows
        m_s->execute(QStringLiteral("ALTER TABLE TbMov ADD Obs VARCHAR(20) NULL"));
        m_s->execute(QStringLiteral(
            "ALTER TRIGGER TgMov_Aviso ON TbMov AFTER INSERT AS "
            "INSERT INTO TbLog (Tabela, Operacao, Chave) SELECT 'TbMov', 'I', Obs FROM inserted"));
        m_s->execute(
            QStringLiteral("INSERT INTO TbMov (IdMov, Tipo, Quantidade, Obs) VALUES (5, 'ENT', 1, 'nova')"));
        QCOMPARE(
            cells(QStringLiteral("SELECT Chave FROM TbLog WHERE IdLog = (SELECT MAX(IdLog) FROM TbLog)")),
            QStringLiteral("nova"));
        QCOMPARE(errorOf(QStringLiteral("SELECT * FROM inserted")).number(), 208);
        // a dropped table takes its triggers with it
        m_s->execute(QStringLiteral("CREATE TABLE TbTemp (Id INT)"));
        m_s->execute(
            QStringLiteral("CREATE TRIGGER TgTemp ON TbTemp AFTER INSERT AS RAISERROR ('x', 16, 1)"));
        m_s->execute(
            QStringLiteral("DROP TABLE TbTemp\nCREATE TABLE TbTemp (Id INT)\nINSERT INTO TbTemp VALUES (1)"));
        QCOMPARE(cells(QStringLiteral("SELECT OBJECT_ID('TgTemp')")), QStringLiteral("NULL"));
        QCOMPARE(errorOf(QStringLiteral("SELECT 1 WHERE UPDATE(IdMov)")).number(), 50000);
        QCOMPARE(errorOf(QStringLiteral("CREATE TRIGGER TgX ON TbMov AFTER INSERT AS IF UPDATE(Nada) RETURN"))
                     .number(),
                 0);
        QCOMPARE(errorOf(QStringLiteral(
                             "INSERT INTO TbMov (IdMov, Tipo, Quantidade, Obs) VALUES (6, 'ENT', 1, 'y')"))
                     .number(),
                 207);
    }
};

VALTRIX_TEST(TestTriggers)
#include "tst_Triggers.moc"
