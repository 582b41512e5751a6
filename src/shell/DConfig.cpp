#include "shell/DConfig.h"

#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "platform/ClientAliases.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

// --- TArquivoConfig --------------------------------------------------------------------------

namespace {

db::FieldType tipoDoCampo(const CampoPacote &campo)
{
    switch (campo.tipo()) {
    case CampoPacote::Tipo::Inteiro:
        return db::FieldType::Integer;
    case CampoPacote::Tipo::Logico:
        return db::FieldType::Boolean;
    case CampoPacote::Tipo::Data:
        return db::FieldType::Date;
    case CampoPacote::Tipo::Texto:
    case CampoPacote::Tipo::Outro:
        break;
    }
    return db::FieldType::String;
}

// Texts typed empty are null values in the file.
QVariant valorDoArquivo(const QVariant &valor)
{
    if (valor.metaType().id() == QMetaType::QString && valor.toString().isEmpty())
        return {};
    return valor;
}

} // namespace

TArquivoConfig::TArquivoConfig(db::DataSet *dataSet, const QList<CampoPacote> &definicao,
                               const QString &campoOrdem)
    : m_dataSet(dataSet), m_definicao(definicao), m_campoOrdem(campoOrdem)
{}

void TArquivoConfig::carregar(DataPacket pacote)
{
    pacote.ordenarPor(m_campoOrdem);
    m_cabecalho = pacote;
    m_cabecalho.linhas().clear();
    db::ResultSet rs;
    for (const CampoPacote &c : pacote.campos()) {
        db::ColumnInfo coluna;
        coluna.name = c.nome;
        coluna.type = tipoDoCampo(c);
        coluna.size = coluna.type == db::FieldType::String ? c.largura : 0;
        coluna.nullable = !c.obrigatorio;
        rs.columns << coluna;
    }
    for (const LinhaPacote &linha : pacote.linhas())
        rs.rows << QVector<QVariant>(linha.begin(), linha.end());
    m_dataSet->open(rs);
    for (const CampoPacote &c : pacote.campos())
        m_dataSet->fieldByName(c.nome)->setRequired(c.obrigatorio);
}

void TArquivoConfig::criar()
{
    carregar(DataPacket(m_definicao));
}

void TArquivoConfig::abrir()
{
    carregar(DataPacket::carregar(m_arquivo));
}

DataPacket TArquivoConfig::pacote() const
{
    DataPacket pacote = m_cabecalho;
    const int campos = int(pacote.campos().size());
    for (int linha = 0; linha < m_dataSet->recordCount(); ++linha) {
        // The record being inserted is not posted yet.
        if (m_dataSet->state() == db::DataSet::State::Insert && linha == m_dataSet->recNo() - 1)
            continue;
        LinhaPacote valores(campos);
        for (int c = 0; c < campos; ++c)
            valores[c] = valorDoArquivo(m_dataSet->valueAt(linha, c));
        pacote.linhas() << valores;
    }
    pacote.ordenarPor(m_campoOrdem);
    return pacote;
}

void TArquivoConfig::salvar() const
{
    if (!m_dataSet->isActive())
        throw Exception(QStringLiteral("A tabela de configuração não está aberta."));
    pacote().salvar(m_arquivo);
}

void TArquivoConfig::fechar()
{
    if (!m_dataSet->isActive())
        return;
    m_dataSet->cancel();
    salvar();
    m_dataSet->close();
}

void TArquivoConfig::recarregar(const QString &campoChave)
{
    const QVariant chave = TDmConfig::valor(m_dataSet, campoChave);
    salvar();
    abrir();
    if (!chave.isNull())
        m_dataSet->locate(campoChave, chave);
}

// --- TDmConfig -------------------------------------------------------------------------------

