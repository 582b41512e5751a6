#include "shell/DControleAcesso2.h"

#include "Comum/Excecoes.h"
#include "Comum/PFuncoes.h"
#include "admin/DParametroGlobal.h"
#include "db/DataSet.h"
#include "framework/DModeloConexao.h"
#include "shell/DConexao.h"
#include "stock/DCantina.h"

#include <QPointer>

namespace {

QPointer<TDmControleAcesso2> g_instancia;

// Every functionality of this version belongs to category 7.
constexpr int CategoriaFuncionalidade = 7;

// Closes the dataset when the block ends, however it ends.
class FecharAoSair
{
public:
    explicit FecharAoSair(db::DataSet *dataSet) : m_dataSet(dataSet) {}
    ~FecharAoSair() { m_dataSet->close(); }
    FecharAoSair(const FecharAoSair &) = delete;
    FecharAoSair &operator=(const FecharAoSair &) = delete;

private:
    db::DataSet *m_dataSet;
};

// A value of the current row; an absent field or an empty dataset gives null.
QVariant valor(const db::DataSet &d, const QString &campo)
{
    const db::Field *f = d.findField(campo);
    return f && !d.isEmpty() ? f->value() : QVariant();
}

QString texto(const db::DataSet &d, const QString &campo)
{
    return valor(d, campo).toString();
}

int inteiro(const db::DataSet &d, const QString &campo)
{
    return valor(d, campo).toInt();
}

bool logico(const db::DataSet &d, const QString &campo)
{
    return valor(d, campo).toBool();
}

void copiarLogotipo(QBuffer *destino, const QVariant &valor)
{
    destino->close();
    destino->setData(QByteArray());
    const QByteArray bytes = valor.toByteArray();
    if (!bytes.isEmpty())
        destino->setData(bytes);
    destino->open(QIODevice::ReadOnly);
    destino->seek(0);
}

} // namespace

const QString TDmControleAcesso2::NomeFuncionalidadeSempre =
    QStringLiteral("Funcionalidade sempre visível ou permitida");
const QString TDmControleAcesso2::NomeFuncionalidadeNunca =
    QStringLiteral("Funcionalidade nunca visível ou permitida");
const QString TDmControleAcesso2::MensagemLoginInexistente =
    QStringLiteral("Login inexistente ou não ativo.");
const QString TDmControleAcesso2::MensagemSenhaIncorreta = QStringLiteral("Senha incorreta.");
const QString TDmControleAcesso2::LoginRequisitante = QStringLiteral("requisitante");

