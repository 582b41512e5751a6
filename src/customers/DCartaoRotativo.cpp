/*
 * Data module for the rotating cards: the main dataset reads vwCartaoRotativo with each card's
 * linked customer, balance and status flags, and writes only the card number and linked customer
 * back to TbCartaoRotativo. A second, narrower dataset (dtsPesquisa) feeds the quick search. Typed
 * text goes through FiltrarPesquisa to PesquisarPorNumero, which filters dtsPesquisa. The chosen
 * row then comes back through CarregarRegistroPesquisado to FiltrarPorNumero, which reloads the
 * main dataset with a query parameter. Criar is called only after every field and command has been
 * set up.
 */
#include "customers/DCartaoRotativo.h"

TDmCartaoRotativo::TDmCartaoRotativo(QObject *parent, T_DmModeloConexao *conexao)
    : T_DmModeloDatasetPesquisa(parent, conexao)
{
    // The filter methods below supply WHERE clauses for the --FILTRO-- line; as written, that line
    // is only an SQL comment, so this text alone would read every card in card-number order.
    dts->setSql(QStringLiteral("SELECT cr.* \r\n"
                               "FROM vwCartaoRotativo cr \r\n"
                               "--FILTRO-- \r\n"
                               "ORDER BY cr.NumeroCartaoRotativo"));
    dts->addField(QStringLiteral("NumeroCartaoRotativo"), db::FieldType::Integer)
        ->setDisplayLabel(QStringLiteral("Nº do cartão rotativo"));
    dts->fieldByName(QStringLiteral("NumeroCartaoRotativo"))->setRequired(true);
    dts->addField(QStringLiteral("IdClienteVinculado"), db::FieldType::Integer);
    dts->addField(QStringLiteral("NomeCliente"), db::FieldType::String, 50);
    // The balance and the three status flags are read-only because neither the insert nor the
    // update writes them; they come from the view.
    db::Field *saldo = dts->addField(QStringLiteral("SaldoAtual"), db::FieldType::Bcd, 2);
    saldo->setDisplayFormat(QStringLiteral(",0.00"));
    saldo->setDisplayLabel(QStringLiteral("Saldo atual"));
    saldo->setReadOnly(true);
    for (const char *flag : {"StClienteVinculado", "StClienteNaoVinculado", "StClienteVisitante"})
        dts->addField(QString::fromLatin1(flag), db::FieldType::Boolean)->setReadOnly(true);
    dts->addField(QStringLiteral("NomeCartaoRotativoAmigavel"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Cliente"));

    cmdInsert->setSql(QStringLiteral("INSERT INTO TbCartaoRotativo ( NumeroCartaoRotativo, IdClienteVinculado ) \r\n"
                                     "VALUES ( :NumeroCartaoRotativo, :IdClienteVinculado )"));
    // OLD_NumeroCartaoRotativo locates the row by the number it had before the edit, so the card
    // number itself can be changed; the delete uses the current number.
    cmdUpdate->setSql(QStringLiteral("UPDATE TbCartaoRotativo SET \r\n"
                                     "  NumeroCartaoRotativo = :NumeroCartaoRotativo, \r\n"
                                     "  IdClienteVinculado = :IdClienteVinculado \r\n"
                                     "WHERE NumeroCartaoRotativo = :OLD_NumeroCartaoRotativo"));
    cmdDelete->setSql(
        QStringLiteral("DELETE FROM TbCartaoRotativo WHERE NumeroCartaoRotativo = :NumeroCartaoRotativo"));

    dtsPesquisa->setSql(QStringLiteral("SELECT cr.NumeroCartaoRotativo, cr.NomeCartaoRotativoAmigavel, \r\n"
                                       "       cr.IdClienteVinculado, cr.SaldoAtual \r\n"
                                       "FROM vwCartaoRotativo cr \r\n"
                                       "--FILTRO-- \r\n"
                                       "ORDER BY cr.NumeroCartaoRotativo"));
    db::Field *numero = dtsPesquisa->addField(QStringLiteral("NumeroCartaoRotativo"), db::FieldType::Integer);
    numero->setDisplayLabel(QStringLiteral("Nº do cartão rotativo"));
    numero->setDisplayWidth(22);
    dtsPesquisa->addField(QStringLiteral("NomeCartaoRotativoAmigavel"), db::FieldType::String, 50)
        ->setDisplayLabel(QStringLiteral("Cliente"));
    dtsPesquisa->addField(QStringLiteral("IdClienteVinculado"), db::FieldType::Integer)->setVisible(false);
    dtsPesquisa->addField(QStringLiteral("SaldoAtual"), db::FieldType::Bcd, 2)
        ->setDisplayFormat(QStringLiteral(",0.00"));
    dtsPesquisa->fieldByName(QStringLiteral("SaldoAtual"))->setDisplayLabel(QStringLiteral("Saldo atual"));

    Criar();
}

void TDmCartaoRotativo::PesquisarPorNumero(const QString &texto)
{
    // Worked cases: " 0012 " is trimmed and becomes card 12; "-3", "abc", "" and "99999999999" all
    // match nothing. Card 0 is found only by typing 0.
    const QString t = texto.trimmed();
    if (t == QLatin1String("%")) {
        FiltrarDtsPesquisa(QStringLiteral("WHERE   cr.NumeroCartaoRotativo > 0"));
        return;
    }
    // Only a number goes into the text of the query.
    bool ok = false;
    const qlonglong numero = t.toLongLong(&ok);
    // The bounds keep the number within a non-negative 32-bit int before it is written into the
    // SQL text; "WHERE 1 = 0" opens the search dataset with no rows.
    if (!ok || numero < 0 || numero > 2147483647) {
        FiltrarDtsPesquisa(QStringLiteral("WHERE   1 = 0"));
        return;
    }
    FiltrarDtsPesquisa(QStringLiteral("WHERE   cr.NumeroCartaoRotativo = ") + QString::number(numero));
}

void TDmCartaoRotativo::FiltrarPorNumero(int numero)
{
    // Unlike PesquisarPorNumero, this filters the main dataset and passes the number as a typed
    // parameter instead of as text.
    Filtrar(QStringLiteral("WHERE   cr.NumeroCartaoRotativo = :NumeroCartaoRotativo"));
    DefinirParametroDts(QStringLiteral("NumeroCartaoRotativo"), db::FieldType::Integer, numero);
}

void TDmCartaoRotativo::FiltrarVazio()
{
    // Card 0 exists (the sale without a card): no card has a negative number.
    FiltrarPorNumero(-1);
}

void TDmCartaoRotativo::ConfigurarPesquisaRapida()
{
    // The card number is both the key and the shown field of the quick search, and no form
    // meta-object is passed here, while TDmCliente passes TFrmClientePesquisa's.
    RegistrarPesquisaRapida(dtsPesquisa->fieldByName(QStringLiteral("NumeroCartaoRotativo")),
                            dtsPesquisa->fieldByName(QStringLiteral("NumeroCartaoRotativo")), nullptr, false,
                            QStringLiteral("Pesquisar no cadastro de cartões rotativos"),
                            QStringLiteral("número do cartão rotativo"));
}

void TDmCartaoRotativo::FiltrarPesquisa(const QString &texto)
{
    // Typed text follows the same rules as PesquisarPorNumero, so the quick search accepts only
    // "%" or a card number.
    PesquisarPorNumero(texto);
}

void TDmCartaoRotativo::CarregarRegistroPesquisado()
{
    // The number of the chosen search row reloads the main dataset on that one card.
    FiltrarPorNumero(dtsPesquisa->fieldByName(QStringLiteral("NumeroCartaoRotativo"))->asInteger());
}

void TDmCartaoRotativo::ConfigurarAutoRefreshOnPost()
{
    // The card number is the key named for refreshing after a post; it is the same column the
    // update's WHERE uses.
    DefinirCamposChave(QStringLiteral("NumeroCartaoRotativo"));
}
