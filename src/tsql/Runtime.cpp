#include "tsql/Runtime.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <sqlite3.h>

namespace tsql {

qint64 pow10(int n)
{
    static const qint64 p[19] = {1LL,
                                 10LL,
                                 100LL,
                                 1000LL,
                                 10000LL,
                                 100000LL,
                                 1000000LL,
                                 10000000LL,
                                 100000000LL,
                                 1000000000LL,
                                 10000000000LL,
                                 100000000000LL,
                                 1000000000000LL,
                                 10000000000000LL,
                                 100000000000000LL,
                                 1000000000000000LL,
                                 10000000000000000LL,
                                 100000000000000000LL,
                                 1000000000000000000LL};
    return n >= 0 && n <= 18 ? p[n] : 0;
}

int intPrecision(Type t)
{
    switch (t) {
    case Type::Bit:
        return 1;
    case Type::TinyInt:
        return 3;
    case Type::SmallInt:
        return 5;
    case Type::Int:
        return 10;
    case Type::BigInt:
        return 19;
    default:
        return 18;
    }
}

QString argText(sqlite3_value *v)
{
    const void *p = sqlite3_value_text16(v);
    if (!p)
        return QString();
    return QString(reinterpret_cast<const QChar *>(p), sqlite3_value_bytes16(v) / 2);
}

void resultText(sqlite3_context *c, const QString &s)
{
    sqlite3_result_text16(c, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

QDateTime roundedToDateTime(const QDateTime &dt)
{
    // DATETIME counts time in 1/300 s: .000, .003, .007, .010 ... and .999 is the next second
    const int ms = dt.time().msec();
    const int ticks = (ms * 3 + 5) / 10;
    const int shown = (ticks * 10 + 1) / 3;
    if (shown == ms)
        return dt;
    return dt.addMSecs(shown - ms);
}

QDateTime roundedToSmallDateTime(const QDateTime &dt)
{
    // to the nearest minute: 29.998 s and less go down, 29.999 s and more go up
    const QTime t = dt.time();
    const QDateTime minute(dt.date(), QTime(t.hour(), t.minute()));
    return t.second() * 1000 + t.msec() >= 29999 ? minute.addSecs(60) : minute;
}

QString dateTimeToStored(const QDateTime &dt)
{
    return roundedToDateTime(dt).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QDateTime storedToDateTime(const QString &s)
{
    if (s.size() >= 23 && s[4] == QLatin1Char('-')) {
        const QDate d(s.mid(0, 4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt());
        const QTime t(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt(), s.mid(20, 3).toInt());
        return QDateTime(d, t);
    }
    return parseDateTime(s, QStringLiteral("ymd"));
}

namespace {

bool validDate(int y, int m, int d)
{
    return y >= 1753 && y <= 9999 && QDate::isValid(y, m, d);
}

// Reads "hh:mi[:ss[.mmm]][AM|PM]" (also "hh AM"); false when malformed.
bool parseTime(QString t, QTime *out)
{
    t = t.trimmed();
    if (t.isEmpty()) {
        *out = QTime(0, 0);
        return true;
    }
    int ampm = 0;
    if (t.endsWith(QLatin1String("AM"), Qt::CaseInsensitive) ||
        t.endsWith(QLatin1String("PM"), Qt::CaseInsensitive)) {
        ampm = t.right(2).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0 ? 2 : 1;
        t = t.left(t.size() - 2).trimmed();
    }
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})(?::(\\d{1,2})(?::(\\d{1,2})(?:[.:](\\d{1,9}))?)?)?$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int s = m.captured(3).toInt();
    int ms = 0;
    if (!m.captured(4).isEmpty()) {
        const QString frac = (m.captured(4) + QStringLiteral("000")).left(3);
        ms = frac.toInt();
    }
    if (m.captured(2).isEmpty() && ampm == 0)
        return false;
    if (ampm) {
        if (h < 1 || h > 12)
            return false;
        if (ampm == 2 && h < 12)
            h += 12;
        if (ampm == 1 && h == 12)
            h = 0;
    }
    if (h > 23 || mi > 59 || s > 59)
        return false;
    *out = QTime(h, mi, s, ms);
    return true;
}

int monthFromName(const QString &n)
{
    static const char *names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString l = n.left(3).toLower();
    for (int i = 0; i < 12; ++i)
        if (l == QLatin1String(names[i]))
            return i + 1;
    return 0;
}

} // namespace

QDateTime parseDateTime(const QString &input, const QString &dateFormat)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    QTime time(0, 0);
    // ISO 8601 with T: always year-month-day.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(.+)$"));
    auto m = iso.match(text);
    if (m.hasMatch()) {
        if (!parseTime(m.captured(4), &time))
            return {};
        const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
        return validDate(y, mo, d) ? QDateTime(QDate(y, mo, d), time) : QDateTime();
    }
    // yyyymmdd [time]: always year-month-day.
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})(?:\\s+(.*))?$"));
    m = compact.match(text);
    if (m.hasMatch()) {
        if (!parseTime(m.captured(2), &time))
            return {};
        const QString d8 = m.captured(1);
        const int y = d8.left(4).toInt(), mo = d8.mid(4, 2).toInt(), d = d8.mid(6, 2).toInt();
        return validDate(y, mo, d) ? QDateTime(QDate(y, mo, d), time) : QDateTime();
    }
    // Only a time: 1900-01-01.
    if (parseTime(text, &time) && text.contains(QLatin1Char(':')))
        return QDateTime(QDate(1900, 1, 1), time);
    // Numeric dates with separators / - .
    static const QRegularExpression numeric(
        QStringLiteral("^(\\d{1,4})([-/.])(\\d{1,2})\\2(\\d{1,4})(?:\\s+(.*))?$"));
    m = numeric.match(text);
    if (m.hasMatch()) {
        if (!parseTime(m.captured(5), &time))
            return {};
        const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
        int y, mo, d;
        if (a.size() == 4) {
            // yyyy-xx-yy: year first, then the DATEFORMAT order of day and month
            y = a.toInt();
            if (dateFormat == QLatin1String("dmy") || dateFormat == QLatin1String("ydm") ||
                dateFormat == QLatin1String("dym")) {
                d = b.toInt();
                mo = c.toInt();
            } else {
                mo = b.toInt();
                d = c.toInt();
            }
        } else {
            int yy = c.toInt();
            if (c.size() <= 2)
                yy += yy < 50 ? 2000 : 1900;
            y = yy;
            if (dateFormat == QLatin1String("dmy")) {
                d = a.toInt();
                mo = b.toInt();
            } else if (dateFormat == QLatin1String("ymd") || dateFormat == QLatin1String("ydm")) {
                // year in front with a short year: "24/01/05"
                y = a.toInt() + (a.toInt() < 50 ? 2000 : 1900);
                if (dateFormat == QLatin1String("ymd")) {
                    mo = b.toInt();
                    d = c.toInt();
                } else {
                    d = b.toInt();
                    mo = c.toInt();
                }
            } else {
                mo = a.toInt();
                d = b.toInt();
            }
        }
        return validDate(y, mo, d) ? QDateTime(QDate(y, mo, d), time) : QDateTime();
    }
    // "Jan 5 2024 10:00AM" / "5 Jan 2024"
    static const QRegularExpression named(
        QStringLiteral("^([A-Za-z]{3,9})\\s+(\\d{1,2}),?\\s+(\\d{4})(?:\\s+(.*))?$"));
    m = named.match(text);
    if (m.hasMatch()) {
        const int mo = monthFromName(m.captured(1));
        if (!mo || !parseTime(m.captured(4), &time))
            return {};
        const int y = m.captured(3).toInt(), d = m.captured(2).toInt();
        return validDate(y, mo, d) ? QDateTime(QDate(y, mo, d), time) : QDateTime();
    }
    return {};
}

