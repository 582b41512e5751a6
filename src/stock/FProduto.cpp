/*
 * The product/material registration window builds its own TDmProduto and TDmProdutoEstoque and
 * binds their datasets through dsProduto and dsProdutoEstoque. It has three pages: a product page
 * and a material page that edit the same `dts` fields, and a stock page. Only one of the first two
 * is visible, chosen by ContextoEstoque::ModuloMaterial. The stock page lists the current
 * product's stock rows and edits only the minimum. Before saving, the product and material
 * toolbars call confirmarGravacao, which may ask to generate a code. The stock rows are reloaded
 * when the stock page is shown or when its toolbar steps through the search. AtualizarControles
 * follows dsProduto to enable fields by product type and to set the title.
 */
#include "stock/FProduto.h"

#include "Comum/PFuncoes.h"
#include "db/DataSource.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"
#include "framework/FModeloCadastroToolbar.h"
#include "framework/FraDBEditLookup.h"
#include "framework/UDominio.h"
#include "stock/DFornecedor.h"
#include "stock/DProduto.h"
#include "stock/DProdutoEstoque.h"
#include "stock/DProdutoGrupo.h"
#include "stock/UContextoEstoque.h"
#include "widgets/Controles.h"
#include "widgets/DbCheckBox.h"
#include "widgets/DbComboBox.h"
#include "widgets/DbEdit.h"
#include "widgets/DbGrid.h"
#include "widgets/DbMemo.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

const QString TFrmProduto::NomeTabProduto = QStringLiteral("TabProduto");
const QString TFrmProduto::NomeTabMaterial = QStringLiteral("TabMaterial");
const QString TFrmProduto::NomeTabEstoque = QStringLiteral("TabEstoque");

// While this static hook is empty, the constructor skips the F7-Receita permission and
// abrirReceita returns without doing anything.
std::function<void(QWidget *, int, const QString &, const QString &)> TFrmProduto::AbrirReceita;

namespace {

// The label is linked as buddy to the control it names.
QLabel *rotulo(const QString &texto, const char *nome, QWidget *buddy, QWidget *pai)
{
    auto *l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setBuddy(buddy);
    return l;
}

// The helper returns the same pointer it received, so creating and naming a widget fit in one
// expression.
template <typename W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// Reads a field as text by its Latin-1 name.
QString campo(const db::DataSet *d, const char *nome)
{
    return d->fieldByName(QString::fromLatin1(nome))->asString();
}

} // namespace

