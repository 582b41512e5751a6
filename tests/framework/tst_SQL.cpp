#include "TestMain.h"

#include "Comum/Excecoes.h"
#include "db/DataSet.h"
#include "framework/DialogService.h"
#include "framework/USQL.h"

namespace {

// A query that only holds its SQL text and remembers being closed.
class ConsultaFalsa : public ISQLTexto
{
public:
    explicit ConsultaFalsa(const QString &sql) : sql(sql) {}
    QString TextoSQL() const override { return sql; }
    // Setting new text clears aberta, so a test can tell that MontarSQLDataSet pushed its result
    // through DefinirTextoSQL rather than leaving the template alone.
    void DefinirTextoSQL(const QString &novo) override
    {
        aberta = false;
        sql = novo;
    }

    QString sql;
    // Starts true; a false value afterwards proves DefinirTextoSQL ran at least once.
    bool aberta = true;
};

} // namespace

class TestSQL : public QObject
{
    Q_OBJECT

private slots:
    // An empty part yields an empty string rather than a bare keyword, and AddStr appends text
    // verbatim, so the caller must supply separators such as the ", " after Nome.
    void partesSimples()
    {
        TSQL_OrderBy ordem;
        QCOMPARE(ordem.GetSQLText(), QString());
        ordem.AddStr(QStringLiteral("Nome, "));
        ordem.AddStr(QStringLiteral("Data"));
        QCOMPARE(ordem.GetSQLText(), QStringLiteral("ORDER\tBY Nome, Data"));
        // Passing false drops the keyword prefix and returns only the accumulated text.
        QCOMPARE(ordem.GetSQLText(false), QStringLiteral("Nome, Data"));
        // The removal text differs in case from what was added ("NOME, " against "Nome, ") and is
        // still expected to remove it.
        ordem.RemoveStr(QStringLiteral("NOME, "));
        QCOMPARE(ordem.Text, QStringLiteral("Data"));

        TSQL_Select select;
        select.Text = QStringLiteral("a, b");
        QCOMPARE(select.GetSQLText(), QStringLiteral("SELECT\ta, b"));
        TSQL_GroupBy grupo;
        grupo.Text = QStringLiteral("a");
        QCOMPARE(grupo.GetSQLText(), QStringLiteral("GROUP\tBY a"));
        // Clear empties the text, so the part goes back to producing an empty string.
        grupo.Clear();
        QCOMPARE(grupo.GetSQLText(), QString());
    }

    void partesDeCondicao()
    {
        TSQL_Where where;
        QCOMPARE(where.GetSQLText(), QString());
        where.Add(QStringLiteral("F1"), QStringLiteral("x = 1"), OL_AND);
        where.Add(QStringLiteral("F2"), QStringLiteral("y = 2"), OL_OR);
        QCOMPARE(where.GetSQLText(), QStringLiteral("WHERE\t(x = 1) /*F1*/\r\n\tOR (y = 2) /*F2*/\r\n"));
        // Without the keyword, every condition, the first included, keeps its operator, so the
        // text can be appended after a WHERE already in the query.
        QCOMPARE(where.GetSQLText(false), QStringLiteral("\tAND (x = 1) /*F1*/\r\n\tOR (y = 2) /*F2*/\r\n"));

        // Same name in another case: replaced in place, operator included.
        where.Add(QStringLiteral("f1"), QStringLiteral("x = 9"), OL_OR);
        // The count stays 2, showing the lowercase f1 matched the existing F1 rather than adding a
        // third condition.
        QCOMPARE(where.Count(), 2);
        // The tag keeps the first spelling, F1, even though the replacement call used f1.
        QCOMPARE(where.GetSQLText(false), QStringLiteral("\tOR (x = 9) /*F1*/\r\n\tOR (y = 2) /*F2*/\r\n"));
        where.Remove(QStringLiteral("F1"));
        // After F1 is removed, F2 becomes the first condition, so its OR is dropped from the
        // keyword form.
        QCOMPARE(where.Text(), QStringLiteral("WHERE\t(y = 2) /*F2*/\r\n"));

        TSQL_Having having;
        // Called without an operator; with a single condition and the keyword, no operator shows
        // in the output.
        having.Add(QStringLiteral("H"), QStringLiteral("SUM(v) > 0"));
        QCOMPARE(having.GetSQLText(), QStringLiteral("HAVING\t(SUM(v) > 0) /*H*/\r\n"));
    }

