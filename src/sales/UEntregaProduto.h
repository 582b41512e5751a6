#pragma once
// Recording a card sale: the sale, its items in list order, the debit of the account, the rotating
// card that goes back to the pool and the audit row, in one transaction of the sale's connection.
// Either all of it is written or nothing is.

#include "Comum/Money.h"

#include <QString>

class TDmLancamentoConsumo;
class TDmLancamentoConsumoItem;

struct TEntregaProduto
{
    int IdCantina = 0;
    int IdUsuarioAtendente = 0;
    int IdConta = 0;
    int NumeroCartaoUtilizado = 0;
    Money ValorDesconto;
    // What the account is debited (items less the discount).
    Money ValorTotalGeral;
    QString Observacao;
    // The card is a rotating card lent to the customer: the attendant keeps it, so it is unlinked.
    bool DesvincularCartaoRotativo = false;
    // An audit row of the new sale, when not empty.
    QString TextoAuditoria;
    // The balance may end below zero: the operator may sell so, or a supervisor authorised it.
    bool PermiteSaldoNegativo = false;
};

// Writes the sale with the items of `itens` (the in-memory list) and returns its new key. Any
// failure rolls the whole transaction back and propagates; so does a balance that another
// workstation lowered meanwhile below zero when that was not allowed.
int GravarEntregaProduto(TDmLancamentoConsumo &venda, TDmLancamentoConsumoItem &itens,
                         const TEntregaProduto &entrega);