TDmControleAcesso2::TDmControleAcesso2(QObject *parent, T_DmModeloConexao *conexao)
    : QObject(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("DmControleAcesso2"));
    LogotipoEsquerda = new QBuffer(this);
    LogotipoDireita = new QBuffer(this);
    copiarLogotipo(LogotipoEsquerda, QVariant());
    copiarLogotipo(LogotipoDireita, QVariant());

    dtsPermissaoAcesso = criarDataSet(
        QStringLiteral("dtsPermissaoAcesso"),
        QStringLiteral("SELECT ug.IdUsuario, fg.IdFuncionalidade, TipoAcesso = MAX( fg.TipoAcesso ) \r\n"
                       "FROM   TbUsuarioGrupo ug \r\n"
                       "INNER  JOIN TbFuncionalidadeGrupo fg ON fg.IdGrupo = ug.IdGrupo \r\n"
                       "WHERE  ug.IdUsuario = :IdUsuario \r\n"
                       "GROUP  BY ug.IdUsuario, fg.IdFuncionalidade"));
    dtsPermissaoAcessoPorUsuario = criarDataSet(
        QStringLiteral("dtsPermissaoAcessoPorUsuario"),
        QStringLiteral("SELECT ug.IdUsuario, fg.IdFuncionalidade, TipoAcesso = MAX( fg.TipoAcesso ) \r\n"
                       "FROM   TbUsuarioGrupo ug \r\n"
                       "INNER  JOIN TbFuncionalidadeGrupo fg ON fg.IdGrupo = ug.IdGrupo \r\n"
                       "INNER  JOIN TbUsuario u ON u.IdUsuario = ug.IdUsuario \r\n"
                       "WHERE  fg.IdFuncionalidade = :IdFuncionalidade \r\n"
                       "AND    ( ug.IdUsuario = :IdUsuario OR u.Login = :Login ) \r\n"
                       "GROUP  BY ug.IdUsuario, fg.IdFuncionalidade"));
    dtsValidarLoginSenha = criarDataSet(
        QStringLiteral("dtsValidarLoginSenha"),
        QStringLiteral(
            "SELECT u.IdUsuario, u.Login, u.Senha, u.NomeUsuario, u.TempoProtecaoTela \r\n"
            "FROM   TbUsuario u \r\n"
            "WHERE  EXISTS( SELECT 1 FROM TbUsuarioCantina uc WHERE uc.IdUsuario = u.IdUsuario ) \r\n"
            "AND    u.Login = :Login \r\n"
            "AND    u.StAtivo = 1"));
    dtsValidarLoginSenhaRequisitante = criarDataSet(
        QStringLiteral("dtsValidarLoginSenhaRequisitante"),
        QStringLiteral(
            "SELECT IdCliente, ChaveCliente, IdClienteTipo, NomeClienteTipo, NomeCliente, Login, Senha \r\n"
            "FROM   VwCliente \r\n"
            "WHERE  Login = :Login \r\n"
            "AND    StAtivo = 1"));
    for (db::DataSet *d : {dtsPermissaoAcesso, dtsPermissaoAcessoPorUsuario, dtsValidarLoginSenha,
                           dtsValidarLoginSenhaRequisitante}) {
        if (auto *p = d->parameters().find(QStringLiteral("IdUsuario")))
            p->setDataType(db::FieldType::Integer);
        if (auto *p = d->parameters().find(QStringLiteral("IdFuncionalidade")))
            p->setDataType(db::FieldType::Integer);
        if (auto *p = d->parameters().find(QStringLiteral("Login")))
            p->setDataType(db::FieldType::String);
    }

    criarFuncionalidades();
    g_instancia = this;
    TContextoTrabalho::instalar(this);
}

TDmControleAcesso2::~TDmControleAcesso2()
{
    if (TContextoTrabalho::atual() == this)
        TContextoTrabalho::instalar(nullptr);
}

TDmControleAcesso2 *TDmControleAcesso2::instancia()
{
    return g_instancia;
}

db::DataSet *TDmControleAcesso2::criarDataSet(const QString &nome, const QString &sql)
{
    auto *d = new db::DataSet(this);
    d->setObjectName(nome);
    d->setSql(sql);
    return d;
}

T_DmModeloConexao *TDmControleAcesso2::conexao() const
{
    T_DmModeloConexao *c = m_conexao ? m_conexao : DmConexao();
    if (!c || !c->Conexao)
        throw Exception(QStringLiteral("A conexão com o banco de dados não foi criada."));
    for (db::DataSet *d : {dtsPermissaoAcesso, dtsPermissaoAcessoPorUsuario, dtsValidarLoginSenha,
                           dtsValidarLoginSenhaRequisitante})
        d->setConnection(c->Conexao);
    return c;
}

