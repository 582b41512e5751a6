#include "shell/UTratamentoErro.h"

#include "Comum/ErroDetalhado.h"
#include "framework/Aplicacao.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "platform/Shell.h"
#include "shell/FMensagemErro.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QWidget>

#include <initializer_list>

namespace {

std::function<void()> &desfazerTransacao()
{
    static std::function<void()> desfazer;
    return desfazer;
}

std::function<void()> &encerrarPrograma()
{
    static std::function<void()> encerrar;
    return encerrar;
}

QPointer<TTratamentoErro> g_instalado;

const QString CRLF = QStringLiteral("\r\n");
const QChar Q = QLatin1Char('"');

// The constraint name after "FK_" and the two letters of the table prefix, up to the next "_".
QString tabelaDependente(const QString &mensagem)
{
    const qsizetype fk = mensagem.indexOf(QLatin1String("FK_"));
    if (fk < 0)
        return {};
    const qsizetype inicio = fk + 5;
    if (inicio >= mensagem.size())
        return {};
    qsizetype fim = mensagem.indexOf(QLatin1Char('_'), inicio);
    if (fim < 0) {
        fim = inicio;
        while (fim < mensagem.size() && (mensagem.at(fim).isLetterOrNumber()))
            ++fim;
    }
    return mensagem.mid(inicio, fim - inicio);
}

QString mensagemDe(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const Exception *>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

bool contemAlgum(const QString &texto, std::initializer_list<const char *> trechos)
{
    for (const char *trecho : trechos) {
        if (texto.contains(QString::fromUtf8(trecho), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

TFalhaConexao ClassificarFalhaConexao(const QString &mensagem, const QString &sqlState, int erroNativo)
{
    if (erroNativo == 4060 || mensagem.contains(QLatin1String("Cannot open database")))
        return TFalhaConexao::BancoDados;
    if (erroNativo == 18456 || sqlState == QLatin1String("28000") ||
        mensagem.contains(QLatin1String("Login failed")))
        return TFalhaConexao::Login;
    if (sqlState == QLatin1String("HYT00") || sqlState == QLatin1String("HYT01") ||
        mensagem.contains(QLatin1String("Timeout expired"), Qt::CaseInsensitive))
        return TFalhaConexao::Tempo;
    if (sqlState == QLatin1String("IM002") || sqlState == QLatin1String("IM003") ||
        contemAlgum(mensagem, {"Can't open lib", "Data source name not found", "Driver Manager"}))
        return TFalhaConexao::Driver;
    if (sqlState.startsWith(QLatin1String("08")) ||
        contemAlgum(mensagem, {"General network error.", "Falha de conexão", "Erro geral de rede",
                               "Unable to connect", "is unavailable or does not exist", "Connection refused",
                               "Communication link failure", "Server does not exist"}))
        return TFalhaConexao::Rede;
    return TFalhaConexao::Nenhuma;
}

QString TraduzirFalhaConexao(const QString &mensagem)
{
    switch (ClassificarFalhaConexao(mensagem)) {
    case TFalhaConexao::Rede:
        return QStringLiteral("Não foi possível conectar ao servidor do banco de dados: o servidor não foi "
                              "encontrado, está desligado ou recusou a conexão.");
    case TFalhaConexao::Tempo:
        return QStringLiteral("A consulta ao banco de dados demorou mais que o permitido (timeout expired).");
    case TFalhaConexao::Login:
        return QStringLiteral("O servidor do banco de dados recusou o usuário ou a senha da conexão.");
    case TFalhaConexao::BancoDados:
        return QStringLiteral("O banco de dados não foi encontrado, ou o usuário da conexão não tem acesso "
                              "a ele.");
    case TFalhaConexao::Driver:
        return QStringLiteral("O driver ODBC do SQL Server não está instalado nesta estação.");
    case TFalhaConexao::Nenhuma:
        break;
    }
    return {};
}

const QString TTratamentoErro::MensagemConexaoPerdida =
    QStringLiteral("A conexão com o banco de dados foi perdida. Por favor reinicie o sistema.");

TTratamentoErro::TTratamentoErro(QObject *parent) : QObject(parent)
{}

TTratamentoErro::~TTratamentoErro()
{
    if (g_instalado == this)
        Aplicacao::setTratadorExcecao({});
}

void TTratamentoErro::Instalar()
{
    g_instalado = this;
    QPointer<TTratamentoErro> self(this);
    Aplicacao::setTratadorExcecao([self](QObject *sender, const std::exception &error) {
        if (self)
            self->TratarExcecao(sender, error);
    });
}

void TTratamentoErro::setDesfazerTransacaoPendente(std::function<void()> desfazer)
{
    desfazerTransacao() = std::move(desfazer);
}

void TTratamentoErro::setEncerrarPrograma(std::function<void()> encerrar)
{
    encerrarPrograma() = std::move(encerrar);
}

QString TTratamentoErro::TraduzirMensagem(const QString &original, bool *conexaoPerdida)
{
    if (conexaoPerdida)
        *conexaoPerdida = false;

    QString mensagem = original;
    const qsizetype crase = mensagem.indexOf(QChar(0x00C0));
    if (crase >= 0)
        mensagem[crase] = QLatin1Char('\'');
    const QString servidor = mensagem;
    auto contem = [&](const char *trecho) { return servidor.contains(QString::fromUtf8(trecho)); };

    // The first group: each one tested, the last match wins.
    if (contem("CK_TbProdutoMovimentacao_TipoMovimentacao"))
        mensagem =
            QStringLiteral("Não foi possível gravar a informação, verifique os campos para os seguintes "
                           "casos: ") +
            CRLF + CRLF + QStringLiteral("Entrada de produtos/materiais: ") + CRLF +
            QStringLiteral("O campo ") + Q + QStringLiteral("Fornecedor") + Q +
            QStringLiteral(" deve ser preenchido. ") + CRLF + CRLF +
            QStringLiteral("Transferência de produtos/materiais:  ") + CRLF + QStringLiteral("O campo ") + Q +
            QStringLiteral("Estoque destino da transferência") + Q + QStringLiteral(" deve ser preenchido.");
    if (contem("CK_TbClienteTipo_ValorMaximoNegativoPermitido"))
        mensagem =
            QStringLiteral("Não foi possível gravar a informação, o Valor máximo para saldo negativo não "
                           "pode ser menor que zero.");
    if (contem("CK_TbParametroGlobalQtdMinutosAtualizar"))
        mensagem =
            QStringLiteral("Não foi possível gravar a informação, pois o campo quantidade de minutos tem "
                           "que está no intervalo entre 0 e 60.");
    if (contem("FK_TbCaixaMovimentacao_TbCaixaAbertura"))
        mensagem = QStringLiteral("Necessário fazer uma abertura de caixa para continuar o processamento.");

    // Then the chain, first match only.
    if (contem("General network error.") || contem("Falha de conexão") || contem("Erro geral de rede")) {
        if (conexaoPerdida)
            *conexaoPerdida = true;
        mensagem = servidor;
    } else if (contem("Timeout expired")) {
        mensagem =
            QStringLiteral("A consulta ao banco de dados demorou mais que o permitido (timeout expired).");
    } else if (contem("DELETE statement conflicted with COLUMN REFERENCE constraint") ||
               contem("DELETE statement conflicted with the REFERENCE constraint") ||
               contem("DELETE statement conflicted with TABLE REFERENCE constraint")) {
        mensagem = QStringLiteral("Não foi possível excluir o registro por existir informação dependente na "
                                  "tabela ") +
                   Q + tabelaDependente(servidor) + Q + QLatin1Char('.');
    } else if (contem("Violation of UNIQUE KEY constraint") || contem("with unique index")) {
        mensagem = QStringLiteral("Não foi possível efetuar a operação por existir uma ou mais informações "
                                  "duplicadas (chave única duplicada).");
    } else if (contem("Violation of PRIMARY KEY constraint")) {
        mensagem = QStringLiteral("Não foi possível efetuar a operação por existir uma ou mais informações "
                                  "duplicadas (chave primária duplicada).");
    } else if (const QString falha = TraduzirFalhaConexao(servidor); !falha.isEmpty()) {
        // A login refused or a database that is not there: no driver text for the operator.
        mensagem = falha;
    } else {
        mensagem.remove(QStringLiteral("General SQL error.") + CRLF);
        TratarMensagemModulo(mensagem);
    }
    return mensagem;
}

void TTratamentoErro::TratarExcecao(QObject *sender, const std::exception &error)
{
    Q_UNUSED(sender)
    if (dynamic_cast<const EAbortSilencioso *>(&error))
        return;
    TratarMensagem(mensagemDe(error), DetalheDoErro(error));
}

void TTratamentoErro::TratarMensagem(const QString &original, const QString &detalheOriginal)
{
    try {
        if (desfazerTransacao())
            desfazerTransacao()();
    } catch (...) {
        // a connection that cannot roll back is reported by the message itself
    }
    try {
        bool conexaoPerdida = false;
        const QString texto = TraduzirMensagem(original, &conexaoPerdida);
        // The driver's own text of a connection failure stays in the details, never in front.
        QString detalhe = detalheOriginal;
        if (detalhe.isEmpty() && ClassificarFalhaConexao(original) != TFalhaConexao::Nenhuma)
            detalhe = original;
        if (conexaoPerdida) {
            MostrarErro(MensagemConexaoPerdida, detalhe);
            if (encerrarPrograma())
                encerrarPrograma()();
            else
                Aplicacao::terminar(1);
            return;
        }
        MostrarErro(texto, detalhe);
    } catch (...) {
    }
}

void TTratamentoErroModuloAtual::TratarMensagemModulo(QString &mensagem)
{
    Q_UNUSED(mensagem)
}

int MensagemDetalhada(const QString &texto, const QString &titulo, TipoMensagem tipo, bool pergunta,
                      const QString &detalhe)
{
    DialogRequest r;
    r.kind = DialogRequest::Kind::Message;
    r.tipo = tipo;
    r.title = titulo;
    r.text = texto;
    r.detail = detalhe;
    r.results = pergunta ? QList<int>{mrYes, mrNo} : QList<int>{mrOk};
    for (const int resultado : std::as_const(r.results))
        r.buttons << DialogService::legenda(resultado);
    r.defaultButton = 0;
    r.cancelButton = int(r.results.size()) - 1;
    const DialogAnswer a = DialogService::perguntar(r);
    return a.button < 0 || a.button >= r.results.size() ? mrCancel : r.results.at(a.button);
}

int MensagemPersonalizada(const QString &caption, const QString &texto, int tipoIcone, bool focarPainel,
                          int botaoPadrao, int botaoCancelar, const QStringList &botoes)
{
    return DialogService::personalizada(caption, texto, tipoIcone, focarPainel, botaoPadrao, botaoCancelar,
                                        botoes);
}

QString EntradaTexto(const QString &caption, const QString &prompt, const QString &textoInicial)
{
    QString texto = textoInicial;
    if (!DialogService::entrada(caption, prompt, texto, true))
        return {};
    return texto;
}

QVariant EntradaLista(const QString &caption, const QString &prompt, const QAbstractItemModel *model,
                      int colunaExibicao, int colunaChave, const QVariant &chaveAtual)
{
    if (!model)
        return {};
    QStringList itens;
    int atual = -1;
    const int linhas = model->rowCount();
    for (int linha = 0; linha < linhas; ++linha) {
        itens.append(model->index(linha, colunaExibicao).data(Qt::DisplayRole).toString());
        if (atual < 0 && chaveAtual.isValid() &&
            model->index(linha, colunaChave).data(Qt::EditRole) == chaveAtual)
            atual = linha;
    }
    const int escolhido = DialogService::escolha(caption, prompt, itens, atual);
    if (escolhido < 0)
        return {};
    return model->index(escolhido, colunaChave).data(Qt::EditRole);
}

QString PastaPrograma()
{
    return platform::AppContext::programFolder();
}

int Executar(const QString &arquivo, const QString &parametros, const QString &pasta, int modoExibicao)
{
    return platform::Shell::executar(arquivo, parametros, pasta, modoExibicao);
}
