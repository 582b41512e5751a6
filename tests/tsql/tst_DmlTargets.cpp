#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

namespace {

const char kSchema[] = R"(
CREATE TABLE t (a INT NOT NULL PRIMARY KEY, b INT NULL)
CREATE TABLE u (a INT NOT NULL, c INT NULL)
INSERT INTO t (a, b) VALUES (1, 10), (2, 20), (3, 30)
INSERT INTO u (a, c) VALUES (2, 200), (3, 300)
)";

const char kRows[] = "\nSELECT a, b FROM t ORDER BY a";

} // namespace

// The table an UPDATE/DELETE with a FROM clause changes: the instance its name or alias denotes, and
// only the rows the FROM clause yields.
class TestDmlTargets : public QObject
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

    void target_data()
    {
        testlib::colunasDeCaso();
        const QString rows = QString::fromUtf8(kRows);
        auto row = [&](const char *name, const char *sql, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(sql) + rows << QString::fromUtf8(expected);
        };
        row("update name, from aliased", "UPDATE t SET b = u.c FROM t AS x JOIN u ON u.a = x.a",
            "1,10;2,200;3,300");
        row("update alias", "UPDATE x SET b = u.c FROM t x JOIN u ON u.a = x.a", "1,10;2,200;3,300");
        row("update alias, target second", "UPDATE x SET b = u.c FROM u JOIN t x ON u.a = x.a",
            "1,10;2,200;3,300");
        row("update name, target second", "UPDATE t SET b = u.c FROM u JOIN t ON u.a = t.a",
            "1,10;2,200;3,300");
        row("update name, aliased second", "UPDATE t SET b = c FROM u, t AS x WHERE x.a = u.a AND u.c > 250",
            "1,10;2,20;3,300");
        row("update through left join", "UPDATE x SET b = ISNULL(u.c, 0) FROM t x LEFT JOIN u ON u.a = x.a",
            "1,0;2,200;3,300");
        row("update, target outside from", "UPDATE t SET b = u.c FROM u WHERE t.a = u.a",
            "1,10;2,200;3,300");
        row("update, unaliased instance is the target",
            "UPDATE t SET b = y.b FROM t JOIN t y ON y.a = t.a + 1", "1,20;2,30;3,30");
        row("update, two aliased instances", "UPDATE t SET b = 0 FROM t x JOIN t y ON x.a = y.a",
            "erro 8154");
        QTest::newRow("update rowcount")
            << QStringLiteral("UPDATE t SET b = 0 FROM t AS x JOIN u ON u.a = x.a SELECT @@ROWCOUNT")
            << QStringLiteral("2");
        row("update, set qualified by the alias", "UPDATE x SET x.b = u.c FROM t x JOIN u ON u.a = x.a",
            "1,10;2,200;3,300");
        row("update, set qualified by another table", "UPDATE t SET u.c = 0 FROM t JOIN u ON u.a = t.a",
            "erro 4104");
        row("delete name, from aliased", "DELETE t FROM t x WHERE x.a = 2", "1,10;3,30");
        row("delete alias", "DELETE x FROM t AS x WHERE x.b >= 20", "1,10");
        row("delete alias, target second", "DELETE x FROM u JOIN t x ON x.a = u.a WHERE u.c = 300",
            "1,10;2,20");
        row("delete name, aliased second", "DELETE t FROM u, t AS x WHERE x.a = u.a", "1,10");
        row("delete name, target outside from", "DELETE t FROM u WHERE u.a = t.a AND u.c = 200",
            "1,10;3,30");
        row("delete, two aliased instances", "DELETE t FROM t x JOIN t y ON y.a = x.a + 1", "erro 8154");
        row("delete from, no match", "DELETE t FROM t x JOIN u ON u.a = x.a WHERE u.c < 0",
            "1,10;2,20;3,30");
    }

    void target()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, script), expected);
    }
};

VALTRIX_TEST(TestDmlTargets)
#include "tst_DmlTargets.moc"
