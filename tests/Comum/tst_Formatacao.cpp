/*
 * Checks the formatting helpers against format strings using 0, #, comma grouping, decimal point,
 * %, sections and quoted literals. Output follows Brazilian conventions: '.' groups thousands, ','
 * marks decimals, and month and weekday names are Portuguese. Each numeric row runs through the
 * Money, double and, for whole numbers, qint64 overloads, so all three must agree on every case.
 */
#include "TestMain.h"

#include "Comum/Formatacao.h"

class TestFormatacao : public QObject
{
    Q_OBJECT

private slots:
    void numero_data()
    {
        QTest::addColumn<QString>("formato");
        // Decimal text, so Money can parse it exactly and the double path can be compared against
        // it.
        QTest::addColumn<QString>("valor"); // exact decimal text
        QTest::addColumn<QString>("texto");
        QTest::newRow("moeda") << ",0.00"
                               << "1234.56"
                               << "1.234,56";
        QTest::newRow("moeda milhoes") << ",0.00"
                                       << "-1234567.5"
                                       << "-1.234.567,50";
        QTest::newRow("moeda zero") << ",0.00"
                                    << "0"
                                    << "0,00";
        // 2.675 has no exact double, yet the double path must give the same 2,68 as the exact
        // Money path.
        QTest::newRow("moeda arredonda") << ",0.00"
                                         << "2.675"
                                         << "2,68";
        // Halves round away from zero: -0.005 becomes -0,01.
        QTest::newRow("moeda arredonda negativo") << ",0.00"
                                                  << "-0.005"
                                                  << "-0,01";
        // -0.004 rounds to zero and the minus sign is dropped.
        QTest::newRow("some o sinal do zero") << ",0.00"
                                              << "-0.004"
                                              << "0,00";
        // The carry from rounding 999.995 opens a new thousands group: 1.000,00.
        QTest::newRow("vai um") << ",0.00"
                                << "999.995"
                                << "1.000,00";
        QTest::newRow("reais") << "R$ ,0.00"
                               << "1234.56"
                               << "R$ 1.234,56";
        // The minus sign goes before the literal prefix, not after it.
        QTest::newRow("reais negativo") << "R$ ,0.00"
                                        << "-5"
                                        << "-R$ 5,00";
        QTest::newRow("quantidade") << ",0.000"
                                    << "1.5"
                                    << "1,500";
        QTest::newRow("estoque") << ",0.0000"
                                 << "12345.6789"
                                 << "12.345,6789";
        // '#' after the decimal point are optional digits, so the trailing zero is dropped.
        QTest::newRow("opcionais") << ",0.####"
                                   << "2.5"
                                   << "2,5";
        // With no fractional digits left, the decimal comma disappears too.
        QTest::newRow("opcionais inteiro") << ",0.###"
                                           << "3"
                                           << "3";
        // % only appends the sign and does not multiply by 100: 12.5 gives 12,5%.
        QTest::newRow("percentual") << ",0.##%"
                                    << "12.5"
                                    << "12,5%";
        QTest::newRow("percentual inteiro") << ",0.##%"
                                            << "10"
                                            << "10%";
        // No decimal places, so 7.4 rounds to 7.
        QTest::newRow("progresso") << "##0"
                                   << "7.4"
                                   << "7";
        QTest::newRow("progresso zero") << "##0"
                                        << "0"
                                        << "0";
        QTest::newRow("cerquilha") << "#"
                                   << "42"
                                   << "42";
        // A lone '#' prints nothing for zero, unlike "##0", which keeps one digit.
        QTest::newRow("cerquilha zero") << "#"
                                        << "0"
                                        << "";
        QTest::newRow("movimentacao") << "#,###"
                                      << "12345"
                                      << "12.345";
        QTest::newRow("secoes positivo") << ",0.00;0; "
                                         << "1500"
                                         << "1.500,00";
        // The second section formats negatives without a minus and with no decimals: -10.5 rounds
        // to 11.
        QTest::newRow("secoes negativo") << ",0.00;0; "
                                         << "-10.5"
                                         << "11";
        // The third section is used for zero, here a single space.
        QTest::newRow("secoes zero") << ",0.00;0; "
                                     << "0"
                                     << " ";
        QTest::newRow("versao") << "0,000,000;0; "
                                << "1062430"
                                << "1.062.430";
        // Every 0 in the pattern forces a digit, so 5 is padded to 0.000.005.
        QTest::newRow("versao curta") << "0,000,000;0; "
                                      << "5"
                                      << "0.000.005";
        // Both double- and single-quoted text are copied without their quotes.
        QTest::newRow("literal entre aspas") << "\"Total: \"0.00' un'"
                                             << "3"
                                             << "Total: 3,00 un";
    }

    void numero()
    {
        QFETCH(QString, formato);
        QFETCH(QString, valor);
        QFETCH(QString, texto);
        QCOMPARE(FormatarNumero(formato, Money::fromString(valor)), texto);
        QCOMPARE(FormatarNumero(formato, valor.toDouble()), texto);
        // Only integer text is tried on the qint64 overload, since toLongLong yields 0 for text
        // with a decimal point.
        if (!valor.contains(QLatin1Char('.')))
            QCOMPARE(FormatarNumero(formato, valor.toLongLong()), texto);
    }

