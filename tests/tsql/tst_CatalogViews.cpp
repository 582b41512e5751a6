#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

namespace {

const char kEsquema[] = R"(CREATE TABLE Cli (Id INT IDENTITY(1, 1) NOT NULL CONSTRAINT PK_Cli PRIMARY KEY,
    Nome VARCHAR(50) NOT NULL, Saldo DECIMAL(12, 2) NULL, CONSTRAINT UQ_Cli_Nome UNIQUE (Nome))
CREATE TABLE Venda (Id INT NOT NULL PRIMARY KEY,
    IdCli INT NOT NULL CONSTRAINT FK_Venda_Cli REFERENCES Cli (Id) ON DELETE CASCADE,
    Obs NVARCHAR(MAX) NULL, Quando DATETIME NOT NULL)
CREATE INDEX IX_Venda_Quando ON Venda (Quando)
GO
CREATE VIEW VwCli AS SELECT Id, Nome FROM Cli
GO
CREATE PROCEDURE PrLimpa AS DELETE FROM Venda
GO
CREATE FUNCTION dbo.FnDobro (@x INT) RETURNS INT AS BEGIN RETURN @x * 2 END
GO
CREATE TRIGGER TrVenda ON Venda AFTER INSERT AS SET NOCOUNT ON
GO
)";

} // namespace

// The catalogue views upgrade scripts and tools read.
class TestCatalogViews : public QObject
{
    Q_OBJECT

    testlib::SessoesDeCaso m_sessoes;
    std::unique_ptr<Session> m_s;

private slots:
    void init() { m_s = m_sessoes.nova(); }

    void view_data()
    {
        testlib::colunasDeCaso();
        const auto row = testlib::caso;
        row("objects", "SELECT name, type, type_desc FROM sys.objects ORDER BY name",
            "Cli,U ,USER_TABLE;FnDobro,FN,SQL_SCALAR_FUNCTION;PrLimpa,P ,SQL_STORED_PROCEDURE;TrVenda,TR,SQL_TRIGGER;"
            "Venda,U ,USER_TABLE;VwCli,V ,VIEW");
        row("type compares without trailing blanks", "SELECT COUNT(*) FROM sys.objects WHERE type = 'U'", "2");
        row("object_id agrees with OBJECT_ID",
            "SELECT name FROM sys.objects WHERE object_id = OBJECT_ID('dbo.Venda')", "Venda");
        row("an upgrade script's test",
            "IF NOT EXISTS (SELECT * FROM sys.tables WHERE name = 'Nova') CREATE TABLE Nova (x INT) "
            "SELECT COUNT(*) FROM sys.tables",
            "3");
        row("views and procedures", "SELECT v.name, p.name FROM sys.views v CROSS JOIN sys.procedures p",
            "VwCli,PrLimpa");
        row("triggers",
            "SELECT tr.name, tb.name, tr.is_disabled, tr.is_instead_of_trigger FROM sys.triggers tr "
            "JOIN sys.tables tb ON tb.object_id = tr.parent_id",
            "TrVenda,Venda,false,false");
        row("columns",
            "SELECT c.name, c.column_id, c.system_type_id, c.max_length, c.precision, c.scale, c.is_nullable, "
            "c.is_identity FROM sys.columns c JOIN sys.tables t ON t.object_id = c.object_id WHERE t.name = 'Cli' "
            "ORDER BY c.column_id",
            "Id,1,56,4,10,0,false,true;Nome,2,167,50,0,0,false,false;Saldo,3,106,9,12,2,true,false");
        row("a column that exists",
            "SELECT max_length FROM sys.columns WHERE object_id = OBJECT_ID('Venda') AND name = 'Obs'", "-1");
        row("indexes",
            "SELECT name, is_unique, is_primary_key, is_unique_constraint FROM sys.indexes "
            "WHERE object_id = OBJECT_ID('Cli') ORDER BY name",
            "PK_Cli,true,true,false;UQ_Cli_Nome,true,false,true");
        row("an index by name",
            "SELECT is_unique FROM sys.indexes WHERE name = 'IX_Venda_Quando' AND object_id = OBJECT_ID('Venda')",
            "false");
        row("foreign keys",
            "SELECT fk.name, p.name, r.name, fk.delete_referential_action_desc, fk.update_referential_action "
            "FROM sys.foreign_keys fk JOIN sys.tables p ON p.object_id = fk.parent_object_id "
            "JOIN sys.tables r ON r.object_id = fk.referenced_object_id",
            "FK_Venda_Cli,Venda,Cli,CASCADE,0");
        row("information_schema tables",
            "SELECT TABLE_NAME, TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_CATALOG = DB_NAME() "
            "AND TABLE_SCHEMA = 'dbo' ORDER BY TABLE_NAME",
            "Cli,BASE TABLE;Venda,BASE TABLE;VwCli,VIEW");
        row("information_schema columns",
            "SELECT COLUMN_NAME, DATA_TYPE, IS_NULLABLE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
            "DATETIME_PRECISION FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Venda' ORDER BY ORDINAL_POSITION",
            "Id,int,NO,NULL,10,0,NULL;IdCli,int,NO,NULL,10,0,NULL;Obs,nvarchar,YES,-1,NULL,NULL,NULL;"
            "Quando,datetime,NO,NULL,NULL,NULL,3");
        row("information_schema routines",
            "SELECT ROUTINE_NAME, ROUTINE_TYPE FROM INFORMATION_SCHEMA.ROUTINES ORDER BY ROUTINE_NAME",
            "FnDobro,FUNCTION;PrLimpa,PROCEDURE");
        row("information_schema views", "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.VIEWS", "VwCli");
        row("temporary tables are not listed",
            "CREATE TABLE #t (x INT) SELECT COUNT(*) FROM sys.objects WHERE name LIKE '#%'", "0");
        row("the same batch's DDL shows",
            "CREATE TABLE Nova (x INT) SELECT COUNT(*) FROM sys.columns WHERE object_id = OBJECT_ID('Nova')", "1");
        row("a dropped table goes", "DROP TABLE Venda SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS", "5");
        row("read only", "DELETE FROM sys.objects", "erro 259");
        row("a view the engine does not offer", "SELECT * FROM sys.databases", "erro 50000");
        row("a column the view does not offer", "SELECT create_date FROM sys.objects", "erro 207");
    }

    void view()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, QString::fromUtf8(kEsquema) + script), expected);
    }
};

VALTRIX_TEST(TestCatalogViews)
#include "tst_CatalogViews.moc"
