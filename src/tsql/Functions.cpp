// The collation and the functions the emitted SQLite SQL calls.

#include "tsql/Runtime.h"

#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tsql {

namespace {

FunctionContext *ctx(sqlite3_context *c);

void fail(sqlite3_context *c, int number, const QString &message, int severity = 16)
{
    if (const FunctionContext *x = ctx(c); x && x->quietConversions())
        return sqlite3_result_null(c);
    const QByteArray m = encodeError(number, severity, message).toUtf8();
    sqlite3_result_error(c, m.constData(), int(m.size()));
}

// fails with an error given as "number: message"
void failCoded(sqlite3_context *c, const QString &error)
{
    fail(c, error.section(QLatin1Char(':'), 0, 0).toInt(), error.section(QLatin1String(": "), 1));
}

FunctionContext *ctx(sqlite3_context *c)
{
    return static_cast<FunctionContext *>(sqlite3_user_data(c));
}

const QString kOverflowNumeric =
    QStringLiteral("Arithmetic overflow error converting expression to data type numeric.");

// -1, 0 or 1 as two key texts sort.
int keyOrder(const char16_t *a, int na, const char16_t *b, int nb)
{
    const int n = std::min(na, nb);
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// The collations on the stored UTF-8 text. Plain ASCII texts, most of them, are compared in place: the
// case-insensitive order ignoring trailing blanks, and then lower case first when the case counts.
int collate(void *mode, int na, const void *a, int nb, const void *b)
{
    const auto *x = static_cast<const unsigned char *>(a);
    const auto *y = static_cast<const unsigned char *>(b);
    const Collation c = static_cast<Collation>(reinterpret_cast<quintptr>(mode));
    bool ascii = true;
    for (int i = 0; ascii && i < na; ++i)
        ascii = x[i] < 0x80;
    for (int i = 0; ascii && i < nb; ++i)
        ascii = y[i] < 0x80;
    while (na > 0 && x[na - 1] == ' ')
        --na;
    while (nb > 0 && y[nb - 1] == ' ')
        --nb;
    if (!ascii) {
        char16_t ka[256], kb[256];
        int la = -1, lb = -1;
        if (c != Collation::CsAs && (la = latinKeys(x, na, ka, 256, false)) >= 0 &&
            (lb = latinKeys(y, nb, kb, 256, false)) >= 0) {
            const int primary = keyOrder(ka, la, kb, lb);
            if (primary != 0 || c == Collation::CiAi)
                return primary;
            la = latinKeys(x, na, ka, 256, true);
            lb = latinKeys(y, nb, kb, 256, true);
            return keyOrder(ka, la, kb, lb);
        }
        return collationCompare(QString::fromUtf8(static_cast<const char *>(a), na),
                                QString::fromUtf8(static_cast<const char *>(b), nb), c);
    }
    const int n = std::min(na, nb);
    for (int i = 0; i < n; ++i) {
        const int u = x[i] >= 'A' && x[i] <= 'Z' ? x[i] + 32 : x[i];
        const int v = y[i] >= 'A' && y[i] <= 'Z' ? y[i] + 32 : y[i];
        if (u != v)
            return u < v ? -1 : 1;
    }
    if (na != nb)
        return na < nb ? -1 : 1;
    if (c == Collation::CsAs)
        for (int i = 0; i < n; ++i)
            if (x[i] != y[i])
                return x[i] >= 'a' && x[i] <= 'z' ? -1 : 1;
    return 0;
}

// tsql_like(value, pattern, escape or NULL, collation): LIKE under a COLLATE clause.
void fnCollatedLike(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    QChar esc;
    if (sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        const QString e = argText(argv[2]);
        if (e.size() != 1)
            return fail(
                c, 506,
                QStringLiteral("The invalid escape character \"%1\" was specified in a LIKE predicate.").arg(e));
        esc = e[0];
    }
    sqlite3_result_int(
        c, likeMatch(argText(argv[0]), argText(argv[1]), esc, static_cast<Collation>(sqlite3_value_int(argv[3]))) ? 1
                                                                                                           : 0);
}

// LIKE of a value against a pattern without sets ("%" and "_" only), characters compared by `same`;
// trailing blanks of the value do not stop a match.
template <typename C, typename Same> int wildcardLike(const C *v, int nv, const C *p, int np, Same same)
{
    int vi = 0, pi = 0, starP = -1, starV = 0;
    for (;;) {
        if (pi < np && p[pi] == C('%')) {
            while (pi < np && p[pi] == C('%'))
                ++pi;
            if (pi == np)
                return 1;
            starP = pi;
            starV = vi;
            continue;
        }
        if (pi == np) {
            int k = vi;
            while (k < nv && v[k] == C(' '))
                ++k;
            if (k == nv)
                return 1;
        } else if (vi < nv && (p[pi] == C('_') || same(p[pi], v[vi]))) {
            ++vi;
            ++pi;
            continue;
        }
        if (starP < 0 || starV >= nv)
            return 0;
        pi = starP;
        vi = ++starV;
    }
}

// LIKE of an ASCII value against an ASCII pattern without sets: what likeMatch answers (NFC and case
// folding of ASCII are the identity and the lower case), without building strings for every row.
// -1 when the texts are not of that kind.
int asciiLike(const unsigned char *v, int nv, const unsigned char *p, int np)
{
    for (int i = 0; i < np; ++i)
        if (p[i] >= 0x80 || p[i] == '[')
            return -1;
    for (int i = 0; i < nv; ++i)
        if (v[i] >= 0x80)
            return -1;
    auto lower = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
    return wildcardLike(v, nv, p, np, [&](unsigned char a, unsigned char b) { return lower(a) == lower(b); });
}

// LIKE of key texts (see latinKeys) against a pattern without sets: what likeMatch answers.
int keyLike(const char16_t *v, int nv, const char16_t *p, int np)
{
    return wildcardLike(v, nv, p, np, [](char16_t a, char16_t b) { return a == b; });
}

void fnLike(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    if (argc == 2) {
        const auto *p = sqlite3_value_text(argv[0]);
        const int np = sqlite3_value_bytes(argv[0]);
        const auto *v = sqlite3_value_text(argv[1]);
        const int nv = sqlite3_value_bytes(argv[1]);
        const int fast = p && v ? asciiLike(v, nv, p, np) : -1;
        if (fast >= 0)
            return sqlite3_result_int(c, fast);
        // Latin texts: compared by their keys without building strings
        char16_t kv[256], kp[256];
        const int lv = v ? latinKeys(v, nv, kv, 256, true) : -1;
        const int lp = lv >= 0 && p ? latinKeys(p, np, kp, 256, true) : -1;
        if (lp >= 0 && std::find(kp, kp + lp, u'[') == kp + lp)
            return sqlite3_result_int(c, keyLike(kv, lv, kp, lp));
    }
    QChar esc;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1)
            return fail(
                c, 506,
                QStringLiteral("The invalid escape character \"%1\" was specified in a LIKE predicate.")
                    .arg(e));
        esc = e[0];
    }
    sqlite3_result_int(c, likeMatch(argText(argv[1]), argText(argv[0]), esc) ? 1 : 0);
}

