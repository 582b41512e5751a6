#include "printing/PCaixaImpressaoMatricial.h"

#include "Comum/Formatacao.h"
#include "Comum/PFuncoes.h"
#include "cash/DCaixaLancamento.h"
#include "db/DataSet.h"
#include "framework/DModeloConexao.h"
#include "framework/DModeloDataset.h"

#include <memory>

namespace {

QString dinheiro(const Money &valor)
{
    return FormatarNumero(QStringLiteral("R$ ,0.00"), valor);
}

QString quantidade(const Money &valor)
{
    return FormatarNumero(QStringLiteral(",0.000"), valor);
}

T_DmModeloConexao *conexaoDoPrograma(T_DmModeloConexao *conexao)
{
    if (conexao)
        return conexao;
    T_DmModeloDataset modulo(nullptr, nullptr);
    return modulo.Conexao();
}

std::unique_ptr<db::DataSet> consultar(T_DmModeloConexao *conexao, const QString &sql,
                                       const QString &parametro, const QVariant &valor)
{
    auto d = std::make_unique<db::DataSet>(conexao->Conexao);
    d->setSql(sql);
    d->parameters().setValue(parametro, valor);
    d->open();
    return d;
}

QString texto(const db::DataSet &d, const char *campo)
{
    return d.fieldByName(QLatin1String(campo))->asString();
}

Money valor(const db::DataSet &d, const char *campo)
{
    return d.fieldByName(QLatin1String(campo))->asMoney();
}

// The account's name as the receipts show it: the customer, else the rotating card.
const QString ContaDescricaoSql = QStringLiteral(
    "ContaDescricao = CASE WHEN cli.NomeCliente IS NOT NULL THEN cli.NomeCliente \r\n"
    "                      WHEN co.NumeroCartaoRotativo IS NOT NULL \r\n"
    "                      THEN 'Cartão rotativo ' + CAST(co.NumeroCartaoRotativo AS VARCHAR(12)) END");

// The items of a sale, with their value cut to the cent.
const QString ItensConsumoSql =
    QStringLiteral("SELECT p.CodigoProduto, p.NomeProduto, p.DescricaoUnidade, lci.Quantidade, \r\n"
                   "       lci.PrecoUnitario, \r\n"
                   "       ValorItem = CAST(lci.Quantidade * lci.PrecoUnitario AS DECIMAL(12, 2)) \r\n"
                   "FROM   TbLancamentoConsumoItem lci \r\n"
                   "INNER  JOIN TbProduto p ON p.IdProduto = lci.IdProduto \r\n"
                   "WHERE  lci.IdLancamentoConsumo = :IdLancamentoConsumo \r\n"
                   "ORDER  BY lci.IdLancamentoConsumoItem");

std::function<QString()> &cantinaAtual()
{
    static std::function<QString()> cantina;
    return cantina;
}

} // namespace

void TCaixaImpressaoMatricial::setCantinaAtual(std::function<QString()> cantina)
{
    cantinaAtual() = std::move(cantina);
}

TCaixaImpressaoMatricial::TCaixaImpressaoMatricial(bool somenteTexto, int colunas, T_DmModeloConexao *conexao)
    : m_conexao(conexao), m_impressora(somenteTexto, colunas)
{}

void TCaixaImpressaoMatricial::linha(const QString &t, const QString &alinhamento, const QString &direita)
{
    m_impressora.ImprimirLinha(t, alinhamento, direita);
}

void TCaixaImpressaoMatricial::regra(const char *caractere)
{
    m_impressora.ImprimirLinha(QLatin1String(caractere), QStringLiteral("R"));
}

void TCaixaImpressaoMatricial::encerrar(QString &saida)
{
    if (m_impressora.SomenteTexto()) {
        saida = m_impressora.ObterTexto();
        return;
    }
    m_impressora.ImprimirLinhasEmBranco(m_impressora.ObterConfiguracoes().PularLinhas);
    m_impressora.Finalizar();
}

