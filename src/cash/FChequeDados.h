#pragma once
// The cheque of a payment, drawn like a bank cheque: bank, series and number, value with the amount
// in words, the issuer with CPF/CNPJ and phone, and the date it is good for. The agency and account
// boxes help the cashier copy the cheque but are not stored.

#include "Comum/Money.h"
#include "cash/DCaixaLancamento.h"
#include "framework/FModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFrmChequeDados : public T_FrmModelo
{
    Q_OBJECT

public:
    explicit TFrmChequeDados(QWidget *parent = nullptr);
    ~TFrmChequeDados() override;

    // Starts from the entry's cheque and value (when above 0, else the value typed for the entry);
    // the date is the entry's or today.
    void Preparar(const TDadosCheque &cheque, const Money &valorLancamento, const Money &valorDigitado);

    TDadosCheque DadosCheque() const { return m_cheque; }
    Money Valor() const { return m_valor; }

    QLineEdit *edtComp, *edtBanco, *edtAgencia, *edtDV, *edtC1, *edtConta, *edtC2, *edtSerie,
        *edtNumeroCheque, *edtC3, *edtValor, *edtNomeTitular, *edtCPFCNPJ, *edtTelefone, *edtData,
        *edtBancoFinanceiro, *edtAgenciaBanco, *edtEnderecoAgencia, *edtCidadeAgencia;
    QLabel *lblExtenso1, *lblExtenso2, *lblAssinatura;
    QPushButton *btnOK, *btnCancelar;

    // OK: checks the required boxes, the CPF/CNPJ and the date, then closes with OK.
    void Confirmar();

protected:
    bool TeclaPressionada(QKeyEvent *evento) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void valorAlterado();
    bool verificarCPFCNPJ();

    TDadosCheque m_cheque;
    Money m_valor;
};
