#pragma once
// The program entry: the operating module and title from the command line, the global objects, the
// choice between the local road (stored connection settings) and the cloud road (cloud sign-in),
// and the start-up error guard.

#include <QString>
#include <QStringList>

class TDmConfig;

enum class TCaminhoInicializacao { Local, Nuvem };

// What the road choice needs to know of the connection settings store.
struct TEstadoConfiguracao
{
    int conexoes = 0;                  // connections of "Conexao.xml"
    int autenticacoes = 0;             // connections obtained by the cloud sign-in
    bool arquivoConexaoValido = false; // "Conexao.xml" exists and holds at least one connection
};

namespace Inicializacao {

// The title pass: every argument from index 0, lower-cased; the last of amx, req, fdt, aut wins.
QString TituloPorArgumentos(const QStringList &argumentos);
// The window title of an operating module.
QString TituloDoModulo(const QString &modulo);
// The module pass: every argument from index 0, lower-cased; the last of vda, amx, req, fdt, aut wins.
QString ModuloPorArgumentos(const QStringList &argumentos);

// The local road when the store has connections and no cloud connection, or when an argument from
// index 1 on is CONFIG or CONFIG2 (case ignored); otherwise the cloud road.
TCaminhoInicializacao EscolherCaminho(const TEstadoConfiguracao &estado, const QStringList &argumentos);

// The connection settings window is skipped when "Conexao.xml" holds a connection and the first
// argument is neither CONFIG nor CONFIG2.
bool ConfiguracaoNecessaria(const TEstadoConfiguracao &estado, const QStringList &argumentos);

// The text of the start-up error guard.
QString MensagemErroInicializacao(const QString &mensagem);

// Reads the store (the one place that asks it).
TEstadoConfiguracao EstadoConfiguracao(const TDmConfig &config);

// The operating module the program runs in, as the start-up found it (the access control holds it too).
QString ModuloAtual();
void setModuloAtual(const QString &modulo);

// The login windows of the local road: the operator login and, when it logged the requisitioner
// account in by itself, the requisitioner login. True when the operator got in.
bool EfetuarLogin();

// Runs the whole start-up after the application object exists; returns the exit code.
int Executar();

} // namespace Inicializacao
