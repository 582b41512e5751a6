#include "TestMain.h"

#include "ResultadoTexto.h"
#include "tsql/Engine.h"

#include <QFile>
#include <QTemporaryDir>

using tsql::Session;

namespace {

const char kSchema[] = R"(
CREATE TABLE TbVenda (
    IdVenda INT NOT NULL CONSTRAINT PK_TbVenda PRIMARY KEY,
    DataHora DATETIME NOT NULL,
    Login VARCHAR(20) NULL,
    Valor DECIMAL(12, 2) NOT NULL,
    Lista VARCHAR(100) NULL
)
INSERT INTO TbVenda (IdVenda, DataHora, Login, Valor, Lista) VALUES
    (1, '2025-03-10T08:15:00', '12/34', 10.50, '#Cantina#Todos#'),
    (2, '2025-03-10T23:59:59.997', 'ana', 2.25, NULL),
    (3, '2025-03-11T00:00:00', '1234', 7, '#Todos#')
)";

// A scalar function with a loop: expanded by a call per row.
const char kFnDobro[] = R"(CREATE FUNCTION dbo.FnSomaAte (@N INT, @Passo INT)
RETURNS INT
AS
BEGIN
    DECLARE @i INT = 0, @s INT = 0
    WHILE @i < @N
    BEGIN
        SET @i = @i + @Passo
        SET @s = @s + @i
    END
    RETURN @s
END
)";

const char kFnValorMinimo[] = R"(CREATE FUNCTION dbo.fnVendasAcima (@Minimo DECIMAL(12, 2))
RETURNS TABLE
AS
RETURN (SELECT IdVenda, Valor FROM TbVenda WHERE Valor >= @Minimo)
)";

// One row per category written between '#' marks.
const char kFnCategorias[] = R"(CREATE FUNCTION dbo.fnCategorias (@Prefixo VARCHAR(10))
RETURNS @Resultado TABLE (IdVenda INT NOT NULL, Categoria VARCHAR(50) NOT NULL)
AS
BEGIN
    DECLARE @Id INT, @Lista VARCHAR(100), @p INT
    SELECT @Id = MIN(IdVenda) FROM TbVenda
    WHILE @Id IS NOT NULL
    BEGIN
        SELECT @Lista = ISNULL(Lista, '') FROM TbVenda WHERE IdVenda = @Id
        WHILE LEN(@Lista) > 1
        BEGIN
            SET @Lista = SUBSTRING(@Lista, 2, 100)
            SET @p = CHARINDEX('#', @Lista)
            INSERT INTO @Resultado (IdVenda, Categoria) VALUES (@Id, @Prefixo + LEFT(@Lista, @p - 1))
            SET @Lista = SUBSTRING(@Lista, @p, 100)
        END
        SELECT @Id = MIN(IdVenda) FROM TbVenda WHERE IdVenda > @Id
    END
    RETURN
END
)";

const char kFnDivide[] = R"(CREATE FUNCTION dbo.FnDivide (@a INT, @b INT)
RETURNS INT
AS
BEGIN
    DECLARE @r INT
    SET @r = @a / @b
    INSERT INTO @t VALUES (1)
    RETURN @r + 1
END
)";

