#pragma once
// "Adicionar crédito": the customer pays (cash, cheque or other types, with change) and the amount
// is credited to the identified account.

#include "cash/FCreditoModelo.h"

class TFrmCreditoAdicionar : public TFrmCreditoModelo
{
    Q_OBJECT

public:
    static constexpr int FuncionalidadeAdicionar = 36;

    Q_INVOKABLE explicit TFrmCreditoAdicionar(QObject *dono = nullptr);

    TFraIdentificarContaCartao *FraConta;

    void Finalizar() override;
    // Back to waiting for a card.
    void Reiniciar();

protected:
    void Preparar() override;

private:
    void contaIdentificada();
};
