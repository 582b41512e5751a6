#pragma once
// "Devolver crédito": part or all of an account's balance paid back in cash from the register,
// with a supervisor's authorisation and a justification.

#include "cash/FCreditoModelo.h"

class QLabel;
class TDmCaixaLancamento;

class TFrmCreditoDevolver : public TFrmCreditoModelo
{
    Q_OBJECT

public:
    static constexpr int FuncionalidadeDevolver = 37;
    static const QString MensagemAutorizacao;

    Q_INVOKABLE explicit TFrmCreditoDevolver(QObject *dono = nullptr);

    TFraIdentificarContaCartao *FraConta;
    TDmCaixaLancamento *DmCaixaLancamento;
    QLabel *lblAjuda;

    void Finalizar() override;
    void Reiniciar();

protected:
    void Preparar() override;

private:
    void contaIdentificada();
};
