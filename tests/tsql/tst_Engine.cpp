#include "TestMain.h"

#include "tsql/Engine.h"
#include "tsql/Runtime.h"

#include <QTemporaryDir>

using tsql::Decimal;
using tsql::Session;

namespace {

// Renders a value the way the assertions below write them.
QString show(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString();
}

const char kSchema[] = R"(
CREATE TABLE TbCantina (
    IdCantina INT NOT NULL,
    NomeCantina VARCHAR(30) NOT NULL,
    CONSTRAINT PK_TbCantina PRIMARY KEY (IdCantina),
    CONSTRAINT UQ_TbCantina_NomeCantina UNIQUE (NomeCantina)
)
CREATE TABLE TbCaixa (
    IdCaixa INT NOT NULL CONSTRAINT PK_TbCaixa PRIMARY KEY,
    IdCantina INT NOT NULL CONSTRAINT FK_TbCaixa_TbCantina REFERENCES TbCantina (IdCantina),
    NomeCaixa VARCHAR(10) NOT NULL,
    Saldo DECIMAL(12, 2) NOT NULL CONSTRAINT DF_TbCaixa_Saldo DEFAULT (0),
    Codigo CHAR(3) NULL,
    Abertura DATETIME NULL,
    CONSTRAINT CK_TbCaixa_Saldo CHECK (Saldo >= 0)
)
CREATE UNIQUE INDEX IX_TbCaixa_Codigo ON TbCaixa (Codigo) WHERE Codigo IS NOT NULL
CREATE TABLE TbCaixaMovimentacao (
    IdCaixaMovimentacao INT IDENTITY (1, 1) NOT NULL,
    IdCaixa INT NOT NULL,
    Valor DECIMAL(12, 2) NOT NULL,
    Quantidade DECIMAL(18, 4) NULL,
    CONSTRAINT PK_TbCaixaMovimentacao PRIMARY KEY (IdCaixaMovimentacao),
    CONSTRAINT FK_TbCaixaMovimentacao_TbCaixa FOREIGN KEY (IdCaixa) REFERENCES TbCaixa (IdCaixa)
)
INSERT INTO TbCantina (IdCantina, NomeCantina) VALUES (1, 'Central'), (2, 'Anexo')
INSERT INTO TbCaixa (IdCaixa, IdCantina, NomeCaixa, Saldo, Codigo) VALUES (1, 1, 'Caixa 1', 10.50, 'C01'), (2, 2, 'Caixa 2', 0, NULL)
)";

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Session> m_session;
    int m_count = 0;

    QString newFile() { return m_dir.filePath(QStringLiteral("db%1.db").arg(++m_count)); }

    QVariant scalar(const QString &sql, const QVector<QVariant> &params = {})
    {
        const tsql::ExecResult r = m_session->execute(sql, params);
        if (r.resultSets.isEmpty() || r.resultSets.last().rows.isEmpty())
            return QStringLiteral("<no rows>");
        return r.resultSets.last().rows[0][0];
    }

