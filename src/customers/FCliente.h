#pragma once
// The customer register (requisitioners in the warehouse module): personal data, photo, password,
// type, limits, academic grouping, discount and notes of one customer at a time, found through the
// customer search; linking and unlinking a rotating card; the audit of the customer; and, in
// integrated mode, the refresh of the customer integration.

#include "framework/FModeloCadastro.h"

#include <array>

class QCheckBox;
class QLabel;
class QTabWidget;
class QToolButton;
class TDmCliente;
class TDmClienteFoto;
class TFraDBEditLookup;
class TFraDBImage;
class T_FrmModeloCadastroToolbar;

namespace db {
class DataSource;
}
namespace widgets {
class DbCheckBox;
class DbComboBox;
class DbEdit;
class DbMemo;
} // namespace widgets

class TFrmCliente : public T_FrmModeloCadastro
{
    Q_OBJECT

public:
    static constexpr int Funcionalidade = 16;
    static constexpr int FuncCartaoRotativo = 20;
    static constexpr int FuncDesconto = 41;
    static constexpr int FuncPedidos = 42;

    Q_INVOKABLE explicit TFrmCliente(QObject *dono = nullptr);
    ~TFrmCliente() override;

    // Opens the register modally on that page (the search window's "open register").
    static void Abrir(const QString &pagina);

    TDmCliente *DmCliente;
    TDmClienteFoto *DmClienteFoto;
    db::DataSource *dsCliente;

    QWidget *TabCliente, *TabRequisitante;
    T_FrmModeloCadastroToolbar *ToolbarCliente, *ToolbarRequisitante;
    QTabWidget *PageControlCliente;
    QWidget *TabDadosPessoais, *TabLimites, *TabAcademico, *TabDesconto, *TabObservacoes;

    TFraDBImage *FraFoto, *FraFotoRequisitante;
    TFraDBEditLookup *FraClienteTipo, *FraSetor;
    widgets::DbEdit *edtIdCliente, *edtNomeCliente, *edtLogin, *edtSenha, *edtDataNascimento, *edtRG, *edtEmail,
        *edtFone, *edtCelular, *edtLogradouro, *edtComplemento, *edtBairro, *edtCidade, *edtCep,
        *edtNumeroCartaoPermanente, *edtNumeroCartaoRotativo, *edtSaldoAtual, *edtValorMaximoConsumoDiario,
        *edtValorMaximoNegativoPermitido, *edtTipoConsumoDiario, *edtTipoNegativoPermitido,
        *edtPercentualDesconto;
    widgets::DbComboBox *cbxSexo, *cbxUF;
    widgets::DbCheckBox *chkAtivo, *chkAtivoRequisitante;
    widgets::DbMemo *memObservacoes;
    QToolButton *btnSenhaAlterar, *btnSenhaLimpar;
    QLabel *lblAjuda;
    std::array<QLabel *, 5> lblAgrupamento{};
    std::array<widgets::DbEdit *, 5> edtAgrupamento{};
    widgets::DbEdit *edtNomeRequisitante, *edtLoginRequisitante, *edtSenhaRequisitante;

    bool ModoIntegrado() const { return m_integrado; }
    QString Substantivo() const { return m_substantivo; }

    void AssociarCartaoRotativo();
    void DesassociarCartaoRotativo();
    void Auditoria();
    void AtualizarIntegracao();
    void SenhaAlterar();
    void SenhaLimpar();
    void MostrarAjuda();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void criarPaginaCliente();
    void criarPaginaRequisitante();
    void dadosAlterados();
    void estadoAlterado();
    void aplicarModoIntegrado();

    QString m_substantivo;
    bool m_integrado = false;
    bool m_estavaEditando = false;
};