    void numeroExatoEmMoeda()
    {
        // 0.1 + 0.2 in money is exactly 0.3.
        const Money soma =
            Money::fromString(QStringLiteral("0.1")) + Money::fromString(QStringLiteral("0.2"));
        QCOMPARE(FormatarNumero(QStringLiteral(",0.0000"), soma), QStringLiteral("0,3000"));
        // The scaled value has four decimals, so 92233720368547.7580 rounds to ,76 and grouping
        // spans five thousands groups.
        QCOMPARE(FormatarNumero(QStringLiteral(",0.00"), Money::fromScaled(922337203685477580LL)),
                 QStringLiteral("92.233.720.368.547,76"));
        // An empty format gives the shortest text with a decimal comma: -1.50 becomes -1,5.
        QCOMPARE(FormatarNumero(QString(), Money::fromString(QStringLiteral("-1.50"))),
                 QStringLiteral("-1,5"));
        // A tiny positive double rounds to 0,00.
        QCOMPARE(FormatarNumero(QStringLiteral(",0.00"), 1e-9), QStringLiteral("0,00"));
    }

    void dataHora_data()
    {
        QTest::addColumn<QString>("formato");
        QTest::addColumn<QString>("texto");
        // Every row formats 2026-03-05 07:08:09.045. Here mm after a day means month; after hh, as
        // in the next row, it means minutes.
        QTest::newRow("data") << "dd/mm/yyyy"
                              << "05/03/2026";
        QTest::newRow("data e hora") << "dd/mm/yyyy hh:mm:ss"
                                     << "05/03/2026 07:08:09";
        QTest::newRow("nn") << "dd/mm/yyyy hh:nn:ss"
                            << "05/03/2026 07:08:09";
        QTest::newRow("sem zeros") << "d/m/yy h:n"
                                   << "5/3/26 7:8";
        // zzz pads milliseconds to three digits: 45 becomes 045.
        QTest::newRow("milissegundos") << "hh:nn:ss.zzz"
                                       << "07:08:09.045";
        // Double-quoted words are literal, and mmmm gives the full month name in lower case.
        QTest::newRow("relogio") << "dd \"de\" mmmm \"de\" yyyy HH:nn:ss"
                                 << QStringLiteral("05 de março de 2026 07:08:09");
        // mmm gives the three-letter abbreviation with an initial capital.
        QTest::newRow("mes abreviado") << "dd-mmm-yyyy"
                                       << "05-Mar-2026";
        QTest::newRow("mes por extenso") << "mmmmm" << QStringLiteral("março");
        // 2026-03-05 is a Thursday, so ddd gives "qui" and dddd "quinta-feira".
        QTest::newRow("dia da semana") << "ddd dddd"
                                       << "qui quinta-feira";
        QTest::newRow("sql") << "yyyymmdd"
                             << "20260305";
    }

    void dataHora()
    {
        QFETCH(QString, formato);
        QFETCH(QString, texto);
        QCOMPARE(FormatarDataHora(formato, QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9, 45))), texto);
    }

    // FormatarValor picks a formatter by the variant's type. An empty format on a date gives
    // dd/mm/yyyy, a null gives empty text, and text passes through unformatted.
    void qualquerValor()
    {
        QCOMPARE(FormatarValor(QStringLiteral(",0.00"),
                               QVariant::fromValue(Money::fromString(QStringLiteral("1234.5")))),
                 QStringLiteral("1.234,50"));
        QCOMPARE(FormatarValor(QStringLiteral("#,###"), QVariant(1234567)), QStringLiteral("1.234.567"));
        QCOMPARE(FormatarValor(QStringLiteral(",0.000"), QVariant(0.5)), QStringLiteral("0,500"));
        QCOMPARE(FormatarValor(QString(), QVariant(QDate(2026, 1, 2))), QStringLiteral("02/01/2026"));
        QCOMPARE(FormatarValor(QStringLiteral("hh:nn"), QVariant(QTime(9, 5))), QStringLiteral("09:05"));
        QCOMPARE(FormatarValor(QStringLiteral(",0.00"), QVariant()), QString());
        QCOMPARE(FormatarValor(QStringLiteral(",0.00"), QVariant(QStringLiteral("abc"))),
                 QStringLiteral("abc"));
    }

    void nomesDosMeses()
    {
        QCOMPARE(NomesMesesAbreviados().join(QLatin1Char(' ')),
                 QStringLiteral("Jan Fev Mar Abr Mai Jun Jul Ago Set Out Nov Dez"));
        QCOMPARE(NomesMeses().size(), 12);
        // Full month names are lower case, unlike the capitalised abbreviations.
        QCOMPARE(FormatarDataHora(QStringLiteral("mmmm"), QDate(2026, 12, 1)), QStringLiteral("dezembro"));
    }
};

VALTRIX_TEST(TestFormatacao)
#include "tst_Formatacao.moc"