void TDmControleAcesso2::criarFuncionalidades()
{
    static const struct
    {
        int numero;
        const char *nome;
    } lista[] = {
        {1, "Utilitários / Controle de acesso"},
        {2, "Utilitários / Relatórios"},
        {3, "Utilitários / Tabelas do sistema / Texto personalizado"},
        {6, "Utilitários / Controle de acesso / Funcionalidades"},
        {7, "Ajuda / Histórico de atualizações"},
        {8, "Utilitários / Backup"},
        {10, "Utilitários / Auditoria"},
        {11, "Utilitários / Parâmetros globais"},
        {12, "Utilitários / Tabelas do sistema"},
        {13, "Arquivo / Tabelas de vendas / Tipos de cliente"},
        {14, "Arquivo / Tabelas de vendas / Tipos de ajuste"},
        {15, "Arquivo / Cadastro de fornecedores"},
        {16, "Arquivo / Cadastro de clientes"},
        {17, "Arquivo / Cadastro de produtos / Produto"},
        {18, "Arquivo / Tabelas de vendas / Estoques"},
        {19, "Arquivo / Cadastro de produtos / Produto / Receita"},
        {20, "Arquivo / Tabelas de vendas / Cartão rotativo"},
        {21, "Arquivo / Tabelas de vendas / Tipos de recebimento"},
        {22, "Arquivo / Tabelas de vendas / Caixas"},
        {23, "Movimentação / Caixa"},
        {24, "Movimentação / Caixa / Supervisor de caixa"},
        {25, "Movimentação / Caixa / Ajustar saldo"},
        {26, "Movimentação / Caixa / Retirada"},
        {27, "Movimentação / Caixa / Transferência"},
        {28, "Arquivo / Tabelas de vendas / Usuários do caixa"},
        {29, "Movimentação / Entrega de produto "},
        {30, "Movimentação / Movimentar produto"},
        {31, "Movimentação / Venda direta"},
        {32, "Movimentação / Devolução de produtos"},
        {33, "Movimentação / Vínculo de cartão rotativo"},
        {34, "Utilitários / Importação de dados dos clientes"},
        {35, "Utilitários / Importação de fotos dos clientes"},
        {36, "Movimentação / Adicionar crédito"},
        {37, "Movimentação / Devolver crédito"},
        {38, "Movimentação / Preparar/transformar refeição"},
        {39, "Arquivo / Tabelas de vendas / Grupo de produtos"},
        {40, "Movimentação / Entrega de produto / Conceder desconto "},
        {41, "Arquivo / Cadastro de clientes / Alterar percentual de desconto automático "},
        {42, "Arquivo / Cadastro de clientes / Cadastro de pedido "},
        {43, "Movimentação / Venda de pedidos"},
        {44, "Movimentação / Requisição de material"},
        {45, "Utilitários / Transformar alunos/responsáveis em clientes em lote"},
        {46, "Movimentação / Transferir crédito"},
        {47, "Movimentação / Venda para cartão com saldo negativo"},
        {48, "Movimentação / Venda para usuário inativo"},
        {49, "Utilitários / Gerador de relatórios "},
        {50, "Utilitários / Gerador de relatórios / Guias para associar relatórios "},
        {51, "Movimentação / Venda com cartão em lote"},
        {52, "Movimentação / Estornar crédito"},
        {53, "Movimentação / Pedidos do autoatendimento"},
        {54, "Utilitários / Exportar saldo do funcionário"},
        {55, "Utilitários / Importar crédito do funcionário"},
        {56, "Movimentação / Venda para cartão selecionar usuário da venda"},
    };
    m_funcionalidades = TListaFuncionalidade(MaiorFuncionalidade + 1);
    for (const auto &f : lista)
        m_funcionalidades[f.numero] = {f.numero, QString::fromUtf8(f.nome), CategoriaFuncionalidade};
}

QString TDmControleAcesso2::DescricaoTipoAcesso(int tipoAcesso)
{
    switch (tipoAcesso) {
    case taLeitura:
        return QStringLiteral("Leitura");
    case taGravacao:
        return QStringLiteral("Gravação ou execução");
    default:
        return QStringLiteral("---");
    }
}

// --- access ------------------------------------------------------------------------------------------

int TDmControleAcesso2::TipoAcesso(int funcionalidade) const
{
    if (funcionalidade == FuncionalidadeSempre || funcionalidade < -100)
        return taGravacao;
    if (funcionalidade == FuncionalidadeNunca)
        return taNenhum;
    for (const TPermissaoAcesso &p : m_permissoes) {
        if (p.IdFuncionalidade == funcionalidade)
            return p.TipoAcesso;
    }
    return taNenhum;
}

bool TDmControleAcesso2::UsuarioPossuiAcesso(int funcionalidade, int idUsuario)
{
    conexao();
    db::DataSet *d = dtsPermissaoAcessoPorUsuario;
    d->close();
    FecharAoSair fechar(d);
    d->parameters().setValue(QStringLiteral("IdFuncionalidade"), funcionalidade);
    d->parameters().setValue(QStringLiteral("IdUsuario"), idUsuario);
    d->parameters().setValue(QStringLiteral("Login"), QString());
    d->open();
    return !d->isEmpty() && d->fieldByName(QStringLiteral("TipoAcesso"))->asInteger() > taNenhum;
}