    void marcadores_data()
    {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("resultado");
        const QString cond = QStringLiteral("\tAND (x = 1) /*F1*/\r\n");
        QTest::newRow("depois de um WHERE") << "SELECT * FROM T WHERE 1 = 1 /*SQL_WHERE*/"
                                            << "SELECT * FROM T WHERE 1 = 1 " + cond;
        QTest::newRow("clausula completa") << "SELECT * FROM T /*SQL_FULL_WHERE*/"
                                           << "SELECT * FROM T WHERE\t(x = 1) /*F1*/\r\n";
        // With a BEGIN/END pair, the default text between the markers is dropped together with
        // both markers and replaced by the clause.
        QTest::newRow("par com texto padrao")
            << "SELECT * FROM T /*SQL_FULL_WHERE_BEGIN*/WHERE a = 0/*SQL_FULL_WHERE_END*/ ORDER BY a"
            << "SELECT * FROM T WHERE\t(x = 1) /*F1*/\r\n ORDER BY a";
        // Lowercase markers are accepted, and the pair form works for the keyword-free WHERE as
        // well.
        QTest::newRow("par sem clausula") << "WHERE 1=1 /*sql_where_begin*/ AND z = 0 /*SQL_WHERE_END*/"
                                          << "WHERE 1=1 " + cond;
        // Matching ignores case, and every occurrence of a marker is expanded, not only the first.
        QTest::newRow("minusculas e repetido")
            << "/*sql_where*/ UNION /*SQL_WHERE*/" << cond + " UNION " + cond;
        // Markers for empty parts are removed outright, leaving the spaces around them (hence the
        // double space).
        QTest::newRow("partes vazias somem")
            << "SELECT a /*SQL_SELECT*/ FROM T /*SQL_FULL_ORDERBY*//*SQL_FULL_GROUPBY*//*SQL_FULL_HAVING*/"
            << "SELECT a  FROM T ";
        // A BEGIN marker with no matching END is left in the text unchanged.
        QTest::newRow("par sem fim fica") << "SELECT 1 /*SQL_FULL_WHERE_BEGIN*/"
                                          << "SELECT 1 /*SQL_FULL_WHERE_BEGIN*/";
    }

    void marcadores()
    {
        QFETCH(QString, modelo);
        QFETCH(QString, resultado);
        ConsultaFalsa consulta(modelo);
        TSQL sql(&consulta);
        // Every row gets the same single condition, so the rows differ only in where and how the
        // markers sit.
        sql.Where.Add(QStringLiteral("F1"), QStringLiteral("x = 1"), OL_AND);
        sql.MontarSQLDataSet();
        QCOMPARE(consulta.sql, resultado);
        // Confirms the result was written through DefinirTextoSQL.
        QVERIFY(!consulta.aberta);
    }

