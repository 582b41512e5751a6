/*
 * Exercises DataPacket's XML writer and reader. Packets are built from field lists and serialised
 * with gravarXml, and the tests check the exact bytes produced. They also check round trips
 * through lerXml, layouts from other writers, and that malformed input is refused with
 * EPacoteDadosInvalido. File-level use goes through salvar and carregar, and
 * ArquivoConexao::gravarConexao is checked for adding, updating and ordering connection rows.
 * Slots that set the program folder rely on cleanup resetting AppContext so nothing leaks into
 * later slots.
 */
#include "TestMain.h"

#include "Comum/DataPacket.h"
#include "Comum/PFuncoes.h"
#include "platform/AppContext.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Every column type the settings files use.
DataPacket pacoteDeTipos()
{
    // One column of each type. The third argument of texto comes back from lerXml as obrigatorio,
    // which idaEVolta checks together with the width of 40.
    return DataPacket({
        CampoPacote::inteiro(QStringLiteral("Id")),
        CampoPacote::texto(QStringLiteral("Nome"), 40, true),
        CampoPacote::logico(QStringLiteral("Ativo")),
        CampoPacote::data(QStringLiteral("Dia")),
    });
}

QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    // A file that cannot be opened yields an empty array, so the caller's byte comparison fails
    // instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDataPacket : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every slot, undoing the program folder that gravaConexaoNoArquivo sets.
    void cleanup() { platform::AppContext::reset(); }

    // The connection file byte for byte: header, metadata order and attributes, nulls left out,
    // booleans, and "ã" as the single Windows-1252 byte E3.
    void gravaArquivoDeConexaoExato()
    {
        // campos() gives the seven connection columns in the order the expected METADATA lists
        // them, so each row below supplies values in that order.
        DataPacket p(ArquivoConexao::campos());
        p.linhas().append({1, QStringLiteral("SRV01"), QStringLiteral("Cantina"), QStringLiteral("sa"),
                           QStringLiteral("7A0B"), true, true});
        // The null last value tests omission: StConexaoAtiva is absent from the second ROW rather
        // than written as an empty attribute.
        p.linhas().append({2, QStringLiteral("Escola São João"), QStringLiteral("Loja"), QStringLiteral("op"),
                           QStringLiteral("0C"), false, QVariant()});
        // Two spaces separate the declaration from DATAPACKET, and the only line break is the
        // closing CRLF. Attributes run attrname, fieldtype, required, WIDTH, integer and boolean
        // columns carry no WIDTH, and booleans are upper-case.
        const QByteArray esperado =
            "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
            "<FIELD attrname=\"IdConexao\" fieldtype=\"i4\"/>"
            "<FIELD attrname=\"NomeServidor\" fieldtype=\"string\" required=\"true\" WIDTH=\"40\"/>"
            "<FIELD attrname=\"BancoDados\" fieldtype=\"string\" required=\"true\" WIDTH=\"40\"/>"
            "<FIELD attrname=\"UsuarioBD\" fieldtype=\"string\" required=\"true\" WIDTH=\"20\"/>"
            "<FIELD attrname=\"SenhaBD\" fieldtype=\"string\" required=\"true\" WIDTH=\"20\"/>"
            "<FIELD attrname=\"StBDLocal\" fieldtype=\"boolean\"/>"
            "<FIELD attrname=\"StConexaoAtiva\" fieldtype=\"boolean\"/>"
            "</FIELDS><PARAMS/></METADATA><ROWDATA>"
            "<ROW IdConexao=\"1\" NomeServidor=\"SRV01\" BancoDados=\"Cantina\" UsuarioBD=\"sa\" "
            "SenhaBD=\"7A0B\" "
            "StBDLocal=\"TRUE\" StConexaoAtiva=\"TRUE\"/>"
            "<ROW IdConexao=\"2\" NomeServidor=\"Escola S\xE3o Jo\xE3o\" BancoDados=\"Loja\" "
            "UsuarioBD=\"op\" "
            "SenhaBD=\"0C\" StBDLocal=\"FALSE\"/>"
            "</ROWDATA></DATAPACKET>\r\n";
        QCOMPARE(p.gravarXml(), esperado);

        // With no rows the writer still emits an open and close ROWDATA pair, not a self-closing
        // element.
        const DataPacket vazio(ArquivoConexao::campos());
        QVERIFY(
            vazio.gravarXml().endsWith("</FIELDS><PARAMS/></METADATA><ROWDATA></ROWDATA></DATAPACKET>\r\n"));
    }

    // id, ativo and dia are QVariant so rows can pass nulls; trecho is a fragment that must appear
    // somewhere in the written XML.
    void idaEVolta_data()
    {
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QVariant>("ativo");
        QTest::addColumn<QVariant>("dia");
        QTest::addColumn<QByteArray>("trecho"); // bytes the file must hold

        // Accented letters, the dash, curly quotes and the euro sign all exist in Windows-1252, so
        // each must be written as a single byte.
        QTest::newRow("acentos 1252") << QVariant(7) << QStringLiteral("Ação – “Avó” €5 ü") << QVariant(true)
                                      << QVariant(QDate(2026, 12, 31))
                                      << QByteArray("Nome=\"A\xE7\xE3o \x96 \x93"
                                                    "Av\xF3\x94 \x80"
                                                    "5 \xFC\"");
        // All five XML markup characters become named entities, so the double-quoted attribute
        // cannot be broken.
        QTest::newRow("marcacao") << QVariant(-5) << QStringLiteral("a&b <c> \"d\" 'e'") << QVariant(false)
                                  << QVariant(QDate(1999, 1, 2))
                                  << QByteArray("Nome=\"a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos;\"");
        // Characters with no Windows-1252 byte become decimal references, while ó stays one byte.
        // The emoji is one reference to its code point 128512, not two UTF-16 halves. The id is
        // the largest int32, and ativo and dia are null.
        QTest::newRow("fora do 1252")
            << QVariant(2147483647) << QStringLiteral("Łódź 😀") << QVariant() << QVariant()
            << QByteArray("Nome=\"&#321;\xF3"
                          "d&#378; &#128512;\"");
        // CR, LF and tab are written as numeric references, because literal ones would be turned
        // into spaces by XML attribute normalisation on reading. The date is the leap day
        // 2000-02-29.
        QTest::newRow("quebras de linha")
            << QVariant() << QStringLiteral("a\r\nb\tc") << QVariant(true) << QVariant(QDate(2000, 2, 29))
            << QByteArray("Nome=\"a&#13;&#10;b&#9;c\"");
        // An empty name is written as Nome="", unlike null values, which are left out. False is
        // written FALSE and the date as yyyymmdd: 2026-03-04 gives 20260304.
        QTest::newRow("data e logico")
            << QVariant(0) << QString() << QVariant(false) << QVariant(QDate(2026, 3, 4))
            << QByteArray("Nome=\"\" Ativo=\"FALSE\" Dia=\"20260304\"");
    }

    void idaEVolta()
    {
        QFETCH(QVariant, id);
        QFETCH(QString, nome);
        QFETCH(QVariant, ativo);
        QFETCH(QVariant, dia);
        QFETCH(QByteArray, trecho);

        DataPacket p = pacoteDeTipos();
        p.linhas().append({id, nome, ativo, dia});
        const QByteArray xml = p.gravarXml();
        // On failure the whole written XML is printed, to show where the fragment differs.
        QVERIFY2(xml.contains(trecho), xml.constData());

        const DataPacket lido = DataPacket::lerXml(xml);
        QCOMPARE(lido.campos().size(), 4);
        QCOMPARE(lido.campos().at(1).largura, 40);
        QVERIFY(lido.campos().at(1).obrigatorio);
        QCOMPARE(lido.campos().at(3).tipo(), CampoPacote::Tipo::Data);
        QCOMPARE(lido.linhas().size(), 1);
        const LinhaPacote linha = lido.linhas().constFirst();
        // The reader returns integers as int, so the expected id is converted; a null id must stay
        // null.
        QCOMPARE(linha.at(0), id.isNull() ? QVariant() : QVariant(id.toInt()));
        QCOMPARE(linha.at(1).toString(), nome);
        QCOMPARE(linha.at(2), ativo);
        QCOMPARE(linha.at(3), dia);
        // Writing the packet just read must reproduce the same bytes, so reading keeps everything
        // the writer emits.
        QCOMPARE(lido.gravarXml(), xml);
    }

    // What other writers of the format produce: indented text, a UTF-8 declaration, lower-case
    // booleans, change-log states, unknown columns and nested parameters.
    void leVariantesDoFormato_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QVariant>("ativo");

        // Indented with CRLF, a CHANGE_LOG parameter, a RowState attribute and lower-case "true".
        // With no encoding declared, the single byte after "Jos" must decode to é.
        QTest::newRow("indentado")
            << QByteArray(
                   "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">\r\n"
                   "  <METADATA>\r\n    <FIELDS>\r\n      <FIELD attrname=\"Nome\" fieldtype=\"string\" "
                   "WIDTH=\"10\"/>\r\n      <FIELD attrname=\"Ativo\" fieldtype=\"boolean\"/>\r\n"
                   "    </FIELDS>\r\n    <PARAMS CHANGE_LOG=\"1 0 4\"/>\r\n  </METADATA>\r\n"
                   "  <ROWDATA>\r\n    <ROW RowState=\"4\" Nome=\"Jos\xE9\" Ativo=\"true\"/>\r\n"
                   "  </ROWDATA>\r\n</DATAPACKET>\r\n")
            << QStringLiteral("José") << QVariant(true);
        // Here UTF-8 is declared, so the two-byte sequence must decode to é.
        QTest::newRow("utf-8 declarado")
            << QByteArray(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
                   "<METADATA><FIELDS><FIELD attrname=\"Nome\" fieldtype=\"string\" WIDTH=\"10\"/>"
                   "<FIELD attrname=\"Ativo\" fieldtype=\"boolean\"/></FIELDS><PARAMS/></METADATA>"
                   "<ROWDATA><ROW Nome=\"Jos\xC3\xA9\" Ativo=\"FALSE\"/></ROWDATA></DATAPACKET>")
            << QStringLiteral("José") << QVariant(false);
        // The FIELD with a nested PARAM, an r8 column and the undeclared Extra attribute must not
        // stop reading. Ativo is missing from the row, so it reads as null.
        QTest::newRow("coluna desconhecida e parametros aninhados")
            << QByteArray(
                   "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
                   "<FIELDS><FIELD attrname=\"Nome\" fieldtype=\"string\" WIDTH=\"10\"><PARAM Name=\"x\" "
                   "Value=\"1\"/></FIELD><FIELD attrname=\"Valor\" fieldtype=\"r8\"/>"
                   "<FIELD attrname=\"Ativo\" fieldtype=\"boolean\"/></FIELDS><PARAMS LCID=\"1046\"/>"
                   "</METADATA><ROWDATA><ROW Nome=\"a\" Valor=\"1.5\" Extra=\"z\"/></ROWDATA></DATAPACKET>")
            << QStringLiteral("a") << QVariant();
    }

    void leVariantesDoFormato()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, nome);
        QFETCH(QVariant, ativo);

        const DataPacket p = DataPacket::lerXml(xml);
        QCOMPARE(p.linhas().size(), 1);
        // Looking up "nome" finds the column declared as "Nome", so indiceCampo ignores case.
        QCOMPARE(p.linhas().constFirst().at(p.indiceCampo(QStringLiteral("nome"))).toString(), nome);
        QCOMPARE(p.linhas().constFirst().at(p.indiceCampo(QStringLiteral("Ativo"))), ativo);
    }

    void mantemParametrosEAtributosDesconhecidos()
    {
        const QByteArray xml =
            "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
            "<FIELDS><FIELD attrname=\"V\" fieldtype=\"r8\" SUBTYPE=\"Money\"/></FIELDS>"
            "<PARAMS DEFAULT_ORDER=\"1\" LCID=\"1046\"/></METADATA><ROWDATA><ROW V=\"2.5\"/>"
            "</ROWDATA></DATAPACKET>\r\n";
        // The SUBTYPE attribute and both PARAMS attributes must survive a read and a rewrite byte
        // for byte, including the two-space gap and the final CRLF.
        QCOMPARE(DataPacket::lerXml(xml).gravarXml(), xml);
    }

    void recusaArquivoInvalido_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // Declares one i4, one boolean and one date column; the cases below pair it with a single
        // bad ROW.
        const QByteArray inicio =
            "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"I\" fieldtype=\"i4\"/>"
            "<FIELD attrname=\"L\" fieldtype=\"boolean\"/><FIELD attrname=\"D\" "
            "fieldtype=\"date\"/></FIELDS><PARAMS/></METADATA><ROWDATA>";
        const QByteArray fim = "</ROWDATA></DATAPACKET>";
        QTest::newRow("vazio") << QByteArray();
        QTest::newRow("texto qualquer") << QByteArray("[ConfiguracaoAcesso]\r\nNumero=1\r\n");
        QTest::newRow("outra raiz") << QByteArray("<?xml version=\"1.0\"?><Config/>");
        // A DATAPACKET root without METADATA is refused.
        QTest::newRow("sem metadados") << QByteArray("<DATAPACKET Version=\"2.0\"></DATAPACKET>");
        QTest::newRow("xml truncado") << QByteArray(inicio + "<ROW I=\"1\"");
        QTest::newRow("inteiro") << QByteArray(inicio + "<ROW I=\"1x\"/>" + fim);
        // One past the int32 maximum is refused rather than wrapped.
        QTest::newRow("inteiro fora da faixa") << QByteArray(inicio + "<ROW I=\"2147483648\"/>" + fim);
        // Only the boolean spellings the reader knows are accepted; "SIM" is not.
        QTest::newRow("logico") << QByteArray(inicio + "<ROW L=\"SIM\"/>" + fim);
        QTest::newRow("data de sete digitos") << QByteArray(inicio + "<ROW D=\"2026121\"/>" + fim);
        // Eight digits are not enough on their own: February 30 does not exist, so it is refused.
        QTest::newRow("data inexistente") << QByteArray(inicio + "<ROW D=\"20260230\"/>" + fim);
    }

    void recusaArquivoInvalido()
    {
        QFETCH(QByteArray, xml);
        // Every case must raise EPacoteDadosInvalido specifically, not just any exception.
        QVERIFY_THROWS_EXCEPTION(EPacoteDadosInvalido, DataPacket::lerXml(xml));
    }

    void salvaECarregaArquivo()
    {
        QTemporaryDir dir;
        const QString caminho = dir.filePath(QStringLiteral("t.xml"));
        DataPacket p = pacoteDeTipos();
        p.linhas().append({1, QStringLiteral("Maçã"), true, QDate(2026, 1, 2)});
        p.salvar(caminho);
        // The saved file must hold exactly the bytes gravarXml returns.
        QCOMPARE(lerArquivo(caminho), p.gravarXml());
        QCOMPARE(DataPacket::carregar(caminho).linhas().constFirst().at(1).toString(),
                 QStringLiteral("Maçã"));

        QVERIFY_THROWS_EXCEPTION(Exception,
                                 DataPacket::carregar(dir.filePath(QStringLiteral("nao-existe.xml"))));
        // Saving into a folder that does not exist throws, and the next check shows the earlier
        // file is left as it was.
        QVERIFY_THROWS_EXCEPTION(Exception, p.salvar(dir.filePath(QStringLiteral("sem/pasta/t.xml"))));
        QCOMPARE(lerArquivo(caminho), p.gravarXml());
    }

    // valtrix-db's entry point: add, update by server and database, one connection in use.
    void gravaConexaoNoArquivo()
    {
        QTemporaryDir dir;
        // Points AppContext at the temporary folder; cleanup resets it after the slot.
        platform::AppContext::setProgramFolder(dir.path());
        const QString caminho = dir.filePath(QStringLiteral("Conexao.xml"));

        // The return value is the row's IdConexao: 1 for the first connection added.
        QCOMPARE(ArquivoConexao::gravarConexao(caminho, QStringLiteral("srv"), QStringLiteral("Zeta"),
                                               QStringLiteral("sa"), QStringLiteral("abc")),
                 1);
        QCOMPARE(ArquivoConexao::gravarConexao(caminho, QStringLiteral("srv"), QStringLiteral("alfa"),
                                               QStringLiteral("op"), QStringLiteral("1234567890"), false),
                 2);
        // Same server and database in another case updates row 1 instead of adding a third, and
        // stores the new spelling SRV.
        QCOMPARE(ArquivoConexao::gravarConexao(caminho, QStringLiteral("SRV"), QStringLiteral("ZETA"),
                                               QStringLiteral("sa"), QStringLiteral("nova")),
                 1);

        const DataPacket p = DataPacket::carregar(caminho);
        QCOMPARE(p.linhas().size(), 2);
        // Kept by database name, case ignored: alfa before Zeta.
        const LinhaPacote alfa = p.linhas().at(0);
        const LinhaPacote zeta = p.linhas().at(1);
        // The row listed first has id 2, so ids are not positions in the list.
        QCOMPARE(alfa.at(0).toInt(), 2);
        // The stored SenhaBD of row 2 must equal Codificar of the plain password with the literal
        // key and length 10 used here.
        QCOMPARE(alfa.at(4).toString(),
                 Codificar(QStringLiteral("1234567890"), QStringLiteral("29B15C06A"), 10));
        // A 10-character password becomes 20 stored characters, matching the WIDTH of 20 that
        // SenhaBD declares.
        QCOMPARE(alfa.at(4).toString().size(), 20);
        QCOMPARE(alfa.at(5), QVariant(false));
        QCOMPARE(alfa.at(6), QVariant(false));
        QCOMPARE(zeta.at(1).toString(), QStringLiteral("SRV"));
        // The decoded text carries padding, hence trimmed before comparing with "nova".
        QCOMPARE(Decodificar(zeta.at(4).toString(), ArquivoConexao::chaveConexao(1)).trimmed(),
                 QStringLiteral("nova"));
        // After the third call only the Zeta row is marked in use; alfa's flag is false.
        QCOMPARE(zeta.at(6), QVariant(true));

        // An 11-character password is refused, one over the 10 that fit the stored width.
        QVERIFY_THROWS_EXCEPTION(
            Exception, ArquivoConexao::gravarConexao(caminho, QStringLiteral("s"), QStringLiteral("b"),
                                                     QStringLiteral("u"), QStringLiteral("12345678901")));
        // An empty database name is refused.
        QVERIFY_THROWS_EXCEPTION(Exception,
                                 ArquivoConexao::gravarConexao(caminho, QStringLiteral("s"), QString(),
                                                               QStringLiteral("u"), QStringLiteral("x")));
    }
};

VALTRIX_TEST(TestDataPacket)
#include "tst_DataPacket.moc"
