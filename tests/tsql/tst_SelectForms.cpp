#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

namespace {

const char kTabela[] = R"(CREATE TABLE T (id INT NOT NULL PRIMARY KEY, g CHAR(1) NOT NULL, v INT NOT NULL)
INSERT INTO T VALUES (1, 'a', 10), (2, 'a', 20), (3, 'b', 20), (4, 'b', 30), (5, 'c', 30)
GO
CREATE FUNCTION dbo.fnMaiores (@v INT)
RETURNS TABLE
AS
RETURN (SELECT id FROM T WHERE v > @v)
GO
)";

} // namespace

// OFFSET ... FETCH, TOP WITH TIES, window frames, CROSS APPLY and OUTER APPLY.
class TestSelectForms : public QObject
{
    Q_OBJECT

    testlib::SessoesDeCaso m_sessoes;
    std::unique_ptr<Session> m_s;

private slots:
    void init() { m_s = m_sessoes.nova(); }

    void select_data()
    {
        testlib::colunasDeCaso();
        const auto row = testlib::caso;
        row("offset and fetch", "SELECT id FROM T ORDER BY id OFFSET 1 ROWS FETCH NEXT 2 ROWS ONLY", "2;3");
        row("offset alone", "SELECT id FROM T ORDER BY id DESC OFFSET 3 ROW", "2;1");
        row("offset past the end", "SELECT id FROM T ORDER BY id OFFSET 10 ROWS", "");
        row("a page from variables",
            "DECLARE @pagina INT = 2, @tamanho INT = 2 "
            "SELECT id FROM T ORDER BY id OFFSET (@pagina - 1) * @tamanho ROWS FETCH FIRST @tamanho ROWS "
            "ONLY",
            "3;4");
        row("offset in a derived table",
            "SELECT COUNT(*) FROM (SELECT id FROM T ORDER BY id OFFSET 2 ROWS) x", "3");
        row("offset after union",
            "SELECT v FROM T UNION SELECT 5 ORDER BY v OFFSET 1 ROWS FETCH NEXT 2 ROWS ONLY", "10;20");
        row("negative offset", "SELECT id FROM T ORDER BY id OFFSET -1 ROWS", "erro 10742");
        row("no rows to fetch", "SELECT id FROM T ORDER BY id OFFSET 0 ROWS FETCH NEXT 0 ROWS ONLY",
            "erro 10744");
        row("no rows to fetch from a variable",
            "DECLARE @n INT = 0 SELECT id FROM T ORDER BY id OFFSET 0 ROWS FETCH NEXT @n ROWS ONLY",
            "erro 10744");
        row("top with offset", "SELECT TOP 1 id FROM T ORDER BY id OFFSET 1 ROWS", "erro 10741");
        row("offset without order by", "SELECT id FROM T OFFSET 1 ROWS", "erro 102");

        row("top with ties", "SELECT TOP (3) WITH TIES v FROM T ORDER BY v", "10;20;20");
        row("top with ties takes every tie",
            "SELECT COUNT(*) FROM (SELECT TOP (2) WITH TIES id FROM T ORDER BY v) x", "3");
        row("ties on every key", "SELECT TOP (1) WITH TIES v, id FROM T ORDER BY 1 DESC, 2", "30,4");
        row("ties by alias", "SELECT TOP (1) WITH TIES g AS grupo FROM T ORDER BY grupo DESC", "c");
        row("top with ties without order by", "SELECT TOP (1) WITH TIES id FROM T", "erro 1062");

        row("moving sum",
            "SELECT id, SUM(v) OVER (ORDER BY id ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM T ORDER BY "
            "id",
            "1,10;2,30;3,40;4,50;5,60");
        row("running total", "SELECT SUM(v) OVER (ORDER BY id ROWS UNBOUNDED PRECEDING) FROM T ORDER BY id",
            "10;30;50;80;110");
        row("running total per group",
            "SELECT SUM(v) OVER (PARTITION BY g ORDER BY id ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT "
            "ROW) "
            "FROM T ORDER BY id",
            "10;30;20;50;30");
        row("centred average of integers",
            "SELECT AVG(v) OVER (ORDER BY id ROWS BETWEEN 1 PRECEDING AND 1 FOLLOWING) FROM T ORDER BY id",
            "15;16;23;26;30");
        row("count to the end",
            "SELECT COUNT(*) OVER (ORDER BY id ROWS BETWEEN CURRENT ROW AND UNBOUNDED FOLLOWING) FROM T "
            "ORDER BY id",
            "5;4;3;2;1");
        row("average of the whole partition", "SELECT AVG(v) OVER (PARTITION BY g) FROM T ORDER BY id",
            "15;15;25;25;30");
        row("range with a default frame", "SELECT SUM(v) OVER (ORDER BY v) FROM T ORDER BY id",
            "10;50;50;110;110");
        row("frame on row_number", "SELECT ROW_NUMBER() OVER (ORDER BY id ROWS UNBOUNDED PRECEDING) FROM T",
            "erro 10752");
        row("frame without order by", "SELECT SUM(v) OVER (ROWS UNBOUNDED PRECEDING) FROM T", "erro 10756");
        row("range with an offset", "SELECT SUM(v) OVER (ORDER BY v RANGE 1 PRECEDING) FROM T", "erro 4194");
        row("distinct in a window", "SELECT COUNT(DISTINCT v) OVER (PARTITION BY g) FROM T", "erro 10759");

        row("cross apply with top",
            "SELECT d.g, x.id FROM (SELECT DISTINCT g FROM T) d "
            "CROSS APPLY (SELECT TOP 1 id FROM T WHERE T.g = d.g ORDER BY v DESC, id) x ORDER BY d.g",
            "a,2;b,4;c,5");
        row("outer apply keeps the rows on its left",
            "SELECT t.id, x.n FROM T t OUTER APPLY (SELECT u.id AS n FROM T u WHERE u.id = t.id + 4) x ORDER "
            "BY t.id",
            "1,5;2,NULL;3,NULL;4,NULL;5,NULL");
        row("cross apply drops them",
            "SELECT t.id, x.n FROM T t CROSS APPLY (SELECT u.id AS n FROM T u WHERE u.id = t.id + 4) x",
            "1,5");
        row("cross apply of an inline function",
            "SELECT t.id, COUNT(f.id) FROM T t CROSS APPLY dbo.fnMaiores(t.v) f GROUP BY t.id ORDER BY t.id",
            "1,4;2,2;3,2");
        row("an inline function's names do not hide the caller's",
            "SELECT t.id, (SELECT COUNT(*) FROM dbo.fnMaiores(t.v)) FROM T t ORDER BY t.id",
            "1,4;2,2;3,2;4,0;5,0");
        row("apply keeps the types",
            "SELECT x.s, x.f, CONVERT(VARCHAR(10), x.d, 23), x.t FROM T t CROSS APPLY (SELECT t.v * 1.5 AS "
            "s, "
            "CAST(0.1 AS FLOAT) + t.v AS f, DATEADD(day, t.id, '2024-01-01') AS d, t.g + 'z' AS t) x "
            "WHERE t.id = 1",
            "15.0,10.1,2024-01-02,az");
        row("apply of an aggregate",
            "SELECT t.id, x.total FROM T t OUTER APPLY (SELECT SUM(u.v) AS total FROM T u WHERE u.g = t.g) x "
            "WHERE t.id IN (1, 5) ORDER BY t.id",
            "1,30;5,30");
        row("apply then join",
            "SELECT COUNT(*) FROM T t CROSS APPLY (SELECT TOP 2 id FROM T u WHERE u.v >= t.v ORDER BY id) x "
            "JOIN T w ON w.id = x.id",
            "10");
        row("apply of a table", "SELECT COUNT(*) FROM T a CROSS APPLY T b", "25");
        row("apply needs a column name", "SELECT * FROM T t CROSS APPLY (SELECT t.v + 1) x", "erro 8155");
    }

    void select()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, QString::fromUtf8(kTabela) + script), expected);
    }
};

VALTRIX_TEST(TestSelectForms)
#include "tst_SelectForms.moc"
