/*
 * A check-list search dialog. Carregar runs the SQL text on dtsExecutar and needs at least two
 * columns; CriarLista turns each row into a checkable item, the first column giving the key and
 * the second the caption, and ticks the keys found in ResultadoAnterior. m_itens keeps one TTipo
 * per list row at the same index. Selecionar builds m_resultado as "( keys ) ### captions",
 * quoting non-numeric keys, and accepts. Executar loads, runs the dialog through DialogService and
 * maps the result to mrOk or mrCancel.
 */
#include "framework/FPesquisaGenerica.h"

#include "Comum/Excecoes.h"
#include "Comum/PFuncoes.h"
#include "db/DataSet.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

db::Connection *conexaoPrograma()
{
    // Without a default connection module the data set gets a null connection.
    T_DmModeloConexao *dm = T_DmModeloConexao::Padrao();
    return dm ? dm->Conexao : nullptr;
}

} // namespace

TFrmPesquisaGenerica::TFrmPesquisaGenerica(QWidget *parent, db::Connection *conexao) : T_FrmModelo(parent)
{
    setObjectName(QStringLiteral("FrmPesquisaGenerica"));
    setWindowTitle(QStringLiteral("Pesquisa"));
    // The position is not kept; showEvent centres the window on every show.
    PersistirPosicao = false;

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("TabSheetPesquisar"));
    PageControl->addTab(pagina, QStringLiteral("Pesquisar"));

    CheckListBox = new QListWidget(pagina);
    CheckListBox->setObjectName(QStringLiteral("CheckListBox"));
    CheckListBox->setUniformItemSizes(true);
    btnSelecionar = new QPushButton(QStringLiteral("&Selecionar"), pagina);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    BitBtn1 = new QPushButton(QStringLiteral("&Cancelar"), pagina);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    SpeedButton2 = new QPushButton(QStringLiteral("Marcar todos"), pagina);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton1 = new QPushButton(QStringLiteral("Desmarcar todos"), pagina);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    // No button reacts to Enter on its own; TeclaPressionada sends Enter to "&Selecionar".
    for (QPushButton *b : {btnSelecionar, BitBtn1, SpeedButton2, SpeedButton1})
        b->setAutoDefault(false);
    auto *dica =
        new QLabel(QStringLiteral("Para marcar e desmarcar os itens utilize\na barra de espaço"), pagina);
    dica->setObjectName(QStringLiteral("LabelDica"));

    auto *lateral = new QVBoxLayout;
    lateral->addWidget(btnSelecionar);
    lateral->addWidget(BitBtn1);
    lateral->addSpacing(12);
    lateral->addWidget(SpeedButton2);
    lateral->addWidget(SpeedButton1);
    lateral->addStretch(1);
    auto *linha = new QHBoxLayout;
    linha->addWidget(CheckListBox, 1);
    linha->addLayout(lateral);
    auto *conteudo = new QVBoxLayout(pagina);
    conteudo->addLayout(linha, 1);
    conteudo->addWidget(dica);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(PageControl);
    resize(375, 238);

    dtsExecutar = new db::DataSet(conexao ? conexao : conexaoPrograma(), this);
    dtsExecutar->setObjectName(QStringLiteral("dtsExecutar"));

    connect(btnSelecionar, &QPushButton::clicked, this, &TFrmPesquisaGenerica::Selecionar);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { MarcarTodos(true); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { MarcarTodos(false); });
}

TFrmPesquisaGenerica::~TFrmPesquisaGenerica() = default;

void TFrmPesquisaGenerica::Carregar()
{
    try {
        // Closed first so a changed SQL text is opened afresh.
        dtsExecutar->close();
        dtsExecutar->setSql(SQL);
        dtsExecutar->open();
        if (dtsExecutar->fieldCount() < 2)
            throw Exception(
                QStringLiteral("Não é possível criar lista com mais de dois campo definido no select."));
    } catch (const std::exception &e) {
        dtsExecutar->close();
        throw Exception(QStringLiteral("Erro na instrução SQL: \r\n") + QString::fromUtf8(e.what()));
    }
    setWindowTitle(QStringLiteral("Pesquisa"));
    CriarLista(dtsExecutar, 0, 1);
}

