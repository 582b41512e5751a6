#pragma once
// The items of a sale (TbLancamentoConsumoItem with their product). An item is written only by
// SpLancamentoConsumoItemInserir, which also lowers the stock of the sale's stock place; on screen
// the items of a sale being collected live in memory (local mode).

#include "framework/DModeloDataset.h"

class TDmLancamentoConsumoItem : public T_DmModeloDataset, public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmLancamentoConsumoItem(QObject *parent = nullptr,
                                                  T_DmModeloConexao *conexao = nullptr);

    // Creates an item of a sale on the server (an order below 1 is none); its new key. The caller
    // holds the transaction.
    int Inserir(int idLancamentoConsumo, int idProduto, const Money &quantidade, const Money &precoUnitario,
                int idPedido = 0);
    // Moves stock directly: lowers the product's stock in the stock place (a negative quantity raises it).
    void MovimentarEstoque(int idCantina, int idProduto, const Money &quantidade);

    // From now on posts and deletes stay in memory.
    void AtivarModoLocal();
    // dts: the items of that sale (0 gives an empty list); the caller opens it.
    void FiltrarPorLancamento(int idLancamentoConsumo);
    // Empties the list (the items of sale 0).
    void Limpar();
    // Appends an item in memory.
    void AdicionarItem(int idProduto, const QString &codigoProduto, const QString &nomeProduto,
                       const QString &tipoProduto, const Money &quantidade, const Money &descontoAutomatico,
                       const Money &precoUnitario);

    // Totals over every item; 0 while the list is closed.
    Money TotalQuantidade();
    Money TotalDescontoAutomatico();
    // Each line's total rounded to four places, summed as money.
    Money TotalValor();
    // The quantity of that product on all lines.
    Money QuantidadeProduto(int idProduto);
    int QuantidadeLinhas() const;
};
