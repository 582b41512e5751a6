#include "shell/DConfig.h"

#include "Comum/PFuncoes.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "platform/ClientAliases.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

// --- TTabelaConfig ---------------------------------------------------------------------------

TTabelaConfig::TTabelaConfig(const QList<CampoPacote> &definicao, const QString &campoOrdem, QObject *parent)
    : QObject(parent), m_definicao(definicao), m_campoOrdem(campoOrdem)
{}

const CampoPacote *TTabelaConfig::campo(const QString &nome) const
{
    const int i = m_pacote.indiceCampo(nome);
    return i < 0 ? nullptr : &m_pacote.campos().at(i);
}

void TTabelaConfig::exigirAtiva() const
{
    if (!ativa())
        throw Exception(QStringLiteral("A tabela de configuração não está aberta."));
}

void TTabelaConfig::setEstado(Estado estado)
{
    if (m_estado == estado)
        return;
    m_estado = estado;
    emit estadoAlterado();
}

void TTabelaConfig::rolou()
{
    emit registroAlterado();
    if (aposRolar)
        aposRolar();
    emit registroRolado();
}

int TTabelaConfig::registroAtual() const
{
    return m_estado == Estado::Insercao ? quantidade() : m_atual;
}

void TTabelaConfig::criarTabela()
{
    m_pacote = DataPacket(m_definicao);
    m_buffer.clear();
    m_atual = -1;
    m_fim = true;
    setEstado(Estado::Navegacao);
    emit dadosAlterados();
    rolou();
}

void TTabelaConfig::abrir()
{
    if (ativa())
        return;
    m_pacote = DataPacket::carregar(m_arquivo);
    m_buffer.clear();
    ordenar();
    m_atual = vazia() ? -1 : 0;
    m_fim = vazia();
    setEstado(Estado::Navegacao);
    emit dadosAlterados();
    rolou();
}

void TTabelaConfig::fechar()
{
    if (!ativa())
        return;
    if (emEdicao()) {
        m_buffer.clear();
        setEstado(Estado::Navegacao);
    }
    salvar();
    m_pacote = DataPacket();
    m_atual = -1;
    m_fim = true;
    setEstado(Estado::Inativa);
    emit dadosAlterados();
    emit registroAlterado();
}

void TTabelaConfig::salvar() const
{
    exigirAtiva();
    m_pacote.salvar(m_arquivo);
}

// Keeps the rows in the order of the order column, case ignored; ties keep their order. Returns the
// new index of row `manter`.
int TTabelaConfig::ordenar(int manter)
{
    const int coluna = m_pacote.indiceCampo(m_campoOrdem);
    auto &linhas = m_pacote.linhas();
    if (coluna < 0 || linhas.size() < 2)
        return manter;
    QList<int> ordem(linhas.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        return linhas.at(a).value(coluna).toString().compare(linhas.at(b).value(coluna).toString(),
                                                             Qt::CaseInsensitive) < 0;
    });
    QList<LinhaPacote> ordenadas;
    ordenadas.reserve(linhas.size());
    int novo = manter;
    for (int i = 0; i < ordem.size(); ++i) {
        ordenadas.append(linhas.at(ordem.at(i)));
        if (ordem.at(i) == manter)
            novo = i;
    }
    linhas = ordenadas;
    return novo;
}

void TTabelaConfig::primeiro()
{
    exigirAtiva();
    gravar();
    m_atual = vazia() ? -1 : 0;
    m_fim = vazia();
    rolou();
}

void TTabelaConfig::proximo()
{
    exigirAtiva();
    gravar();
    if (m_atual + 1 < quantidade()) {
        ++m_atual;
        m_fim = false;
        rolou();
    } else {
        m_fim = true;
    }
}

void TTabelaConfig::irPara(int linha)
{
    exigirAtiva();
    gravar();
    if (vazia())
        return;
    linha = std::clamp(linha, 0, quantidade() - 1);
    m_fim = false;
    if (linha == m_atual)
        return;
    m_atual = linha;
    rolou();
}

bool TTabelaConfig::localizar(const QString &nomeCampo, const QVariant &valor)
{
    exigirAtiva();
    const int coluna = m_pacote.indiceCampo(nomeCampo);
    if (coluna < 0 || valor.isNull())
        return false;
    for (int i = 0; i < quantidade(); ++i) {
        const QVariant v = m_pacote.linhas().at(i).value(coluna);
        if (!v.isNull() && v.toString() == valor.toString()) {
            gravar();
            m_fim = false;
            if (i != m_atual) {
                m_atual = i;
                rolou();
            }
            return true;
        }
    }
    return false;
}

