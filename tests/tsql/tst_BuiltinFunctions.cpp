#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

// TRY_CAST and TRY_CONVERT, CHOOSE, IIF, EOMONTH, DATEFROMPARTS, QUOTENAME, CONCAT and FORMAT.
class TestBuiltinFunctions : public QObject
{
    Q_OBJECT

    testlib::SessoesDeCaso m_sessoes;
    std::unique_ptr<Session> m_s;

private slots:
    void init() { m_s = m_sessoes.nova(); }

    void function_data()
    {
        testlib::colunasDeCaso();
        const auto row = testlib::caso;
        row("try_cast of a bad text", "SELECT TRY_CAST('abc' AS INT), TRY_CAST('12' AS INT) + 1", "NULL,13");
        row("try_cast of an impossible date", "SELECT TRY_CAST('2024-02-30' AS DATE)", "NULL");
        row("try_convert with a style",
            "SELECT CONVERT(VARCHAR(10), TRY_CONVERT(DATE, '31/12/2024', 103), 23), "
            "TRY_CONVERT(DATE, '12/31/2024', 103)",
            "2024-12-31,NULL");
        row("try_cast row by row",
            "DECLARE @t TABLE (n INT, v VARCHAR(10)) INSERT @t VALUES (1, '1'), (2, 'x'), (3, '300'), (4, "
            "NULL) "
            "SELECT TRY_CAST(v AS TINYINT) FROM @t ORDER BY n",
            "1;NULL;NULL;NULL");
        row("try_cast of a decimal", "SELECT TRY_CAST('1.5' AS DECIMAL(5, 1)), TRY_CAST('1e400' AS FLOAT)",
            "1.5,NULL");
        row("try_cast keeps the operand's errors", "SELECT TRY_CAST(1 / 0 AS VARCHAR(5))", "erro 8134");
        row("text to a small integer out of range", "SELECT CAST('300' AS TINYINT)", "erro 244");
        row("text to int out of range, row by row",
            "DECLARE @t TABLE (v VARCHAR(12)) INSERT @t VALUES ('3000000000') SELECT CAST(v AS INT) FROM @t",
            "erro 248");
        row("text to bit",
            "DECLARE @t TABLE (v VARCHAR(12)) INSERT @t VALUES ('2') SELECT CAST(v AS BIT), CAST('0' AS BIT) "
            "FROM @t",
            "true,false");
        row("try_cast of a conversion never allowed", "SELECT TRY_CAST(1 AS DATE)", "erro 529");
        row("cast of int to date", "SELECT CAST(1 AS DATE)", "erro 529");
        row("choose", "SELECT CHOOSE(2, 'a', 'b', 'c'), CHOOSE(4, 'a', 'b', 'c'), CHOOSE(1.9, 'x', 'y')",
            "b,NULL,x");
        row("choose takes the highest type", "SELECT CHOOSE(2, 1, 2.5)", "2.5");
        row("choose of one argument", "SELECT CHOOSE(1)", "erro 174");
        row("iif", "SELECT IIF(1 > 2, 'sim', 'não'), IIF(NULL = 1, 1, 2)", "não,2");
        row("eomonth",
            "SELECT CAST(EOMONTH('2024-02-10') AS VARCHAR(10)), CONVERT(VARCHAR(10), EOMONTH('2024-01-31', "
            "1), 23), "
            "CONVERT(VARCHAR(10), EOMONTH(CAST('2023-12-15 10:00' AS DATETIME), -1), 23)",
            "2024-02-29,2024-02-29,2023-11-30");
        row("eomonth of a number", "SELECT EOMONTH(5)", "erro 8116");
        row("eomonth of null", "SELECT EOMONTH(NULL)", "NULL");
        row("datefromparts",
            "SELECT CAST(DATEFROMPARTS(2024, 2, 29) AS VARCHAR(10)), DATEFROMPARTS(2024, NULL, 1)",
            "2024-02-29,NULL");
        row("datefromparts of a day that does not exist", "SELECT DATEFROMPARTS(2023, 2, 29)", "erro 289");
        row("datefromparts row by row",
            "DECLARE @t TABLE (m INT) INSERT @t VALUES (2), (13) SELECT DATEFROMPARTS(2024, m, 1) FROM @t",
            "erro 289");
        row("quotename",
            "SELECT QUOTENAME('ab]c'), QUOTENAME('x', ''''), QUOTENAME('x', '('), QUOTENAME('x', 'a')",
            "[ab]]c],'x',(x),NULL");
        row("quotename of a long name", "SELECT QUOTENAME(REPLICATE('a', 129))", "NULL");
        row("concat", "SELECT CONCAT('a', NULL, 1, 2.50), CONCAT(NULL, NULL)", "a12.50,");

        row("format number pt-BR", "SELECT FORMAT(1234.5, 'N2', 'pt-BR'), FORMAT(1234.5, 'C', 'pt-BR')",
            "1.234,50,R$ 1.234,50");
        row("format number en-US", "SELECT FORMAT(-1234.567, 'N2', 'en-US'), FORMAT(-5, 'C', 'en-US')",
            "-1,234.57,($5.00)");
        row("format rounds half away from zero",
            "SELECT FORMAT(0.5, 'N0', 'pt-BR'), FORMAT(-2.5, 'F0', 'pt-BR')", "1,-3");
        row("format of money and float",
            "SELECT FORMAT(CAST(10.125 AS MONEY), 'N3', 'pt-BR'), FORMAT(CAST(0.1 AS FLOAT), 'N2', 'pt-BR')",
            "10,125,0,10");
        row("format integers", "SELECT FORMAT(7, 'D3'), FORMAT(255, 'X4'), FORMAT(7, '000')", "007,00FF,007");
        row("format custom numbers",
            "SELECT FORMAT(1234567.891, '#,##0.00', 'pt-BR'), FORMAT(0.5, '#.##', 'pt-BR'), "
            "FORMAT(CAST(12345678901 AS BIGINT), '000\\.000\\.000-00')",
            "1.234.567,89,,5,123.456.789-01");
        row("format custom sections", "SELECT FORMAT(-3, '0;(0);zero'), FORMAT(0, '0;(0);zero')", "(3),zero");
        row("format of a date pt-BR",
            "SELECT FORMAT(CAST('2024-03-05 14:07:09' AS DATETIME), 'dd/MM/yyyy HH:mm', 'pt-BR'), "
            "FORMAT(CAST('2024-03-05' AS DATE), 'D', 'pt-BR'), FORMAT(CAST('2024-03-05' AS DATE), 'd', "
            "'pt-BR')",
            "05/03/2024 14:07,terça-feira, 5 de março de 2024,05/03/2024");
        row("format of a date en-US",
            "SELECT FORMAT(CAST('2024-03-05 14:07:09' AS DATETIME), 'd'), "
            "FORMAT(CAST('2024-03-05 14:07:09' AS DATETIME), 'MMM d, yyyy h:mm tt', 'en-US')",
            "3/5/2024,Mar 5, 2024 2:07 PM");
        row("format follows the session language", "SET LANGUAGE Brazilian SELECT FORMAT(1234.5, 'N1')",
            "1.234,5");
        row("format that does not apply gives null",
            "SELECT FORMAT(1.5, 'X'), FORMAT(GETDATE(), 'Q'), FORMAT(NULL, 'N')", "NULL,NULL,NULL");
        row("format the engine does not know", "SELECT FORMAT(1, 'P')", "erro 50000");
        row("format in another culture", "SELECT FORMAT(1, 'N', 'de-DE')", "erro 50000");
        row("format of a text", "SELECT FORMAT('abc', 'N')", "erro 8116");
    }

    void function()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, script), expected);
    }
};

VALTRIX_TEST(TestBuiltinFunctions)
#include "tst_BuiltinFunctions.moc"