bool validDateStyle(int style)
{
    return (style >= 0 && style <= 14) || style == 20 || style == 21 || style == 23 ||
           (style >= 100 && style <= 114) || style == 120 || style == 121 || style == 126 || style == 127;
}

QString formatDateTime(const QDateTime &dt, int style)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    static const char *mon[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QString month = QLatin1String(mon[d.month() - 1]);
    auto p2 = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // styles below 100 write the year with two digits (0, 9, 13, 20, 21 always with four)
    const bool century = style >= 100;
    const QString year = century ? QString::number(d.year()) : p2(d.year() % 100);
    auto hour12 = [&](bool seconds) {
        int h = t.hour() % 12;
        if (h == 0)
            h = 12;
        QString s = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char(' ')).arg(p2(t.minute()));
        if (seconds)
            s += QStringLiteral(":%1:%2").arg(p2(t.second())).arg(t.msec(), 3, 10, QLatin1Char('0'));
        return s + (t.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
    };
    auto monDdYyyy = [&]() {
        return QStringLiteral("%1 %2 %3").arg(month).arg(d.day(), 2, 10, QLatin1Char(' ')).arg(d.year());
    };
    const QString dd = p2(d.day()), mm = p2(d.month());
    switch (style % 100) {
    case 0:
        return monDdYyyy() + QLatin1Char(' ') + hour12(false);
    case 1:
        return mm + QLatin1Char('/') + dd + QLatin1Char('/') + year;
    case 2:
        return year + QLatin1Char('.') + mm + QLatin1Char('.') + dd;
    case 3:
        return dd + QLatin1Char('/') + mm + QLatin1Char('/') + year;
    case 4:
        return dd + QLatin1Char('.') + mm + QLatin1Char('.') + year;
    case 5:
        return dd + QLatin1Char('-') + mm + QLatin1Char('-') + year;
    case 6:
        return dd + QLatin1Char(' ') + month + QLatin1Char(' ') + year;
    case 7:
        return month + QLatin1Char(' ') + dd + QStringLiteral(", ") + year;
    case 8:
        return dt.toString(QStringLiteral("HH:mm:ss"));
    case 9:
        return monDdYyyy() + QLatin1Char(' ') + hour12(true);
    case 10:
        return mm + QLatin1Char('-') + dd + QLatin1Char('-') + year;
    case 11:
        return year + QLatin1Char('/') + mm + QLatin1Char('/') + dd;
    case 12:
        return year + mm + dd;
    case 13:
        return dd + QLatin1Char(' ') + month + QLatin1Char(' ') + QString::number(d.year()) + QLatin1Char(' ') +
               dt.toString(QStringLiteral("HH:mm:ss:zzz"));
    case 14:
        return dt.toString(QStringLiteral("HH:mm:ss:zzz"));
    case 20:
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 21:
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case 23:
        return dt.toString(QStringLiteral("yyyy-MM-dd"));
    case 26:
    case 27:
        // ISO 8601: the milliseconds only when not zero
        return dt.toString(t.msec() ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                    : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    default:
        return monDdYyyy() + QLatin1Char(' ') + hour12(false);
    }
}

namespace {

inline bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 128)
            return false;
    return true;
}