void fnErr(sqlite3_context *c, int, sqlite3_value **argv)
{
    fail(c, sqlite3_value_int(argv[0]), argText(argv[2]), sqlite3_value_int(argv[1]));
}

bool fits(__int128 v)
{
    return v <= INT64_MAX && v >= INT64_MIN;
}

// Divides rounding half away from zero.
__int128 divRound(__int128 a, __int128 b)
{
    __int128 q = a / b;
    __int128 r = a % b;
    if (r < 0)
        r = -r;
    if (r * 2 >= (b < 0 ? -b : b))
        q += ((a < 0) != (b < 0)) ? -1 : 1;
    return q;
}

// The next identity value of the running INSERT: tsql_ident(type name, lowest, highest).
void fnIdent(sqlite3_context *c, int, sqlite3_value **argv)
{
    FunctionContext *f = ctx(c);
    const __int128 next = __int128(f->identityCurrent) + f->identityIncrement;
    if (next < sqlite3_value_int64(argv[1]) || next > sqlite3_value_int64(argv[2]))
        return fail(c, 8115,
                    QStringLiteral("Arithmetic overflow error converting IDENTITY to data type %1.").arg(argText(argv[0])));
    f->identityCurrent = qint64(next);
    sqlite3_result_int64(c, f->identityCurrent);
}

void fnDMul(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const __int128 p = __int128(sqlite3_value_int64(argv[0])) * sqlite3_value_int64(argv[1]);
    const __int128 r = divRound(p, sqlite3_value_int64(argv[2]));
    if (!fits(r))
        return fail(c, 8115, kOverflowNumeric);
    sqlite3_result_int64(c, qint64(r));
}

// True once the result is set: NULL for a NULL argument, the divide by zero error for a zero divisor.
bool divisionStops(sqlite3_context *c, int argc, sqlite3_value **argv, bool zeroDivisor)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(c);
        return true;
    }
    if (zeroDivisor) {
        fail(c, 8134, QStringLiteral("Divide by zero error encountered."));
        return true;
    }
    return false;
}

