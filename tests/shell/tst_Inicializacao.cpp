#include "TestMain.h"

#include "ProgramaDemo.h"

#include "Comum/DataPacket.h"
#include "db/DataSet.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "shell/DConfig.h"
#include "shell/FConfig.h"
#include "shell/FLogin.h"
#include "shell/FMenuPrincipal.h"
#include "shell/FSplash.h"
#include "shell/UInicializacao.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Closes every modal window that opens (as the user's Escape would) and notes its title.
class FechadorDeJanelas : public QObject
{
public:
    QStringList titulos;

    FechadorDeJanelas()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget *janela = QApplication::activeModalWidget()) {
                titulos.append(janela->windowTitle());
                janela->close();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

class TestInicializacao : public QObject
{
    Q_OBJECT

    QString m_nomeAplicacao;

private slots:
    void initTestCase()
    {
        m_nomeAplicacao = QApplication::applicationName();
        TFrmSplash::setEspera(0);
    }
    void cleanupTestCase()
    {
        QApplication::setApplicationName(m_nomeAplicacao);
        TFrmSplash::setEspera(500);
    }
    void cleanup() { platform::AppContext::reset(); }

    void tituloEModulo_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("modulo");
        QTest::addColumn<QString>("titulo");
        const QString p = QStringLiteral("/opt/valtrix/valtrix");
        QTest::newRow("sem argumentos") << QStringList{p} << "vda"
                                        << "Valtrix Gestão de Vendas";
        QTest::newRow("AMX depois fdt") << QStringList{p, "AMX", "fdt"} << "fdt"
                                        << "Valtrix Fardamento - Gestão de Vendas";
        QTest::newRow("vda depois de amx") << QStringList{p, "amx", "vda"} << "vda"
                                           << "Valtrix Gestão de Almoxarifado";
        QTest::newRow("req") << QStringList{p, "Req"} << "req"
                             << "Valtrix Requisição";
        QTest::newRow("aut") << QStringList{p, "suporte", "aut", "x"} << "aut"
                             << "Valtrix Gestão de Vendas - Autoatendimento";
        QTest::newRow("índice 0 conta") << QStringList{"amx"} << "amx"
                                        << "Valtrix Gestão de Almoxarifado";
        QTest::newRow("palavra inteira") << QStringList{p, "amx2", "config"} << "vda"
                                         << "Valtrix Gestão de Vendas";
    }

    void tituloEModulo()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, modulo);
        QFETCH(QString, titulo);
        QCOMPARE(Inicializacao::ModuloPorArgumentos(argumentos), modulo);
        QCOMPARE(Inicializacao::TituloPorArgumentos(argumentos), titulo);
    }

    void escolhaDoCaminho_data()
    {
        QTest::addColumn<int>("conexoes");
        QTest::addColumn<int>("autenticacoes");
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("janelaConfiguracao");
        const QString p = QStringLiteral("valtrix");
        QTest::newRow("nada guardado") << 0 << 0 << QStringList{p} << false << true;
        QTest::newRow("conexão local") << 1 << 0 << QStringList{p} << true << false;
        QTest::newRow("local e nuvem") << 2 << 1 << QStringList{p} << false << false;
        QTest::newRow("só nuvem") << 0 << 1 << QStringList{p} << false << true;
        QTest::newRow("config2 sem nada") << 0 << 0 << QStringList{p, "config2"} << true << true;
        QTest::newRow("CONFIG com nuvem") << 1 << 1 << QStringList{p, "CONFIG"} << true << true;
        QTest::newRow("config em segundo lugar")
            << 1 << 0 << QStringList{p, "amx", "config"} << true << false;
        QTest::newRow("config em segundo, sem nada")
            << 0 << 0 << QStringList{p, "amx", "Config"} << true << true;
        QTest::newRow("índice 0 não conta") << 0 << 0 << QStringList{"CONFIG"} << false << true;
    }

    void escolhaDoCaminho()
    {
        QFETCH(int, conexoes);
        QFETCH(int, autenticacoes);
        QFETCH(QStringList, argumentos);
        QFETCH(bool, local);
        QFETCH(bool, janelaConfiguracao);
        TEstadoConfiguracao estado;
        estado.conexoes = conexoes;
        estado.autenticacoes = autenticacoes;
        estado.arquivoConexaoValido = conexoes > 0;
        QCOMPARE(Inicializacao::EscolherCaminho(estado, argumentos) == TCaminhoInicializacao::Local, local);
        QCOMPARE(Inicializacao::ConfiguracaoNecessaria(estado, argumentos), janelaConfiguracao);
    }

    void textoDoErroDeInicializacao()
    {
        QCOMPARE(Inicializacao::MensagemErroInicializacao(QStringLiteral("Arquivo inválido.")),
                 QStringLiteral(
                     "Erro na inicialização: \r\n\r\nArquivo inválido.\r\n\r\nO sistema será finalizado."));
    }

    void caminhoDaNuvemAindaIndisponivel()
    {
        QTemporaryDir pasta;
        platform::AppContext::setProgramFolder(pasta.path());
        platform::AppContext::setArguments({QStringLiteral("valtrix"), QStringLiteral("amx")});
        DialogRecorder dialogos;
        QCOMPARE(Inicializacao::Executar(), 2);
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Valtrix Gestão de Almoxarifado"));
        QCOMPARE(Inicializacao::ModuloAtual(), QStringLiteral("amx"));
        QCOMPARE(dialogos.count(), 1);
        QVERIFY(dialogos.last().text.contains(QStringLiteral("\"valtrix CONFIG2\"")));
        QCOMPARE(dialogos.last().title, QStringLiteral("Valtrix Gestão de Almoxarifado"));
        QVERIFY(QFile::exists(pasta.filePath(QStringLiteral("Conexao.xml"))));
    }

    void config2AbreAJanelaDeConfiguracao()
    {
        QTemporaryDir pasta;
        platform::AppContext::setProgramFolder(pasta.path());
        platform::AppContext::setArguments({QStringLiteral("valtrix"), QStringLiteral("CONFIG2")});
        DialogRecorder dialogos;
        dialogos.clicar(QStringLiteral("Não")); // no import
        FechadorDeJanelas fechador;
        QCOMPARE(Inicializacao::Executar(), 0); // cancelled: ends without a message
        QCOMPARE(fechador.titulos, QStringList{QStringLiteral("Configuração de acesso ao sistema")});
        QCOMPARE(dialogos.texts(),
                 QStringList{QStringLiteral("Deseja importar um arquivo de configuração?")});
    }

    // A connection that does not open: the operator reads why, in Portuguese, and may pick another
    // connection in the settings window; the start-up then goes on to the login. Selecting the one
    // that just failed asks first. Declining ends the program.
    void conexaoQueNaoAbreOfereceAConfiguracao_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("motivo"); // %1: the program folder, %2: the closed port
        QTest::addColumn<bool>("aceita");
        const QString semArquivo =
            QStringLiteral("O arquivo do banco de dados não foi encontrado: \"%1sumiu.db\".");
        const QString recusa =
            QStringLiteral("Não foi possível conectar ao servidor do banco de dados "
                           "\"127.0.0.1,%2\": o servidor não foi encontrado, está desligado "
                           "ou recusou a conexão.");
        QTest::newRow("arquivo que não existe, escolhe outra") << "(embutido)"
                                                               << "sumiu.db" << semArquivo << true;
        QTest::newRow("arquivo que não existe, recusa") << "(embutido)"
                                                        << "sumiu.db" << semArquivo << false;
        QTest::newRow("servidor que recusa, escolhe outra") << "127.0.0.1,%2"
                                                            << "Escola" << recusa << true;
    }

    void conexaoQueNaoAbreOfereceAConfiguracao()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, banco);
        QFETCH(QString, motivo);
        QFETCH(bool, aceita);
        QTemporaryDir pasta;
        DEMO_OU_FALHAR(testlib::copiarBancoDemo(pasta.filePath(QStringLiteral("demo.db"))));
        platform::AppContext::setProgramFolder(pasta.path());
        QTcpServer escuta; // a port nobody listens on any more
        QVERIFY(escuta.listen(QHostAddress::LocalHost));
        const QString porta = QString::number(escuta.serverPort());
        escuta.close();
        servidor.replace(QLatin1String("%2"), porta);
        motivo.replace(QLatin1String("%1"), QDir::toNativeSeparators(pasta.path() + QLatin1Char('/')))
            .replace(QLatin1String("%2"), porta);
        const QString xml = pasta.filePath(QStringLiteral("Conexao.xml"));
        ArquivoConexao::gravarConexao(xml, db::ConnectionParams::EmbeddedServerName,
                                      QStringLiteral("demo.db"), testlib::LoginBancoDemo,
                                      testlib::SenhaBancoDemo);
        ArquivoConexao::gravarConexao(xml, servidor, banco, testlib::LoginBancoDemo, testlib::SenhaBancoDemo);
        platform::AppContext::setArguments({QStringLiteral("valtrix")});

        DialogRecorder dialogos;
        dialogos.clicar(aceita ? QStringLiteral("Sim") : QStringLiteral("Não"));
        dialogos.clicar(QStringLiteral("Não")); // F9 on the connection that failed: not that one
        QStringList passos;
        QTimer operador;
        operador.setInterval(20);
        connect(&operador, &QTimer::timeout, this, [&] {
            QWidget *janela = QApplication::activeModalWidget();
            if (auto *login = qobject_cast<TFrmLogin *>(janela)) {
                passos << QStringLiteral("login");
                login->reject();
            } else if (auto *config = qobject_cast<TFrmConfig *>(janela)) {
                passos << QStringLiteral("configuração");
                auto *selecionar = config->findChild<QAction *>(QStringLiteral("actSelecionar"));
                selecionar->trigger(); // the broken one is the current: asks, and stays
                db::DataSet *t = TDmConfig::instancia()->cdsConexao;
                for (int i = 0; i < t->recordCount(); ++i) {
                    if (t->valueAt(i, t->fieldByName(QStringLiteral("BancoDados"))->index()).toString() ==
                        QLatin1String("demo.db"))
                        t->setRecNo(i + 1);
                }
                selecionar->trigger();
            }
        });
        operador.start();
        const int codigo = Inicializacao::Executar();
        operador.stop();

        const QString pergunta = QStringLiteral("Deseja abrir a configuração de acesso ao sistema?");
        QVERIFY(dialogos.count() >= 1);
        QCOMPARE(dialogos.requests().first().text, motivo + QStringLiteral("\r\n\r\n") + pergunta);
        QVERIFY(!dialogos.requests().first().detail.isEmpty());
        if (!aceita) {
            QCOMPARE(codigo, 1);
            QVERIFY(passos.isEmpty());
            QCOMPARE(dialogos.count(), 1);
            return;
        }
        QCOMPARE(codigo, 0); // the login was cancelled
        QCOMPARE(passos, (QStringList{QStringLiteral("configuração"), QStringLiteral("login")}));
        QCOMPARE(dialogos.texts(),
                 (QStringList{motivo + QStringLiteral("\r\n\r\n") + pergunta,
                              QStringLiteral("A última tentativa de conexão com este servidor falhou. Deseja "
                                             "selecioná-lo mesmo assim?")}));
        // The good connection is the one in use from now on.
        const DataPacket p = DataPacket::carregar(xml);
        for (const auto &linha : p.linhas())
            QCOMPARE(linha.at(6).toBool(), linha.at(2).toString() == QLatin1String("demo.db"));
    }

    // A valid Conexao.xml on the demo database: splash, login, and the main window of the module
    // until the operator closes it.
    void caminhoLocalAteAJanelaPrincipal_data()
    {
        QTest::addColumn<QString>("modulo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("clientes");
        QTest::newRow("vda") << "vda"
                             << "Valtrix Gestão de Vendas"
                             << "Clientes";
        QTest::newRow("amx") << "amx"
                             << "Valtrix Gestão de Almoxarifado"
                             << "Requisitantes";
        // The kiosk window is not built yet: before any login the program says so and ends.
        QTest::newRow("aut") << "aut"
                             << "Valtrix Gestão de Vendas - Autoatendimento" << QString();
    }

    void caminhoLocalAteAJanelaPrincipal()
    {
        QFETCH(QString, modulo);
        QFETCH(QString, titulo);
        QFETCH(QString, clientes);
        QTemporaryDir pasta;
        DEMO_OU_FALHAR(testlib::copiarBancoDemo(pasta.filePath(QStringLiteral("demo.db"))));
        platform::AppContext::setProgramFolder(pasta.path());
        ArquivoConexao::gravarConexao(pasta.filePath(QStringLiteral("Conexao.xml")),
                                      db::ConnectionParams::EmbeddedServerName, QStringLiteral("demo.db"),
                                      testlib::LoginBancoDemo, testlib::SenhaBancoDemo);
        platform::AppContext::setArguments({QStringLiteral("valtrix"), modulo});
        platform::AppContext::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 30)));

        DialogRecorder dialogos; // closing: the logout dialog's "Fechar o sistema"
        QStringList passos;
        QString tituloJanela, cantina, usuario, data, legendaClientes;
        bool relogioDaProtecao = false;
        QStringList utilitarios;
        QString telaAberta;
        int tiques = 0;
        QTimer operador;
        operador.setInterval(20);
        connect(&operador, &QTimer::timeout, this, [&] {
            ++tiques;
            if (auto *login = qobject_cast<TFrmLogin *>(QApplication::activeModalWidget())) {
                if (tiques > 1500) {
                    login->reject();
                    return;
                }
                passos << QStringLiteral("login");
                login->MaskEditUser->setText(QStringLiteral("admin"));
                login->MaskEditPassWord->setText(QStringLiteral("admin"));
                login->SelecionarCantina(1);
                login->ClicarEntrar();
                return;
            }
            TFrmMenuPrincipal *janela = TFrmMenuPrincipal::instancia();
            if (janela && janela->isVisible()) {
                passos << QStringLiteral("principal");
                tituloJanela = janela->windowTitle();
                cantina = janela->pnlCantina->text();
                usuario = janela->pnlUsuario->text();
                data = janela->pnlData->text();
                legendaClientes = janela->Acao(QStringLiteral("actArquivoCliente"))->text();
                relogioDaProtecao = janela->TimerProtecaoTela->isActive();
                for (const QAction *a : janela->mnuUtilitarios->actions()) {
                    if (a->isVisible() && !a->isSeparator())
                        utilitarios << a->text();
                }
                // The screens that exist open from the menu.
                janela->Acao(QStringLiteral("actUtilitariosAuditoria"))->trigger();
                if (QWidget *tela = janela->Tela(QStringLiteral("TFrmAuditoria")))
                    telaAberta = tela->windowTitle();
                testlib::salvarCaptura(janela->grab(),
                                       QStringLiteral("valtrix-principal-%1.png").arg(modulo));
                janela->close();
            } else if (tiques > 1500 && janela) {
                janela->FecharSemConfirmar();
            }
        });
        operador.start();
        const int codigo = Inicializacao::Executar();
        operador.stop();
        platform::AppContext::setNow(QDateTime());

        if (clientes.isEmpty()) {
            QCOMPARE(codigo, 2);
            QCOMPARE(passos, QStringList());
            QCOMPARE(dialogos.count(), 1);
            QCOMPARE(dialogos.last().title, titulo);
            QVERIFY(dialogos.last().text.startsWith(
                QStringLiteral("A janela de autoatendimento ainda não está disponível")));
            return;
        }
        QCOMPARE(codigo, 0);
        QCOMPARE(passos, (QStringList{QStringLiteral("login"), QStringLiteral("principal")}));
        QCOMPARE(tituloJanela, titulo);
        QCOMPARE(cantina, QStringLiteral("Cantina Central"));
        QCOMPARE(usuario, QStringLiteral("Administrador"));
        QCOMPARE(data, QStringLiteral("13/12/2026"));
        QCOMPARE(legendaClientes, clientes);
        QVERIFY(relogioDaProtecao);
        QCOMPARE(utilitarios, (QStringList{QStringLiteral("Teste da impressora de comprovantes"),
                                           QStringLiteral("Auditoria")}));
        QCOMPARE(telaAberta, QStringLiteral("Auditoria"));
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(dialogos.last().window, QStringLiteral("FrmLogOut"));
        // The program's objects are gone with it.
        QVERIFY(!TFrmMenuPrincipal::instancia());
        QVERIFY(!TDmControleAcesso2::instancia());
    }

    void erroNaInicializacao()
    {
        QTemporaryDir pasta;
        platform::AppContext::setProgramFolder(pasta.path());
        QFile arquivo(pasta.filePath(QStringLiteral("Conexao.xml")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
        arquivo.close();
        platform::AppContext::setArguments({QStringLiteral("valtrix")});
        DialogRecorder dialogos;
        FechadorDeJanelas fechador;
        QCOMPARE(Inicializacao::Executar(), 1);
        QCOMPARE(dialogos.count(), 1);
        QVERIFY(dialogos.last().text.startsWith(QStringLiteral("Erro na inicialização: \r\n\r\n")));
        QVERIFY(dialogos.last().text.endsWith(QStringLiteral("\r\n\r\nO sistema será finalizado.")));
        QVERIFY(fechador.titulos.isEmpty());
    }
};

VALTRIX_TEST(TestInicializacao)
#include "tst_Inicializacao.moc"