namespace {

TDmConfig *s_instancia = nullptr;

using namespace ArquivoConexao::coluna;
const QString cCodigoInstituicao = QStringLiteral("CodigoInstituicao");
const QString cServidorIp = QStringLiteral("ServidorIp");
const QString cServidorPorta = QStringLiteral("ServidorPorta");
const QString cServidorLocalIp = QStringLiteral("ServidorLocalIp");
const QString cServidorLocalPorta = QStringLiteral("ServidorLocalPorta");
const QString cNomeServidorLocal = QStringLiteral("NomeServidorLocal");
const QString cToken = QStringLiteral("Token");
const QString cDataUltimoLogin = QStringLiteral("DataUltimoLogin");

bool preenchido(const QVariant &v)
{
    return !v.isNull() && !v.toString().isEmpty();
}

QVariant valorEm(const db::DataSet *t, int linha, const QString &campo)
{
    return t->valueAt(linha, t->fieldByName(campo)->index());
}

void definir(db::DataSet *t, const QString &campo, const QVariant &valor)
{
    t->fieldByName(campo)->setValue(valor);
}

// Goes to the first row whose columns hold these texts (null counts as empty).
bool localizarVarios(db::DataSet *t, const QList<QPair<QString, QString>> &criterios)
{
    for (int i = 0; i < t->recordCount(); ++i) {
        const bool igual = std::all_of(criterios.begin(), criterios.end(), [&](const auto &c) {
            return valorEm(t, i, c.first).toString() == c.second;
        });
        if (igual) {
            t->setRecNo(i + 1);
            return true;
        }
    }
    return false;
}

// Texts left empty are null values, so that the required columns refuse them.
void anularTextosVazios(db::DataSet &t)
{
    for (db::Field *f : t.fields()) {
        const QVariant v = f->value();
        if (v.metaType().id() == QMetaType::QString && v.toString().isEmpty())
            f->clear();
    }
}

} // namespace

QList<CampoPacote> TDmConfig::camposAutenticacao()
{
    return {
        CampoPacote::inteiro(IdConexao),
        CampoPacote::texto(cCodigoInstituicao, 20),
        CampoPacote::texto(cNomeServidorLocal, 50),
        CampoPacote::texto(cServidorLocalIp, 50),
        CampoPacote::texto(cServidorLocalPorta, 10),
        CampoPacote::texto(NomeServidor, 50),
        CampoPacote::texto(cServidorIp, 50),
        CampoPacote::texto(cServidorPorta, 10),
        CampoPacote::texto(BancoDados, 40, true),
        CampoPacote::texto(UsuarioBD, 20, true),
        CampoPacote::texto(SenhaBD, 20, true),
        CampoPacote::logico(StConexaoAtiva),
        CampoPacote::data(cDataUltimoLogin),
        CampoPacote::texto(cToken, 30),
    };
}