void TFrmPesquisaGenerica::CriarLista(db::DataSet *dataSet, int campoIdentificador, int campoDescricao)
{
    m_itens.clear();
    CheckListBox->clear();
    const db::Field *id = dataSet->field(campoIdentificador);
    const db::Field *descricao = dataSet->field(campoDescricao);
    // The previous identifiers, consumed in the rows' order.
    QString anterior = ResultadoAnterior.mid(1, qMax(0, ResultadoAnterior.size() - 2)).trimmed();
    if (!anterior.isEmpty())
        anterior += QLatin1Char(',');
    qsizetype posicao = 0;
    for (int linha = 0; linha < dataSet->recordCount(); ++linha) {
        TTipo item;
        item.Valor = dataSet->valueAt(linha, id->index());
        item.Descricao = dataSet->displayTextAt(linha, descricao->index());
        // Non-numeric key types are quoted when the result is built.
        item.Texto = !db::isNumericType(id->dataType());
        m_itens.append(item);
        auto *entrada = new QListWidgetItem(item.Descricao, CheckListBox);
        entrada->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        bool marcado = false;
        // Keys are matched in order: each row is compared only with the next unmatched key, so
        // with keys "1, 3," row 1 ticks and moves posicao past it, and row 3 then compares with
        // "3".
        const qsizetype virgula = anterior.indexOf(QLatin1Char(','), posicao);
        if (virgula >= 0) {
            const QString atual = anterior.mid(posicao, virgula - posicao).trimmed();
            if (id->plainText(item.Valor) == atual) {
                marcado = true;
                posicao = virgula + 1;
            }
        }
        entrada->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    }
    // The first row is current, so the space bar ticks it at once.
    if (CheckListBox->count() > 0)
        CheckListBox->setCurrentRow(0);
}

void TFrmPesquisaGenerica::MarcarTodos(bool marcar)
{
    for (int i = 0; i < CheckListBox->count(); ++i)
        CheckListBox->item(i)->setCheckState(marcar ? Qt::Checked : Qt::Unchecked);
}

void TFrmPesquisaGenerica::Selecionar()
{
    QStringList identificadores;
    QStringList descricoes;
    // Bounded by both counts, so the list and m_itens are read at the same index.
    for (int i = 0; i < CheckListBox->count() && i < m_itens.size(); ++i) {
        if (CheckListBox->item(i)->checkState() != Qt::Checked)
            continue;
        const TTipo &item = m_itens.at(i);
        identificadores << (item.Texto ? QuotedStr(item.Valor.toString()) : item.Valor.toString());
        descricoes << item.Descricao;
    }
    // With nothing ticked the dialog warns and stays open.
    if (identificadores.isEmpty()) {
        DialogService::mensagem(QStringLiteral("Selecione ao menos um item."), QStringLiteral("ATENÇÃO"),
                                TipoMensagem::Aviso);
        return;
    }
    QString frase = descricoes.join(QStringLiteral(", "));
    // The last ", " becomes " e ": captions A, B, C give "A, B e C"; one caption is left as it is.
    const qsizetype ultima = frase.lastIndexOf(QStringLiteral(", "));
    if (descricoes.size() > 1 && ultima >= 0)
        frase.replace(ultima, 2, QStringLiteral(" e "));
    m_resultado =
        QStringLiteral("( ") + identificadores.join(QStringLiteral(", ")) + QStringLiteral(" ) ### ") + frase;
    accept();
}

int TFrmPesquisaGenerica::Executar()
{
    Carregar();
    DialogRequest pedido;
    for (const TTipo &item : std::as_const(m_itens))
        pedido.items << item.Descricao;
    pedido.buttons = {btnSelecionar->text(), BitBtn1->text()};
    // Index 1 is "&Cancelar" in the button list above.
    pedido.cancelButton = 1;
    // Only the window's own selection accepts it.
    return DialogService::executarJanela(this, pedido) == QDialog::Accepted ? mrOk : mrCancel;
}

bool TFrmPesquisaGenerica::TeclaPressionada(QKeyEvent *evento)
{
    // Enter selects only while "&Selecionar" is enabled; other keys go to the base handling.
    if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) && btnSelecionar->isEnabled()) {
        btnSelecionar->click();
        return true;
    }
    return T_FrmModelo::TeclaPressionada(evento);
}

void TFrmPesquisaGenerica::showEvent(QShowEvent *event)
{
    // Centred on the window's screen, or the primary one when it has none, before the base show
    // runs.
    if (const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    T_FrmModelo::showEvent(event);
}
