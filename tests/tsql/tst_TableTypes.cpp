#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

namespace {

const char kTipo[] = R"(CREATE TYPE dbo.TipoItens AS TABLE (IdProduto INT NOT NULL PRIMARY KEY,
    Quantidade DECIMAL(10, 3) NOT NULL, Obs VARCHAR(5) NULL)
GO
)";

} // namespace

// User-defined table types as the type of table variables.
class TestTableTypes : public QObject
{
    Q_OBJECT

    testlib::SessoesDeCaso m_sessoes;
    std::unique_ptr<Session> m_s;

private slots:
    void init() { m_s = m_sessoes.nova(); }

    void type_data()
    {
        testlib::colunasDeCaso();
        const auto row = testlib::caso;
        row("a variable of the type",
            "DECLARE @i dbo.TipoItens INSERT @i VALUES (1, 2.5, 'a'), (2, 1, NULL) "
            "SELECT IdProduto, Quantidade FROM @i ORDER BY IdProduto",
            "1,2.500;2,1.000");
        row("without the schema",
            "DECLARE @i AS TipoItens INSERT @i (IdProduto, Quantidade) VALUES (7, 1) "
            "SELECT COUNT(*) FROM @i",
            "1");
        row("the type's key", "DECLARE @i dbo.TipoItens INSERT @i VALUES (1, 1, NULL), (1, 2, NULL)",
            "erro 2627");
        row("the type's lengths",
            "DECLARE @i dbo.TipoItens DECLARE @o VARCHAR(10) = 'longo demais' "
            "INSERT @i VALUES (1, 1, @o)",
            "erro 8152");
        row("the type's nullability", "DECLARE @i dbo.TipoItens INSERT @i (IdProduto) VALUES (1)",
            "erro 515");
        row("two variables of one type",
            "DECLARE @a dbo.TipoItens, @b dbo.TipoItens INSERT @a VALUES (1, 1, NULL) "
            "INSERT @b SELECT * FROM @a SELECT COUNT(*) FROM @b",
            "1");
        row("a type that does not exist", "DECLARE @i dbo.TipoNenhum", "erro 2715");
        row("the type again", "CREATE TYPE dbo.TipoItens AS TABLE (x INT)", "erro 219");
        row("dropped", "DROP TYPE dbo.TipoItens\nGO\nDECLARE @i dbo.TipoItens", "erro 2715");
        row("drop of a type that does not exist", "DROP TYPE dbo.TipoNenhum", "erro 218");
        row("an alias type", "CREATE TYPE dbo.Codigo FROM VARCHAR(10)", "erro 50000");
        row("not an object", "SELECT OBJECT_ID('TipoItens'), (SELECT COUNT(*) FROM sys.objects)", "NULL,0");
        row("a procedure with the type's name", "CREATE PROCEDURE TipoItens AS SELECT 1\nGO\nEXEC TipoItens",
            "1");
    }

    void type()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, QString::fromUtf8(kTipo) + script), expected);
    }

    // The type is kept in the database: a later session declares variables of it.
    void typeLasts()
    {
        m_s->execute(QString::fromUtf8(kTipo).remove(QStringLiteral("GO\n")));
        const QString file = m_s->fileName();
        m_s.reset();
        m_s = Session::open(file, QStringLiteral("dono"), QStringLiteral("x"));
        QCOMPARE(
            testlib::respostaDe(*m_s, QStringLiteral("DECLARE @i dbo.TipoItens INSERT @i VALUES (3, 1, NULL) "
                                                     "SELECT IdProduto FROM @i")),
            QStringLiteral("3"));
    }
};

VALTRIX_TEST(TestTableTypes)
#include "tst_TableTypes.moc"