TDmConfig::TDmConfig(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DmConfig"));
    cdsConexao = new db::DataSet(this);
    cdsConexao->setObjectName(QStringLiteral("cdsConexao"));
    m_conexao = std::make_unique<TArquivoConfig>(cdsConexao, ArquivoConexao::campos(), BancoDados);
    cdsAutenticacaoAPI = new db::DataSet(this);
    cdsAutenticacaoAPI->setObjectName(QStringLiteral("cdsAutenticacaoAPI"));
    m_autenticacao = std::make_unique<TArquivoConfig>(cdsAutenticacaoAPI, camposAutenticacao(), BancoDados);

    cdsConexao->beforeInsert = [this](db::DataSet &t) {
        int maior = 0;
        for (int i = 0; i < t.recordCount(); ++i)
            maior = std::max(maior, valorEm(&t, i, IdConexao).toInt());
        m_proximoId = maior + 1;
    };
    cdsConexao->onNewRecord = [this](db::DataSet &t) {
        definir(&t, IdConexao, m_proximoId);
        definir(&t, StBDLocal, true);
    };
    cdsConexao->afterOpen = [this](db::DataSet &t) { m_senhaAoRolar = valor(&t, SenhaBD); };
    cdsConexao->afterScroll = cdsConexao->afterOpen;
    cdsConexao->beforePost = [this](db::DataSet &t) {
        anularTextosVazios(t);
        for (const QString &c : {IdConexao, NomeServidor, BancoDados, UsuarioBD, SenhaBD, StBDLocal}) {
            if (!preenchido(valor(&t, c)))
                throw Exception(QStringLiteral("É necessário informar todos os campos."));
        }
        const QString senha = valor(&t, SenhaBD).toString();
        if (senha == m_senhaAoRolar.toString())
            return; // untouched: already enciphered
        if (senha.size() > 10)
            throw Exception(QStringLiteral("A senha deve conter apenas 10 caracteres."));
        definir(
            &t, SenhaBD,
            Codificar(senha, ArquivoConexao::chaveConexao(valor(&t, IdConexao).toInt()), int(senha.size())));
    };
    cdsConexao->afterPost = [this](db::DataSet &) { m_conexao->recarregar(IdConexao); };
    cdsConexao->afterDelete = cdsConexao->afterPost;
    cdsConexao->beforeDelete = [](db::DataSet &) {
        if (!DialogService::confirmar(QStringLiteral("Confirma a exclusão?"),
                                      QStringLiteral("Mensagem de confirmação")))
            throw EAbortSilencioso();
    };

    cdsAutenticacaoAPI->beforePost = anularTextosVazios;
    cdsAutenticacaoAPI->afterPost = [this](db::DataSet &) {
        if (m_atualizarAutenticacao)
            m_autenticacao->recarregar(cCodigoInstituicao);
    };

    criar();
    s_instancia = this;
}

TDmConfig::~TDmConfig()
{
    if (s_instancia == this)
        s_instancia = nullptr;
}

TDmConfig *TDmConfig::instancia()
{
    return s_instancia;
}

QString TDmConfig::ArquivoConexao() const
{
    return platform::AppContext::programFolder() + QStringLiteral("Conexao.xml");
}

QString TDmConfig::ArquivoAutenticacao() const
{
    return platform::AppContext::programFolder() + QStringLiteral("AutenticacaoAPI.xml");
}

bool TDmConfig::ArquivoConexaoValido(bool exigirRegistros) const
{
    return QFileInfo::exists(ArquivoConexao()) && (!exigirRegistros || !cdsConexao->isEmpty());
}

bool TDmConfig::ArquivoAutenticacaoValido(bool exigirRegistros) const
{
    return QFileInfo::exists(ArquivoAutenticacao()) && (!exigirRegistros || !cdsAutenticacaoAPI->isEmpty());
}

QVariant TDmConfig::valor(const db::DataSet *tabela, const QString &campo)
{
    // A closed table reads as empty (windows refresh while the store reloads a file).
    if (!tabela->isActive() || tabela->recNo() == 0)
        return {};
    return tabela->fieldByName(campo)->value();
}

void TDmConfig::criar()
{
    m_conexao->fechar();
    m_conexao->setArquivo(ArquivoConexao());
    if (!QFileInfo::exists(ArquivoConexao())) {
        m_conexao->criar();
        m_conexao->salvar();
        importarConfiguracaoAntiga();
    }
    abrirNoAtivo(*m_conexao);

    QFile::remove(platform::AppContext::programFolder() + QStringLiteral("Autenticacao.xml"));

    m_autenticacao->fechar();
    m_autenticacao->setArquivo(ArquivoAutenticacao());
    if (QFileInfo::exists(ArquivoAutenticacao())) {
        atualizarArquivoAutenticacao();
    } else {
        m_autenticacao->criar();
        m_autenticacao->salvar();
    }
    abrirNoAtivo(*m_autenticacao);
    m_atualizarAutenticacao = true;
}

