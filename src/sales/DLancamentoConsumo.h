#pragma once
// Sales (consumption records, TbLancamentoConsumo) as the view vwLancamentoConsumo shows them. A sale
// is written only by SpLancamentoConsumoInserir; on screen, before it is finished, the record lives
// in memory (local mode: posts and deletes never reach the server).

#include "framework/DModeloDataset.h"

#include <QDate>

class TDmLancamentoConsumo : public T_DmModeloDataset, public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmLancamentoConsumo(QObject *parent = nullptr,
                                              T_DmModeloConexao *conexao = nullptr);

    // What SpLancamentoConsumoInserir receives.
    struct DadosVenda
    {
        int IdCantina = 0;
        int IdUsuarioAtendente = 0;
        int IdConta = 0;
        int NumeroCartaoUtilizado = 0;
        int IdCaixaMovimentacao = 0; // 0: no cash movement paid the sale
        Money ValorDesconto;
        QString Observacao;
    };
    // Creates the sale on the server; its new key. The caller holds the transaction.
    int Inserir(const DadosVenda &dados);

    // From now on posts and deletes stay in memory.
    void AtivarModoLocal();
    bool ModoLocal() const { return GravacaoEmLote; }
    // Opens an empty in-memory sale.
    void AbrirVazio();
    // Appends the in-memory record of a sale and posts it locally.
    void IniciarVenda(int idConta, int numeroCartaoUtilizado, int idCantina);

    // dts: that sale (0: none); the caller opens it.
    void FiltrarPorId(int idLancamentoConsumo);
    // dts: the sales paid by a cash movement.
    void FiltrarPorCaixaMovimentacao(int idCaixaMovimentacao);
    // dts: the registered sales of a stock place. Kind 0: without card, 1: with card, any other:
    // all. An operator above 0 and both dates valid narrow it; the account text matches any part of
    // the account's description.
    void FiltrarVendas(int idCantina, int idUsuario, int tipo, const QString &textoConta,
                       const QDate &inicial, const QDate &final);

    // Prints the receipt of the sale under the cursor: on the workstation's receipt printer unless
    // ORBE.INI turns it off ([ImpressoraMatricial] Matricial=0), then the report
    // "ComprovanteDeConsumo". Printer errors propagate with the printer's state.
    void ImprimirComprovante();
    static void ImprimirComprovante(int idLancamentoConsumo, T_DmModeloConexao *conexao = nullptr);
};
