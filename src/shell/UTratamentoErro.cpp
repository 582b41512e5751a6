#include "shell/UTratamentoErro.h"

#include "Comum/Excecoes.h"
#include "framework/Aplicacao.h"
#include "framework/DialogService.h"
#include "platform/AppContext.h"
#include "platform/Shell.h"
#include "shell/FMensagemErro.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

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

} // namespace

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
    TratarMensagem(mensagemDe(error));
}

void TTratamentoErro::TratarMensagem(const QString &original)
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
        if (conexaoPerdida) {
            MostrarErro(MensagemConexaoPerdida);
            if (encerrarPrograma())
                encerrarPrograma()();
            else
                Aplicacao::terminar(1);
        }
        MostrarErro(texto);
    } catch (...) {
    }
}

void TTratamentoErroModuloAtual::TratarMensagemModulo(QString &mensagem)
{
    Q_UNUSED(mensagem)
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

void Focar(QWidget *controle)
{
    if (!controle)
        return;
    if (QWidget *proxy = controle->focusProxy())
        controle = proxy;
    if (!controle->isVisible() || !controle->isEnabled() || controle->focusPolicy() == Qt::NoFocus)
        return;
    controle->setFocus();
    if (auto *linha = qobject_cast<QLineEdit *>(controle)) {
        linha->deselect();
        linha->end(false);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(controle)) {
        QTextCursor cursor = memo->textCursor();
        cursor.movePosition(QTextCursor::End);
        memo->setTextCursor(cursor);
    } else if (auto *rico = qobject_cast<QTextEdit *>(controle)) {
        QTextCursor cursor = rico->textCursor();
        cursor.movePosition(QTextCursor::End);
        rico->setTextCursor(cursor);
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(controle)) {
        if (QLineEdit *edit = spin->findChild<QLineEdit *>()) {
            edit->deselect();
            edit->end(false);
        }
    }
}

QString PastaPrograma()
{
    return platform::AppContext::programFolder();
}

int Executar(const QString &arquivo, const QString &parametros, const QString &pasta, int modoExibicao)
{
    return platform::Shell::executar(arquivo, parametros, pasta, modoExibicao);
}
