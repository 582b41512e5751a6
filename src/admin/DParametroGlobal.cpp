#include "admin/DParametroGlobal.h"

namespace {

struct Coluna
{
    const char *nome;
    db::FieldType tipo;
    int tamanho;
};

// Every column of TbParametroGlobal, in the table's order.
const Coluna Colunas[] = {
    {"AtualizadorVersaoBD", db::FieldType::Integer, 0},
    {"AtualizadorArquivoRemotoVersao", db::FieldType::Integer, 0},
    {"AtualizadorArquivoRemotoURL", db::FieldType::String, 250},
    {"AtualizadorProxyServidor", db::FieldType::String, 100},
    {"AtualizadorProxyPorta", db::FieldType::Integer, 0},
    {"AtualizadorProxyUserName", db::FieldType::String, 20},
    {"AtualizadorProxySenha", db::FieldType::String, 20},
    {"NomeViewIntegracao", db::FieldType::String, 100},
    {"TituloCampoClienteAgrupamento1", db::FieldType::String, 20},
    {"TituloCampoClienteAgrupamento2", db::FieldType::String, 20},
    {"TituloCampoClienteAgrupamento3", db::FieldType::String, 20},
    {"TituloCampoClienteAgrupamento4", db::FieldType::String, 20},
    {"TituloCampoClienteAgrupamento5", db::FieldType::String, 20},
    {"ValtBackup_ArquivoRemotoVersao", db::FieldType::Integer, 0},
    {"ValtBackup_ArquivoRemotoURL", db::FieldType::String, 250},
    {"ValtBackup_PastaDestinoBackup", db::FieldType::String, 250},
    {"CabecalhoPersonalizado", db::FieldType::Memo, 0},
    {"LogotipoEsquerda", db::FieldType::Bytes, 0},
    {"LogotipoDireita", db::FieldType::Bytes, 0},
    {"StImprimirComprovantePosEntregaProduto", db::FieldType::Boolean, 0},
    {"StAtualizarValorProduto", db::FieldType::Boolean, 0},
    {"FormulaCodigoProduto", db::FieldType::String, 100},
    {"MensagemComprovanteCaixa", db::FieldType::String, 250},
    {"QtdMinutosAtualizar", db::FieldType::Integer, 0},
    {"EnviarSolicitacaoAlmox", db::FieldType::Integer, 0},
    {"StPermiteCadastroProdutoExistente", db::FieldType::Boolean, 0},
    {"StDevolucaoProdutosDinheiro", db::FieldType::Boolean, 0},
    {"StDevolucaoCreditoSaldoNegativo", db::FieldType::Boolean, 0},
    {"StPermiteEstoqueNegativo", db::FieldType::Boolean, 0},
};

} // namespace