void fnDDiv(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    const qint64 b = sqlite3_value_int64(argv[1]);
    if (divisionStops(c, argc, argv, b == 0))
        return;
    const __int128 a = __int128(sqlite3_value_int64(argv[0])) * sqlite3_value_int64(argv[2]);
    const __int128 r = a / b;
    if (!fits(r))
        return fail(c, 8115, kOverflowNumeric);
    sqlite3_result_int64(c, qint64(r));
}

void fnIDiv(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    const qint64 b = sqlite3_value_int64(argv[1]);
    if (divisionStops(c, argc, argv, b == 0))
        return;
    sqlite3_result_int64(c, sqlite3_value_int64(argv[0]) / b);
}

void fnIMod(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    const qint64 b = sqlite3_value_int64(argv[1]);
    if (divisionStops(c, argc, argv, b == 0))
        return;
    sqlite3_result_int64(c, sqlite3_value_int64(argv[0]) % b);
}

void fnFDiv(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    const double b = sqlite3_value_double(argv[1]);
    if (divisionStops(c, argc, argv, b == 0))
        return;
    sqlite3_result_double(c, sqlite3_value_double(argv[0]) / b);
}

// Rescales a scaled integer down: units / div rounded (trunc when argv[2] is 1).
void fnDRound(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(c);
    const qint64 a = sqlite3_value_int64(argv[0]);
    const qint64 d = sqlite3_value_int64(argv[1]);
    if (argc > 2 && sqlite3_value_int(argv[2]))
        return sqlite3_result_int64(c, a / d);
    sqlite3_result_int64(c, qint64(divRound(a, d)));
}

// Checks that a scaled integer fits the precision: |units| < 10^precision.
void fnDCheck(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        return fail(c, 8115, kOverflowNumeric);
    const qint64 a = sqlite3_value_int64(argv[0]);
    const int p = sqlite3_value_int(argv[1]);
    if (p < 19 && (a >= pow10(p) || a <= -pow10(p)))
        return fail(c, 8115,
                    QStringLiteral("Arithmetic overflow error converting numeric to data type numeric."));
    sqlite3_result_int64(c, a);
}

// tsql_icheck(x, type, source): x when it fits the integer type, else SQL Server's overflow error.
// source: "" for an integer value, "numeric" or "float" otherwise.
void fnICheck(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString type = argText(argv[1]);
    const QString source = argText(argv[2]);
    qint64 v = 0;
    bool fits = true;
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        const double d = std::trunc(sqlite3_value_double(argv[0]));
        fits = d > -9.3e18 && d < 9.3e18;
        v = fits ? qint64(d) : 0;
    } else {
        v = sqlite3_value_int64(argv[0]);
    }
    if (!fits)
        return fail(c, 8115, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                                 .arg(type));
    const QString error = integerRangeError(v, type, source, QString::number(v));
    if (!error.isEmpty())
        return failCoded(c, error);
    sqlite3_result_int64(c, v);
}

void fnF2D(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const double v = std::round(sqlite3_value_double(argv[0]) * double(sqlite3_value_int64(argv[1])));
    if (!(v < 9.2e18 && v > -9.2e18))
        return fail(c, 8115,
                    QStringLiteral("Arithmetic overflow error converting float to data type numeric."));
    sqlite3_result_int64(c, qint64(v));
}

void fnS2I(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(c, sqlite3_value_int64(argv[0]));
    const QString s = argText(argv[0]);
    bool ok = false;
    const qint64 v = s.trimmed().toLongLong(&ok);
    const QString type = argText(argv[1]);
    if (!ok && s.trimmed().isEmpty())
        return sqlite3_result_int64(c, 0);
    if (!ok)
        return fail(c, 245,
                    QStringLiteral("Conversion failed when converting the %1 value '%2' to data type %3.")
                        .arg(QStringLiteral("varchar"), s, type));
    if (type == QLatin1String("bit"))
        return sqlite3_result_int64(c, v != 0);
    const QString range = textIntegerRangeError(v, type, s, false);
    if (!range.isEmpty())
        return failCoded(c, range);
    sqlite3_result_int64(c, v);
}

void fnS2D(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const int scale = sqlite3_value_int(argv[1]);
    const int precision = sqlite3_value_int(argv[2]);
    bool ok = false;
    Decimal d = Decimal::fromString(argText(argv[0]), &ok);
    if (!ok)
        return fail(c, 8114, QStringLiteral("Error converting data type varchar to numeric."));
    bool fitsScale = true;
    d = d.rescaled(scale, &fitsScale);
    if (!fitsScale || (precision < 19 && (d.units >= pow10(precision) || d.units <= -pow10(precision))))
        return fail(c, 8115,
                    QStringLiteral("Arithmetic overflow error converting varchar to data type numeric."));
    sqlite3_result_int64(c, d.units);
}

void fnS2F(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    bool ok = false;
    const double v = argText(argv[0]).trimmed().toDouble(&ok);
    if (!ok)
        return fail(c, 8114, QStringLiteral("Error converting data type varchar to float."));
    sqlite3_result_double(c, v);
}

