#pragma once
// The access control and the working context: the program's list of functionalities, the operator
// and requisitioner logins, the logged-in operator's permissions, the current canteen and module,
// and the global parameters the other units read. One instance lives for the whole program; it is
// the working context (TContextoTrabalho) it installs when created.

#include "framework/UContextoTrabalho.h"

#include <QObject>
#include <QString>
#include <QVector>

class T_DmModeloConexao;

namespace db {
class DataSet;
}

// One protected menu entry or operation.
struct TFuncionalidade
{
    int Numero = 0;
    QString Nome;
    int Categoria = 0;
};
// Indexed by functionality number; numbers without an entry hold number 0 and an empty name.
using TListaFuncionalidade = QVector<TFuncionalidade>;

struct TPermissaoAcesso
{
    int IdFuncionalidade = 0;
    int TipoAcesso = 0;
};
using TListaPermissaoAcesso = QVector<TPermissaoAcesso>;

// Access levels.
enum TTipoAcesso : int { taNenhum = 0, taLeitura = 1, taGravacao = 2 };

class TDmControleAcesso2 : public QObject, public TContextoTrabalho
{
    Q_OBJECT

public:
    // `conexao` defaults to the program's connection module (DmConexao()) when first needed.
    explicit TDmControleAcesso2(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);
    ~TDmControleAcesso2() override;

    // The program's access control (the last one created), or null.
    static TDmControleAcesso2 *instancia();

    // Pseudo-numbers: always allowed (also every number below -100) and never allowed.
    static constexpr int FuncionalidadeSempre = -1;
    static constexpr int FuncionalidadeNunca = -2;
    static constexpr int MaiorFuncionalidade = 56;
    static const QString NomeFuncionalidadeSempre;
    static const QString NomeFuncionalidadeNunca;
    static const QString MensagemLoginInexistente;
    static const QString MensagemSenhaIncorreta;

    const TListaFuncionalidade &ListaFuncionalidade() const { return m_funcionalidades; }
    const TListaPermissaoAcesso &ListaPermissaoAcesso() const { return m_permissoes; }
    // The caption of an access level: "---", "Leitura", "Gravação ou execução".
    static QString DescricaoTipoAcesso(int tipoAcesso);

    // --- datasets ----------------------------------------------------------------------------------
    db::DataSet *dtsPermissaoAcesso = nullptr;
    db::DataSet *dtsPermissaoAcessoPorUsuario = nullptr;
    db::DataSet *dtsValidarLoginSenha = nullptr;
    db::DataSet *dtsValidarLoginSenhaRequisitante = nullptr;

    // --- access --------------------------------------------------------------------------------------
    int TipoAcesso(int funcionalidade) const override;
    // Asks the database about another operator, by key or by login.
    bool UsuarioPossuiAcesso(int funcionalidade, int idUsuario);
    bool LoginPossuiAcesso(int funcionalidade, const QString &login, int *idUsuario = nullptr) override;
    QString NomeFuncionalidade(int funcionalidade) const override;

    // --- logins ----------------------------------------------------------------------------------------
    // Raise EErroLogin with MensagemLoginInexistente or MensagemSenhaIncorreta.
    void ValidarLoginSenha(const QString &login, const QString &senha, int &idUsuario, QString &nomeUsuario,
                           QString &senhaGravada) override;
    void ValidarLoginSenhaRequisitante(const QString &login, const QString &senha, int &idCliente,
                                       QString &nomeCliente, int &idClienteTipo, QString &nomeClienteTipo,
                                       QString &senhaGravada);
    void EfetuarLogin(const QString &login, const QString &senha, int tempoProtecaoTela, int idCantina);
    // For an operator already validated elsewhere (the cloud sign-in).
    void EfetuarLoginValidado(const QString &nomeUsuario, const QString &login, int tempoProtecaoTela,
                              int idCantina, int idUsuario, const QString &senhaGravada);
    void EfetuarLoginRequisitante(const QString &login, const QString &senha);

    void CarregarParametrosGlobais();
    // The functionality list as the connection's temporary table #TbFuncionalidade (once).
    void CriarTabelaFuncionalidades();

    // --- passwords -----------------------------------------------------------------------------------
    // The stored form of a typed password: padded to 10 characters, enciphered with the key.
    static QString CifrarSenha(const QString &senha, const QString &chave);
    static bool SenhaConfere(const QString &senha, const QString &chave, const QString &senhaGravada);
    // The key of a requisitioner's password: ChaveCliente, without its first character while an
    // integration view is set.
    QString ChaveSenhaRequisitante(const QString &chaveCliente) const;

    // The one-character password of the operator "requisitante", a setting of the installation:
    // ORBE.INI, section Login, key SenhaRequisitante; else the environment's VALTRIX_SENHA_REQUISITANTE;
    // else the value every installation is seeded with.
    static QString SenhaRequisitante();
    static const QString LoginRequisitante;

private:
    T_DmModeloConexao *conexao() const;
    void abrirPorLogin(db::DataSet *d, const QString &login);
    void CarregarPermissoes();
    void CarregarUnidade();
    void MarcarUsuarioConexao();
    void criarFuncionalidades();
    db::DataSet *criarDataSet(const QString &nome, const QString &sql);

    mutable T_DmModeloConexao *m_conexao;
    TListaFuncionalidade m_funcionalidades;
    TListaPermissaoAcesso m_permissoes;
};

inline TDmControleAcesso2 *DmControleAcesso2()
{
    return TDmControleAcesso2::instancia();
}
