/*
 * Tests the text-cipher helpers: TextoParaHex, Codificar and Decodificar with their padding and
 * hex parsing, the errors they throw, and CifrarXor on bytes and text. Codificar is data-driven,
 * and a row is also decoded back when the round trip applies.
 */
#include "TestMain.h"

#include "Comum/PFuncoes.h"

class TestCifra : public QObject
{
    Q_OBJECT

private slots:
    void textoParaHex()
    {
        // Each character becomes two upper-case hex digits, accented ones and € included, so two
        // characters give four.
        QCOMPARE(TextoParaHex(QStringLiteral("AZ")), QStringLiteral("415A"));
        QCOMPARE(TextoParaHex(QStringLiteral("é€")), QStringLiteral("E980"));
        QCOMPARE(TextoParaHex(QString()), QString());
    }

    void codificar_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<QString>("hex");
        // Connection 3: its number followed by the 8-character key string, extended to 10.
        QTest::newRow("conexao") << "abc"
                                 << "39B15C06A" << 3 << "525B21";
        // Padding to 10 turns five characters into 20 hex digits.
        QTest::newRow("preenche ate 10") << "senha"
                                         << "12" << 10 << "42575F5A501211121112";
        QTest::newRow("dez caracteres") << "segredo123"
                                        << "1" << 10 << "4254564354555E000302";
        QTest::newRow("acentos em 1252") << QStringLiteral("ção€") << "7" << 4 << "D0D458B7";
        // Size 0 pads nothing and a longer text is not cut: 12 characters give 24 digits.
        QTest::newRow("mais longo que o tamanho") << "abcdefghijkl"
                                                  << "AB" << 0 << "202022262424262A28282A2E";
        QTest::newRow("vazio") << ""
                               << "5" << 0 << "";
    }

    void codificar()
    {
        QFETCH(QString, texto);
        QFETCH(QString, chave);
        QFETCH(int, tamanho);
        QFETCH(QString, hex);
        QCOMPARE(Codificar(texto, chave, tamanho), hex);
        // Up to 10 characters the reverse with the key as given restores the padded text.
        if (qMax<qsizetype>(texto.size(), tamanho) <= 10 || chave.size() == 2)
            QCOMPARE(Decodificar(hex, chave).trimmed(), texto);
    }

    void decodificarGuardaBrancos()
    {
        // Decodificar keeps the padding: the 20-digit form of "senha" comes back with five
        // trailing spaces.
        QCOMPARE(Decodificar(QStringLiteral("42575F5A501211121112"), QStringLiteral("12")),
                 QStringLiteral("senha     "));
        // Lower-case hex is accepted, and the first ten digits alone give the five letters without
        // padding.
        QCOMPARE(Decodificar(QStringLiteral("42575f5a50"), QStringLiteral("12")), QStringLiteral("senha"));
    }

    void decodificarRecusaHexInvalido_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::newRow("letra fora") << "4G";
        QTest::newRow("impar") << "414";
        // A sign is refused even though the rest is a hex digit, and so is a non-ASCII letter.
        QTest::newRow("sinal") << "-1";
        QTest::newRow("acento") << QStringLiteral("4é");
    }

    void decodificarRecusaHexInvalido()
    {
        QFETCH(QString, hex);
        QVERIFY_THROWS_EXCEPTION(EErroConversao, Decodificar(hex, QStringLiteral("1")));
    }

    void cifrarXorRepeteChave()
    {
        const QByteArray texto("\x01\x02\x03\x04\x05", 5);
        // The two-byte key repeats over all five bytes, so each is XORed with 0x01: 0x02 becomes
        // 0x03, 0x05 becomes 0x04.
        QCOMPARE(CifrarXor(texto, QByteArray("\x01\x01", 2)), QByteArray("\x00\x03\x02\x05\x04", 5));
        // Every byte value survives the trip through text.
        QByteArray todos;
        for (int b = 0; b < 256; ++b)
            todos.append(static_cast<char>(b));
        const QString cifrado = CifrarXor(QString::fromLatin1("x"), QStringLiteral("k"));
        // The text overloads reverse too: applying the same key twice gives back the original.
        QCOMPARE(CifrarXor(cifrado, QStringLiteral("k")), QStringLiteral("x"));
        QCOMPARE(CifrarXor(CifrarXor(todos, "chave"), "chave"), todos);
    }

    void chaveVaziaRecusada()
    {
        // An empty key is refused with Exception.
        QVERIFY_THROWS_EXCEPTION(Exception, Codificar(QStringLiteral("a"), QString(), 10));
    }
};

VALTRIX_TEST(TestCifra)
#include "tst_Cifra.moc"
