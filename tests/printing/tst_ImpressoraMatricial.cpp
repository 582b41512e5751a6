/*
 * Tests the printer class TImpressoraMatricial and its receipt-printer helper: default settings,
 * how a line is aligned, cut and padded, the test page in a port file, printing through the
 * system's lp command, a receipt printer on a device file or over TCP, and the tables that turn
 * port names and status replies into states and codes. init gives each slot a new temporary
 * program folder and a fixed clock; each slot writes its settings into the printer section before
 * building a printer, whose constructor reads them. ImpressoraDeRede plays a network receipt
 * printer on its own thread.
 */
#include "TestMain.h"

#include "Comum/ErroDetalhado.h"
#include "Comum/PFuncoes.h"
#include "platform/AppContext.h"
#include "platform/SystemTextPrinter.h"
#include "printing/MpBematech.h"
#include "printing/PImpressoraMatricial.h"

#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

// The ini section every printer setting below is written to.
const QString Secao = QStringLiteral("ImpressoraMatricial");

// Gives the file's bytes, or empty when it cannot be opened, so a missing output shows up as a
// failed comparison.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the message of an Exception the action throws, or an empty string when it throws none,
// so one QCOMPARE checks the error text; other exception types pass through.
QString erroDe(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const Exception &e) {
        return e.message();
    }
    return {};
}

// A receipt printer on the network: keeps what it receives and answers the status requests (DLE EOT 2
// and DLE EOT 4) with the two bytes it is given. It runs in its own thread, as the program waits for
// the answer without turning its event loop.
class ImpressoraDeRede : public QThread
{
public:
    // start then acquire blocks the constructor until run has opened the server and set m_porta,
    // so porta is valid as soon as the object exists.
    explicit ImpressoraDeRede(QByteArray resposta) : m_resposta(std::move(resposta))
    {
        start();
        m_escutando.acquire();
    }
    // quit stops the thread's event loop and wait joins it, so the server and sockets, which live
    // inside run, are gone before the members.
    ~ImpressoraDeRede() override
    {
        quit();
        wait();
    }

    quint16 porta() const { return m_porta; }
    QByteArray recebido() const
    {
        QMutexLocker trava(&m_mutex);
        return m_recebido;
    }
    void setResposta(const QByteArray &resposta)
    {
        QMutexLocker trava(&m_mutex);
        m_resposta = resposta;
    }

protected:
    void run() override
    {
        QTcpServer servidor;
        servidor.listen(QHostAddress::LocalHost);
        m_porta = servidor.serverPort();
        QObject::connect(&servidor, &QTcpServer::newConnection, [&] {
            while (QTcpSocket *s = servidor.nextPendingConnection()) {
                // The socket is the handler's context, so the handler runs on the server thread
                // and ends with the socket.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray dados = s->readAll();
                    QMutexLocker trava(&m_mutex);
                    m_recebido += dados;
                    // Sends one reply for each status request found in this chunk, so two requests
                    // in one write get two replies, all under the same lock.
                    for (qsizetype i = dados.indexOf(TMpBematech::PedidoStatus); i >= 0;
                         i = dados.indexOf(TMpBematech::PedidoStatus, i + 1))
                        s->write(m_resposta);
                });
            }
        });
        m_escutando.release();
        exec();
    }

private:
    QSemaphore m_escutando;
    mutable QMutex m_mutex;
    QByteArray m_recebido;
    QByteArray m_resposta;
    quint16 m_porta = 0;
};

} // namespace

class TestImpressoraMatricial : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_pasta;

    QString arquivo(const QString &nome) const { return m_pasta->filePath(nome); }
    static void ini(const char *chave, const QString &valor)
    {
        GravarIniTexto(Secao, QLatin1String(chave), valor);
    }

