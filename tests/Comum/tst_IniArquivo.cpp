/*
 * Tests the station INI helpers against a file in the program folder. Each slot starts with init
 * pointing AppContext at a shared temporary folder and deleting ORBE.INI, and cleanup resets
 * AppContext afterwards. The tests cover defaults when the file or key is missing, and
 * case-insensitive section and key lookup. They also cover edits that leave a hand-written file
 * otherwise untouched, integer parsing, and refusal of text that would break the line structure.
 */
#include "TestMain.h"

#include "Comum/IniArquivo.h"
#include "Comum/PFuncoes.h"
#include "platform/AppContext.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escrever(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestIniArquivo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_pasta;
    QString m_ini;

private slots:
    void init()
    {
        QVERIFY(m_pasta.isValid());
        platform::AppContext::setProgramFolder(m_pasta.path());
        m_ini = m_pasta.filePath(QStringLiteral("ORBE.INI"));
        QFile::remove(m_ini);
    }

    void cleanup() { platform::AppContext::reset(); }

    void arquivoFaltandoDaOPadrao()
    {
        // The station file is ORBE.INI in the program folder.
        QCOMPARE(ArquivoIniEstacao(), m_ini);
        // Even the default value comes back trimmed: "x  " gives "x".
        QCOMPARE(LerIniTexto(QStringLiteral("Login"), QStringLiteral("Cantina"), QStringLiteral("x  ")),
                 QStringLiteral("x"));
        QCOMPARE(LerIniInteiro(QStringLiteral("Login"), QStringLiteral("Cantina"), 7), 7);
        // Reading never creates the file.
        QVERIFY(!QFile::exists(m_ini));
    }

    void gravarCriaArquivoNaOrdem()
    {
        GravarIniInteiro(QStringLiteral("Login"), QStringLiteral("Cantina"), 3);
        GravarIniTexto(QStringLiteral("Generico"), QStringLiteral("Chave"), QStringLiteral("Ação = 1;2"));
        GravarIniInteiro(QStringLiteral("login"), QStringLiteral("Outra"), -4);
        // Section and key differ only in case, so this replaces Cantina=3 in the first [Login] and
        // keeps the original spellings.
        GravarIniInteiro(QStringLiteral("LOGIN"), QStringLiteral("CANTINA"), 5);
        // A new file uses CRLF, the accented letters are single bytes, and '=' and ';' inside a
        // value are kept literally.
        QCOMPARE(conteudo(m_ini), QByteArray("[Login]\r\nCantina=5\r\nOutra=-4\r\n"
                                             "[Generico]\r\nChave=A\xe7\xe3o = 1;2\r\n"));
        QCOMPARE(LerIniInteiro(QStringLiteral("LOGIN"), QStringLiteral("cantina"), 0), 5);
        QCOMPARE(LerIniTexto(QStringLiteral("generico"), QStringLiteral("chave"), QString()),
                 QStringLiteral("Ação = 1;2"));
    }

    // A file edited by hand keeps its comments, blank lines, order and line ends.
    void preservaArquivoExistente()
    {
        // LF line ends, a comment, blanks around '=', a quoted value, a line without '=' and a
        // second [Config] section.
        escrever(m_ini, "; configuracao\n[Config]\nNumeroServidorAtivo = 2 \n01NomeBD=\"Banco\"\n\n"
                        "[ImpressoraMatricial]\nPorta=LPT1\nsolta\n[Config]\nNumeroServidorAtivo=9\n");
        // The padded " 2 " is trimmed, and the first [Config] wins over the later 9.
        QCOMPARE(LerIniInteiro(QStringLiteral("config"), QStringLiteral("numeroservidorativo"), 0), 2);
        // The surrounding double quotes are removed from the value.
        QCOMPARE(LerIniTexto(QStringLiteral("Config"), QStringLiteral("01NomeBD"), QString()),
                 QStringLiteral("Banco"));
        // A line with no '=' is not a key, so the default comes back.
        QCOMPARE(
            LerIniTexto(QStringLiteral("ImpressoraMatricial"), QStringLiteral("solta"), QStringLiteral("d")),
            QStringLiteral("d"));

        // The new key goes after the last key of the first [Config], before the blank line, with
        // the file's own LF ending.
        GravarIniTexto(QStringLiteral("Config"), QStringLiteral("Nova"), QStringLiteral("v"));
        GravarIniTexto(QStringLiteral("ImpressoraMatricial"), QStringLiteral("porta"),
                       QStringLiteral("COM2"));
        QCOMPARE(
            conteudo(m_ini),
            QByteArray("; configuracao\n[Config]\nNumeroServidorAtivo = 2 \n01NomeBD=\"Banco\"\nNova=v\n\n"
                       "[ImpressoraMatricial]\nPorta=COM2\nsolta\n[Config]\nNumeroServidorAtivo=9\n"));
    }

    void lerInteiro_data()
    {
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<int>("esperado");
        QTest::newRow("decimal") << QByteArray("42") << 42;
        QTest::newRow("negativo") << QByteArray("-1") << -1;
        QTest::newRow("hexadecimal") << QByteArray("0x1F") << 31;
        QTest::newRow("texto") << QByteArray("abc") << -99;
        QTest::newRow("decimal com virgula") << QByteArray("1,5") << -99;
        QTest::newRow("vazio") << QByteArray("") << -99;
        // Hexadecimal with 0x is accepted; any other text, an empty value or a number beyond int
        // range returns the default.
        QTest::newRow("estouro") << QByteArray("99999999999") << -99;
    }

    void lerInteiro()
    {
        QFETCH(QByteArray, valor);
        QFETCH(int, esperado);
        escrever(m_ini, "[S]\r\nK=" + valor + "\r\n");
        QCOMPARE(LerIniInteiro(QStringLiteral("S"), QStringLiteral("K"), -99), esperado);
        // The text reader returns the raw value whether or not it parses as a number.
        QCOMPARE(LerIniTexto(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("p")),
                 QString::fromLatin1(valor));
    }

    // A value with a line break or a key containing '=' throws before anything is written, so the
    // file is never created.
    void recusaQuebraDeLinha()
    {
        QVERIFY_THROWS_EXCEPTION(Exception, GravarIniTexto(QStringLiteral("S"), QStringLiteral("K"),
                                                           QStringLiteral("a\r\n[Outra]")));
        QVERIFY_THROWS_EXCEPTION(
            Exception, GravarIniTexto(QStringLiteral("S"), QStringLiteral("K=1"), QStringLiteral("a")));
        QVERIFY(!QFile::exists(m_ini));
    }

    // Writing under a folder that does not exist throws, while reading the same path still returns
    // the default.
    void pastaSemPermissao()
    {
        IniArquivo ini(m_pasta.filePath(QStringLiteral("nao/existe/ORBE.INI")));
        QVERIFY_THROWS_EXCEPTION(
            Exception, ini.gravarTexto(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
        QCOMPARE(ini.lerTexto(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("p")),
                 QStringLiteral("p"));
    }
};

VALTRIX_TEST(TestIniArquivo)
#include "tst_IniArquivo.moc"