TFrmProduto::TFrmProduto(QObject *dono) : T_FrmModeloCadastro(qobject_cast<QWidget *>(dono))
{
    // The module flag is read first because Legenda, the page visibility and the stock labels all
    // depend on it.
    m_material = ContextoEstoque::ModuloMaterial();
    setObjectName(QStringLiteral("FrmProduto"));
    setWindowTitle(Legenda());
    resize(860, 560);

    // The modules and data sources must exist before the pages are built, because every data-aware
    // widget receives dsProduto or dsProdutoEstoque in its constructor.
    DmProduto = new TDmProduto(this);
    DmProdutoEstoque = new TDmProdutoEstoque(this);
    dsProduto = nomeado(new db::DataSource(DmProduto->dts, this), "dsProduto");
    dsProdutoEstoque = nomeado(new db::DataSource(DmProdutoEstoque->dts, this), "dsProdutoEstoque");

    // The page builders create the toolbars and edit fields, which the Inicializar calls below
    // need, so the pages must be added first.
    PageControlCadastro->addTab(criarPaginaProduto(), QStringLiteral("Produto"));
    PageControlCadastro->addTab(criarPaginaMaterial(), QStringLiteral("Material"));
    PageControlCadastro->addTab(criarPaginaEstoque(), QStringLiteral("Estoque"));

    ToolbarProduto->Inicializar(Funcionalidade, DmProduto->dts, edtCodigoProduto);
    ToolbarMaterial->Inicializar(Funcionalidade, DmProduto->dts, edtCodigoMaterial);
    ToolbarEstoque->Inicializar(Funcionalidade, DmProdutoEstoque->dts, edtQtdeEstoqueMinimo);
    // Only the product and material toolbars get search navigation and the product audit.
    for (T_FrmModeloCadastroToolbar *t : {ToolbarProduto, ToolbarMaterial}) {
        t->actLocalizar->setVisible(true);
        t->actLocalizarPesquisaAnterior->setVisible(true);
        t->actLocalizarPesquisaProximo->setVisible(true);
        t->actAuditoria->setVisible(true);
        connect(t->actAuditoria, &QAction::triggered, this, &TFrmProduto::auditoriaProduto);
    }
    ToolbarProduto->actCustom1->setText(QStringLiteral("F7-Receita"));
    // The recipe permission is set only when the hook exists. The action itself is still
    // connected, and abrirReceita checks the hook again.
    if (AbrirReceita)
        ToolbarProduto->DefinirPermissaoCustom(1, FuncionalidadeReceita, 1);
    connect(ToolbarProduto->actCustom1, &QAction::triggered, this, &TFrmProduto::abrirReceita);
    // Each hook returns false when the user declines a question in confirmarGravacao; the flag
    // selects the product-page rules.
    ToolbarProduto->AntesGravar = [this] { return confirmarGravacao(true); };
    ToolbarMaterial->AntesGravar = [this] { return confirmarGravacao(false); };

    // The stock rows come from the server: only the minimum is edited.
    ToolbarEstoque->actDataSetInsert->setVisible(false);
    ToolbarEstoque->actDataSetDelete->setVisible(false);
    ToolbarEstoque->actCustom1->setText(QStringLiteral("Anterior"));
    ToolbarEstoque->actCustom2->setText(QStringLiteral("Próximo"));
    ToolbarEstoque->DefinirPermissaoCustom(1, -1, 0);
    ToolbarEstoque->DefinirPermissaoCustom(2, -1, 0);
    ToolbarEstoque->actAuditoria->setVisible(true);
    // "Anterior" and "Próximo" move `dts` through the product search results, then reload the
    // stock rows for the new product.
    connect(ToolbarEstoque->actCustom1, &QAction::triggered, this, [this] { passoPesquisa(false); });
    connect(ToolbarEstoque->actCustom2, &QAction::triggered, this, [this] { passoPesquisa(true); });
    connect(ToolbarEstoque->actAuditoria, &QAction::triggered, this, &TFrmProduto::auditoriaEstoque);
    // The minimum is the only editable stock field, so the edit action gives it focus.
    connect(ToolbarEstoque->actDataSetEdit, &QAction::triggered, this,
            [this] { edtQtdeEstoqueMinimo->setFocus(); });

    // By module: the product page in sales, the material page elsewhere.
    PageControlCadastro->setTabVisible(PageControlCadastro->indexOf(TabProduto), !m_material);
    PageControlCadastro->setTabVisible(PageControlCadastro->indexOf(TabMaterial), m_material);
    // The stock page labels the name by module and hides the product type outside the sales
    // module.
    lblNomeEstoque->setText(m_material ? QStringLiteral("Nome do material")
                                       : QStringLiteral("Nome do produto"));
    lblTipoEstoque->setVisible(!m_material);
    edtTipoEstoque->setVisible(!m_material);

    // All three data source signals lead to AtualizarControles, so field state and title follow
    // every change of state, value or record.
    connect(dsProduto, &db::DataSource::stateChanged, this, &TFrmProduto::AtualizarControles);
    // The changed field is ignored, and every control is recomputed.
    connect(dsProduto, &db::DataSource::dataChanged, this, [this](db::Field *) { AtualizarControles(); });
    connect(dsProduto, &db::DataSource::scrolled, this, &TFrmProduto::AtualizarControles);

    // Key 0 opens `dts` empty, so its fields exist before Criar and AtualizarControles read them.
    DmProduto->FiltrarPorId(0);
    DmProduto->dts->open();
    Criar();
    AtualizarControles();
}

TFrmProduto::~TFrmProduto()
{
    // The datasets close while the window goes: nothing of it is left to update.
    disconnect(dsProduto, nullptr, this, nullptr);
}

// Gives "Cadastro de material" or "Cadastro de produto"; AtualizarControles appends the product
// name to it.
QString TFrmProduto::Legenda() const
{
    return QStringLiteral("Cadastro de ") +
           (m_material ? QStringLiteral("material") : QStringLiteral("produto"));
}

