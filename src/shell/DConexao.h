#pragma once
// The program's connection data module: opens the one database connection from the connection in
// use of the settings store, reads the server's version and sets the workstation clock from the
// server. While it exists it is the connection the error handler rolls back and the one the settings
// window's "Testar" is built on.

#include "Comum/ErroDetalhado.h"
#include "framework/DModeloConexao.h"

class TDmConfig;
struct ParametrosTesteConexao;

class TDmConexao : public T_DmModeloConexao
{
    Q_OBJECT

public:
    // Creating it installs the error handler's rollback of a pending transaction and the settings
    // window's connection test; freeing it takes them away again. `config` defaults to the program's
    // settings store (TDmConfig::instancia()) when AbrirConexao runs.
    explicit TDmConexao(TDmConfig *config = nullptr, QObject *parent = nullptr);
    ~TDmConexao() override;

    // The program's connection module (the last one created), or null.
    static TDmConexao *instancia();

    // Opens the connection with the connection in use of the settings store, then VerificarServidor.
    void AbrirConexao();
    // Reads the server's version and, on a real server, sets the workstation clock from the server's.
    void VerificarServidor();
    // The clock step alone: UTC from the server when its banner says it can give it, otherwise its
    // local time turned into UTC with this workstation's time-zone bias. A refusal is ignored.
    void AcertarRelogio(const QString &versao);

    // The name the program gives the server: "ValtModulo (" + version with points + ")".
    static QString NomeAplicacao();
    // True when a "SELECT @@VERSION" text names a server that can give its UTC time.
    static bool ServidorForneceUtc(const QString &versao);
    // The settings window's test: opens a second connection with these settings and closes it.
    static void TestarConexao(const ParametrosTesteConexao &parametros);

    // Why a connection with these settings did not open, in Portuguese, with the driver's own text as
    // the detail; an error of ours (already in Portuguese) keeps its text.
    static EErroDetalhado FalhaAbertura(const QString &servidor, const QString &bancoDados,
                                        const QString &usuario, const std::exception &erro);

private:
    TDmConfig *config() const;

    TDmConfig *m_config;
};

// The program's connection module, as every data module reaches it.
inline TDmConexao *DmConexao()
{
    return TDmConexao::instancia();
}