void TDmConfig::importarConfiguracaoAntiga()
{
    const int numero = LerIniInteiro(QStringLiteral("Config"), QStringLiteral("NumeroServidorAtivo"), 0);
    if (numero <= 0)
        return;
    // Numbers above 99 keep their own digits rather than failing the start.
    const QString nn = numero <= 99 ? StrZero(numero, 2) : QString::number(numero);
    const auto ler = [&nn](const QString &chave) {
        return LerIniTexto(QStringLiteral("Config"), nn + chave, QString());
    };
    const QString chave = ArquivoConexao::chaveSenha();
    cdsConexao->append();
    try {
        definir(cdsConexao, BancoDados, ler(QStringLiteral("NomeBD")));
        definir(cdsConexao, NomeServidor, ler(QStringLiteral("NomeServidor")));
        definir(cdsConexao, UsuarioBD, Decodificar(ler(QStringLiteral("NomeUsuarioBD")), chave).trimmed());
        definir(cdsConexao, SenhaBD, Decodificar(ler(QStringLiteral("SenhaUsuarioBD")), chave).trimmed());
        cdsConexao->post();
    } catch (...) {
        cdsConexao->cancel();
        throw;
    }
}

void TDmConfig::atualizarArquivoAutenticacao()
{
    // Files of older versions lack the token column.
    DataPacket pacote = DataPacket::carregar(ArquivoAutenticacao());
    if (pacote.campos().size() == 13) {
        pacote.campos().append(CampoPacote::texto(cToken, 30));
        for (LinhaPacote &linha : pacote.linhas())
            linha.append(QVariant());
        pacote.salvar(ArquivoAutenticacao());
    }
}

void TDmConfig::abrirNoAtivo(TArquivoConfig &tabela)
{
    tabela.abrir();
    db::DataSet *t = tabela.dataSet();
    for (int i = 0; i < t->recordCount(); ++i) {
        if (valorEm(t, i, StConexaoAtiva).toBool()) {
            t->setRecNo(i + 1);
            break;
        }
    }
}

QString TDmConfig::SenhaDescriptografada() const
{
    const QString senha = valor(cdsConexao, SenhaBD).toString();
    if (senha != m_senhaAoRolar.toString())
        return senha;
    return Decodificar(senha, ArquivoConexao::chaveConexao(valor(cdsConexao, IdConexao).toInt())).trimmed();
}

void TDmConfig::SelecionarConexao(int idConexao)
{
    db::DataSet *t = cdsConexao;
    t->checkBrowseMode();
    for (;;) {
        // Each post reloads the table, so the search starts over.
        int ativa = -1;
        for (int i = 0; i < t->recordCount() && ativa < 0; ++i) {
            if (valorEm(t, i, StConexaoAtiva).toBool())
                ativa = i;
        }
        if (ativa < 0)
            break;
        t->setRecNo(ativa + 1);
        t->edit();
        definir(t, StConexaoAtiva, false);
        t->post();
    }
    if (t->locate(IdConexao, idConexao)) {
        t->edit();
        definir(t, StConexaoAtiva, true);
        t->post();
    }
}

void TDmConfig::AdicionarConexaoImportada(const QString &servidor, const QString &bancoDados,
                                          const QString &senhaCifrada, int numero, const QString &usuario)
{
    db::DataSet *t = cdsConexao;
    t->append();
    try {
        definir(t, IdConexao, numero);
        definir(t, NomeServidor, servidor);
        definir(t, BancoDados, bancoDados);
        definir(t, UsuarioBD, usuario);
        definir(t, SenhaBD, Decodificar(senhaCifrada, ArquivoConexao::chaveConexao(numero)).trimmed());
        t->post();
    } catch (...) {
        t->cancel();
        throw;
    }
    SelecionarConexao(numero);
}

bool TDmConfig::ParametroInformado(const QString &palavra)
{
    const QStringList argumentos = platform::AppContext::arguments();
    for (int i = 1; i < argumentos.size(); ++i) {
        if (argumentos.at(i).toUpper() == palavra)
            return true;
    }
    return false;
}

