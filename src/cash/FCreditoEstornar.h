#pragma once
// "Estornar crédito": a credit added earlier in the operator's opening of today is taken back:
// the card's reversible credits are listed, the cashier picks one and a supervisor authorises.

#include "cash/FCreditoModelo.h"

namespace db {
class DataSource;
}
namespace widgets {
class DbGrid;
}

class TFrmCreditoEstornar : public TFrmCreditoModelo
{
    Q_OBJECT

public:
    static constexpr int FuncionalidadeEstornar = 52;
    // The authorisation is the one of returning credit.
    static constexpr int FuncionalidadeAutorizacao = 37;

    Q_INVOKABLE explicit TFrmCreditoEstornar(QObject *dono = nullptr);

    TFraIdentificarContaCartao *FraConta;
    db::DataSource *dsCreditoEstornar;
    widgets::DbGrid *grdCreditoEstornar;

    void Finalizar() override;
    void Reiniciar();
    // The reversible credits of the identified card.
    void CarregarCreditos();

protected:
    void Preparar() override;

private:
    void contaIdentificada();
};
