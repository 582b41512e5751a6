#pragma once
// What the credit screens share: the operator's open register checked when the screen is created
// (the screen is refused when there is none), the read-only register header, one toolbar with
// "F9-Finalizar", the value box, the checks after an account is identified, the supervisor's
// authorisation, the payment dialog and the audit text of an operation. Each operation runs in one
// transaction of the program's connection.

#include "Comum/Money.h"
#include "cash/DCaixa.h"
#include "framework/FModeloCadastro.h"

#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class T_FrmModeloCadastroToolbar;
class TDmCaixaMovimentacao;
class TDmLancamentoCredito;
class TFraIdentificarContaCartao;
class TFrmListaRecebimento;

class TFrmCreditoModelo : public T_FrmModeloCadastro
{
    Q_OBJECT

public:
    ~TFrmCreditoModelo() override;

    // False when the operator has no single open register of today: the screen must not be shown.
    bool AberturaValida() const { return m_aberturaValida; }
    const TAberturaCaixaOperador &Abertura() const { return m_abertura; }
    int Funcionalidade() const { return m_funcionalidade; }

    TDmCaixaMovimentacao *DmCaixaMovimentacao = nullptr;
    TDmLancamentoCredito *DmLancamentoCredito = nullptr;
    QWidget *TabCredito;
    T_FrmModeloCadastroToolbar *ToolbarCredito;
    QLineEdit *edtCaixa, *edtDataHoraAbertura, *edtUsuario;
    QLabel *lblValor = nullptr;
    QLineEdit *edtValor = nullptr;

    // "F9-Finalizar".
    virtual void Finalizar() = 0;

    // Runs the payment dialog; the credit screens' tests replace it.
    std::function<bool(TFrmListaRecebimento &)> ExecutarRecebimento;

    // Screens of this kind as the main window creates them: null when the check refused.
    template <typename Tela> static QWidget *CriarTela(QWidget *dono)
    {
        auto *tela = new Tela(dono);
        if (tela->AberturaValida())
            return tela;
        delete tela;
        return nullptr;
    }

protected:
    TFrmCreditoModelo(const QString &nome, const QString &legenda, int funcionalidade, QWidget *parent);

    // Builds the page: toolbar, header, then what the screen adds; ends the creation. "F9-Finalizar"
    // needs that level of that functionality (always permitted by default).
    void MontarPagina(QWidget *conteudo, db::DataSet *dataSetToolbar, QWidget *entrada,
                      int funcionalidadeFinalizar = -1, int nivelFinalizar = 0);
    // A value box ("Valor" unless told otherwise) whose Enter finishes the operation.
    QWidget *CriarValor(const QString &legenda);
    // The value typed: false (after the message) when it is malformed or not above zero.
    bool LerValor(Money &valor);
    // Focus on the value box with its text selected.
    void FocarValor();
    // False (after the message, back on the value) when the value exceeds the balance; `valorA` and
    // `saldoDe` complete "O valor a ser …" and "… o saldo atual …".
    bool ValorNoSaldo(const Money &valor, const Money &saldo, const QString &valorA, const QString &saldoDe);
    // An account identification frame of this screen, its data modules started.
    TFraIdentificarContaCartao *CriarFraConta(QWidget *conteudo, const QString &nome);
    // False (after the message, back on its search) when the frame has identified no account.
    bool ExigirConta(TFraIdentificarContaCartao *fra);
    // The frame and the value cleared, the focus back on the search.
    void ReiniciarConta(TFraIdentificarContaCartao *fra);
    // After an identification: refuses (and resets the frame) a rotating card linked to a customer,
    // card 0, an unknown number and, when asked, an inactive customer. True when an account is
    // identified and accepted.
    bool ValidarIdentificacao(TFraIdentificarContaCartao *fra, bool exigirAtivo);
    // The supervisor's authorisation; false when refused or cancelled.
    bool Autorizar(int funcionalidade, const QString &mensagem, QString &justificativa,
                   int &idUsuarioAutorizou);
    // The audit text of a customer's account (nothing for accounts without a customer).
    void Auditar(int idCliente, const QString &texto);
    // "Cliente: …", "Cartão: …" and the operation with its value, one per line.
    static QString TextoAuditoria(TFraIdentificarContaCartao *fra, const QString &operacao,
                                  const Money &valor);
    // Runs `operacao` in one transaction: everything it writes lands, or nothing does.
    void EmTransacao(const std::function<void()> &operacao);
    void ImprimirComprovante(int idCaixaMovimentacao);

    void showEvent(QShowEvent *event) override;
    // Focus for the first show (the frames' Preparar).
    virtual void Preparar() = 0;

    int IdUsuarioLogado() const;

private:
    int m_funcionalidade;
    bool m_aberturaValida = false;
    bool m_preparado = false;
    TAberturaCaixaOperador m_abertura;
};

// ",0.00" of a value, as the messages show it.
QString FormatarValorCredito(const Money &valor);
