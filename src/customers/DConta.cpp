/*
 * Sets up the account data module: dts lists vwConta rows for the register, dtsPesquisa feeds the
 * search grid with a Yes/No active column taken from TbCliente, dtsIdentificarConta runs
 * SpIdentificarConta_NumeroCartao for one card number, and cmdDesvincularCartaoRotativo runs
 * SpCartaoRotativoDesvincularCliente. Both SELECTs keep a --FILTRO-- line where the WHERE clauses
 * built by the search methods belong. Calls that run a procedure refresh its parameter list before
 * setting the card number. A row picked in the search grid is reloaded into dts by its card
 * number.
 */
#include "customers/DConta.h"

#include "Comum/PFuncoes.h"
#include "framework/DModeloConexao.h"

TDmConta::TDmConta(QObject *parent, T_DmModeloConexao *conexao) : T_DmModeloDatasetPesquisa(parent, conexao)
{
    // Fields follow the SELECT's column order; the two BCD fields keep 2 decimals, NumeroCartao
    // and ContaDescricao are read-only, and SaldoAtual shows grouped thousands with two decimals
    // through the ,0.00 format.
    dts->setSql(QStringLiteral("SELECT ct.IdConta, ct.IdCliente, ct.NumeroCartaoRotativo, ct.SaldoAtual, \r\n"
                               "       ct.NumeroCartao, ct.ContaDescricao, ct.Cliente_Observacoes, \r\n"
                               "       ct.PercentualDescontoAutomatico \r\n"
                               "FROM vwConta ct \r\n"
                               "--FILTRO-- \r\n"
                               "ORDER BY ct.ContaDescricao"));
    dts->addField(QStringLiteral("IdConta"), db::FieldType::Integer);
    dts->addField(QStringLiteral("IdCliente"), db::FieldType::Integer);
    dts->addField(QStringLiteral("NumeroCartaoRotativo"), db::FieldType::Integer);
    dts->addField(QStringLiteral("SaldoAtual"), db::FieldType::Bcd, 2)->setDisplayFormat(QStringLiteral(",0.00"));
    dts->addField(QStringLiteral("NumeroCartao"), db::FieldType::Integer)->setReadOnly(true);
    dts->addField(QStringLiteral("ContaDescricao"), db::FieldType::String, 50)->setReadOnly(true);
    dts->addField(QStringLiteral("Cliente_Observacoes"), db::FieldType::Memo);
    dts->addField(QStringLiteral("PercentualDescontoAutomatico"), db::FieldType::Bcd, 2);

    // The LEFT JOIN keeps accounts with no matching TbCliente row; for them c.StAtivo is NULL, the
    // WHEN c.StAtivo = 0 test is not true, and ClienteAtivo reads 'Sim'.
    dtsPesquisa->setSql(QStringLiteral(
        "SELECT ct.IdConta, ct.ContaDescricao, ct.NumeroCartao, \r\n"
        "       ClienteAtivo = CASE WHEN c.StAtivo = 0 THEN 'Não' ELSE 'Sim' END \r\n"
        "FROM vwConta ct \r\n"
        "LEFT JOIN TbCliente c ON c.IdCliente = ct.IdCliente \r\n"
        "--FILTRO-- \r\n"
        "ORDER BY ct.ContaDescricao"));
    // IdConta stays in the grid's data, hidden, because quick search registers it as the key.
    dtsPesquisa->addField(QStringLiteral("IdConta"), db::FieldType::Integer)->setVisible(false);
    dtsPesquisa->addField(QStringLiteral("ContaDescricao"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Nome da conta"));
    dtsPesquisa->addField(QStringLiteral("NumeroCartao"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Número do cartão"));
    dtsPesquisa->addField(QStringLiteral("ClienteAtivo"), db::FieldType::String, 3)
        ->setDisplayLabel(QStringLiteral("Ativo?"));

    // The identification dataset reuses dts's connection and is parented to this module; its
    // fields are the ones the link window binds: Foto for the photo frame,
    // ValorLimiteConsumoDiarioRestante for today's amount, NumeroCartaoUtilizado for the number
    // shown.
    dtsIdentificarConta = new db::DataSet(dts->connection(), this);
    dtsIdentificarConta->setObjectName(QStringLiteral("dtsIdentificarConta"));
    dtsIdentificarConta->setCommandType(db::DataSet::CommandType::StoredProc);
    dtsIdentificarConta->setSql(QStringLiteral("SpIdentificarConta_NumeroCartao"));
    dtsIdentificarConta->addField(QStringLiteral("IdConta"), db::FieldType::Integer);
    dtsIdentificarConta->addField(QStringLiteral("ContaDescricao"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Cliente"));
    dtsIdentificarConta->addField(QStringLiteral("SaldoAtual"), db::FieldType::Bcd, 2)
        ->setDisplayFormat(QStringLiteral(",0.00"));
    dtsIdentificarConta->addField(QStringLiteral("Foto"), db::FieldType::Bytes)->setReadOnly(true);
    dtsIdentificarConta->addField(QStringLiteral("StAtendenteDeveReterCartaoRotativo"), db::FieldType::Boolean);
    db::Field *restante =
        dtsIdentificarConta->addField(QStringLiteral("ValorLimiteConsumoDiarioRestante"), db::FieldType::Bcd, 2);
    restante->setDisplayFormat(QStringLiteral(",0.00"));
    restante->setDisplayLabel(QStringLiteral("Valor restante para consumo para hoje"));
    dtsIdentificarConta->addField(QStringLiteral("NumeroCartaoUtilizado"), db::FieldType::Integer);
    dtsIdentificarConta->addField(QStringLiteral("Cliente_Observacoes"), db::FieldType::Memo);
    dtsIdentificarConta->addField(QStringLiteral("IdCliente"), db::FieldType::Integer);
    dtsIdentificarConta->addField(QStringLiteral("ClienteTipo_StPermiteSaldoNegativo"), db::FieldType::Boolean);
    dtsIdentificarConta->addField(QStringLiteral("StAtivo"), db::FieldType::String, 3);

    cmdDesvincularCartaoRotativo = new db::Command(dts->connection(), this);
    cmdDesvincularCartaoRotativo->setCommandType(db::Command::CommandType::StoredProc);
    cmdDesvincularCartaoRotativo->setSql(QStringLiteral("SpCartaoRotativoDesvincularCliente"));

    // Criar runs last, with every dataset and the command already in place.
    Criar();
}

// Matches in two ways: the exact card number as text, or a name prefix among accounts with no
// rotating card.
void TDmConta::PesquisarPorTexto(const QString &texto)
{
    // The text is compared as typed: LIKE's own characters stand for themselves.
    QString prefixo;
    // Brackets make %, _ and [ literal in LIKE, so typing 10%_a builds the name pattern
    // 10[%][_]a%, while the number test still compares the raw 10%_a.
    for (const QChar c : texto) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            prefixo += QLatin1Char('[') + QString(c) + QLatin1Char(']');
        else
            prefixo += c;
    }
    // Casting NumeroCartao to VARCHAR lets any typed text be compared without a numeric
    // conversion; accounts with a rotating card are found only by number, since the name branch
    // requires NumeroCartaoRotativo IS NULL.
    FiltrarDtsPesquisa(QStringLiteral("WHERE   ( CAST( ct.NumeroCartao AS VARCHAR ) = ") + QuotedStr(texto) +
                       QStringLiteral(" OR ( ct.ContaDescricao LIKE ") + QuotedStr(prefixo + QLatin1Char('%')) +
                       QStringLiteral(" AND ct.NumeroCartaoRotativo IS NULL ) )"));
}

void TDmConta::FiltrarPorNumeroCartao(int numero)
{
    Filtrar(QStringLiteral("WHERE  ct.NumeroCartao = :NumeroCartao"));
    DefinirParametroDts(QStringLiteral("NumeroCartao"), db::FieldType::Integer, numero);
}

void TDmConta::PrepararIdentificacao(int numero)
{
    // The procedure's parameter list is refreshed before @NumeroCartao is set.
    dtsIdentificarConta->refreshParameters();
    DefinirParametro(dtsIdentificarConta->parameters(), QStringLiteral("@NumeroCartao"), numero,
                     db::FieldType::Integer);
}

void TDmConta::Identificar(int numero)
{
    // Closing first lets the parameter change on a closed dataset; open then runs the procedure
    // again for the new number.
    dtsIdentificarConta->close();
    PrepararIdentificacao(numero);
    dtsIdentificarConta->open();
}

// Runs the procedure at once through the connection; no dataset here is refreshed, so callers
// restart or re-identify afterwards.
void TDmConta::DesvincularCartaoRotativo(int numero)
{
    cmdDesvincularCartaoRotativo->refreshParameters();
    DefinirParametro(cmdDesvincularCartaoRotativo->parameters(), QStringLiteral("@NumeroCartaoRotativo"), numero,
                     db::FieldType::Integer);
    Conexao()->ExecutarComando(*cmdDesvincularCartaoRotativo);
}

void TDmConta::ConfigurarPesquisaRapida()
{
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("IdConta")),
                            dtsPesquisa->fieldByName(QStringLiteral("ContaDescricao")), nullptr, false,
                            QStringLiteral("Pesquisar no cadastro de conta"), QStringLiteral("conta"));
}

void TDmConta::FiltrarPesquisa(const QString &texto)
{
    PesquisarPorTexto(texto);
}

void TDmConta::CarregarRegistroPesquisado()
{
    // The picked row is reloaded by NumeroCartao, not by IdConta; the caller opens dts.
    FiltrarPorNumeroCartao(dtsPesquisa->fieldByName(QStringLiteral("NumeroCartao"))->asInteger());
}