// Every widget here writes to the same `dts` fields that the material page uses, so both pages
// always show the same record.
QWidget *TFrmProduto::criarPaginaProduto()
{
    TabProduto = nomeado(new QWidget, "TabProduto");
    ToolbarProduto = nomeado(new T_FrmModeloCadastroToolbar(TabProduto), "ToolbarProduto");
    auto *dados = nomeado(new QGroupBox(TabProduto), "GroupBoxProduto");

    edtCodigoProduto =
        nomeado(new widgets::DbEdit(dsProduto, QStringLiteral("CodigoProduto"), dados), "edtCodigoProduto");
    edtCodigoProduto->setFixedWidth(140);
    edtNomeProduto =
        nomeado(new widgets::DbEdit(dsProduto, QStringLiteral("NomeProduto"), dados), "edtNomeProduto");
    cbxTipoProduto =
        nomeado(new widgets::DbComboBox(dsProduto, QStringLiteral("TipoProduto"), dados), "cbxTipoProduto");
    // The items are filled before refresh, so the current TipoProduto value can be matched to an
    // item.
    TValtDominio_ProdutoTipo::Instancia().PreencherComboBox(cbxTipoProduto);
    cbxTipoProduto->refresh();
    edtValorPrecoVenda = nomeado(new widgets::DbEdit(dsProduto, QStringLiteral("ValorPrecoVenda"), dados),
                                 "edtValorPrecoVenda");
    edtValorPrecoVenda->setFixedWidth(120);
    edtDescricaoUnidade = nomeado(new widgets::DbEdit(dsProduto, QStringLiteral("DescricaoUnidade"), dados),
                                  "edtDescricaoUnidade");
    FraProdutoGrupo = nomeado(new TFraDBEditLookup(dados), "FraProdutoGrupo");
    FraFornecedor = nomeado(new TFraDBEditLookup(dados), "FraFornecedor");
    chkStAtivo = nomeado(
        new widgets::DbCheckBox(QStringLiteral("Ativo?"), dsProduto, QStringLiteral("StAtivo"), dados),
        "chkStAtivo");
    chkStProdutoRefeicao =
        nomeado(new widgets::DbCheckBox(QStringLiteral("Produto tipo refeição?"), dsProduto,
                                        QStringLiteral("StProdutoRefeicao"), dados),
                "chkStProdutoRefeicao");
    chkStExibirAutoAtendimento =
        nomeado(new widgets::DbCheckBox(QStringLiteral("Exibir no autoatendimento"), dsProduto,
                                        QStringLiteral("StExibirAutoAtendimento"), dados),
                "chkStExibirAutoAtendimento");
    memDescricaoPreparoReceita =
        nomeado(new widgets::DbMemo(dsProduto, QStringLiteral("DescricaoPreparoReceita"), dados),
                "memDescricaoPreparoReceita");

    auto *g = new QGridLayout(dados);
    g->addWidget(rotulo(QStringLiteral("Código"), "lblCodigoProduto", edtCodigoProduto, dados), 0, 0);
    g->addWidget(rotulo(QStringLiteral("Nome do produto"), "lblNomeProduto", edtNomeProduto, dados), 0, 1, 1,
                 2);
    g->addWidget(edtCodigoProduto, 1, 0);
    g->addWidget(edtNomeProduto, 1, 1, 1, 2);
    g->addWidget(rotulo(QStringLiteral("Tipo do produto"), "lblTipoProduto", cbxTipoProduto, dados), 2, 0);
    g->addWidget(rotulo(QStringLiteral("Preço de venda"), "lblValorPrecoVenda", edtValorPrecoVenda, dados), 2,
                 1);
    g->addWidget(rotulo(QStringLiteral("Unidade"), "lblDescricaoUnidade", edtDescricaoUnidade, dados), 2, 2);
    g->addWidget(cbxTipoProduto, 3, 0);
    g->addWidget(edtValorPrecoVenda, 3, 1);
    g->addWidget(edtDescricaoUnidade, 3, 2);
    FraProdutoGrupo->LabelDescricaoCampo->setText(QStringLiteral("Grupo do produto"));
    FraFornecedor->LabelDescricaoCampo->setText(QStringLiteral("Fornecedor"));
    g->addWidget(FraProdutoGrupo, 4, 0, 2, 2);
    g->addWidget(FraFornecedor, 4, 2, 2, 1);
    auto *marcas = new QHBoxLayout;
    marcas->addWidget(chkStAtivo);
    marcas->addWidget(chkStProdutoRefeicao);
    marcas->addWidget(chkStExibirAutoAtendimento);
    marcas->addStretch(1);
    g->addLayout(marcas, 6, 0, 1, 3);
    g->addWidget(rotulo(QStringLiteral("Descrição do preparo da receita"), "lblDescricaoPreparoReceita",
                        memDescricaoPreparoReceita, dados),
                 7, 0, 1, 3);
    g->addWidget(memDescricaoPreparoReceita, 8, 0, 1, 3);
    // Column 2 and the memo row take the extra space when the window grows.
    g->setColumnStretch(2, 1);
    g->setRowStretch(8, 1);

    auto *pagina = new QVBoxLayout(TabProduto);
    pagina->addWidget(ToolbarProduto);
    pagina->addWidget(dados, 1);

    db::DataSet *d = DmProduto->dts;
    // The lookups write the key field and show the name field. The module class is passed through
    // its staticMetaObject, and dsProduto ties them to the editing state.
    FraProdutoGrupo->Vincular(d->fieldByName(QStringLiteral("IdProdutoGrupo")),
                              d->fieldByName(QStringLiteral("NomeProdutoGrupo")), nullptr, nullptr, nullptr,
                              &TDmProdutoGrupo::staticMetaObject, dsProduto);
    FraFornecedor->Vincular(d->fieldByName(QStringLiteral("IdFornecedor")),
                            d->fieldByName(QStringLiteral("NomeFornecedor")), nullptr, nullptr, nullptr,
                            &TDmFornecedor::staticMetaObject, dsProduto);
    // The duplicate-name check runs when the user leaves the name field.
    connect(edtNomeProduto, &QLineEdit::editingFinished, this, [this] { verificarNomeDuplicado(true); });
    return TabProduto;
}

