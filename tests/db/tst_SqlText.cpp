#include "TestMain.h"

#include "Comum/Excecoes.h"
#include "db/Parameter.h"
#include "db/SqlText.h"

using namespace db;

class TestSqlText : public QObject
{
    Q_OBJECT

private slots:
    void markers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("markers");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("plain") << "SELECT * FROM TbX WHERE Id = :Id"
                               << "SELECT * FROM TbX WHERE Id = ?" << QStringList{"Id"} << QStringList{"Id"};
        QTest::newRow("repeated name, other case")
            << "UPDATE T SET A = :Valor WHERE B = :OLD_Id OR C = :valor"
            << "UPDATE T SET A = ? WHERE B = ? OR C = ?" << QStringList{"Valor", "OLD_Id", "valor"}
            << QStringList{"Valor", "OLD_Id"};
        QTest::newRow("inside literals")
            << "SELECT ':Nao', \"x:Nao\", [a:Nao] FROM T WHERE H = '10:30' AND X = :Sim"
            << "SELECT ':Nao', \"x:Nao\", [a:Nao] FROM T WHERE H = '10:30' AND X = ?" << QStringList{"Sim"}
            << QStringList{"Sim"};
        QTest::newRow("doubled quotes keep the literal open")
            << "SELECT 'it''s :Nao' + :Sim"
            << "SELECT 'it''s :Nao' + ?" << QStringList{"Sim"} << QStringList{"Sim"};
        QTest::newRow("comments") << "SELECT 1 -- :Nao\n, :A /* :Nao /* :Nao */ :Nao */ + :B"
                                  << "SELECT 1 -- :Nao\n, ? /* :Nao /* :Nao */ :Nao */ + ?"
                                  << QStringList{"A", "B"} << QStringList{"A", "B"};
        QTest::newRow("double colon stays")
            << "GRANT SELECT ON SCHEMA::dbo TO x WHERE :P_Id = 1"
            << "GRANT SELECT ON SCHEMA::dbo TO x WHERE ? = 1" << QStringList{"P_Id"} << QStringList{"P_Id"};
        QTest::newRow("unclosed quote") << "SELECT ':Nao"
                                        << "SELECT ':Nao" << QStringList{} << QStringList{};
        QTest::newRow("accented name")
            << "WHERE Descrição = :Descrição"
            << "WHERE Descrição = ?" << QStringList{"Descrição"} << QStringList{"Descrição"};
    }

    void markers()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QStringList, markers);
        QFETCH(QStringList, names);
        const ParsedSql parsed = parseSqlParameters(sql);
        QCOMPARE(parsed.text, text);
        QCOMPARE(parsed.markers, markers);
        QCOMPARE(parsed.names, names);
    }

    void reparsingKeepsValues()
    {
        Parameters params;
        params.syncNames(parseSqlParameters("SELECT :A, :B").names);
        params.setValue("a", 1);
        params.byName("B").setDataType(FieldType::Integer);
        params.setValue("B", 2);
        params.syncNames(parseSqlParameters("SELECT :B, :C").names);
        QCOMPARE(params.count(), 2);
        QCOMPARE(params[0].name(), QString("B"));
        QCOMPARE(params[0].value(), QVariant(2));
        QCOMPARE(params[0].dataType(), FieldType::Integer);
        QVERIFY(params[1].isNull());
        QVERIFY_THROWS_EXCEPTION(Exception, params.byName("A"));
    }

    void procedureNamesWithOrWithoutAt()
    {
        Parameters params;
        params.add(Parameter("@RETURN_VALUE", FieldType::Integer, ParameterDirection::ReturnValue));
        params.add(Parameter("@IdCliente", FieldType::Integer));
        params.setValue("IdCliente", 3);
        QCOMPARE(params.value("@idcliente"), QVariant(3));
        QCOMPARE(params.indexOf("@IdCliente"), 1);
        QCOMPARE(params.indexOf("Cliente"), -1);
    }

    void decimalsAreCutWhenSent()
    {
        Parameter p("Valor", FieldType::Bcd);
        p.setNumericScale(2);
        p.setValue(QVariant::fromValue(Money::fromString("12.345")));
        QCOMPARE(p.valueForSending().value<Money>(), Money::fromString("12.34"));
        p.setValue(QVariant::fromValue(Money::fromString("-12.349")));
        QCOMPARE(p.valueForSending().value<Money>(), Money::fromString("-12.34"));
        p.setValue(QStringLiteral("1,5"));
        QCOMPARE(p.valueForSending().value<Money>(), Money::fromString("1.5"));
    }
};

VALTRIX_TEST(TestSqlText)
#include "tst_SqlText.moc"
