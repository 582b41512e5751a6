#pragma once
// The catalogue (TbProduto): products in the sales module, materials in the warehouse and uniform
// modules. `dts` holds one product at a time (loaded by key; key 0 opens it empty) and writes it
// through spProdutoAtualizacao; `dtsPesquisa` is the product search with the stock of the current
// stock place. The module also merges a duplicate product into another.

#include "framework/DModeloDatasetPesquisa.h"

class TDmProduto : public T_DmModeloDatasetPesquisaExcluirDuplicado,
                   public IPesquisaRapida,
                   public IInsercaoRapida,
                   public IPesquisaParaCadastro,
                   public IPesquisaListaParametros,
                   public IExcluirDuplicado,
                   public IClasseConcreta
{
    Q_OBJECT

public:
    // Keys of the search parameter list.
    static const QString FiltroTipoProduto;             // quoted codes: "'PRE','FIN', 'COM'"
    static const QString FiltroSituacaoProdutoRefeicao; // 0 or 1
    static const QString FiltroSituacaoProduto;         // 0 or 1
    static const QString FiltroProdutoExcecao;          // a product key to leave out

    // The merge, in one batch: stock rows, recipes, stock movement items (with their guard
    // trigger switched off), sale items, orders, kiosk orders and requisition items move to
    // :IdProdutoNEW, then the :IdProdutoOLD row goes.
    static const QString SqlExcluirDuplicado;

    Q_INVOKABLE explicit TDmProduto(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // Searching any part of the name (the search window's check box) instead of its start.
    bool PesquisarQualquerTrecho = false;

    // The name pattern of a typed text: marks removed, blanks turned into wildcards, a wildcard
    // at the end (and at the start when any part of the name counts).
    static QString PadraoNome(const QString &texto, bool qualquerTrecho);
    // The search filter of a text (code as typed or name pattern) with the parameter list's
    // conditions and the current stock place.
    QString FiltroPesquisa(const QString &texto, bool qualquerTrecho);

    // dts: that product (0: empty); the caller opens it.
    void FiltrarPorId(int idProduto);
    // dts: the products the kiosk offers.
    void FiltrarAutoatendimento();
    // dtsPesquisa: that product as the search lists it in the current stock place.
    void FiltrarPesquisaPorId(int idProduto);

    // IPesquisaRapida
    void ConfigurarPesquisaRapida() override;
    void FiltrarPesquisa(const QString &texto) override;
    // IInsercaoRapida
    void ConfigurarInsercaoRapida() override;
    void PrepararInsercaoRapida() override;
    void LocalizarInserido(int chave) override;
    // IPesquisaParaCadastro
    void CarregarRegistroPesquisado() override;
    // IPesquisaListaParametros
    void MontarFiltroLista(QString &filtro) override;
    // IExcluirDuplicado
    void ConfigurarExclusaoDuplicado() override;
    void TransferirRegistro(int remover, int receber) override;
    void PrepararExclusaoDuplicado() override;

private:
    static void calcularCampos(db::DataSet &dataSet);
};
