#pragma once
// The card sale: the serving operator, the card, the products, and the sale debited from the
// card's account in one transaction. A second page lists the card sales recorded, with a second
// copy of the receipt and the detail of a sale.

#include "Comum/Money.h"
#include "framework/FModeloCadastro.h"
#include "sales/FLancamentoConsumoDetalheModelo.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class TDmCantina;
class TDmLancamentoConsumo;
class TDmUsuario;
class TFraIdentificarContaCartao;
class TFraIdentificarOperador;
class TFraListaProduto;
class T_FrmModeloCadastroToolbar;

namespace db {
class DataSource;
}
namespace widgets {
class DbGrid;
class DbMemo;
} // namespace widgets

// The detail of a card sale.
class TFrmEntregaProdutoDetalhe : public TFrmLancamentoConsumoDetalheModelo
{
    Q_OBJECT

public:
    explicit TFrmEntregaProdutoDetalhe(TDmLancamentoConsumo *lancamento, QWidget *parent = nullptr);
};

class TFrmEntregaProduto : public T_FrmModeloCadastro
{
    Q_OBJECT

public:
    static constexpr int Funcionalidade = 29;
    static constexpr int FuncionalidadeDesconto = 40;
    static constexpr int FuncionalidadeSaldoNegativo = 47;
    static constexpr int FuncionalidadeUsuarioInativo = 48;
    static constexpr int FuncionalidadeSelecionarUsuario = 56;

    enum class Etapa { Operador, Cartao, Produtos };

    Q_INVOKABLE explicit TFrmEntregaProduto(QObject *dono = nullptr);
    ~TFrmEntregaProduto() override;

    // Sale page.
    QWidget *TabEntrega;
    T_FrmModeloCadastroToolbar *ToolbarEntrega;
    TFraIdentificarOperador *FraIdentificarOperador = nullptr;
    TFraIdentificarContaCartao *FraIdentificarContaCartao;
    TFraListaProduto *FraListaProduto;

    // Registered sales page.
    QWidget *TabVendas;
    T_FrmModeloCadastroToolbar *ToolbarVendas;
    TDmLancamentoConsumo *DmVendas;
    TDmCantina *DmCantina;
    TDmUsuario *DmUsuarioVendas;
    db::DataSource *dsVendas;
    QComboBox *cboEstoque, *cboUsuario;
    QDateEdit *edtDataInicial, *edtDataFinal;
    QLineEdit *edtConta;
    widgets::DbGrid *grdVendas;
    widgets::DbMemo *memObservacao;

    // The supervisor's authorisation (the authorisation window unless replaced): false when refused.
    std::function<bool(int funcionalidade, const QString &mensagem, QString &justificativa, int &idUsuario)>
        Autorizar;

    Etapa EtapaAtual() const { return m_etapa; }
    QString Observacao() const { return m_observacao; }
    // The key of the last sale finished here (0: none).
    int UltimaVenda() const { return m_ultimaVenda; }

    void DefinirEtapa(Etapa etapa);
    // F2: back to the operator (who stays chosen) with nothing collected.
    void ReiniciarEntrega();
    // F7, F9, F11.
    void ConcederDesconto();
    void FinalizarEntrega();
    void DefinirObservacao();

    // Registered sales: apply the filters and open the list; F11 and F4.
    void LocalizarVendas();
    void ImprimirSegundaVia();
    void Detalhar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void MudancaPagina() override;

private:
    void operadorIdentificado();
    void cartaoIdentificado();
    void enviarEnter();
    void abrirPaginaVendas();
    void fecharVendas();
    void atualizarAcoesVendas();
    void imprimirAposVenda(int idLancamentoConsumo);

    Etapa m_etapa = Etapa::Operador;
    QString m_observacao;
    int m_ultimaVenda = 0;
    bool m_paginaVendasAberta = false;
};
