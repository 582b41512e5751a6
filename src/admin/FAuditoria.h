#pragma once
// The audit search: every change recorded in the trail, filtered by the day of the change, the table,
// the operator and a text found in the description, at most 500 at a time. Nothing is listed until
// "F8-Atualizar"; changing a filter closes the list.

#include "framework/FModeloCadastro.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TDmAuditoria;
class T_DmModeloConexao;
class T_FrmModeloCadastroToolbar;

namespace db {
class DataSource;
}
namespace widgets {
class DbGrid;
class DbMemo;
} // namespace widgets

class TFrmAuditoria : public T_FrmModeloCadastro
{
    Q_OBJECT

public:
    static constexpr int Funcionalidade = 10;

    // `conexao` defaults to the program's connection module.
    explicit TFrmAuditoria(QWidget *parent = nullptr, T_DmModeloConexao *conexao = nullptr);
    ~TFrmAuditoria() override;

    TDmAuditoria *DmAuditoria;
    QWidget *TabAuditoria;
    T_FrmModeloCadastroToolbar *ToolbarAuditoria;
    QCheckBox *chkPeriodo, *chkTabela, *chkUsuario, *chkTexto;
    QDateEdit *edtDataInicial, *edtDataFinal;
    QComboBox *cbxTabela, *cbxUsuario;
    QLineEdit *edtTexto;
    db::DataSource *dsAuditoriaDescricao;
    QLabel *lblOperacoes;
    widgets::DbGrid *grdAuditoria;
    QLabel *lblDescricaoOperacao;
    widgets::DbMemo *memDescricaoOperacao;

private:
    void carregarListas();
    void habilitarFiltros();
    void filtroAlterado();
    void aplicarFiltro();
    void verificarLimite();
};