void TCaixaImpressaoMatricial::mensagemComprovante()
{
    const QVariant mensagem = conexaoDoPrograma(m_conexao)->ConsultarValor(
        QStringLiteral("SELECT MensagemComprovanteCaixa FROM TbParametroGlobal"), false);
    if (mensagem.isValid() && !mensagem.isNull() && !mensagem.toString().trimmed().isEmpty())
        linha(mensagem.toString().trimmed(), QStringLiteral("M"));
}

void TCaixaImpressaoMatricial::titulo(std::initializer_list<QString> linhas)
{
    regra("=");
    for (const QString &t : linhas)
        linha(t, QStringLiteral("C"));
    m_impressora.ImprimirLinhasEmBranco(2);
}

void TCaixaImpressaoMatricial::linhaMovimentacao(int numero, const QDateTime &momento)
{
    linha(QStringLiteral("Movimentacao: ") + QString::number(numero), QStringLiteral("E"),
          FormatarDataHora(QStringLiteral("dd/mm/yyyy hh:nn"), momento));
}

Money TCaixaImpressaoMatricial::tabelaItens(db::DataSet &itens, const char *campoPreco, int larguraQuantidade)
{
    regra("-");
    linha(QStringLiteral("Codigo          Produto"), QStringLiteral("E"));
    linha(StrLeft(QStringLiteral("Qtd."), larguraQuantidade, true) + QStringLiteral("UN") +
              QString(14 - larguraQuantidade, QLatin1Char(' ')) + QStringLiteral("Vlr. Unit"),
          QStringLiteral("E"), QStringLiteral("Vlr. Item"));
    regra("-");
    const QString vezes = QStringLiteral(" x") + QString(12 - larguraQuantidade, QLatin1Char(' '));
    Money soma;
    for (itens.first(); !itens.eof(); itens.next()) {
        linha(StrLeft(texto(itens, "CodigoProduto"), 15, true) + QLatin1Char(' ') +
                  texto(itens, "NomeProduto"),
              QStringLiteral("E"));
        linha(StrLeft(quantidade(valor(itens, "Quantidade")), larguraQuantidade, true) +
                  texto(itens, "DescricaoUnidade").left(2) + vezes + dinheiro(valor(itens, campoPreco)),
              QStringLiteral("E"), dinheiro(valor(itens, "ValorItem")));
        soma += valor(itens, "ValorItem");
    }
    return soma;
}

void TCaixaImpressaoMatricial::totais(const Money &soma, const Money &desconto)
{
    linha(QStringLiteral("Total"), QStringLiteral("D"), dinheiro(soma));
    if (desconto > Money()) {
        linha(QStringLiteral("Desconto"), QStringLiteral("D"), dinheiro(desconto));
        linha(QStringLiteral("Total geral"), QStringLiteral("D"), dinheiro(soma - desconto));
    }
}

void TCaixaImpressaoMatricial::rodape(QString &saida)
{
    regra("=");
    mensagemComprovante();
    encerrar(saida);
}

