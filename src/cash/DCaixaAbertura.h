#pragma once
// Openings of the registers (TbCaixaAbertura) and the balances of an opening per payment type
// (VwCaixaSaldo). Openings are created and closed only by the server's procedures; adjustments,
// withdrawals and transfers too.

#include "Comum/Money.h"
#include "cash/DCaixaLancamento.h"
#include "framework/DModeloDataset.h"

#include <QDate>
#include <QDateTime>

namespace db {
class DataSource;
}

// What an adjustment, withdrawal or transfer sends; the cheque goes with a transfer into cheques.
struct TAjusteSaldo : TDadosCheque
{
    int IdCaixaAbertura = 0;
    QString CdCaixaTipoLancamento; // "AJU", "RET" or "TRF"
    QString CdTipoRecebimentoOrigem;
    QString CdTipoRecebimentoDestino;
    QString Observacao;
    Money Valor;
};

class TDmCaixaAbertura : public T_DmModeloDataset, public IClasseConcreta
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDmCaixaAbertura(QObject *parent = nullptr, T_DmModeloConexao *conexao = nullptr);

    // Balances of one opening per payment type.
    db::DataSet *dtsSaldo = nullptr;

    // dtsSaldo as a detail of the registers (their IdCaixaAbertura).
    void VincularSaldosAoCaixa(db::DataSource *caixas);
    // Re-read the balances and add them up, keeping the current row.
    Money SomaSaldoInicial();
    Money SomaSaldoAtual();
    // dts: the openings of a register opened between the two days.
    void FiltrarPorCaixaEPeriodo(int idCaixa, const QDate &primeiroDia, const QDate &ultimoDia);

    // SpCaixaEfetuarAbertura and SpCaixaEfetuarFechamento; the openings are re-read afterwards.
    void AbrirCaixa(const QVariant &idCaixaAberturaAnterior, int idCaixa);
    void FecharCaixa(int idCaixa);
    // spAjustarSaldo; the new movement.
    int AjustarSaldo(const TAjusteSaldo &ajuste);

private:
    Money somaSaldo(const QString &campo);
    void atualizarAberturas();
};