private slots:
    void init()
    {
        // A new folder per slot becomes the program folder; relative port names such as 'Teste de
        // impressão.txt' are read back from it, and it is deleted in cleanup.
        m_pasta = std::make_unique<QTemporaryDir>();
        platform::AppContext::setProgramFolder(m_pasta->path());
        platform::AppContext::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
    }
    void cleanup()
    {
        platform::SystemTextPrinter::setProgram({});
        platform::AppContext::reset();
        m_pasta.reset();
    }

    void configuracoesPadrao()
    {
        const TConfiguracoesImpressora c = TImpressoraMatricial(true).ObterConfiguracoes();
        QCOMPARE(c.Porta, QStringLiteral("Teste de impressão.txt"));
        QCOMPARE(c.Colunas, 52);
        QCOMPARE(c.MargemEsquerda, 4);
        QCOMPARE(c.PularLinhas, 14);
        QCOMPARE(c.Matricial, 1);
        QCOMPARE(c.BematechModelo, -1);
        QVERIFY(!c.Bematech);
        // Text only creates no file.
        QVERIFY(!QFile::exists(arquivo(QStringLiteral("Teste de impressão.txt"))));
    }

    void formatacaoDaLinha_data()
    {
        QTest::addColumn<int>("colunas");
        QTest::addColumn<bool>("somenteTexto");
        QTest::addColumn<QString>("alinhamento");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("direita");
        QTest::addColumn<QString>("esperado"); // after the margin of 4
        // 24 columns less the margin of 4 leave 20: 'Caixa: 01' (9) and 'R$ 5,00' (7) are
        // separated by the 4 blanks left over.
        QTest::newRow("E com direita") << 24 << true << "E"
                                       << "Caixa: 01"
                                       << "R$ 5,00"
                                       << "Caixa: 01    R$ 5,00";
        // The left text is cut to fit, never the right part: 20 minus the 11 characters of 'R$
        // 1.234,56' leaves 9, so the text becomes 'Um texto '.
        QTest::newRow("E corta o texto, nunca a direita") << 24 << true << "E"
                                                          << "Um texto comprido demais"
                                                          << "R$ 1.234,56"
                                                          << "Um texto R$ 1.234,56";
        QTest::newRow("E sem direita") << 24 << true << "E"
                                       << "Total"
                                       << ""
                                       << "Total               ";
        // D right-aligns the text and keeps 3 blanks before the right part: 20 − 7 − 3 leaves 10
        // columns, so 'Total' gets 5 blanks before it.
        QTest::newRow("D") << 24 << true << "D"
                           << "Total"
                           << "R$ 5,00"
                           << "     Total   R$ 5,00";
        // 14 columns leave 10, but 'Total geral', the gap and 'R$ 5,00' need 21; D cuts nothing
        // and the line runs past the width.
        QTest::newRow("D maior que a linha") << 14 << true << "D"
                                             << "Total geral"
                                             << "R$ 5,00"
                                             << "Total geral   R$ 5,00";
        // 13 columns leave 9 and 'ABCD' leaves 5 spare: 3 blanks go before the text and 2 after.
        QTest::newRow("C começa pela frente") << 13 << true << "C"
                                              << "ABCD"
                                              << ""
                                              << "   ABCD  ";
        // Accents and the ordinal sign are removed, and a centred text of 12 characters in 10
        // columns is neither cut nor padded.
        QTest::newRow("C sem acento") << 14 << true << "C"
                                      << "Devolução Nº"
                                      << ""
                                      << "Devolucao No";
        // In printing mode M breaks the text every 8 usable columns; the continuation starts a new
        // line with no margin.
        QTest::newRow("M impressa quebra a cada largura") << 12 << false << "M"
                                                          << "abcdefghijkl"
                                                          << ""
                                                          << "abcdefgh\r\nijkl";
        QTest::newRow("M só texto não quebra") << 12 << true << "M"
                                               << "abcdefghijkl"
                                               << ""
                                               << "abcdefghijkl";
        QTest::newRow("R") << 12 << true << "R"
                           << "-"
                           << ""
                           << "--------";
        // Whole pieces are repeated until the width is reached: 8 columns take three copies of the
        // 3-character piece, 9 characters.
        QTest::newRow("R com pedaço maior") << 12 << true << "R"
                                            << "=-="
                                            << ""
                                            << "=-==-==-=";
        // An unknown alignment code is drawn as a rule: 6 usable columns give 6 asterisks.
        QTest::newRow("outro código é regra") << 10 << true << "X"
                                              << "*"
                                              << ""
                                              << "******";
        // Each accented letter and ordinal sign becomes one plain letter, so 'Credito a o n C'
        // keeps 15 characters and is padded with 5 blanks.
        QTest::newRow("acentos e ordinais") << 24 << true << "E"
                                            << "Crédito ª º ñ Ç"
                                            << ""
                                            << "Credito a o n C     ";
    }

    void formatacaoDaLinha()
    {
        QFETCH(int, colunas);
        QFETCH(bool, somenteTexto);
        QFETCH(QString, alinhamento);
        QFETCH(QString, texto);
        QFETCH(QString, direita);
        QFETCH(QString, esperado);
        ini("Colunas", QString::number(colunas));
        // The port is a writable file in the temp folder because printing-mode rows open it when
        // the printer is built.
        ini("Porta", arquivo(QStringLiteral("saida.txt")));
        TImpressoraMatricial impressora(somenteTexto);
        QCOMPARE(impressora.FormatarLinha(texto, alinhamento, direita), QStringLiteral("    ") + esperado);
    }

    // 52 columns and margin 4: every line is 4 blanks and 48 characters; a rule is 48 dashes.
    void paginaDeTesteNoArquivoDaPorta()
    {
        ini("Porta", QStringLiteral("Teste de impressão.txt"));
        // 2 lines to skip, printed on the page and written as the two CR LF that end the file.
        ini("PularLinhas", QStringLiteral("2"));
        {
            TImpressoraMatricial impressora;
            impressora.ImprimirTeste();
        }
        const QByteArray regra = "    " + QByteArray(48, '-') + "\r\n";
        // Centred lines keep the full width: 'TESTE DE IMPRESSAO' has 18 characters, so the 30
        // spare columns split 15 and 15, and with the margin 19 blanks precede it, 52 in all.
        const QByteArray esperado = regra +
                                    "                   Valtrix Consultoria              \r\n"
                                    "\r\n"
                                    "                   TESTE DE IMPRESSAO               \r\n" +
                                    regra +
                                    "\r\n"
                                    "    Margem esquerda: 4                              \r\n"
                                    "    Colunas:         52                             \r\n"
                                    "    Linhas a pular:   2                             \r\n"
                                    "\r\n" +
                                    regra +
                                    "    13/12/2026 09:05:07                             \r\n"
                                    "\r\n\r\n";
        QCOMPARE(ler(arquivo(QStringLiteral("Teste de impressão.txt"))), esperado);
    }

    // The system's printer: the file goes to "lp" with its arguments as a list.
    void impressoraDoSistema()
    {
        const QString registro = arquivo(QStringLiteral("argumentos.txt"));
        // A fake lp in the temp folder logs each argument on its own line and, when the second
        // argument is 'Desligada', writes an error to stderr and exits with 1.
        const QString falso = arquivo(QStringLiteral("lp"));
        {
            QFile script(falso);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(
                QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\n"
                               "[ \"$2\" = \"Desligada\" ] && { echo 'lp: printer stopped' >&2; exit 1; }\n"
                               "exit 0\n")
                    .arg(registro)
                    .toUtf8());
            script.setPermissions(QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
        }
        // Runs the fake instead of the real lp; cleanup restores it.
        platform::SystemTextPrinter::setProgram(falso);
        // Porta REDE sends through the system printer named by NomeImpressora, and Driver is the
        // name used in error messages.
        ini("Porta", QStringLiteral("REDE"));
        ini("Driver", QStringLiteral("Cupom da cantina"));
        // The blanks around the name are trimmed and the rest travels as one argument after -d,
        // with '--' ending the options before the file, so the semicolon reaches lp only as text.
        ini("NomeImpressora", QStringLiteral(" Cupom; rm -rf x "));
        {
            TImpressoraMatricial impressora;
            impressora.ImprimirLinha(QStringLiteral("Olá"), QStringLiteral("C"));
            impressora.Finalizar();
        }
        QCOMPARE(QString::fromUtf8(ler(registro)).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("-d"), QStringLiteral("Cupom; rm -rf x"), QStringLiteral("--"),
                              TImpressoraMatricial::ArquivoComprovante()}));
        QVERIFY(ler(TImpressoraMatricial::ArquivoComprovante()).contains("Ola"));

        ini("NomeImpressora", QStringLiteral("Desligada"));
        TImpressoraMatricial desligada;
        desligada.ImprimirLinha(QStringLiteral("x"), QStringLiteral("E"));
        // The refusal surfaces from Finalizar as EErroDetalhado: the message joins the Driver name
        // and the refused printer with a CR, and the detail keeps lp's stderr.
        try {
            desligada.Finalizar();
            QFAIL("the refusal was not reported");
        } catch (const EErroDetalhado &e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Erro ao enviar para impressora Cupom da cantina.\rErro: O sistema "
                                    "recusou a impressão na impressora \"Desligada\"."));
            QCOMPARE(e.detalhe(), QStringLiteral("lp: printer stopped"));
        }

        ini("Driver", QString());
        QCOMPARE(erroDe([] { TImpressoraMatricial semDriver; }),
                 QStringLiteral("Impressora não definida no arquivo ORBE.INI. Verique a configuração em "
                                "Utilitários>Parâmetros globais>Comprovante."));
    }

    void portaQueNaoAbre()
    {
        // A port inside a folder that does not exist cannot be opened, so construction throws an
        // error naming the Driver.
        ini("Porta", arquivo(QStringLiteral("não existe/saida.txt")));
        ini("Driver", QStringLiteral("Matricial"));
        QCOMPARE(erroDe([] { TImpressoraMatricial impressora; }),
                 QStringLiteral("Erro ao enviar para impressora Matricial."));
    }

    // The receipt printer on a device file: ESC @, the status request before the first line, the
    // lines, the feed and the cut.
    void impressoraDeCupomNoDispositivo()
    {
        const QString dispositivo = arquivo(QStringLiteral("lp0"));
        // Creates the device as an empty file so the port opens and its bytes can be read back.
        QFile(dispositivo).open(QIODevice::WriteOnly);
        ini("Porta", QStringLiteral("Bematech"));
        ini("Bematech_Porta", dispositivo);
        ini("Bematech_Modelo", QStringLiteral("7"));
        // 20 columns and margin 2 leave 18: 'Pao de queijo' (13), one blank and '2,50' (4) fill
        // them, and the rule is 18 '='. On this device lines end with a bare LF.
        ini("Colunas", QStringLiteral("20"));
        ini("MargemEsquerda", QStringLiteral("2"));
        ini("PularLinhas", QStringLiteral("1"));
        {
            TImpressoraMatricial impressora;
            QVERIFY(impressora.ObterConfiguracoes().Bematech);
            QCOMPARE(impressora.PortaBematech(), dispositivo);
            impressora.ImprimirLinha(QStringLiteral("Pão de queijo"), QStringLiteral("E"),
                                     QStringLiteral("2,50"));
            impressora.ImprimirLinha(QStringLiteral("="), QStringLiteral("R"));
            impressora.ImprimirLinhasEmBranco(1);
            impressora.Finalizar();
        }
        QCOMPARE(ler(dispositivo), QByteArray("\x1b@") + TMpBematech::PedidoStatus +
                                       "  Pao de queijo 2,50\n"
                                       "  ==================\n"
                                       "\n" +
                                       TMpBematech::Guilhotina);
    }

    // A printer that is off or unplugged: a Portuguese state message, and nothing sent.
    void impressoraDesligadaOuDesconectada()
    {
        ini("Porta", QStringLiteral("Bematech"));
        // A device path under a folder that does not exist stands for an unplugged printer.
        ini("Bematech_Porta", arquivo(QStringLiteral("usb/lp9")));
        ini("Bematech_Modelo", QStringLiteral("0"));
        TImpressoraMatricial impressora;
        QCOMPARE(erroDe([&] { impressora.ImprimirLinha(QStringLiteral("x"), QStringLiteral("E")); }),
                 QStringLiteral("Erro da impressora %1: IMP. OFF LINE/SEM COMUNICAÇÃO")
                     .arg(arquivo(QStringLiteral("usb/lp9"))));
        QVERIFY(impressora.ObterTexto().isEmpty());

        // Model 7 on the network, nobody listening.
        QTcpServer fechado;
        QVERIFY(fechado.listen(QHostAddress::LocalHost));
        const quint16 porta = fechado.serverPort();
        fechado.close();
        ini("Bematech_Porta", QStringLiteral("ETHERNET"));
        ini("Bematech_IP", QStringLiteral("127.0.0.1:%1").arg(porta));
        ini("Bematech_Modelo", QStringLiteral("7"));
        ini("Driver", QStringLiteral("Cupom"));
        TImpressoraMatricial rede;
        QCOMPARE(erroDe([&] { rede.ImprimirLinha(QStringLiteral("x"), QStringLiteral("E")); }),
                 QStringLiteral("Erro da impressora Cupom: IMP. OFF LINE/SEM COMUNICAÇÃO"));
    }

    // On TCP the printer answers the status: out of paper stops the receipt; once paper is back the
    // same receipt goes on, and every byte reaches the printer.
    void impressoraDeRedeSemPapel()
    {
        ImpressoraDeRede impressora(QByteArray("\x00\x60", 2)); // paper end
        ini("Porta", QStringLiteral("Bematech"));
        ini("Bematech_Porta", QStringLiteral("ETHERNET"));
        ini("Bematech_IP", QStringLiteral("127.0.0.1:%1").arg(impressora.porta()));
        ini("Bematech_Modelo", QStringLiteral("5"));
        ini("Driver", QStringLiteral("Balcão"));
        // 12 columns with no margin: 'Total' right-aligned with the 3-blank gap and '1,00' fills
        // exactly 12, and 'Fim' is padded to 12.
        ini("Colunas", QStringLiteral("12"));
        ini("MargemEsquerda", QStringLiteral("0"));
        {
            TImpressoraMatricial cupom;
            // The first line fails at the status check, after the opening bytes and one status
            // request have gone out but before any text.
            QCOMPARE(erroDe([&] {
                         cupom.ImprimirLinha(QStringLiteral("Total"), QStringLiteral("D"),
                                             QStringLiteral("1,00"));
                     }),
                     QStringLiteral("Erro da impressora Balcão: IMP. SEM PAPEL"));
            impressora.setResposta(QByteArray("\x00\x00", 2));
            cupom.ImprimirLinha(QStringLiteral("Total"), QStringLiteral("D"), QStringLiteral("1,00"));
            cupom.ImprimirLinha(QStringLiteral("Fim"), QStringLiteral("E"));
            cupom.Finalizar();
        }
        // Waits for the cut because the server thread may still be reading when Finalizar returns.
        QTRY_VERIFY(impressora.recebido().endsWith(TMpBematech::Guilhotina));
        // Two status requests in all, one per attempt at the first line and none for later lines;
        // the failed attempt left no text.
        QCOMPARE(impressora.recebido(), QByteArray("\x1b@") + TMpBematech::PedidoStatus +
                                            TMpBematech::PedidoStatus + "Total   1,00\nFim         \n" +
                                            TMpBematech::Guilhotina);
    }

    // The status codes as each model writes them, so that the messages of the model come out.
    void codigosDeStatus_data()
    {
        QTest::addColumn<int>("modelo");
        QTest::addColumn<int>("classe");
        QTest::addColumn<int>("estado");
        QTest::addColumn<int>("codigo");
        using E = TMpBematech::Estado;
        using C = TMpBematech::ClassePorta;
        QTest::newRow("1 serial desligada") << 1 << int(C::Serial) << int(E::Desligada) << 0;
        // The same state maps to different codes by model and port class: SemPapel is 32 on model
        // 1 serial but 0 on model 1 parallel, 128 on model 5 parallel and 32 on model 5 network.
        QTest::newRow("1 serial sem papel") << 1 << int(C::Serial) << int(E::SemPapel) << 32;
        QTest::newRow("1 paralela sem papel") << 1 << int(C::Paralela) << int(E::SemPapel) << 0;
        QTest::newRow("0 paralela desligada") << 0 << int(C::Paralela) << int(E::Desligada) << 79;
        QTest::newRow("0 paralela sem comunicação") << 0 << int(C::Paralela) << int(E::SemComunicacao) << 0;
        QTest::newRow("5 paralela pouco papel") << 5 << int(C::Paralela) << int(E::PoucoPapel) << 0;
        QTest::newRow("5 paralela desligada") << 5 << int(C::Paralela) << int(E::Desligada) << 40;
        QTest::newRow("5 paralela sem papel") << 5 << int(C::Paralela) << int(E::SemPapel) << 128;
        QTest::newRow("5 rede sem papel") << 5 << int(C::Rede) << int(E::SemPapel) << 32;
        QTest::newRow("7 tampa aberta") << 7 << int(C::Outra) << int(E::TampaAberta) << 9;
        QTest::newRow("pronta") << 0 << int(C::Serial) << int(E::Pronta) << 24;
        // Model 5 on a serial port answers low paper with 24, the same code as a ready printer.
        QTest::newRow("pouco papel não para a serial") << 5 << int(C::Serial) << int(E::PoucoPapel) << 24;
    }

    void codigosDeStatus()
    {
        QFETCH(int, modelo);
        QFETCH(int, classe);
        QFETCH(int, estado);
        QFETCH(int, codigo);
        QCOMPARE(
            TMpBematech::CodigoStatus(modelo, TMpBematech::ClassePorta(classe), TMpBematech::Estado(estado)),
            codigo);
    }

    void portasDoSistema()
    {
        // COM2 maps to /dev/ttyS1, one number lower, while LPT1 maps to /dev/lp0.
        QCOMPARE(TMpBematech::Dispositivo(QStringLiteral("COM2")), QStringLiteral("/dev/ttyS1"));
        QCOMPARE(TMpBematech::Dispositivo(QStringLiteral("LPT1")), QStringLiteral("/dev/lp0"));
        QCOMPARE(TMpBematech::Dispositivo(QStringLiteral("USB")), QStringLiteral("/dev/usb/lp0"));
        QCOMPARE(TMpBematech::Dispositivo(QStringLiteral("ETHERNET")), QString());
        QCOMPARE(TMpBematech::Classe(QStringLiteral("COM4")), TMpBematech::ClassePorta::Serial);
        QCOMPARE(TMpBematech::Classe(QStringLiteral("LPT2")), TMpBematech::ClassePorta::Paralela);
        QCOMPARE(TMpBematech::Classe(QStringLiteral("USB")), TMpBematech::ClassePorta::Outra);
        QCOMPARE(TMpBematech::EstadoDasRespostas(0x00, 0x0C), TMpBematech::Estado::PoucoPapel);
        QCOMPARE(TMpBematech::EstadoDasRespostas(0x04, 0x00), TMpBematech::Estado::TampaAberta);
        QCOMPARE(TMpBematech::EstadoDasRespostas(0x20, 0x00), TMpBematech::Estado::SemPapel);
    }
};

VALTRIX_TEST(TestImpressoraMatricial)
#include "tst_ImpressoraMatricial.moc"
