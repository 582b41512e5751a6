#include "cash/DLancamentoCredito.h"

#include "db/Command.h"
#include "db/DataSource.h"
#include "framework/DModeloConexao.h"
#include "framework/UProcedimento.h"

#include <memory>

TDmLancamentoCredito::TDmLancamentoCredito(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDataset(parent, conexao)
{
    setObjectName(QStringLiteral("DmLancamentoCredito"));
    dts->setSql(QStringLiteral("SELECT lcr.IdLancamentoCredito, lcr.IdConta, lcr.IdCaixaMovimentacao, \r\n"
                               "       lcr.IdLancamentoConsumo, lcr.Valor, ct.ContaDescricao, \r\n"
                               "       CaixaMovimentacao_ContaDescricao = cache.CampoVarchar50, \r\n"
                               "       CaixaMovimentacao_StCredito = cache.CampoBit \r\n"
                               "FROM   TbLancamentoCredito lcr \r\n"
                               "LEFT   JOIN vwConta ct ON ct.IdConta = lcr.IdConta \r\n"
                               "LEFT   JOIN TbCache cache ON 1 = 1 \r\n"
                               "--FILTRO-- \r\n"
                               "ORDER  BY lcr.IdLancamentoCredito"));
    dts->addField(QStringLiteral("IdLancamentoCredito"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("IdConta"), db::FieldType::Integer)->setRequired(true);
    dts->fieldByName(QStringLiteral("IdConta"))->setVisible(false);
    dts->addField(QStringLiteral("IdCaixaMovimentacao"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("IdLancamentoConsumo"), db::FieldType::Integer)->setVisible(false);
    db::Field *valor = dts->addField(QStringLiteral("Valor"), db::FieldType::Bcd, 2);
    valor->setRequired(true);
    valor->setDisplayFormat(QStringLiteral(",0.00"));
    dts->addField(QStringLiteral("ContaDescricao"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Conta"));
    dts->addField(QStringLiteral("CaixaMovimentacao_ContaDescricao"), db::FieldType::String, 50)
        ->setVisible(false);
    dts->addField(QStringLiteral("CaixaMovimentacao_StCredito"), db::FieldType::Boolean)->setVisible(false);
    db::Field *movimentacao =
        dts->addCalculatedField(QStringLiteral("_CaixaMovimentacao_Movimentacao"), db::FieldType::String, 10);
    movimentacao->setDisplayLabel(QStringLiteral("Movimentação"));
    dts->onCalcFields = [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("_CaixaMovimentacao_Movimentacao"))
            ->setValue(d.fieldByName(QStringLiteral("CaixaMovimentacao_StCredito"))->asBoolean()
                           ? QStringLiteral("Crédito")
                           : QStringLiteral("Débito"));
    };

    dtsComprovanteCaixa = new db::DataSet(dts->connection(), this);
    dtsComprovanteCaixa->setObjectName(QStringLiteral("dtsComprovanteCaixa"));
    dtsComprovanteCaixa->setSql(QStringLiteral(
        "SELECT cm.IdCaixaMovimentacao, cm.DataHoraMovimentacao, cm.Observacao, c.NomeCaixa, \r\n"
        "       u.NomeUsuario, lcr.IdLancamentoCredito, lcr.IdConta, lcr.IdLancamentoConsumo, \r\n"
        "       lcr.Valor, ct.ContaDescricao \r\n"
        "FROM   TbCaixaMovimentacao cm \r\n"
        "LEFT   JOIN TbLancamentoCredito lcr ON lcr.IdCaixaMovimentacao = cm.IdCaixaMovimentacao \r\n"
        "LEFT   JOIN vwConta ct ON ct.IdConta = lcr.IdConta \r\n"
        "LEFT   JOIN TbCaixaAbertura ca ON ca.IdCaixaAbertura = cm.IdCaixaAbertura \r\n"
        "LEFT   JOIN TbUsuario u ON u.IdUsuario = ca.IdUsuarioAbertura \r\n"
        "LEFT   JOIN TbCaixa c ON c.IdCaixa = ca.IdCaixa \r\n"
        "--FILTRO-- \r\n"
        "ORDER  BY lcr.IdLancamentoCredito"));
    dtsComprovanteCaixa->addField(QStringLiteral("IdCaixaMovimentacao"), db::FieldType::Integer);
    dtsComprovanteCaixa->addField(QStringLiteral("DataHoraMovimentacao"), db::FieldType::DateTime);
    dtsComprovanteCaixa->addField(QStringLiteral("Observacao"), db::FieldType::String, 255);
    dtsComprovanteCaixa->addField(QStringLiteral("NomeCaixa"), db::FieldType::String, 30);
    dtsComprovanteCaixa->addField(QStringLiteral("NomeUsuario"), db::FieldType::String, 40);
    dtsComprovanteCaixa->addField(QStringLiteral("IdLancamentoCredito"), db::FieldType::Integer);
    dtsComprovanteCaixa->addField(QStringLiteral("IdConta"), db::FieldType::Integer);
    dtsComprovanteCaixa->addField(QStringLiteral("IdLancamentoConsumo"), db::FieldType::Integer);
    dtsComprovanteCaixa->addField(QStringLiteral("Valor"), db::FieldType::Bcd, 2)
        ->setDisplayFormat(QStringLiteral(",0.00"));
    dtsComprovanteCaixa->addField(QStringLiteral("ContaDescricao"), db::FieldType::String, 50);

    // A movement's observation may be NULL: only one that names a reversal leaves the list. Only
    // credits are listed; returns and transfers out are not additions to undo.
    dtsCreditoEstornar = new db::DataSet(dts->connection(), this);
    dtsCreditoEstornar->setObjectName(QStringLiteral("dtsCreditoEstornar"));
    dtsCreditoEstornar->setSql(QStringLiteral(
        "SELECT cm.DataHoraMovimentacao, c.NumeroCartaoPermanente, c.NomeCliente, c.NomeClienteTipo, \r\n"
        "       lcr.IdConta, lcr.Valor, ct.SaldoAtual, cm.IdCaixaMovimentacao \r\n"
        "FROM   TbCaixaAbertura ca \r\n"
        "LEFT   JOIN TbCaixaMovimentacao cm ON cm.IdCaixaAbertura = ca.IdCaixaAbertura \r\n"
        "LEFT   JOIN TbLancamentoCredito lcr ON lcr.IdCaixaMovimentacao = cm.IdCaixaMovimentacao \r\n"
        "LEFT   JOIN TbConta ct ON ct.IdConta = lcr.IdConta \r\n"
        "LEFT   JOIN VwCliente c ON c.IdCliente = ct.IdCliente \r\n"
        "WHERE  ca.IdCaixaAbertura = :IdCaixaAbertura \r\n"
        "AND    dbo.FnDateTrunc( ca.DataHoraAbertura ) = dbo.FnDateTrunc( GETDATE() ) \r\n"
        "AND    ca.DataHoraFechamento IS NULL \r\n"
        "AND    c.NumeroCartaoPermanente = :NumeroCartaoPermanente \r\n"
        "AND    CHARINDEX( 'Estorn', ISNULL( cm.Observacao, '' ) ) = 0 \r\n"
        "AND    cm.IdCaixaMovimentacaoEstornada IS NULL \r\n"
        "AND    lcr.Valor > 0 \r\n"
        "AND    lcr.IdLancamentoConsumo IS NULL \r\n"
        "AND    lcr.IdProdutoMovimentacao IS NULL \r\n"
        "ORDER  BY cm.DataHoraMovimentacao, cm.IdCaixaMovimentacao"));
    db::Field *momento =
        dtsCreditoEstornar->addField(QStringLiteral("DataHoraMovimentacao"), db::FieldType::DateTime);
    momento->setDisplayLabel(QStringLiteral("Data e hora da movimentacao"));
    momento->setDisplayFormat(QStringLiteral("dd/mm/yyyy HH:nn:ss"));
    momento->setDisplayWidth(28);
    dtsCreditoEstornar->addField(QStringLiteral("NumeroCartaoPermanente"), db::FieldType::Integer)
        ->setVisible(false);
    dtsCreditoEstornar->addField(QStringLiteral("NomeCliente"), db::FieldType::String, 80)->setVisible(false);
    dtsCreditoEstornar->addField(QStringLiteral("NomeClienteTipo"), db::FieldType::String, 30)
        ->setVisible(false);
    dtsCreditoEstornar->addField(QStringLiteral("IdConta"), db::FieldType::Integer)->setVisible(false);
    db::Field *credito = dtsCreditoEstornar->addField(QStringLiteral("Valor"), db::FieldType::Bcd, 2);
    credito->setDisplayLabel(QStringLiteral("Valor do crédito"));
    credito->setDisplayFormat(QStringLiteral(",0.00"));
    credito->setDisplayWidth(18);
    dtsCreditoEstornar->addField(QStringLiteral("SaldoAtual"), db::FieldType::Bcd, 2)->setVisible(false);
    dtsCreditoEstornar->addField(QStringLiteral("IdCaixaMovimentacao"), db::FieldType::Integer)
        ->setVisible(false);

    Criar();
}

namespace {

QVariant chave(int valor)
{
    return valor > 0 ? QVariant(valor) : QVariant();
}

} // namespace

void TDmLancamentoCredito::InserirLancamentoCredito(int idConta, int idLancamentoConsumo,
                                                    const QString &observacao, int idUsuarioDevolucaoCredito,
                                                    const Money &valor, int idProdutoMovimentacao,
                                                    int idCaixaMovimentacao)
{
    auto sp = Procedimento(Conexao(), QStringLiteral("SpLancamentoCreditoInserir"));
    db::Parameters &p = sp->parameters();
    p.setValue(QStringLiteral("@IdConta"), chave(idConta));
    p.setValue(QStringLiteral("@IdLancamentoConsumo"), chave(idLancamentoConsumo));
    p.setValue(QStringLiteral("@IdCaixaMovimentacao"), chave(idCaixaMovimentacao));
    p.setValue(QStringLiteral("@IdProdutoMovimentacao"), chave(idProdutoMovimentacao));
    p.setValue(QStringLiteral("@IdUsuarioDevolucaoCredito"), chave(idUsuarioDevolucaoCredito));
    p.setValue(QStringLiteral("@Observacao"),
               observacao.trimmed().isEmpty() ? QVariant() : QVariant(observacao));
    p.setValue(QStringLiteral("@Valor"), QVariant::fromValue(valor));
    Conexao()->ExecutarComando(*sp);
}

void TDmLancamentoCredito::EstornarLancamentoCredito(int idCaixaAbertura, int idCaixaMovimentacaoOrigem,
                                                     const QString &justificativa, int idUsuarioAutorizou,
                                                     int idUsuarioEstornou)
{
    auto sp = Procedimento(Conexao(), QStringLiteral("SpLancamentoCreditoEstornar"));
    db::Parameters &p = sp->parameters();
    p.setValue(QStringLiteral("@IdCaixaAbertura"), idCaixaAbertura);
    p.setValue(QStringLiteral("@IdCaixaMovimentacaoOrigem"), idCaixaMovimentacaoOrigem);
    p.setValue(QStringLiteral("@IdUsuarioEstornou"), chave(idUsuarioEstornou));
    p.setValue(QStringLiteral("@IdUsuarioAutorizou"), chave(idUsuarioAutorizou));
    p.setValue(QStringLiteral("@Justificativa"),
               justificativa.trimmed().isEmpty() ? QVariant() : QVariant(justificativa));
    Conexao()->ExecutarComando(*sp);
}

void TDmLancamentoCredito::VincularAMovimentacao(db::DataSource *movimentacoes)
{
    Filtrar(QStringLiteral("WHERE   lcr.IdCaixaMovimentacao = :IdCaixaMovimentacao"));
    dts->setMasterSource(movimentacoes);
}

void TDmLancamentoCredito::FiltrarPorMovimentacao(int idCaixaMovimentacao)
{
    Filtrar(QStringLiteral("WHERE  lcr.IdCaixaMovimentacao = :IdCaixaMovimentacao"));
    DefinirParametroDts(QStringLiteral("IdCaixaMovimentacao"), db::FieldType::Integer, idCaixaMovimentacao);
}

void TDmLancamentoCredito::PrepararComprovante(int idCaixaMovimentacao)
{
    FiltrarDataSet(dtsComprovanteCaixa,
                   QStringLiteral("WHERE  cm.IdCaixaMovimentacao = :IdCaixaMovimentacao"));
    DefinirParametro(dtsComprovanteCaixa->parameters(), QStringLiteral("IdCaixaMovimentacao"),
                     idCaixaMovimentacao, db::FieldType::Integer);
}

void TDmLancamentoCredito::PrepararCreditosEstornaveis(int idCaixaAbertura, int numeroCartao)
{
    dtsCreditoEstornar->close();
    DefinirParametro(dtsCreditoEstornar->parameters(), QStringLiteral("IdCaixaAbertura"), idCaixaAbertura,
                     db::FieldType::Integer);
    DefinirParametro(dtsCreditoEstornar->parameters(), QStringLiteral("NumeroCartaoPermanente"), numeroCartao,
                     db::FieldType::Integer);
}
