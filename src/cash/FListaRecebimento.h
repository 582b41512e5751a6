#pragma once
// The payment entry ("Recebimento"): the cashier splits the amount to receive over payment types by
// their number in the list, types the value of each (cash several times adds up), the cheque data
// of cheques, may grant a discount, and sees what is left to receive or the change to give back.
// After OK the caller reads the entries, the change and the discount and records them with
// GravarLancamentos inside its own transaction.

#include "Comum/Money.h"
#include "cash/DCaixaLancamento.h"
#include "framework/FModelo.h"

class QLabel;
class QLineEdit;
class QListWidget;
class T_DmModeloConexao;
class T_FrmModeloCadastroToolbar;
class TDmCaixaTipoRecebimento;
namespace db {
class DataSource;
}
namespace widgets {
class DbGrid;
}

// One entry of the payment as the caller records it.
struct TRecebimento
{
    QString CdTipoRecebimento;
    QString NomeTipoRecebimento;
    Money Valor;
    TDadosCheque Cheque;
};

class TFrmListaRecebimento : public T_FrmModelo
{
    Q_OBJECT

public:
    static constexpr std::int64_t ValorMaximoCentavos = 100000000; // 1.000.000,00

    explicit TFrmListaRecebimento(QWidget *parent = nullptr, T_DmModeloConexao *conexao = nullptr);
    ~TFrmListaRecebimento() override;

    void Preparar(bool permiteDesconto, const Money &valorReceber);

    // What the caller reads after OK.
    QList<TRecebimento> Recebimentos() const;
    bool Troco() const { return m_troco; }
    Money ValorTroco() const { return m_troco ? -m_saldo : Money(); }
    Money ValorDesconto() const { return m_desconto; }
    Money ValorReceber() const { return m_valorReceber; }

    // The entries of the payment in a movement: "REC" per entry and, with change, one "DIN" entry of
    // minus the change marked as change. The caller holds the transaction.
    void GravarLancamentos(int idCaixaMovimentacao) const;

    TDmCaixaLancamento *DmCaixaLancamento;
    TDmCaixaTipoRecebimento *DmCaixaTipoRecebimento;
    db::DataSource *dsLancamento;
    T_FrmModeloCadastroToolbar *ToolbarRecebimento;
    QLabel *lblTiposRecebimento;
    QListWidget *lstTipoRecebimento;
    QLineEdit *edtCodigo;
    QLineEdit *edtValorRecebido;
    widgets::DbGrid *grdLancamento;
    QLineEdit *edtValorReceber;
    QLineEdit *edtValorDesconto;
    QLineEdit *edtValorTotalReceber;
    QLineEdit *edtValorRecebidoTotal;
    QLabel *lblSaldo;
    QLineEdit *edtSaldo;

    // The steps, as the keys run them.
    void CodigoInformado();
    void ValorInformado();
    void AlterarDadosCheque();
    void ConcederDesconto();
    void Finalizar();
    void Recalcular();

protected:
    bool TeclaPressionada(QKeyEvent *evento) override;

private:
    bool pendente() const;
    bool editarCheque(const Money &valorDigitado);
    void atualizarAcoes();

    Money m_valorReceber;
    Money m_desconto;
    Money m_saldo;
    bool m_troco = false;
    bool m_permiteDesconto = false;
};
