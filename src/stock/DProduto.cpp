#include "stock/DProduto.h"

#include "Comum/PFuncoes.h"
#include "framework/UDominio.h"
#include "stock/FProduto.h"
#include "stock/FProdutoPesquisa.h"
#include "stock/UContextoEstoque.h"

const QString TDmProduto::FiltroTipoProduto = QStringLiteral("FiltroTipoProduto");
const QString TDmProduto::FiltroSituacaoProdutoRefeicao = QStringLiteral("FiltroSituacaoProdutoRefeicao");
const QString TDmProduto::FiltroSituacaoProduto = QStringLiteral("FiltroSituacaoProduto");
const QString TDmProduto::FiltroProdutoExcecao = QStringLiteral("FiltroProdutoExcecao");

const QString TDmProduto::SqlExcluirDuplicado = QStringLiteral(
    "EXEC dbo.SpProdutoEstoqueExcluirDuplicado :IdProdutoNEW, :IdProdutoOLD \r\n"
    "UPDATE TbProdutoReceita SET IdProduto = :IdProdutoNEW WHERE IdProduto = :IdProdutoOLD \r\n"
    "UPDATE TbProdutoReceita SET IdProdutoPreparado = :IdProdutoNEW WHERE IdProdutoPreparado = :IdProdutoOLD "
    "\r\n"
    "DISABLE TRIGGER TgProdutoMovimentacaoItem_VerificarMovimentacaoConcluida ON TbProdutoMovimentacaoItem "
    "\r\n"
    "UPDATE TbProdutoMovimentacaoItem SET IdProduto = :IdProdutoNEW WHERE IdProduto = :IdProdutoOLD \r\n"
    "ENABLE TRIGGER TgProdutoMovimentacaoItem_VerificarMovimentacaoConcluida ON TbProdutoMovimentacaoItem "
    "\r\n"
    "UPDATE TbLancamentoConsumoItem SET IdProduto = :IdProdutoNEW WHERE IdProduto = :IdProdutoOLD \r\n"
    "UPDATE TbPedido SET IdProduto = :IdProdutoNEW WHERE IdProduto = :IdProdutoOLD \r\n"
    "UPDATE TbPedidoAutoatendimentoProduto SET IdProduto = :IdProdutoNEW WHERE IdProduto = :IdProdutoOLD \r\n"
    "UPDATE TbRequisicaoItem SET IdProduto = :IdProdutoNEW WHERE IdProduto = :IdProdutoOLD \r\n"
    "DELETE FROM TbProduto WHERE IdProduto = :IdProdutoOLD");

