/*
 * Tests TLista, a list of name and value pairs. The tests cover replace-or-append on a repeated
 * name, case sensitivity, lookup of a value compared as text, a name:value text form that escapes
 * its separators by doubling them, and sentence and SQL renderings of the values. They also test
 * the domain classes, which map codes to descriptions and fill a combo box.
 */
#include "TestMain.h"

#include "framework/PLista.h"
#include "framework/UDominio.h"

#include "Comum/Excecoes.h"

#include <QComboBox>
#include <QDate>

class TestLista : public QObject
{
    Q_OBJECT

private slots:
    void adicionarSubstituiOuRepete()
    {
        TLista lista;
        // While repetition is off, adding an existing name replaces its value instead of adding an
        // item.
        lista.Adicionar(QStringLiteral("Nome"), 1);
        lista.Adicionar(QStringLiteral("Nome"), 2);
        QCOMPARE(lista.Quantidade(), 1);
        QCOMPARE(lista.Valor(QStringLiteral("Nome")), QVariant(2));
        // Case-sensitive by default: another item.
        lista.Adicionar(QStringLiteral("NOME"), 3);
        QCOMPARE(lista.Quantidade(), 2);

        // A nameless value turns repetition on, so from here a repeated name appends: the count
        // goes 2, 3, 4, and Valor still returns the first match, 2.
        lista.AdicionarValor(4);
        QVERIFY(lista.PermiteRepeticao());
        lista.Adicionar(QStringLiteral("Nome"), 5);
        QCOMPARE(lista.Quantidade(), 4);
        QCOMPARE(lista.Valor(QStringLiteral("Nome")), QVariant(2));
        // Index 2 is the nameless value 4, so its name is empty.
        QCOMPARE(lista.NomePorIndice(2), QString());
        QCOMPARE(lista.ValorPorIndice(3), QVariant(5));
        // Reading past the end throws Exception instead of returning an invalid QVariant.
        QVERIFY_THROWS_EXCEPTION(Exception, lista.ValorPorIndice(4));

        lista.Limpar();
        QCOMPARE(lista.Quantidade(), 0);
        // After Limpar, an unknown name gives an invalid QVariant and index -1.
        QVERIFY(!lista.Valor(QStringLiteral("Nome")).isValid());
        QCOMPARE(lista.Indice(QStringLiteral("Nome")), -1);
    }

    void semDiferencaDeMaiusculas()
    {
        TLista lista;
        // With case ignored, "nome" matches "Nome" and replaces its value, so the count stays 1.
        lista.SetSensivelMaiusculas(false);
        lista.Adicionar(QStringLiteral("Nome"), QStringLiteral("Ana"));
        QCOMPARE(lista.Valor(QStringLiteral("NOME")), QVariant(QStringLiteral("Ana")));
        lista.Adicionar(QStringLiteral("nome"), QStringLiteral("Bia"));
        QCOMPARE(lista.Quantidade(), 1);
        QCOMPARE(lista.IndiceValor(QStringLiteral("BIA")), 0);
        // The switch also applies to items already in the list, and it governs value lookups as
        // well as names.
        lista.SetSensivelMaiusculas(true);
        QCOMPARE(lista.IndiceValor(QStringLiteral("BIA")), -1);
        QCOMPARE(lista.IndiceValor(QStringLiteral("Bia")), 0);
    }

    // Values are compared as text, so the int 10 is found by "10", the text "20" by the int 20,
    // and a null by a null.
    void indiceValorComparaComoTexto()
    {
        TLista lista;
        lista.Adicionar(QStringLiteral("a"), 10);
        lista.Adicionar(QStringLiteral("b"), QStringLiteral("20"));
        lista.Adicionar(QStringLiteral("c"), QVariant());
        QCOMPARE(lista.IndiceValor(QStringLiteral("10")), 0);
        QCOMPARE(lista.IndiceValor(20), 1);
        QCOMPARE(lista.IndiceValor(QVariant()), 2);
        QCOMPARE(lista.IndiceValor(30), -1);
    }

    // Each pair is written as name:value, with pairs joined by commas. A colon in a name and a
    // comma anywhere are doubled, and a colon in a value is left as it is, because the first
    // single colon ends the name. For example "a:b" with "c,d" gives "a::b:c,,d".
    void serializar_data()
    {
        QTest::addColumn<QStringList>("nomes");
        QTest::addColumn<QStringList>("valores");
        QTest::addColumn<QString>("texto");
        QTest::newRow("dois pares") << QStringList{"a", "b"} << QStringList{"1", "2"} << "a:1,b:2";
        QTest::newRow("dobra dois pontos e virgula")
            << QStringList{"a:b"} << QStringList{"c,d"} << "a::b:c,,d";
        QTest::newRow("virgula no nome") << QStringList{"x,y"} << QStringList{"1"} << "x,,y:1";
        QTest::newRow("dois pontos no valor") << QStringList{"hora"} << QStringList{"10:30"} << "hora:10:30";
        QTest::newRow("bordas") << QStringList{"n:", ":m"} << QStringList{",v", "w,"} << "n:::,,v,::m:w,,";
        QTest::newRow("valor vazio") << QStringList{"a", "b"} << QStringList{"", "2"} << "a:,b:2";
    }

