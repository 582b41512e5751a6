#include "cash/DCaixaMovimentacao.h"

#include "Comum/Formatacao.h"
#include "Comum/PFuncoes.h"
#include "cash/FCaixaComprovante.h"
#include "cash/UOperadorCaixa.h"
#include "cash/UServicosCaixa.h"
#include "db/Command.h"
#include "db/DataSource.h"
#include "framework/DModeloConexao.h"
#include "framework/DialogService.h"
#include "framework/UProcedimento.h"

#include <memory>

const QString TDmCaixaMovimentacao::MensagemAutorizacaoEstorno =
    QStringLiteral("- Para efetuar o estorno do caixa é necessário que o usuário que irá efetuar o estorno "
                   "tenha permissão de "
                   "supervidor de caixa. Entretanto é necessário a entrada da uma justificativa e validação "
                   "para esta operação.");

TDmCaixaMovimentacao::TDmCaixaMovimentacao(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDataset(parent, conexao)
{
    setObjectName(QStringLiteral("DmCaixaMovimentacao"));
    dts->setSql(
        QStringLiteral("SELECT cm.IdCaixaMovimentacao, cm.IdCaixaAbertura, cm.DataHoraMovimentacao, \r\n"
                       "       cm.IdCaixaMovimentacaoEstornada, cm.IdUsuarioAutorizacaoEstorno, \r\n"
                       "       cm.SitEstorno, cm.Observacao \r\n"
                       "FROM   vwCaixaMovimentacao cm \r\n"
                       "--FILTRO-- \r\n"
                       "ORDER  BY cm.DataHoraMovimentacao, cm.IdCaixaMovimentacao"));
    db::Field *numero = dts->addField(QStringLiteral("IdCaixaMovimentacao"), db::FieldType::Integer);
    numero->setDisplayLabel(QStringLiteral("Nº da movimentação"));
    dts->addField(QStringLiteral("IdCaixaAbertura"), db::FieldType::Integer)->setVisible(false);
    db::Field *momento = dts->addField(QStringLiteral("DataHoraMovimentacao"), db::FieldType::DateTime);
    momento->setDisplayLabel(QStringLiteral("Data e hora"));
    momento->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    dts->addField(QStringLiteral("IdCaixaMovimentacaoEstornada"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("IdUsuarioAutorizacaoEstorno"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("SitEstorno"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("Observacao"), db::FieldType::String, 255)
        ->setDisplayLabel(QStringLiteral("Observação"));
    Criar();
}

int TDmCaixaMovimentacao::GravarMovimentacao(int idCaixaAbertura, const QString &observacao)
{
    auto sp = Procedimento(Conexao(), QStringLiteral("SpCaixaMovimentacaoGravar"));
    sp->parameters().setValue(QStringLiteral("@IdCaixaAbertura"), idCaixaAbertura);
    sp->parameters().setValue(QStringLiteral("@Observacao"), observacao);
    sp->parameters().setValue(QStringLiteral("@IdCaixaMovimentacao"), 0);
    Conexao()->ExecutarComando(*sp);
    return sp->parameters().value(QStringLiteral("@IdCaixaMovimentacao")).toInt();
}

void TDmCaixaMovimentacao::Estornar(int idCaixaMovimentacao, int idUsuarioEstorno,
                                    int idUsuarioAutorizacaoEstorno)
{
    auto sp = Procedimento(Conexao(), QStringLiteral("SpCaixaMovimentacaoEstornar"));
    sp->parameters().setValue(QStringLiteral("@IdCaixaMovimentacao"), idCaixaMovimentacao);
    sp->parameters().setValue(QStringLiteral("@IdUsuarioEstorno"), idUsuarioEstorno);
    sp->parameters().setValue(QStringLiteral("@IdUsuarioAutorizacaoEstorno"), idUsuarioAutorizacaoEstorno);
    Conexao()->ExecutarComando(*sp);
}

void TDmCaixaMovimentacao::VincularAAbertura(db::DataSource *aberturas)
{
    Filtrar(QStringLiteral("WHERE   cm.IdCaixaAbertura = :IdCaixaAbertura"));
    dts->setMasterSource(aberturas);
}

bool TDmCaixaMovimentacao::AutorizarEstorno(int &idUsuarioAutorizacao, QString &justificativa)
{
    const TServicosCaixa &servicos = TServicosCaixa::atual();
    if (!servicos.Autorizar) {
        DialogService::erro(
            QStringLiteral("A autorização de um supervisor de caixa não está disponível nesta "
                           "estação. Peça a um supervisor de caixa que efetue o estorno."),
            QStringLiteral("Autorizar operação"));
        return false;
    }
    return servicos.Autorizar(OperadorCaixa::FuncSupervisorCaixa, MensagemAutorizacaoEstorno, justificativa,
                              idUsuarioAutorizacao);
}

void TDmCaixaMovimentacao::AvisarSaldoNegativo(int idCaixaMovimentacao, const QString &cdTipoRecebimento,
                                               const Money &valor)
{
    db::DataSet consulta(Conexao()->Conexao);
    consulta.setSql(
        QStringLiteral("SELECT\tcxa.NomeCaixa,         cs.NomeTipoRecebimento,         Saldo = ( "
                       "cs.SaldoAtual - ") +
        valor.toString(2) +
        QStringLiteral(" ) "
                       "FROM\t  vwCaixaSaldo cs "
                       "LEFT JOIN TbCaixaAbertura cabe ON cabe.IdCaixaAbertura = cs.IdCaixaAbertura "
                       "LEFT JOIN tbCaixa cxa ON cxa.IdCaixa = cabe.IdCaixa "
                       "LEFT JOIN vwCaixaMovimentacao cm ON cm.IdCaixaAbertura = cs.IdCaixaAbertura "
                       "WHERE\t  cm.IdCaixaMovimentacao = ") +
        QString::number(idCaixaMovimentacao) + QStringLiteral(" ") +
        QStringLiteral("AND\t\t  cs.CdTipoRecebimento   = ") + QuotedStr(cdTipoRecebimento));
    consulta.open();
    if (consulta.isEmpty())
        return;
    const Money saldo = consulta.fieldByName(QStringLiteral("Saldo"))->asMoney();
    if (saldo < Money())
        DialogService::aviso(
            QStringLiteral("Esta operação irá deixar um saldo negativo de R$ ") +
                FormatarNumero(QStringLiteral(",0.00"), saldo) + QStringLiteral(" no Caixa ") +
                consulta.fieldByName(QStringLiteral("NomeCaixa"))->asString() +
                QStringLiteral(" para o Tipo de recebimento ") +
                consulta.fieldByName(QStringLiteral("NomeTipoRecebimento"))->asString() + QStringLiteral("."),
            QStringLiteral("Atenção"));
}

void TDmCaixaMovimentacao::ImprimirComprovante(int idCaixaMovimentacao, bool esconderCreditos,
                                               bool pularCreditos)
{
    TFrmCaixaComprovante::ImprimirComprovante(idCaixaMovimentacao, esconderCreditos, pularCreditos,
                                              Conexao());
}
