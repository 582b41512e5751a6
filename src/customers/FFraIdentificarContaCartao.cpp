#include "customers/FFraIdentificarContaCartao.h"

#include "Comum/Excecoes.h"
#include "customers/DCartaoRotativo.h"
#include "customers/DCliente.h"
#include "customers/DConta.h"
#include "customers/FraDBImage.h"
#include "db/DataSet.h"
#include "db/DataSource.h"
#include "widgets/DbEdit.h"
#include "widgets/DbMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <exception>

namespace {

const QColor CorAtivo(0, 128, 128);
const QColor CorInativo(Qt::red);

} // namespace

TFraIdentificarContaCartao::TFraIdentificarContaCartao(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FraIdentificarContaCartao"));

    lblPesquisa = new QLabel(QStringLiteral("Número do cartão ou nome do cliente"), this);
    lblPesquisa->setObjectName(QStringLiteral("lblPesquisa"));
    edtPesquisa = new QLineEdit(this);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    edtPesquisa->setMaxLength(80);
    QFont grande = edtPesquisa->font();
    grande.setPointSizeF(grande.pointSizeF() * 1.3);
    edtPesquisa->setFont(grande);
    lblPesquisa->setBuddy(edtPesquisa);
    edtPesquisa->installEventFilter(this);

    GroupBoxDadosConta = new QGroupBox(QStringLiteral("Dados da conta"), this);
    GroupBoxDadosConta->setObjectName(QStringLiteral("GroupBoxDadosConta"));
    FraFoto = new TFraDBImage(GroupBoxDadosConta);
    FraFoto->setObjectName(QStringLiteral("FraFoto"));

    auto *dados = new QGridLayout;
    auto caixa = [this, dados](const char *campo, const QString &legenda, int linha, int coluna,
                               int largura) {
        auto *e = new widgets::DbEdit(GroupBoxDadosConta);
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(campo));
        e->setDataReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        auto *rotulo = new QLabel(legenda, GroupBoxDadosConta);
        rotulo->setBuddy(e);
        dados->addWidget(rotulo, linha, coluna, 1, largura);
        dados->addWidget(e, linha + 1, coluna, 1, largura);
        return e;
    };
    edtNumeroCartaoUtilizado = caixa("NumeroCartaoUtilizado", QStringLiteral("Número do cartão"), 0, 0, 1);
    edtContaDescricao = caixa("ContaDescricao", QStringLiteral("Descrição da conta"), 0, 1, 2);
    edtSaldoAtual = caixa("SaldoAtual", QStringLiteral("Saldo atual no cartão"), 2, 0, 1);
    edtValorRestante =
        caixa("ValorLimiteConsumoDiarioRestante", QStringLiteral("Saldo atual para consumo diário"), 2, 1, 1);
    edtStAtivo = caixa("StAtivo", QStringLiteral("Ativo?"), 2, 2, 1);
    for (widgets::DbEdit *e : {edtSaldoAtual, edtValorRestante})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtStAtivo->setMaximumWidth(70);
    QFont negrito = edtStAtivo->font();
    negrito.setBold(true);
    edtStAtivo->setFont(negrito);

    memObservacoes = new widgets::DbMemo(GroupBoxDadosConta);
    memObservacoes->setObjectName(QStringLiteral("memObservacoes"));
    memObservacoes->setFrameShape(QFrame::NoFrame);
    memObservacoes->setReadOnly(true);
    memObservacoes->setFocusPolicy(Qt::NoFocus);
    memObservacoes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memObservacoes->setFixedHeight(memObservacoes->fontMetrics().lineSpacing() * 3 + 8);
    auto *lblObservacoes = new QLabel(QStringLiteral("Observações"), GroupBoxDadosConta);
    dados->addWidget(lblObservacoes, 4, 0, 1, 3);
    dados->addWidget(memObservacoes, 5, 0, 1, 3);
    dados->setColumnStretch(1, 1);
    // The plain-text layout measures the document in lines.
    connect(memObservacoes->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, &TFraIdentificarContaCartao::ajustarObservacoes);

    auto *linhaConta = new QHBoxLayout(GroupBoxDadosConta);
    linhaConta->addWidget(FraFoto, 0, Qt::AlignTop);
    linhaConta->addLayout(dados, 1);

    auto *pagina = new QVBoxLayout(this);
    pagina->setContentsMargins(0, 0, 0, 0);
    pagina->addWidget(lblPesquisa);
    pagina->addWidget(edtPesquisa);
    pagina->addWidget(GroupBoxDadosConta);
}

