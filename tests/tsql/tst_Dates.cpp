#include "TestMain.h"

#include "CasosTsql.h"

using tsql::Session;

// DATETIME's 1/300 s, the DATE type, SET DATEFIRST and CONVERT's date styles.
class TestDates : public QObject
{
    Q_OBJECT

    testlib::SessoesDeCaso m_sessoes;
    std::unique_ptr<Session> m_s;

private slots:
    void init()
    {
        m_s = m_sessoes.nova();
    }

    void date_data()
    {
        testlib::colunasDeCaso();
        const auto row = testlib::caso;
        row(".999 is the next second",
            "SELECT CONVERT(VARCHAR(30), CAST('2024-01-01 10:00:59.999' AS DATETIME), 121)",
            "2024-01-01 10:01:00.000");
        row("dateadd of milliseconds rounds",
            "SELECT CONVERT(VARCHAR(30), DATEADD(ms, 56, CAST('2024-01-01' AS DATETIME)), 121)",
            "2024-01-01 00:00:00.057");
        row("milliseconds round to .000 .003 .007",
            "SELECT CONVERT(VARCHAR(12), CAST('10:00:00.001' AS DATETIME), 114), "
            "CONVERT(VARCHAR(12), CAST('10:00:00.002' AS DATETIME), 114), "
            "CONVERT(VARCHAR(12), CAST('10:00:00.005' AS DATETIME), 114), "
            "CONVERT(VARCHAR(12), CAST('10:00:00.994' AS DATETIME), 114)",
            "10:00:00:000,10:00:00:003,10:00:00:007,10:00:00:993");
        row("rounded values compare equal",
            "SELECT CASE WHEN CAST('2024-01-01 10:00:00.999' AS DATETIME) = '2024-01-01 10:00:01' THEN 1 "
            "ELSE 0 END",
            "1");
        row("smalldatetime rounds to the minute",
            "SELECT CONVERT(VARCHAR(20), CAST('2024-01-01 10:00:29.998' AS SMALLDATETIME), 120), "
            "CONVERT(VARCHAR(20), CAST('2024-01-01 10:00:29.999' AS SMALLDATETIME), 120), "
            "CONVERT(VARCHAR(20), CAST(CAST('2024-01-01 23:59:45' AS DATETIME) AS SMALLDATETIME), 120)",
            "2024-01-01 10:00:00,2024-01-01 10:01:00,2024-01-02 00:00:00");
        row("date as text", "DECLARE @d DATE = '2024-03-05' SELECT CAST(@d AS VARCHAR(20))", "2024-03-05");
        row("date drops the time", "DECLARE @d DATE = '2024-03-05 10:30' SELECT CONVERT(VARCHAR(10), @d, 103)",
            "05/03/2024");
        row("dateadd of days on a date", "DECLARE @d DATE = '2024-03-05' SELECT CAST(DATEADD(day, 1, @d) AS VARCHAR(20))",
            "2024-03-06");
        row("dateadd of hours on a date", "DECLARE @d DATE = '2024-03-05' SELECT DATEADD(hour, 1, @d)", "erro 9810");
        row("datepart of minutes on a date", "DECLARE @d DATE = '2024-03-05' SELECT DATEPART(minute, @d)",
            "erro 9810");
        row("weekday, Sunday first", "SELECT DATEPART(dw, '1999-01-01'), @@DATEFIRST", "6,7");
        row("weekday, Wednesday first", "SET DATEFIRST 3 SELECT DATEPART(dw, '1999-01-01'), @@DATEFIRST", "3,3");
        row("weekday, Monday first", "SET DATEFIRST 1 SELECT DATEPART(weekday, '2024-01-07')", "7");
        row("datefirst leaves datediff of weeks",
            "SET DATEFIRST 1 SELECT DATEDIFF(week, '2024-01-06', '2024-01-07')", "1");
        row("datefirst out of range", "SET DATEFIRST 8", "erro 50000");
        row("datefirst lasts for the session", "SET DATEFIRST 1\nGO\nSELECT @@DATEFIRST", "1");
        row("datefirst set in a procedure ends with it",
            "CREATE PROCEDURE SpDia AS BEGIN SET DATEFIRST 1 SELECT DATEPART(dw, '2024-01-07') END\nGO\n"
            "EXEC SpDia SELECT @@DATEFIRST, DATEPART(dw, '2024-01-07')",
            "7,1");
        row("set options the engine cannot honour", "SET ANSI_NULLS OFF", "erro 50000");
        row("set rowcount", "SET ROWCOUNT 10", "erro 50000");
        row("set options at their defaults", "SET ANSI_NULLS ON SET ROWCOUNT 0 SELECT 1", "1");
        row("datename in English", "SELECT DATENAME(month, '2024-03-05'), DATENAME(weekday, '2024-03-05')",
            "March,Tuesday");
        // the engine knows only the English names
        row("datename in Portuguese", "SET LANGUAGE Portuguese SELECT DATENAME(month, '2024-03-05')", "erro 50000");
        row("style 126 without milliseconds",
            "SELECT CONVERT(VARCHAR(30), CAST('2024-03-05 14:07:09' AS DATETIME), 126)", "2024-03-05T14:07:09");
        row("unknown style", "SELECT CONVERT(VARCHAR(30), GETDATE(), 99)", "erro 281");
        const QList<QPair<int, const char *>> styles = {
            {0, "Mar  5 2024  2:07PM"},      {100, "Mar  5 2024  2:07PM"},
            {1, "03/05/24"},                 {101, "03/05/2024"},
            {2, "24.03.05"},                 {102, "2024.03.05"},
            {3, "05/03/24"},                 {103, "05/03/2024"},
            {4, "05.03.24"},                 {104, "05.03.2024"},
            {5, "05-03-24"},                 {105, "05-03-2024"},
            {6, "05 Mar 24"},                {106, "05 Mar 2024"},
            {7, "Mar 05, 24"},               {107, "Mar 05, 2024"},
            {8, "14:07:09"},                 {108, "14:07:09"},
            {9, "Mar  5 2024  2:07:09:003PM"}, {109, "Mar  5 2024  2:07:09:003PM"},
            {10, "03-05-24"},                {110, "03-05-2024"},
            {11, "24/03/05"},                {111, "2024/03/05"},
            {12, "240305"},                  {112, "20240305"},
            {13, "05 Mar 2024 14:07:09:003"}, {113, "05 Mar 2024 14:07:09:003"},
            {14, "14:07:09:003"},            {114, "14:07:09:003"},
            {120, "2024-03-05 14:07:09"},    {121, "2024-03-05 14:07:09.003"},
            {126, "2024-03-05T14:07:09.003"},
        };
        for (const auto &st : styles)
            QTest::addRow("convert style %d", st.first)
                << QStringLiteral("SELECT CONVERT(VARCHAR(40), CAST('2024-03-05 14:07:09.003' AS DATETIME), %1)")
                       .arg(st.first)
                << QString::fromUtf8(st.second);
    }

    void date()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QCOMPARE(testlib::respostaDe(*m_s, script), expected);
    }
};

VALTRIX_TEST(TestDates)
#include "tst_Dates.moc"
