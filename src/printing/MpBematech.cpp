#include "printing/MpBematech.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int PortaPadraoRede = 9100;
constexpr int EsperaConexaoMs = 3000;
constexpr int EsperaEscritaMs = 5000;
constexpr int EsperaStatusMs = 400;

// A device file opened without blocking on reads, so a printer that does not answer a status
// request cannot hold the program.
class ArquivoDispositivo : public QFile
{
public:
    using QFile::QFile;

    bool abrir(QString *erro)
    {
        const QByteArray caminho = QFile::encodeName(fileName());
        // Read and write when the device lets us (status answers), else write only.
        m_fd = ::open(caminho.constData(), O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0)
            m_fd = ::open(caminho.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_APPEND);
        if (m_fd < 0) {
            *erro = QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        // Writes wait for the printer; only reads stay non-blocking.
        const int flags = ::fcntl(m_fd, F_GETFL);
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
        m_leitura = (flags & O_ACCMODE) == O_RDWR;
        return QFile::open(m_fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    }

    // Up to `maximo` bytes that arrive within the wait.
    QByteArray lerResposta(int maximo, int esperaMs)
    {
        QByteArray lido;
        if (!m_leitura)
            return lido;
        const int flags = ::fcntl(m_fd, F_GETFL);
        ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
        QElapsedTimer relogio;
        relogio.start();
        while (lido.size() < maximo && relogio.elapsed() < esperaMs) {
            char c;
            const ssize_t n = ::read(m_fd, &c, 1);
            if (n == 1)
                lido.append(c);
            else if (n == 0)
                break; // a plain file: nothing will come
            else
                ::usleep(10000);
        }
        ::fcntl(m_fd, F_SETFL, flags);
        return lido;
    }

private:
    int m_fd = -1;
    bool m_leitura = false;
};

} // namespace

const QByteArray TMpBematech::Inicializar = QByteArray("\x1b\x40", 2);
const QByteArray TMpBematech::Guilhotina = QByteArray("\x1d\x56\x01", 3);
const QByteArray TMpBematech::PedidoStatus = QByteArray("\x10\x04\x02\x10\x04\x04", 6);

TMpBematech::TMpBematech() = default;

TMpBematech::~TMpBematech()
{
    FechaPorta();
}

TMpBematech::ClassePorta TMpBematech::Classe(const QString &porta)
{
    const QString p = porta.trimmed().toUpper();
    if (p == QLatin1String("COM1") || p == QLatin1String("COM2") || p == QLatin1String("COM3") ||
        p == QLatin1String("COM4"))
        return ClassePorta::Serial;
    if (p == QLatin1String("LPT1") || p == QLatin1String("LPT2"))
        return ClassePorta::Paralela;
    if (p == QLatin1String("ETHERNET"))
        return ClassePorta::Rede;
    return ClassePorta::Outra;
}

QString TMpBematech::Dispositivo(const QString &porta)
{
    const QString p = porta.trimmed();
    if (p.startsWith(QLatin1Char('/')))
        return p;
    const QString u = p.toUpper();
    if (u.size() == 4 && u.startsWith(QLatin1String("COM")) && u.at(3) >= QLatin1Char('1') &&
        u.at(3) <= QLatin1Char('4'))
        return QStringLiteral("/dev/ttyS%1").arg(u.at(3).digitValue() - 1);
    if (u == QLatin1String("LPT1") || u == QLatin1String("LPT2"))
        return QStringLiteral("/dev/lp%1").arg(u.at(3).digitValue() - 1);
    if (u == QLatin1String("USB"))
        return QStringLiteral("/dev/usb/lp0");
    return {};
}

int TMpBematech::CodigoStatus(int modelo, ClassePorta classe, Estado estado)
{
    // A code that no model reads as a problem.
    constexpr int Pronta = 24;
    const bool paralela = classe == ClassePorta::Paralela;
    switch (estado) {
    case Estado::Pronta:
        return Pronta;
    case Estado::PoucoPapel:
        return modelo == 5 && paralela ? 0 : Pronta;
    case Estado::SemComunicacao:
        if (modelo == 5 && paralela)
            return 40;
        return 0;
    case Estado::Desligada:
        if (modelo == 0 && paralela)
            return 79;
        if (modelo == 5 && paralela)
            return 40;
        return 0;
    case Estado::SemPapel:
        if (modelo == 1 && paralela)
            return 0;
        if (modelo == 5 && paralela)
            return 128;
        return 32;
    case Estado::TampaAberta:
        if (modelo == 7)
            return 9;
        return CodigoStatus(modelo, classe, Estado::Desligada);
    }
    return Pronta;
}

TMpBematech::Estado TMpBematech::EstadoDasRespostas(quint8 causaDesligada, quint8 sensorPapel)
{
    // DLE EOT 4: bits 5 and 6 paper end, bits 2 and 3 paper near end.
    // DLE EOT 2: bit 2 cover open, bit 5 printing stopped by paper end.
    if ((sensorPapel & 0x60) || (causaDesligada & 0x20))
        return Estado::SemPapel;
    if (causaDesligada & 0x04)
        return Estado::TampaAberta;
    if (sensorPapel & 0x0C)
        return Estado::PoucoPapel;
    return Estado::Pronta;
}

int TMpBematech::ConfiguraModeloImpressora(int modelo)
{
    m_modelo = modelo;
    return 1;
}

bool TMpBematech::PortaAberta() const
{
    if (!m_dispositivo || !m_dispositivo->isOpen())
        return false;
    if (const auto *socket = dynamic_cast<const QTcpSocket *>(m_dispositivo.get()))
        return socket->state() == QAbstractSocket::ConnectedState;
    return true;
}

int TMpBematech::IniciaPorta(const QString &porta)
{
    FechaPorta();
    m_porta = porta.trimmed();
    m_ultimoErro.clear();
    if (Classe(m_porta) == ClassePorta::Rede) {
        QString host = m_enderecoRede.trimmed();
        int numero = PortaPadraoRede;
        const qsizetype doisPontos = host.lastIndexOf(QLatin1Char(':'));
        if (doisPontos > 0 && !host.contains(QLatin1Char(']'), Qt::CaseInsensitive) &&
            host.count(QLatin1Char(':')) == 1) {
            bool ok = false;
            const int n = host.mid(doisPontos + 1).toInt(&ok);
            if (ok && n > 0 && n < 65536) {
                numero = n;
                host = host.left(doisPontos);
            }
        }
        if (host.isEmpty()) {
            m_ultimoErro = QStringLiteral("O endereço de rede da impressora não foi informado.");
            return 0;
        }
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(host, quint16(numero));
        if (!socket->waitForConnected(EsperaConexaoMs)) {
            m_ultimoErro =
                QStringLiteral("A impressora em %1, porta %2, não respondeu.").arg(host).arg(numero);
            return 0;
        }
        m_dispositivo = std::move(socket);
    } else {
        const QString caminho = Dispositivo(m_porta);
        if (caminho.isEmpty()) {
            m_ultimoErro = QStringLiteral("Porta da impressora desconhecida: %1.").arg(m_porta);
            return 0;
        }
        auto arquivo = std::make_unique<ArquivoDispositivo>(caminho);
        QString erro;
        if (!arquivo->abrir(&erro)) {
            m_ultimoErro = QStringLiteral("Não foi possível abrir %1 (%2).").arg(caminho, erro);
            return 0;
        }
        m_dispositivo = std::move(arquivo);
    }
    if (!enviar(Inicializar)) {
        FechaPorta();
        return 0;
    }
    return 1;
}

int TMpBematech::FechaPorta()
{
    if (m_dispositivo) {
        if (auto *socket = dynamic_cast<QTcpSocket *>(m_dispositivo.get())) {
            socket->flush();
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(EsperaConexaoMs);
        }
        m_dispositivo->close();
        m_dispositivo.reset();
    }
    return 1;
}

bool TMpBematech::enviar(const QByteArray &bytes)
{
    if (!PortaAberta()) {
        if (m_ultimoErro.isEmpty())
            m_ultimoErro = QStringLiteral("A porta da impressora não está aberta.");
        return false;
    }
    qint64 enviado = 0;
    while (enviado < bytes.size()) {
        const qint64 n = m_dispositivo->write(bytes.constData() + enviado, bytes.size() - enviado);
        if (n < 0) {
            m_ultimoErro =
                QStringLiteral("Falha ao enviar para a impressora (%1).").arg(m_dispositivo->errorString());
            return false;
        }
        enviado += n;
    }
    if (auto *socket = dynamic_cast<QTcpSocket *>(m_dispositivo.get())) {
        while (socket->bytesToWrite() > 0) {
            if (!socket->waitForBytesWritten(EsperaEscritaMs)) {
                m_ultimoErro = QStringLiteral("A impressora parou de responder.");
                return false;
            }
        }
    }
    m_ultimoErro.clear();
    return true;
}

int TMpBematech::BematechTX(const QString &texto)
{
    // Accents are taken off before the lines get here; anything else outside Latin-1 prints as "?".
    return enviar(texto.toLatin1() + '\n') ? 1 : 0;
}

int TMpBematech::ComandoTX(const QByteArray &comando)
{
    // The cut of the program (ESC w) is the ESC/POS partial cut after feeding to the cutter.
    if (comando == QByteArray("\x1bw", 2))
        return enviar(Guilhotina) ? 1 : 0;
    return enviar(comando) ? 1 : 0;
}

TMpBematech::Estado TMpBematech::lerEstado()
{
    if (!PortaAberta() && (m_porta.isEmpty() || !IniciaPorta(m_porta)))
        return Estado::SemComunicacao;
    if (!enviar(PedidoStatus))
        return Estado::SemComunicacao;
    QByteArray resposta;
    if (auto *socket = dynamic_cast<QTcpSocket *>(m_dispositivo.get())) {
        QElapsedTimer relogio;
        relogio.start();
        while (socket->bytesAvailable() < 2 && relogio.elapsed() < EsperaStatusMs &&
               socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForReadyRead(int(EsperaStatusMs - relogio.elapsed()));
        resposta = socket->read(2);
        if (socket->state() != QAbstractSocket::ConnectedState)
            return Estado::SemComunicacao;
    } else {
        resposta = static_cast<ArquivoDispositivo *>(m_dispositivo.get())->lerResposta(2, EsperaStatusMs);
    }
    // A printer that does not answer status requests is taken as ready; a line that cannot be sent
    // is still an error.
    if (resposta.size() < 2)
        return Estado::Pronta;
    return EstadoDasRespostas(quint8(resposta.at(0)), quint8(resposta.at(1)));
}

int TMpBematech::Le_Status()
{
    return CodigoStatus(m_modelo, Classe(m_porta), lerEstado());
}