void fnD2S(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    resultText(c, Decimal(sqlite3_value_int64(argv[0]), sqlite3_value_int(argv[1])).toString());
}

void fnMoneyText(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    resultText(c, moneyLiteralText(argText(argv[0])));
}

void fnM2S(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    resultText(c, moneyText(sqlite3_value_int64(argv[0]), sqlite3_value_int(argv[1])));
}

void fnF2S(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    // SQL Server shows at most 6 significant digits for float to varchar.
    resultText(c, QString::number(sqlite3_value_double(argv[0]), 'g', 6));
}

void fnS2DT(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QDateTime dt = parseDateTime(argText(argv[0]), argc > 1 ? argText(argv[1]) : ctx(c)->dateFormat());
    if (!dt.isValid())
        return fail(
            c, 241,
            QStringLiteral("Conversion failed when converting date and/or time from character string."));
    resultText(c, dateTimeToStored(dt));
}

void fnDT2S(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    resultText(c, formatDateTime(storedToDateTime(argText(argv[0])), sqlite3_value_int(argv[1])));
}

// Day of the week with Sunday = 1 (us_english).
// 1 for Sunday ... 7 for Saturday.
int weekday(const QDate &d)
{
    return d.dayOfWeek() % 7 + 1;
}

// DATEPART(weekday, d) under SET DATEFIRST dateFirst (1 = Monday ... 7 = Sunday).
int weekdayFrom(const QDate &d, int dateFirst)
{
    return (d.dayOfWeek() - dateFirst + 7) % 7 + 1;
}

qint64 msSinceBase(const QDateTime &dt)
{
    static const QDate base(1900, 1, 1);
    return base.daysTo(dt.date()) * 86400000LL + dt.time().msecsSinceStartOfDay();
}

