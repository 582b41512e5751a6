#include "TestMain.h"

#include "ProgramaDemo.h"

#include "Comum/DataPacket.h"
#include "Comum/ErroDetalhado.h"
#include "Comum/PFuncoes.h"
#include "db/Command.h"
#include "db/DataSet.h"
#include "db/DatabaseError.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "platform/SystemClock.h"
#include "shell/DConexao.h"
#include "shell/DConfig.h"
#include "shell/FConfig.h"
#include "shell/UTratamentoErro.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

const QString &Login = testlib::LoginBancoDemo;
const QString &Senha = testlib::SenhaBancoDemo;

using testlib::mensagemDe;

void escreverArquivo(const QString &caminho, const char *conteudo)
{
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly))
        f.write(conteudo);
}

QString ids(db::Connection &c)
{
    const db::ResultSet rs = c.query(QStringLiteral("SELECT Id FROM #T ORDER BY Id"));
    QStringList lista;
    for (const auto &linha : rs.rows)
        lista << linha.first().toString();
    return lista.join(QLatin1Char(','));
}

} // namespace

class TestConexao : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_pasta;
    std::unique_ptr<TDmConfig> m_config;
    std::unique_ptr<TDmConexao> m_dm;

    // A workstation whose connection in use is a fresh copy of the demo database.
    bool estacao(const QString &senhaGravada = Senha)
    {
        m_pasta = std::make_unique<QTemporaryDir>();
        const QString falha = testlib::copiarBancoDemo(m_pasta->filePath(QStringLiteral("demo.db")));
        if (!falha.isEmpty()) {
            QTest::qFail(qPrintable(falha), __FILE__, __LINE__);
            return false;
        }
        platform::AppContext::setProgramFolder(m_pasta->path());
        ArquivoConexao::gravarConexao(m_pasta->filePath(QStringLiteral("Conexao.xml")),
                                      db::ConnectionParams::EmbeddedServerName, QStringLiteral("demo.db"),
                                      Login, senhaGravada);
        m_config = std::make_unique<TDmConfig>();
        m_dm = std::make_unique<TDmConexao>(m_config.get());
        return true;
    }

    // The workstation with its connection opened as the program opens it.
    bool abrir()
    {
        if (!estacao())
            return false;
        const QString erro = mensagemDe([this] { m_dm->AbrirConexao(); });
        if (!erro.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("AbrirConexao: ") + erro), __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    // The workstation with the connection opened bare, for the operations that do not need the
    // session settings.
    bool conectar()
    {
        if (!estacao())
            return false;
        const QString erro = mensagemDe([this] {
            m_dm->Conexao->open(T_DmModeloConexao::ParametrosConexao(db::ConnectionParams::EmbeddedServerName,
                                                                     Login, TDmConexao::NomeAplicacao(),
                                                                     QStringLiteral("demo.db"), Senha));
        });
        if (!erro.isEmpty()) {
            QTest::qFail(qPrintable(erro), __FILE__, __LINE__);
            return false;
        }
        return true;
    }

    db::Connection &conexao() const { return *m_dm->Conexao; }

private slots:
    void cleanup()
    {
        m_dm.reset();
        m_config.reset();
        m_pasta.reset();
        platform::SystemClock::reset();
        platform::AppContext::reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // --- the connection text and what the drivers get ----------------------------------------

    void stringConexao()
    {
        QCOMPARE(T_DmModeloConexao::MontarStringConexao(QStringLiteral("ESCOLA"), QStringLiteral("sa"),
                                                        TDmConexao::NomeAplicacao(),
                                                        QStringLiteral("Cantina"), QStringLiteral("segredo")),
                 QStringLiteral("Provider=SQLOLEDB.1; Persist Security Info=False; Data Source=ESCOLA;"
                                "User ID=sa;Password=segredo;Initial Catalog=Cantina;"
                                "Application Name=ADO_ValtModulo (1.001.544);Current Language=Portuguese;"
                                "Use Procedure for Prepare=1;Auto Translate=True;"));
    }

    void parametrosDoDriver_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("embutido");
        QTest::newRow("servidor") << "ESCOLA\\SQL2012"
                                  << "segredo" << false;
        QTest::newRow("embutido") << "(EMBUTIDO)"
                                  << "segredo" << true;
        // Read back from the text, this password would replace the database.
        QTest::newRow("ponto e virgula na senha") << "ESCOLA"
                                                  << "a;Initial Catalog=master" << false;
    }

    void parametrosDoDriver()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, senha);
        QFETCH(bool, embutido);
        const db::ConnectionParams p = T_DmModeloConexao::ParametrosConexao(
            servidor, QStringLiteral("sa"), QStringLiteral("App"), QStringLiteral("Cantina"), senha);
        QCOMPARE(p.driver, embutido ? db::DriverKind::Embedded : db::DriverKind::Odbc);
        QCOMPARE(p.server, servidor);
        QCOMPARE(p.login, QStringLiteral("sa"));
        QCOMPARE(p.password, senha);
        QCOMPARE(p.database, QStringLiteral("Cantina"));
        QCOMPARE(p.applicationName, QStringLiteral("ADO_App"));
        QCOMPARE(p.language, QStringLiteral("Portuguese"));
    }

    void bannerDoServidor_data()
    {
        QTest::addColumn<QString>("versao");
        QTest::addColumn<bool>("utc");
        QTest::newRow("2000") << "Microsoft SQL Server  2000 - 8.00.2039 (Intel X86)" << true;
        QTest::newRow("2005") << "Microsoft SQL Server 2005 - 9.00.5000.00 (Intel X86)" << true;
        QTest::newRow("2019") << "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)" << true;
        QTest::newRow("versao 7") << "Microsoft SQL Server  7.00 - 7.00.623 (Intel X86)" << true;
        QTest::newRow("ano antes de 2005") << "Microsoft SQL Server 2000 - 8.00.194" << false;
        QTest::newRow("texto curto") << "SQL Server" << false;
    }

    void bannerDoServidor()
    {
        QFETCH(QString, versao);
        QFETCH(bool, utc);
        QCOMPARE(TDmConexao::ServidorForneceUtc(versao), utc);
    }

    // --- opening -------------------------------------------------------------------------------

    void abreComAConexaoEmUso()
    {
        if (!abrir())
            return;
        QVERIFY(conexao().isOpen());
        QCOMPARE(conexao().driverKind(), db::DriverKind::Embedded);
        QCOMPARE(conexao().params().applicationName, QStringLiteral("ADO_ValtModulo (1.001.544)"));
        QCOMPARE(m_dm->NomeServidor(), QStringLiteral("(embutido)"));
        QCOMPARE(m_dm->NomeBancoDados(), QStringLiteral("demo.db"));
        QCOMPARE(TDmConexao::instancia(), m_dm.get());
        QCOMPARE(DmConexao(), m_dm.get());
    }

    void loteAposConectar()
    {
        QCOMPARE(
            T_DmModeloConexao::SqlAposConectar,
            QStringLiteral("SET QUOTED_IDENTIFIER OFF \r\nSET DATEFORMAT dmy \r\nSET LANGUAGE Portuguese \r\n"
                           "SET CONCAT_NULL_YIELDS_NULL ON \r\nCREATE TABLE #TempTable ( IdUsuario INT ) \r\n"
                           "EXEC dbo.SpCliente"));
        if (!abrir())
            return;
        // #TempTable is there for the login to fill.
        conexao().execute(QStringLiteral("INSERT INTO #TempTable ( IdUsuario ) VALUES ( 7 )"));
        QCOMPARE(m_dm->ConsultarValor(QStringLiteral("SELECT IdUsuario FROM #TempTable"), true).toInt(), 7);
        // Double quotes delimit strings.
        QCOMPARE(m_dm->ConsultarValor(QStringLiteral("SELECT \"texto\""), true).toString(),
                 QStringLiteral("texto"));
        // Dates in text are day-month-year.
        QCOMPARE(m_dm->ConsultarValor(QStringLiteral("SELECT CONVERT(DATETIME, '13/02/2026')"), true)
                     .toDateTime()
                     .date(),
                 QDate(2026, 2, 13));
        // Concatenation with null gives null.
        QVERIFY(m_dm->ConsultarValor(QStringLiteral("SELECT 'a' + NULL"), true).isNull());
    }

    void reabrirMostraDatabaseConectado()
    {
        if (!abrir())
            return;
        DialogRecorder dialogos;
        conexao().execute(QStringLiteral("INSERT INTO #TempTable ( IdUsuario ) VALUES ( 7 )"));
        m_dm->AbrirConexao();
        QCOMPARE(dialogos.texts(), QStringList{QStringLiteral("Database conectado.")});
        QVERIFY(conexao().isOpen());
        // A new session: its own, empty #TempTable.
        QVERIFY(!m_dm->ExisteRegistro(QStringLiteral("SELECT IdUsuario FROM #TempTable")));
    }

    // The operator reads what failed in Portuguese; the driver's text stays in the details.
    void senhaErradaDizOQueFalhou()
    {
        if (!estacao(QStringLiteral("errada")))
            return;
        try {
            m_dm->AbrirConexao();
            QFAIL("opened with a wrong password");
        } catch (const EErroDetalhado &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("O banco de dados \"%1\" recusou o usuário \"valtrix\" ou a "
                                    "sua senha.")
                         .arg(QDir::toNativeSeparators(m_pasta->filePath(QStringLiteral("demo.db")))));
            QCOMPARE(e.detalhe(), QStringLiteral("Login failed for user 'valtrix'."));
        }
        QVERIFY(!conexao().isOpen());
        QVERIFY(m_dm->NomeServidor().isEmpty());
    }

    // Each kind of failure of the real drivers, as the settings window's test and the start-up see it.
    void falhasDeAberturaEmPortugues_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("esperado"); // %1: the program folder, %2: the closed port
        QTest::addColumn<QString>("detalhe");
        QTest::newRow("arquivo que não existe")
            << "(embutido)"
            << "sumiu.db" << Senha << "O arquivo do banco de dados não foi encontrado: \"%1sumiu.db\"."
            << "Cannot open database \"sumiu\" requested by the login. The login failed.";
        QTest::newRow("arquivo que não é banco")
            << "(embutido)"
            << "lixo.db" << Senha
            << "O arquivo \"%1lixo.db\" não é um banco de dados do sistema ou está danificado."
            << "";
        QTest::newRow("senha errada")
            << "(embutido)"
            << "demo.db"
            << "errada"
            << "O banco de dados \"%1demo.db\" recusou o usuário \"valtrix\" ou a sua "
               "senha."
            << "Login failed for user 'valtrix'.";
        QTest::newRow("servidor que recusa")
            << "127.0.0.1,%2"
            << "Escola" << Senha
            << "Não foi possível conectar ao servidor do banco de dados \"127.0.0.1,%2\": o servidor não foi "
               "encontrado, está desligado ou recusou a conexão."
            << "";
    }

    void falhasDeAberturaEmPortugues()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, banco);
        QFETCH(QString, senha);
        QFETCH(QString, esperado);
        QFETCH(QString, detalhe);
        if (!estacao())
            return;
        escreverArquivo(m_pasta->filePath(QStringLiteral("lixo.db")), "isto não é um banco de dados");
        // A port nobody listens on: the server refuses the connection.
        QTcpServer escuta;
        QVERIFY(escuta.listen(QHostAddress::LocalHost));
        const QString porta = QString::number(escuta.serverPort());
        escuta.close();
        const QString pasta = QDir::toNativeSeparators(m_pasta->path() + QLatin1Char('/'));
        servidor.replace(QLatin1String("%2"), porta);
        esperado.replace(QLatin1String("%1"), pasta).replace(QLatin1String("%2"), porta);

        ParametrosTesteConexao p;
        p.servidor = servidor;
        p.bancoDados = banco;
        p.usuario = Login;
        p.senha = senha;
        p.aplicacao = QStringLiteral("ADO_teste");
        try {
            TDmConexao::TestarConexao(p);
            QFAIL("opened");
        } catch (const EErroDetalhado &e) {
            QCOMPARE(e.message(), esperado);
            QVERIFY2(e.detalhe().startsWith(detalhe), qPrintable(e.detalhe()));
            QVERIFY(!e.detalhe().isEmpty());
        }
    }

    // What the SQL Server driver reports, for the kinds a test machine cannot provoke.
    void falhasDoServidorEmPortugues_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<int>("nativo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("login") << "28000" << 18456 << "[FreeTDS][SQL Server]Login failed for user 'sa'."
                               << "O servidor do banco de dados \"ESCOLA\" recusou o usuário \"sa\" ou a sua "
                                  "senha.";
        QTest::newRow("banco")
            << "42000" << 4060
            << "[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Cannot open database "
               "\"Cantina\" requested by the login. The login failed."
            << "O banco de dados \"Cantina\" não foi encontrado no servidor \"ESCOLA\", ou o "
               "usuário \"sa\" não tem acesso a ele.";
        QTest::newRow("tempo") << "HYT00" << 0 << "[FreeTDS][SQL Server]Login timeout expired"
                               << "O servidor do banco de dados \"ESCOLA\" demorou mais que o permitido para "
                                  "responder (timeout expired).";
        QTest::newRow("rede")
            << "08001" << 20009
            << "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or "
               "does not exist"
            << "Não foi possível conectar ao servidor do banco de dados \"ESCOLA\": o servidor "
               "não foi encontrado, está desligado ou recusou a conexão.";
        QTest::newRow("driver") << "IM002" << 0
                                << "[unixODBC][Driver Manager]Data source name not found and no default "
                                   "driver specified"
                                << "O driver ODBC do SQL Server não está instalado nesta estação.";
        QTest::newRow("outro erro")
            << "42000" << 2812 << "Could not find stored procedure 'dbo.SpCliente'."
            << "O banco de dados \"Cantina\" respondeu com um erro ao abrir a conexão.";
    }

    void falhasDoServidorEmPortugues()
    {
        QFETCH(QString, estado);
        QFETCH(int, nativo);
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        const db::DatabaseError erro = db::DatabaseError::fromRecords({{estado, nativo, texto}}, QString());
        const EErroDetalhado falha = TDmConexao::FalhaAbertura(
            QStringLiteral("ESCOLA"), QStringLiteral("Cantina"), QStringLiteral("sa"), erro);
        QCOMPARE(falha.message(), esperado);
        QCOMPARE(falha.detalhe(), db::DatabaseError::stripVendorTags(texto));
        // Errors of ours pass as they are.
        const EErroDetalhado nossa = TDmConexao::FalhaAbertura(
            QStringLiteral("ESCOLA"), QStringLiteral("Cantina"), QStringLiteral("sa"),
            Exception(QStringLiteral("Nenhuma conexão com o banco de dados foi configurada.")));
        QCOMPARE(nossa.message(), QStringLiteral("Nenhuma conexão com o banco de dados foi configurada."));
    }

    // --- the clock -----------------------------------------------------------------------------

    void relogioNaoEAcertadoNoMotorEmbutido()
    {
        int chamadas = 0;
        platform::SystemClock::setRelogio(
            {[&](const QDateTime &) { return ++chamadas > 0; }, [] { return 180; }});
        if (!conectar())
            return;
        m_dm->VerificarServidor();
        QCOMPARE(chamadas, 0);
    }

    void acertaRelogio_data()
    {
        QTest::addColumn<QString>("versao");
        QTest::addColumn<QDateTime>("esperado");
        const QDateTime local(QDate(2026, 3, 15), QTime(10, 20, 30));
        // UTC from the server, or its local time plus this workstation's bias (3 hours here).
        QTest::newRow("servidor com UTC")
            << "Microsoft SQL Server 2012 - 11.0.2100.60 (X64)" << local.toUTC();
        QTest::newRow("servidor sem UTC") << "Microsoft SQL Server 2000 - 8.00.194"
                                          << QDateTime(QDate(2026, 3, 15), QTime(13, 20, 30), Qt::UTC);
    }

    void acertaRelogio()
    {
        QFETCH(QString, versao);
        QFETCH(QDateTime, esperado);
        QList<QDateTime> definidos;
        platform::SystemClock::setRelogio({[&](const QDateTime &utc) {
                                               definidos << utc;
                                               return false; // refused: ignored
                                           },
                                           [] { return 180; }});
        if (!conectar())
            return;
        platform::AppContext::setNow(QDateTime(QDate(2026, 3, 15), QTime(10, 20, 30)));
        m_dm->AcertarRelogio(versao);
        QCOMPARE(definidos.size(), 1);
        QCOMPARE(definidos.first().toUTC(), esperado.toUTC());
    }

    // --- queries -------------------------------------------------------------------------------

    void consultarValor_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("obrigatorio");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<int>("resultado"); // 0 unassigned, 1 null, 2 the value 7
        const QString semLinha = QStringLiteral("SELECT IdCliente FROM TbCliente WHERE 1 = 0");
        QTest::newRow("valor") << "SELECT 7" << true << "" << 2;
        QTest::newRow("coluna nula") << "SELECT CAST(NULL AS INT)" << true << "" << 1;
        QTest::newRow("sem linha, obrigatorio") << semLinha << true << "Registro não encontrado" << 0;
        QTest::newRow("sem linha, opcional") << semLinha << false << "" << 0;
    }

    void consultarValor()
    {
        QFETCH(QString, sql);
        QFETCH(bool, obrigatorio);
        QFETCH(QString, erro);
        QFETCH(int, resultado);
        if (!conectar())
            return;
        QVariant valor;
        bool naoEncontrado = false;
        try {
            valor = m_dm->ConsultarValor(sql, obrigatorio);
        } catch (const ERegistroNaoEncontrado &e) {
            naoEncontrado = true;
            QCOMPARE(e.message(), erro);
        }
        QCOMPARE(naoEncontrado, !erro.isEmpty());
        QCOMPARE(valor.isValid(), resultado > 0);
        QCOMPARE(valor.isNull(), resultado < 2);
        if (resultado == 2)
            QCOMPARE(valor.toInt(), 7);
    }

    void existeRegistro()
    {
        if (!conectar())
            return;
        conexao().execute(QStringLiteral("CREATE TABLE #T ( Id INT )"));
        QVERIFY(!m_dm->ExisteRegistro(QStringLiteral("SELECT Id FROM #T")));
        conexao().execute(QStringLiteral("INSERT INTO #T ( Id ) VALUES ( 1 )"));
        conexao().execute(QStringLiteral("INSERT INTO #T ( Id ) VALUES ( 2 )"));
        QVERIFY(m_dm->ExisteRegistro(QStringLiteral("SELECT Id FROM #T")));
    }

    // --- transactions --------------------------------------------------------------------------

    void transacoes_data()
    {
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<bool>("chamadorAbriu");
        QTest::addColumn<bool>("falha");
        QTest::addColumn<bool>("emTransacao"); // afterwards
        QTest::addColumn<QString>("linhas");   // of #T afterwards, before the caller ends its transaction

        for (const char *op : {"dataset", "comando", "sql"}) {
            const bool desfazSempre = qstrcmp(op, "dataset") != 0;
            QTest::addRow("%s sozinho, sucesso", op) << op << false << false << false << "2";
            QTest::addRow("%s sozinho, falha", op) << op << false << true << false << "";
            QTest::addRow("%s na transacao do chamador, sucesso", op) << op << true << false << true << "1,2";
            // The command and the SQL text take the caller's transaction down with them.
            QTest::addRow("%s na transacao do chamador, falha", op)
                << op << true << true << !desfazSempre << (desfazSempre ? "" : "1,3");
        }
    }

    void transacoes()
    {
        QFETCH(QString, operacao);
        QFETCH(bool, chamadorAbriu);
        QFETCH(bool, falha);
        QFETCH(bool, emTransacao);
        QFETCH(QString, linhas);
        if (!conectar())
            return;
        conexao().execute(QStringLiteral("CREATE TABLE #T ( Id INT )"));
        if (chamadorAbriu) {
            conexao().beginTransaction();
            conexao().execute(QStringLiteral("INSERT INTO #T ( Id ) VALUES ( 1 )"));
        }
        const QString sql =
            falha ? QStringLiteral("INSERT INTO #T ( Id ) VALUES ( 3 ) \r\nRAISERROR ('falhou', 16, 1)")
                  : QStringLiteral("INSERT INTO #T ( Id ) VALUES ( 2 )");
        const QString erro = mensagemDe([&] {
            if (operacao == QLatin1String("dataset")) {
                db::DataSet dts(&conexao());
                dts.setSql(sql);
                m_dm->ExecutarDataSet(dts);
            } else if (operacao == QLatin1String("comando")) {
                db::Command cmd(&conexao());
                cmd.setSql(sql);
                m_dm->ExecutarComando(cmd);
            } else {
                m_dm->ExecutarSQL(sql);
            }
        });
        QCOMPARE(erro, falha ? QStringLiteral("falhou") : QString());
        QCOMPARE(conexao().inTransaction(), emTransacao);
        QCOMPARE(ids(conexao()), linhas);
        if (emTransacao) {
            // Only the caller's rollback ends it: the operation committed nothing of its own.
            conexao().rollback();
            QCOMPARE(ids(conexao()), QString());
        }
    }

    void tratadorDeErroDesfazATransacaoPendente()
    {
        if (!conectar())
            return;
        conexao().execute(QStringLiteral("CREATE TABLE #T ( Id INT )"));
        conexao().beginTransaction();
        conexao().execute(QStringLiteral("INSERT INTO #T ( Id ) VALUES ( 1 )"));
        DialogRecorder dialogos;
        TTratamentoErroModuloAtual tratamento;
        tratamento.TratarExcecao(nullptr, Exception(QStringLiteral("Erro qualquer")));
        QCOMPARE(dialogos.count(), 1);
        QVERIFY(!conexao().inTransaction());
        QCOMPARE(ids(conexao()), QString());
        // Without a pending transaction it does nothing.
        m_dm->DesfazerTransacaoPendente();
        QVERIFY(conexao().isOpen());
    }

    void ganchosDuramComOModulo()
    {
        {
            TDmConexao dm;
            QVERIFY(TFrmConfig::temTestadorConexao());
            QCOMPARE(TDmConexao::instancia(), &dm);
        }
        QVERIFY(!TFrmConfig::temTestadorConexao());
        QCOMPARE(TDmConexao::instancia(), nullptr);
        // The error handler still runs without a connection module.
        DialogRecorder dialogos;
        TTratamentoErroModuloAtual().TratarExcecao(nullptr, Exception(QStringLiteral("x")));
        QCOMPARE(dialogos.count(), 1);
    }

    // The SQL-wait pointer: once for the outermost execution, back to normal after a failure.
    void cursorDeEspera()
    {
        if (!conectar())
            return;
        QVERIFY(!QApplication::overrideCursor());
        QList<int> formas;
        connect(&conexao(), &db::Connection::executionStarted, this, [&] {
            formas << (QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
        });
        m_dm->ConsultarValor(QStringLiteral("SELECT 1"), true);
        mensagemDe([this] { m_dm->ExecutarSQL(QStringLiteral("RAISERROR ('falhou', 16, 1)")); });
        QCOMPARE(formas, (QList<int>{Qt::WaitCursor, Qt::WaitCursor}));
        QVERIFY(!QApplication::overrideCursor());

        emit conexao().executionStarted();
        emit conexao().executionStarted();
        emit conexao().executionFinished();
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        emit conexao().executionFinished();
        QVERIFY(!QApplication::overrideCursor());
    }

    // --- the settings window's test ------------------------------------------------------------

    void testarPelaJanela_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("erro");
        QTest::newRow("sucesso") << Senha << "Conexão realizada com sucesso."
                                 << "";
        QTest::newRow("senha errada") << "errada"
                                      << ""
                                      << "Conexão falhou.\n\nO banco de dados \"%1\" recusou o usuário "
                                         "\"valtrix\" ou a sua senha.";
    }

    void testarPelaJanela()
    {
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        QFETCH(QString, erro);
        if (!estacao(senha))
            return;
        if (!erro.isEmpty())
            erro = erro.arg(QDir::toNativeSeparators(m_pasta->filePath(QStringLiteral("demo.db"))));
        TFrmConfig janela(m_config.get());
        DialogRecorder dialogos;
        QCOMPARE(mensagemDe([&] { janela.findChild<QPushButton *>(QStringLiteral("btnTestar"))->click(); }),
                 erro);
        QCOMPARE(dialogos.texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        // The test used a connection of its own.
        QVERIFY(!conexao().isOpen());
        QVERIFY(!QApplication::overrideCursor());
    }

    void importarTestaAConexao_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("erro");
        QTest::newRow("sucesso") << Senha << "";
        QTest::newRow("senha errada") << "errada"
                                      << "Conexão falhou.\n\nO banco de dados \"%1\" recusou o usuário "
                                         "\"valtrix\" ou a sua senha.";
    }

    void importarTestaAConexao()
    {
        QFETCH(QString, senha);
        QFETCH(QString, erro);
        if (!estacao())
            return;
        if (!erro.isEmpty())
            erro = erro.arg(QDir::toNativeSeparators(m_pasta->filePath(QStringLiteral("demo.db"))));
        const QString arquivo = m_pasta->filePath(QStringLiteral("escola.dat"));
        {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("[ConfiguracaoAcesso]\r\nNumero=5\r\nServidor=(embutido)\r\nEndereco=\r\n"
                                   "Porta=0\r\nBancoDados=demo.db\r\nUsuario=valtrix\r\nSenha=%1\r\n")
                        .arg(Codificar(senha, ArquivoConexao::chaveConexao(5), int(senha.size())))
                        .toLatin1());
        }
        TFrmConfig janela(m_config.get());
        DialogRecorder dialogos;
        dialogos.responder(DialogAnswer::arquivo(arquivo));
        QCOMPARE(mensagemDe([&] { janela.Importar(); }), erro);
        // No success message on import.
        QCOMPARE(dialogos.count(), 1);
        QCOMPARE(dialogos.last().kind, DialogRequest::Kind::OpenFile);
        QCOMPARE(TDmConfig::valor(m_config->cdsConexao, QStringLiteral("IdConexao")).toInt(), 5);
    }
};

VALTRIX_TEST(TestConexao)
#include "tst_Conexao.moc"
