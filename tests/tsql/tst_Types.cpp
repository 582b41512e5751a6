#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

// Values and their types: CHAR padding, integer ranges, ISNULL and NULLIF typing, @@ROWCOUNT after
// assignments.
class TestTypes : public QObject
{
    Q_OBJECT

    testlib::SessoesDeCaso m_sessoes;
    std::unique_ptr<Session> m_s;

private slots:
    void init()
    {
        m_s = m_sessoes.nova();
    }

    void value_data()
    {
        testlib::colunasDeCaso();
        const auto row = testlib::caso;
        // CHAR(n) and NCHAR(n) hold n characters, blank-padded
        row("char variable concatenated", "DECLARE @c CHAR(5) = 'ab' SELECT @c + '|'", "ab   |");
        row("char datalength and len", "DECLARE @c CHAR(5) = 'ab' SELECT DATALENGTH(@c), LEN(@c)", "5,2");
        row("nchar datalength", "DECLARE @c NCHAR(4) = N'ab' SELECT DATALENGTH(@c)", "8");
        row("char compared ignoring trailing blanks",
            "DECLARE @c CHAR(5) = 'ab' SELECT CASE WHEN @c = 'ab' THEN 1 ELSE 0 END, "
            "CASE WHEN @c LIKE 'ab' THEN 1 ELSE 0 END",
            "1,1");
        row("char column", "DECLARE @t TABLE (c CHAR(4)) INSERT @t VALUES ('x') SELECT c + '|', DATALENGTH(c) FROM @t",
            "x   |,4");
        row("char column updated", "DECLARE @t TABLE (c CHAR(4)) INSERT @t VALUES ('x') UPDATE @t SET c = 'yz' "
            "SELECT c + '|' FROM @t",
            "yz  |");
        row("cast to char", "SELECT CAST('ab' AS CHAR(4)) + '|', CAST(12 AS CHAR(4)) + '|'", "ab  |,12  |");
        row("char assigned by select", "DECLARE @c CHAR(3) SELECT @c = 'a' SELECT @c + '|'", "a  |");
        row("varchar datalength counts characters", "SELECT DATALENGTH('ção'), DATALENGTH(N'ção')", "3,6");
        // integer types keep their range
        row("tinyint overflow", "DECLARE @a TINYINT = 1000", "erro 220");
        row("tinyint below zero", "DECLARE @a TINYINT = -1", "erro 220");
        row("smallint overflow", "DECLARE @a SMALLINT = 40000", "erro 220");
        row("tinyint from a variable", "DECLARE @b INT = 300 DECLARE @a TINYINT SET @a = @b", "erro 220");
        row("int from bigint", "DECLARE @b BIGINT = 3000000000 DECLARE @a INT = @b", "erro 8115");
        row("cast int to tinyint", "SELECT CAST(CAST(300 AS INT) AS TINYINT)", "erro 220");
        row("cast decimal to tinyint", "SELECT CAST(1000.5 AS TINYINT)", "erro 8115");
        row("cast decimal to tinyint truncates", "SELECT CAST(255.9 AS TINYINT)", "255");
        row("tinyint column", "DECLARE @t TABLE (a TINYINT) INSERT @t VALUES (256)", "erro 220");
        row("tinyint assigned by select",
            "DECLARE @t TABLE (a INT) INSERT @t VALUES (300) DECLARE @x TINYINT SELECT @x = a FROM @t", "erro 220");
        row("tinyint at its limits", "DECLARE @a TINYINT = 255, @b SMALLINT = -32768 SELECT @a, @b", "255,-32768");
        // ISNULL takes the type of its first argument; NULLIF needs a typed first argument
        row("isnull cuts to the first type", "SELECT ISNULL(CAST(NULL AS VARCHAR(2)), 'abcdef')", "ab");
        row("isnull converts to the first type", "DECLARE @x TINYINT SELECT ISNULL(@x, 1000)", "erro 220");
        row("isnull of the null constant", "SELECT ISNULL(NULL, 'abc')", "abc");
        row("nullif of the null constant", "SELECT NULLIF(NULL, 1)", "erro 4151");
        row("nullif", "SELECT NULLIF(1, 1), NULLIF(2, 1)", "NULL,2");
        // money
        row("money as text", "SELECT CAST(CAST(1234.5678 AS MONEY) AS VARCHAR(20))", "1234.57");
        row("money styles",
            "DECLARE @m MONEY = 1234567.8951 SELECT CONVERT(VARCHAR(20), @m, 0), CONVERT(VARCHAR(20), @m, 1), "
            "CONVERT(VARCHAR(20), @m, 2)",
            "1234567.90,1,234,567.90,1234567.8951");
        row("money to int rounds", "SELECT CAST(CAST(2.5 AS MONEY) AS INT), CAST(CAST(-2.5 AS MONEY) AS INT), "
            "CAST(CAST(2.4 AS MONEY) AS INT)",
            "3,-3,2");
        row("money text with a currency sign",
            "DECLARE @s VARCHAR(20) = '$1,234.5' SELECT CAST(CAST('$1.23' AS MONEY) AS VARCHAR(20)), "
            "CAST(CAST(@s AS MONEY) AS VARCHAR(20))",
            "1.23,1234.50");
        row("money average keeps four decimals",
            "DECLARE @t TABLE (m MONEY) INSERT @t VALUES (1), (2), (2), (2) "
            "SELECT CONVERT(VARCHAR(20), AVG(m), 2), CAST(AVG(m) AS VARCHAR(20)) FROM @t",
            "1.7500,1.75");
        // results that need more room than their type has overflow
        row("round needs one more digit", "SELECT ROUND(CAST(999.9 AS DECIMAL(4, 1)), 0)", "erro 8115");
        row("round within the type", "SELECT ROUND(CAST(99.94 AS DECIMAL(4, 2)), 1)", "99.90");
        row("avg of int adds in int",
            "DECLARE @t TABLE (a INT) INSERT @t VALUES (2147483647), (2147483647) SELECT AVG(a) FROM @t",
            "erro 8115");
        row("sum of int adds in int",
            "DECLARE @t TABLE (a INT) INSERT @t VALUES (2147483647), (1) SELECT SUM(a) FROM @t", "erro 8115");
        row("avg of int", "DECLARE @t TABLE (a INT) INSERT @t VALUES (1), (2) SELECT AVG(a), SUM(a) FROM @t",
            "1,3");
        // identities by scope
        const char *identities = "CREATE TABLE TbX (Id INT IDENTITY(1, 1) PRIMARY KEY, a INT)\nGO\n"
                                 "CREATE TABLE TbY (Id INT IDENTITY(100, 1) PRIMARY KEY, b INT)\nGO\n"
                                 "CREATE TRIGGER TrX ON TbX AFTER INSERT AS INSERT INTO TbY (b) SELECT a FROM inserted"
                                 "\nGO\nCREATE PROCEDURE SpIns AS INSERT INTO TbX (a) VALUES (5)\nGO\n"
                                 "CREATE PROCEDURE SpVe AS SELECT SCOPE_IDENTITY(), @@IDENTITY\nGO\n";
        QTest::newRow("@@identity sees the trigger's insert")
            << QString::fromUtf8(identities) + QStringLiteral("INSERT INTO TbX (a) VALUES (1) "
                                                              "SELECT SCOPE_IDENTITY(), @@IDENTITY")
            << QStringLiteral("1,100");
        QTest::newRow("scope_identity stays out of a called procedure")
            << QString::fromUtf8(identities) + QStringLiteral("INSERT INTO TbX (a) VALUES (1) EXEC SpIns "
                                                              "SELECT SCOPE_IDENTITY(), @@IDENTITY")
            << QStringLiteral("1,101");
        QTest::newRow("a procedure does not see the caller's scope_identity")
            << QString::fromUtf8(identities) + QStringLiteral("INSERT INTO TbX (a) VALUES (1) EXEC SpVe")
            << QStringLiteral("NULL,100");
        const char *identityTables = "CREATE TABLE A (Id INT IDENTITY PRIMARY KEY, x INT)\nGO\n"
                                     "CREATE TABLE B (Id INT IDENTITY PRIMARY KEY, x INT)\nGO\n";
        auto identityRow = [&](const char *name, const char *sql, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(identityTables) + QString::fromUtf8(sql)
                                << QString::fromUtf8(expected);
        };
        identityRow("identity_insert on two tables", "SET IDENTITY_INSERT A ON SET IDENTITY_INSERT B ON", "erro 8107");
        identityRow("identity_insert without a column list", "SET IDENTITY_INSERT A ON INSERT INTO A VALUES (5, 1)",
                    "erro 8101");
        identityRow("identity_insert without the identity column",
                    "SET IDENTITY_INSERT A ON INSERT INTO A (x) VALUES (1)", "erro 545");
        identityRow("identity goes on after an explicit value",
                    "SET IDENTITY_INSERT A ON INSERT INTO A (Id, x) VALUES (5, 1) SET IDENTITY_INSERT A OFF "
                    "SET IDENTITY_INSERT B ON SET IDENTITY_INSERT B OFF INSERT INTO A (x) VALUES (2) "
                    "SELECT Id FROM A ORDER BY Id",
                    "5;6");
        // identities with any seed and increment
        row("identity with an increment",
            "CREATE TABLE T (Id INT IDENTITY(10, 5) PRIMARY KEY, x INT)\nGO\nINSERT T (x) VALUES (1) "
            "INSERT T (x) VALUES (2), (3) SELECT Id FROM T ORDER BY Id SELECT SCOPE_IDENTITY(), @@IDENTITY, "
            "IDENT_CURRENT('T')",
            "20,20,20");
        row("identity counting down",
            "CREATE TABLE T (Id INT IDENTITY(-1, -1) PRIMARY KEY, x INT)\nGO\nINSERT T (x) VALUES (1) "
            "INSERT T (x) SELECT x FROM T INSERT T DEFAULT VALUES SELECT Id FROM T ORDER BY Id DESC",
            "-1;-2;-3");
        row("identity of insert select follows its order",
            "CREATE TABLE S (v INT)\nGO\nINSERT S VALUES (3), (1), (2)\nGO\n"
            "CREATE TABLE T (Id INT IDENTITY(100, -10) PRIMARY KEY, v INT)\nGO\n"
            "INSERT T (v) SELECT v FROM S ORDER BY v SELECT Id, v FROM T ORDER BY Id",
            "80,3;90,2;100,1");
        row("ident_current before the first row is the seed",
            "CREATE TABLE T (Id INT IDENTITY(7, 3) PRIMARY KEY, x INT)\nGO\n"
            "CREATE TABLE U (Id INT IDENTITY PRIMARY KEY, x INT)\nGO\nSELECT IDENT_CURRENT('T'), IDENT_CURRENT('dbo.U')",
            "7,1");
        row("truncate starts again at the seed",
            "CREATE TABLE T (Id INT IDENTITY(10, 5) PRIMARY KEY, x INT)\nGO\nINSERT T (x) VALUES (1), (2) "
            "TRUNCATE TABLE T SELECT IDENT_CURRENT('T') INSERT T (x) VALUES (3) SELECT Id FROM T",
            "10");
        row("deleted identities are not given again",
            "CREATE TABLE T (Id INT IDENTITY(0, 2) PRIMARY KEY, x INT)\nGO\nINSERT T (x) VALUES (1), (2), (3) "
            "DELETE T INSERT T (x) VALUES (4) SELECT Id FROM T",
            "6");
        row("explicit value above a rising identity",
            "CREATE TABLE T (Id INT IDENTITY(10, 5) PRIMARY KEY, x INT)\nGO\nINSERT T (x) VALUES (1) "
            "SET IDENTITY_INSERT T ON INSERT T (Id, x) VALUES (100, 2) SET IDENTITY_INSERT T OFF "
            "INSERT T (x) VALUES (3) SELECT Id FROM T ORDER BY Id",
            "10;100;105");
        row("explicit values against a falling identity",
            "CREATE TABLE T (Id INT IDENTITY(-1, -1) PRIMARY KEY, x INT)\nGO\nINSERT T (x) VALUES (1) "
            "SET IDENTITY_INSERT T ON INSERT T (Id, x) VALUES (50, 2) SET IDENTITY_INSERT T OFF "
            "INSERT T (x) VALUES (3) "
            "SET IDENTITY_INSERT T ON INSERT T (Id, x) VALUES (-10, 4) SET IDENTITY_INSERT T OFF "
            "INSERT T (x) VALUES (5) SELECT Id FROM T ORDER BY Id",
            "-11;-10;-2;-1;50");
        row("identity beyond its type",
            "CREATE TABLE T (Id TINYINT IDENTITY(250, 5) PRIMARY KEY, x INT)\nGO\nINSERT T (x) VALUES (1), (2)"
            "\nGO\nINSERT T (x) VALUES (3)",
            "erro 8115");
        row("identity of insert exec",
            "CREATE PROCEDURE P AS SELECT 7 UNION ALL SELECT 8\nGO\n"
            "CREATE TABLE T (Id INT IDENTITY(1, 3) PRIMARY KEY, x INT)\nGO\n"
            "INSERT T (x) EXEC P SELECT Id, x FROM T ORDER BY Id",
            "1,7;4,8");
        row("identity of temporary tables",
            "CREATE TABLE #T (Id INT IDENTITY(5, 5), x INT) DECLARE @t TABLE (Id INT IDENTITY(-2, -2), x INT) "
            "INSERT #T (x) VALUES (1), (2) INSERT @t (x) VALUES (1), (2) "
            "SELECT a.Id, b.Id FROM #T a JOIN @t b ON a.x = b.x ORDER BY a.x",
            "5,-2;10,-4");
        row("identity from a trigger",
            "CREATE TABLE T (Id INT IDENTITY(1, 1) PRIMARY KEY, x INT)\nGO\n"
            "CREATE TABLE L (Id INT IDENTITY(1000, -100) PRIMARY KEY, x INT)\nGO\n"
            "CREATE TRIGGER TrT ON T AFTER INSERT AS INSERT L (x) SELECT x FROM inserted\nGO\n"
            "INSERT T (x) VALUES (1), (2) SELECT SCOPE_IDENTITY(), @@IDENTITY",
            "2,900");
        // objects
        row("truncate a referenced table",
            "CREATE TABLE P (Id INT PRIMARY KEY)\nGO\nCREATE TABLE C (Id INT, P INT REFERENCES P (Id))\nGO\n"
            "TRUNCATE TABLE P",
            "erro 4712");
        row("returns varchar is varchar(1)",
            "CREATE FUNCTION FnV () RETURNS VARCHAR AS BEGIN RETURN 'abc' END\nGO\nSELECT dbo.FnV()", "a");
        row("returns varchar from a body",
            "CREATE FUNCTION FnW (@x INT) RETURNS VARCHAR AS BEGIN DECLARE @s VARCHAR(10) = 'xyz' RETURN @s END"
            "\nGO\nSELECT dbo.FnW(1)",
            "x");
        row("function parameters cut strings",
            "CREATE FUNCTION FnP (@s VARCHAR(2)) RETURNS VARCHAR(10) AS BEGIN RETURN @s + '|' END\nGO\n"
            "SELECT dbo.FnP('abcdef')",
            "ab|");
        row("computed column added later", "CREATE TABLE T (a INT)\nGO\nALTER TABLE T ADD c AS a * 2", "erro 50000");
        row("computed column", "CREATE TABLE T (a INT, c AS a * 2)", "erro 50000");
        row("union with null takes the other type",
            "SELECT x + 1 FROM (SELECT NULL AS x UNION ALL SELECT 2) d ORDER BY 1", "NULL;3");
        row("collate of the engine's collation", "SELECT 1 WHERE 'a' = 'A' COLLATE Latin1_General_CI_AS", "1");
        row("other collations", "SELECT 1 WHERE 'a' = 'A' COLLATE Latin1_General_BIN", "erro 50000");
        row("case-sensitive comparison",
            "SELECT CASE WHEN 'a' = 'A' COLLATE Latin1_General_CS_AS THEN 1 ELSE 0 END, "
            "CASE WHEN 'a' COLLATE Latin1_General_CS_AS = 'a' THEN 1 ELSE 0 END, "
            "CASE WHEN 'a' COLLATE Latin1_General_CS_AS IN ('A', 'b') THEN 1 ELSE 0 END",
            "0,1,0");
        row("accent-insensitive comparison",
            "SELECT CASE WHEN N'ação' = N'acao' COLLATE Latin1_General_CI_AI THEN 1 ELSE 0 END, "
            "CASE WHEN N'ação' = N'ACAO' THEN 1 ELSE 0 END, "
            "CASE WHEN N'Ação' COLLATE SQL_Latin1_General_CP1_CI_AI BETWEEN N'acao' AND N'acao' THEN 1 ELSE 0 END",
            "1,0,1");
        row("collated like",
            "SELECT CASE WHEN 'Abc' LIKE 'a%' COLLATE Latin1_General_CS_AS THEN 1 ELSE 0 END, "
            "CASE WHEN N'Écran' LIKE N'ec%' COLLATE Latin1_General_CI_AI THEN 1 ELSE 0 END, "
            "CASE WHEN 'Abc' LIKE 'a%' THEN 1 ELSE 0 END",
            "0,1,1");
        row("collated replace",
            "SELECT REPLACE('aAa' COLLATE Latin1_General_CS_AS, 'a', 'x'), REPLACE('aAa', 'a', 'x'), "
            "REPLACE(N'pão pao' COLLATE Latin1_General_CI_AI, N'pao', N'x')",
            "xAx,xxx,x x");
        row("collated order by",
            "DECLARE @t TABLE (n VARCHAR(5)) INSERT @t VALUES ('b'), ('A'), ('a'), ('B') "
            "SELECT n FROM @t ORDER BY n COLLATE Latin1_General_CS_AS",
            "a;A;b;B");
        row("collated group by",
            "DECLARE @t TABLE (n NVARCHAR(5)) INSERT @t VALUES (N'é'), (N'e'), (N'E') "
            "SELECT COUNT(*) FROM @t GROUP BY n COLLATE Latin1_General_CI_AI",
            "3");
        row("collation conflict",
            "SELECT 1 WHERE 'a' COLLATE Latin1_General_CS_AS = 'a' COLLATE Latin1_General_CI_AI", "erro 468");
        row("collate on a number", "SELECT 1 WHERE 1 COLLATE Latin1_General_CS_AS = 1", "erro 447");
        row("collate where it is not honoured", "SELECT UPPER('a' COLLATE Latin1_General_CS_AS)", "erro 50000");
        // @@ROWCOUNT after assignments
        row("rowcount after set", "DECLARE @v INT SELECT 1 UNION ALL SELECT 2 SET @v = 5 SELECT @@ROWCOUNT", "1");
        row("rowcount after select assignment",
            "DECLARE @v INT DECLARE @t TABLE (a INT) INSERT @t VALUES (1), (2), (3) SELECT @v = a FROM @t "
            "SELECT @@ROWCOUNT",
            "3");
    }

    void value()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, script), expected);
    }
};

VALTRIX_TEST(TestTypes)
#include "tst_Types.moc"