bool TDmControleAcesso2::LoginPossuiAcesso(int funcionalidade, const QString &login, int *idUsuario)
{
    conexao();
    db::DataSet *d = dtsPermissaoAcessoPorUsuario;
    d->close();
    FecharAoSair fechar(d);
    d->parameters().setValue(QStringLiteral("IdFuncionalidade"), funcionalidade);
    d->parameters().setValue(QStringLiteral("IdUsuario"), QVariant());
    d->parameters().setValue(QStringLiteral("Login"), login);
    d->open();
    if (d->isEmpty())
        return false;
    if (idUsuario)
        *idUsuario = d->fieldByName(QStringLiteral("IdUsuario"))->asInteger();
    return d->fieldByName(QStringLiteral("TipoAcesso"))->asInteger() > taNenhum;
}

QString TDmControleAcesso2::NomeFuncionalidade(int funcionalidade) const
{
    if (funcionalidade == FuncionalidadeSempre || funcionalidade < -100)
        return NomeFuncionalidadeSempre;
    if (funcionalidade == FuncionalidadeNunca)
        return NomeFuncionalidadeNunca;
    if (funcionalidade < 0 || funcionalidade >= m_funcionalidades.size())
        return QString();
    return m_funcionalidades.at(funcionalidade).Nome;
}

// --- passwords -----------------------------------------------------------------------------------

QString TDmControleAcesso2::CifrarSenha(const QString &senha, const QString &chave)
{
    return Codificar(senha, chave, 10);
}

bool TDmControleAcesso2::SenhaConfere(const QString &senha, const QString &chave, const QString &senhaGravada)
{
    return CifrarSenha(senha, chave) == senhaGravada;
}

QString TDmControleAcesso2::ChaveSenhaRequisitante(const QString &chaveCliente) const
{
    return NomeViewIntegracao.isEmpty() ? chaveCliente : chaveCliente.mid(1);
}

QString TDmControleAcesso2::SenhaRequisitante()
{
    // Must equal what the installation seeded for the operator "requisitante" (valtrix-db's default).
    static const QString Padrao = QStringLiteral("R");
    QString senha = LerIniTexto(QStringLiteral("Login"), QStringLiteral("SenhaRequisitante"), QString());
    if (senha.isEmpty())
        senha = qEnvironmentVariable("VALTRIX_SENHA_REQUISITANTE");
    return senha.isEmpty() ? Padrao : senha;
}

// --- logins --------------------------------------------------------------------------------------

// Opens the login's row; an unknown login is refused.
void TDmControleAcesso2::abrirPorLogin(db::DataSet *d, const QString &login)
{
    conexao();
    d->close();
    d->parameters().setValue(QStringLiteral("Login"), login);
    d->open();
    if (d->isEmpty())
        throw EErroLogin(MensagemLoginInexistente);
}

void TDmControleAcesso2::ValidarLoginSenha(const QString &login, const QString &senha, int &idUsuario,
                                           QString &nomeUsuario, QString &senhaGravada)
{
    db::DataSet *d = dtsValidarLoginSenha;
    FecharAoSair fechar(d);
    abrirPorLogin(d, login);
    const int id = d->fieldByName(QStringLiteral("IdUsuario"))->asInteger();
    const QString gravada = d->fieldByName(QStringLiteral("Senha"))->asString();
    if (!SenhaConfere(senha, QString::number(id), gravada))
        throw EErroLogin(MensagemSenhaIncorreta);
    idUsuario = id;
    nomeUsuario = d->fieldByName(QStringLiteral("NomeUsuario"))->asString();
    senhaGravada = gravada;
}