void TCaixaImpressaoMatricial::ImprimirComprovanteCaixa(int idCaixaMovimentacao, QString &saida)
{
    T_DmModeloConexao *conexao = conexaoDoPrograma(m_conexao);
    TDmCaixaLancamento lancamentos(nullptr, conexao);
    lancamentos.FiltrarPorMovimentacao(idCaixaMovimentacao, false);
    lancamentos.dts->open();
    db::DataSet *l = lancamentos.dts;

    const auto dados = consultar(
        conexao,
        QStringLiteral(
            "SELECT cm.IdCaixaMovimentacao, cm.DataHoraMovimentacao, cm.Observacao, c.NomeCaixa, \r\n"
            "       u.NomeUsuario, ct.NomeCantina, lcr.IdLancamentoCredito, lcr.IdConta, \r\n"
            "       lcr.IdLancamentoConsumo, lcr.Valor, \r\n       ") +
            ContaDescricaoSql +
            QStringLiteral(
                " \r\n"
                "FROM   TbCaixaMovimentacao cm \r\n"
                "LEFT   JOIN TbLancamentoCredito lcr ON lcr.IdCaixaMovimentacao = cm.IdCaixaMovimentacao \r\n"
                "LEFT   JOIN TbConta co ON co.IdConta = lcr.IdConta \r\n"
                "LEFT   JOIN vwCliente cli ON cli.IdCliente = co.IdCliente \r\n"
                "LEFT   JOIN TbCaixaAbertura ca ON ca.IdCaixaAbertura = cm.IdCaixaAbertura \r\n"
                "LEFT   JOIN TbUsuario u ON u.IdUsuario = ca.IdUsuarioAbertura \r\n"
                "LEFT   JOIN TbCaixa c ON c.IdCaixa = ca.IdCaixa \r\n"
                "LEFT   JOIN TbCantina ct ON ct.IdCantina = c.IdCantina \r\n"
                "WHERE  cm.IdCaixaMovimentacao = :IdCaixaMovimentacao \r\n"
                "ORDER  BY lcr.IdLancamentoCredito"),
        QStringLiteral("IdCaixaMovimentacao"), idCaixaMovimentacao);

    titulo({texto(*dados, "NomeCantina"), QStringLiteral("COMPROVANTE DE CAIXA")});
    if (dados->isEmpty()) {
        linha(QStringLiteral("Erro ao imprimir comprovante!"), QStringLiteral("E"));
        regra("=");
        encerrar(saida);
        return;
    }
    dados->first();
    linha(QStringLiteral("Caixa: ") + texto(*dados, "NomeCaixa"), QStringLiteral("E"),
          QStringLiteral("Operador(a): ") + texto(*dados, "NomeUsuario"));
    linhaMovimentacao(idCaixaMovimentacao,
                      dados->fieldByName(QStringLiteral("DataHoraMovimentacao"))->asDateTime());

    const auto consumo = consultar(conexao,
                                   QStringLiteral("SELECT IdLancamentoConsumo, ValorDesconto, Observacao \r\n"
                                                  "FROM   vwLancamentoConsumo \r\n"
                                                  "WHERE  IdCaixaMovimentacao = :IdCaixaMovimentacao"),
                                   QStringLiteral("IdCaixaMovimentacao"), idCaixaMovimentacao);
    Money soma;
    bool linhas = false;
    if (consumo->isEmpty()) {
        if (!texto(*dados, "ContaDescricao").isEmpty()) {
            regra("-");
            linha(QStringLiteral("Operação Cliente"), QStringLiteral("E"));
            regra("-");
            for (dados->first(); !dados->eof(); dados->next()) {
                if (dados->fieldByName(QStringLiteral("IdLancamentoCredito"))->isNull())
                    continue;
                const Money v = valor(*dados, "Valor");
                linha(StrLeft(v > Money() ? QStringLiteral("Crédito") : QStringLiteral("Débito"), 8, false) +
                          QLatin1Char(' ') + texto(*dados, "ContaDescricao"),
                      QStringLiteral("E"), dinheiro(v));
                soma += v;
                linhas = true;
            }
        }
    } else {
        const auto itens = consultar(conexao, ItensConsumoSql, QStringLiteral("IdLancamentoConsumo"),
                                     consumo->fieldByName(QStringLiteral("IdLancamentoConsumo"))->value());
        soma = tabelaItens(*itens, "PrecoUnitario", 11);
        linhas = !itens->isEmpty();
    }
    if (linhas) {
        regra("-");
        totais(soma, consumo->isEmpty() ? Money() : valor(*consumo, "ValorDesconto"));
    }

    regra("-");
    bool cheques = false;
    if (!l->isEmpty()) {
        Money total;
        for (l->first(); !l->eof(); l->next()) {
            const Money v = valor(*l, "Valor");
            total += v;
            linha(texto(*l, "_NomeCaixaTipoLancamento").trimmed() + QLatin1Char(' ') +
                      texto(*l, "NomeTipoRecebimento").trimmed(),
                  QStringLiteral("D"), dinheiro(v));
            const QString tipo = texto(*l, "CdTipoRecebimento");
            cheques = cheques || tipo == QLatin1String("CHQ") || tipo == QLatin1String("CHP");
        }
        linha(QStringLiteral("Total"), QStringLiteral("D"), dinheiro(total));
    }
    if (cheques) {
        regra("-");
        linha(QStringLiteral("Banco Numero   Bom para   Nome do Emissor"), QStringLiteral("E"));
        lancamentos.FiltrarPorMovimentacao(idCaixaMovimentacao, true);
        lancamentos.dts->open();
        for (l->first(); !l->eof(); l->next()) {
            const db::Field *bomPara = l->fieldByName(QStringLiteral("CHQ_DataParaDeposito"));
            const QString data = bomPara->isNull()
                                     ? QString()
                                     : FormatarDataHora(QStringLiteral("dd/mm/yyyy"), bomPara->asDate());
            // Values wider than the columns are cut so the receipt always prints.
            linha(StrLeft(texto(*l, "CHQ_CodigoBanco"), 5, true) + QLatin1Char(' ') +
                      StrLeft(texto(*l, "CHQ_NumeroCheque"), 8, true) + QLatin1Char(' ') +
                      StrLeft(data, 10, true) + QLatin1Char(' ') +
                      StrLeft(texto(*l, "CHQ_NomeTitular"), 60, true) + QLatin1Char(' '),
                  QStringLiteral("E"));
        }
    }

    // The observation, broken at blanks into lines of the width; a longer word is cut into pieces.
    dados->first();
    const int largura = qMax(1, m_impressora.Largura());
    QString atual;
    for (QString palavra :
         texto(*dados, "Observacao").trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        while (palavra.size() > largura) {
            if (!atual.isEmpty()) {
                linha(atual, QStringLiteral("E"));
                atual.clear();
            }
            linha(palavra.left(largura), QStringLiteral("E"));
            palavra = palavra.mid(largura);
        }
        if (atual.isEmpty())
            atual = palavra;
        else if (atual.size() + 1 + palavra.size() <= largura)
            atual += QLatin1Char(' ') + palavra;
        else {
            linha(atual, QStringLiteral("E"));
            atual = palavra;
        }
    }
    if (!atual.isEmpty())
        linha(atual, QStringLiteral("E"));
    if (!consumo->isEmpty() && !texto(*consumo, "Observacao").trimmed().isEmpty())
        linha(QStringLiteral("Observação: ") + texto(*consumo, "Observacao").trimmed(), QStringLiteral("M"));

    rodape(saida);
}