// The material page reuses the product fields under other captions: ValorPrecoVenda appears as
// "Valor" and DescricaoPreparoReceita as "Comentários". It has no type, meal or kiosk controls, so
// the type rules in AtualizarControles affect only the product page.
QWidget *TFrmProduto::criarPaginaMaterial()
{
    TabMaterial = nomeado(new QWidget, "TabMaterial");
    ToolbarMaterial = nomeado(new T_FrmModeloCadastroToolbar(TabMaterial), "ToolbarMaterial");
    auto *dados = nomeado(new QGroupBox(TabMaterial), "GroupBoxMaterial");

    edtCodigoMaterial =
        nomeado(new widgets::DbEdit(dsProduto, QStringLiteral("CodigoProduto"), dados), "edtCodigoMaterial");
    edtCodigoMaterial->setFixedWidth(140);
    edtNomeMaterial =
        nomeado(new widgets::DbEdit(dsProduto, QStringLiteral("NomeProduto"), dados), "edtNomeMaterial");
    edtValorMaterial =
        nomeado(new widgets::DbEdit(dsProduto, QStringLiteral("ValorPrecoVenda"), dados), "edtValorMaterial");
    edtValorMaterial->setFixedWidth(120);
    edtUnidadeMaterial = nomeado(new widgets::DbEdit(dsProduto, QStringLiteral("DescricaoUnidade"), dados),
                                 "edtUnidadeMaterial");
    FraMaterialGrupo = nomeado(new TFraDBEditLookup(dados), "FraMaterialGrupo");
    FraMaterialFornecedor = nomeado(new TFraDBEditLookup(dados), "FraMaterialFornecedor");
    chkMaterialAtivo = nomeado(
        new widgets::DbCheckBox(QStringLiteral("Ativo?"), dsProduto, QStringLiteral("StAtivo"), dados),
        "chkMaterialAtivo");
    memComentarios = nomeado(new widgets::DbMemo(dsProduto, QStringLiteral("DescricaoPreparoReceita"), dados),
                             "memComentarios");

    auto *g = new QGridLayout(dados);
    g->addWidget(rotulo(QStringLiteral("Código"), "lblCodigoMaterial", edtCodigoMaterial, dados), 0, 0);
    g->addWidget(rotulo(QStringLiteral("Nome do material"), "lblNomeMaterial", edtNomeMaterial, dados), 0, 1,
                 1, 2);
    g->addWidget(edtCodigoMaterial, 1, 0);
    g->addWidget(edtNomeMaterial, 1, 1, 1, 2);
    g->addWidget(rotulo(QStringLiteral("Valor"), "lblValorMaterial", edtValorMaterial, dados), 2, 0);
    g->addWidget(rotulo(QStringLiteral("Unidade de medida"), "lblUnidadeMaterial", edtUnidadeMaterial, dados),
                 2, 1);
    g->addWidget(edtValorMaterial, 3, 0);
    g->addWidget(edtUnidadeMaterial, 3, 1);
    g->addWidget(chkMaterialAtivo, 3, 2);
    FraMaterialGrupo->LabelDescricaoCampo->setText(QStringLiteral("Grupo do material"));
    FraMaterialFornecedor->LabelDescricaoCampo->setText(QStringLiteral("Fabricante / Fornecedor"));
    g->addWidget(FraMaterialGrupo, 4, 0, 2, 2);
    g->addWidget(FraMaterialFornecedor, 4, 2, 2, 1);
    g->addWidget(rotulo(QStringLiteral("Comentários"), "lblComentarios", memComentarios, dados), 6, 0, 1, 3);
    g->addWidget(memComentarios, 7, 0, 1, 3);
    g->setColumnStretch(2, 1);
    g->setRowStretch(7, 1);

    auto *pagina = new QVBoxLayout(TabMaterial);
    pagina->addWidget(ToolbarMaterial);
    pagina->addWidget(dados, 1);

    db::DataSet *d = DmProduto->dts;
    FraMaterialGrupo->Vincular(d->fieldByName(QStringLiteral("IdProdutoGrupo")),
                               d->fieldByName(QStringLiteral("NomeProdutoGrupo")), nullptr, nullptr, nullptr,
                               &TDmProdutoGrupo::staticMetaObject, dsProduto);
    FraMaterialFornecedor->Vincular(d->fieldByName(QStringLiteral("IdFornecedor")),
                                    d->fieldByName(QStringLiteral("NomeFornecedor")), nullptr, nullptr,
                                    nullptr, &TDmFornecedor::staticMetaObject, dsProduto);
    connect(edtNomeMaterial, &QLineEdit::editingFinished, this, [this] { verificarNomeDuplicado(false); });
    return TabMaterial;
}

