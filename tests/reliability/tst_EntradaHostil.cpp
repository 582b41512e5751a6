#include "TestMain.h"

#include "Comum/Cp1252.h"
#include "Comum/DataPacket.h"
#include "Comum/IniArquivo.h"
#include "Comum/PFuncoes.h"
#include "ProgramaDemo.h"
#include "cash/DCaixaAbertura.h"
#include "cash/UServicosCaixa.h"
#include "framework/Aplicacao.h"
#include "platform/AppContext.h"
#include "platform/ClientAliases.h"
#include "shell/DConfig.h"
#include "shell/FConfig.h"
#include "shell/RegistroTelas.h"
#include "tsql/Engine.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

namespace {

// The one table of hostile inputs: every text box, settings file and command-line option gets each.
struct EntradaHostil
{
    const char *nome;
    QByteArray bytes;
    QString texto() const { return QString::fromUtf8(bytes); }
};

QList<EntradaHostil> entradasHostis()
{
    return {
        {"aspas", "O'Brien \"D'Avila\" ''"},
        {"comando SQL", "'; DROP TABLE TbConta; --"},
        {"colchete e comando", "x]; DROP TABLE TbCliente; --"},
        {"curingas", "%_[a-z]%"},
        {"nulo e controles", QByteArray("a\0b\x01\x07\x1b\tz", 8)},
        {"linhas e secao", "x\r\n[Config]\r\nNumeroServidorAtivo=1\r\n"},
        {"UTF-8 invalido", "\xc3\x28 \xff\xfe \xed\xa0\x80 \xf0\x28\x8c"},
        {"bytes CP1252", "\x80\x81\x8d\x9d a\xe7\xe3o"},
        {"10000 caracteres", QByteArray(10000, 'W')},
        {"numero com letras", "12a3,4b"},
        {"valor enorme", "99999999999999999999999999,99"},
        {"valor negativo", "-150,75"},
        {"data impossivel", "31/02/2024"},
    };
}

// Texts that say the database got a query other than the one the program meant, or a failure the
// operator cannot read.
QString sinalDeFalha(const QString &texto)
{
    for (const char *trecho :
         {"Incorrect syntax", "Unclosed quotation", "Invalid column name", "Invalid object name",
          "Internal error", "Conversion failed", "Must declare", "Arithmetic overflow",
          "String or binary data would be truncated", "Error converting", "std::", "basic_string"}) {
        if (texto.contains(QLatin1String(trecho), Qt::CaseInsensitive))
            return QLatin1String(trecho);
    }
    return {};
}

void escrever(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// The rows of the tables a hostile text could reach.
QString contagens(const testlib::ProgramaDemo &amb)
{
    QStringList partes;
    for (const char *tabela : {"TbCliente", "TbClienteNaoIntegrado", "TbConta", "TbProduto", "TbProdutoEstoque",
                               "TbUsuario", "TbCantina", "TbCaixa", "TbCartaoRotativo", "TbGrupo"})
        partes << QStringLiteral("%1=%2").arg(QLatin1String(tabela),
                                              amb.valor(QStringLiteral("SELECT COUNT(*) FROM ") +
                                                        QLatin1String(tabela))
                                                  .toString());
    return partes.join(QLatin1Char(' '));
}

} // namespace

class TestEntradaHostil : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void cleanup()
    {
        Aplicacao::setTratadorExcecao({});
        platform::AppContext::setProgramFolder(QString());
    }

    // Every text box of every screen the main window opens: typed, then Enter. The screen may refuse
    // with a message, never crash, never run a changed query, never write a row of it.
    void telas_data()
    {
        QTest::addColumn<QString>("classe");
        for (const QString &classe : TRegistroTelas::Classes())
            if (!TRegistroTelas::Modal(classe))
                QTest::newRow(qPrintable(classe)) << classe;
    }