void TDmControleAcesso2::ValidarLoginSenhaRequisitante(const QString &login, const QString &senha,
                                                       int &idCliente, QString &nomeCliente,
                                                       int &idClienteTipo, QString &nomeClienteTipo,
                                                       QString &senhaGravada)
{
    db::DataSet *d = dtsValidarLoginSenhaRequisitante;
    FecharAoSair fechar(d);
    abrirPorLogin(d, login);
    const QString chave = ChaveSenhaRequisitante(d->fieldByName(QStringLiteral("ChaveCliente"))->asString());
    const QString gravada = d->fieldByName(QStringLiteral("Senha"))->asString();
    if (!SenhaConfere(senha, chave, gravada))
        throw EErroLogin(MensagemSenhaIncorreta);
    idCliente = d->fieldByName(QStringLiteral("IdCliente"))->asInteger();
    nomeCliente = d->fieldByName(QStringLiteral("NomeCliente"))->asString();
    idClienteTipo = d->fieldByName(QStringLiteral("IdClienteTipo"))->asInteger();
    nomeClienteTipo = d->fieldByName(QStringLiteral("NomeClienteTipo"))->asString();
    senhaGravada = gravada;
}

void TDmControleAcesso2::EfetuarLogin(const QString &login, const QString &senha, int tempoProtecaoTela,
                                      int idCantina)
{
    int idUsuario = 0;
    QString nomeUsuario;
    QString senhaGravada;
    ValidarLoginSenha(login, senha, idUsuario, nomeUsuario, senhaGravada);
    EfetuarLoginValidado(nomeUsuario, login, tempoProtecaoTela, idCantina, idUsuario, senhaGravada);
}

void TDmControleAcesso2::EfetuarLoginValidado(const QString &nomeUsuario, const QString &login,
                                              int tempoProtecaoTela, int idCantina, int idUsuario,
                                              const QString &senhaGravada)
{
    const QString loginMinusculo = login.toLower();
    // The server's triggers and procedures read the acting operator from here.
    conexao()->ExecutarSQL(
        QStringLiteral("DELETE #TempTable\r\nINSERT INTO #TempTable ( IdUsuario ) VALUES ( ") +
        QString::number(idUsuario) + QStringLiteral(" ) "));

    NomeUsuario = nomeUsuario;
    Login = loginMinusculo;
    IdUsuario = idUsuario;
    TempoProtecaoTela = tempoProtecaoTela;
    SenhaUsuario = senhaGravada;
    IdCantina = idCantina;

    CarregarPermissoes();
    CarregarUnidade();
    CarregarParametrosGlobais();
}

void TDmControleAcesso2::EfetuarLoginRequisitante(const QString &login, const QString &senha)
{
    int idCliente = 0;
    int idClienteTipo = 0;
    QString nomeCliente;
    QString nomeClienteTipo;
    QString senhaGravada;
    ValidarLoginSenhaRequisitante(login, senha, idCliente, nomeCliente, idClienteTipo, nomeClienteTipo,
                                  senhaGravada);
    IdCliente = idCliente;
    NomeCliente = nomeCliente;
    IdClienteTipo = idClienteTipo;
    NomeClienteTipo = nomeClienteTipo;
    SenhaCliente = senhaGravada;
}

void TDmControleAcesso2::CarregarPermissoes()
{
    db::DataSet *d = dtsPermissaoAcesso;
    d->close();
    FecharAoSair fechar(d);
    d->parameters().setValue(QStringLiteral("IdUsuario"), IdUsuario);
    d->open();
    TListaPermissaoAcesso permissoes;
    for (d->first(); !d->eof(); d->next())
        permissoes.append({d->fieldByName(QStringLiteral("IdFuncionalidade"))->asInteger(),
                           d->fieldByName(QStringLiteral("TipoAcesso"))->asInteger()});
    m_permissoes = permissoes;
}