inline int trimmedLength(const QString &s)
{
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return n;
}

QString stripAccents(const QString &s)
{
    const QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out;
}

} // namespace

QString foldCase(const QString &s)
{
    return s.toCaseFolded();
}

QString collationKey(const QString &s, Collation c)
{
    switch (c) {
    case Collation::CsAs:
        return s.normalized(QString::NormalizationForm_C);
    case Collation::CiAi:
        return foldCase(stripAccents(s.normalized(QString::NormalizationForm_C)));
    case Collation::CiAs:
        break;
    }
    return foldCase(s.normalized(QString::NormalizationForm_C));
}

namespace {

// For each character of the Latin blocks, its key without accents and case, and its key without case;
// 0 where either is not a single character.
struct LatinKeyTable
{
    static constexpr int kSize = 0x250;
    char16_t primary[kSize];
    char16_t secondary[kSize];
    LatinKeyTable()
    {
        for (int c = 0; c < kSize; ++c) {
            const QString s{QChar(char16_t(c))};
            const QString p = foldCase(stripAccents(s));
            const QString q = foldCase(s.normalized(QString::NormalizationForm_C));
            const bool single = p.size() == 1 && q.size() == 1;
            primary[c] = single ? p[0].unicode() : 0;
            secondary[c] = single ? q[0].unicode() : 0;
        }
    }
};

const LatinKeyTable &latinKeyTable()
{
    static const LatinKeyTable table;
    return table;
}

// Compares two key texts as QString::compare does: -1, 0 or 1.
int compareKeys(const char16_t *a, int na, const char16_t *b, int nb)
{
    const int n = std::min(na, nb);
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

} // namespace

int latinKeys(const unsigned char *utf8, int bytes, char16_t *out, int cap, bool accents)
{
    const LatinKeyTable &t = latinKeyTable();
    const char16_t *keys = accents ? t.secondary : t.primary;
    int n = 0;
    for (int i = 0; i < bytes; ++n) {
        if (n >= cap)
            return -1;
        unsigned c = utf8[i];
        if (c < 0x80) {
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < bytes && (utf8[i + 1] & 0xC0) == 0x80) {
            c = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            i += 2;
            if (c < 0x80 || c >= unsigned(LatinKeyTable::kSize))
                return -1;
        } else if (c == 0xEF && i + 2 < bytes && utf8[i + 1] == 0xBF && utf8[i + 2] == 0xBF) {
            // U+FFFF, the end of the ranges a LIKE start gives, is its own key
            out[n] = 0xFFFF;
            i += 3;
            continue;
        } else {
            return -1;
        }
        const char16_t k = keys[c];
        if (!k)
            return -1;
        out[n] = k;
    }
    return n;
}

int latinKeys(const QChar *text, int size, char16_t *out, int cap, bool accents)
{
    if (size > cap)
        return -1;
    const LatinKeyTable &t = latinKeyTable();
    const char16_t *keys = accents ? t.secondary : t.primary;
    for (int i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0xFFFF) {
            out[i] = c;
            continue;
        }
        if (c >= LatinKeyTable::kSize || !keys[c])
            return -1;
        out[i] = keys[c];
    }
    return size;
}