QVariant TTabelaConfig::valor(const QString &nomeCampo) const
{
    // A closed table reads as empty (windows refresh while the store reloads a file).
    if (!ativa())
        return {};
    const int coluna = m_pacote.indiceCampo(nomeCampo);
    if (coluna < 0)
        throw Exception(QStringLiteral("Campo \"%1\" não encontrado.").arg(nomeCampo));
    if (emEdicao())
        return m_buffer.value(coluna);
    if (m_atual < 0 || m_atual >= quantidade())
        return {};
    return m_pacote.linhas().at(m_atual).value(coluna);
}

QVariant TTabelaConfig::valor(int linha, const QString &nomeCampo) const
{
    if (!ativa())
        return {};
    const int coluna = m_pacote.indiceCampo(nomeCampo);
    if (coluna < 0)
        throw Exception(QStringLiteral("Campo \"%1\" não encontrado.").arg(nomeCampo));
    if (linha < 0 || linha >= quantidade())
        return {};
    return m_pacote.linhas().at(linha).value(coluna);
}

void TTabelaConfig::setValor(const QString &nomeCampo, const QVariant &valor)
{
    const int coluna = m_pacote.indiceCampo(nomeCampo);
    if (coluna < 0)
        throw Exception(QStringLiteral("Campo \"%1\" não encontrado.").arg(nomeCampo));
    if (!emEdicao())
        throw Exception(QStringLiteral("A tabela de configuração não está em modo de edição."));
    const CampoPacote &c = m_pacote.campos().at(coluna);
    QVariant v;
    if (!valor.isNull()) {
        switch (c.tipo()) {
        case CampoPacote::Tipo::Inteiro:
            v = valor.toInt();
            break;
        case CampoPacote::Tipo::Logico:
            v = valor.toBool();
            break;
        case CampoPacote::Tipo::Data:
            if (valor.toDate().isValid())
                v = valor.toDate();
            break;
        case CampoPacote::Tipo::Texto:
        case CampoPacote::Tipo::Outro: {
            // An empty text is a null value, as the edit boxes leave it.
            QString texto = valor.toString();
            if (c.largura > 0)
                texto.truncate(c.largura);
            if (!texto.isEmpty())
                v = texto;
            break;
        }
        }
    }
    m_buffer[coluna] = v;
    emit registroAlterado();
}

void TTabelaConfig::inserir()
{
    exigirAtiva();
    gravar();
    if (antesInserir)
        antesInserir();
    m_buffer = m_pacote.linhaVazia();
    setEstado(Estado::Insercao);
    if (aoNovoRegistro)
        aoNovoRegistro();
    emit dadosAlterados();
    rolou();
}

void TTabelaConfig::editar()
{
    exigirAtiva();
    if (emEdicao())
        return;
    if (vazia()) {
        inserir();
        return;
    }
    m_buffer = m_pacote.linhas().at(m_atual);
    setEstado(Estado::Edicao);
}

void TTabelaConfig::validarObrigatorios() const
{
    for (int i = 0; i < m_pacote.campos().size(); ++i) {
        if (m_pacote.campos().at(i).obrigatorio && m_buffer.value(i).isNull())
            throw Exception(
                QStringLiteral("O campo \"%1\" deve ser preenchido.").arg(m_pacote.campos().at(i).nome));
    }
}

void TTabelaConfig::gravar()
{
    if (!emEdicao())
        return;
    if (antesGravar)
        antesGravar();
    validarObrigatorios();
    auto &linhas = m_pacote.linhas();
    if (m_estado == Estado::Insercao) {
        linhas.append(m_buffer);
        m_atual = int(linhas.size()) - 1;
    } else {
        linhas[m_atual] = m_buffer;
    }
    m_atual = ordenar(m_atual);
    m_buffer.clear();
    m_fim = false;
    setEstado(Estado::Navegacao);
    emit dadosAlterados();
    emit registroAlterado();
    if (aposGravar)
        aposGravar();
}

void TTabelaConfig::cancelar()
{
    if (!emEdicao())
        return;
    const bool eraInsercao = m_estado == Estado::Insercao;
    m_buffer.clear();
    setEstado(Estado::Navegacao);
    if (eraInsercao) {
        emit dadosAlterados();
        rolou();
    } else {
        emit registroAlterado();
    }
}

