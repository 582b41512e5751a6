#pragma once
// "Transferir crédito": an amount moved from one card's account to another's, with a supervisor's
// authorisation. The register records it as money paid back to the origin and received for the
// destination, so its balances do not change.

#include "cash/FCreditoModelo.h"

class TDmCaixaLancamento;

class TFrmCreditoTransferir : public TFrmCreditoModelo
{
    Q_OBJECT

public:
    static constexpr int FuncionalidadeTransferir = 46;
    static const QString MensagemAutorizacao;

    Q_INVOKABLE explicit TFrmCreditoTransferir(QObject *dono = nullptr);

    TFraIdentificarContaCartao *FraOrigem, *FraDestino;
    TDmCaixaLancamento *DmCaixaLancamento;

    void Finalizar() override;
    void Reiniciar();

protected:
    void Preparar() override;

private:
    void origemIdentificada();
    void destinoIdentificado();
    bool mesmaConta();
};