    void serializar()
    {
        QFETCH(QStringList, nomes);
        QFETCH(QStringList, valores);
        QFETCH(QString, texto);
        TLista lista;
        for (int i = 0; i < nomes.size(); ++i)
            lista.Adicionar(nomes[i], valores[i]);
        QCOMPARE(lista.Serializar(), texto);

        // Values come back as text, so the round trip compares them through toString.
        TLista copia;
        TLista::Desserializar(texto, copia);
        QCOMPARE(copia.Quantidade(), nomes.size());
        for (int i = 0; i < nomes.size(); ++i) {
            QCOMPARE(copia.NomePorIndice(i), nomes[i]);
            QCOMPARE(copia.ValorPorIndice(i).toString(), valores[i]);
        }
    }

    void desserializarValoresSemNome()
    {
        TLista lista;
        lista.AdicionarValor(1);
        lista.AdicionarValor(2);
        // A nameless value is written with an empty name before its colon.
        QCOMPARE(lista.Serializar(), QStringLiteral(":1,:2"));
        TLista copia;
        TLista::Desserializar(lista.Serializar(), copia);
        QCOMPARE(copia.Quantidade(), 2);
        QCOMPARE(copia.ValoresSeparados(false), QStringLiteral("1,2"));
    }

    void textos()
    {
        TLista lista;
        // An empty list makes ListaSQL throw; the try block runs it again only to read the
        // message.
        QVERIFY_THROWS_EXCEPTION(Exception, lista.ListaSQL());
        try {
            lista.ListaSQL();
        } catch (const Exception &e) {
            QCOMPARE(e.message(), QStringLiteral("Lista vazia."));
        }
        lista.Adicionar(QStringLiteral("a"), 1);
        // The phrase starts with a space, joins with commas and "e" before the last item, and ends
        // with a period.
        QCOMPARE(lista.NomesComoFrase(), QStringLiteral(" a."));
        lista.Adicionar(QStringLiteral("b"), 2.5);
        QCOMPARE(lista.NomesComoFrase(), QStringLiteral(" a e b."));
        lista.Adicionar(QStringLiteral("c"), QStringLiteral("O'Hara"));
        QCOMPARE(lista.NomesComoFrase(), QStringLiteral(" a, b e c."));
        QCOMPARE(lista.ValoresComoFrase(), QStringLiteral(" 1, 2.5 e O'Hara."));
        QCOMPARE(lista.ValoresSeparados(false), QStringLiteral("1,2.5,O'Hara"));
        // With quoting, numbers are quoted too and a single quote inside a text is doubled.
        QCOMPARE(lista.ValoresSeparados(true), QStringLiteral("'1','2.5','O''Hara'"));
        // Numbers go bare into the IN list; a text is always quoted.
        QCOMPARE(lista.ListaSQL(), QStringLiteral("( 1,2.5,'O''Hara' ) ### a, b e c."));

        TLista datas;
        datas.Adicionar(QStringLiteral("d"), QDate(2026, 3, 5));
        datas.Adicionar(QStringLiteral("l"), true);
        // A date is written as day/month/year and true as 1.
        QCOMPARE(datas.ValoresSeparados(false), QStringLiteral("05/03/2026,1"));
    }

    void dominios()
    {
        const TValtDominio &tipos = TValtDominio_ProdutoTipo::Instancia();
        // A code is looked up without regard to case, and an unknown code gives an empty text.
        QCOMPARE(tipos.Descricao(QStringLiteral("fin")), QStringLiteral("Final"));
        QCOMPARE(tipos.Descricao(QStringLiteral("PRE")), QStringLiteral("Preparado na cantina"));
        QCOMPARE(tipos.Descricao(QStringLiteral("XYZ")), QString());
        // Codigo is the reverse lookup, from description to code.
        QCOMPARE(tipos.Codigo(QStringLiteral("Combo")), QStringLiteral("COM"));
        QCOMPARE(TValtDominio_BackupTipo().Descricao(QStringLiteral("c")), QStringLiteral("Completo"));

        QComboBox combo;
        combo.addItem(QStringLiteral("antigo"));
        // The combo box is cleared first: "antigo" is gone. Each item shows the description and
        // carries the code as its data.
        TValtDominio_BackupTipo().PreencherComboBox(&combo);
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(0), QStringLiteral("Incremental"));
        QCOMPARE(combo.itemData(1).toString(), QStringLiteral("C"));

        try {
            // A domain built from an empty list throws during construction.
            TValtDominio vazio({});
            QFAIL("sem erro");
        } catch (const Exception &e) {
            QCOMPARE(e.message(), QStringLiteral("Lista de domínio não definida."));
        }
    }
};

VALTRIX_TEST(TestLista)
#include "tst_Lista.moc"
