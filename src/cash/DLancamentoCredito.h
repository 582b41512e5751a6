#pragma once
// Credit entries of the prepaid accounts (TbLancamentoCredito): a positive value credits the
// account, a negative one debits it. Entries and the balance change are written only by the
// server's SpLancamentoCreditoInserir; SpLancamentoCreditoEstornar reverses the credit operation of
// a cash movement. Also the receipt data of a movement and the credits of an opening that may
// still be reversed.

#include "Comum/Money.h"
#include "framework/DModeloDataset.h"

namespace db {
class DataSource;
}

class TDmLancamentoCredito : public T_DmModeloDataset, public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmLancamentoCredito(QObject *parent = nullptr,
                                              T_DmModeloConexao *conexao = nullptr);

    // The receipt data of one movement (PrepararComprovante).
    db::DataSet *dtsComprovanteCaixa = nullptr;
    // The credits of an opening, of today, still reversible, for one permanent card
    // (PrepararCreditosEstornaveis).
    db::DataSet *dtsCreditoEstornar = nullptr;

    // SpLancamentoCreditoInserir; each key goes as NULL unless above 0, the observation as NULL when
    // blank. The caller holds the transaction.
    void InserirLancamentoCredito(int idConta, int idLancamentoConsumo, const QString &observacao,
                                  int idUsuarioDevolucaoCredito, const Money &valor,
                                  int idProdutoMovimentacao, int idCaixaMovimentacao);
    // SpLancamentoCreditoEstornar.
    void EstornarLancamentoCredito(int idCaixaAbertura, int idCaixaMovimentacaoOrigem,
                                   const QString &justificativa, int idUsuarioAutorizou,
                                   int idUsuarioEstornou);

    // dts as a detail of the movements.
    void VincularAMovimentacao(db::DataSource *movimentacoes);
    // dts: the entries of one movement; the caller opens it.
    void FiltrarPorMovimentacao(int idCaixaMovimentacao);
    // dtsComprovanteCaixa: one movement; the caller opens it.
    void PrepararComprovante(int idCaixaMovimentacao);
    // Closes dtsCreditoEstornar and sets its opening and card; the caller opens it.
    void PrepararCreditosEstornaveis(int idCaixaAbertura, int numeroCartao);
};
