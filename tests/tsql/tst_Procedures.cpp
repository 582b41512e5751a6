#include "TestMain.h"

#include "ResultadoTexto.h"
#include "db/ScriptRunner.h"
#include "tsql/Engine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using tsql::Decimal;
using tsql::ParameterDirection;
using tsql::Session;

namespace {

const char kSchema[] = R"(
CREATE TABLE TbCaixa (
    IdCaixa INT NOT NULL CONSTRAINT PK_TbCaixa PRIMARY KEY,
    NomeCaixa VARCHAR(20) NOT NULL,
    Saldo DECIMAL(12, 2) NOT NULL
)
INSERT INTO TbCaixa (IdCaixa, NomeCaixa, Saldo) VALUES (1, 'Caixa 1', 10.50), (2, 'Caixa 2', 0)
)";

// Moves an amount into a cash box; the new balance comes back in @SaldoNovo; 1 when the box is unknown.
const char kSpMovimenta[] = R"(CREATE PROCEDURE dbo.SpMovimentaCaixa
    @IdCaixa INT,
    @Valor DECIMAL(12, 2) = 1.25,
    @SaldoNovo DECIMAL(12, 2) = NULL OUTPUT,
    @Nome VARCHAR(20) = NULL OUT
AS
BEGIN
    SET NOCOUNT ON
    DECLARE @Saldo DECIMAL(12, 2)
    IF NOT EXISTS (SELECT * FROM TbCaixa WHERE IdCaixa = @IdCaixa)
        RETURN 1
    UPDATE TbCaixa SET Saldo = Saldo + @Valor WHERE IdCaixa = @IdCaixa
    SELECT @SaldoNovo = Saldo, @Nome = NomeCaixa FROM TbCaixa WHERE IdCaixa = @IdCaixa
END
)";

const char kSpLista[] = R"(CREATE PROCEDURE SpListaCaixas @SaldoMinimo DECIMAL(12, 2) = 0
AS
    SELECT IdCaixa, NomeCaixa, Saldo FROM TbCaixa WHERE Saldo >= @SaldoMinimo ORDER BY IdCaixa
    RETURN 7
)";

// Inserts a box, then refuses: the insert stays in the caller's transaction.
const char kSpFalha[] = R"(CREATE PROCEDURE SpFalha @Id INT
AS
BEGIN
    INSERT INTO TbCaixa (IdCaixa, NomeCaixa, Saldo) VALUES (@Id, 'Nova', 0)
    RAISERROR ('O caixa %d não pode ser aberto: %s.', 16, 1, @Id, 'fechado')
    RETURN 1
END
)";

// Calls the others: nested calls with their own variables.
const char kSpExterna[] = R"(CREATE PROCEDURE SpExterna @Total DECIMAL(12, 2) OUTPUT
AS
BEGIN
    DECLARE @Saldo DECIMAL(12, 2), @r INT
    EXEC @r = dbo.SpMovimentaCaixa 2, 3, @Saldo OUTPUT
    SET @Total = @Saldo + @r
    RETURN @r + 40
END
)";

QString show(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

} // namespace

class TestProcedures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Session> m_s;
    int m_count = 0;

    QString cell(const QString &batch, int set = -1)
    {
        return testlib::textoResultado(*m_s, batch, set, show);
    }

    tsql::Error errorOf(const QString &batch) { return testlib::erroDe(*m_s, batch); }

