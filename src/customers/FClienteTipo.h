#pragma once
// The register of customer types (sectors in the warehouse module): the list, the name and the two
// limits of the current type, edited through the toolbar, with the audit of the current type. It is
// also the quick-insert window of the type search.

#include "framework/FModeloCadastro.h"

class QLabel;
class TDmClienteTipo;
class T_FrmModeloCadastroToolbar;

namespace db {
class DataSource;
}
namespace widgets {
class DbEdit;
class DbGrid;
} // namespace widgets

class TFrmClienteTipo : public T_FrmModeloCadastro
{
    Q_OBJECT

public:
    static constexpr int Funcionalidade = 13;

    // `dono` is the parent window (or, for quick insert, the search window).
    Q_INVOKABLE explicit TFrmClienteTipo(QObject *dono = nullptr);
    ~TFrmClienteTipo() override;

    TDmClienteTipo *DmClienteTipo;
    QWidget *TabTiposCliente;
    T_FrmModeloCadastroToolbar *ToolbarClienteTipo;
    db::DataSource *dsClienteTipo;
    QLabel *lblTiposCliente;
    widgets::DbGrid *grdClienteTipo;
    QLabel *lblNomeClienteTipo, *lblValorMaximoConsumoDiario, *lblValorMaximoNegativoPermitido;
    widgets::DbEdit *edtNomeClienteTipo, *edtValorMaximoConsumoDiario, *edtValorMaximoNegativoPermitido;

private:
    void abrirAuditoria();
};