void TCaixaImpressaoMatricial::ImprimirComprovanteConsumo(int idLancamentoConsumo,
                                                          const QString &tituloComprovante, QString &saida)
{
    T_DmModeloConexao *conexao = conexaoDoPrograma(m_conexao);
    const auto consumo = consultar(
        conexao,
        QStringLiteral("SELECT NomeCantina, NomeUsuario, DataHoraConsumo, NumeroCartao, ContaDescricao, \r\n"
                       "       ValorDesconto, Observacao, SaldoAtual \r\n"
                       "FROM   vwLancamentoConsumo \r\n"
                       "WHERE  IdLancamentoConsumo = :IdLancamentoConsumo"),
        QStringLiteral("IdLancamentoConsumo"), idLancamentoConsumo);
    const auto itens =
        consultar(conexao, ItensConsumoSql, QStringLiteral("IdLancamentoConsumo"), idLancamentoConsumo);

    titulo({QStringLiteral("Valtrix Gestão de Vendas"), texto(*consumo, "NomeCantina"), tituloComprovante});
    linha(QStringLiteral("Operador(a): ") + texto(*consumo, "NomeUsuario"), QStringLiteral("E"),
          QStringLiteral("Data: ") +
              FormatarDataHora(QStringLiteral("dd/mm/yyyy hh:nn"),
                               consumo->fieldByName(QStringLiteral("DataHoraConsumo"))->asDateTime()));
    linha(QStringLiteral("Cliente: ") + texto(*consumo, "NumeroCartao") + QStringLiteral(" - ") +
              texto(*consumo, "ContaDescricao"),
          QStringLiteral("E"));

    const Money soma = tabelaItens(*itens, "PrecoUnitario", 10);
    regra("-");
    totais(soma, consumo->isEmpty() ? Money() : valor(*consumo, "ValorDesconto"));
    linha(QStringLiteral("Saldo atual"), QStringLiteral("D"), dinheiro(valor(*consumo, "SaldoAtual")));
    const QString observacao = texto(*consumo, "Observacao").trimmed();
    if (!observacao.isEmpty())
        linha(QStringLiteral("Observação: ") + observacao, QStringLiteral("M"));
    rodape(saida);
}

