#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

namespace {

const char kTabela[] = R"(CREATE TABLE A (Id INT NOT NULL CONSTRAINT PK_A PRIMARY KEY, Nome VARCHAR(10) NULL,
    Cod CHAR(3) NULL, Qtd SMALLINT NULL, Preco DECIMAL(6, 2) NULL, Obs NVARCHAR(20) NOT NULL DEFAULT N'x',
    Uni VARCHAR(5) NULL CONSTRAINT UQ_A UNIQUE)
INSERT A (Id, Nome, Cod, Qtd, Preco, Obs, Uni) VALUES (1, 'abc', 'ab', 300, 12.34, N'ó', 'u1'),
    (2, NULL, NULL, NULL, NULL, N'y', NULL)
GO
)";

} // namespace

// ALTER TABLE ... ALTER COLUMN: wider types and lengths, nullability, and the server's refusals.
class TestAlterColumn : public QObject
{
    Q_OBJECT

    testlib::SessoesDeCaso m_sessoes;
    std::unique_ptr<Session> m_s;

private slots:
    void init() { m_s = m_sessoes.nova(); }

    void alter_data()
    {
        testlib::colunasDeCaso();
        const auto row = testlib::caso;
        row("a longer varchar",
            "ALTER TABLE A ALTER COLUMN Nome VARCHAR(50) NULL\nGO\n"
            "INSERT A (Id, Nome, Obs) VALUES (3, REPLICATE('z', 40), N'k') SELECT LEN(Nome) FROM A WHERE Id "
            "= 3",
            "40");
        row("a shorter varchar that holds the rows",
            "ALTER TABLE A ALTER COLUMN Nome VARCHAR(3)\nGO\nSELECT Nome FROM A WHERE Id = 1", "abc");
        row("the shorter length holds afterwards",
            "ALTER TABLE A ALTER COLUMN Nome VARCHAR(3)\nGO\nDECLARE @n VARCHAR(10) = 'abcd' "
            "INSERT A (Id, Nome, Obs) VALUES (3, @n, N'k')",
            "erro 8152");
        row("a length too short for the rows", "ALTER TABLE A ALTER COLUMN Nome VARCHAR(2)", "erro 8152");
        row("nullable unless said",
            "ALTER TABLE A ALTER COLUMN Obs NVARCHAR(30)\nGO\n"
            "INSERT A (Id, Obs) VALUES (3, NULL) SELECT COUNT(*) FROM A WHERE Obs IS NULL",
            "1");
        row("not null over nulls", "ALTER TABLE A ALTER COLUMN Nome VARCHAR(10) NOT NULL", "erro 515");
        row("not null holds afterwards",
            "UPDATE A SET Nome = 'n' WHERE Nome IS NULL ALTER TABLE A ALTER COLUMN Nome VARCHAR(10) NOT "
            "NULL\nGO\n"
            "INSERT A (Id, Obs) VALUES (3, N'k')",
            "erro 515");
        row("a wider integer",
            "ALTER TABLE A ALTER COLUMN Qtd INT\nGO\nUPDATE A SET Qtd = 100000 WHERE Id = 1 "
            "SELECT Qtd FROM A WHERE Id = 1",
            "100000");
        row("a narrower integer over bigger values", "ALTER TABLE A ALTER COLUMN Qtd TINYINT", "erro 220");
        row("a narrower integer holds afterwards",
            "UPDATE A SET Qtd = 200 ALTER TABLE A ALTER COLUMN Qtd TINYINT\nGO\nUPDATE A SET Qtd = 256",
            "erro 220");
        row("a decimal with more scale",
            "ALTER TABLE A ALTER COLUMN Preco DECIMAL(10, 4)\nGO\nSELECT Preco, Preco * 2 FROM A WHERE Id = "
            "1",
            "12.3400,24.6800");
        row("an integer to decimal",
            "ALTER TABLE A ALTER COLUMN Qtd DECIMAL(8, 2)\nGO\nSELECT Qtd FROM A WHERE Id = 1", "300.00");
        row("a decimal with less scale", "ALTER TABLE A ALTER COLUMN Preco DECIMAL(6, 1)", "erro 50000");
        row("char pads to the new length",
            "ALTER TABLE A ALTER COLUMN Cod CHAR(5)\nGO\nSELECT DATALENGTH(Cod), Cod + '|' FROM A WHERE Id = "
            "1",
            "5,ab   |");
        row("varchar to nvarchar",
            "ALTER TABLE A ALTER COLUMN Nome NVARCHAR(40) NULL\nGO\nSELECT DATA_TYPE, "
            "CHARACTER_MAXIMUM_LENGTH "
            "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'A' AND COLUMN_NAME = 'Nome'",
            "nvarchar,40");
        row("a unique varchar made longer",
            "ALTER TABLE A ALTER COLUMN Uni VARCHAR(10) NULL\nGO\nSELECT Uni FROM A WHERE Id = 1", "u1");
        row("a unique varchar made shorter", "ALTER TABLE A ALTER COLUMN Uni VARCHAR(3) NULL", "erro 4922");
        row("the primary key", "ALTER TABLE A ALTER COLUMN Id BIGINT NOT NULL", "erro 4922");
        row("another type under a default", "ALTER TABLE A ALTER COLUMN Obs INT", "erro 4922");
        row("a column that does not exist", "ALTER TABLE A ALTER COLUMN Nada INT", "erro 4924");
        row("text to a number", "ALTER TABLE A ALTER COLUMN Nome INT", "erro 50000");
    }

    void alter()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, QString::fromUtf8(kTabela) + script), expected);
    }

    // The new definition is the file's: it holds after the database is opened again, and the file is sound.
    void alterLasts()
    {
        m_s->execute(QString::fromUtf8(kTabela).remove(QStringLiteral("GO\n")));
        m_s->execute(QStringLiteral("UPDATE A SET Nome = 'n' WHERE Nome IS NULL "
                                    "ALTER TABLE A ALTER COLUMN Nome VARCHAR(50) NOT NULL"));
        const QString file = m_s->fileName();
        m_s.reset();
        m_s = Session::open(file, QStringLiteral("dono"), QStringLiteral("x"));
        QCOMPARE(testlib::respostaDe(
                     *m_s, QStringLiteral("INSERT A (Id, Nome, Obs) VALUES (3, REPLICATE('z', 40), N'k') "
                                          "SELECT LEN(Nome) FROM A WHERE Id = 3")),
                 QStringLiteral("40"));
        QCOMPARE(testlib::respostaDe(*m_s, QStringLiteral("INSERT A (Id, Obs) VALUES (4, N'k')")),
                 QStringLiteral("erro 515"));
    }
};

VALTRIX_TEST(TestAlterColumn)
#include "tst_AlterColumn.moc"