TFraIdentificarContaCartao::~TFraIdentificarContaCartao()
{
    // The modules are children of the frame and go after its widgets: unhook the widgets first.
    if (dsIdentificarConta) {
        disconnect(dsIdentificarConta, nullptr, this, nullptr);
        disconnect(dsIdentificarConta, nullptr, FraFoto, nullptr);
    }
    if (DmConta)
        disconnect(DmConta->dtsIdentificarConta, nullptr, FraFoto, nullptr);
    disconnect(memObservacoes->document()->documentLayout(), nullptr, this, nullptr);
}

void TFraIdentificarContaCartao::Iniciar_DataModules()
{
    if (m_iniciado)
        return;
    DmConta = new TDmConta(this);
    DmCliente = new TDmCliente(this);
    DmCliente->SomenteClientesCadastrados = true;
    DmCartaoRotativo = new TDmCartaoRotativo(this);
    dsIdentificarConta = new db::DataSource(DmConta->dtsIdentificarConta, this);
    for (widgets::DbEdit *e :
         {edtNumeroCartaoUtilizado, edtContaDescricao, edtSaldoAtual, edtValorRestante, edtStAtivo})
        e->bind(dsIdentificarConta, e->objectName().mid(3));
    memObservacoes->bind(dsIdentificarConta, QStringLiteral("Cliente_Observacoes"));
    memObservacoes->setDataReadOnly(true);
    FraFoto->Configurar(dsIdentificarConta, DmConta->dtsIdentificarConta->fieldByName(QStringLiteral("Foto")),
                        nullptr, 105, 85, QStringLiteral("ContaDescricao"), QStringLiteral("IdConta"));
    FraFoto->DefinirSomenteLeitura(true);
    // The colour follows every result shown, whichever way it was found.
    connect(dsIdentificarConta, &db::DataSource::stateChanged, this,
            &TFraIdentificarContaCartao::colorirAtivo);
    connect(dsIdentificarConta, &db::DataSource::scrolled, this, &TFraIdentificarContaCartao::colorirAtivo);
    m_iniciado = true;
    colorirAtivo();
}

void TFraIdentificarContaCartao::Preparar()
{
    if (!m_iniciado)
        throw Exception(
            QStringLiteral("É necessário utilizar o método Iniciar_DataModules antes de preparar o ") +
            objectName() + QStringLiteral("."));
    edtPesquisa->setFocus();
}

void TFraIdentificarContaCartao::Identificar()
{
    if (!m_iniciado)
        Preparar();
    const QString texto = edtPesquisa->text().trimmed();
    edtPesquisa->setText(texto);
    if (texto.isEmpty())
        return;
    bool numerico = false;
    const int numero = texto.toInt(&numerico);
    bool identificado = false;
    if (numerico) {
        try {
            IdentificarPorNumero(numero);
            identificado = true;
        } catch (const std::exception &) {
            // Any failure of the card path makes it a name.
        }
    }
    try {
        if (!identificado)
            IdentificarPorNome(texto);
    } catch (...) {
        edtPesquisa->clear();
        edtPesquisa->setFocus();
        throw;
    }
    edtPesquisa->clear();
    edtPesquisa->setFocus();
    emit Identificacao();
}

void TFraIdentificarContaCartao::IdentificarPorNumero(int numero)
{
    m_ultimoNumero = numero;
    identificarNumero(numero);
    // The rotating-card lookup tells the screens whether the number reached a linked rotating card;
    // a permanent card of the same number wins on the server, and then the lookup stays closed.
    db::DataSet *pesquisa = DmCartaoRotativo->dtsPesquisa;
    pesquisa->close();
    db::DataSet *conta = DmConta->dtsIdentificarConta;
    if (conta->isActive() && !conta->isEmpty() &&
        conta->fieldByName(QStringLiteral("StAtendenteDeveReterCartaoRotativo"))->asBoolean()) {
        DmCartaoRotativo->PesquisarPorNumero(QString::number(numero));
        pesquisa->open();
    }
}

