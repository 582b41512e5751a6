#pragma once
// The read-only window of a recorded sale: where, who, when, the account and card, the items and the
// totals. It shows the sale under the cursor of the consumption module it is given.

#include "framework/FModelo.h"

class QAction;
class QLabel;
class QToolButton;
class TDmLancamentoConsumo;
class TDmLancamentoConsumoItem;

namespace db {
class DataSource;
}
namespace widgets {
class DbEdit;
class DbGrid;
} // namespace widgets

class TFrmLancamentoConsumoDetalheModelo : public T_FrmModelo
{
    Q_OBJECT

public:
    TFrmLancamentoConsumoDetalheModelo(TDmLancamentoConsumo *lancamento, QWidget *parent = nullptr);
    ~TFrmLancamentoConsumoDetalheModelo() override;

    TDmLancamentoConsumoItem *DmLancamentoConsumoItem;
    db::DataSource *dsLancamento, *dsItens;
    QAction *actFechar;
    QToolButton *btnFechar;
    widgets::DbEdit *edtNomeCantina, *edtNomeUsuario, *edtDataHoraConsumo, *edtContaDescricao,
        *edtNumeroCartaoUtilizado, *edtValorTotal, *edtValorDesconto, *edtTotalGeral;
    QLabel *lblValorTotal, *lblValorDesconto, *lblQuantidadeItens;
    widgets::DbGrid *grdItens;

protected:
    bool TeclaPressionada(QKeyEvent *evento) override;
    void resizeEvent(QResizeEvent *event) override;
};