// The upper box shows the current product from dsProduto, read-only. The grid and the minimum
// field below are bound to dsProdutoEstoque.
QWidget *TFrmProduto::criarPaginaEstoque()
{
    TabEstoque = nomeado(new QWidget, "TabEstoque");
    ToolbarEstoque = nomeado(new T_FrmModeloCadastroToolbar(TabEstoque), "ToolbarEstoque");
    auto *produto = nomeado(new QGroupBox(TabEstoque), "GroupBoxEstoqueProduto");
    edtNomeEstoque =
        nomeado(new widgets::DbEdit(dsProduto, QStringLiteral("NomeProduto"), produto), "edtNomeEstoque");
    edtTipoEstoque =
        nomeado(new widgets::DbEdit(dsProduto, QStringLiteral("_TipoProduto"), produto), "edtTipoEstoque");
    for (widgets::DbEdit *e : {edtNomeEstoque, edtTipoEstoque})
        e->setDataReadOnly(true);
    lblNomeEstoque = rotulo(QStringLiteral("Nome do produto"), "lblNomeEstoque", edtNomeEstoque, produto);
    lblTipoEstoque = rotulo(QStringLiteral("Tipo do produto"), "lblTipoEstoque", edtTipoEstoque, produto);
    auto *g = new QGridLayout(produto);
    g->addWidget(lblNomeEstoque, 0, 0);
    g->addWidget(lblTipoEstoque, 0, 1);
    g->addWidget(edtNomeEstoque, 1, 0);
    g->addWidget(edtTipoEstoque, 1, 1);
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 1);

    // The grid is read-only, so the minimum can be changed only in edtQtdeEstoqueMinimo, which
    // edits the grid's current row.
    grdEstoque = nomeado(new widgets::DbGrid(dsProdutoEstoque, TabEstoque), "grdEstoque");
    grdEstoque->setReadOnly(true);
    grdEstoque->setRowSelect(true);
    grdEstoque->setColumns({{QStringLiteral("NomeCantina"), QString(), 220},
                            {QStringLiteral("DescricaoUnidade"), QString(), 140},
                            {QStringLiteral("QtdeEstoqueMinimo"), QString(), 120},
                            {QStringLiteral("QtdeEstoque"), QString(), 150}});
    edtQtdeEstoqueMinimo =
        nomeado(new widgets::DbEdit(dsProdutoEstoque, QStringLiteral("QtdeEstoqueMinimo"), TabEstoque),
                "edtQtdeEstoqueMinimo");
    edtQtdeEstoqueMinimo->setFixedWidth(140);

    auto *minimo = new QHBoxLayout;
    minimo->addWidget(
        rotulo(QStringLiteral("Estoque mínimo"), "lblQtdeEstoqueMinimo", edtQtdeEstoqueMinimo, TabEstoque));
    minimo->addWidget(edtQtdeEstoqueMinimo);
    minimo->addStretch(1);
    auto *pagina = new QVBoxLayout(TabEstoque);
    pagina->addWidget(ToolbarEstoque);
    pagina->addWidget(produto);
    pagina->addWidget(grdEstoque, 1);
    pagina->addLayout(minimo);
    return TabEstoque;
}