void TFraIdentificarContaCartao::IdentificarPorNome(const QString &texto)
{
    m_ultimoNumero = -1;
    DmCartaoRotativo->dtsPesquisa->close();
    db::DataSet *pesquisa = DmCliente->dtsPesquisa;
    pesquisa->close();
    DmCliente->PesquisarPorTexto(texto, false, false);
    pesquisa->open();
    if (pesquisa->recordCount() != 1) {
        if (DmCliente->Pesquisar(texto) != 1)
            return;
    }
    // A customer without a permanent card is identified with the number 0 (the screens refuse it).
    identificarNumero(pesquisa->fieldByName(QStringLiteral("NumeroCartaoPermanente"))->asInteger());
}

void TFraIdentificarContaCartao::identificarNumero(int numero)
{
    db::DataSet *conta = DmConta->dtsIdentificarConta;
    conta->close();
    DmConta->PrepararIdentificacao(numero);
    conta->open();
}

void TFraIdentificarContaCartao::Reiniciar()
{
    if (!m_iniciado)
        return;
    DmConta->dtsIdentificarConta->close();
    DmCartaoRotativo->dtsPesquisa->close();
    edtPesquisa->clear();
    m_ultimoNumero = -1;
}

db::DataSet *TFraIdentificarContaCartao::dtsIdentificarConta() const
{
    return DmConta ? DmConta->dtsIdentificarConta : nullptr;
}

bool TFraIdentificarContaCartao::Identificado() const
{
    const db::DataSet *conta = dtsIdentificarConta();
    return conta && conta->isActive() && !conta->isEmpty() && IdConta() > 0;
}

namespace {

const db::Field *campoResultado(const db::DataSet *conta, const char *nome)
{
    if (!conta || !conta->isActive() || conta->isEmpty())
        return nullptr;
    return conta->fieldByName(QString::fromLatin1(nome));
}

} // namespace

int TFraIdentificarContaCartao::IdConta() const
{
    const db::Field *f = campoResultado(dtsIdentificarConta(), "IdConta");
    return f ? f->asInteger() : 0;
}

int TFraIdentificarContaCartao::IdCliente() const
{
    const db::Field *f = campoResultado(dtsIdentificarConta(), "IdCliente");
    return f ? f->asInteger() : 0;
}

int TFraIdentificarContaCartao::NumeroCartaoUtilizado() const
{
    const db::Field *f = campoResultado(dtsIdentificarConta(), "NumeroCartaoUtilizado");
    return f ? f->asInteger() : 0;
}

QString TFraIdentificarContaCartao::ContaDescricao() const
{
    const db::Field *f = campoResultado(dtsIdentificarConta(), "ContaDescricao");
    return f ? f->asString() : QString();
}

bool TFraIdentificarContaCartao::ClienteAtivo() const
{
    const db::Field *f = campoResultado(dtsIdentificarConta(), "StAtivo");
    if (!f || IdCliente() <= 0)
        return true;
    return f->asString() == QLatin1String("Sim");
}

bool TFraIdentificarContaCartao::CartaoRotativoVinculadoACliente() const
{
    if (!DmCartaoRotativo)
        return false;
    const db::DataSet *pesquisa = DmCartaoRotativo->dtsPesquisa;
    return pesquisa->isActive() && !pesquisa->isEmpty() &&
           pesquisa->fieldByName(QStringLiteral("IdClienteVinculado"))->asInteger() > 0;
}

void TFraIdentificarContaCartao::DefinirLegenda(const QString &legenda)
{
    lblPesquisa->setText(legenda);
}

void TFraIdentificarContaCartao::colorirAtivo()
{
    const db::Field *f = campoResultado(dtsIdentificarConta(), "StAtivo");
    QPalette p = edtStAtivo->palette();
    p.setColor(QPalette::Text, f && f->asString() != QLatin1String("Sim") ? CorInativo : CorAtivo);
    edtStAtivo->setPalette(p);
}

void TFraIdentificarContaCartao::ajustarObservacoes()
{
    // Up to three lines fit the box; past that the scroll bar shows.
    const qreal linhas = memObservacoes->document()->documentLayout()->documentSize().height();
    memObservacoes->setVerticalScrollBarPolicy(linhas > 3 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

bool TFraIdentificarContaCartao::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtPesquisa && event->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        const bool tab =
            tecla->key() == Qt::Key_Tab && m_identificarComTab && !edtPesquisa->text().trimmed().isEmpty();
        if (enter || tab) {
            Identificar();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
