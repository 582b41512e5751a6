#include "sales/DLancamentoConsumoItem.h"

#include "db/Command.h"
#include "framework/DModeloConexao.h"
#include "framework/UDominio.h"
#include "framework/UProcedimento.h"

#include <memory>

TDmLancamentoConsumoItem::TDmLancamentoConsumoItem(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDataset(parent, conexao)
{
    setObjectName(QStringLiteral("DmLancamentoConsumoItem"));
    dts->setSql(QStringLiteral(
        "SELECT lci.IdLancamentoConsumoItem, lci.IdLancamentoConsumo, lci.IdProduto, lci.Quantidade, \r\n"
        "       lci.PrecoUnitario, p.CodigoProduto, p.NomeProduto, p.DescricaoUnidade, p.TipoProduto, \r\n"
        "       _ValorDescontoAutomatico = lci.Quantidade \r\n"
        "FROM   TbLancamentoConsumoItem lci \r\n"
        "       LEFT JOIN TbProduto p ON p.IdProduto = lci.IdProduto \r\n"
        "--FILTRO-- \r\n"
        "ORDER  BY lci.IdLancamentoConsumoItem"));
    dts->addField(QStringLiteral("IdLancamentoConsumoItem"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("IdLancamentoConsumo"), db::FieldType::Integer)->setVisible(false);
    db::Field *produto = dts->addField(QStringLiteral("IdProduto"), db::FieldType::Integer);
    produto->setRequired(true);
    produto->setVisible(false);
    db::Field *qtde = dts->addField(QStringLiteral("Quantidade"), db::FieldType::Bcd, 4);
    qtde->setPrecision(18);
    qtde->setDisplayLabel(QStringLiteral("Quantidade"));
    qtde->setDisplayFormat(QStringLiteral(",0.000"));
    qtde->setRequired(true);
    db::Field *preco = dts->addField(QStringLiteral("PrecoUnitario"), db::FieldType::Bcd, 2);
    preco->setPrecision(12);
    preco->setDisplayLabel(QStringLiteral("Preço unitário"));
    preco->setDisplayFormat(QStringLiteral(",0.00"));
    dts->addField(QStringLiteral("CodigoProduto"), db::FieldType::String, 15)
        ->setDisplayLabel(QStringLiteral("Código"));
    dts->addField(QStringLiteral("NomeProduto"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Produto"));
    dts->addField(QStringLiteral("DescricaoUnidade"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Unidade"));
    dts->addField(QStringLiteral("TipoProduto"), db::FieldType::String, 3)->setVisible(false);
    db::Field *desconto = dts->addField(QStringLiteral("_ValorDescontoAutomatico"), db::FieldType::Bcd, 4);
    desconto->setPrecision(18);
    desconto->setVisible(false);
    dts->addCalculatedField(QStringLiteral("_TipoProduto"), db::FieldType::String, 25)
        ->setDisplayLabel(QStringLiteral("Tipo do produto"));
    db::Field *total = dts->addCalculatedField(QStringLiteral("_ValorTotal"), db::FieldType::Bcd, 4);
    total->setDisplayLabel(QStringLiteral("Total"));
    total->setDisplayFormat(QStringLiteral(",0.00"));
    dts->onCalcFields = [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("_TipoProduto"))
            ->setValue(TValtDominio_ProdutoTipo::Instancia().Descricao(
                d.fieldByName(QStringLiteral("TipoProduto"))->asString().trimmed()));
        d.fieldByName(QStringLiteral("_ValorTotal"))
            ->setValue(QVariant::fromValue(d.fieldByName(QStringLiteral("PrecoUnitario"))->asMoney() *
                                           d.fieldByName(QStringLiteral("Quantidade"))->asMoney()));
    };
    Criar();
}

int TDmLancamentoConsumoItem::Inserir(int idLancamentoConsumo, int idProduto, const Money &quantidade,
                                      const Money &precoUnitario, int idPedido)
{
    auto sp = Procedimento(Conexao(), QStringLiteral("SpLancamentoConsumoItemInserir"));
    db::Parameters &p = sp->parameters();
    p.setValue(QStringLiteral("@IdLancamentoConsumo"), idLancamentoConsumo);
    p.setValue(QStringLiteral("@IdProduto"), idProduto);
    p.setValue(QStringLiteral("@Quantidade"), QVariant::fromValue(quantidade));
    p.setValue(QStringLiteral("@PrecoUnitario"), QVariant::fromValue(precoUnitario.truncated(2)));
    p.setValue(QStringLiteral("@IdLancamentoConsumoItem"), 0);
    p.setValue(QStringLiteral("@IdPedido"), idPedido < 1 ? QVariant() : QVariant(idPedido));
    Conexao()->ExecutarComando(*sp);
    return p.value(QStringLiteral("@IdLancamentoConsumoItem")).toInt();
}

void TDmLancamentoConsumoItem::MovimentarEstoque(int idCantina, int idProduto, const Money &quantidade)
{
    auto sp = Procedimento(Conexao(), QStringLiteral("SpProdutoEstoqueMovimentar"));
    db::Parameters &p = sp->parameters();
    p.setValue(QStringLiteral("@IdCantina"), idCantina);
    p.setValue(QStringLiteral("@IdProduto"), idProduto);
    p.setValue(QStringLiteral("@Quantidade"), QVariant::fromValue(quantidade));
    Conexao()->ExecutarComando(*sp);
}

void TDmLancamentoConsumoItem::AtivarModoLocal()
{
    GravacaoEmLote = true;
}

void TDmLancamentoConsumoItem::FiltrarPorLancamento(int idLancamentoConsumo)
{
    Filtrar(QStringLiteral("WHERE  lci.IdLancamentoConsumo = :IdLancamentoConsumo"));
    DefinirParametroDts(QStringLiteral("IdLancamentoConsumo"), db::FieldType::Integer, idLancamentoConsumo);
}

void TDmLancamentoConsumoItem::Limpar()
{
    FiltrarPorLancamento(0);
    dts->open();
}

void TDmLancamentoConsumoItem::AdicionarItem(int idProduto, const QString &codigoProduto,
                                             const QString &nomeProduto, const QString &tipoProduto,
                                             const Money &quantidade, const Money &descontoAutomatico,
                                             const Money &precoUnitario)
{
    dts->append();
    dts->fieldByName(QStringLiteral("IdProduto"))->setValue(idProduto);
    dts->fieldByName(QStringLiteral("CodigoProduto"))->setValue(codigoProduto);
    dts->fieldByName(QStringLiteral("NomeProduto"))->setValue(nomeProduto);
    dts->fieldByName(QStringLiteral("TipoProduto"))->setValue(tipoProduto);
    dts->fieldByName(QStringLiteral("Quantidade"))->setValue(QVariant::fromValue(quantidade));
    dts->fieldByName(QStringLiteral("_ValorDescontoAutomatico"))
        ->setValue(QVariant::fromValue(descontoAutomatico));
    dts->fieldByName(QStringLiteral("PrecoUnitario"))->setValue(QVariant::fromValue(precoUnitario));
    dts->post();
}

Money TDmLancamentoConsumoItem::TotalQuantidade()
{
    return Totalizar(1, QStringLiteral("Quantidade"));
}

Money TDmLancamentoConsumoItem::TotalDescontoAutomatico()
{
    return Totalizar(1, QStringLiteral("_ValorDescontoAutomatico"));
}

Money TDmLancamentoConsumoItem::TotalValor()
{
    return Totalizar(1, QStringLiteral("_ValorTotal"));
}

Money TDmLancamentoConsumoItem::QuantidadeProduto(int idProduto)
{
    return Totalizar(
        1, QStringLiteral("Quantidade"),
        [](db::DataSet &d, const QVariant &id) {
            return d.fieldByName(QStringLiteral("IdProduto"))->asInteger() == id.toInt();
        },
        idProduto);
}

int TDmLancamentoConsumoItem::QuantidadeLinhas() const
{
    return dts->isActive() ? dts->recordCount() : 0;
}
