#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

namespace {

const char kFuncoes[] = R"(CREATE TABLE N (n INT NOT NULL)
INSERT N VALUES (1), (2), (3)
GO
CREATE FUNCTION dbo.FnSoma (@a INT, @b INT = 10) RETURNS INT AS BEGIN RETURN @a + @b END
GO
CREATE FUNCTION dbo.FnLaco (@n INT, @passo INT = 1)
RETURNS INT
AS
BEGIN
    DECLARE @i INT = 0, @s INT = 0
    WHILE @i < @n
    BEGIN
        SET @i = @i + @passo
        SET @s = @s + @i
    END
    RETURN @s
END
GO
CREATE FUNCTION dbo.FnLinhas (@ate INT = 3)
RETURNS @r TABLE (n INT)
AS
BEGIN
    INSERT @r SELECT n FROM N WHERE n <= @ate
    RETURN
END
GO
CREATE FUNCTION dbo.FnAte (@ate INT = 2) RETURNS TABLE AS RETURN (SELECT n FROM N WHERE n <= @ate)
GO
)";

} // namespace

// DEFAULT as a user function's argument, and a scalar function run by EXEC.
class TestFunctionArguments : public QObject
{
    Q_OBJECT

    testlib::SessoesDeCaso m_sessoes;
    std::unique_ptr<Session> m_s;

private slots:
    void init() { m_s = m_sessoes.nova(); }

    void call_data()
    {
        testlib::colunasDeCaso();
        const auto row = testlib::caso;
        row("default of an expanded function", "SELECT dbo.FnSoma(1, DEFAULT), dbo.FnSoma(1, 2)", "11,3");
        row("default of a function with a loop", "SELECT dbo.FnLaco(3, DEFAULT)", "6");
        row("default of a table function", "SELECT COUNT(*) FROM dbo.FnLinhas(DEFAULT)", "3");
        row("default of an inline table function", "SELECT COUNT(*) FROM dbo.FnAte(DEFAULT)", "2");
        row("default without one declared", "SELECT dbo.FnSoma(DEFAULT, 1)", "erro 50000");
        row("an argument left out", "SELECT dbo.FnSoma(1)", "erro 313");
        row("exec a function", "DECLARE @r INT EXEC @r = dbo.FnSoma 5 SELECT @r", "15");
        row("exec a function by names", "DECLARE @r INT EXEC @r = dbo.FnSoma @b = 1, @a = 2 SELECT @r", "3");
        row("exec a function with a loop", "DECLARE @r INT EXEC @r = dbo.FnLaco @n = 4 SELECT @r", "10");
        row("exec converts to the variable", "DECLARE @r VARCHAR(10) EXEC @r = FnSoma 1, 2 SELECT @r + '!'",
            "3!");
        row("exec with default", "DECLARE @r INT EXEC @r = dbo.FnSoma 1, DEFAULT SELECT @r", "11");
        row("exec without a parameter", "DECLARE @r INT EXEC @r = dbo.FnSoma @b = 1", "erro 201");
        row("exec with too many", "EXEC dbo.FnSoma 1, 2, 3", "erro 8144");
        row("exec with an unknown name", "DECLARE @r INT EXEC @r = dbo.FnSoma @c = 1", "erro 8145");
    }

    void call()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, QString::fromUtf8(kFuncoes) + script), expected);
    }
};

VALTRIX_TEST(TestFunctionArguments)
#include "tst_FunctionArguments.moc"
