#pragma once
// Stock levels (TbProdutoEstoque), one row per product and stock place. The server creates and moves
// the quantities; this module reads them and saves only the minimum a user types. `dtsTotalCantina`
// is the quantity of one product per stock place.

#include "framework/DModeloDataset.h"

class TDmProdutoEstoque : public T_DmModeloDataset, public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmProdutoEstoque(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    db::DataSet *dtsTotalCantina = nullptr;

    // dts: the stock of the product in every stock place; the caller opens it.
    void FiltrarPorProduto(int idProduto);
    // dts: the stock row of the product in the stock place (none when it never moved there).
    void FiltrarPorProdutoCantina(int idProduto, int idCantina);
    // dtsTotalCantina: the product's quantity per stock place; the caller opens it.
    void FiltrarTotalPorCantina(int idProduto);

    // The quantity and the minimum of the product in the stock place, read now; a place where it
    // never moved counts as 0 and 0.
    struct Saldo
    {
        Money QtdeEstoque;
        Money QtdeEstoqueMinimo;
    };
    Saldo LerSaldo(int idProduto, int idCantina);
};
