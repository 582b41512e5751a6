#pragma once
// The receipt printer's own functions, as the program calls them (open and close the port, send a
// line, send a raw command, read the status, choose the model), spoken as ESC/POS bytes over a
// serial or parallel device, a USB printer device file or TCP (port 9100 of the printer's address).
//
// Ports: "COM1".."COM4" are /dev/ttyS0..3, "LPT1" and "LPT2" /dev/lp0 and /dev/lp1, "USB"
// /dev/usb/lp0, "ETHERNET" the address given by setEnderecoRede ("host" or "host:port"), and an
// absolute path is that device file.

#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;

class TMpBematech
{
public:
    // The state the printer reports, before it is written as the model's status code.
    enum class Estado { Pronta, SemComunicacao, Desligada, SemPapel, PoucoPapel, TampaAberta };
    // How the port is reached, as the status codes of each model depend on it.
    enum class ClassePorta { Serial, Paralela, Rede, Outra };

    TMpBematech();
    ~TMpBematech();
    TMpBematech(const TMpBematech &) = delete;
    TMpBematech &operator=(const TMpBematech &) = delete;

    // Whether the functions are there (always, the driver is the program's own).
    bool Carregada() const { return true; }

    // The functions the program calls; 1 is success, 0 failure, as the library answers.
    int ConfiguraModeloImpressora(int modelo);
    int IniciaPorta(const QString &porta);
    int FechaPorta();
    int BematechTX(const QString &texto);
    int ComandoTX(const QByteArray &comando);
    // The status code of the model (see CodigoStatus); never blocks longer than a short wait.
    int Le_Status();

    // The printer's network address for "ETHERNET".
    void setEnderecoRede(const QString &endereco) { m_enderecoRede = endereco; }
    // Why the last call failed, in Portuguese (empty after a success).
    const QString &UltimoErro() const { return m_ultimoErro; }
    bool PortaAberta() const;

    static ClassePorta Classe(const QString &porta);
    // The device file of a port name; empty for the network and for names it does not know.
    static QString Dispositivo(const QString &porta);
    // The code a model reports for a state on a class of port.
    static int CodigoStatus(int modelo, ClassePorta classe, Estado estado);
    // The state read from the answers to DLE EOT 2 (off-line cause) and DLE EOT 4 (paper sensor).
    static Estado EstadoDasRespostas(quint8 causaDesligada, quint8 sensorPapel);

    // Bytes of the commands.
    static const QByteArray Inicializar;  // ESC @
    static const QByteArray Guilhotina;   // GS V 1: feed and partial cut
    static const QByteArray PedidoStatus; // DLE EOT 2, DLE EOT 4

private:
    bool enviar(const QByteArray &bytes);
    Estado lerEstado();

    std::unique_ptr<QIODevice> m_dispositivo;
    QString m_porta;
    QString m_enderecoRede;
    QString m_ultimoErro;
    int m_modelo = -1;
};