QString scriptOf(const QString &file)
{
    QFile f(testlib::databaseDir() + QStringLiteral("/functions/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(f.readAll());
    // one batch each: drop the trailing GO
    return text.left(text.lastIndexOf(QStringLiteral("\nGO")));
}

} // namespace

// User functions: scalar ones in any expression, table functions in FROM, as the server runs them.
class TestFunctions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Session> m_s;
    int m_count = 0;

    QString cells(const QString &batch)
    {
        return testlib::textoResultado(*m_s, batch, -1, [](const QVariant &v) {
            if (!v.isNull() && v.typeId() == QMetaType::QDateTime)
                return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            return testlib::textoValor(v);
        });
    }

    int errorNumber(const QString &batch) { return testlib::erroDe(*m_s, batch).number(); }

private slots:
    void init()
    {
        m_s = Session::create(m_dir.filePath(QStringLiteral("f%1.db").arg(++m_count)), QStringLiteral("dono"),
                              QStringLiteral("x"));
        m_s->execute(QString::fromUtf8(kSchema));
        for (const QString &f : {QStringLiteral("FnDateTrunc.sql"), QStringLiteral("FnExtrairNumero.sql")}) {
            const QString text = scriptOf(f);
            QVERIFY2(!text.isEmpty(), qPrintable(f));
            m_s->execute(text);
        }
        for (const char *f : {kFnDobro, kFnValorMinimo, kFnCategorias, kFnDivide})
            m_s->execute(QString::fromUtf8(f));
    }

    void scalarFunctions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date at midnight, any date format")
            << "SET DATEFORMAT dmy SELECT dbo.FnDateTrunc('11/03/2025 17:45:12.250')"
            << "2025-03-11 00:00:00.000";
        QTest::newRow("midnight in a filter")
            << "SELECT COUNT(*) FROM TbVenda WHERE dbo.FnDateTrunc(DataHora) = '2025-03-10'"
            << "2";
        QTest::newRow("null date") << "SELECT dbo.FnDateTrunc(NULL)"
                                   << "NULL";
        QTest::newRow("digits of a login") << "SELECT dbo.FnExtrairNumero('12/34-x5')"
                                           << "12345";
        QTest::newRow("no digits gives null") << "SELECT dbo.FnExtrairNumero('secretaria')"
                                              << "NULL";
        QTest::newRow("login match by digits")
            << "SELECT IdVenda FROM TbVenda WHERE dbo.FnExtrairNumero(Login) = dbo.FnExtrairNumero('1234') "
               "ORDER BY IdVenda"
            << "1;3";
        QTest::newRow("function with a loop per row")
            << "SELECT IdVenda, dbo.FnSomaAte(IdVenda * 2, 2) FROM TbVenda ORDER BY IdVenda"
            << "1,2;2,6;3,12";
        QTest::newRow("nested calls and variables")
            << "DECLARE @n INT = 3 SELECT dbo.FnSomaAte(dbo.FnSomaAte(@n, 1), 3)"
            << "9";
        QTest::newRow("in SET and IF")
            << "DECLARE @v VARCHAR(10) SET @v = dbo.FnExtrairNumero('a1b2') IF dbo.FnSomaAte(2, 1) = 3 "
               "SELECT @v"
            << "12";
        QTest::newRow("over an aggregate") << "SELECT dbo.FnDateTrunc(MAX(DataHora)) FROM TbVenda"
                                           << "2025-03-11 00:00:00.000";
    }

    void scalarFunctions()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        try {
            QCOMPARE(cells(sql), expected);
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    void tableFunctions_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inline with a parameter")
            << "SELECT r.IdVenda FROM dbo.fnVendasAcima(7) AS r ORDER BY r.IdVenda"
            << "1;3";
        QTest::newRow("inline joined")
            << "SELECT v.Login FROM TbVenda v INNER JOIN dbo.fnVendasAcima(10) r ON r.IdVenda = v.IdVenda"
            << "12/34";
        QTest::newRow("multi-statement") << "SELECT c.IdVenda, c.Categoria FROM dbo.fnCategorias('c:') AS c "
                                            "ORDER BY c.IdVenda, c.Categoria"
                                         << "1,c:Cantina;1,c:Todos;3,c:Todos";
        QTest::newRow("multi-statement with a variable argument, filtered and grouped")
            << "DECLARE @p VARCHAR(10) = '' SELECT Categoria, COUNT(*) FROM dbo.fnCategorias(@p) "
               "WHERE Categoria <> 'x' GROUP BY Categoria ORDER BY Categoria"
            << "Cantina,1;Todos,2";
        QTest::newRow("multi-statement twice in one query")
            << "SELECT COUNT(*) FROM dbo.fnCategorias('a') a INNER JOIN dbo.fnCategorias('b') b "
               "ON b.IdVenda = a.IdVenda"
            << "5";
    }

    void tableFunctions()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        try {
            QCOMPARE(cells(sql), expected);
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::newRow("unknown function") << "SELECT dbo.FnNaoExiste(1)" << 4121;
        QTest::newRow("too many arguments") << "SELECT dbo.FnDateTrunc(GETDATE(), 1)" << 8144;
        QTest::newRow("too few arguments") << "SELECT dbo.FnSomaAte(1)" << 313;
        QTest::newRow("table function as a value") << "SELECT dbo.fnVendasAcima(1)" << 4121;
        QTest::newRow("unknown table function") << "SELECT * FROM dbo.fnNaoExiste() r" << 208;
        QTest::newRow("function body error reaches the caller") << "SELECT dbo.FnSomaAte(1, 'x')" << 245;
        // the division fails inside the body: the calling statement ends, the function goes no further
        QTest::newRow("error inside the body") << "SELECT dbo.FnDivide(1, 0)" << 8134;
        QTest::newRow("existing name") << QString::fromUtf8(kFnDobro) << 2714;
    }

    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(int, number);
        QCOMPARE(errorNumber(sql), number);
    }

    void tableFunctionAfterRollback()
    {
        const QString query = QStringLiteral("SELECT COUNT(*) FROM dbo.fnCategorias('') c");
        try {
            m_s->execute(QStringLiteral("BEGIN TRAN"));
            QCOMPARE(cells(query), QStringLiteral("3"));
            m_s->execute(QStringLiteral("ROLLBACK"));
            QCOMPARE(cells(query), QStringLiteral("3"));
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    void errorEndsTheFunction()
    {
        try {
            m_s->execute(QStringLiteral("DECLARE @v INT = 5\nSET @v = dbo.FnDivide(1, 0)\nSELECT @v"));
            QFAIL("no error");
        } catch (const tsql::Error &e) {
            QCOMPARE(e.number(), 8134);
            QVERIFY(e.laterErrors().isEmpty()); // the body stopped at the division
        }
    }

    // The report catalogue function of database/, read as the catalogue screen reads it.
    void reportCatalogue()
    {
        try {
            m_s->execute(QStringLiteral(
                "CREATE TABLE TbRelatorio (IdRelatorio INT NOT NULL PRIMARY KEY, CdRelatorio VARCHAR(40) "
                "NULL, "
                "NomeRelatorio VARCHAR(100) NULL, Formato CHAR(3) NULL, Conteudo VARBINARY(MAX) NULL, "
                "StModelo BIT "
                "NOT NULL, Modulo CHAR(3) NULL, Versao CHAR(7) NULL, ListaUnidadeVisivel VARCHAR(1000) NULL, "
                "ListaUnidadeNaoVisivel VARCHAR(1000) NULL, ListaCategoria VARCHAR(1000) NULL, DataRelatorio "
                "DATETIME NULL)\n"
                "INSERT INTO TbRelatorio (IdRelatorio, CdRelatorio, NomeRelatorio, Formato, Conteudo, "
                "StModelo, "
                "Modulo, ListaCategoria) VALUES (1, 'Vendas', 'Vendas do dia', 'FR3', 0x010203, 1, 'VDA', "
                "'#Caixa##Gerencial#'), (2, 'Recibo', 'Recibo', 'FR3', NULL, 0, 'VDA', '#Contratos, Recibos "
                "e "
                "Declarações#Caixa#'), (3, 'Estoque', 'Estoque', 'FR3', NULL, 1, 'AMX', NULL)"));
            const QString text = scriptOf(QStringLiteral("fnRelatorioCategorizado.sql"));
            QVERIFY(!text.isEmpty());
            m_s->execute(text);
            QCOMPARE(
                cells(QStringLiteral(
                    "SELECT r.Categoria, r.NomeRelatorio, r.ModuloDescricao, r.Tamanho, "
                    "CategoriaOrdemExibicao = "
                    "CASE WHEN r.Categoria = 'Todos' THEN 2 WHEN r.Categoria = 'Relatórios personalizados' "
                    "THEN 1 ELSE 0 END FROM dbo.fnRelatorioCategorizado() r WHERE r.Modulo IN ( 'VDA' ) "
                    "ORDER BY r.ModuloDescricao, CategoriaOrdemExibicao, r.Categoria, r.NomeRelatorio")),
                QStringLiteral("Caixa,Recibo (Personalizado),Vendas,NULL,0;"
                               "Caixa,Vendas do dia,Vendas,3,0;"
                               "Contratos, Recibos e Declarações,Recibo (Personalizado),Vendas,NULL,0;"
                               "Gerencial,Vendas do dia,Vendas,3,0;"
                               "Relatórios personalizados,Recibo (Personalizado),Vendas,NULL,1;"
                               "Todos,Recibo (Personalizado),Vendas,NULL,2;"
                               "Todos,Vendas do dia,Vendas,3,2"));
            QCOMPARE(
                cells(QStringLiteral("SELECT COUNT(*) FROM dbo.fnRelatorioCategorizado() r WHERE r.Modulo = "
                                     "'AMX'")),
                QStringLiteral("1"));
        } catch (const tsql::Error &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    void dropAndAlter()
    {
        QVERIFY(!cells(QStringLiteral("SELECT OBJECT_ID('dbo.FnDateTrunc', 'FN')"))
                     .startsWith(QLatin1String("NULL")));
        QCOMPARE(
            cells(QStringLiteral("SELECT OBJECT_ID('dbo.fnCategorias', 'TF'), OBJECT_ID('dbo.fnVendasAcima', "
                                 "'FN')"))
                .section(QLatin1Char(','), 1),
            QStringLiteral("NULL"));
        m_s->execute(QStringLiteral("ALTER FUNCTION dbo.FnSomaAte (@N INT, @Passo INT) RETURNS INT AS "
                                    "BEGIN RETURN @N * 100 + @Passo END"));
        QCOMPARE(cells(QStringLiteral("SELECT dbo.FnSomaAte(2, 1)")), QStringLiteral("201"));
        m_s->execute(QStringLiteral("DROP FUNCTION dbo.FnSomaAte, dbo.fnCategorias"));
        QCOMPARE(errorNumber(QStringLiteral("SELECT dbo.FnSomaAte(2, 1)")), 4121);
        QCOMPARE(errorNumber(QStringLiteral("SELECT * FROM dbo.fnCategorias('') c")), 208);
        QCOMPARE(errorNumber(QStringLiteral("DROP FUNCTION dbo.FnSomaAte")), 3701);
        // the definition survives reopening the file
        const QString file = m_s->fileName();
        m_s.reset();
        m_s = Session::open(file, QStringLiteral("dono"), QStringLiteral("x"));
        QCOMPARE(cells(QStringLiteral("SELECT dbo.FnExtrairNumero('x9')")), QStringLiteral("9"));
    }
};

VALTRIX_TEST(TestFunctions)
#include "tst_Functions.moc"