    void todasAsPartesESubstituicoes()
    {
        ConsultaFalsa consulta(QStringLiteral(
            "/*SQL_FULL_SELECT*/ FROM VwVenda v /*SQL_FULL_WHERE*/ /*SQL_FULL_GROUPBY*/ /*SQL_FULL_HAVING*/ "
            "/*SQL_FULL_ORDERBY*/ -- :Cantina"));
        TSQL sql(&consulta);
        sql.Select.Text = QStringLiteral("v.IdCantina, SUM(v.Valor)");
        sql.Where.Add(QStringLiteral("Data"), QStringLiteral("v.Data >= '20260101'"));
        sql.GroupBy.Text = QStringLiteral("v.IdCantina");
        sql.Having.Add(QStringLiteral("Total"), QStringLiteral("SUM(v.Valor) > 0"));
        sql.OrderBy.Text = QStringLiteral("1");
        // Replacement keys are matched without regard to case, so the second call overwrites the
        // first value; a lookup with a third spelling returns 8.
        sql.SetStringToReplace(QStringLiteral(":cantina"), QStringLiteral("7"));
        sql.SetStringToReplace(QStringLiteral(":CANTINA"), QStringLiteral("8"));
        QCOMPARE(sql.GetNewStringFromStringToReplace(QStringLiteral(":Cantina")), QStringLiteral("8"));
        sql.MontarSQLDataSet();
        QCOMPARE(consulta.sql,
                 QStringLiteral("SELECT\tv.IdCantina, SUM(v.Valor) FROM VwVenda v "
                                "WHERE\t(v.Data >= '20260101') /*Data*/\r\n GROUP\tBY v.IdCantina "
                                "HAVING\t(SUM(v.Valor) > 0) /*Total*/\r\n ORDER\tBY 1 -- 8  /*:cantina*/"));

        // Each call starts again from the template.
        sql.ClearAll();
        sql.UnSetStringToReplace(QStringLiteral(":Cantina"));
        QCOMPARE(sql.GetNewStringFromStringToReplace(QStringLiteral(":Cantina")), QString());
        sql.MontarSQLDataSet();
        // All markers vanish and ":Cantina" is back untouched, proving the text is rebuilt from
        // the template rather than from the previous output.
        QCOMPARE(consulta.sql, QStringLiteral(" FROM VwVenda v     -- :Cantina"));
        // SQLOriginal still returns the template that was captured when TSQL was constructed.
        QCOMPARE(sql.SQLOriginal().left(19), QStringLiteral("/*SQL_FULL_SELECT*/"));
    }

    // A condition that carries a marker is written once and never expanded again.
    void marcadorDentroDaCondicaoNaoRepete()
    {
        ConsultaFalsa consulta(QStringLiteral("SELECT 1 /*SQL_FULL_WHERE*/"));
        TSQL sql(&consulta);
        sql.Where.Add(QStringLiteral("F"), QStringLiteral("Nome = '/*SQL_FULL_WHERE*/'"));
        sql.SetStringToReplace(QStringLiteral("1"), QStringLiteral("11"));
        sql.MontarSQLDataSet();
        QCOMPARE(consulta.sql,
                 QStringLiteral("SELECT 11  /*1*/ WHERE\t(Nome = '/*SQL_FULL_WHERE*/') /*F*/\r\n"));
    }

    void sobreUmDataSet()
    {
        db::DataSet dts;
        dts.setSql(QStringLiteral("SELECT * FROM TbProduto p /*SQL_FULL_WHERE*/"));
        TSQL sql(&dts);
        sql.Where.Add(QStringLiteral("Tipo"), QStringLiteral("p.CdProdutoTipo = 'FIN'"));
        sql.MontarSQLDataSet();
        QCOMPARE(dts.sql(),
                 QStringLiteral("SELECT * FROM TbProduto p WHERE\t(p.CdProdutoTipo = 'FIN') /*Tipo*/\r\n"));
        // Constructing over a null DataSet pointer is expected to throw Exception.
        QVERIFY_THROWS_EXCEPTION(Exception, TSQL(static_cast<db::DataSet *>(nullptr)));
    }

    void mensagensDuranteMontagem()
    {
        DialogRecorder dialogos;
        ConsultaFalsa consulta(QStringLiteral("SELECT 1 /*SQL_WHERE*/"));
        TSQL sql(&consulta);
        // Changing the query text after construction does not change the result, because TSQL
        // expands the template it captured earlier.
        consulta.sql = QStringLiteral("SELECT 2");
        // With true, three dialogs report the current text, the original template and the rebuilt
        // result, in that order.
        sql.MontarSQLDataSet(true);
        QCOMPARE(
            dialogos.texts(),
            QStringList({QStringLiteral("SQL atual do dataset: \n\nSELECT 2"),
                         QStringLiteral("SQL original do dataset: \n\nSELECT 1 /*SQL_WHERE*/"),
                         QStringLiteral("SQL após a chamada do método MontarSQLDataSet: \n\nSELECT 1 ")}));
        dialogos.clear();
        sql.MontarSQLDataSet();
        // The default call shows no dialogs.
        QCOMPARE(dialogos.count(), 0);
    }
};

VALTRIX_TEST(TestSQL)
#include "tst_SQL.moc"
