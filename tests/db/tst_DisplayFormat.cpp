/*
 * Data-driven Qt tests that pin how display format strings turn money amounts and one fixed
 * date-time into text. Each _data slot fills a table with a format, an input and the expected
 * text. QtTest then runs the matching slot once per row, which fetches the columns by name and
 * compares the output of formatMoney or formatDateTime with the expected text. The rows show that
 * the output groups thousands with a dot, marks decimals with a comma and writes month names in
 * Portuguese.
 */
#include "TestMain.h"

#include "db/DisplayFormat.h"

using namespace db;

class TestDisplayFormat : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // A comma before 0.00 turns on thousands grouping, so 1234.5 becomes 1.234,50, with a dot
        // as the group mark and a comma as the decimal mark.
        QTest::newRow("money") << ",0.00"
                               << "1234.5"
                               << "1.234,50";
        QTest::newRow("millions") << ",0.00"
                                  << "1234567.891"
                                  << "1.234.567,89";
        QTest::newRow("receipt") << "R$ ,0.00"
                                 << "1234.5"
                                 << "R$ 1.234,50";
        QTest::newRow("negative") << ",0.00"
                                  << "-1234.5"
                                  << "-1.234,50";
        // At two decimals 0.005 lands on the midpoint, and the expected 0,01 shows that the half
        // goes up rather than to the even 0,00.
        QTest::newRow("rounds half away from zero") << ",0.00"
                                                    << "0.005"
                                                    << "0,01";
        // At two decimals -0.001 rounds to zero, and the sign is dropped instead of printing
        // -0,00.
        QTest::newRow("negative rounding to zero has no sign") << ",0.00"
                                                               << "-0.001"
                                                               << "0,00";
        QTest::newRow("sales quantity") << ",0.000"
                                        << "2.5"
                                        << "2,500";
        QTest::newRow("stock quantity") << ",0.0000"
                                        << "0.1234"
                                        << "0,1234";
        // #,##0 has no decimals, so 1234.5 first rounds to 1235 and grouping then gives 1.235.
        QTest::newRow("whole") << "#,##0"
                               << "1234.5"
                               << "1.235";
        QTest::newRow("optional decimals") << "0.##"
                                           << "3.1"
                                           << "3,1";
        // A # in the integer part prints nothing for a zero integer, which leaves only the decimal
        // comma and 50.
        QTest::newRow("no leading zero") << "#.00"
                                         << "0.5"
                                         << ",50";
        // Semicolons split the format into positive, negative and zero sections. The negative
        // section supplies its own parentheses in place of the minus sign, so -3 gives (3,00), and
        // quoted text is copied literally.
        QTest::newRow("sections") << ",0.00;(,0.00);'zero'"
                                  << "-3"
                                  << "(3,00)";
        QTest::newRow("zero section") << ",0.00;(,0.00);'zero'"
                                      << "0"
                                      << "zero";
    }

    void numbers()
    {
        QFETCH(QString, format);
        QFETCH(QString, value);
        QFETCH(QString, text);
        // Each row states its amount as text with a dot as the decimal mark and parses it through
        // Money::fromString, whatever decimal mark the output uses.
        QCOMPARE(formatMoney(format, Money::fromString(value)), text);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << "dd/mm/yyyy"
                              << "01/03/2026";
        // The two spaces between the date and the time are kept exactly as written.
        QTest::newRow("two blanks") << "dd/mm/yyyy  hh:nn"
                                    << "01/03/2026  13:05";
        // mm means month unless it follows hh, where it means minutes, while nn is minutes in any
        // position.
        QTest::newRow("mm after hh is minutes") << "hh:mm:ss"
                                                << "13:05:09";
        // mmmm gives the full month name in lowercase, and the quoted 'de' is copied literally.
        QTest::newRow("month name") << "d 'de' mmmm 'de' yyyy"
                                    << "1 de março de 2026";
        // zzz pads milliseconds to three digits, so the 42 ms of the fixed time prints as 042.
        QTest::newRow("milliseconds") << "hh:nn:ss.zzz"
                                      << "13:05:09.042";
    }

    void dates()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        // Every row formats the same moment, 1 March 2026 at 13:05:09.042, so the expected texts
        // differ only by format.
        QCOMPARE(formatDateTime(format, QDateTime(QDate(2026, 3, 1), QTime(13, 5, 9, 42))), text);
    }
};

VALTRIX_TEST(TestDisplayFormat)
#include "tst_DisplayFormat.moc"
