// SQLite functions behind EOMONTH, DATEFROMPARTS, QUOTENAME and FORMAT.

#include "tsql/Runtime.h"

#include <sqlite3.h>

#include <cmath>

namespace tsql {

namespace {

void fail(sqlite3_context *c, const Error &e)
{
    const QByteArray m = encodeError(e.number(), e.severity(), e.message()).toUtf8();
    sqlite3_result_error(c, m.constData(), int(m.size()));
}

QString storedDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
}

// EOMONTH(date, months)
void fnEoMonth(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QDate d = storedToDateTime(argText(argv[0])).date();
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(int(sqlite3_value_int64(argv[1])));
    if (!first.isValid() || first.year() < 1 || first.year() > 9999)
        return fail(
            c, Error(517, 16, 1, QStringLiteral("Adding a value to a 'date' column caused an overflow.")));
    resultText(c, storedDate(QDate(first.year(), first.month(), first.daysInMonth())));
}

// DATEFROMPARTS(year, month, day)
void fnDateFromParts(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const qint64 y = sqlite3_value_int64(argv[0]), m = sqlite3_value_int64(argv[1]),
                 d = sqlite3_value_int64(argv[2]);
    if (y < 1 || y > 9999 || !QDate::isValid(int(y), int(m), int(d)))
        return fail(c,
                    Error(289, 16, 1,
                          QStringLiteral("Cannot construct data type date, some of the arguments have values "
                                         "which are not valid.")));
    resultText(c, storedDate(QDate(int(y), int(m), int(d))));
}

// QUOTENAME(text, quote)
void fnQuoteName(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString s = argText(argv[0]);
    const QString q = argText(argv[1]);
    if (s.size() > 128 || q.size() != 1)
        return sqlite3_result_null(c);
    QChar open = q[0], close;
    switch (open.unicode()) {
    case '[':
    case ']':
        open = QLatin1Char('[');
        close = QLatin1Char(']');
        break;
    case '(':
    case ')':
        open = QLatin1Char('(');
        close = QLatin1Char(')');
        break;
    case '<':
    case '>':
        open = QLatin1Char('<');
        close = QLatin1Char('>');
        break;
    case '{':
    case '}':
        open = QLatin1Char('{');
        close = QLatin1Char('}');
        break;
    case '"':
    case '\'':
    case '`':
        close = open;
        break;
    default:
        return sqlite3_result_null(c);
    }
    QString body = s;
    body.replace(close, QString(2, close));
    resultText(c, open + body + close);
}

// FORMAT(value, format, culture): kind 'i' integer, 'n' exact decimal text, 'f' float, 'd' date/time.
void fnFormat(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString kind = argText(argv[0]);
    QString value;
    if (kind == QLatin1String("f")) {
        const double v = sqlite3_value_double(argv[1]);
        if (!std::isfinite(v))
            return sqlite3_result_null(c);
        value = QString::number(v, 'g', 15);
        if (value.contains(QLatin1Char('e'))) // the exponent form: out of what the formats here cover
            value = QString::number(v, 'f', 15);
    } else {
        value = argText(argv[1]);
    }
    try {
        bool ok = false;
        const QString out =
            kind == QLatin1String("d")
                ? formatDateTimePattern(storedToDateTime(value), argText(argv[2]), argText(argv[3]), &ok)
                : formatNumberPattern(value, argText(argv[2]), argText(argv[3]), &ok);
        if (!ok)
            return sqlite3_result_null(c);
        resultText(c, out);
    } catch (const Error &e) {
        fail(c, e);
    }
}

} // namespace

void registerBuiltinFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "tsql_eomonth", 2, flags, nullptr, fnEoMonth, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_datefromparts", 3, flags, nullptr, fnDateFromParts, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "tsql_quotename", 2, flags, nullptr, fnQuoteName, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "tsql_format", 4, flags, nullptr, fnFormat, nullptr, nullptr, nullptr);
}

} // namespace tsql