void TCaixaImpressaoMatricial::ImprimirComprovanteDevolucao(int idProdutoMovimentacao, QString &saida)
{
    T_DmModeloConexao *conexao = conexaoDoPrograma(m_conexao);
    const auto movimento =
        consultar(conexao,
                  QStringLiteral("SELECT pm.Datahora, c.NomeCantina, u.NomeUsuario \r\n"
                                 "FROM   TbProdutoMovimentacao pm \r\n"
                                 "INNER  JOIN TbCantina c ON c.IdCantina = pm.IdCantina \r\n"
                                 "LEFT   JOIN TbUsuario u ON u.IdUsuario = pm.IdUsuario \r\n"
                                 "WHERE  pm.IdProdutoMovimentacao = :IdProdutoMovimentacao"),
                  QStringLiteral("IdProdutoMovimentacao"), idProdutoMovimentacao);
    const auto itens = consultar(
        conexao,
        QStringLiteral("SELECT p.CodigoProduto, p.NomeProduto, p.DescricaoUnidade, pmi.Quantidade, \r\n"
                       "       ValorUnitario = pmi.Entrada_Devolucao_ValorUnitario, \r\n"
                       "       ValorItem = CAST(pmi.Quantidade * pmi.Entrada_Devolucao_ValorUnitario \r\n"
                       "                        AS DECIMAL(12, 2)) \r\n"
                       "FROM   TbProdutoMovimentacaoItem pmi \r\n"
                       "INNER  JOIN TbProduto p ON p.IdProduto = pmi.IdProduto \r\n"
                       "WHERE  pmi.IdProdutoMovimentacao = :IdProdutoMovimentacao \r\n"
                       "ORDER  BY pmi.IdProdutoMovimentacaoItem"),
        QStringLiteral("IdProdutoMovimentacao"), idProdutoMovimentacao);
    // The customer the return was credited to, when it was.
    const auto cliente =
        consultar(conexao,
                  QStringLiteral(
                      "SELECT TOP 1 cli.NomeCliente, co.NumeroCartaoRotativo, co.SaldoAtual, \r\n"
                      "       PercentualDescontoAutomatico = ISNULL(cli.PercentualDescontoAutomatico, 0) \r\n"
                      "FROM   TbLancamentoCredito lcr \r\n"
                      "INNER  JOIN TbConta co ON co.IdConta = lcr.IdConta \r\n"
                      "LEFT   JOIN vwCliente cli ON cli.IdCliente = co.IdCliente \r\n"
                      "WHERE  lcr.IdProdutoMovimentacao = :IdProdutoMovimentacao \r\n"
                      "ORDER  BY lcr.IdLancamentoCredito"),
                  QStringLiteral("IdProdutoMovimentacao"), idProdutoMovimentacao);

    titulo({texto(*movimento, "NomeCantina"), QStringLiteral("COMPROVANTE DE DEVOLUCAO")});
    linha(QStringLiteral("Operador(a): ") + texto(*movimento, "NomeUsuario"), QStringLiteral("E"));
    linhaMovimentacao(idProdutoMovimentacao,
                      movimento->fieldByName(QStringLiteral("Datahora"))->asDateTime());

    const Money soma = tabelaItens(*itens, "ValorUnitario", 11);
    regra("-");
    const Money percentual = cliente->isEmpty() ? Money() : valor(*cliente, "PercentualDescontoAutomatico");
    if (percentual > Money()) {
        const Money cem = Money::fromInt(100);
        linha(QStringLiteral("Total dos produtos"), QStringLiteral("D"), dinheiro(soma));
        linha(QStringLiteral("Desconto"), QStringLiteral("D"), dinheiro(soma * percentual / cem));
        linha(QStringLiteral("Total devolvido"), QStringLiteral("D"),
              dinheiro(soma * (cem - percentual) / cem));
    } else {
        linha(QStringLiteral("Total"), QStringLiteral("D"), dinheiro(soma));
    }
    if (!cliente->isEmpty()) {
        m_impressora.ImprimirLinhasEmBranco(1);
        const QString nome = texto(*cliente, "NomeCliente");
        linha(QStringLiteral("Cliente: "), QStringLiteral("E"),
              nome.isEmpty() ? QStringLiteral("Cartão corporativo") : nome);
        const db::Field *cartao = cliente->fieldByName(QStringLiteral("NumeroCartaoRotativo"));
        linha(QStringLiteral("Saldo: ") + (cartao->isNull()
                                               ? QStringLiteral("Dinheiro")
                                               : QStringLiteral("Cartão Nº ") + cartao->asString()),
              QStringLiteral("E"), dinheiro(valor(*cliente, "SaldoAtual")));
    }
    rodape(saida);
}