void TTabelaConfig::excluir()
{
    exigirAtiva();
    if (m_estado == Estado::Insercao) {
        cancelar();
        return;
    }
    if (vazia())
        throw Exception(QStringLiteral("Não é possível realizar esta operação em uma tabela vazia."));
    if (antesExcluir)
        antesExcluir();
    m_buffer.clear();
    m_pacote.linhas().removeAt(m_atual);
    m_atual = std::min(m_atual, quantidade() - 1);
    m_fim = vazia();
    setEstado(Estado::Navegacao);
    emit dadosAlterados();
    if (aposExcluir)
        aposExcluir();
    rolou();
}

// --- TDmConfig -------------------------------------------------------------------------------

namespace {

TDmConfig *s_instancia = nullptr;

const QString cIdConexao = QStringLiteral("IdConexao");
const QString cNomeServidor = QStringLiteral("NomeServidor");
const QString cBancoDados = QStringLiteral("BancoDados");
const QString cUsuarioBD = QStringLiteral("UsuarioBD");
const QString cSenhaBD = QStringLiteral("SenhaBD");
const QString cStBDLocal = QStringLiteral("StBDLocal");
const QString cStConexaoAtiva = QStringLiteral("StConexaoAtiva");
const QString cCodigoInstituicao = QStringLiteral("CodigoInstituicao");

bool preenchido(const QVariant &v)
{
    return !v.isNull() && !v.toString().isEmpty();
}

// Goes to the first row whose columns hold these texts (null counts as empty).
bool localizarVarios(TTabelaConfig *t, const QList<QPair<QString, QString>> &criterios)
{
    for (int i = 0; i < t->quantidade(); ++i) {
        const bool igual = std::all_of(criterios.begin(), criterios.end(), [&](const auto &c) {
            return t->valor(i, c.first).toString() == c.second;
        });
        if (igual) {
            t->irPara(i);
            return true;
        }
    }
    return false;
}

} // namespace

QList<CampoPacote> TDmConfig::camposAutenticacao()
{
    return {
        CampoPacote::inteiro(QStringLiteral("IdConexao")),
        CampoPacote::texto(QStringLiteral("CodigoInstituicao"), 20),
        CampoPacote::texto(QStringLiteral("NomeServidorLocal"), 50),
        CampoPacote::texto(QStringLiteral("ServidorLocalIp"), 50),
        CampoPacote::texto(QStringLiteral("ServidorLocalPorta"), 10),
        CampoPacote::texto(QStringLiteral("NomeServidor"), 50),
        CampoPacote::texto(QStringLiteral("ServidorIp"), 50),
        CampoPacote::texto(QStringLiteral("ServidorPorta"), 10),
        CampoPacote::texto(QStringLiteral("BancoDados"), 40, true),
        CampoPacote::texto(QStringLiteral("UsuarioBD"), 20, true),
        CampoPacote::texto(QStringLiteral("SenhaBD"), 20, true),
        CampoPacote::logico(QStringLiteral("StConexaoAtiva")),
        CampoPacote::data(QStringLiteral("DataUltimoLogin")),
        CampoPacote::texto(QStringLiteral("Token"), 30),
    };
}