TDmParametroGlobal::TDmParametroGlobal(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDataset(parent, conexao)
{
    dts->setSql(QStringLiteral("SELECT Id = 1, pg.* \r\n"
                               "FROM TbParametroGlobal pg \r\n"
                               "--FILTRO--"));
    dts->addField(QStringLiteral("Id"), db::FieldType::Integer)->setReadOnly(true);
    for (const Coluna &c : Colunas)
        dts->addField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
    dts->fieldByName(QStringLiteral("QtdMinutosAtualizar"))->setRequired(true);
    dts->fieldByName(QStringLiteral("EnviarSolicitacaoAlmox"))->setRequired(true);
    dts->fieldByName(QStringLiteral("AtualizadorProxyServidor"))->setDisplayLabel(QStringLiteral("Endereço"));
    dts->fieldByName(QStringLiteral("AtualizadorProxyPorta"))->setDisplayLabel(QStringLiteral("Porta"));
    dts->fieldByName(QStringLiteral("AtualizadorProxyUserName"))->setDisplayLabel(QStringLiteral("Username"));
    dts->fieldByName(QStringLiteral("AtualizadorProxySenha"))->setDisplayLabel(QStringLiteral("Senha"));
    dts->fieldByName(QStringLiteral("CabecalhoPersonalizado"))
        ->setDisplayLabel(QStringLiteral("Cabeçalho personalizado"));
    dts->fieldByName(QStringLiteral("MensagemComprovanteCaixa"))
        ->setDisplayLabel(QStringLiteral("Mensagem comprovante de caixa"));

    // One row, no key: updated without a row condition. The proxy settings keep NULL for "none".
    cmdUpdate->setSql(QStringLiteral(
        "UPDATE TbParametroGlobal SET \r\n"
        "  AtualizadorVersaoBD = :AtualizadorVersaoBD, \r\n"
        "  AtualizadorArquivoRemotoVersao = :AtualizadorArquivoRemotoVersao, \r\n"
        "  AtualizadorArquivoRemotoURL = :AtualizadorArquivoRemotoURL, \r\n"
        "  AtualizadorProxyServidor = NULLIF( :AtualizadorProxyServidor, '' ), \r\n"
        "  AtualizadorProxyPorta = NULLIF( :AtualizadorProxyPorta, 0 ), \r\n"
        "  AtualizadorProxyUserName = NULLIF( :AtualizadorProxyUserName, '' ), \r\n"
        "  AtualizadorProxySenha = NULLIF( :AtualizadorProxySenha, '' ), \r\n"
        "  NomeViewIntegracao = :NomeViewIntegracao, \r\n"
        "  TituloCampoClienteAgrupamento1 = :TituloCampoClienteAgrupamento1, \r\n"
        "  TituloCampoClienteAgrupamento2 = :TituloCampoClienteAgrupamento2, \r\n"
        "  TituloCampoClienteAgrupamento3 = :TituloCampoClienteAgrupamento3, \r\n"
        "  TituloCampoClienteAgrupamento4 = :TituloCampoClienteAgrupamento4, \r\n"
        "  TituloCampoClienteAgrupamento5 = :TituloCampoClienteAgrupamento5, \r\n"
        "  ValtBackup_ArquivoRemotoVersao = :ValtBackup_ArquivoRemotoVersao, \r\n"
        "  ValtBackup_ArquivoRemotoURL = :ValtBackup_ArquivoRemotoURL, \r\n"
        "  ValtBackup_PastaDestinoBackup = :ValtBackup_PastaDestinoBackup, \r\n"
        "  CabecalhoPersonalizado = :CabecalhoPersonalizado, \r\n"
        "  StImprimirComprovantePosEntregaProduto = :StImprimirComprovantePosEntregaProduto, \r\n"
        "  StAtualizarValorProduto = :StAtualizarValorProduto, \r\n"
        "  FormulaCodigoProduto = :FormulaCodigoProduto, \r\n"
        "  MensagemComprovanteCaixa = :MensagemComprovanteCaixa, \r\n"
        "  QtdMinutosAtualizar = :QtdMinutosAtualizar, \r\n"
        "  EnviarSolicitacaoAlmox = :EnviarSolicitacaoAlmox, \r\n"
        "  StPermiteCadastroProdutoExistente = :StPermiteCadastroProdutoExistente, \r\n"
        "  StPermiteEstoqueNegativo = :StPermiteEstoqueNegativo"));
    Criar();
}

TDmParametroGlobalLogotipo::TDmParametroGlobalLogotipo(const QString &coluna, QObject *parent,
                                                       T_DmModeloConexao *conexao)
    : T_DmModeloDataset(parent, conexao), m_coluna(coluna)
{
    dts->setSql(QStringLiteral("SELECT Id = 1, pg.") + coluna +
                QStringLiteral(" \r\n"
                               "FROM TbParametroGlobal pg \r\n"
                               "--FILTRO--"));
    dts->addField(QStringLiteral("Id"), db::FieldType::Integer)->setReadOnly(true);
    dts->addField(coluna, db::FieldType::Bytes);
    const QString gravar =
        QStringLiteral("UPDATE TbParametroGlobal SET ") + coluna + QStringLiteral(" = :") + coluna;
    cmdInsert->setSql(gravar);
    cmdUpdate->setSql(gravar);
    cmdDelete->setSql(QStringLiteral("UPDATE TbParametroGlobal SET ") + coluna + QStringLiteral(" = NULL"));
}

TDmParametroGlobalLogotipoEsquerda::TDmParametroGlobalLogotipoEsquerda(QObject *parent,
                                                                       T_DmModeloConexao *conexao)
    : TDmParametroGlobalLogotipo(QStringLiteral("LogotipoEsquerda"), parent, conexao)
{
    Criar();
}

TDmParametroGlobalLogotipoDireita::TDmParametroGlobalLogotipoDireita(QObject *parent,
                                                                     T_DmModeloConexao *conexao)
    : TDmParametroGlobalLogotipo(QStringLiteral("LogotipoDireita"), parent, conexao)
{
    Criar();
}
