/*
 * Builds the stock-level module. `dts` lists a product's rows per stock place, joined to the
 * product and stock-place names, and its update command writes only the minimum. `dtsTotalCantina`
 * lists the product's quantity per stock place. Both queries carry a --FILTRO-- line, and the
 * Filtrar methods give the WHERE clause for it. The caller opens the dataset afterwards, except in
 * LerSaldo, which filters and opens `dts` itself and so replaces whatever rows `dts` held before.
 */
#include "stock/DProdutoEstoque.h"

namespace {

// Both datasets declare their quantities through this helper, so they share the same precision and
// the ",0.000" display pattern (grouped thousands, three decimals). For example, 1234.5 shows as
// 1,234.500.
void declararQuantidade(db::DataSet *d, const QString &nome, const QString &rotulo)
{
    db::Field *f = d->addField(nome, db::FieldType::Bcd, 4);
    f->setPrecision(18);
    f->setDisplayLabel(rotulo);
    f->setDisplayFormat(QStringLiteral(",0.000"));
}

} // namespace

TDmProdutoEstoque::TDmProdutoEstoque(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDataset(parent, conexao)
{
    setObjectName(QStringLiteral("DmProdutoEstoque"));
    // The LEFT JOINs keep a stock row even when its product or stock place has no matching row, in
    // which case the joined names come back null. Rows are ordered by stock-place name and then by
    // quantity.
    dts->setSql(QStringLiteral("SELECT pe.IdProduto, pe.IdCantina, pe.QtdeEstoque, pe.QtdeEstoqueMinimo, \r\n"
                               "       p.NomeProduto, p.DescricaoUnidade, c.NomeCantina \r\n"
                               "FROM   TbProdutoEstoque pe \r\n"
                               "       LEFT JOIN TbProduto p ON p.IdProduto = pe.IdProduto \r\n"
                               "       LEFT JOIN TbCantina c ON c.IdCantina = pe.IdCantina \r\n"
                               "--FILTRO-- \r\n"
                               "ORDER  BY c.NomeCantina, pe.QtdeEstoque"));
    // The keys are hidden from grids but must stay in the dataset: the update binds them as OLD_
    // parameters, and the stock audit reads them.
    dts->addField(QStringLiteral("IdProduto"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("IdCantina"), db::FieldType::Integer)->setVisible(false);
    declararQuantidade(dts, QStringLiteral("QtdeEstoque"), QStringLiteral("Quantidade no estoque"));
    // The quantity is read-only here, matching the update command, which never writes it.
    dts->fieldByName(QStringLiteral("QtdeEstoque"))->setReadOnly(true);
    declararQuantidade(dts, QStringLiteral("QtdeEstoqueMinimo"), QStringLiteral("Estoque mínimo"));
    // The product name, the unit and the stock-place name come from joined tables, so they are
    // read-only and no command writes them.
    dts->addField(QStringLiteral("NomeProduto"), db::FieldType::String, 50)->setReadOnly(true);
    dts->addField(QStringLiteral("DescricaoUnidade"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Unidade de medida"));
    dts->fieldByName(QStringLiteral("DescricaoUnidade"))->setReadOnly(true);
    db::Field *cantina = dts->addField(QStringLiteral("NomeCantina"), db::FieldType::String, 50);
    cantina->setDisplayLabel(QStringLiteral("Estoque"));
    cantina->setReadOnly(true);

    // Only the minimum is written: the quantity belongs to the server, and writing back what was
    // read would undo a sale or a movement saved meanwhile by another workstation.
    cmdUpdate->setSql(QStringLiteral("UPDATE TbProdutoEstoque SET QtdeEstoqueMinimo = :QtdeEstoqueMinimo "
                                     "WHERE IdProduto = :OLD_IdProduto AND IdCantina = :OLD_IdCantina"));

    // This dataset uses the same connection as `dts` but has its own SQL and fields, so filtering
    // it leaves `dts` untouched.
    dtsTotalCantina = new db::DataSet(dts->connection(), this);
    dtsTotalCantina->setObjectName(QStringLiteral("dtsTotalCantina"));
    dtsTotalCantina->setSql(QStringLiteral("SELECT pe.IdCantina, c.NomeCantina, pe.QtdeEstoque \r\n"
                                           "FROM   TbProdutoEstoque pe \r\n"
                                           "       LEFT JOIN TbCantina c ON c.IdCantina = pe.IdCantina \r\n"
                                           "--FILTRO-- \r\n"
                                           "ORDER  BY c.NomeCantina, pe.QtdeEstoque"));
    dtsTotalCantina->addField(QStringLiteral("IdCantina"), db::FieldType::Integer)->setVisible(false);
    dtsTotalCantina->addField(QStringLiteral("NomeCantina"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Estoque"));
    declararQuantidade(dtsTotalCantina, QStringLiteral("QtdeEstoque"), QStringLiteral("Qtde disponível"));

    // Criar runs only after every field and command above has been declared.
    Criar();
}

void TDmProdutoEstoque::FiltrarPorProduto(int idProduto)
{
    // The key is bound as a parameter, and the caller still has to open `dts`.
    Filtrar(QStringLiteral("WHERE pe.IdProduto = :IdProduto"));
    DefinirParametroDts(QStringLiteral("IdProduto"), db::FieldType::Integer, idProduto);
}

void TDmProdutoEstoque::FiltrarPorProdutoCantina(int idProduto, int idCantina)
{
    Filtrar(QStringLiteral("WHERE pe.IdProduto = :IdProduto AND pe.IdCantina = :IdCantina"));
    DefinirParametroDts(QStringLiteral("IdProduto"), db::FieldType::Integer, idProduto);
    DefinirParametroDts(QStringLiteral("IdCantina"), db::FieldType::Integer, idCantina);
}

void TDmProdutoEstoque::FiltrarTotalPorCantina(int idProduto)
{
    // The key is an int, so it goes straight into the text; with 42 the clause reads "WHERE
    // pe.IdProduto = 42".
    FiltrarDataSet(dtsTotalCantina, QStringLiteral("WHERE pe.IdProduto = ") + QString::number(idProduto));
}

// The method filters `dts` to the single product and stock-place row and opens it. When no row
// exists, the returned Saldo keeps its default-constructed fields. Afterwards `dts` stays open on
// that one row, so any grid bound to it shows only that row.
TDmProdutoEstoque::Saldo TDmProdutoEstoque::LerSaldo(int idProduto, int idCantina)
{
    FiltrarPorProdutoCantina(idProduto, idCantina);
    dts->open();
    Saldo saldo;
    if (!dts->isEmpty()) {
        saldo.QtdeEstoque = dts->fieldByName(QStringLiteral("QtdeEstoque"))->asMoney();
        saldo.QtdeEstoqueMinimo = dts->fieldByName(QStringLiteral("QtdeEstoqueMinimo"))->asMoney();
    }
    return saldo;
}