TDmConfig::TDmConfig(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DmConfig"));
    cdsConexao = new TTabelaConfig(ArquivoConexao::campos(), cBancoDados, this);
    cdsConexao->setObjectName(QStringLiteral("cdsConexao"));
    cdsAutenticacaoAPI = new TTabelaConfig(camposAutenticacao(), cBancoDados, this);
    cdsAutenticacaoAPI->setObjectName(QStringLiteral("cdsAutenticacaoAPI"));

    cdsConexao->antesInserir = [this] {
        int maior = 0;
        for (int i = 0; i < cdsConexao->quantidade(); ++i)
            maior = std::max(maior, cdsConexao->valor(i, cIdConexao).toInt());
        m_proximoId = maior + 1;
    };
    cdsConexao->aoNovoRegistro = [this] {
        cdsConexao->setValor(cIdConexao, m_proximoId);
        cdsConexao->setValor(cStBDLocal, true);
    };
    cdsConexao->aposRolar = [this] { m_senhaAoRolar = cdsConexao->valor(cSenhaBD); };
    cdsConexao->antesGravar = [this] {
        for (const QString &c : {cIdConexao, cNomeServidor, cBancoDados, cUsuarioBD, cSenhaBD, cStBDLocal}) {
            if (!preenchido(cdsConexao->valor(c)))
                throw Exception(QStringLiteral("É necessário informar todos os campos."));
        }
        const QString senha = cdsConexao->valor(cSenhaBD).toString();
        if (senha == m_senhaAoRolar.toString())
            return; // untouched: already enciphered
        if (senha.size() > 10)
            throw Exception(QStringLiteral("A senha deve conter apenas 10 caracteres."));
        cdsConexao->setValor(
            cSenhaBD, Codificar(senha, ArquivoConexao::chaveConexao(cdsConexao->valor(cIdConexao).toInt()),
                                int(senha.size())));
    };
    const auto recarregarConexao = [this] {
        const QVariant id = cdsConexao->valor(cIdConexao);
        cdsConexao->fechar();
        cdsConexao->abrir();
        cdsConexao->localizar(cIdConexao, id);
    };
    cdsConexao->aposGravar = recarregarConexao;
    cdsConexao->aposExcluir = recarregarConexao;
    cdsConexao->antesExcluir = [] {
        if (!DialogService::confirmar(QStringLiteral("Confirma a exclusão?"),
                                      QStringLiteral("Mensagem de confirmação")))
            throw EAbortSilencioso();
    };

    cdsAutenticacaoAPI->aposGravar = [this] {
        if (!m_atualizarAutenticacao)
            return;
        const QVariant codigo = cdsAutenticacaoAPI->valor(cCodigoInstituicao);
        cdsAutenticacaoAPI->fechar();
        cdsAutenticacaoAPI->abrir();
        cdsAutenticacaoAPI->localizar(cCodigoInstituicao, codigo);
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
    return QFileInfo::exists(ArquivoConexao()) && (!exigirRegistros || !cdsConexao->vazia());
}

bool TDmConfig::ArquivoAutenticacaoValido(bool exigirRegistros) const
{
    return QFileInfo::exists(ArquivoAutenticacao()) && (!exigirRegistros || !cdsAutenticacaoAPI->vazia());
}

void TDmConfig::criar()
{
    cdsConexao->fechar();
    cdsConexao->setArquivo(ArquivoConexao());
    if (!QFileInfo::exists(ArquivoConexao())) {
        cdsConexao->criarTabela();
        cdsConexao->salvar();
        importarConfiguracaoAntiga();
    }
    abrirNoAtivo(cdsConexao);

    QFile::remove(platform::AppContext::programFolder() + QStringLiteral("Autenticacao.xml"));

    cdsAutenticacaoAPI->fechar();
    cdsAutenticacaoAPI->setArquivo(ArquivoAutenticacao());
    if (QFileInfo::exists(ArquivoAutenticacao())) {
        atualizarArquivoAutenticacao();
    } else {
        cdsAutenticacaoAPI->criarTabela();
        cdsAutenticacaoAPI->salvar();
    }
    abrirNoAtivo(cdsAutenticacaoAPI);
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
    cdsConexao->inserir();
    try {
        cdsConexao->setValor(cBancoDados, ler(QStringLiteral("NomeBD")));
        cdsConexao->setValor(cNomeServidor, ler(QStringLiteral("NomeServidor")));
        cdsConexao->setValor(cUsuarioBD, Decodificar(ler(QStringLiteral("NomeUsuarioBD")), chave).trimmed());
        cdsConexao->setValor(cSenhaBD, Decodificar(ler(QStringLiteral("SenhaUsuarioBD")), chave).trimmed());
        cdsConexao->gravar();
    } catch (...) {
        cdsConexao->cancelar();
        throw;
    }
}

void TDmConfig::atualizarArquivoAutenticacao()
{
    // Files of older versions lack the token column.
    DataPacket pacote = DataPacket::carregar(ArquivoAutenticacao());
    if (pacote.campos().size() == 13) {
        pacote.campos().append(CampoPacote::texto(QStringLiteral("Token"), 30));
        for (LinhaPacote &linha : pacote.linhas())
            linha.append(QVariant());
        pacote.salvar(ArquivoAutenticacao());
    }
}

void TDmConfig::abrirNoAtivo(TTabelaConfig *tabela)
{
    tabela->abrir();
    for (int i = 0; i < tabela->quantidade(); ++i) {
        if (tabela->valor(i, cStConexaoAtiva).toBool()) {
            tabela->irPara(i);
            break;
        }
    }
}

QString TDmConfig::SenhaDescriptografada() const
{
    const QString senha = cdsConexao->valor(cSenhaBD).toString();
    if (senha != m_senhaAoRolar.toString())
        return senha;
    return Decodificar(senha, ArquivoConexao::chaveConexao(cdsConexao->valor(cIdConexao).toInt())).trimmed();
}

void TDmConfig::SelecionarConexao(int idConexao)
{
    cdsConexao->gravar();
    for (;;) {
        // Each post reloads the table, so the search starts over.
        int ativa = -1;
        for (int i = 0; i < cdsConexao->quantidade() && ativa < 0; ++i) {
            if (cdsConexao->valor(i, cStConexaoAtiva).toBool())
                ativa = i;
        }
        if (ativa < 0)
            break;
        cdsConexao->irPara(ativa);
        cdsConexao->editar();
        cdsConexao->setValor(cStConexaoAtiva, false);
        cdsConexao->gravar();
    }
    if (cdsConexao->localizar(cIdConexao, idConexao)) {
        cdsConexao->editar();
        cdsConexao->setValor(cStConexaoAtiva, true);
        cdsConexao->gravar();
    }
}

void TDmConfig::AdicionarConexaoImportada(const QString &servidor, const QString &bancoDados,
                                          const QString &senhaCifrada, int numero, const QString &usuario)
{
    cdsConexao->inserir();
    try {
        cdsConexao->setValor(cIdConexao, numero);
        cdsConexao->setValor(cNomeServidor, servidor);
        cdsConexao->setValor(cBancoDados, bancoDados);
        cdsConexao->setValor(cUsuarioBD, usuario);
        cdsConexao->setValor(cSenhaBD,
                             Decodificar(senhaCifrada, ArquivoConexao::chaveConexao(numero)).trimmed());
        cdsConexao->gravar();
    } catch (...) {
        cdsConexao->cancelar();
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
    TTabelaConfig *t = cdsAutenticacaoAPI;
    t->gravar();
    const QString codigo = codigoInstituicao.trimmed();
    bool achou = !codigo.isEmpty() && t->localizar(cCodigoInstituicao, codigo);
    if (!achou && codigo.isEmpty()) {
        if (!enderecoRemoto.isEmpty())
            achou = localizarVarios(t, {{cBancoDados, bancoDados},
                                        {QStringLiteral("ServidorIp"), enderecoRemoto},
                                        {QStringLiteral("ServidorPorta"), portaRemota}});
        if (!achou && !enderecoLocal.isEmpty())
            achou = localizarVarios(t, {{cBancoDados, bancoDados},
                                        {QStringLiteral("ServidorLocalIp"), enderecoLocal},
                                        {QStringLiteral("ServidorLocalPorta"), portaLocal}});
    }
    if (achou) {
        t->editar();
    } else {
        if (!t->vazia()) {
            t->editar();
            t->setValor(cStConexaoAtiva, false);
            t->gravar();
        }
        t->inserir();
    }
    try {
        const auto juntar = [](const QString &endereco, const QString &porta) {
            return !endereco.isEmpty() && !porta.isEmpty() ? endereco + QLatin1Char(',') + porta : QString();
        };
        t->setValor(cIdConexao, idConexao);
        t->setValor(cCodigoInstituicao, codigo);
        t->setValor(cNomeServidor, juntar(enderecoRemoto, portaRemota));
        t->setValor(QStringLiteral("ServidorIp"), enderecoRemoto);
        t->setValor(QStringLiteral("ServidorPorta"), portaRemota);
        t->setValor(QStringLiteral("NomeServidorLocal"), juntar(enderecoLocal, portaLocal));
        t->setValor(QStringLiteral("ServidorLocalIp"), enderecoLocal);
        t->setValor(QStringLiteral("ServidorLocalPorta"), portaLocal);
        t->setValor(cBancoDados, bancoDados);
        t->setValor(cUsuarioBD, usuario);
        t->setValor(cSenhaBD, senha);
        t->setValor(cStConexaoAtiva, true);
        t->setValor(QStringLiteral("Token"), token);
        if (dataUltimoLogin.isValid())
            t->setValor(QStringLiteral("DataUltimoLogin"), dataUltimoLogin);
        t->gravar();
    } catch (...) {
        t->cancelar();
        throw;
    }
}

void TDmConfig::SelecionarInstituicao(const QString &codigoInstituicao)
{
    TTabelaConfig *t = cdsAutenticacaoAPI;
    t->gravar();
    m_atualizarAutenticacao = false;
    try {
        for (int i = 0; i < t->quantidade(); ++i) {
            t->irPara(i);
            t->editar();
            t->setValor(cStConexaoAtiva, t->valor(cCodigoInstituicao).toString() == codigoInstituicao);
            t->gravar();
        }
    } catch (...) {
        t->cancelar();
        m_atualizarAutenticacao = true;
        throw;
    }
    m_atualizarAutenticacao = true;
    t->fechar();
    t->abrir();
    t->localizar(cCodigoInstituicao, codigoInstituicao);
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