void fnDateAdd(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString part = argText(argv[0]);
    const qint64 n = sqlite3_value_int64(argv[1]);
    QDateTime dt = storedToDateTime(argText(argv[2]));
    if (part == QLatin1String("year"))
        dt = dt.addYears(int(n));
    else if (part == QLatin1String("quarter"))
        dt = dt.addMonths(int(n * 3));
    else if (part == QLatin1String("month"))
        dt = dt.addMonths(int(n));
    else if (part == QLatin1String("day") || part == QLatin1String("dayofyear") ||
             part == QLatin1String("weekday"))
        dt = dt.addDays(n);
    else if (part == QLatin1String("week"))
        dt = dt.addDays(n * 7);
    else if (part == QLatin1String("hour"))
        dt = dt.addMSecs(n * 3600000LL);
    else if (part == QLatin1String("minute"))
        dt = dt.addMSecs(n * 60000LL);
    else if (part == QLatin1String("second"))
        dt = dt.addMSecs(n * 1000LL);
    else if (part == QLatin1String("millisecond"))
        dt = dt.addMSecs(n);
    if (!dt.isValid() || dt.date().year() < 1753 || dt.date().year() > 9999)
        return fail(c, 517, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
    resultText(c, dateTimeToStored(dt));
}

void fnSmallDateTime(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    resultText(c, dateTimeToStored(roundedToSmallDateTime(storedToDateTime(argText(argv[0])))));
}

void fnDateDiff(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString part = argText(argv[0]);
    const QDateTime a = storedToDateTime(argText(argv[1]));
    const QDateTime b = storedToDateTime(argText(argv[2]));
    qint64 r = 0;
    if (part == QLatin1String("year"))
        r = b.date().year() - a.date().year();
    else if (part == QLatin1String("quarter"))
        r = (b.date().year() - a.date().year()) * 4 + (b.date().month() - 1) / 3 - (a.date().month() - 1) / 3;
    else if (part == QLatin1String("month"))
        r = (b.date().year() - a.date().year()) * 12 + b.date().month() - a.date().month();
    else if (part == QLatin1String("day") || part == QLatin1String("dayofyear") ||
             part == QLatin1String("weekday"))
        r = a.date().daysTo(b.date());
    else if (part == QLatin1String("week")) {
        // Sunday starts a week.
        const QDate sa = a.date().addDays(-(weekday(a.date()) - 1));
        const QDate sb = b.date().addDays(-(weekday(b.date()) - 1));
        r = sa.daysTo(sb) / 7;
    } else {
        qint64 unit = 1;
        if (part == QLatin1String("hour"))
            unit = 3600000LL;
        else if (part == QLatin1String("minute"))
            unit = 60000LL;
        else if (part == QLatin1String("second"))
            unit = 1000LL;
        auto floorDiv = [](qint64 x, qint64 u) { return x >= 0 ? x / u : -((-x + u - 1) / u); };
        r = floorDiv(msSinceBase(b), unit) - floorDiv(msSinceBase(a), unit);
    }
    if (r > INT32_MAX || r < INT32_MIN)
        return fail(c, 535,
                    QStringLiteral("The datediff function resulted in an overflow. The number of dateparts "
                                   "separating two date/time instances is too large. Try to use datediff "
                                   "with a less precise datepart."));
    sqlite3_result_int64(c, r);
}

void fnDatePart(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString part = argText(argv[0]);
    const QDateTime dt = storedToDateTime(argText(argv[1]));
    const QDate d = dt.date();
    const QTime t = dt.time();
    int r = 0;
    if (part == QLatin1String("year"))
        r = d.year();
    else if (part == QLatin1String("quarter"))
        r = (d.month() - 1) / 3 + 1;
    else if (part == QLatin1String("month"))
        r = d.month();
    else if (part == QLatin1String("dayofyear"))
        r = d.dayOfYear();
    else if (part == QLatin1String("day"))
        r = d.day();
    else if (part == QLatin1String("week")) {
        const QDate jan1(d.year(), 1, 1);
        r = (d.dayOfYear() + weekdayFrom(jan1, ctx(c)->dateFirst()) - 2) / 7 + 1;
    } else if (part == QLatin1String("weekday"))
        r = weekdayFrom(d, ctx(c)->dateFirst());
    else if (part == QLatin1String("hour"))
        r = t.hour();
    else if (part == QLatin1String("minute"))
        r = t.minute();
    else if (part == QLatin1String("second"))
        r = t.second();
    else if (part == QLatin1String("millisecond"))
        r = t.msec();
    sqlite3_result_int(c, r);
}

void fnDateName(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString part = argText(argv[0]);
    const QDate d = storedToDateTime(argText(argv[1])).date();
    static const char *months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    static const char *days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
    if ((part == QLatin1String("month") || part == QLatin1String("weekday")) &&
        ctx(c)->languageName() != QLatin1String("us_english") && ctx(c)->languageName() != QLatin1String("British"))
        return fail(c, 50000,
                    QStringLiteral("DATENAME(%1, ...) em %2 não é suportado pelo mecanismo embutido.")
                        .arg(part, ctx(c)->languageName()));
    if (part == QLatin1String("month"))
        return resultText(c, QLatin1String(months[d.month() - 1]));
    if (part == QLatin1String("weekday"))
        return resultText(c, QLatin1String(days[weekday(d) - 1]));
    fnDatePart(c, argc, argv);
}

void fnGetDate(sqlite3_context *c, int, sqlite3_value **)
{
    resultText(c, dateTimeToStored(ctx(c)->now()));
}

void fnGetUtcDate(sqlite3_context *c, int, sqlite3_value **)
{
    resultText(c, dateTimeToStored(ctx(c)->utcNow()));
}

int trimmedLen(const QString &s)
{
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return n;
}

void fnLen(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    sqlite3_result_int(c, trimmedLen(argText(argv[0])));
}

// tsql_pad(s, n): s blank-padded to n characters (CHAR(n) and NCHAR(n) values).
void fnPad(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    QString s = argText(argv[0]);
    const int n = sqlite3_value_int(argv[1]);
    if (s.size() < n)
        s += QString(n - s.size(), QLatin1Char(' '));
    resultText(c, s);
}

void fnDataLength(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    sqlite3_result_int(c, sqlite3_value_bytes(argv[0]));
}

void fnSubstring(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString s = argText(argv[0]);
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 len = sqlite3_value_int64(argv[2]);
    if (len < 0)
        return fail(c, 537,
                    QStringLiteral("Invalid length parameter passed to the LEFT or SUBSTRING function."));
    // Characters from position start to start+len-1, positions below 1 count but yield nothing.
    qint64 from = std::max<qint64>(start, 1);
    qint64 to = start + len; // exclusive
    if (to <= from || from > s.size())
        return resultText(c, QString());
    resultText(c, s.mid(int(from - 1), int(std::min<qint64>(to, s.size() + 1) - from)));
}

void fnLeft(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return fail(c, 536, QStringLiteral("Invalid length parameter passed to the left function."));
    resultText(c, argText(argv[0]).left(int(std::min<qint64>(n, INT32_MAX))));
}

void fnRight(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return fail(c, 536, QStringLiteral("Invalid length parameter passed to the right function."));
    resultText(c, argText(argv[0]).right(int(std::min<qint64>(n, INT32_MAX))));
}

// Position of needle in haystack under the collation (case-insensitive).
int collatedIndexOf(const QString &haystack, const QString &needle, int from, Collation c)
{
    if (needle.isEmpty())
        return -1;
    if (c != Collation::CiAs) {
        const QString h = collationKey(haystack, c), n = collationKey(needle, c);
        // keys of precomposed Latin text keep the positions of the original
        if (h.size() != haystack.size() || n.size() != needle.size())
            return -2;
        return h.indexOf(n, from);
    }
    const QString h = foldCase(haystack), n = foldCase(needle);
    if (h.size() == haystack.size())
        return h.indexOf(n, from);
    return haystack.indexOf(needle, from, Qt::CaseInsensitive);
}

void fnCharIndex(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const int start = argc > 2 ? std::max(1, sqlite3_value_int(argv[2])) : 1;
    sqlite3_result_int(c, collatedIndexOf(argText(argv[1]), argText(argv[0]), start - 1, Collation::CiAs) + 1);
}

void fnReplace(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString s = argText(argv[0]), find = argText(argv[1]), repl = argText(argv[2]);
    const Collation coll = argc > 3 ? static_cast<Collation>(sqlite3_value_int(argv[3])) : Collation::CiAs;
    if (find.isEmpty())
        return resultText(c, s);
    QString out;
    int pos = 0;
    while (true) {
        const int at = collatedIndexOf(s, find, pos, coll);
        if (at == -2)
            return fail(c, 50000,
                        QStringLiteral("REPLACE com COLLATE sobre texto decomposto não é suportado pelo mecanismo "
                                       "embutido."));
        if (at < 0)
            break;
        out += s.mid(pos, at - pos) + repl;
        pos = at + int(find.size());
    }
    out += s.mid(pos);
    resultText(c, out);
}

void fnUpper(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    resultText(c, argText(argv[0]).toUpper());
}

void fnLower(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    resultText(c, argText(argv[0]).toLower());
}

void fnLTrim(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString s = argText(argv[0]);
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    resultText(c, s.mid(i));
}

void fnRTrim(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString s = argText(argv[0]);
    resultText(c, s.left(trimmedLen(s)));
}

void fnReplicate(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_null(c);
    resultText(c, argText(argv[0]).repeated(int(std::min<qint64>(n, 8000))));
}

void fnReverse(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    QString s = argText(argv[0]);
    std::reverse(s.begin(), s.end());
    resultText(c, s);
}

void fnStuff(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(3, argv))
        return sqlite3_result_null(c);
    QString s = argText(argv[0]);
    const int start = sqlite3_value_int(argv[1]);
    const int len = sqlite3_value_int(argv[2]);
    if (start < 1 || start > s.size() || len < 0)
        return sqlite3_result_null(c);
    const QString ins = argc > 3 && sqlite3_value_type(argv[3]) != SQLITE_NULL ? argText(argv[3]) : QString();
    s.replace(start - 1, len, ins);
    resultText(c, s);
}

