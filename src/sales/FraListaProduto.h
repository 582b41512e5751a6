#pragma once
// The product list every sale screen embeds: the operator types a product's code or name, confirms
// the quantity, and the frame checks the stock of the current stock place, adds the item and keeps
// the totals ("Valor total parcial", "Valor do desconto", "Valor total geral") as fixed-point money.
// The sale and its items stay in memory until the screen records them with GravarVenda, inside
// the screen's own transaction.
//
// Use: Iniciar_DataModules once, then PrepararListaComCartao (a sale charged to the card's
// account) or PrepararListaSemCartao (an item list without account); read the totals with
// ObterValorTotalGeral and ObterValorDesconto.

#include "Comum/Money.h"
#include "framework/PLista.h"

#include <QFrame>

#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDmLancamentoConsumo;
class TDmLancamentoConsumoItem;
class TDmProduto;
class TDmProdutoEstoque;

namespace db {
class DataSource;
}
namespace widgets {
class DbGrid;
}

class TFraListaProduto : public QFrame
{
    Q_OBJECT

public:
    explicit TFraListaProduto(QWidget *parent = nullptr);
    ~TFraListaProduto() override;

    QLabel *lblProduto;
    QLineEdit *edtProduto;
    QLineEdit *edtNomeProduto;
    QLabel *lblQuantidade;
    QLineEdit *edtQuantidade;
    widgets::DbGrid *grdItensValor;
    widgets::DbGrid *grdItensSemValor;
    QLabel *lblValorTotalParcial, *lblValorDesconto, *lblValorTotalGeral;
    QLineEdit *edtValorTotalParcial, *edtValorDesconto, *edtValorTotalGeral;
    QLabel *lblQuantidadeItens;
    QAction *actRemoverProduto, *actLimparLista;
    QPushButton *btnRemoverProduto, *btnLimparLista;

    // The data modules the frame owns (null until Iniciar_DataModules).
    TDmLancamentoConsumo *DmLancamentoConsumo = nullptr;
    TDmLancamentoConsumoItem *DmLancamentoConsumoItem = nullptr;
    TDmProduto *DmProduto = nullptr;
    TDmProdutoEstoque *DmProdutoEstoque = nullptr;
    db::DataSource *dsItens = nullptr;

    void Iniciar_DataModules();
    // A sale charged to the account the card reaches (the customer's automatic discount applies).
    void PrepararListaComCartao(int numeroCartao, const QString &rotulo, const TLista *filtro,
                                bool verificarEstoqueMinimo, bool exibirDesconto, bool exibirValores);
    // An item list with no account.
    void PrepararListaSemCartao(const QString &rotulo, bool exibirValores, const TLista *filtro,
                                bool verificarEstoqueMinimo, bool exibirDesconto);

    void AtualizarTotais();
    Money ObterValorTotalGeral() const { return m_totalGeral; }
    Money ObterValorDesconto() const { return m_desconto; }
    Money ObterValorTotalParcial() const { return m_totalParcial; }
    // A discount typed by the operator; it stays while items are added.
    void DefinirValorDesconto(const Money &desconto);
    Money QuantidadeNaLista(int idProduto);
    // The automatic discount of the chosen product for the typed quantity.
    Money CalcularDescontoAutomatico();

    // The account of the sale (0 without card) and the customer's automatic discount percentage.
    int IdConta() const { return m_idConta; }
    int NumeroCartao() const { return m_numeroCartao; }
    Money PercentualDescontoAutomatico() const { return m_percentualDesconto.value_or(Money()); }

    // The same steps as the keyboard: find a product by code or name (Enter in the search text),
    // add the chosen product with the quantity text (Enter in the quantity). Each returns whether
    // it went through; refusals show their message.
    bool PesquisarProduto(const QString &texto);
    bool EscolherProduto(int idProduto);
    bool ProdutoEscolhido() const { return m_idProduto > 0; }
    bool AdicionarProduto(const QString &quantidade);
    // F3 and F4.
    void RemoverProduto();
    void LimparLista();
    int QuantidadeLinhas() const;

    // Records the sale and its items in list order (SpLancamentoConsumoInserir, then
    // SpLancamentoConsumoItemInserir per line); the new sale's key. The caller holds the transaction.
    int GravarVenda(int idUsuarioAtendente, int idCaixaMovimentacao, const QString &observacao);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void exigirDataModules() const;
    void preparar(const QString &rotulo, const TLista *filtro, bool verificarEstoqueMinimo,
                  bool exibirDesconto, bool exibirValores);
    void limparProduto();
    void moverItem(int passo);
    QString legenda() const;

    int m_idConta = 0;
    int m_numeroCartao = 0;
    std::optional<Money> m_percentualDesconto;
    bool m_descontoManual = false;
    bool m_verificarEstoqueMinimo = false;
    bool m_exibirValores = true;
    TLista m_filtro;

    int m_idProduto = 0;
    Money m_quantidade;
    Money m_totalParcial, m_desconto, m_totalGeral;
};