int collationCompare(const QString &a, const QString &b, Collation c)
{
    const int na = trimmedLength(a);
    const int nb = trimmedLength(b);
    if (c != Collation::CsAs && na <= 256 && nb <= 256) {
        // Latin texts: the same keys, one character at a time, without building strings
        char16_t ka[256], kb[256];
        if (latinKeys(a.constData(), na, ka, 256, false) >= 0 && latinKeys(b.constData(), nb, kb, 256, false) >= 0) {
            const int primary = compareKeys(ka, na, kb, nb);
            if (primary != 0 || c == Collation::CiAi)
                return primary;
            latinKeys(a.constData(), na, ka, 256, true);
            latinKeys(b.constData(), nb, kb, 256, true);
            return compareKeys(ka, na, kb, nb);
        }
    }
    if (c == Collation::CiAi) {
        const int r = QString::compare(collationKey(a.left(na), c), collationKey(b.left(nb), c));
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    if (c == Collation::CsAs) {
        const int first = collationCompare(a, b, Collation::CiAs);
        if (first != 0)
            return first;
        // same letters: lower case sorts before upper case
        const QString ta = collationKey(a.left(na), c), tb = collationKey(b.left(nb), c);
        for (int i = 0; i < std::min(ta.size(), tb.size()); ++i)
            if (ta[i] != tb[i])
                return ta[i].isLower() ? -1 : 1;
        return 0;
    }
    if (isAscii(a) && isAscii(b)) {
        const int n = std::min(na, nb);
        for (int i = 0; i < n; ++i) {
            ushort x = a[i].unicode(), y = b[i].unicode();
            if (x >= 'A' && x <= 'Z')
                x += 32;
            if (y >= 'A' && y <= 'Z')
                y += 32;
            if (x != y)
                return x < y ? -1 : 1;
        }
        return na == nb ? 0 : (na < nb ? -1 : 1);
    }
    const QString ta = a.left(na), tb = b.left(nb);
    // Letters first without accents (so 'á' sorts with 'a'), then accents decide.
    const int primary = QString::compare(foldCase(stripAccents(ta)), foldCase(stripAccents(tb)));
    if (primary != 0)
        return primary < 0 ? -1 : 1;
    const int secondary = QString::compare(foldCase(ta.normalized(QString::NormalizationForm_C)),
                                           foldCase(tb.normalized(QString::NormalizationForm_C)));
    return secondary < 0 ? -1 : secondary > 0 ? 1 : 0;
}

bool likeMatch(const QString &valueIn, const QString &patternIn, QChar escapeIn, Collation c)
{
    const QString value = collationKey(valueIn, c);
    const QString pattern = collationKey(patternIn, c);
    const QString escapeKey = escapeIn.isNull() ? QString() : collationKey(QString(escapeIn), c);
    const QChar escape = escapeKey.isEmpty() ? QChar() : escapeKey.front();
    const int nv = value.size(), np = pattern.size();
    // Iterative matcher with backtracking on the last '%'.
    std::function<bool(int, int)> match = [&](int vi, int pi) -> bool {
        while (pi < np) {
            const QChar pc = pattern[pi];
            if (!escape.isNull() && pc == escape && pi + 1 < np) {
                if (vi >= nv || value[vi] != pattern[pi + 1])
                    return false;
                ++vi;
                pi += 2;
                continue;
            }
            if (pc == QLatin1Char('%')) {
                while (pi < np && pattern[pi] == QLatin1Char('%'))
                    ++pi;
                if (pi == np)
                    return true;
                for (int k = vi; k <= nv; ++k)
                    if (match(k, pi))
                        return true;
                return false;
            }
            if (vi >= nv)
                return false;
            if (pc == QLatin1Char('_')) {
                ++vi;
                ++pi;
                continue;
            }
            if (pc == QLatin1Char('[')) {
                const int close = pattern.indexOf(QLatin1Char(']'), pi + 2);
                if (close > 0) {
                    QString set = pattern.mid(pi + 1, close - pi - 1);
                    bool negate = false;
                    if (set.startsWith(QLatin1Char('^')) && set.size() > 1) {
                        negate = true;
                        set = set.mid(1);
                    }
                    const QChar c = value[vi];
                    bool in = false;
                    for (int k = 0; k < set.size(); ++k) {
                        if (k + 2 < set.size() && set[k + 1] == QLatin1Char('-')) {
                            if (c >= set[k] && c <= set[k + 2])
                                in = true;
                            k += 2;
                        } else if (set[k] == c) {
                            in = true;
                        }
                    }
                    if (in == negate)
                        return false;
                    ++vi;
                    pi = close + 1;
                    continue;
                }
            }
            if (value[vi] != pc)
                return false;
            ++vi;
            ++pi;
        }
        // Trailing blanks of the value do not stop a match.
        while (vi < nv && value[vi] == QLatin1Char(' '))
            ++vi;
        return vi == nv;
    };
    return match(0, 0);
}

QString integerRangeError(qint64 v, const QString &type, const QString &source, const QString &shown)
{
    qint64 lo = 0, hi = 0;
    if (type == QLatin1String("tinyint"))
        hi = 255;
    else if (type == QLatin1String("smallint"))
        lo = -32768, hi = 32767;
    else if (type == QLatin1String("int"))
        lo = -2147483648LL, hi = 2147483647LL;
    else
        return QString();
    if (v >= lo && v <= hi)
        return QString();
    if (source.isEmpty() && type != QLatin1String("int"))
        return QStringLiteral("220: Arithmetic overflow error for data type %1, value = %2.").arg(type, shown);
    return QStringLiteral("8115: Arithmetic overflow error converting %1 to data type %2.")
        .arg(source.isEmpty() || source == QLatin1String("float") ? QStringLiteral("expression") : source,
             type);
}

QString textIntegerRangeError(qint64 v, const QString &type, const QString &text, bool unicode)
{
    if (integerRangeError(v, type, QStringLiteral("varchar"), text).isEmpty())
        return QString();
    const QString from = unicode ? QStringLiteral("nvarchar") : QStringLiteral("varchar");
    if (type == QLatin1String("int"))
        return QStringLiteral("248: The conversion of the %1 value '%2' overflowed an int column.")
            .arg(from, text);
    return QStringLiteral(
               "244: The conversion of the %1 value '%2' overflowed an %3 column. Use a larger integer "
               "column.")
        .arg(from, text, type == QLatin1String("tinyint") ? QStringLiteral("INT1") : QStringLiteral("INT2"));
}

QString moneyLiteralText(const QString &text)
{
    // "$1,234.56", "-$5", "$-5": a currency sign and thousands commas are allowed in a money value
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)\\s*\\$?\\s*([+-]?)(\\d[\\d,]*(?:\\.\\d*)?|\\.\\d+)\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch() || (!m.captured(1).isEmpty() && !m.captured(2).isEmpty()))
        return text;
    QString digits = m.captured(3);
    digits.remove(QLatin1Char(','));
    return m.captured(1) + m.captured(2) + digits;
}

