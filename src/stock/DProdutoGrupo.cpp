/*
 * Sets up the product-group module. `dts` holds groups for editing through insert, update and
 * delete commands, and `dtsPesquisa` is the same list used for the quick search. The quick search
 * filters `dtsPesquisa` by any part of the name. Picking a result reloads `dts` with just that
 * group through FiltrarPorId. The entity's wording follows the stock context's noun, so the same
 * module serves both products and materials.
 */
#include "stock/DProdutoGrupo.h"

#include "Comum/PFuncoes.h"
#include "stock/UContextoEstoque.h"

TDmProdutoGrupo::TDmProdutoGrupo(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDatasetPesquisa(parent, conexao)
{
    setObjectName(QStringLiteral("DmProdutoGrupo"));
    dts->setSql(QStringLiteral("SELECT pg.IdProdutoGrupo, pg.NomeProdutoGrupo \r\n"
                               "FROM   TbProdutoGrupo pg \r\n"
                               "--FILTRO-- \r\n"
                               "ORDER  BY pg.NomeProdutoGrupo"));
    dts->addField(QStringLiteral("IdProdutoGrupo"), db::FieldType::Integer)->setVisible(false);
    db::Field *nome = dts->addField(QStringLiteral("NomeProdutoGrupo"), db::FieldType::String, 40);
    nome->setDisplayLabel(QStringLiteral("Grupo"));
    // The name is the only value the user types, so the field is required.
    nome->setRequired(true);

    // The key is computed inside the statement by NextId, so the insert never binds the
    // IdProdutoGrupo held in `dts`.
    cmdInsert->setSql(QStringLiteral("INSERT INTO TbProdutoGrupo ( IdProdutoGrupo, NomeProdutoGrupo ) "
                                     "VALUES ( NextId(IdProdutoGrupo, TbProdutoGrupo), :NomeProdutoGrupo )"));
    // The row is matched by the key as it was read, through the OLD_ parameter.
    cmdUpdate->setSql(QStringLiteral("UPDATE TbProdutoGrupo SET NomeProdutoGrupo = :NomeProdutoGrupo "
                                     "WHERE IdProdutoGrupo = :OLD_IdProdutoGrupo"));
    // Unlike the update, the delete binds the current key rather than the OLD_ one.
    cmdDelete->setSql(QStringLiteral("DELETE FROM TbProdutoGrupo WHERE IdProdutoGrupo = :IdProdutoGrupo"));

    dtsPesquisa->setSql(QStringLiteral("SELECT pg.IdProdutoGrupo, pg.NomeProdutoGrupo \r\n"
                                       "FROM   TbProdutoGrupo pg \r\n"
                                       "--FILTRO-- \r\n"
                                       "ORDER  BY pg.NomeProdutoGrupo"));
    dtsPesquisa->addField(QStringLiteral("IdProdutoGrupo"), db::FieldType::Integer)->setVisible(false);
    dtsPesquisa->addField(QStringLiteral("NomeProdutoGrupo"), db::FieldType::String, 40)
        ->setDisplayLabel(QStringLiteral("Grupo"));

    Criar();
}

QString TDmProdutoGrupo::DescricaoEntidade()
{
    // The noun comes from the stock context at call time, so the caption changes with the active
    // module.
    return QStringLiteral("Grupo de ") + ContextoEstoque::Substantivo();
}

void TDmProdutoGrupo::FiltrarPorId(int idProdutoGrupo)
{
    // The int key is written straight into the clause, and the caller opens `dts`.
    Filtrar(QStringLiteral("WHERE pg.IdProdutoGrupo = ") + QString::number(idProdutoGrupo));
}

void TDmProdutoGrupo::ConfigurarPesquisaRapida()
{
    // The search shows group names from `dtsPesquisa` and returns the hidden key. The prompt text
    // uses the same module noun as DescricaoEntidade.
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdProdutoGrupo")),
                            dtsPesquisa->fieldByName(QStringLiteral("NomeProdutoGrupo")), nullptr, false,
                            QStringLiteral("Pesquisar no cadastro de grupos de ") +
                                ContextoEstoque::Substantivo(),
                            QStringLiteral("o nome do grupo"));
}

void TDmProdutoGrupo::FiltrarPesquisa(const QString &texto)
{
    // The typed text is wrapped in % on both sides, so it matches anywhere in the name. For
    // example, "suco" gives WHERE pg.NomeProdutoGrupo LIKE '%suco%', with QuotedStr forming the
    // string literal.
    FiltrarDtsPesquisa(QStringLiteral("WHERE pg.NomeProdutoGrupo LIKE ") +
                       QuotedStr(QLatin1Char('%') + texto + QLatin1Char('%')));
}

void TDmProdutoGrupo::CarregarRegistroPesquisado()
{
    // The key comes from the row currently selected in `dtsPesquisa`, and only that group is then
    // loaded into `dts`.
    FiltrarPorId(dtsPesquisa->fieldByName(QStringLiteral("IdProdutoGrupo"))->asInteger());
}