void TDmConfig::SalvarAutenticacaoAPI(const QString &codigoInstituicao, const QString &enderecoRemoto,
                                      const QString &portaRemota, const QString &enderecoLocal,
                                      const QString &portaLocal, const QString &bancoDados,
                                      const QString &usuario, const QString &senha, int idConexao,
                                      const QString &token, const QDate &dataUltimoLogin)
{
    db::DataSet *t = cdsAutenticacaoAPI;
    t->checkBrowseMode();
    const QString codigo = codigoInstituicao.trimmed();
    bool achou = !codigo.isEmpty() && t->locate(cCodigoInstituicao, codigo);
    if (!achou && codigo.isEmpty()) {
        if (!enderecoRemoto.isEmpty())
            achou = localizarVarios(
                t, {{BancoDados, bancoDados}, {cServidorIp, enderecoRemoto}, {cServidorPorta, portaRemota}});
        if (!achou && !enderecoLocal.isEmpty())
            achou = localizarVarios(t, {{BancoDados, bancoDados},
                                        {cServidorLocalIp, enderecoLocal},
                                        {cServidorLocalPorta, portaLocal}});
    }
    if (achou) {
        t->edit();
    } else {
        if (!t->isEmpty()) {
            t->edit();
            definir(t, StConexaoAtiva, false);
            t->post();
        }
        t->append();
    }
    try {
        const auto juntar = [](const QString &endereco, const QString &porta) {
            return !endereco.isEmpty() && !porta.isEmpty() ? endereco + QLatin1Char(',') + porta : QString();
        };
        definir(t, IdConexao, idConexao);
        definir(t, cCodigoInstituicao, codigo);
        definir(t, NomeServidor, juntar(enderecoRemoto, portaRemota));
        definir(t, cServidorIp, enderecoRemoto);
        definir(t, cServidorPorta, portaRemota);
        definir(t, cNomeServidorLocal, juntar(enderecoLocal, portaLocal));
        definir(t, cServidorLocalIp, enderecoLocal);
        definir(t, cServidorLocalPorta, portaLocal);
        definir(t, BancoDados, bancoDados);
        definir(t, UsuarioBD, usuario);
        definir(t, SenhaBD, senha);
        definir(t, StConexaoAtiva, true);
        definir(t, cToken, token);
        if (dataUltimoLogin.isValid())
            definir(t, cDataUltimoLogin, dataUltimoLogin);
        t->post();
    } catch (...) {
        t->cancel();
        throw;
    }
}

void TDmConfig::SelecionarInstituicao(const QString &codigoInstituicao)
{
    db::DataSet *t = cdsAutenticacaoAPI;
    t->checkBrowseMode();
    m_atualizarAutenticacao = false;
    try {
        for (int i = 0; i < t->recordCount(); ++i) {
            t->setRecNo(i + 1);
            t->edit();
            definir(t, StConexaoAtiva, valor(t, cCodigoInstituicao).toString() == codigoInstituicao);
            t->post();
        }
    } catch (...) {
        t->cancel();
        m_atualizarAutenticacao = true;
        throw;
    }
    m_atualizarAutenticacao = true;
    m_autenticacao->fechar();
    m_autenticacao->abrir();
    t->locate(cCodigoInstituicao, codigoInstituicao);
}

void TDmConfig::RegistrarAliasCliente(const QString &alias, const QString &endereco, int porta)
{
    if (alias.isEmpty() || endereco.isEmpty() || porta <= 0)
        return;
    // The cloud road goes on even when the system refuses the alias.
    platform::ClientAliases::write(alias, endereco, porta, true);
    GravarIniTexto(alias, QStringLiteral("Endereco"), endereco);
    GravarIniInteiro(alias, QStringLiteral("Porta"), porta);
}