// Returns early while `dts` is closed. The type is trimmed and uppercased, so " pre" counts as
// "PRE". Only PRE enables the preparation memo, and ING disables the price. For example, "COM"
// disables the memo, keeps the price enabled and enables F7. While editing, the recipe action and
// the title are left unchanged, so they keep describing the saved record.
void TFrmProduto::AtualizarControles()
{
    db::DataSet *d = DmProduto->dts;
    if (!d->isActive())
        return;
    const QString tipo = campo(d, "TipoProduto").trimmed().toUpper();
    memDescricaoPreparoReceita->setEnabled(tipo == QLatin1String("PRE"));
    edtValorPrecoVenda->setEnabled(tipo != QLatin1String("ING"));
    for (QWidget *w :
         {static_cast<QWidget *>(memDescricaoPreparoReceita), static_cast<QWidget *>(edtValorPrecoVenda)})
        w->setBackgroundRole(w->isEnabled() ? QPalette::Base : QPalette::Button);
    if (d->isEditing())
        return;
    ToolbarProduto->actCustom1->setEnabled(tipo == QLatin1String("PRE") || tipo == QLatin1String("COM"));
    const int id = d->fieldByName(QStringLiteral("IdProduto"))->asInteger();
    // A loaded product gives a title like "Cadastro de produto - <name>", while the empty record
    // (key 0) shows only the caption.
    setWindowTitle(id > 0 ? Legenda() + QStringLiteral(" - ") + campo(d, "NomeProduto") : Legenda());
}

// The recipe warning applies only on the product page and only when StProdutoEmReceita is set. A
// code that is empty or only blanks leads to the second question. Declining either question
// returns false.
bool TFrmProduto::confirmarGravacao(bool paginaProduto)
{
    db::DataSet *d = DmProduto->dts;
    if (paginaProduto && d->fieldByName(QStringLiteral("StProdutoEmReceita"))->asBoolean() &&
        DialogService::mensagem(
            QStringLiteral(
                "Este produto está associado a uma receita. Deseja realmente efetuar a alteração?"),
            windowTitle(), TipoMensagem::Aviso, mbYes | mbNo) != mrYes)
        return false;
    db::Field *codigo = d->fieldByName(QStringLiteral("CodigoProduto"));
    if (codigo->asString().trimmed().isEmpty()) {
        const QString pergunta =
            paginaProduto
                ? QStringLiteral("O código do produto não foi informado, deseja que o sistema gere um código "
                                 "automaticamente?")
                : QStringLiteral(
                      "O código do material não foi informado, deseja que o sistema gere um código "
                      "automaticamente?");
        if (DialogService::mensagem(pergunta, windowTitle(), TipoMensagem::Aviso, mbYes | mbNo) != mrYes)
            return false;
        // Writes a marker as the code, followed by the current stock place; with stock place 3 the
        // field becomes "?AUTO_COD:3".
        codigo->setValue(QStringLiteral("?AUTO_COD:") + QString::number(ContextoEstoque::IdCantina()));
    }
    return true;
}