QString moneyText(qint64 unitsTimes10000, int style)
{
    if (style == 2)
        return Decimal(unitsTimes10000, 4).toString();
    QString text = Decimal(unitsTimes10000, 4).rescaled(2).toString();
    if (style == 1) {
        const int dot = text.indexOf(QLatin1Char('.'));
        const int first = text.startsWith(QLatin1Char('-')) ? 1 : 0;
        for (int i = dot - 3; i > first; i -= 3)
            text.insert(i, QLatin1Char(','));
    }
    return text;
}

Error unsupported(const QString &construct, int line)
{
    return Error(50000, 16, 1, QStringLiteral("%1 não é suportado pelo mecanismo embutido.").arg(construct),
                 line);
}

QString encodeError(int number, int severity, const QString &message)
{
    return QStringLiteral("\x01tsql:%1:%2:%3").arg(number).arg(severity).arg(message);
}

bool decodeError(const QString &text, int *number, int *severity, QString *message)
{
    const int at = text.indexOf(QLatin1String("\x01tsql:"));
    if (at < 0)
        return false;
    const QString rest = text.mid(at + 6);
    const int c1 = rest.indexOf(QLatin1Char(':'));
    const int c2 = rest.indexOf(QLatin1Char(':'), c1 + 1);
    if (c1 < 0 || c2 < 0)
        return false;
    *number = rest.left(c1).toInt();
    *severity = rest.mid(c1 + 1, c2 - c1 - 1).toInt();
    *message = rest.mid(c2 + 1);
    return true;
}

} // namespace tsql