TDmProduto::TDmProduto(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDatasetPesquisaExcluirDuplicado(parent, conexao)
{
    setObjectName(QStringLiteral("DmProduto"));
    const bool material = ContextoEstoque::ModuloMaterial();

    dts->setSql(QStringLiteral(
        "SELECT p.IdProduto, p.CodigoProduto, p.NomeProduto, p.TipoProduto, p.ValorPrecoVenda, \r\n"
        "       p.DescricaoUnidade, p.DescricaoPreparoReceita, p.StAtivo, p.StProdutoRefeicao, \r\n"
        "       p.StExibirAutoAtendimento, p.IdProdutoGrupo, p.IdFornecedor, pg.NomeProdutoGrupo, \r\n"
        "       f.NomeFornecedor, \r\n"
        "       StProdutoEmReceita = CAST( CASE WHEN EXISTS( SELECT * FROM TbProdutoReceita pr \r\n"
        "                                                    WHERE pr.IdProduto = p.IdProduto ) \r\n"
        "                                       THEN 1 ELSE 0 END AS BIT ) \r\n"
        "FROM   TbProduto p \r\n"
        "       LEFT JOIN TbProdutoGrupo pg ON pg.IdProdutoGrupo = p.IdProdutoGrupo \r\n"
        "       LEFT JOIN TbFornecedor f ON f.IdFornecedor = p.IdFornecedor \r\n"
        "--FILTRO-- \r\n"
        "ORDER  BY p.NomeProduto"));
    dts->addField(QStringLiteral("IdProduto"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Código"));
    dts->addField(QStringLiteral("CodigoProduto"), db::FieldType::String, 15)
        ->setDisplayLabel(QStringLiteral("Código"));
    db::Field *nome = dts->addField(QStringLiteral("NomeProduto"), db::FieldType::String, 50);
    nome->setDisplayLabel(material ? QStringLiteral("Nome do material") : QStringLiteral("Nome do produto"));
    nome->setRequired(true);
    db::Field *tipo = dts->addField(QStringLiteral("TipoProduto"), db::FieldType::String, 3);
    tipo->setDisplayLabel(QStringLiteral("Tipo"));
    tipo->setRequired(true);
    db::Field *preco = dts->addField(QStringLiteral("ValorPrecoVenda"), db::FieldType::Bcd, 2);
    preco->setPrecision(12);
    preco->setDisplayLabel(material ? QStringLiteral("Valor") : QStringLiteral("Preço de venda"));
    preco->setDisplayFormat(QStringLiteral(",0.00"));
    dts->addField(QStringLiteral("DescricaoUnidade"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Unidade"));
    dts->addField(QStringLiteral("DescricaoPreparoReceita"), db::FieldType::Memo)
        ->setDisplayLabel(QStringLiteral("Descrição do preparo da receita"));
    db::Field *ativo = dts->addField(QStringLiteral("StAtivo"), db::FieldType::Boolean);
    ativo->setDisplayLabel(QStringLiteral("Situação"));
    ativo->setRequired(true);
    dts->addField(QStringLiteral("StProdutoRefeicao"), db::FieldType::Boolean)
        ->setDisplayLabel(QStringLiteral("Produto tipo refeição?"));
    dts->addField(QStringLiteral("StExibirAutoAtendimento"), db::FieldType::Boolean)
        ->setDisplayLabel(QStringLiteral("Exibir no autoatendimento"));
    dts->addField(QStringLiteral("IdProdutoGrupo"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("IdFornecedor"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("NomeProdutoGrupo"), db::FieldType::String, 40)
        ->setDisplayLabel(material ? QStringLiteral("Grupo do material")
                                   : QStringLiteral("Grupo do produto"));
    dts->addField(QStringLiteral("NomeFornecedor"), db::FieldType::String, 100)
        ->setDisplayLabel(QStringLiteral("Fornecedor"));
    dts->addField(QStringLiteral("StProdutoEmReceita"), db::FieldType::Boolean)->setReadOnly(true);
    dts->addCalculatedField(QStringLiteral("_TipoProduto"), db::FieldType::String, 25)
        ->setDisplayLabel(QStringLiteral("Tipo do produto"));
    dts->addCalculatedField(QStringLiteral("_NomeProdutoCodigo"), db::FieldType::String, 70)
        ->setDisplayLabel(nome->displayLabel());
    dts->onCalcFields = &TDmProduto::calcularCampos;
    dts->onNewRecord = [material](db::DataSet &d) {
        if (material) {
            d.fieldByName(QStringLiteral("TipoProduto"))->setValue(QStringLiteral("FIN"));
            d.fieldByName(QStringLiteral("ValorPrecoVenda"))->setValue(QVariant::fromValue(Money()));
        }
        d.fieldByName(QStringLiteral("StProdutoRefeicao"))->setValue(false);
        d.fieldByName(QStringLiteral("StAtivo"))->setValue(true);
        d.fieldByName(QStringLiteral("StExibirAutoAtendimento"))->setValue(false);
    };

    // Insert and update are one procedure: a new record reaches it without a key.
    for (db::Command *c : {cmdInsert, cmdUpdate}) {
        c->setCommandType(db::Command::CommandType::StoredProc);
        c->setSql(QStringLiteral("spProdutoAtualizacao;1"));
    }
    cmdDelete->setSql(QStringLiteral("DELETE FROM TbProduto WHERE IdProduto = :IdProduto"));

    dtsPesquisa->setSql(QStringLiteral(
        "SELECT p.IdProduto, p.CodigoProduto, p.NomeProduto, p.TipoProduto, p.DescricaoUnidade, \r\n"
        "       p.StAtivo, pe.QtdeEstoque \r\n"
        "FROM   TbProduto p \r\n"
        "       LEFT JOIN TbProdutoEstoque pe ON pe.IdProduto = p.IdProduto \r\n"
        "--FILTRO-- \r\n"
        "ORDER  BY p.NomeProduto"));
    const QString modulo = ContextoEstoque::Modulo();
    const bool amx = modulo == QLatin1String("amx");
    dtsPesquisa->addField(QStringLiteral("IdProduto"), db::FieldType::Integer)->setVisible(false);
    dtsPesquisa->addField(QStringLiteral("CodigoProduto"), db::FieldType::String, 15)
        ->setDisplayLabel(QStringLiteral("Código"));
    db::Field *pnome = dtsPesquisa->addField(QStringLiteral("NomeProduto"), db::FieldType::String, 50);
    pnome->setDisplayLabel(amx ? QStringLiteral("Nome do material") : QStringLiteral("Nome do produto"));
    pnome->setDisplayWidth(35);
    db::Field *ptipo =
        dtsPesquisa->addCalculatedField(QStringLiteral("_TipoProduto"), db::FieldType::String, 25);
    ptipo->setDisplayLabel(amx ? QStringLiteral("Tipo do material") : QStringLiteral("Tipo do produto"));
    ptipo->setVisible(!material);
    dtsPesquisa->addField(QStringLiteral("TipoProduto"), db::FieldType::String, 3)->setVisible(false);
    db::Field *unidade = dtsPesquisa->addField(QStringLiteral("DescricaoUnidade"), db::FieldType::String, 15);
    unidade->setDisplayLabel(QStringLiteral("Unidade de medida"));
    unidade->setDisplayWidth(8);
    dtsPesquisa->addField(QStringLiteral("StAtivo"), db::FieldType::Boolean)->setVisible(false);
    db::Field *estoque = dtsPesquisa->addField(QStringLiteral("QtdeEstoque"), db::FieldType::Bcd, 4);
    estoque->setPrecision(18);
    estoque->setDisplayLabel(QStringLiteral("Qtde Estoque"));
    estoque->setDisplayFormat(QStringLiteral(",0.000"));
    estoque->setVisible(modulo != QLatin1String("req"));
    dtsPesquisa->addCalculatedField(QStringLiteral("_NomeProdutoCodigo"), db::FieldType::String, 50)
        ->setVisible(false);
    dtsPesquisa->onCalcFields = &TDmProduto::calcularCampos;

    cmdExcluirDuplicado->setSql(SqlExcluirDuplicado);

    Criar();
}

void TDmProduto::calcularCampos(db::DataSet &dataSet)
{
    const QString tipo = dataSet.fieldByName(QStringLiteral("TipoProduto"))->asString();
    dataSet.fieldByName(QStringLiteral("_TipoProduto"))
        ->setValue(TValtDominio_ProdutoTipo::Instancia().Descricao(tipo.trimmed()));
    dataSet.fieldByName(QStringLiteral("_NomeProdutoCodigo"))
        ->setValue(dataSet.fieldByName(QStringLiteral("NomeProduto"))->asString() + QStringLiteral(" (") +
                   dataSet.fieldByName(QStringLiteral("CodigoProduto"))->asString().trimmed() +
                   QStringLiteral(")"));
}

QString TDmProduto::PadraoNome(const QString &texto, bool qualquerTrecho)
{
    QString padrao = RemoverMascara(texto).trimmed();
    while (padrao.contains(QStringLiteral("  ")))
        padrao.replace(QStringLiteral("  "), QStringLiteral(" "));
    padrao.replace(QLatin1Char(' '), QLatin1Char('%'));
    padrao += QLatin1Char('%');
    if (qualquerTrecho)
        padrao.prepend(QLatin1Char('%'));
    return padrao;
}

QString TDmProduto::FiltroPesquisa(const QString &texto, bool qualquerTrecho)
{
    QString filtro = QStringLiteral(" WHERE ( p.CodigoProduto = ") + QuotedStr(texto) +
                     QStringLiteral(" OR p.NomeProduto LIKE ") +
                     QuotedStr(PadraoNome(texto, qualquerTrecho)) + QStringLiteral(")");
    MontarFiltroLista(filtro);
    filtro += QStringLiteral(" AND ( pe.IdCantina IS NULL OR pe.IdCantina = ") +
              QString::number(ContextoEstoque::IdCantina()) + QStringLiteral(" ) ");
    return filtro;
}

void TDmProduto::FiltrarPorId(int idProduto)
{
    Filtrar(QStringLiteral("WHERE  p.IdProduto = ") + QString::number(idProduto));
}

void TDmProduto::FiltrarAutoatendimento()
{
    Filtrar(QStringLiteral("WHERE p.StAtivo = 1 AND p.StExibirAutoAtendimento = 1"));
}

void TDmProduto::FiltrarPesquisaPorId(int idProduto)
{
    // A product without any stock row is listed too, as the search lists it.
    FiltrarDtsPesquisa(QStringLiteral("WHERE p.IdProduto = ") + QString::number(idProduto) +
                       QStringLiteral(" AND ( pe.IdCantina IS NULL OR pe.IdCantina = ") +
                       QString::number(ContextoEstoque::IdCantina()) + QStringLiteral(" )"));
}

void TDmProduto::ConfigurarPesquisaRapida()
{
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdProduto")),
                            dtsPesquisa->fieldByName(QStringLiteral("NomeProduto")),
                            &TFrmProdutoPesquisa::staticMetaObject, false,
                            QStringLiteral("Pesquisar no cadastro de ") + ContextoEstoque::Substantivo(),
                            QStringLiteral("o código ou o nome do ") + ContextoEstoque::Substantivo());
}

void TDmProduto::FiltrarPesquisa(const QString &texto)
{
    FiltrarDtsPesquisa(FiltroPesquisa(texto, PesquisarQualquerTrecho));
}

void TDmProduto::ConfigurarInsercaoRapida()
{
    RegistrarInsercaoRapida(ContextoEstoque::Modulo() == QLatin1String("vda") ? TFrmProduto::NomeTabProduto
                                                                              : TFrmProduto::NomeTabMaterial,
                            &TFrmProduto::staticMetaObject, QString());
}

void TDmProduto::PrepararInsercaoRapida()
{
    FiltrarPorId(0);
}

void TDmProduto::LocalizarInserido(int chave)
{
    FiltrarPesquisaPorId(chave);
}

void TDmProduto::CarregarRegistroPesquisado()
{
    FiltrarPorId(dtsPesquisa->fieldByName(QStringLiteral("IdProduto"))->asInteger());
}

void TDmProduto::MontarFiltroLista(QString &filtro)
{
    const TLista &lista = ListaParametros();
    const struct
    {
        const QString &chave;
        const char *condicao;
    } condicoes[] = {
        {FiltroTipoProduto, " AND p.TipoProduto IN ( %1 )"},
        {FiltroSituacaoProdutoRefeicao, " AND p.StProdutoRefeicao = %1"},
        {FiltroSituacaoProduto, " AND p.StAtivo = %1"},
        {FiltroProdutoExcecao, " AND p.IdProduto <> %1"},
    };
    for (const auto &c : condicoes) {
        if (lista.Indice(c.chave) >= 0)
            filtro += QString::fromLatin1(c.condicao).arg(lista.Valor(c.chave).toString());
    }
}

void TDmProduto::ConfigurarExclusaoDuplicado()
{
    RegistrarExclusaoDuplicado(&TDmProduto::staticMetaObject,
                               QStringLiteral("Cadastro de ") + ContextoEstoque::Substantivo(),
                               dtsPesquisa->fieldByName(QStringLiteral("_NomeProdutoCodigo")));
}

void TDmProduto::PrepararExclusaoDuplicado()
{
    FiltrarDtsPesquisa(QStringLiteral("WHERE 1 = 0"));
}

void TDmProduto::TransferirRegistro(int remover, int receber)
{
    if (!ExecutarTransferencia(QStringLiteral("IdProdutoOLD"), remover, QStringLiteral("IdProdutoNEW"),
                               receber))
        return;
    FiltrarPorId(receber);
    dts->open();
}
