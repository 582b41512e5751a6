#pragma once
// The working context every screen and data module reads: the module in use, the logged-in operator
// (or requisitioner), the canteen and the global parameters, with the operator's access levels. The
// program's access control is the context; it installs itself when created, tests install their own.

#include <QBuffer>
#include <QString>

class TContextoTrabalho
{
public:
    TContextoTrabalho() = default;
    virtual ~TContextoTrabalho();
    TContextoTrabalho(const TContextoTrabalho &) = delete;
    TContextoTrabalho &operator=(const TContextoTrabalho &) = delete;

    // The installed context, or null while there is none.
    static TContextoTrabalho *atual();
    // Installs `contexto` (null removes the installed one).
    static void instalar(TContextoTrabalho *contexto);

    // Access level of the operator on a functionality: 0 none, 1 read, 2 write or execute.
    virtual int TipoAcesso(int funcionalidade) const = 0;
    bool PossuiAcesso(int funcionalidade) const { return TipoAcesso(funcionalidade) > 0; }
    virtual QString NomeFuncionalidade(int funcionalidade) const = 0;
    // Checks another operator's login and password (EErroLogin when they do not match).
    virtual void ValidarLoginSenha(const QString &login, const QString &senha, int &idUsuario,
                                   QString &nomeUsuario, QString &senhaGravada) = 0;
    // Asks the database whether that operator may use the functionality.
    virtual bool LoginPossuiAcesso(int funcionalidade, const QString &login, int *idUsuario = nullptr) = 0;

    QString ModuloAtual = QStringLiteral("vda");

    int IdUsuario = 0;
    QString Login; // lower case
    QString NomeUsuario;
    QString SenhaUsuario; // as stored (enciphered)
    int TempoProtecaoTela = 0;

    int IdCantina = 0;
    QString NomeCantina;
    QString SiglaCantina;

    // The requisitioner (module req).
    int IdCliente = 0;
    QString NomeCliente;
    int IdClienteTipo = 0;
    QString NomeClienteTipo;
    QString SenhaCliente; // as stored (enciphered)

    QString CabecalhoPersonalizado;
    QString MensagemComprovanteCaixa;
    // The report logos; empty when not set, otherwise positioned at their start.
    QBuffer *LogotipoEsquerda = nullptr;
    QBuffer *LogotipoDireita = nullptr;

    int AtualizadorVersaoBD = 0;
    int AtualizadorArquivoRemotoVersao = 0;
    QString AtualizadorArquivoRemotoURL;
    QString AtualizadorProxyServidor;
    int AtualizadorProxyPorta = 0;
    QString AtualizadorProxyUserName;
    QString AtualizadorProxySenha;
    QString NomeViewIntegracao;
    QString TituloCampoClienteAgrupamento1;
    QString TituloCampoClienteAgrupamento2;
    QString TituloCampoClienteAgrupamento3;
    QString TituloCampoClienteAgrupamento4;
    QString TituloCampoClienteAgrupamento5;
    bool StImprimirComprovantePosEntregaProduto = false;
    bool StPermiteEstoqueNegativo = false;
};

inline TContextoTrabalho *ContextoTrabalho()
{
    return TContextoTrabalho::atual();
}
