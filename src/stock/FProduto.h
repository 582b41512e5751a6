#pragma once
// The product register "Cadastro de produto": the product page (sales module) or the simpler
// material page (warehouse and uniform modules), each with its toolbar over the same record, and the
// stock page, where the minimum stock of the product in each stock place is edited. It is also the
// quick-insert window of the product search.

#include "framework/FModeloCadastro.h"

#include <functional>

class QGroupBox;
class QLabel;
class TDmProduto;
class TDmProdutoEstoque;
class TFraDBEditLookup;
class T_FrmModeloCadastroToolbar;

namespace db {
class DataSource;
}
namespace widgets {
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbGrid;
class DbMemo;
} // namespace widgets

class TFrmProduto : public T_FrmModeloCadastro
{
    Q_OBJECT

public:
    static constexpr int Funcionalidade = 17;
    static constexpr int FuncionalidadeReceita = 19;
    static const QString NomeTabProduto;
    static const QString NomeTabMaterial;
    static const QString NomeTabEstoque;

    // Opens the recipe of a product (id, name, type) modally; "F7-Receita" shows only once the recipe
    // screen has installed it.
    static std::function<void(QWidget *dono, int idProduto, const QString &nomeProduto,
                              const QString &tipoProduto)>
        AbrirReceita;

    // `dono` is the parent window (or, for quick insert, the search window).
    Q_INVOKABLE explicit TFrmProduto(QObject *dono = nullptr);
    ~TFrmProduto() override;

    TDmProduto *DmProduto;
    TDmProdutoEstoque *DmProdutoEstoque;
    db::DataSource *dsProduto, *dsProdutoEstoque;

    QWidget *TabProduto, *TabMaterial, *TabEstoque;
    T_FrmModeloCadastroToolbar *ToolbarProduto, *ToolbarMaterial, *ToolbarEstoque;

    // Product page.
    widgets::DbEdit *edtCodigoProduto, *edtNomeProduto, *edtValorPrecoVenda, *edtDescricaoUnidade;
    widgets::DbComboBox *cbxTipoProduto;
    TFraDBEditLookup *FraProdutoGrupo, *FraFornecedor;
    widgets::DbCheckBox *chkStAtivo, *chkStProdutoRefeicao, *chkStExibirAutoAtendimento;
    widgets::DbMemo *memDescricaoPreparoReceita;

    // Material page.
    widgets::DbEdit *edtCodigoMaterial, *edtNomeMaterial, *edtValorMaterial, *edtUnidadeMaterial;
    TFraDBEditLookup *FraMaterialGrupo, *FraMaterialFornecedor;
    widgets::DbCheckBox *chkMaterialAtivo;
    widgets::DbMemo *memComentarios;

    // Stock page.
    QLabel *lblNomeEstoque, *lblTipoEstoque;
    widgets::DbEdit *edtNomeEstoque, *edtTipoEstoque, *edtQtdeEstoqueMinimo;
    widgets::DbGrid *grdEstoque;

    // "Cadastro de produto" or "Cadastro de material".
    QString Legenda() const;
    // The enabling that follows the record's type and state.
    void AtualizarControles();
    // The stock of the current product in every stock place.
    void CarregarEstoque();

protected:
    void MudancaPagina() override;

private:
    QWidget *criarPaginaProduto();
    QWidget *criarPaginaMaterial();
    QWidget *criarPaginaEstoque();
    bool confirmarGravacao(bool paginaProduto);
    void verificarNomeDuplicado(bool paginaProduto);
    void abrirReceita();
    void passoPesquisa(bool proximo);
    void auditoriaProduto();
    void auditoriaEstoque();

    bool m_material = false;
    QString m_nomeVerificado;
};