private slots:
    void init()
    {
        m_s = Session::create(m_dir.filePath(QStringLiteral("p%1.db").arg(++m_count)), QStringLiteral("dono"),
                              QStringLiteral("x"));
        m_s->execute(QString::fromUtf8(kSchema));
        for (const char *p : {kSpMovimenta, kSpLista, kSpFalha, kSpExterna})
            m_s->execute(QString::fromUtf8(p));
    }

    void execOutputAndReturn_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("expected");
        QTest::newRow("by position") << QStringLiteral(
                                            "EXEC @r = dbo.SpMovimentaCaixa 1, 2.5, @s OUTPUT, @n OUT")
                                     << QStringLiteral("0,13.00,Caixa 1");
        QTest::newRow("by name, any order")
            << QStringLiteral(
                   "EXECUTE @r = SpMovimentaCaixa @Nome = @n OUTPUT, @SaldoNovo = @s OUTPUT, @IdCaixa = 1")
            << QStringLiteral("0,11.75,Caixa 1");
        QTest::newRow("DEFAULT keyword") << QStringLiteral("EXEC @r = SpMovimentaCaixa 1, DEFAULT, @s OUTPUT")
                                         << QStringLiteral("0,11.75,antes");
        QTest::newRow("without OUTPUT the caller keeps its value")
            << QStringLiteral("EXEC @r = SpMovimentaCaixa 1, 1, @s") << QStringLiteral("0,-1.00,antes");
        QTest::newRow("RETURN n") << QStringLiteral("EXEC @r = SpMovimentaCaixa 99, 1, @s OUTPUT")
                                  << QStringLiteral("1,-1.00,antes");
        QTest::newRow("nested") << QStringLiteral("EXEC @r = SpExterna @s OUTPUT")
                                << QStringLiteral("40,3.00,antes");
    }

    void execOutputAndReturn()
    {
        QFETCH(QString, call);
        QFETCH(QString, expected);
        const QString batch =
            QStringLiteral("DECLARE @r INT = -5, @s DECIMAL(12, 2) = -1, @n VARCHAR(20) = 'antes'\n") + call +
            QStringLiteral("\nSELECT @r, @s, @n");
        QCOMPARE(cell(batch), expected);
    }

    void dynamicSql()
    {
        // the text runs as its own batch: its rows reach the caller, also through INSERT ... EXEC
        QCOMPARE(cell(QStringLiteral("DECLARE @t VARCHAR(100) = 'TbCaixa'\n"
                                     "EXEC ('SELECT NomeCaixa FROM ' + @t + ' WHERE IdCaixa = 2')")),
                 QStringLiteral("Caixa 2"));
        QCOMPARE(cell(QStringLiteral("CREATE TABLE #n (Nome VARCHAR(20))\n"
                                     "INSERT INTO #n (Nome) EXEC ('SELECT NomeCaixa FROM TbCaixa')\n"
                                     "SELECT COUNT(*) FROM #n")),
                 QStringLiteral("2"));
        // the caller's variables are not seen, and the text's own end with it
        QCOMPARE(errorOf(QStringLiteral("DECLARE @x INT = 1\nEXEC ('SELECT @x')")).number(), 137);
        QCOMPARE(cell(QStringLiteral("DECLARE @x INT = 1\nEXEC ('DECLARE @x INT = 5 UPDATE TbCaixa SET Saldo = @x "
                                     "WHERE IdCaixa = 2')\nSELECT @x, Saldo FROM TbCaixa WHERE IdCaixa = 2")),
                 QStringLiteral("1,5.00"));
        // the text is a scope of its own: its SET options end with it, and its inserts are not the
        // caller's SCOPE_IDENTITY() (they are @@IDENTITY)
        QCOMPARE(cell(QStringLiteral("SET DATEFIRST 7\nSET DATEFORMAT mdy\n"
                                     "EXEC ('SET DATEFIRST 1 SET DATEFORMAT dmy SET LANGUAGE Brazilian')\n"
                                     "SELECT @@DATEFIRST, MONTH(CAST('02/03/2026' AS DATETIME)), @@LANGUAGE")),
                 QStringLiteral("7,2,us_english"));
        QCOMPARE(cell(QStringLiteral("CREATE TABLE #i (Id INT IDENTITY(1, 1), v INT)\n"
                                     "INSERT INTO #i (v) VALUES (1)\n"
                                     "EXEC ('INSERT INTO #i (v) VALUES (2)')\n"
                                     "SELECT SCOPE_IDENTITY(), @@IDENTITY")),
                 QStringLiteral("1,2"));
        // a failing text rolls back with the caller's transaction
        QCOMPARE(errorOf(QStringLiteral("BEGIN TRANSACTION\nEXEC ('UPDATE TbCaixa SET Saldo = 1 WHERE IdCaixa = 1 "
                                        "SELECT 1 FROM TbNada')")).number(),
                 208);
        m_s->execute(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK"));
        QCOMPARE(cell(QStringLiteral("SELECT Saldo FROM TbCaixa WHERE IdCaixa = 1")), QStringLiteral("10.50"));
    }

    void procedureScopeAndResults()
    {
        // the result set of the body reaches the caller; its variables are not the caller's
        const tsql::ExecResult r = m_s->execute(QStringLiteral(
            "DECLARE @Saldo INT = 5\nEXEC SpListaCaixas 1\nEXEC SpExterna @Saldo OUTPUT\nSELECT @Saldo"));
        QCOMPARE(r.resultSets.size(), 2);
        QCOMPARE(r.resultSets[0].columns.size(), 3);
        QCOMPARE(r.resultSets[0].columns[1].name, QStringLiteral("NomeCaixa"));
        QCOMPARE(r.resultSets[0].rows.size(), 1);
        QCOMPARE(r.resultSets[0].rows[0][1].toString(), QStringLiteral("Caixa 1"));
        QCOMPARE(r.resultSets[1].rows[0][0].toInt(), 3);
        QCOMPARE(cell(QStringLiteral("EXEC SpListaCaixas")),
                 QStringLiteral("1,Caixa 1,10.50;2,Caixa 2,3.00"));
    }

    void argumentErrors_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QStringLiteral("EXEC SpMovimentaCaixa @Valor = 1") << 201
                                 << QStringLiteral(
                                        "Procedure or function 'SpMovimentaCaixa' expects parameter "
                                        "'@IdCaixa', which was not supplied.");
        QTest::newRow("too many")
            << QStringLiteral("EXEC SpListaCaixas 1, 2") << 8144
            << QStringLiteral("Procedure or function SpListaCaixas has too many arguments specified.");
        QTest::newRow("unknown name")
            << QStringLiteral("EXEC SpListaCaixas @Outro = 1") << 8145
            << QStringLiteral("@Outro is not a parameter for procedure SpListaCaixas.");
        QTest::newRow("missing procedure")
            << QStringLiteral("EXEC dbo.SpNaoExiste") << 2812
            << QStringLiteral("Could not find stored procedure 'dbo.SpNaoExiste'.");
        QTest::newRow("RAISERROR inside") << QStringLiteral("EXEC SpFalha 5") << 50000
                                          << QStringLiteral("O caixa 5 não pode ser aberto: fechado.");
    }

    void argumentErrors()
    {
        QFETCH(QString, call);
        QFETCH(int, number);
        QFETCH(QString, message);
        const tsql::Error e = errorOf(call);
        QCOMPARE(e.message(), message);
        QCOMPARE(e.number(), number);
        if (number != 2812)
            QVERIFY(!e.procedure().isEmpty());
    }

    void temporaryTableEndsWithProcedure()
    {
        m_s->execute(QStringLiteral("CREATE TABLE #Caller (Id INT)"));
        m_s->execute(QStringLiteral(
            "CREATE PROCEDURE SpTemp AS BEGIN CREATE TABLE #Dentro (Id INT) INSERT INTO #Dentro VALUES (4) "
            "INSERT INTO #Caller SELECT Id FROM #Dentro END"));
        QCOMPARE(cell(QStringLiteral("EXEC SpTemp EXEC SpTemp SELECT COUNT(*) FROM #Caller")),
                 QStringLiteral("2"));
        QCOMPARE(
            cell(QStringLiteral("SELECT CASE WHEN OBJECT_ID('tempdb..#Dentro') IS NULL THEN 0 ELSE 1 END")),
            QStringLiteral("0"));
    }

    void nestingLevel()
    {
        m_s->execute(QStringLiteral("CREATE PROCEDURE SpNivel @n INT OUTPUT AS SET @n = @@NESTLEVEL"));
        QCOMPARE(cell(QStringLiteral("DECLARE @n INT EXEC SpNivel @n OUTPUT SELECT @@NESTLEVEL, @n")),
                 QStringLiteral("0,1"));
    }

    void raiserrorCaughtByCaller()
    {
        QCOMPARE(cell(QStringLiteral("BEGIN TRY EXEC SpFalha 7 END TRY BEGIN CATCH SELECT ERROR_NUMBER(), "
                                     "ERROR_MESSAGE() END CATCH")),
                 QStringLiteral("50000,O caixa 7 não pode ser aberto: fechado."));
    }

    void failureInsideCallersTransaction()
    {
        m_s->execute(QStringLiteral("BEGIN TRAN\nUPDATE TbCaixa SET Saldo = 99 WHERE IdCaixa = 1"));
        const tsql::Error e = errorOf(QStringLiteral("EXEC SpFalha 5"));
        QCOMPARE(e.number(), 50000);
        QCOMPARE(e.procedure(), QStringLiteral("SpFalha"));
        // the procedure stopped at the error; the transaction is still the caller's to end
        QCOMPARE(m_s->transactionCount(), 1);
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM TbCaixa WHERE IdCaixa IN (5, 6)")),
                 QStringLiteral("1"));
        m_s->execute(QStringLiteral("ROLLBACK"));
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM TbCaixa WHERE IdCaixa = 5 OR Saldo = 99")),
                 QStringLiteral("0"));
    }

    void callProcedure()
    {
        tsql::ExecResult r = m_s->callProcedure(
            QStringLiteral("dbo.SpMovimentaCaixa"),
            {{QStringLiteral("@IdCaixa"), 1, ParameterDirection::Input},
             {QStringLiteral("@Valor"), QVariant::fromValue(Decimal(-50, 2)), ParameterDirection::Input},
             {QStringLiteral("@SaldoNovo"), QVariant(), ParameterDirection::Output},
             {QStringLiteral("@Nome"), QStringLiteral("x"), ParameterDirection::InputOutput}});
        QCOMPARE(r.returnValue.value_or(-1), 0);
        QCOMPARE(r.outputParameters.size(), 2);
        QCOMPARE(r.outputParameters[0].first, QStringLiteral("@SaldoNovo"));
        QCOMPARE(show(r.outputParameters[0].second), QStringLiteral("10.00"));
        QCOMPARE(show(r.outputParameters[1].second), QStringLiteral("Caixa 1"));

        r = m_s->callProcedure(QStringLiteral("SpListaCaixas"), {});
        QCOMPARE(r.returnValue.value_or(-1), 7);
        QCOMPARE(r.resultSets.size(), 1);
        QCOMPARE(r.resultSets[0].rows.size(), 2);

        try {
            m_s->callProcedure(QStringLiteral("SpMovimentaCaixa"), {});
            QFAIL("no error");
        } catch (const tsql::Error &e) {
            QCOMPARE(e.number(), 201);
        }
    }

    void parameterMetadata()
    {
        const QVector<tsql::ProcedureParameter> p =
            m_s->procedureParameters(QStringLiteral("dbo.SpMovimentaCaixa"));
        QCOMPARE(p.size(), 5);
        QCOMPARE(p[0].name, QStringLiteral("@RETURN_VALUE"));
        QCOMPARE(p[0].direction, ParameterDirection::ReturnValue);
        QCOMPARE(p[0].type, tsql::Type::Int);
        QCOMPARE(p[1].name, QStringLiteral("@IdCaixa"));
        QCOMPARE(p[1].type, tsql::Type::Int);
        QCOMPARE(p[1].direction, ParameterDirection::Input);
        QVERIFY(!p[1].hasDefault);
        QCOMPARE(p[2].type, tsql::Type::Decimal);
        QCOMPARE(p[2].precision, 12);
        QCOMPARE(p[2].scale, 2);
        QVERIFY(p[2].hasDefault);
        QCOMPARE(p[3].name, QStringLiteral("@SaldoNovo"));
        QCOMPARE(p[3].direction, ParameterDirection::InputOutput);
        QCOMPARE(p[4].type, tsql::Type::VarChar);
        QCOMPARE(p[4].size, 20);
        QCOMPARE(p[4].direction, ParameterDirection::InputOutput);
        try {
            m_s->procedureParameters(QStringLiteral("SpNaoExiste"));
            QFAIL("no error");
        } catch (const tsql::Error &e) {
            QCOMPARE(e.number(), 2812);
        }
    }

    void alterAndDrop()
    {
        m_s->execute(QStringLiteral("ALTER PROCEDURE SpListaCaixas @X INT AS RETURN @X * 2"));
        QCOMPARE(cell(QStringLiteral("DECLARE @r INT EXEC @r = SpListaCaixas 21 SELECT @r")),
                 QStringLiteral("42"));
        QCOMPARE(m_s->procedureParameters(QStringLiteral("SpListaCaixas")).size(), 2);
        m_s->execute(QStringLiteral("DROP PROCEDURE SpListaCaixas"));
        QCOMPARE(errorOf(QStringLiteral("EXEC SpListaCaixas 1")).number(), 2812);
        QCOMPARE(errorOf(QStringLiteral("ALTER PROCEDURE SpOutra AS RETURN 1")).number(), 208);
    }

    // The batch every connection runs, on the demo database as the database tool creates it.
    void afterConnectOnDemoDatabase()
    {
        const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/valtrix-db");
        QVERIFY2(QFileInfo::exists(tool), "valtrix-db is not built next to the tests");
        const QString file = m_dir.filePath(QStringLiteral("demo.db"));
        QProcess p;
        p.start(tool, {QStringLiteral("create"), file, QStringLiteral("--demo"), QStringLiteral("--login"),
                       QStringLiteral("dono"), QStringLiteral("--senha"), QStringLiteral("x"),
                       QStringLiteral("--database-dir"), testlib::databaseDir()});
        QVERIFY(p.waitForFinished(600000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        m_s = Session::open(file, QStringLiteral("dono"), QStringLiteral("x"));
        try {
            m_s->execute(
                QStringLiteral("SET QUOTED_IDENTIFIER OFF \r\nSET DATEFORMAT dmy \r\nSET LANGUAGE "
                               "Portuguese \r\nSET CONCAT_NULL_YIELDS_NULL ON \r\nEXEC dbo.SpCliente"));
            QCOMPARE(
                cell(QStringLiteral("DECLARE @r INT = -1 EXEC @r = dbo.SpCliente @StAtualizaClienteOrbe = 1 "
                                    "SELECT @r")),
                QStringLiteral("0"));
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
        // integrated mode with a missing view: the customer screen gets the procedure's error
        m_s->execute(QStringLiteral("UPDATE TbParametroGlobal SET NomeViewIntegracao = 'VwNaoExiste'"));
        const tsql::Error e = errorOf(QStringLiteral("EXEC dbo.SpCliente @StAtualizaClienteOrbe = 1"));
        QCOMPARE(e.procedure(), QStringLiteral("SpCliente"));
        QVERIFY2(e.message().contains(QStringLiteral("\"VwNaoExiste\" não existe")), qPrintable(e.message()));
    }
};

VALTRIX_TEST(TestProcedures)
#include "tst_Procedures.moc"
