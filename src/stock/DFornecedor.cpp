#include "stock/DFornecedor.h"

#include "Comum/PFuncoes.h"

TDmFornecedor::TDmFornecedor(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDatasetPesquisa(parent, conexao)
{
    setObjectName(QStringLiteral("DmFornecedor"));
    dts->setSql(QStringLiteral("SELECT f.IdFornecedor, f.NomeFornecedor, f.Cidade, f.Telefone \r\n"
                               "FROM   TbFornecedor f \r\n"
                               "--FILTRO-- \r\n"
                               "ORDER  BY f.NomeFornecedor"));
    dts->addField(QStringLiteral("IdFornecedor"), db::FieldType::Integer)->setVisible(false);
    db::Field *nome = dts->addField(QStringLiteral("NomeFornecedor"), db::FieldType::String, 100);
    nome->setDisplayLabel(QStringLiteral("Fornecedor"));
    nome->setRequired(true);
    dts->addField(QStringLiteral("Cidade"), db::FieldType::String, 40)
        ->setDisplayLabel(QStringLiteral("Cidade"));
    dts->addField(QStringLiteral("Telefone"), db::FieldType::String, 20)
        ->setDisplayLabel(QStringLiteral("Telefone"));

    dtsPesquisa->setSql(QStringLiteral("SELECT f.IdFornecedor, f.NomeFornecedor, f.Cidade \r\n"
                                       "FROM   TbFornecedor f \r\n"
                                       "--FILTRO-- \r\n"
                                       "ORDER  BY f.NomeFornecedor"));
    dtsPesquisa->addField(QStringLiteral("IdFornecedor"), db::FieldType::Integer)->setVisible(false);
    db::Field *pnome = dtsPesquisa->addField(QStringLiteral("NomeFornecedor"), db::FieldType::String, 100);
    pnome->setDisplayLabel(QStringLiteral("Fornecedor"));
    pnome->setDisplayWidth(40);
    dtsPesquisa->addField(QStringLiteral("Cidade"), db::FieldType::String, 40)
        ->setDisplayLabel(QStringLiteral("Cidade"));

    Criar();
}

void TDmFornecedor::FiltrarPorId(int idFornecedor)
{
    Filtrar(QStringLiteral("WHERE f.IdFornecedor = ") + QString::number(idFornecedor));
}

void TDmFornecedor::ConfigurarPesquisaRapida()
{
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdFornecedor")),
                            dtsPesquisa->fieldByName(QStringLiteral("NomeFornecedor")), nullptr, false,
                            QStringLiteral("Pesquisar no cadastro de fornecedores"),
                            QStringLiteral("o nome do fornecedor"));
}

void TDmFornecedor::FiltrarPesquisa(const QString &texto)
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE f.NomeFornecedor LIKE ") +
                       QuotedStr(QLatin1Char('%') + texto + QLatin1Char('%')));
}

void TDmFornecedor::CarregarRegistroPesquisado()
{
    FiltrarPorId(dtsPesquisa->fieldByName(QStringLiteral("IdFornecedor"))->asInteger());
}