void fnConcat(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    QString out;
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            out += argText(argv[i]);
    resultText(c, out);
}

void fnObjectId(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(c);
    const QVariant id = ctx(c)->objectId(argText(argv[0]), argc > 1 ? argText(argv[1]) : QString());
    if (id.isNull())
        return sqlite3_result_null(c);
    sqlite3_result_int64(c, id.toLongLong());
}

void fnIsNumeric(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_int(c, 0);
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
        return sqlite3_result_int(c, 1);
    QString s = argText(argv[0]).trimmed();
    if (s.startsWith(QLatin1Char('$')))
        s = s.mid(1);
    bool ok = false;
    s.remove(QLatin1Char(','));
    s.toDouble(&ok);
    sqlite3_result_int(c, ok && !s.isEmpty() ? 1 : 0);
}

void fnIsDate(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_int(c, 0);
    sqlite3_result_int(c, parseDateTime(argText(argv[0]), ctx(c)->dateFormat()).isValid() ? 1 : 0);
}

// ROUND on a scaled integer: units at `scale`, rounded to `digits` decimals; truncates when argv[3] != 0.
void fnRound(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(3, argv))
        return sqlite3_result_null(c);
    const qint64 u = sqlite3_value_int64(argv[0]);
    const int scale = sqlite3_value_int(argv[1]);
    const int digits = sqlite3_value_int(argv[2]);
    const bool trunc = argc > 3 && sqlite3_value_int(argv[3]);
    const int drop = scale - digits;
    if (drop <= 0)
        return sqlite3_result_int64(c, u);
    if (drop > 18)
        return sqlite3_result_int64(c, 0);
    const qint64 d = pow10(drop);
    const __int128 q = trunc ? __int128(u / d) : divRound(u, d);
    const __int128 r = q * d;
    if (!fits(r))
        return fail(c, 8115, kOverflowNumeric);
    sqlite3_result_int64(c, qint64(r));
}