    void telas()
    {
        QFETCH(QString, classe);
        testlib::ProgramaDemo amb;
        DEMO_OU_FALHAR(amb.abrir());
        // The credit screens open only for an operator with a cash opening of today.
        const bool caixa = classe.startsWith(QLatin1String("TFrmCredito"));
        amb.entrar(caixa ? QStringLiteral("caixa") : QStringLiteral("admin"));
        amb.prepararTelas();
        TServicosCaixa::restaurar();
        TServicosCaixa::atual().ImprimirTextoComprovante = [](const QString &) {};
        if (caixa) {
            TDmCaixaAbertura abertura;
            abertura.AbrirCaixa(QVariant(), 1);
        }
        const QString antes = contagens(amb);

        QStringList falhas;
        const auto tratar = [&](const std::exception &e) {
            const QString texto = QString::fromUtf8(e.what());
            if (!sinalDeFalha(texto).isEmpty())
                falhas << texto.left(300);
        };
        Aplicacao::setTratadorExcecao([&](QObject *, const std::exception &e) { tratar(e); });
        // A window opened modally by a key is closed at once, so the typing goes on.
        QStringList modais;
        QTimer fechador;
        QObject::connect(&fechador, &QTimer::timeout, [&] {
            if (QWidget *m = QApplication::activeModalWidget()) {
                modais << QString::fromLatin1(m->metaObject()->className());
                m->close();
            }
        });
        fechador.start(20);

        std::unique_ptr<QWidget> tela(TRegistroTelas::Criar(classe, nullptr));
        QVERIFY(tela);
        tela->show();
        QVERIFY(QTest::qWaitForWindowExposed(tela.get()));
        QList<QWidget *> caixas;
        for (QLineEdit *e : tela->findChildren<QLineEdit *>())
            if (e->isEnabled() && !e->isReadOnly())
                caixas << e;
        for (QPlainTextEdit *e : tela->findChildren<QPlainTextEdit *>())
            if (e->isEnabled() && !e->isReadOnly())
                caixas << e;
        for (QTextEdit *e : tela->findChildren<QTextEdit *>())
            if (e->isEnabled() && !e->isReadOnly())
                caixas << e;
        QVERIFY2(!caixas.isEmpty(), "no text box on the screen");
        int digitadas = 0;
        for (const EntradaHostil &entrada : entradasHostis()) {
            for (QWidget *caixa : std::as_const(caixas)) {
                if (!tela || !caixa->isEnabled())
                    continue;
                // What the application's handler does with an error of a typed key or a focus change.
                try {
                    caixa->setFocus();
                    if (auto *linha = qobject_cast<QLineEdit *>(caixa)) {
                        linha->selectAll();
                        linha->insert(entrada.texto());
                    } else if (auto *plano = qobject_cast<QPlainTextEdit *>(caixa)) {
                        plano->selectAll();
                        plano->insertPlainText(entrada.texto());
                    } else if (auto *rico = qobject_cast<QTextEdit *>(caixa)) {
                        rico->selectAll();
                        rico->insertPlainText(entrada.texto());
                    }
                    for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
                        QKeyEvent enter(tipo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                        Aplicacao::entregar(caixa, &enter);
                    }
                    QCoreApplication::processEvents();
                } catch (const std::exception &e) {
                    tratar(e);
                }
                ++digitadas;
            }
        }
        QVERIFY(digitadas > 0);
        QCOMPARE(contagens(amb), antes);

        // A register screen: a new record with the text in every box, then saved. Either it is saved
        // or refused with a message; the database stays sound.
        auto *inserir = tela->findChild<QAction *>(QStringLiteral("actDataSetInsert"));
        const auto tecla = [&](Qt::Key k) {
            QWidget *alvo = tela->focusWidget() ? tela->focusWidget() : tela.get();
            for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent evento(tipo, k, Qt::NoModifier);
                Aplicacao::entregar(alvo, &evento);
            }
            QCoreApplication::processEvents();
        };
        int gravacoes = 0;
        tecla(Qt::Key_F6); // whatever the typing started
        for (const EntradaHostil &entrada : entradasHostis()) {
            if (!inserir || !inserir->isVisible())
                break;
            tecla(Qt::Key_F2);
            if (inserir->isEnabled())
                continue; // no new record here
            for (QLineEdit *e : tela->findChildren<QLineEdit *>()) {
                if (!e->isVisibleTo(tela.get()) || !e->isEnabled() || e->isReadOnly())
                    continue;
                try {
                    e->setFocus();
                    e->selectAll();
                    e->insert(entrada.texto());
                } catch (const std::exception &erro) {
                    tratar(erro);
                }
            }
            for (QPlainTextEdit *e : tela->findChildren<QPlainTextEdit *>()) {
                if (!e->isVisibleTo(tela.get()) || !e->isEnabled() || e->isReadOnly())
                    continue;
                try {
                    e->setPlainText(entrada.texto());
                } catch (const std::exception &erro) {
                    tratar(erro);
                }
            }
            tecla(Qt::Key_F5);
            tecla(Qt::Key_F6);
            ++gravacoes;
        }
        qInfo("%s: %d text boxes, %d new records tried", qPrintable(classe), int(caixas.size()), gravacoes);
        for (const QString &texto : amb.dialogos->texts())
            if (!sinalDeFalha(texto).isEmpty())
                falhas << texto.left(300);
        tela.reset();
        TServicosCaixa::restaurar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(QLatin1Char('\n'))));
        const QStringList integridade =
            tsql::Session::open(amb.arquivo, testlib::LoginBancoDemo, testlib::SenhaBancoDemo)->checkIntegrity();
        QVERIFY2(integridade.isEmpty(), qPrintable(integridade.join(QLatin1Char('\n'))));
        if (!modais.isEmpty())
            qInfo("%s: modal windows closed while typing: %s", qPrintable(classe),
                  qPrintable(modais.join(QStringLiteral(", "))));
    }

    // ORBE.INI: a value never adds a key or a section, a number with letters reads as the default.
    void orbeIni_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        for (const EntradaHostil &e : entradasHostis())
            QTest::newRow(e.nome) << e.bytes;
    }

    void orbeIni()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir pasta;
        platform::AppContext::setProgramFolder(pasta.path() + QLatin1Char('/'));
        const QString texto = QString::fromUtf8(bytes);
        try {
            GravarIniTexto(QStringLiteral("Login"), QStringLiteral("Operador"), texto);
            // the file is in the local code page: what it cannot hold reads back as '?'
            QCOMPARE(LerIniTexto(QStringLiteral("Login"), QStringLiteral("Operador"), QString()),
                     cp1252::decode(cp1252::encode(texto.trimmed())));
        } catch (const Exception &e) {
            // a value that cannot be one line of the file is refused
            QVERIFY2(sinalDeFalha(e.message()).isEmpty(), qPrintable(e.message()));
        }
        GravarIniInteiro(QStringLiteral("Login"), QStringLiteral("Cantina"), 2);
        QCOMPARE(LerIniInteiro(QStringLiteral("Login"), QStringLiteral("Cantina"), 0), 2);
        QCOMPARE(LerIniInteiro(QStringLiteral("Config"), QStringLiteral("NumeroServidorAtivo"), 0), 0);
        // written straight into the file, as another program or a damaged disk would
        escrever(pasta.filePath(QStringLiteral("ORBE.INI")),
                 "[Login]\r\nCantina=" + bytes + "\r\nOperador=" + bytes + "\r\n[Generico]\r\nX=1\r\n");
        bool numero = false;
        const int lido = QString::fromUtf8(bytes).trimmed().toInt(&numero);
        const int cantina = LerIniInteiro(QStringLiteral("Login"), QStringLiteral("Cantina"), 7);
        QVERIFY(numero ? cantina == lido : cantina == 7 || bytes.contains('\n'));
        LerIniTexto(QStringLiteral("Login"), QStringLiteral("Operador"), QString());
        QCOMPARE(LerIniInteiro(QStringLiteral("Generico"), QStringLiteral("X"), 0), 1);
    }

    // Conexao.xml and AliasesCliente.ini written with hostile values read back as written or are
    // refused with a message; a file of hostile bytes never stops the program.
    void arquivosDeConexao_data() { orbeIni_data(); }

    void arquivosDeConexao()
    {
        QFETCH(QByteArray, bytes);
        const QString texto = QString::fromUtf8(bytes);
        QTemporaryDir pasta;
        platform::AppContext::setProgramFolder(pasta.path() + QLatin1Char('/'));
        platform::AppContext::setArguments({QStringLiteral("valtrix")});
        {
            TDmConfig config;
            try {
                config.AdicionarConexaoImportada(texto, texto, QString(), 1, texto);
            } catch (const Exception &e) {
                QVERIFY2(sinalDeFalha(e.message()).isEmpty(), qPrintable(e.message()));
            }
        }
        {
            TDmConfig relida; // the file written above opens again
            QVERIFY(relida.ArquivoConexaoValido(false));
        }
        escrever(pasta.filePath(QStringLiteral("Conexao.xml")), bytes);
        try {
            TDmConfig estragada;
        } catch (const Exception &e) {
            QVERIFY2(sinalDeFalha(e.message()).isEmpty(), qPrintable(e.message()));
        }

        platform::ClientAliases::write(QStringLiteral("Vizinho"), QStringLiteral("10.0.0.9"), 1433);
        platform::ClientAliases::write(texto, texto, 1433);
        QCOMPARE(platform::ClientAliases::resolve(QStringLiteral("Vizinho")), QStringLiteral("10.0.0.9,1433"));
        escrever(platform::ClientAliases::aliasFile(), "[Aliases]\r\nVizinho=" + bytes + "\r\n");
        platform::ClientAliases::resolve(QStringLiteral("Vizinho"));
    }

    // The connection export file (.dat): imported whole, or "Arquivo inválido." with nothing written.
    void importacaoDat_data() { orbeIni_data(); }

    void importacaoDat()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir pasta;
        platform::AppContext::setProgramFolder(pasta.path() + QLatin1Char('/'));
        platform::AppContext::setArguments({QStringLiteral("valtrix")});
        TFrmConfig::setTestadorConexao({});
        TDmConfig config;
        TFrmConfig janela(&config);
        const QByteArray senha = Codificar(QStringLiteral("pw"), QStringLiteral("39B15C06A"), 2).toLatin1();
        const QList<QByteArray> arquivos = {
            "[ConfiguracaoAcesso]\r\nNumero=" + bytes + "\r\nServidor=S\r\nBancoDados=B\r\nUsuario=U\r\nSenha=" +
                senha + "\r\n",
            "[ConfiguracaoAcesso]\r\nNumero=3\r\nServidor=" + bytes + "\r\nEndereco=" + bytes + "\r\nPorta=" +
                bytes + "\r\nBancoDados=" + bytes + "\r\nUsuario=" + bytes + "\r\nSenha=" + senha + "\r\n",
            "[ConfiguracaoAcesso]\r\nNumero=3\r\nServidor=S\r\nBancoDados=B\r\nUsuario=U\r\nSenha=" + bytes +
                "\r\n",
            bytes,
        };
        for (const QByteArray &conteudo : arquivos) {
            const QString dat = pasta.filePath(QStringLiteral("hostil.dat"));
            escrever(dat, conteudo);
            DialogRecorder dialogos;
            dialogos.responder(DialogAnswer::arquivo(dat));
            const int antes = DataPacket::carregar(config.ArquivoConexao()).linhas().size();
            QString mensagem;
            try {
                janela.Importar();
            } catch (const Exception &e) {
                mensagem = e.message();
            }
            const int depois = DataPacket::carregar(config.ArquivoConexao()).linhas().size();
            if (!mensagem.isEmpty()) {
                QVERIFY2(sinalDeFalha(mensagem).isEmpty(), qPrintable(mensagem));
                if (mensagem == QLatin1String("Arquivo inválido."))
                    QCOMPARE(depois, antes);
            } else {
                QCOMPARE(depois, antes + 1);
            }
        }
    }

    // valtrix-db: an option's hostile value is refused with a message or taken as plain text.
    void valtrixDb_data() { orbeIni_data(); }

    void valtrixDb()
    {
        QFETCH(QByteArray, bytes);
        // The command line holds no NUL: a text is cut there.
        const QString texto = QString::fromUtf8(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
        const QString ferramenta = QCoreApplication::applicationDirPath() + QStringLiteral("/valtrix-db");
        const QString banco = m_dir.filePath(QStringLiteral("hostil.db"));
        if (!QFile::exists(banco))
            DEMO_OU_FALHAR(testlib::copiarBancoDemo(banco));
        const QList<QStringList> chamadas = {
            {QStringLiteral("durabilidade"), banco, texto},
            {QStringLiteral("exec"), banco, texto},
            {QStringLiteral("exec"), banco, QStringLiteral("-"), QStringLiteral("--login"), texto,
             QStringLiteral("--senha"), texto},
            {QStringLiteral("conexao"), banco, QStringLiteral("--login"), texto, QStringLiteral("--senha"), texto,
             QStringLiteral("--arquivo"), m_dir.filePath(QStringLiteral("Conexao.xml"))},
            {QStringLiteral("create"), m_dir.filePath(QStringLiteral("novo.db")), QStringLiteral("--demo"),
             QStringLiteral("--tamanho"), texto},
            {QStringLiteral("install"), QStringLiteral("--servidor"), texto, QStringLiteral("--porta"), texto,
             QStringLiteral("--banco"), texto, QStringLiteral("--login"), texto},
        };
        for (const QStringList &args : chamadas) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VALTRIX_DB_SENHA"), QStringLiteral("x"));
            p.setProcessEnvironment(env);
            p.start(ferramenta, args);
            QVERIFY(p.waitForStarted());
            p.closeWriteChannel();
            QVERIFY(p.waitForFinished(60000));
            const QString saida = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
            QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(args.first() + QLatin1Char(' ') + saida));
            if (p.exitCode() != 0)
                QVERIFY2(!saida.trimmed().isEmpty(), qPrintable(args.first()));
            QVERIFY2(sinalDeFalha(saida).isEmpty(), qPrintable(args.first() + QLatin1Char(' ') + saida.left(300)));
            QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("novo.db"))));
        }
        auto s = tsql::Session::open(banco, testlib::LoginBancoDemo, testlib::SenhaBancoDemo);
        QVERIFY(s->execute(QStringLiteral("SELECT COUNT(*) FROM TbConta")).resultSets[0].rows[0][0].toInt() > 0);
    }
};

VALTRIX_TEST(TestEntradaHostil)
#include "tst_EntradaHostil.moc"
