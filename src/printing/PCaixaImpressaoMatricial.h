#pragma once
// The receipts printed on the receipt printer: cash movement, sale, product return and kiosk order.
// In text-only mode nothing is printed and the receipt comes back as text (for the reports and the
// screens that show it).

#include "Comum/Money.h"
#include "printing/PImpressoraMatricial.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <initializer_list>

class T_DmModeloConexao;
namespace db {
class DataSet;
}

class TCaixaImpressaoMatricial
{
public:
    // `conexao` defaults to the program's connection.
    explicit TCaixaImpressaoMatricial(bool somenteTexto = false, int colunas = 0,
                                      T_DmModeloConexao *conexao = nullptr);

    void ImprimirComprovanteCaixa(int idCaixaMovimentacao, QString &texto);
    void ImprimirComprovanteConsumo(int idLancamentoConsumo, const QString &titulo, QString &texto);
    void ImprimirComprovanteDevolucao(int idProdutoMovimentacao, QString &texto);
    void ImprimirComprovantePedido(int idPedidoAutoatendimento, bool reimpressao, QString &texto);

    TImpressoraMatricial &Impressora() { return m_impressora; }

    // The name of the canteen the workstation works in (kiosk orders do not record one); the
    // program installs it at start-up.
    static void setCantinaAtual(std::function<QString()> cantina);

private:
    void linha(const QString &texto, const QString &alinhamento, const QString &textoDireita = {});
    void regra(const char *caractere);
    // The common end: the feed (or the text, in text-only mode) and the end of the receipt.
    void encerrar(QString &texto);
    void mensagemComprovante();
    // The rule, the centred title lines and two blank lines.
    void titulo(std::initializer_list<QString> linhas);
    // "Movimentacao: " and the number on the left, the moment on the right.
    void linhaMovimentacao(int numero, const QDateTime &momento);
    // The item table between rules, two lines an item; `larguraQuantidade` (10 or 11) sets the
    // columns, the price always starting at the same place. Returns the sum of the items.
    Money tabelaItens(db::DataSet &itens, const char *campoPreco, int larguraQuantidade);
    // "Total", and with a discount "Desconto" and "Total geral".
    void totais(const Money &soma, const Money &desconto);
    // The closing rule, the receipt message and the end.
    void rodape(QString &texto);

    T_DmModeloConexao *m_conexao;
    TImpressoraMatricial m_impressora;
};
