#include "cash/DCaixaAbertura.h"

#include "Comum/Formatacao.h"
#include "db/Command.h"
#include "db/DataSource.h"
#include "framework/DModeloConexao.h"
#include "framework/UProcedimento.h"

#include <QScopeGuard>

TDmCaixaAbertura::TDmCaixaAbertura(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDataset(parent, conexao)
{
    setObjectName(QStringLiteral("DmCaixaAbertura"));

    dts->setSql(QStringLiteral(
        "SELECT ca.IdCaixaAbertura, ca.IdCaixa, ca.DataHoraAbertura, ca.IdUsuarioAbertura, \r\n"
        "       ca.DataHoraFechamento, u.NomeUsuario \r\n"
        "FROM   TbCaixaAbertura ca \r\n"
        "LEFT   JOIN TbUsuario u ON u.IdUsuario = ca.IdUsuarioAbertura \r\n"
        "--FILTRO-- \r\n"
        "ORDER  BY ca.DataHoraAbertura, u.NomeUsuario"));
    dts->addField(QStringLiteral("IdCaixaAbertura"), db::FieldType::Integer)->setVisible(false);
    dts->addField(QStringLiteral("IdCaixa"), db::FieldType::Integer)->setVisible(false);
    db::Field *abertura = dts->addField(QStringLiteral("DataHoraAbertura"), db::FieldType::DateTime);
    abertura->setDisplayLabel(QStringLiteral("Data e hora de abertura"));
    abertura->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    dts->addField(QStringLiteral("IdUsuarioAbertura"), db::FieldType::Integer)->setVisible(false);
    db::Field *fechamento = dts->addField(QStringLiteral("DataHoraFechamento"), db::FieldType::DateTime);
    fechamento->setDisplayLabel(QStringLiteral("Data e hora de fechamento"));
    fechamento->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    dts->addField(QStringLiteral("NomeUsuario"), db::FieldType::String, 40)
        ->setDisplayLabel(QStringLiteral("Usuário da abertura"));

    dtsSaldo = new db::DataSet(Conexao()->Conexao, this);
    dtsSaldo->setObjectName(QStringLiteral("dtsSaldo"));
    dtsSaldo->setSql(
        QStringLiteral("SELECT IdCaixaAbertura, CdTipoRecebimento, NomeTipoRecebimento, SaldoInicial, \r\n"
                       "       TotalMovimentado, SaldoAtual \r\n"
                       "FROM   VwCaixaSaldo \r\n"
                       "--FILTRO-- \r\n"
                       "ORDER  BY NomeTipoRecebimento"));
    dtsSaldo->addField(QStringLiteral("IdCaixaAbertura"), db::FieldType::Integer)->setVisible(false);
    dtsSaldo->addField(QStringLiteral("CdTipoRecebimento"), db::FieldType::String, 3)->setVisible(false);
    dtsSaldo->addField(QStringLiteral("NomeTipoRecebimento"), db::FieldType::String, 20)
        ->setDisplayLabel(QStringLiteral("Tipo de recebimento"));
    const struct
    {
        const char *nome;
        const char *legenda;
    } valores[] = {{"SaldoInicial", "Saldo inicial"},
                   {"TotalMovimentado", "Saldo da movimentação"},
                   {"SaldoAtual", "Saldo atual"}};
    for (const auto &v : valores) {
        db::Field *f = dtsSaldo->addField(QString::fromLatin1(v.nome), db::FieldType::Bcd, 2);
        f->setDisplayLabel(QString::fromUtf8(v.legenda));
        f->setDisplayFormat(QStringLiteral(",0.00"));
    }

    Criar();
}

void TDmCaixaAbertura::VincularSaldosAoCaixa(db::DataSource *caixas)
{
    FiltrarDataSet(dtsSaldo, QStringLiteral("WHERE\tIdCaixaAbertura = :IdCaixaAbertura"));
    dtsSaldo->setMasterSource(caixas);
}

Money TDmCaixaAbertura::somaSaldo(const QString &campo)
{
    Money total;
    const QString codigo = dtsSaldo->isActive() && !dtsSaldo->isEmpty()
                               ? dtsSaldo->fieldByName(QStringLiteral("CdTipoRecebimento"))->asString()
                               : QString();
    dtsSaldo->disableControls();
    auto restaurar = qScopeGuard([this] { dtsSaldo->enableControls(); });
    if (dtsSaldo->isActive())
        dtsSaldo->requery();
    else
        dtsSaldo->open();
    const db::Field *f = dtsSaldo->fieldByName(campo);
    for (dtsSaldo->first(); !dtsSaldo->eof(); dtsSaldo->next())
        total += f->asMoney();
    dtsSaldo->first();
    if (!codigo.isEmpty())
        dtsSaldo->locate(QStringLiteral("CdTipoRecebimento"), codigo);
    return total;
}

Money TDmCaixaAbertura::SomaSaldoInicial()
{
    return somaSaldo(QStringLiteral("SaldoInicial"));
}

Money TDmCaixaAbertura::SomaSaldoAtual()
{
    return somaSaldo(QStringLiteral("SaldoAtual"));
}

void TDmCaixaAbertura::FiltrarPorCaixaEPeriodo(int idCaixa, const QDate &primeiroDia, const QDate &ultimoDia)
{
    Filtrar(QStringLiteral("WHERE  ca.IdCaixa = :IdCaixa AND dbo.FnDateTrunc( ca.DataHoraAbertura ) BETWEEN "
                           ":DataAberturaInicial AND :DataAberturaFinal"));
    DefinirParametroDts(QStringLiteral("IdCaixa"), db::FieldType::Integer, idCaixa);
    DefinirParametroDts(QStringLiteral("DataAberturaInicial"), db::FieldType::DateTime,
                        QDateTime(primeiroDia, QTime(0, 0)));
    DefinirParametroDts(QStringLiteral("DataAberturaFinal"), db::FieldType::DateTime,
                        QDateTime(ultimoDia, QTime(0, 0)));
}

void TDmCaixaAbertura::atualizarAberturas()
{
    if (dts->isActive())
        Atualizar();
}

void TDmCaixaAbertura::AbrirCaixa(const QVariant &idCaixaAberturaAnterior, int idCaixa)
{
    auto sp = Procedimento(Conexao(), QStringLiteral("SpCaixaEfetuarAbertura"));
    sp->parameters().setValue(QStringLiteral("@IdCaixaAberturaAnterior"), idCaixaAberturaAnterior);
    sp->parameters().setValue(QStringLiteral("@IdCaixa"), idCaixa);
    Conexao()->ExecutarComando(*sp);
    atualizarAberturas();
}

void TDmCaixaAbertura::FecharCaixa(int idCaixa)
{
    auto sp = Procedimento(Conexao(), QStringLiteral("SpCaixaEfetuarFechamento"));
    sp->parameters().setValue(QStringLiteral("@IdCaixa"), idCaixa);
    Conexao()->ExecutarComando(*sp);
    atualizarAberturas();
}

int TDmCaixaAbertura::AjustarSaldo(const TAjusteSaldo &ajuste)
{
    auto sp = Procedimento(Conexao(), QStringLiteral("spAjustarSaldo"));
    db::Parameters &p = sp->parameters();
    p.setValue(QStringLiteral("@IdCaixaAbertura"), ajuste.IdCaixaAbertura);
    p.setValue(QStringLiteral("@CdCaixaTipoLancamento"), ajuste.CdCaixaTipoLancamento);
    p.setValue(QStringLiteral("@CdTipoRecebimentoOrigem"), ajuste.CdTipoRecebimentoOrigem);
    p.setValue(QStringLiteral("@CdTipoRecebimentoDestino"), TextoOuNulo(ajuste.CdTipoRecebimentoDestino));
    p.setValue(QStringLiteral("@Observacao"), ajuste.Observacao);
    p.setValue(QStringLiteral("@ValorAjuste"), QVariant::fromValue(ajuste.Valor));
    // The cheque goes only with a transfer into cheques.
    const bool cheque = ajuste.CdTipoRecebimentoDestino == QLatin1String("CHQ") &&
                        ajuste.CdCaixaTipoLancamento != QLatin1String("RET");
    DefinirParametrosCheque(p, cheque ? &ajuste : nullptr);
    p.setValue(QStringLiteral("@IdCaixaMovimentacao"), 0);
    Conexao()->ExecutarComando(*sp);
    return p.value(QStringLiteral("@IdCaixaMovimentacao")).toInt();
}