void TDmControleAcesso2::CarregarUnidade()
{
    {
        TDmCantina cantina(nullptr, conexao());
        cantina.FiltrarPorId(IdCantina);
        cantina.dts->open();
        NomeCantina = cantina.dts->fieldByName(QStringLiteral("NomeCantina"))->asString();
        SiglaCantina = cantina.dts->fieldByName(QStringLiteral("SiglaCantina"))->asString();
    }
    {
        TDmParametroGlobal parametros(nullptr, conexao());
        parametros.dts->open();
        CabecalhoPersonalizado = texto(*parametros.dts, QStringLiteral("CabecalhoPersonalizado"));
        MensagemComprovanteCaixa = texto(*parametros.dts, QStringLiteral("MensagemComprovanteCaixa"));
    }
    TDmParametroGlobalLogotipoEsquerda esquerda(nullptr, conexao());
    esquerda.dts->open();
    copiarLogotipo(LogotipoEsquerda, valor(*esquerda.dts, esquerda.Coluna()));
    TDmParametroGlobalLogotipoDireita direita(nullptr, conexao());
    direita.dts->open();
    copiarLogotipo(LogotipoDireita, valor(*direita.dts, direita.Coluna()));
}

void TDmControleAcesso2::CarregarParametrosGlobais()
{
    TDmParametroGlobal parametros(nullptr, conexao());
    db::DataSet &d = *parametros.dts;
    d.open();
    AtualizadorVersaoBD = inteiro(d, QStringLiteral("AtualizadorVersaoBD"));
    AtualizadorArquivoRemotoVersao = inteiro(d, QStringLiteral("AtualizadorArquivoRemotoVersao"));
    AtualizadorArquivoRemotoURL = texto(d, QStringLiteral("AtualizadorArquivoRemotoURL"));
    AtualizadorProxyServidor = texto(d, QStringLiteral("AtualizadorProxyServidor"));
    AtualizadorProxyPorta = inteiro(d, QStringLiteral("AtualizadorProxyPorta"));
    AtualizadorProxyUserName = texto(d, QStringLiteral("AtualizadorProxyUserName"));
    AtualizadorProxySenha = texto(d, QStringLiteral("AtualizadorProxySenha"));
    NomeViewIntegracao = texto(d, QStringLiteral("NomeViewIntegracao"));
    TituloCampoClienteAgrupamento1 = texto(d, QStringLiteral("TituloCampoClienteAgrupamento1"));
    TituloCampoClienteAgrupamento2 = texto(d, QStringLiteral("TituloCampoClienteAgrupamento2"));
    TituloCampoClienteAgrupamento3 = texto(d, QStringLiteral("TituloCampoClienteAgrupamento3"));
    TituloCampoClienteAgrupamento4 = texto(d, QStringLiteral("TituloCampoClienteAgrupamento4"));
    TituloCampoClienteAgrupamento5 = texto(d, QStringLiteral("TituloCampoClienteAgrupamento5"));
    StImprimirComprovantePosEntregaProduto =
        logico(d, QStringLiteral("StImprimirComprovantePosEntregaProduto"));
    StPermiteEstoqueNegativo = logico(d, QStringLiteral("StPermiteEstoqueNegativo"));
}

void TDmControleAcesso2::CriarTabelaFuncionalidades()
{
    T_DmModeloConexao *c = conexao();
    const QVariant existe = c->ConsultarValor(
        QStringLiteral("SELECT CASE WHEN OBJECT_ID('tempdb..#TbFuncionalidade') IS NULL THEN 0 ELSE 1 END"),
        true);
    if (existe.toInt() == 1)
        return;
    db::Connection *conn = c->Conexao;
    const bool propria = !conn->inTransaction();
    if (propria)
        conn->beginTransaction();
    try {
        conn->execute(QStringLiteral(
            "CREATE TABLE #TbFuncionalidade ( IdFuncionalidade INT, NomeFuncionalidade VARCHAR(150) )"));
        for (const TFuncionalidade &f : std::as_const(m_funcionalidades)) {
            if (f.Numero == 0)
                continue;
            conn->execute(
                QStringLiteral(
                    "INSERT INTO #TbFuncionalidade (IdFuncionalidade, NomeFuncionalidade) VALUES ( ") +
                QString::number(f.Numero) + QStringLiteral(", ") + QuotedStr(f.Nome) + QStringLiteral(" )"));
        }
        if (propria)
            conn->commit();
    } catch (...) {
        if (conn->inTransaction())
            conn->rollback();
        throw;
    }
}