// The check runs only while editing and only after the user has typed in that name field.
void TFrmProduto::verificarNomeDuplicado(bool paginaProduto)
{
    widgets::DbEdit *edt = paginaProduto ? edtNomeProduto : edtNomeMaterial;
    db::DataSet *d = DmProduto->dts;
    if (!d->isEditing() || !edt->isModified())
        return;
    // The modified flag is cleared at once, so leaving the field again without typing does not
    // repeat the query.
    edt->setModified(false);
    const QString nome = edt->text();
    // m_nomeVerificado keeps the last name checked, across records as well, so the same exact text
    // never triggers the query twice in a row.
    if (nome.trimmed().isEmpty() || nome == m_nomeVerificado)
        return;
    m_nomeVerificado = nome;
    // The current key is excluded so the record does not match itself. The result is only a
    // message, and the save goes ahead.
    const QString chave = QString::number(d->fieldByName(QStringLiteral("IdProduto"))->asInteger());
    if (DmProduto->Conexao()->ExisteRegistro(
            QStringLiteral("SELECT * FROM   TbProduto WHERE  NomeProduto = ") + QuotedStr(nome) +
            QStringLiteral(" ") + QStringLiteral("AND    IdProduto <> ") + QuotedStr(chave)))
        DialogService::mensagem(paginaProduto ? QStringLiteral("Produto já cadastrado.")
                                              : QStringLiteral("Material já cadastrado."),
                                QStringLiteral("Atenção"), TipoMensagem::Informacao);
}

// Passes the key, name and type of the loaded product to the hook, and does nothing when there is
// no hook or no product.
void TFrmProduto::abrirReceita()
{
    db::DataSet *d = DmProduto->dts;
    if (!AbrirReceita || !d->isActive() || d->isEmpty())
        return;
    AbrirReceita(this, d->fieldByName(QStringLiteral("IdProduto"))->asInteger(), campo(d, "NomeProduto"),
                 campo(d, "TipoProduto"));
}

// With no product loaded, the stock rows are filtered by key 0. The grid columns are adjusted
// after the open.
void TFrmProduto::CarregarEstoque()
{
    const db::DataSet *d = DmProduto->dts;
    const int id =
        d->isActive() && !d->isEmpty() ? d->fieldByName(QStringLiteral("IdProduto"))->asInteger() : 0;
    DmProdutoEstoque->FiltrarPorProduto(id);
    DmProdutoEstoque->dts->open();
    AjustarColunasGrade(grdEstoque);
}

// The stock rows are reloaded before the base class handles the page change, so the stock page
// shows them for the current product.
void TFrmProduto::MudancaPagina()
{
    if (PageControlCadastro->currentWidget() == TabEstoque)
        CarregarEstoque();
    T_FrmModeloCadastro::MudancaPagina();
}

// Moves `dts` to the next or previous search result, then reloads the stock grid so it matches
// that product.
void TFrmProduto::passoPesquisa(bool proximo)
{
    if (proximo)
        DmProduto->PesquisaProxima();
    else
        DmProduto->PesquisaAnterior();
    CarregarEstoque();
}

// Opens the audit of TbProduto for the current product key, titled with the product name.
void TFrmProduto::auditoriaProduto()
{
    db::DataSet *d = DmProduto->dts;
    if (!d->isActive() || d->isEmpty())
        return;
    AbrirAuditoria(campo(d, "NomeProduto"), {QStringLiteral("TbProduto")}, {campo(d, "IdProduto")});
}

// The stock row's audit key is in the order IdCantina, IdProduto, and the title reads "product -
// stock place".
void TFrmProduto::auditoriaEstoque()
{
    db::DataSet *e = DmProdutoEstoque->dts;
    if (!e->isActive() || e->isEmpty())
        return;
    AbrirAuditoria(campo(e, "NomeProduto") + QStringLiteral(" - ") + campo(e, "NomeCantina"),
                   {QStringLiteral("TbProdutoEstoque")}, {campo(e, "IdCantina"), campo(e, "IdProduto")});
}
