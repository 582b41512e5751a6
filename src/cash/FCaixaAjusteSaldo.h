#pragma once
// The dialog of an adjustment ("Ajuste de saldo"), withdrawal ("Retirada") or transfer
// ("Transferência") of one payment type of an open register: value, observation and, for a
// transfer, the destination type with the cheque data when it goes into cheques.

#include "Comum/Money.h"
#include "cash/DCaixaLancamento.h"
#include "framework/FModelo.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class T_DmModeloConexao;
class TDmCaixaTipoRecebimento;

class TFrmCaixaAjusteSaldo : public T_FrmModelo
{
    Q_OBJECT

public:
    // `codigo` is "AJU", "RET" or "TRF"; the type is the one of the selected balance row.
    TFrmCaixaAjusteSaldo(const QString &codigo, const QString &cdTipoRecebimento,
                         const QString &nomeTipoRecebimento, QWidget *parent = nullptr,
                         T_DmModeloConexao *conexao = nullptr);
    ~TFrmCaixaAjusteSaldo() override;

    static constexpr int AlturaReduzida = 284;

    const QString &Codigo() const { return m_codigo; }
    Money Valor() const { return m_valor; }
    QString Observacao() const;
    QString CdTipoRecebimentoDestino() const;
    TDadosCheque DadosCheque() const;

    TDmCaixaTipoRecebimento *DmTipoRecebimento;
    QLineEdit *edtTipoRecebimento;
    QLineEdit *edtDataOcorrencia;
    QLabel *lblValor;
    QLineEdit *edtValor;
    QLineEdit *edtObservacao;
    QLabel *lblTipoRecebimentoDestino;
    QComboBox *cbxTipoRecebimentoDestino;
    QGroupBox *GroupBoxCheque;
    QLineEdit *edtBanco;
    QLineEdit *edtNumeroCheque;
    QLineEdit *edtSerie;
    QDateEdit *edtBomPara;
    QLineEdit *edtNomeEmissor;
    QLineEdit *edtTelefoneEmissor;
    QLineEdit *edtCPFCNPJEmissor;
    QPushButton *btnConfirmar;
    QPushButton *btnCancelar;

    // "F5-Confirmar": refuses a bad or zero value, otherwise closes with OK.
    void Confirmar();

protected:
    bool TeclaPressionada(QKeyEvent *evento) override;

private:
    void destinoAlterado();

    QString m_codigo;
    Money m_valor;
};
