/*
 * Checks that tests can override the program's arguments, folder and clock, and that reset brings
 * back the real folder and the current time.
 */
#include "TestMain.h"

#include "platform/AppContext.h"

class TestAppContext : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every slot so an overridden value never leaks into the next test.
    void cleanup() { platform::AppContext::reset(); }

    void settableByTests()
    {
        using platform::AppContext;
        AppContext::setArguments({QStringLiteral("valtrix"), QStringLiteral("amx")});
        AppContext::setProgramFolder(QStringLiteral("/tmp/valtrix"));
        AppContext::setNow(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 500)));

        QCOMPARE(AppContext::arguments().value(1), QStringLiteral("amx"));
        // Set without a trailing slash, the folder is read back with one.
        QCOMPARE(AppContext::programFolder(), QStringLiteral("/tmp/valtrix/"));
        QCOMPARE(AppContext::today(), QDate(2026, 2, 28));
        QCOMPARE(AppContext::now().time().msec(), 500);

        AppContext::reset();
        QVERIFY(AppContext::programFolder().endsWith(QLatin1Char('/')));
        QVERIFY(qAbs(AppContext::now().secsTo(QDateTime::currentDateTime())) < 5);
    }
};

VALTRIX_TEST(TestAppContext)
#include "tst_AppContext.moc"
