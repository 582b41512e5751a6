#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

namespace {

const char kTabela[] =
    R"(CREATE TABLE P (id INT IDENTITY(1, 1) NOT NULL PRIMARY KEY, nome VARCHAR(20) NOT NULL,
    preco DECIMAL(10, 2) NOT NULL)
INSERT INTO P (nome, preco) VALUES ('a', 1.50), ('b', 2.00), ('c', 3.25)
CREATE TABLE Log (n INT IDENTITY(1, 1) NOT NULL, quem VARCHAR(20) NULL, quando DATETIME NOT NULL DEFAULT GETDATE())
GO
)";

const char kGatilho[] = R"(CREATE TRIGGER TrP ON P AFTER UPDATE AS
BEGIN
    INSERT INTO Log (quem) SELECT 'gatilho ' + nome FROM inserted
END
GO
)";

} // namespace

// OUTPUT of INSERT, UPDATE and DELETE: as a result set or INTO a table.
class TestOutput : public QObject
{
    Q_OBJECT

    testlib::SessoesDeCaso m_sessoes;
    std::unique_ptr<Session> m_s;

private slots:
    void init() { m_s = m_sessoes.nova(); }

    void output_data()
    {
        testlib::colunasDeCaso();
        const auto row = testlib::caso;
        row("insert",
            "INSERT INTO P (nome, preco) OUTPUT inserted.id, inserted.nome VALUES ('d', 4), ('e', 5)",
            "4,d;5,e");
        row("insert, every column", "INSERT INTO P (nome, preco) OUTPUT inserted.* VALUES ('d', 4)",
            "4,d,4.00");
        row("insert from a select",
            "INSERT INTO P (nome, preco) OUTPUT inserted.nome, inserted.id SELECT nome + 'x', preco FROM P "
            "WHERE id < 3 ORDER BY id",
            "ax,4;bx,5");
        row("update gives old and new",
            "UPDATE P SET preco = preco * 2 OUTPUT deleted.preco, inserted.preco WHERE id >= 2",
            "2.00,4.00;3.25,6.50");
        row("update with an expression",
            "UPDATE P SET nome = UPPER(nome) OUTPUT inserted.id, deleted.nome + '>' + inserted.nome AS troca "
            "WHERE id = 1",
            "1,a>A");
        row("delete", "DELETE FROM P OUTPUT deleted.nome WHERE preco >= 2", "b;c");
        row("nothing changed", "DELETE P OUTPUT deleted.id WHERE id = 99", "");
        row("into a table variable",
            "DECLARE @t TABLE (id INT, antigo DECIMAL(10, 2)) "
            "UPDATE P SET preco = 0 OUTPUT inserted.id, deleted.preco INTO @t WHERE id IN (1, 3) "
            "SELECT id, antigo FROM @t ORDER BY id",
            "1,1.50;3,3.25");
        row("into a table's columns",
            "DELETE P OUTPUT deleted.nome INTO Log (quem) WHERE id = 2 SELECT n, quem FROM Log", "1,b");
        row("into converts as an insert does",
            "DECLARE @t TABLE (x VARCHAR(2)) UPDATE P SET nome = 'longo' OUTPUT inserted.nome INTO @t WHERE "
            "id = 1",
            "erro 8152");
        row("rowcount is the statement's",
            "DECLARE @t TABLE (id INT) DELETE P OUTPUT deleted.id INTO @t SELECT @@ROWCOUNT, COUNT(*) FROM "
            "@t",
            "3,3");
        row("identity stays the statement's",
            "DECLARE @t TABLE (id INT) INSERT INTO P (nome, preco) OUTPUT inserted.id INTO @t VALUES ('z', "
            "1) "
            "SELECT SCOPE_IDENTITY(), (SELECT id FROM @t)",
            "4,4");
        row("deleted in an insert", "INSERT INTO P (nome, preco) OUTPUT deleted.id VALUES ('x', 1)",
            "erro 4104");
        const QString gatilho = QString::fromUtf8(kGatilho);
        QTest::newRow("a result set on a table with a trigger")
            << gatilho + QStringLiteral("UPDATE P SET preco = 1 OUTPUT inserted.id")
            << QStringLiteral("erro 334");
        QTest::newRow("into on a table with a trigger")
            << gatilho + QStringLiteral(
                             "DECLARE @t TABLE (id INT) UPDATE P SET preco = 1 OUTPUT inserted.id INTO @t "
                             "WHERE id = 2 SELECT (SELECT id FROM @t), quem FROM Log")
            << QStringLiteral("2,gatilho b");
        row("merge is refused, not misread",
            "MERGE P AS t USING Log AS s ON t.id = s.n WHEN MATCHED THEN DELETE;", "erro 50000");
        row("two output clauses", "DELETE P OUTPUT deleted.id INTO Log (n) OUTPUT deleted.id", "erro 102");
    }

    void output()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, QString::fromUtf8(kTabela) + script), expected);
    }
};

VALTRIX_TEST(TestOutput)
#include "tst_Output.moc"