void TCaixaImpressaoMatricial::ImprimirComprovantePedido(int idPedidoAutoatendimento, bool reimpressao,
                                                         QString &saida)
{
    T_DmModeloConexao *conexao = conexaoDoPrograma(m_conexao);
    const auto pedido = consultar(
        conexao,
        QStringLiteral("SELECT pa.DataHora, pa.NumeroCartaoUtilizado, pa.ValorDesconto, pa.Observacao, \r\n"
                       "       pa.MotivoReimpressao, cli.NomeCliente \r\n"
                       "FROM   TbPedidoAutoatendimento pa \r\n"
                       "LEFT   JOIN vwCliente cli ON cli.IdCliente = pa.IdCliente \r\n"
                       "WHERE  pa.IdPedidoAutoatendimento = :IdPedidoAutoatendimento"),
        QStringLiteral("IdPedidoAutoatendimento"), idPedidoAutoatendimento);
    const auto itens = consultar(
        conexao,
        QStringLiteral("SELECT p.CodigoProduto, p.NomeProduto, p.DescricaoUnidade, pp.Quantidade, \r\n"
                       "       pp.PrecoUnitario, \r\n"
                       "       ValorItem = CAST(pp.Quantidade * pp.PrecoUnitario AS DECIMAL(12, 2)) \r\n"
                       "FROM   TbPedidoAutoatendimentoProduto pp \r\n"
                       "INNER  JOIN TbProduto p ON p.IdProduto = pp.IdProduto \r\n"
                       "WHERE  pp.IdPedidoAutoatendimento = :IdPedidoAutoatendimento \r\n"
                       "ORDER  BY pp.IdPedidoAutoatendimentoProduto"),
        QStringLiteral("IdPedidoAutoatendimento"), idPedidoAutoatendimento);

    const QString numero = QString::number(idPedidoAutoatendimento);
    regra("=");
    linha(cantinaAtual() ? cantinaAtual()() : QString(), QStringLiteral("E"),
          QStringLiteral("Data: ") +
              FormatarDataHora(QStringLiteral("dd/mm/yyyy hh:nn"),
                               pedido->fieldByName(QStringLiteral("DataHora"))->asDateTime()));
    m_impressora.ImprimirLinhasEmBranco(1);
    linha(QStringLiteral("Pedido Nº ") + numero, QStringLiteral("C"));
    m_impressora.ImprimirLinhasEmBranco(1);
    linha(QStringLiteral("Cliente: ") + texto(*pedido, "NumeroCartaoUtilizado") + QStringLiteral(" - ") +
              texto(*pedido, "NomeCliente"),
          QStringLiteral("E"));

    const Money soma = tabelaItens(*itens, "PrecoUnitario", 10);
    regra("-");
    totais(soma, pedido->isEmpty() ? Money() : valor(*pedido, "ValorDesconto"));
    const QString observacao = texto(*pedido, "Observacao").trimmed();
    if (!observacao.isEmpty())
        linha(observacao, QStringLiteral("E"), QStringLiteral("Pedido nº ") + numero);
    if (reimpressao) {
        linha(QStringLiteral("RE-IMPRESSÃO"), QStringLiteral("C"));
        linha(texto(*pedido, "MotivoReimpressao"), QStringLiteral("E"));
    }
    regra("=");
    encerrar(saida);
}
