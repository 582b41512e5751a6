#include "TestMain.h"

#include "Comum/DataPacket.h"
#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "platform/ClientAliases.h"
#include "shell/DConfig.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString chave = QStringLiteral("9B15C06A");

QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escrever(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// Appends and posts one connection through the table, as the window does.
void adicionar(TDmConfig &dm, const QString &servidor, const QString &banco, const QString &senha,
               bool local = true)
{
    db::DataSet *t = dm.cdsConexao;
    t->append();
    t->fieldByName(QStringLiteral("NomeServidor"))->setValue(servidor);
    t->fieldByName(QStringLiteral("BancoDados"))->setValue(banco);
    t->fieldByName(QStringLiteral("UsuarioBD"))->setValue(QStringLiteral("sa"));
    t->fieldByName(QStringLiteral("SenhaBD"))->setValue(senha);
    t->fieldByName(QStringLiteral("StBDLocal"))->setValue(local);
    t->post();
}

QStringList bancos(const DataPacket &p)
{
    QStringList r;
    const int c = p.indiceCampo(QStringLiteral("BancoDados"));
    for (const LinhaPacote &l : p.linhas())
        r << l.value(c).toString();
    return r;
}

} // namespace

class TestDmConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString arquivo(const QString &nome) const { return m_dir->filePath(nome); }
    DataPacket conexoes() const { return DataPacket::carregar(arquivo(QStringLiteral("Conexao.xml"))); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        platform::AppContext::setProgramFolder(m_dir->path());
        platform::AppContext::setArguments({QStringLiteral("valtrix")});
    }
    void cleanup()
    {
        m_dir.reset();
        platform::AppContext::reset();
    }

    void primeiroInicioCriaArquivosVazios()
    {
        escrever(arquivo(QStringLiteral("Autenticacao.xml")), "obsoleto");
        TDmConfig dm;
        QCOMPARE(TDmConfig::instancia(), &dm);
        QCOMPARE(lerArquivo(arquivo(QStringLiteral("Conexao.xml"))),
                 DataPacket(ArquivoConexao::campos()).gravarXml());
        QCOMPARE(lerArquivo(arquivo(QStringLiteral("AutenticacaoAPI.xml"))),
                 DataPacket(TDmConfig::camposAutenticacao()).gravarXml());
        QVERIFY(!QFile::exists(arquivo(QStringLiteral("Autenticacao.xml"))));
        QVERIFY(dm.ArquivoConexaoValido(false));
        QVERIFY(!dm.ArquivoConexaoValido(true));
        QVERIFY(dm.ArquivoAutenticacaoValido(false));
        QVERIFY(!dm.ArquivoAutenticacaoValido(true));
        QCOMPARE(dm.ArquivoConexao(), arquivo(QStringLiteral("Conexao.xml")));
    }

    // The old setting in ORBE.INI becomes connection 1 on the first start only.
    void importaConfiguracaoAntiga_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("banco"); // empty: nothing imported
        QTest::addColumn<QString>("erro");

        const QByteArray usuario = Codificar(QStringLiteral("sa"), chave, 2).toLatin1();
        const QByteArray senha = Codificar(QStringLiteral("Segr3do!"), chave, 8).toLatin1();
        QTest::newRow("servidor 2") << QByteArray(
                                           "[Config]\r\nNumeroServidorAtivo=2\r\n01NomeBD=Velho\r\n"
                                           "02NomeBD=Cantina\r\n02NomeServidor=SRV\\SQL\r\n02NomeUsuarioBD=" +
                                           usuario + "\r\n02SenhaUsuarioBD=" + senha + "\r\n")
                                    << QStringLiteral("Cantina") << QString();
        QTest::newRow("nenhum servidor ativo")
            << QByteArray("[Config]\r\nNumeroServidorAtivo=0\r\n02NomeBD=X\r\n") << QString() << QString();
        QTest::newRow("sem ORBE.INI") << QByteArray() << QString() << QString();
        QTest::newRow("sem senha") << QByteArray("[Config]\r\nNumeroServidorAtivo=1\r\n01NomeBD=Cantina\r\n"
                                                 "01NomeServidor=SRV\r\n01NomeUsuarioBD=" +
                                                 usuario + "\r\n")
                                   << QString() << QStringLiteral("É necessário informar todos os campos.");
    }

    void importaConfiguracaoAntiga()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, banco);
        QFETCH(QString, erro);
        if (!ini.isEmpty())
            escrever(arquivo(QStringLiteral("ORBE.INI")), ini);

        if (!erro.isEmpty()) {
            try {
                TDmConfig dm;
                QFAIL("the store should refuse the incomplete setting");
            } catch (const Exception &e) {
                QCOMPARE(e.message(), erro);
            }
            // Nothing half-written: the file holds no row, and the next start does not retry.
            QVERIFY(conexoes().linhas().isEmpty());
            TDmConfig dm;
            QVERIFY(dm.cdsConexao->isEmpty());
            return;
        }

        TDmConfig dm;
        const DataPacket p = conexoes();
        if (banco.isEmpty()) {
            QVERIFY(p.linhas().isEmpty());
            return;
        }
        QCOMPARE(p.linhas().size(), 1);
        const LinhaPacote l = p.linhas().constFirst();
        QCOMPARE(l.at(0), QVariant(1));
        QCOMPARE(l.at(1).toString(), QStringLiteral("SRV\\SQL"));
        QCOMPARE(l.at(2).toString(), banco);
        QCOMPARE(l.at(3).toString(), QStringLiteral("sa"));
        QCOMPARE(l.at(4).toString(), Codificar(QStringLiteral("Segr3do!"), QStringLiteral("19B15C06A"), 8));
        QCOMPARE(l.at(5), QVariant(true));
        QCOMPARE(dm.SenhaDescriptografada(), QStringLiteral("Segr3do!"));
    }

    void senhaAoGravar_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("erro");
        QTest::newRow("dez caracteres") << QStringLiteral("0123456789") << QString();
        QTest::newRow("acentos") << QStringLiteral("ção") << QString();
        QTest::newRow("onze caracteres")
            << QStringLiteral("01234567890") << QStringLiteral("A senha deve conter apenas 10 caracteres.");
    }

    void senhaAoGravar()
    {
        QFETCH(QString, senha);
        QFETCH(QString, erro);
        TDmConfig dm;
        adicionar(dm, QStringLiteral("A"), QStringLiteral("Base"), QStringLiteral("x"));
        if (!erro.isEmpty()) {
            try {
                adicionar(dm, QStringLiteral("B"), QStringLiteral("Outra"), senha);
                QFAIL("password accepted");
            } catch (const Exception &e) {
                QCOMPARE(e.message(), erro);
            }
            dm.cdsConexao->cancel();
            QCOMPARE(conexoes().linhas().size(), 1);
            return;
        }
        adicionar(dm, QStringLiteral("B"), QStringLiteral("Outra"), senha);
        const QString hex = Codificar(senha, QStringLiteral("29B15C06A"), int(senha.size()));
        QCOMPARE(hex.size(), 2 * senha.size());
        QCOMPARE(TDmConfig::valor(dm.cdsConexao, QStringLiteral("IdConexao")), QVariant(2));
        QCOMPARE(TDmConfig::valor(dm.cdsConexao, QStringLiteral("SenhaBD")).toString(), hex);
        QCOMPARE(conexoes().linhas().at(1).at(4).toString(), hex);
        QCOMPARE(dm.SenhaDescriptografada(), senha);

        // Editing without touching the password keeps the stored value.
        dm.cdsConexao->edit();
        dm.cdsConexao->fieldByName(QStringLiteral("UsuarioBD"))->setValue(QStringLiteral("outro"));
        dm.cdsConexao->post();
        QCOMPARE(conexoes().linhas().at(1).at(4).toString(), hex);
        QCOMPARE(conexoes().linhas().at(1).at(3).toString(), QStringLiteral("outro"));

        // A newly typed password is what the connection uses until it is posted.
        dm.cdsConexao->edit();
        dm.cdsConexao->fieldByName(QStringLiteral("SenhaBD"))->setValue(QStringLiteral("nova"));
        QCOMPARE(dm.SenhaDescriptografada(), QStringLiteral("nova"));
    }

    void exigeTodosOsCampos_data()
    {
        QTest::addColumn<QString>("campo");
        for (const char *c : {"NomeServidor", "BancoDados", "UsuarioBD", "SenhaBD", "StBDLocal"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }

    void exigeTodosOsCampos()
    {
        QFETCH(QString, campo);
        TDmConfig dm;
        db::DataSet *t = dm.cdsConexao;
        t->append();
        for (const char *c : {"NomeServidor", "BancoDados", "UsuarioBD", "SenhaBD"})
            t->fieldByName(QString::fromLatin1(c))->setValue(QStringLiteral("v"));
        t->fieldByName(campo)->setValue(QVariant());
        QVERIFY_THROWS_EXCEPTION(Exception, t->post());
        try {
            t->post();
        } catch (const Exception &e) {
            QCOMPARE(e.message(), QStringLiteral("É necessário informar todos os campos."));
        }
        QVERIFY(t->isEditing());
        QVERIFY(conexoes().linhas().isEmpty());
    }

    void numeraEOrdenaPorBancoSemCaixa()
    {
        TDmConfig dm;
        adicionar(dm, QStringLiteral("s1"), QStringLiteral("beta"), QStringLiteral("1"));
        adicionar(dm, QStringLiteral("s2"), QStringLiteral("Alfa"), QStringLiteral("2"));
        adicionar(dm, QStringLiteral("s3"), QStringLiteral("gama"), QStringLiteral("3"));
        adicionar(dm, QStringLiteral("s4"), QStringLiteral("alfa"), QStringLiteral("4"));
        QCOMPARE(bancos(conexoes()), QStringList({"Alfa", "alfa", "beta", "gama"}));
        // The posted record stays current after the reload.
        QCOMPARE(TDmConfig::valor(dm.cdsConexao, QStringLiteral("NomeServidor")).toString(),
                 QStringLiteral("s4"));
        QCOMPARE(TDmConfig::valor(dm.cdsConexao, QStringLiteral("IdConexao")), QVariant(4));

        // Numbers continue after the highest one, not after the count.
        dm.cdsConexao->setRecNo(1);
        DialogRecorder dialogos;
        dialogos.clicar(QStringLiteral("Sim"));
        dm.cdsConexao->remove();
        adicionar(dm, QStringLiteral("s5"), QStringLiteral("delta"), QStringLiteral("5"));
        QCOMPARE(TDmConfig::valor(dm.cdsConexao, QStringLiteral("IdConexao")), QVariant(5));
    }

    void excluirPedeConfirmacao()
    {
        TDmConfig dm;
        adicionar(dm, QStringLiteral("s1"), QStringLiteral("b1"), QStringLiteral("1"));
        adicionar(dm, QStringLiteral("s2"), QStringLiteral("b2"), QStringLiteral("2"));

        DialogRecorder dialogos;
        dialogos.clicar(QStringLiteral("Não"));
        QVERIFY_THROWS_EXCEPTION(EAbortSilencioso, dm.cdsConexao->remove());
        QCOMPARE(dialogos.last().text, QStringLiteral("Confirma a exclusão?"));
        QCOMPARE(dialogos.last().title, QStringLiteral("Mensagem de confirmação"));
        QCOMPARE(dialogos.last().tipo, TipoMensagem::Confirmacao);
        QCOMPARE(dialogos.last().buttons, QStringList({"Sim", "Não"}));
        QCOMPARE(conexoes().linhas().size(), 2);

        dialogos.clicar(QStringLiteral("Sim"));
        dialogos.clicar(QStringLiteral("Sim"));
        dm.cdsConexao->remove();
        QCOMPARE(conexoes().linhas().size(), 1);
        dm.cdsConexao->remove();
        QVERIFY(dm.cdsConexao->isEmpty());
        QCOMPARE(lerArquivo(dm.ArquivoConexao()), DataPacket(ArquivoConexao::campos()).gravarXml());
    }

    void selecionaUmaConexao()
    {
        {
            TDmConfig dm;
            adicionar(dm, QStringLiteral("s1"), QStringLiteral("b1"), QStringLiteral("1"));
            adicionar(dm, QStringLiteral("s2"), QStringLiteral("b2"), QStringLiteral("2"));
            adicionar(dm, QStringLiteral("s3"), QStringLiteral("b3"), QStringLiteral("3"));
            dm.SelecionarConexao(2);
            dm.SelecionarConexao(3);
            const DataPacket p = conexoes();
            QVERIFY(p.linhas().at(0).at(6).isNull()); // never in use
            QCOMPARE(p.linhas().at(1).at(6), QVariant(false));
            QCOMPARE(p.linhas().at(2).at(6), QVariant(true));
        }
        // The next start makes the connection in use current.
        TDmConfig dm;
        QCOMPARE(TDmConfig::valor(dm.cdsConexao, QStringLiteral("NomeServidor")).toString(),
                 QStringLiteral("s3"));
        QCOMPARE(dm.SenhaDescriptografada(), QStringLiteral("3"));
    }

    void adicionaConexaoImportada()
    {
        TDmConfig dm;
        adicionar(dm, QStringLiteral("s1"), QStringLiteral("b1"), QStringLiteral("1"));
        const QString cifrada = Codificar(QStringLiteral("segredo"), QStringLiteral("79B15C06A"), 7);
        dm.AdicionarConexaoImportada(QStringLiteral("srv"), QStringLiteral("Escola"), cifrada, 7,
                                     QStringLiteral("op"));
        QCOMPARE(TDmConfig::valor(dm.cdsConexao, QStringLiteral("IdConexao")), QVariant(7));
        QCOMPARE(TDmConfig::valor(dm.cdsConexao, QStringLiteral("SenhaBD")).toString(), cifrada);
        QCOMPARE(TDmConfig::valor(dm.cdsConexao, QStringLiteral("StConexaoAtiva")), QVariant(true));
        QCOMPARE(dm.SenhaDescriptografada(), QStringLiteral("segredo"));
        QCOMPARE(conexoes().linhas().size(), 2);

        // A password that is not hexadecimal leaves nothing behind.
        QVERIFY_THROWS_EXCEPTION(EErroConversao,
                                 dm.AdicionarConexaoImportada(QStringLiteral("x"), QStringLiteral("y"),
                                                              QStringLiteral("ZZ"), 8, QStringLiteral("u")));
        QVERIFY(!dm.cdsConexao->isEditing());
        QCOMPARE(conexoes().linhas().size(), 2);
    }

    // Files of older versions gain the token column; current ones are left alone.
    void atualizaArquivoDeAutenticacao_data()
    {
        QTest::addColumn<bool>("antigo");
        QTest::newRow("13 colunas") << true;
        QTest::newRow("14 colunas") << false;
    }

    void atualizaArquivoDeAutenticacao()
    {
        QFETCH(bool, antigo);
        QList<CampoPacote> campos = TDmConfig::camposAutenticacao();
        if (antigo)
            campos.removeLast();
        DataPacket p(campos);
        LinhaPacote l = p.linhaVazia();
        l[0] = 10;
        l[1] = QStringLiteral("ESC01");
        l[8] = QStringLiteral("Cantina");
        l[9] = QStringLiteral("sa");
        l[10] = QStringLiteral("0A0B");
        l[11] = true;
        l[12] = QDate(2026, 5, 4);
        p.linhas().append(l);
        const QString caminho = arquivo(QStringLiteral("AutenticacaoAPI.xml"));
        p.salvar(caminho);
        const QByteArray antes = lerArquivo(caminho);

        TDmConfig dm;
        const QByteArray depois = lerArquivo(caminho);
        if (!antigo) {
            QCOMPARE(depois, antes);
        } else {
            QVERIFY(
                depois.contains("<FIELD attrname=\"DataUltimoLogin\" fieldtype=\"date\"/>"
                                "<FIELD attrname=\"Token\" fieldtype=\"string\" WIDTH=\"30\"/></FIELDS>"));
            QCOMPARE(DataPacket::carregar(caminho).campos().size(), 14);
        }
        QCOMPARE(TDmConfig::valor(dm.cdsAutenticacaoAPI, QStringLiteral("CodigoInstituicao")).toString(),
                 QStringLiteral("ESC01"));
        QCOMPARE(TDmConfig::valor(dm.cdsAutenticacaoAPI, QStringLiteral("DataUltimoLogin")),
                 QVariant(QDate(2026, 5, 4)));
    }

    void salvaAutenticacaoDaNuvem()
    {
        TDmConfig dm;
        db::DataSet *t = dm.cdsAutenticacaoAPI;
        dm.SalvarAutenticacaoAPI(QStringLiteral(" ESC01 "), QStringLiteral("200.1.2.3"),
                                 QStringLiteral("1433"), QStringLiteral("192.168.0.5"), QString(),
                                 QStringLiteral("Cantina"), QStringLiteral("sa"), QStringLiteral("0A0B"), 10,
                                 QStringLiteral("tok1"), QDate(2026, 12, 1));
        QCOMPARE(t->recordCount(), 1);
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("CodigoInstituicao")).toString(),
                 QStringLiteral("ESC01"));
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("NomeServidor")).toString(),
                 QStringLiteral("200.1.2.3,1433"));
        QVERIFY(TDmConfig::valor(t, QStringLiteral("NomeServidorLocal")).isNull());
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("Token")).toString(), QStringLiteral("tok1"));

        // Same institution: the record is updated; a null date keeps the last one.
        dm.SalvarAutenticacaoAPI(QStringLiteral("ESC01"), QStringLiteral("200.1.2.3"), QStringLiteral("1433"),
                                 QStringLiteral("192.168.0.5"), QStringLiteral("1500"),
                                 QStringLiteral("Cantina"), QStringLiteral("sa"), QStringLiteral("0C0D"), 10,
                                 QStringLiteral("tok2"), QDate());
        QCOMPARE(t->recordCount(), 1);
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("NomeServidorLocal")).toString(),
                 QStringLiteral("192.168.0.5,1500"));
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("DataUltimoLogin")), QVariant(QDate(2026, 12, 1)));

        // Another institution: the former one is no longer in use.
        dm.SalvarAutenticacaoAPI(QStringLiteral("ESC02"), QStringLiteral("200.9.9.9"), QStringLiteral("1433"),
                                 QString(), QString(), QStringLiteral("Almox"), QStringLiteral("sa"),
                                 QStringLiteral("0E"), 10, QString(), QDate(2026, 12, 2));
        QCOMPARE(t->recordCount(), 2);
        DataPacket p = DataPacket::carregar(dm.ArquivoAutenticacao());
        QCOMPARE(bancos(p), QStringList({"Almox", "Cantina"}));
        QCOMPARE(p.linhas().at(0).at(11), QVariant(true));
        QCOMPARE(p.linhas().at(1).at(11), QVariant(false));
        QCOMPARE(p.linhas().at(1).at(13).toString(), QStringLiteral("tok2"));

        // Without a code the record is found by database and remote server.
        dm.SalvarAutenticacaoAPI(QString(), QStringLiteral("200.9.9.9"), QStringLiteral("1433"), QString(),
                                 QString(), QStringLiteral("Almox"), QStringLiteral("sa"),
                                 QStringLiteral("0F"), 10, QString(), QDate());
        QCOMPARE(t->recordCount(), 2);

        dm.SelecionarInstituicao(QStringLiteral("ESC01"));
        p = DataPacket::carregar(dm.ArquivoAutenticacao());
        QCOMPARE(p.linhas().at(0).at(11), QVariant(false));
        QCOMPARE(p.linhas().at(1).at(11), QVariant(true));
        QCOMPARE(TDmConfig::valor(t, QStringLiteral("CodigoInstituicao")).toString(),
                 QStringLiteral("ESC01"));
    }

    void parametroInformado_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("segundo argumento") << QStringList({"valtrix", "amx", "config2"}) << true;
        QTest::newRow("so o programa") << QStringList({"CONFIG2"}) << false;
        QTest::newRow("outra palavra") << QStringList({"valtrix", "CONFIG"}) << false;
    }

    void parametroInformado()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(bool, esperado);
        platform::AppContext::setArguments(argumentos);
        QCOMPARE(TDmConfig::ParametroInformado(QStringLiteral("CONFIG2")), esperado);
    }

    void registraAliasDaNuvem()
    {
        TDmConfig::RegistrarAliasCliente(QStringLiteral("ESC01"), QStringLiteral("10.1.1.1"), 0);
        TDmConfig::RegistrarAliasCliente(QString(), QStringLiteral("10.1.1.1"), 1433);
        QVERIFY(platform::ClientAliases::value(QStringLiteral("ESC01")).isEmpty());
        QVERIFY(!QFile::exists(arquivo(QStringLiteral("ORBE.INI"))));

        TDmConfig::RegistrarAliasCliente(QStringLiteral("ESC01"), QStringLiteral("10.1.1.1"), 1433);
        QCOMPARE(platform::ClientAliases::value(QStringLiteral("esc01")),
                 QStringLiteral("DBMSSOCN,10.1.1.1,1433"));
        QCOMPARE(LerIniTexto(QStringLiteral("ESC01"), QStringLiteral("Endereco"), QString()),
                 QStringLiteral("10.1.1.1"));
        QCOMPARE(LerIniInteiro(QStringLiteral("ESC01"), QStringLiteral("Porta"), 0), 1433);
    }
};

VALTRIX_TEST(TestDmConfig)
#include "tst_ConfigStore.moc"
