/*
 * Tests Money, a fixed-point amount stored as a 64-bit integer scaled by 10000, so four decimal
 * places are kept exactly. The tests cover parsing with either separator, printing that truncates
 * to the requested places, exact repeated sums, products, division and explicit rounding. They
 * also cover exceptions on bad text, on division by zero and on overflow.
 */
#include "TestMain.h"

#include "Comum/Excecoes.h"
#include "Comum/Money.h"

#include <limits>

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void parseAndPrint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("scaled");
        QTest::addColumn<QString>("twoPlaces");
        // scaled is the value times 10000: 1234.5 gives 12345000.
        QTest::newRow("plain") << "1234.5" << qint64(12345000) << "1234.50";
        QTest::newRow("comma") << "0,10" << qint64(1000) << "0.10";
        // toString cuts instead of rounding: -12.345 prints as -12.34.
        QTest::newRow("negative cut") << "-12.345" << qint64(-123450) << "-12.34";
        // Digits beyond the fourth are dropped on parsing: 1.99999 keeps 19999.
        QTest::newRow("fifth decimal cut") << "1.99999" << qint64(19999) << "1.99";
        QTest::newRow("sign only fraction") << "-.5" << qint64(-5000) << "-0.50";
        QTest::newRow("blanks") << " 7 " << qint64(70000) << "7.00";
    }
    void parseAndPrint()
    {
        QFETCH(QString, text);
        QFETCH(qint64, scaled);
        QFETCH(QString, twoPlaces);
        const Money m = Money::fromString(text);
        QCOMPARE(m.scaled(), scaled);
        QCOMPARE(m.toString(2), twoPlaces);
    }

    void refusesBadText_data()
    {
        QTest::addColumn<QString>("text");
        // Each bad text doubles as its row name; the last one exceeds the 64-bit range once
        // scaled.
        for (const char *bad : {"", "-", "1.2.3", "1,234.5", "abc", "12a", "99999999999999999999"})
            QTest::newRow(bad) << QString::fromLatin1(bad);
    }
    void refusesBadText()
    {
        QFETCH(QString, text);
        // tryFromString must report failure even when given no output pointer.
        QVERIFY(!Money::tryFromString(text, nullptr));
        QVERIFY_THROWS_EXCEPTION(Exception, Money::fromString(text));
    }

    void sumsExactly()
    {
        Money total;
        const Money tenCents = Money::fromString("0.10");
        // A million additions of 0.10 give exactly 100000, with no drift.
        for (int i = 0; i < 1000000; ++i)
            total += tenCents;
        QCOMPARE(total, Money::fromInt(100000));
        QVERIFY(Money::fromString("10.00") - Money::fromString("0.01") < Money::fromInt(10));
    }

    void productsAndRounding()
    {
        // 3 × 1.005 = 3.015; a quantity of 0.3333 × 10.00 rounds to four places
        QCOMPARE((Money::fromString("1.005") * Money::fromInt(3)).toString(4), QStringLiteral("3.0150"));
        QCOMPARE((Money::fromString("0.3333") * Money::fromString("10.00")).toString(4),
                 QStringLiteral("3.3330"));
        // rounded takes halves away from zero in both signs: ±2.345 gives ±2.35.
        QCOMPARE(Money::fromString("2.345").rounded(2).toString(2), QStringLiteral("2.35"));
        QCOMPARE(Money::fromString("-2.345").rounded(2).toString(2), QStringLiteral("-2.35"));
        QCOMPARE(Money::fromString("12.349").truncated(2).toString(4), QStringLiteral("12.3400"));
        // 10 / 3 keeps four places, 3.3333; dividing by a zero Money throws.
        QCOMPARE((Money::fromInt(10) / Money::fromInt(3)).toString(4), QStringLiteral("3.3333"));
        QVERIFY_THROWS_EXCEPTION(Exception, Money::fromInt(1) / Money());
    }

    void overflowRaises()
    {
        const Money big = Money::fromScaled(std::numeric_limits<std::int64_t>::max());
        QVERIFY_THROWS_EXCEPTION(Exception, big + Money::fromScaled(1));
        QVERIFY_THROWS_EXCEPTION(Exception, big * Money::fromInt(2));
        // The most negative value prints correctly even though its magnitude does not fit in a
        // positive int64.
        QCOMPARE(Money::fromScaled(std::numeric_limits<std::int64_t>::min()).toString(4),
                 QStringLiteral("-922337203685477.5808"));
    }
};

VALTRIX_TEST(TestMoney)
#include "tst_Money.moc"
