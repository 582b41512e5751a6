// Cash at school size: opening a register (its balances carried from the last closing) and
// closing an opening that holds 10,000 movements, through the data module the cash screen uses.

#include "School.h"
#include "cash/DCaixaAbertura.h"
#include "db/Connection.h"

namespace {

const int kMovements = 10000;

void cashClose(bench::Context &context)
{
    auto conexao = bench::openSchool(context, QStringLiteral("cash.db"));
    if (!conexao)
        return;
    db::Connection &c = *conexao->Conexao;
    TDmCaixaAbertura dm(nullptr, conexao.get());
    // The operator "caixa" logged in, as the login leaves the session.
    c.execute(QStringLiteral("DELETE #TempTable\r\nINSERT INTO #TempTable ( IdUsuario ) VALUES ( 4 )"));

    const QVariant anterior = c.queryValue(QStringLiteral("SELECT IdCaixaAbertura FROM vwCaixa WHERE IdCaixa = 1"));
    const double open = bench::timeMs([&] { dm.AbrirCaixa(anterior, 1); });
    const int abertura =
        c.queryValue(QStringLiteral("SELECT MAX(IdCaixaAbertura) FROM TbCaixaAbertura WHERE IdCaixa = 1")).toInt();

    // The day's movements, set-based: a sale paid in cash with its change, or by card.
    c.execute(QStringLiteral(
                  "DECLARE @Base INT\n"
                  "SELECT @Base = ISNULL(MAX(IdCaixaMovimentacao), 0) FROM dbo.TbCaixaMovimentacao\n"
                  "INSERT INTO dbo.TbCaixaMovimentacao (IdCaixaAbertura, Observacao)\n"
                  "SELECT TOP (%1) %2, 'Venda' FROM dbo.TbAuditoria AS a CROSS JOIN dbo.TbCaixaTipoRecebimento AS t\n"
                  "INSERT INTO dbo.TbCaixaLancamento (IdCaixaMovimentacao, CdCaixaTipoLancamento, "
                  "CdTipoRecebimento, Valor, StLancamentoTroco)\n"
                  "SELECT m.IdCaixaMovimentacao, 'REC', CASE WHEN m.IdCaixaMovimentacao % 4 = 0 THEN 'CDB' "
                  "ELSE 'DIN' END, 10, 0 FROM dbo.TbCaixaMovimentacao AS m WHERE m.IdCaixaMovimentacao > @Base\n"
                  "INSERT INTO dbo.TbCaixaLancamento (IdCaixaMovimentacao, CdCaixaTipoLancamento, "
                  "CdTipoRecebimento, Valor, StLancamentoTroco)\n"
                  "SELECT m.IdCaixaMovimentacao, 'TRO', 'DIN', -2.5, 1 FROM dbo.TbCaixaMovimentacao AS m "
                  "WHERE m.IdCaixaMovimentacao > @Base AND m.IdCaixaMovimentacao % 4 <> 0")
                  .arg(kMovements)
                  .arg(abertura));
    const int movements =
        c.queryValue(QStringLiteral("SELECT COUNT(*) FROM TbCaixaMovimentacao WHERE IdCaixaAbertura = %1")
                         .arg(abertura))
            .toInt();
    if (movements != kMovements)
        throw std::runtime_error("the cash opening did not get its movements");

    // What the closing shows and does: the balances of the opening, then the close itself.
    Money saldo;
    const double close = bench::timeMs([&] {
        dm.FiltrarDataSet(dm.dtsSaldo, QStringLiteral("WHERE\tIdCaixaAbertura = %1").arg(abertura));
        saldo = dm.SomaSaldoAtual();
        dm.FecharCaixa(1);
    });
    if (c.queryValue(QStringLiteral("SELECT COUNT(*) FROM TbCaixaAbertura WHERE IdCaixaAbertura = %1 AND "
                                    "DataHoraFechamento IS NOT NULL")
                         .arg(abertura))
            .toInt() != 1)
        throw std::runtime_error("the cash opening was not closed");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    context.add({QStringLiteral("cash: open register"), open, nan, QStringLiteral("ms"), 0, 0,
                 QStringLiteral("TDmCaixaAbertura::AbrirCaixa, the register's closing balances carried; %1 openings before")
                     .arg(abertura - 1)});
    context.add({QStringLiteral("cash: close 10,000 movements"), close, nan, QStringLiteral("ms"), 0, 1000,
                 QStringLiteral("balances (VwCaixaSaldo) and TDmCaixaAbertura::FecharCaixa; balance %1")
                     .arg(saldo.toString(2))});
}

const bench::Register registered(30, "cash", cashClose);

} // namespace