void fnFRound(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(c);
    const double f = std::pow(10.0, sqlite3_value_int(argv[1]));
    const double v = sqlite3_value_double(argv[0]) * f;
    sqlite3_result_double(c, (argc > 2 && sqlite3_value_int(argv[2]) ? std::trunc(v) : std::round(v)) / f);
}

void fnNewId(sqlite3_context *c, int, sqlite3_value **)
{
    resultText(c, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void fnDbName(sqlite3_context *c, int, sqlite3_value **)
{
    resultText(c, ctx(c)->databaseName());
}

void fnLogin(sqlite3_context *c, int, sqlite3_value **)
{
    resultText(c, ctx(c)->loginName());
}

void fnAscii(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const QString s = argText(argv[0]);
    if (s.isEmpty())
        return sqlite3_result_null(c);
    sqlite3_result_int(c, s[0].unicode());
}

void fnChar(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const int v = sqlite3_value_int(argv[0]);
    if (v < 0 || v > 0xFFFF)
        return sqlite3_result_null(c);
    resultText(c, QString(QChar(v)));
}

void fnSpace(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    const int n = sqlite3_value_int(argv[0]);
    resultText(c, n < 0 ? QString() : QString(std::min(n, 8000), QLatin1Char(' ')));
}

void fnPatIndex(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(c);
    QString p = argText(argv[0]);
    const QString s = argText(argv[1]);
    // Patterns are '%x%' as a rule: try every start.
    QString core = p;
    if (core.startsWith(QLatin1Char('%')))
        core = core.mid(1);
    for (int i = 0; i < s.size(); ++i) {
        for (int j = s.size(); j > i; --j) {
            if (likeMatch(s.mid(i, j - i), core.endsWith(QLatin1Char('%')) ? core : core)) {
                return sqlite3_result_int(c, i + 1);
            }
        }
    }
    sqlite3_result_int(c, 0);
}

// Aggregate over the rows of a scalar subquery: its one value, NULL without rows, an error with two.
struct SingleValue
{
    int rows;
    sqlite3_value *value;
};

void singleStep(sqlite3_context *c, int, sqlite3_value **argv)
{
    auto *acc = static_cast<SingleValue *>(sqlite3_aggregate_context(c, sizeof(SingleValue)));
    if (!acc)
        return sqlite3_result_error_nomem(c);
    if (++acc->rows > 1)
        return fail(
            c, 512,
            QStringLiteral("Subquery returned more than 1 value. This is not permitted when the subquery "
                           "follows =, !=, <, <= , >, >= or when the subquery is used as an expression."));
    acc->value = sqlite3_value_dup(argv[0]);
}

void singleFinal(sqlite3_context *c)
{
    auto *acc = static_cast<SingleValue *>(sqlite3_aggregate_context(c, 0));
    if (!acc || !acc->value)
        return sqlite3_result_null(c);
    if (acc->rows == 1)
        sqlite3_result_value(c, acc->value);
    sqlite3_value_free(acc->value);
}

struct Fn
{
    const char *name;
    int args;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    bool deterministic;
};

// The context of the "tsql_try_" copies: the session's, with failed conversions giving NULL.
class QuietContext : public FunctionContext
{
public:
    explicit QuietContext(FunctionContext *inner) : m_inner(inner) {}
    QDateTime now() const override { return m_inner->now(); }
    QDateTime utcNow() const override { return m_inner->utcNow(); }
    QVariant objectId(const QString &name, const QString &kind) const override
    {
        return m_inner->objectId(name, kind);
    }
    QString dateFormat() const override { return m_inner->dateFormat(); }
    QString databaseName() const override { return m_inner->databaseName(); }
    QString loginName() const override { return m_inner->loginName(); }
    int dateFirst() const override { return m_inner->dateFirst(); }
    QString languageName() const override { return m_inner->languageName(); }
    bool quietConversions() const override { return true; }

private:
    FunctionContext *m_inner;
};

} // namespace

void registerFunctions(sqlite3 *db, FunctionContext *context)
{
    sqlite3_create_collation(db, "TSQL", SQLITE_UTF8, reinterpret_cast<void *>(quintptr(Collation::CiAs)),
                             collate);
    sqlite3_create_collation(db, "TSQL_CS_AS", SQLITE_UTF8,
                             reinterpret_cast<void *>(quintptr(Collation::CsAs)), collate);
    sqlite3_create_collation(db, "TSQL_CI_AI", SQLITE_UTF8,
                             reinterpret_cast<void *>(quintptr(Collation::CiAi)), collate);
    static const Fn fns[] = {
        {"like", 2, fnLike, true},
        {"like", 3, fnLike, true},
        {"tsql_err", 3, fnErr, false},
        {"tsql_ident", 3, fnIdent, false},
        {"tsql_dmul", 3, fnDMul, true},
        {"tsql_ddiv", 3, fnDDiv, true},
        {"tsql_idiv", 2, fnIDiv, true},
        {"tsql_imod", 2, fnIMod, true},
        {"tsql_fdiv", 2, fnFDiv, true},
        {"tsql_dround", 2, fnDRound, true},
        {"tsql_dround", 3, fnDRound, true},
        {"tsql_dcheck", 2, fnDCheck, true},
        {"tsql_icheck", 3, fnICheck, true},
        {"tsql_f2d", 2, fnF2D, true},
        {"tsql_s2i", 2, fnS2I, true},
        {"tsql_s2d", 3, fnS2D, true},
        {"tsql_s2f", 1, fnS2F, true},
        {"tsql_d2s", 2, fnD2S, true},
        {"tsql_f2s", 1, fnF2S, true},
        {"tsql_m2s", 2, fnM2S, true},
        {"tsql_moneytext", 1, fnMoneyText, true},
        {"tsql_s2dt", 1, fnS2DT, false},
        {"tsql_s2dt", 2, fnS2DT, true},
        {"tsql_dt2s", 2, fnDT2S, true},
        {"tsql_dateadd", 3, fnDateAdd, true},
        {"tsql_datediff", 3, fnDateDiff, true},
        {"tsql_sdt", 1, fnSmallDateTime, true},
        {"tsql_datepart", 2, fnDatePart, true},
        {"tsql_datename", 2, fnDateName, true},
        {"tsql_getdate", 0, fnGetDate, false},
        {"tsql_getutcdate", 0, fnGetUtcDate, false},
        {"tsql_len", 1, fnLen, true},
        {"tsql_pad", 2, fnPad, true},
        {"tsql_datalength", 1, fnDataLength, true},
        {"tsql_substring", 3, fnSubstring, true},
        {"tsql_left", 2, fnLeft, true},
        {"tsql_right", 2, fnRight, true},
        {"tsql_charindex", 2, fnCharIndex, true},
        {"tsql_charindex", 3, fnCharIndex, true},
        {"tsql_replace", 3, fnReplace, true},
        {"tsql_replace", 4, fnReplace, true},
        {"tsql_like", 4, fnCollatedLike, true},
        {"tsql_upper", 1, fnUpper, true},
        {"tsql_lower", 1, fnLower, true},
        {"tsql_ltrim", 1, fnLTrim, true},
        {"tsql_rtrim", 1, fnRTrim, true},
        {"tsql_replicate", 2, fnReplicate, true},
        {"tsql_reverse", 1, fnReverse, true},
        {"tsql_stuff", 4, fnStuff, true},
        {"tsql_concat", -1, fnConcat, true},
        {"tsql_object_id", 1, fnObjectId, false},
        {"tsql_object_id", 2, fnObjectId, false},
        {"tsql_isnumeric", 1, fnIsNumeric, true},
        {"tsql_isdate", 1, fnIsDate, false},
        {"tsql_round", 3, fnRound, true},
        {"tsql_round", 4, fnRound, true},
        {"tsql_fround", 2, fnFRound, true},
        {"tsql_fround", 3, fnFRound, true},
        {"tsql_newid", 0, fnNewId, false},
        {"tsql_db_name", 0, fnDbName, false},
        {"tsql_login", 0, fnLogin, false},
        {"tsql_ascii", 1, fnAscii, true},
        {"tsql_char", 1, fnChar, true},
        {"tsql_space", 1, fnSpace, true},
        {"tsql_patindex", 2, fnPatIndex, true},
    };
    sqlite3_create_function_v2(db, "tsql_single", 1, SQLITE_UTF8, nullptr, nullptr, singleStep, singleFinal,
                               nullptr);
    for (const Fn &f : fns) {
        int flags = SQLITE_UTF8;
        if (f.deterministic)
            flags |= SQLITE_DETERMINISTIC;
        sqlite3_create_function_v2(db, f.name, f.args, flags, context, f.fn, nullptr, nullptr, nullptr);
    }
    if (context) {
        // The connection owns the quiet context: the first copy deletes it when the connection closes.
        auto *quiet = new QuietContext(context);
        void (*destroy)(void *) = [](void *p) { delete static_cast<QuietContext *>(p); };
        for (const Fn &f : fns) {
            if (!QByteArray(f.name).startsWith("tsql_"))
                continue;
            const QByteArray name = QByteArrayLiteral("tsql_try_") + QByteArray(f.name).mid(5);
            sqlite3_create_function_v2(db, name.constData(), f.args, SQLITE_UTF8, quiet, f.fn, nullptr,
                                       nullptr, destroy);
            destroy = nullptr;
        }
    }
    registerBuiltinFunctions(db);
}

} // namespace tsql
