#pragma once
// The cash control screen ("Controle de caixa"): on "Abertura e fechamento" the registers the
// operator may use, with the balances of the selected one per payment type, and the actions to open
// and close it, adjust a balance, withdraw and transfer; on "Movimentações" the openings of a
// register in a period with their movements and entries, the reversal of a movement and the second
// copy of its receipt.

#include "cash/UOperadorCaixa.h"
#include "framework/FModeloCadastro.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class T_DmModeloConexao;
class T_FrmModeloCadastroToolbar;
class TDmCaixa;
class TDmCaixaAbertura;
class TDmCaixaLancamento;
class TDmCaixaMovimentacao;
namespace db {
class DataSource;
}
namespace widgets {
class DbEdit;
class DbGrid;
class DbMemo;
} // namespace widgets

class TFrmCaixa : public T_FrmModeloCadastro
{
    Q_OBJECT

public:
    static constexpr int Funcionalidade = OperadorCaixa::FuncMovimentacaoCaixa;

    Q_INVOKABLE explicit TFrmCaixa(QWidget *parent = nullptr, T_DmModeloConexao *conexao = nullptr);
    ~TFrmCaixa() override;

    // The main window opens its screens at their size hint: wide enough for the balance grid's
    // headers and the movement filters.
    QSize sizeHint() const override;

    // --- "Abertura e fechamento" ---
    TDmCaixa *DmCaixa;
    TDmCaixaAbertura *DmCaixaAbertura;
    db::DataSource *dsCaixa;
    db::DataSource *dsSaldo;
    QWidget *TabAberturaFechamento;
    T_FrmModeloCadastroToolbar *ToolbarCaixa;
    widgets::DbGrid *grdCaixa;
    QGroupBox *GroupBoxDetalhamento;
    widgets::DbEdit *edtDataHoraAbertura;
    widgets::DbEdit *edtDataHoraFechamento;
    widgets::DbEdit *edtUsuarioAbertura;
    QLineEdit *edtSaldoInicial;
    QLineEdit *edtSaldoAtual;
    widgets::DbGrid *grdSaldo;

    // --- "Movimentações" ---
    TDmCaixa *DmCaixaPesquisa;
    TDmCaixaAbertura *DmAberturaMovimentacao;
    TDmCaixaMovimentacao *DmCaixaMovimentacao;
    TDmCaixaLancamento *DmCaixaLancamento;
    db::DataSource *dsAbertura;
    db::DataSource *dsMovimentacao;
    db::DataSource *dsLancamento;
    QWidget *TabMovimentacoes;
    T_FrmModeloCadastroToolbar *ToolbarMovimentacao;
    QComboBox *cbxCaixa;
    QDateEdit *edtDataAberturaInicial;
    QDateEdit *edtDataAberturaFinal;
    widgets::DbGrid *grdAbertura;
    widgets::DbGrid *grdMovimentacao;
    widgets::DbGrid *grdLancamento;
    widgets::DbMemo *memObservacao;

    // The actions, as the toolbars run them.
    void AbrirFecharCaixa();
    void AjustarSaldo(const QString &codigo);
    void PesquisarMovimentacoes();
    void EstornarMovimentacao();
    void SegundaViaComprovante();
    // Recomputes the enabling of the actions of both pages.
    void AtualizarAcoes();

protected:
    void MudancaPagina() override;

private:
    void atualizarSaldos();
    void atualizarAcoesMovimentacao();
    void prepararMovimentacoes();

    T_DmModeloConexao *m_conexao;
    TOperadorCaixa m_operador;
    bool m_movimentacoesPreparadas = false;
    bool m_atualizando = false;
};