private slots:
    void init()
    {
        m_session = Session::create(newFile(), QStringLiteral("valtrix"), QStringLiteral("segredo"));
        m_session->setClock([] { return QDateTime(QDate(2026, 3, 2), QTime(9, 15, 30, 250)); });
        m_session->execute(QString::fromUtf8(kSchema));
    }
    void cleanup() { m_session.reset(); }

    void statements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *sql, const char *expected) {
            QTest::newRow(sql) << QString::fromUtf8(sql) << QString::fromUtf8(expected);
        };
        row("SELECT LEFT(@@VERSION, 46)", "Microsoft SQL Server 2012 - 11.0.7001.0 (X64) ");
        row("SELECT SUBSTRING(@@VERSION, 22, 4)", "2012");
        row("SELECT 7 / 2", "3");
        row("SELECT 7 % 3", "1");
        row("SELECT 7.0 / 2", "3.500000");
        row("SELECT 0.10 + 0.20", "0.30");
        row("SELECT CAST(10.555 AS DECIMAL(12,2))", "10.56");
        row("SELECT CAST(-10.555 AS DECIMAL(12,2))", "-10.56");
        // without a length: 30 in CAST and CONVERT, 1 in a declaration
        row("SELECT CAST(123456 AS VARCHAR) + '|' + CONVERT(VARCHAR, 'abcdefghij')", "123456|abcdefghij");
        row("DECLARE @c VARCHAR = 'abc' SELECT @c", "a");
        row("SELECT 1.5 * 2.25", "3.375");
        row("SELECT Saldo * 3 FROM TbCaixa WHERE IdCaixa = 1", "31.50");
        row("SELECT Saldo / 3 FROM TbCaixa WHERE IdCaixa = 1", "3.500000");
        row("SELECT '1' + 1", "2");
        row("SELECT 'a' + 'b'", "ab");
        row("SELECT NomeCaixa + ' - ' + NomeCantina FROM TbCaixa c JOIN TbCantina t ON t.IdCantina = "
            "c.IdCantina WHERE IdCaixa = 2",
            "Caixa 2 - Anexo");
        row("SELECT Codigo + '|' FROM TbCaixa WHERE IdCaixa = 1", "C01|");
        row("SELECT LEN('abc   ')", "3");
        row("SELECT CHARINDEX('CA', 'abcabc', 2)", "3");
        row("SELECT REPLACE('João e JOÃO', 'joão', 'X')", "X e X");
        row("SELECT UPPER(N'ação')", "AÇÃO");
        row("SELECT LOWER('ÁGUA')", "água");
        row("SELECT LTRIM(RTRIM('  x  ')) + '|'", "x|");
        row("SELECT SUBSTRING('abcdef', 0, 3)", "ab");
        row("SELECT RIGHT('abcdef', 2) + LEFT('xyz', 1)", "efx");
        row("SELECT ISNULL(NULL, 'n')", "n");
        row("SELECT IIF(2 > 1, 'sim', 'não')", "sim");
        row("DECLARE @t TABLE (Id INT NOT NULL PRIMARY KEY, Valor DECIMAL(12,2)) INSERT INTO @t VALUES (1, "
            "2.5), (2, 3) "
            "UPDATE @t SET Valor = Valor * 2 WHERE Id = 2 DELETE FROM @t WHERE Id = 1 "
            "SELECT SUM(x.Valor) FROM @t x JOIN TbCaixa c ON c.IdCaixa = x.Id",
            "6.00");
        row("DECLARE @t TABLE (a INT) SELECT ISNULL(OBJECT_ID('tempdb..#t'), 0)", "0");
        row("DECLARE @i INT = 0, @t INT = 0 WHILE @i < 3 BEGIN DECLARE @k INT = 10 SET @t = @t + @k + @i SET "
            "@i = @i + 1 END "
            "SELECT @t",
            "33");
        row("WITH c (Nome, Total) AS (SELECT t.NomeCantina, SUM(x.Saldo) FROM TbCantina t JOIN TbCaixa x ON "
            "x.IdCantina = "
            "t.IdCantina GROUP BY t.NomeCantina) SELECT TOP 1 Nome + ':' + CAST(Total AS VARCHAR(20)) FROM c "
            "ORDER BY Total DESC",
            "Central:10.50");
        row("WITH n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) SELECT SUM(i) FROM n", "55");
        row("ALTER TABLE TbCantina ADD StAtiva BIT NOT NULL CONSTRAINT DF_TbCantina_StAtiva DEFAULT (1) "
            "SELECT COUNT(*) FROM TbCantina WHERE StAtiva = 1",
            "2");
        row("ALTER TABLE TbCantina ADD Sigla CHAR(2) NULL ALTER TABLE TbCantina ADD CONSTRAINT "
            "DF_TbCantina_Sigla DEFAULT ('XX') "
            "FOR Sigla INSERT INTO TbCantina (IdCantina, NomeCantina) VALUES (5, 'Nova') "
            "SELECT Sigla FROM TbCantina WHERE IdCantina = 5",
            "XX");
        row("SELECT IdCaixa, NomeCaixa INTO #Copia FROM TbCaixa SELECT COUNT(*) FROM #Copia", "2");
        row("DECLARE @m VARCHAR(100) BEGIN TRY SELECT 1 / 0 END TRY BEGIN CATCH SET @m = ERROR_MESSAGE() END "
            "CATCH SELECT @m",
            "Divide by zero error encountered.");
        row("DECLARE @n INT = 0 WHILE 1 = 1 BEGIN SET @n = @n + 1 IF @n >= 5 BREAK END SELECT @n", "5");
        row("SET IDENTITY_INSERT TbCaixaMovimentacao ON INSERT INTO TbCaixaMovimentacao "
            "(IdCaixaMovimentacao, IdCaixa, Valor) "
            "VALUES (10, 1, 1) SET IDENTITY_INSERT TbCaixaMovimentacao OFF INSERT INTO TbCaixaMovimentacao "
            "(IdCaixa, Valor) "
            "VALUES (1, 2) SELECT SCOPE_IDENTITY()",
            "11");
        row("SELECT COALESCE(NULL, NULL, 3)", "3");
        row("SELECT CASE WHEN 1 = 2 THEN 'a' WHEN 2 = 2 THEN 'b' END", "b");
        row("SELECT CASE 2 WHEN 1 THEN 'um' WHEN 2 THEN 'dois' ELSE 'outro' END", "dois");
        row("SELECT CONVERT(VARCHAR(10), CAST('2024-02-29 13:14:15.678' AS DATETIME), 103)", "29/02/2024");
        row("SELECT CONVERT(VARCHAR(8), CAST('2024-02-29' AS DATETIME), 112)", "20240229");
        row("SELECT CONVERT(VARCHAR(19), CAST('20240229 13:14:15' AS DATETIME), 120)", "2024-02-29 13:14:15");
        // DATETIME keeps time in 1/300 s: .678 is stored as .677
        row("SELECT CAST('2024-02-29 13:14:15.678' AS DATETIME)", "2024-02-29 13:14:15.677");
        row("SET DATEFORMAT dmy SELECT CAST('05/01/2024' AS DATETIME)", "2024-01-05 00:00:00.000");
        row("SELECT CAST('01/05/2024' AS DATETIME)", "2024-01-05 00:00:00.000");
        row("SELECT CONVERT(DATETIME, '31/12/2025', 103)", "2025-12-31 00:00:00.000");
        row("DECLARE @t VARCHAR(10) = '31/12/2025' SELECT CONVERT(DATETIME, @t, 103)",
            "2025-12-31 00:00:00.000");
        row("SET DATEFORMAT dmy SELECT CAST('2025-31-12' AS DATETIME)", "2025-12-31 00:00:00.000");
        row("SELECT DATEADD(month, 1, '2024-01-31')", "2024-02-29 00:00:00.000");
        row("SELECT DATEDIFF(day, '2024-01-01', '2024-03-01')", "60");
        row("SELECT DATEDIFF(month, '2024-01-31', '2024-02-01')", "1");
        row("SELECT DATEPART(weekday, '2024-01-07')", "1");
        row("SELECT YEAR(GETDATE()) * 10000 + MONTH(GETDATE()) * 100 + DAY(GETDATE())", "20260302");
        row("SELECT GETDATE()", "2026-03-02 09:15:30.250");
        row("SELECT TOP 1 NomeCaixa FROM TbCaixa ORDER BY NomeCaixa DESC", "Caixa 2");
        row("SELECT Total = COUNT(*) FROM TbCaixa", "2");
        row("SELECT COUNT(*) FROM TbCaixa WHERE IdCantina IN (SELECT IdCantina FROM TbCantina WHERE "
            "NomeCantina LIKE 'cen%')",
            "1");
        row("SELECT COUNT(*) FROM TbCantina t WHERE EXISTS (SELECT 1 FROM TbCaixa c WHERE c.IdCantina = "
            "t.IdCantina)",
            "2");
        row("SELECT SUM(Saldo) FROM TbCaixa GROUP BY IdCantina HAVING SUM(Saldo) > 1", "10.50");
        row("SELECT MAX(x) FROM (SELECT IdCaixa AS x FROM TbCaixa UNION SELECT 7) d", "7");
        row("SELECT ISNULL(MAX(IdCaixa), 0) + 1 FROM TbCaixa", "3");
        row("SELECT (SELECT NomeCaixa FROM TbCaixa WHERE IdCaixa = 2)", "Caixa 2");
        row("SELECT ISNULL((SELECT NomeCaixa FROM TbCaixa WHERE IdCaixa = 9), '-')", "-");
        row("SELECT c.NomeCantina FROM TbCantina c WHERE (SELECT x.Saldo FROM TbCaixa x WHERE x.IdCantina = "
            "c.IdCantina) > 1",
            "Central");
        row("SELECT YEAR(Abertura), COUNT(*) FROM TbCaixa GROUP BY YEAR(Abertura)", "NULL");
        row("SELECT t.NomeCantina + ':', COUNT(*) FROM TbCantina t JOIN TbCaixa c ON c.IdCantina = "
            "t.IdCantina "
            "WHERE t.IdCantina = 1 GROUP BY t.NomeCantina",
            "Central:");
        row("DECLARE @v VARCHAR(3) SET @v = 'abcdef' SELECT @v", "abc");
        row("DECLARE @n INT = 1 WHILE @n < 100 SET @n = @n * 2 SELECT @n", "128");
        row("DECLARE @s DECIMAL(12,2) SELECT @s = SUM(Saldo) FROM TbCaixa SELECT @s", "10.50");
        row("DECLARE @i INT IF 1 = 1 SET @i = 1 ELSE SET @i = 2 SELECT @i", "1");
        row("SELECT OBJECT_ID('TbCaixa') - OBJECT_ID('dbo.TbCaixa')", "0");
        row("SELECT ISNULL(OBJECT_ID('tempdb..#Nada'), -1)", "-1");
        row("CREATE TABLE #x (a INT) SELECT CASE WHEN OBJECT_ID('tempdb..#x') IS NULL THEN 0 ELSE 1 END",
            "1");
        row("SELECT 1 SELECT @@ROWCOUNT", "1");
        row("BEGIN TRAN BEGIN TRAN SELECT @@TRANCOUNT", "2");
        row("SET QUOTED_IDENTIFIER OFF SELECT \"texto\"", "texto");
        row("SET CONCAT_NULL_YIELDS_NULL OFF SELECT 'a' + NULL", "a");
        row("SELECT 'a' + NULL", "NULL");
        row("SET LANGUAGE Portuguese SELECT CAST('13/01/2024' AS DATETIME)", "2024-01-13 00:00:00.000");
        row("INSERT INTO TbCaixaMovimentacao (IdCaixa, Valor) VALUES (1, 5) SELECT SCOPE_IDENTITY()", "1");
        row("UPDATE c SET Saldo = c.Saldo + 1 FROM TbCaixa c JOIN TbCantina t ON t.IdCantina = c.IdCantina "
            "WHERE t.NomeCantina = 'Central' SELECT Saldo FROM TbCaixa WHERE IdCaixa = 1",
            "11.50");
        row("DELETE c FROM TbCaixa c JOIN TbCantina t ON t.IdCantina = c.IdCantina WHERE t.IdCantina = 2 "
            "SELECT COUNT(*) FROM TbCaixa",
            "1");
        row("DELETE TbCaixa WHERE IdCaixa = 2 SELECT @@ROWCOUNT", "1");
        row("INSERT INTO TbCaixa (IdCaixa, IdCantina, NomeCaixa) SELECT 3, IdCantina, 'Novo' FROM TbCantina "
            "WHERE IdCantina = 2 "
            "SELECT Saldo FROM TbCaixa WHERE IdCaixa = 3",
            "0.00");
        // NextId as the client expands it
        row("SELECT ISNULL(MAX(IdCantina), 0) + 1 AS NextId FROM TbCantina WITH (NOLOCK)", "3");
        // collation
        row("SELECT CASE WHEN 'vda' = 'VDA' THEN 1 ELSE 0 END", "1");
        row("SELECT CASE WHEN 'a' = 'á' THEN 1 ELSE 0 END", "0");
        row("SELECT CASE WHEN 'abc' = 'abc   ' THEN 1 ELSE 0 END", "1");
        row("SELECT CASE WHEN N'JOÃO' LIKE N'joão%' THEN 1 ELSE 0 END", "1");
        row("SELECT CASE WHEN 'Ação' LIKE '%ÇÃ%' THEN 1 ELSE 0 END", "1");
        row("SELECT CASE WHEN 'abc' LIKE 'a[a-c]_' THEN 1 ELSE 0 END", "1");
        row("SELECT CASE WHEN '10%' LIKE '10!%' ESCAPE '!' THEN 1 ELSE 0 END", "1");
        row("SELECT COUNT(*) FROM TbCantina WHERE NomeCantina = 'CENTRAL'", "1");
        row("SELECT TOP 1 n FROM (SELECT 'b' AS n UNION ALL SELECT 'A' UNION ALL SELECT 'á') x ORDER BY n",
            "A");
        row("SELECT TOP 1 n FROM (SELECT 'b' AS n UNION ALL SELECT 'á') x ORDER BY n", "á");
        // text holding %1 or %2 stays text
        row("SELECT CAST(NomeCaixa + ' %1 %2' AS VARCHAR(12)) FROM TbCaixa WHERE IdCaixa = 1",
            "Caixa 1 %1 %");
        row("SELECT DATALENGTH(0x00FF10)", "3");
        row("SELECT CASE WHEN 0x0a1 = 0x00A1 THEN 1 ELSE 0 END", "1");
        row("SELECT DATALENGTH(0x)", "0");
    }

    void statements()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        try {
            QCOMPARE(show(scalar(sql)), expected);
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(QStringLiteral("Msg %1: %2").arg(e.number()).arg(e.message())));
        }
    }

    // Deep nesting and long operator chains: parsed and run up to a limit, refused past it, never a crash.
    void nesting_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        const auto nested = [](int n) {
            return QStringLiteral("SELECT ") + QString(n, QLatin1Char('(')) + QStringLiteral("1") +
                   QString(n, QLatin1Char(')'));
        };
        QTest::newRow("100 parentheses") << nested(100) << 0;
        QTest::newRow("100000 parentheses") << nested(100000) << 191;
        QStringList terms(2500, QStringLiteral("1"));
        QTest::newRow("2500 terms") << QStringLiteral("SELECT ") + terms.join(QLatin1Char('+')) << 0;
        terms = QStringList(200000, QStringLiteral("1"));
        QTest::newRow("200000 terms") << QStringLiteral("SELECT ") + terms.join(QLatin1Char('+')) << 191;
        QTest::newRow("200000 NOTs")
            << QStringLiteral("SELECT 1 WHERE ") +
                   QString(200000 / 4, QLatin1Char('N')).replace(QLatin1Char('N'), QStringLiteral("NOT ")) +
                   QStringLiteral("1 = 1")
            << 191;
        QTest::newRow("200000 minus signs")
            << QStringLiteral("SELECT ") + QString(200000, QLatin1Char('~')) + QStringLiteral("1") << 191;
        QStringList ifs(100000, QStringLiteral("IF 1 = 1"));
        QTest::newRow("100000 nested IFs") << ifs.join(QLatin1Char(' ')) + QStringLiteral(" SELECT 1") << 191;
    }

    // A NUL character inside a literal stays part of the text.
    // LIKE on plain ASCII texts takes a shortcut; it must answer as the general matcher does.
    void likeOnAsciiAgreesWithTheMatcher()
    {
        const char *cases[][2] = {
            {"abcabd", "%ab_"},  {"abcabd", "%abc"},   {"ABC", "a_c"},      {"ab  ", "ab"},
            {"ab", "ab "},       {"", ""},             {"", "%"},           {"a", ""},
            {"mississippi", "%ss%ss%pi"}, {"mississippi", "m%s_s%i_"}, {"ana maria", "ana%maria%"},
            {"Ana Silva Lima", "ana%sil%"}, {"250017", "2500%"}, {"25001", "250017%"}, {"a b", "a_b"},
            {"abc", "%%c"},      {"abc", "_"},         {"x  y", "x%y "},    {"100", "1_0_"},
        };
        for (const auto &c : cases) {
            const QString value = QString::fromLatin1(c[0]), pattern = QString::fromLatin1(c[1]);
            const tsql::ExecResult r = m_session->execute(
                QStringLiteral("SELECT CASE WHEN ? LIKE ? THEN 1 ELSE 0 END"), {value, pattern});
            QCOMPARE(r.resultSets[0].rows[0][0].toInt() == 1, tsql::likeMatch(value, pattern));
        }
    }

    // Latin texts are compared and matched by per-character keys; they must answer as the general rules:
    // letters without accents and case first, then the accents, trailing blanks never counting.
    void latinTextsAgreeWithTheGeneralRules()
    {
        const QStringList words = {
            QStringLiteral("Pão"),      QStringLiteral("pao"),     QStringLiteral("PÃO"),   QStringLiteral("paó"),
            QStringLiteral("Pão  "),    QStringLiteral("Pa\u0303o"), QStringLiteral("Água"), QStringLiteral("agua"),
            QStringLiteral("straße"),   QStringLiteral("strasse"), QStringLiteral("Øre"),   QStringLiteral("ore"),
            QStringLiteral("æble"),     QStringLiteral("İzmir"),   QStringLiteral("izmir"), QStringLiteral("Ωmega"),
            QStringLiteral("ǅemal"),    QStringLiteral("ǆemal"),   QStringLiteral(""),      QStringLiteral("Pa"),
            QStringLiteral("pá"),       QStringLiteral("Ação"),    QStringLiteral("acao"),  QStringLiteral("ÇÃO")};
        auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
        auto trimmed = [](QString t) {
            while (t.endsWith(QLatin1Char(' ')))
                t.chop(1);
            return t;
        };
        auto reference = [&](const QString &a, const QString &b, tsql::Collation c) {
            const QString ta = trimmed(a), tb = trimmed(b);
            int r = sign(QString::compare(tsql::collationKey(ta, tsql::Collation::CiAi),
                                          tsql::collationKey(tb, tsql::Collation::CiAi)));
            if (r == 0 && c != tsql::Collation::CiAi)
                r = sign(QString::compare(tsql::collationKey(ta, tsql::Collation::CiAs),
                                          tsql::collationKey(tb, tsql::Collation::CiAs)));
            if (r == 0 && c == tsql::Collation::CsAs) {
                const QString na = tsql::collationKey(ta, c), nb = tsql::collationKey(tb, c);
                for (int i = 0; r == 0 && i < std::min(na.size(), nb.size()); ++i)
                    if (na[i] != nb[i])
                        r = na[i].isLower() ? -1 : 1;
            }
            return r;
        };
        const struct
        {
            const char *clause;
            tsql::Collation collation;
        } collations[] = {{"", tsql::Collation::CiAs},
                          {" COLLATE Latin1_General_CI_AI", tsql::Collation::CiAi},
                          {" COLLATE Latin1_General_CS_AS", tsql::Collation::CsAs}};
        for (const auto &k : collations) {
            const QString sql = QStringLiteral("SELECT CASE WHEN ?%1 = ? THEN 0 WHEN ?%1 < ? THEN -1 ELSE 1 END")
                                    .arg(QLatin1String(k.clause));
            for (const QString &a : words)
                for (const QString &b : words) {
                    const int got = m_session->execute(sql, {a, b, a, b}).resultSets[0].rows[0][0].toInt();
                    QVERIFY2(got == reference(a, b, k.collation),
                             qPrintable(QStringLiteral("%1 %2 %3").arg(a, b, QLatin1String(k.clause))));
                }
        }
        // LIKE, and a column's LIKE with a fixed start (which an index range narrows first)
        m_session->execute(QStringLiteral("CREATE TABLE TbPalavra (Id INT IDENTITY PRIMARY KEY, Nome NVARCHAR(20))\n"
                                          "CREATE INDEX IX_TbPalavra_Nome ON TbPalavra (Nome)"));
        for (const QString &w : words)
            m_session->execute(QStringLiteral("INSERT INTO TbPalavra (Nome) VALUES (?)"), {w});
        const QStringList patterns = {
            QStringLiteral("pa%"),  QStringLiteral("PÃ%"),  QStringLiteral("pã_"),  QStringLiteral("%ão"),
            QStringLiteral("á%"),   QStringLiteral("str%e"), QStringLiteral("stra_e"), QStringLiteral("ø%"),
            QStringLiteral("Æ%"),   QStringLiteral("i%"),   QStringLiteral("ǆ%"),    QStringLiteral("%ÇÃ%"),
            QStringLiteral("Pão "), QStringLiteral("Pa"),   QStringLiteral("pa\u0303%")};
        for (const QString &pattern : patterns) {
            int expected = 0;
            for (const QString &w : words) {
                const bool match = tsql::likeMatch(w, pattern);
                expected += match;
                const int got = m_session->execute(QStringLiteral("SELECT CASE WHEN ? LIKE ? THEN 1 ELSE 0 END"),
                                                   {w, pattern})
                                    .resultSets[0].rows[0][0].toInt();
                QVERIFY2(got == int(match), qPrintable(w + QLatin1Char(' ') + pattern));
            }
            const QString literal = QString(pattern).replace(QLatin1Char('\''), QLatin1String("''"));
            const int got = m_session
                                ->execute(QStringLiteral("SELECT COUNT(*) FROM TbPalavra WHERE Nome LIKE N'%1'")
                                              .arg(literal))
                                .resultSets[0].rows[0][0].toInt();
            QVERIFY2(got == expected, qPrintable(pattern));
        }
    }

    void nulInLiteral()
    {
        const QString nul(QChar(0));
        try {
            const tsql::ExecResult r =
                m_session->execute(QStringLiteral("SELECT LEN('a") + nul + QStringLiteral("b'), 'x") + nul +
                                   QStringLiteral("' + NomeCaixa FROM TbCaixa WHERE IdCaixa = 1"));
            QCOMPARE(r.resultSets[0].rows[0][0].toInt(), 3);
            QCOMPARE(r.resultSets[0].rows[0][1].toString(),
                     QStringLiteral("x") + nul + QStringLiteral("Caixa 1"));
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    void nesting()
    {
        QFETCH(QString, sql);
        QFETCH(int, number);
        int got = 0;
        try {
            m_session->execute(sql);
        } catch (const tsql::Error &e) {
            got = e.number();
        }
        QCOMPARE(got, number);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        auto row = [](const char *sql, int number, const char *message) {
            QTest::newRow(sql) << QString::fromUtf8(sql) << number << QString::fromUtf8(message);
        };
        row("SELECT 1 LIMIT 1", 102, "Incorrect syntax near '1'.");
        row("SELECT 'a' || 'b'", 102, "Incorrect syntax near '|'.");
        row("SELECT 1 AS x FROM TbCaixa WHERE 1 = 1 ORDER BY x OFFSET", 102,
            "Incorrect syntax near 'OFFSET'.");
        row("SELECT 1\nGO", 102, "Incorrect syntax near 'GO'.");
        row("SELECT IFNULL(1, 2)", 195, "'IFNULL' is not a recognized built-in function name.");
        row("SELECT strftime('%Y', GETDATE())", 195,
            "'strftime' is not a recognized built-in function name.");
        row("INSERT OR REPLACE INTO TbCantina VALUES (1, 'x')", 102, "Incorrect syntax near 'OR'.");
        row("CREATE TABLE IF NOT EXISTS TbX (a INT)", 102, "Incorrect syntax near 'IF'.");
        row("CREATE TABLE TbX (a INTEGER PRIMARY KEY AUTOINCREMENT)", 102,
            "Incorrect syntax near 'AUTOINCREMENT'.");
        row("SELECT 1 WHERE 1 == 1", 102, "Incorrect syntax near '='.");
        row("SELECT `a`", 102, "Incorrect syntax near '`'.");
        row("PRAGMA table_info(TbCaixa)", 102, "Incorrect syntax near 'PRAGMA'.");
        row("SELECT NomeCaixa FROM TbCaixa WHERE NomeCaixa GLOB 'C*'", 102, "Incorrect syntax near 'GLOB'.");
        row("DELETE FROM TbCaixa RETURNING IdCaixa", 102, "Incorrect syntax near 'RETURNING'.");
        row("SELECT 0x1G", 102, "Incorrect syntax near '0x1G'.");
        row("CREATE TABLE TbX (a INT CONSTRAINT PK_TbCaixa PRIMARY KEY)", 2714,
            "There is already an object named 'PK_TbCaixa' in the database.");
        row("CREATE TABLE TbX (a INT CONSTRAINT FK_TbCaixa_TbCantina REFERENCES TbCantina (IdCantina))", 2714,
            "There is already an object named 'FK_TbCaixa_TbCantina' in the database.");
        row("CREATE TABLE TbX (a INT CONSTRAINT CK_X CHECK (a > 0), b INT CONSTRAINT CK_X CHECK (b > 0))",
            2714, "There is already an object named 'CK_X' in the database.");
        row("SELECT * FROM TbNada", 208, "Invalid object name 'TbNada'.");
        row("SELECT Nada FROM TbCaixa", 207, "Invalid column name 'Nada'.");
        row("SELECT IdCantina FROM TbCaixa c JOIN TbCantina t ON t.IdCantina = c.IdCantina", 209,
            "Ambiguous column name 'IdCantina'.");
        row("SELECT @nada", 137, "Must declare the scalar variable \"@nada\".");
        row("INSERT INTO TbCantina (IdCantina, NomeCantina) VALUES (1, 'Outra')", 2627,
            "Violation of PRIMARY KEY constraint 'PK_TbCantina'. Cannot insert duplicate key in object "
            "'dbo.TbCantina'.");
        row("INSERT INTO TbCantina (IdCantina, NomeCantina) VALUES (3, 'central')", 2627,
            "Violation of UNIQUE KEY constraint 'UQ_TbCantina_NomeCantina'. Cannot insert duplicate key in "
            "object 'dbo.TbCantina'.");
        row("UPDATE TbCaixa SET Codigo = 'C01' WHERE IdCaixa = 2", 2601,
            "Cannot insert duplicate key row in object 'dbo.TbCaixa' with unique index 'IX_TbCaixa_Codigo'.");
        row("INSERT INTO TbCaixa (IdCaixa, IdCantina, NomeCaixa) VALUES (9, 99, 'x')", 547,
            "The INSERT statement conflicted with the FOREIGN KEY constraint \"FK_TbCaixa_TbCantina\". The "
            "conflict occurred in database \"%DB%\", table \"dbo.TbCantina\", column 'IdCantina'.");
        row("UPDATE TbCaixa SET IdCantina = 99 WHERE IdCaixa = 1", 547,
            "The UPDATE statement conflicted with the FOREIGN KEY constraint \"FK_TbCaixa_TbCantina\". The "
            "conflict occurred in database \"%DB%\", table \"dbo.TbCantina\", column 'IdCantina'.");
        row("DELETE FROM TbCantina WHERE IdCantina = 1", 547,
            "The DELETE statement conflicted with the REFERENCE constraint \"FK_TbCaixa_TbCantina\". The "
            "conflict occurred in database \"%DB%\", table \"dbo.TbCaixa\", column 'IdCantina'.");
        row("UPDATE TbCaixa SET Saldo = -1 WHERE IdCaixa = 1", 547,
            "The UPDATE statement conflicted with the CHECK constraint \"CK_TbCaixa_Saldo\". The conflict "
            "occurred in database \"%DB%\", table \"dbo.TbCaixa\".");
        row("INSERT INTO TbCaixa (IdCaixa, IdCantina) VALUES (5, 1)", 515,
            "Cannot insert the value NULL into column 'NomeCaixa', table '%DB%.dbo.TbCaixa'; column does not "
            "allow nulls. INSERT fails.");
        row("INSERT INTO TbCaixa (IdCaixa, IdCantina, NomeCaixa) VALUES (5, 1, 'nome longo demais')", 8152,
            "String or binary data would be truncated.");
        row("SELECT CAST('abc' AS INT)", 245,
            "Conversion failed when converting the varchar value 'abc' to data type int.");
        row("SELECT CAST('abc' AS DATETIME)", 241,
            "Conversion failed when converting date and/or time from character string.");
        row("SELECT CAST('x' AS DECIMAL(12,2))", 8114, "Error converting data type varchar to numeric.");
        row("SELECT CAST(123456 AS DECIMAL(5,2))", 8115,
            "Arithmetic overflow error converting int to data type numeric.");
        row("UPDATE TbCaixa SET Saldo = 9999999999.99 * 10", 8115,
            "Arithmetic overflow error converting numeric to data type numeric.");
        row("SELECT 1 / 0", 8134, "Divide by zero error encountered.");
        row("CREATE VIEW VwCaixaOrdem AS SELECT NomeCaixa FROM TbCaixa ORDER BY NomeCaixa", 1033,
            "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, and "
            "common table expressions, unless TOP, OFFSET or FOR XML is also specified.");
        row("DECLARE @n VARCHAR(30) SET @n = (SELECT NomeCaixa FROM TbCaixa) SELECT @n", 512,
            "Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, <, "
            "<= , >, >= or when the subquery is used as an expression.");
        row("DECLARE @i INT = 2147483647 SELECT @i + 1", 8115,
            "Arithmetic overflow error converting expression to data type int.");
        row("DECLARE @d DECIMAL(12,2) = 1 SELECT @d / 0", 8134, "Divide by zero error encountered.");
        row("INSERT INTO TbCaixaMovimentacao (IdCaixaMovimentacao, IdCaixa, Valor) VALUES (1, 1, 1)", 544,
            "Cannot insert explicit value for identity column in table 'TbCaixaMovimentacao' when "
            "IDENTITY_INSERT is set to OFF.");
        row("RAISERROR('Saldo insuficiente: %s', 16, 1, 'Caixa 1')", 50000, "Saldo insuficiente: Caixa 1");
        row("SELECT IdCantina, NomeCaixa, COUNT(*) FROM TbCaixa GROUP BY IdCantina", 8120,
            "Column 'TbCaixa.NomeCaixa' is invalid in the select list because it is not contained in either "
            "an aggregate function or the GROUP BY clause.");
        row("SELECT c.NomeCaixa, SUM(Saldo) FROM TbCaixa c", 8120,
            "Column 'c.NomeCaixa' is invalid in the select list because it is not contained in either an "
            "aggregate function or the GROUP BY clause.");
        row("COMMIT", 3902, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
        row("SELECT * FROM __tsql_logins", 208, "Invalid object name '__tsql_logins'.");
    }

    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(int, number);
        QFETCH(QString, message);
        message.replace(QLatin1String("%DB%"), QFileInfo(m_session->fileName()).completeBaseName());
        try {
            m_session->execute(sql);
            QFAIL("no error");
        } catch (const tsql::Error &e) {
            QCOMPARE(e.message(), message);
            QCOMPARE(e.number(), number);
        }
    }

    void parametersBindByPosition()
    {
        const tsql::ExecResult r = m_session->execute(
            QStringLiteral("SELECT NomeCaixa, Saldo, Abertura FROM TbCaixa WHERE IdCaixa = ? AND Saldo >= ?"),
            {1, QVariant::fromValue(Decimal(1050, 2))});
        QCOMPARE(r.resultSets.size(), 1);
        const tsql::ResultSet &rs = r.resultSets[0];
        QCOMPARE(rs.rows.size(), 1);
        QCOMPARE(rs.columns[1].type, tsql::Type::Decimal);
        QCOMPARE(rs.columns[1].scale, 2);
        QCOMPARE(rs.rows[0][1].value<Decimal>(), Decimal(1050, 2));
        QCOMPARE(rs.columns[0].size, 10);
        QVERIFY(!rs.columns[0].nullable);

        // .677 is a DATETIME value (1/300 s): it comes back unchanged
        const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5, 677));
        m_session->execute(QStringLiteral("UPDATE TbCaixa SET Abertura = ?, Saldo = ? WHERE IdCaixa = ?"),
                           {when, QVariant::fromValue(Decimal::fromMoney(123456)), 2});
        const tsql::ExecResult back =
            m_session->execute(QStringLiteral("SELECT Abertura, Saldo FROM TbCaixa WHERE IdCaixa = 2"));
        QCOMPARE(back.resultSets[0].rows[0][0].toDateTime(), when);
        QCOMPARE(back.resultSets[0].rows[0][1].value<Decimal>().toMoney(),
                 qint64(123500)); // 12.3456 kept at 2 places
        QCOMPARE(back.resultSets[0].rows[0][1].toString(), QStringLiteral("12.35"));
    }

    void moneyIsExact()
    {
        m_session->execute(
            QStringLiteral("CREATE TABLE #V (Valor DECIMAL(12,2) NOT NULL) INSERT INTO #V VALUES (0.10)"));
        for (int i = 0; i < 20; ++i)
            m_session->execute(QStringLiteral("INSERT INTO #V SELECT Valor FROM #V"));
        m_session->execute(QStringLiteral("DELETE TOP (48576) FROM #V"));
        QCOMPARE(show(scalar(QStringLiteral("SELECT COUNT(*) FROM #V"))), QStringLiteral("1000000"));
        QCOMPARE(show(scalar(QStringLiteral("SELECT SUM(Valor) FROM #V"))), QStringLiteral("100000.00"));
        // Balances at the cent boundary.
        QCOMPARE(show(scalar(QStringLiteral(
                     "DECLARE @saldo DECIMAL(12,2) = 0.30, @preco DECIMAL(12,2) = 0.10 "
                     "SELECT CASE WHEN @saldo - @preco - @preco - @preco >= 0 THEN 'ok' ELSE 'falta' END"))),
                 QStringLiteral("ok"));
        QCOMPARE(show(scalar(QStringLiteral("SELECT CASE WHEN 0.1 + 0.2 = 0.3 THEN 1 ELSE 0 END"))),
                 QStringLiteral("1"));
        QCOMPARE(show(scalar(QStringLiteral("SELECT CASE WHEN 0.30 - 0.01 < 0.30 THEN 1 ELSE 0 END"))),
                 QStringLiteral("1"));
        QCOMPARE(show(scalar(
                     QStringLiteral("SELECT CAST(0.125 AS DECIMAL(12,2)) + CAST(0.005 AS DECIMAL(12,2))"))),
                 QStringLiteral("0.14"));
    }

    void loginIsChecked()
    {
        const QString file = m_session->fileName();
        m_session.reset();
        try {
            Session::open(file, QStringLiteral("valtrix"), QStringLiteral("errada"));
            QFAIL("opened with a wrong password");
        } catch (const tsql::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Login failed for user 'valtrix'."));
            QCOMPARE(e.number(), 18456);
        }
        try {
            Session::open(file, QStringLiteral("outro"), QStringLiteral("segredo"));
            QFAIL("opened with an unknown login");
        } catch (const tsql::Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Login failed for user 'outro'."));
        }
        m_session = Session::open(file, QStringLiteral("VALTRIX"), QStringLiteral("segredo"));
        QCOMPARE(show(scalar(QStringLiteral("SELECT COUNT(*) FROM TbCaixa"))), QStringLiteral("2"));
    }

    void connectionsShareCommittedRowsOnly()
    {
        auto other =
            Session::open(m_session->fileName(), QStringLiteral("valtrix"), QStringLiteral("segredo"));
        m_session->execute(QStringLiteral("CREATE TABLE #Minha (a INT)"));
        // temporary tables are per connection
        QCOMPARE(show(other->execute(QStringLiteral("SELECT ISNULL(OBJECT_ID('tempdb..#Minha'), 0)"))
                          .resultSets[0]
                          .rows[0][0]),
                 QStringLiteral("0"));
        other->execute(QStringLiteral("CREATE TABLE #Minha (b VARCHAR(5))"));
        m_session->execute(
            QStringLiteral("BEGIN TRAN INSERT INTO TbCantina (IdCantina, NomeCantina) VALUES (3, 'Nova')"));
        QCOMPARE(
            show(other->execute(QStringLiteral("SELECT COUNT(*) FROM TbCantina")).resultSets[0].rows[0][0]),
            QStringLiteral("2"));
        // a writer waiting beyond the busy time-out
        other->setBusyTimeout(200);
        try {
            other->execute(QStringLiteral("UPDATE TbCantina SET NomeCantina = 'X' WHERE IdCantina = 2"));
            QFAIL("no time-out");
        } catch (const tsql::Error &e) {
            QVERIFY2(e.message().startsWith(QLatin1String("Timeout expired")), qPrintable(e.message()));
        }
        // temporary tables need no lock on the shared file
        other->execute(
            QStringLiteral("CREATE TABLE #Livre (a INT) INSERT INTO #Livre VALUES (1) DELETE #Livre "
                           "SELECT IdCantina INTO #Copia FROM TbCantina DROP TABLE #Copia"));
        m_session->execute(QStringLiteral("COMMIT"));
        QCOMPARE(
            show(other->execute(QStringLiteral("SELECT COUNT(*) FROM TbCantina")).resultSets[0].rows[0][0]),
            QStringLiteral("3"));
        m_session->execute(QStringLiteral("BEGIN TRAN DELETE FROM TbCaixa WHERE IdCaixa = 2 ROLLBACK"));
        QCOMPARE(
            show(other->execute(QStringLiteral("SELECT COUNT(*) FROM TbCaixa")).resultSets[0].rows[0][0]),
            QStringLiteral("2"));
        QCOMPARE(m_session->transactionCount(), 0);
    }

    void messagesAndTimeouts()
    {
        const tsql::ExecResult r =
            m_session->execute(QStringLiteral("PRINT 'olá' RAISERROR('aviso %d', 10, 1, 42) SELECT 1"));
        QCOMPARE(r.messages.size(), 2);
        QCOMPARE(r.messages[0].text, QStringLiteral("olá"));
        QCOMPARE(r.messages[1].text, QStringLiteral("aviso 42"));
        QCOMPARE(r.resultSets.size(), 1);

        m_session->setCommandTimeout(1);
        try {
            m_session->execute(QStringLiteral("DECLARE @n INT = 0 WHILE 1 = 1 SET @n = @n + 1"));
            QFAIL("no time-out");
        } catch (const tsql::Error &e) {
            QVERIFY(e.message().startsWith(QLatin1String("Timeout expired")));
        }
        m_session->setCommandTimeout(0);
        QCOMPARE(show(scalar(QStringLiteral("SELECT 2"))), QStringLiteral("2"));
    }

    void seesTablesCreatedByAnotherConnection()
    {
        auto other =
            Session::open(m_session->fileName(), QStringLiteral("valtrix"), QStringLiteral("segredo"));
        QCOMPARE(
            show(other->execute(QStringLiteral("SELECT COUNT(*) FROM TbCantina")).resultSets[0].rows[0][0]),
            QStringLiteral("2"));
        m_session->execute(QStringLiteral(
            "CREATE TABLE TbNova (Id INT NOT NULL PRIMARY KEY) INSERT INTO TbNova VALUES (7)"));
        QCOMPARE(show(other->execute(QStringLiteral("SELECT Id FROM TbNova")).resultSets[0].rows[0][0]),
                 QStringLiteral("7"));
        try {
            other->execute(QStringLiteral("SELECT * FROM TbNadaMesmo"));
            QFAIL("no error");
        } catch (const tsql::Error &e) {
            QCOMPARE(e.number(), 208);
        }
    }

    void rollbackUndoesSchemaChanges()
    {
        m_session->execute(QStringLiteral("BEGIN TRAN CREATE TABLE TbTemp (a INT) ROLLBACK"));
        try {
            m_session->execute(QStringLiteral("SELECT * FROM TbTemp"));
            QFAIL("table survived the rollback");
        } catch (const tsql::Error &e) {
            QCOMPARE(e.number(), 208);
        }
    }
};

VALTRIX_TEST(TestEngine)

#include "tst_Engine.moc"
