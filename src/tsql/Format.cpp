// FORMAT's format strings: the standard and custom numeric and date/time formats of the two cultures the
// engine knows (pt-BR and en-US). Anything else is refused rather than guessed.

#include "tsql/Runtime.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace tsql {

namespace {

struct Culture
{
    QChar decimal;
    QChar group;
    QString currencyPositive; // "n" stands for the number
    QString currencyNegative;
    QString am, pm;
    QString shortDate, longDate, shortTime, longTime;
    QStringList days, shortDays, months, shortMonths;
};

const Culture &ptBR()
{
    static const Culture c{
        QLatin1Char(','),
        QLatin1Char('.'),
        QStringLiteral("R$ n"),
        QStringLiteral("-R$ n"),
        QString(),
        QString(),
        QStringLiteral("dd/MM/yyyy"),
        QStringLiteral("dddd, d' de 'MMMM' de 'yyyy"),
        QStringLiteral("HH:mm"),
        QStringLiteral("HH:mm:ss"),
        {QStringLiteral("domingo"), QStringLiteral("segunda-feira"), QStringLiteral("terça-feira"),
         QStringLiteral("quarta-feira"), QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
         QStringLiteral("sábado")},
        {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"), QStringLiteral("qua"),
         QStringLiteral("qui"), QStringLiteral("sex"), QStringLiteral("sáb")},
        {QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
         QStringLiteral("abril"), QStringLiteral("maio"), QStringLiteral("junho"), QStringLiteral("julho"),
         QStringLiteral("agosto"), QStringLiteral("setembro"), QStringLiteral("outubro"),
         QStringLiteral("novembro"), QStringLiteral("dezembro")},
        {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"), QStringLiteral("abr"),
         QStringLiteral("mai"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("ago"),
         QStringLiteral("set"), QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")},
    };
    return c;
}

const Culture &enUS()
{
    static const Culture c{
        QLatin1Char('.'),
        QLatin1Char(','),
        QStringLiteral("$n"),
        QStringLiteral("($n)"),
        QStringLiteral("AM"),
        QStringLiteral("PM"),
        QStringLiteral("M/d/yyyy"),
        QStringLiteral("dddd, MMMM d, yyyy"),
        QStringLiteral("h:mm tt"),
        QStringLiteral("h:mm:ss tt"),
        {QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
         QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
         QStringLiteral("Saturday")},
        {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
         QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")},
        {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
         QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"),
         QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("October"),
         QStringLiteral("November"), QStringLiteral("December")},
        {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
         QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
         QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")},
    };
    return c;
}

const Culture &cultureOf(const QString &name)
{
    if (name.compare(QLatin1String("pt-BR"), Qt::CaseInsensitive) == 0)
        return ptBR();
    if (name.compare(QLatin1String("en-US"), Qt::CaseInsensitive) == 0)
        return enUS();
    throw unsupported(QStringLiteral("FORMAT com a cultura '%1'").arg(name));
}

Error unsupportedFormat(const QString &format)
{
    return unsupported(QStringLiteral("FORMAT com o formato '%1'").arg(format));
}

// An exact decimal number: sign, integer digits without leading zeros, fraction digits.
struct Number
{
    bool negative = false;
    QString whole;
    QString fraction;

    bool isZero() const
    {
        for (QChar ch : whole + fraction)
            if (ch != QLatin1Char('0'))
                return false;
        return true;
    }

    // Keeps `digits` fraction digits, halves away from zero.
    void roundTo(int digits)
    {
        if (fraction.size() <= digits)
            return;
        const bool up = fraction[digits] >= QLatin1Char('5');
        QString all = whole + fraction.left(digits);
        if (up) {
            int k = int(all.size()) - 1;
            while (k >= 0 && all[k] == QLatin1Char('9'))
                all[k--] = QLatin1Char('0');
            if (k < 0)
                all.prepend(QLatin1Char('1'));
            else
                all[k] = QChar(all[k].unicode() + 1);
        }
        whole = all.left(all.size() - digits);
        fraction = all.right(digits);
        while (!whole.isEmpty() && whole[0] == QLatin1Char('0'))
            whole.remove(0, 1);
    }

    // Times 10^n.
    void shift(int n)
    {
        QString all = whole + fraction;
        int point = int(whole.size()) + n;
        while (point > all.size())
            all += QLatin1Char('0');
        whole = all.left(point);
        fraction = all.mid(point);
        while (!whole.isEmpty() && whole[0] == QLatin1Char('0'))
            whole.remove(0, 1);
    }
};

Number parseNumber(const QString &text)
{
    Number n;
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('-'))) {
        n.negative = true;
        s.remove(0, 1);
    }
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    n.whole = point < 0 ? s : s.left(point);
    n.fraction = point < 0 ? QString() : s.mid(point + 1);
    while (!n.whole.isEmpty() && n.whole[0] == QLatin1Char('0'))
        n.whole.remove(0, 1);
    return n;
}

QString grouped(const QString &digits, QChar separator)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        const int fromRight = n - 1 - i;
        if (fromRight > 0 && fromRight % 3 == 0)
            out += separator;
    }
    return out;
}

QString fixedText(const Number &n, int digits, const Culture &c, bool group)
{
    QString whole = n.whole.isEmpty() ? QStringLiteral("0") : n.whole;
    if (group)
        whole = grouped(whole, c.group);
    if (digits == 0)
        return whole;
    QString fraction = n.fraction.leftJustified(digits, QLatin1Char('0'));
    return whole + c.decimal + fraction;
}

// One section of a custom numeric format.
QString customNumber(Number n, const QString &format, bool withSign, const Culture &c)
{
    struct Token
    {
        QChar kind; // '0', '#', '.', ',', '%', or 'L' for a literal
        QString text;
    };
    QVector<Token> tokens;
    for (int i = 0; i < format.size(); ++i) {
        const QChar ch = format[i];
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(ch, i + 1);
            if (end < 0)
                throw unsupportedFormat(format);
            tokens.append({QLatin1Char('L'), format.mid(i + 1, end - i - 1)});
            i = int(end);
        } else if (ch == QLatin1Char('\\')) {
            if (i + 1 < format.size())
                tokens.append({QLatin1Char('L'), QString(format[++i])});
        } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char('.') ||
                   ch == QLatin1Char(',') || ch == QLatin1Char('%')) {
            tokens.append({ch, QString(ch)});
        } else if (ch == QChar(0x2030) ||
                   ((ch == QLatin1Char('E') || ch == QLatin1Char('e')) &&
                    QRegularExpression(QStringLiteral("^[+-]?0")).match(format.mid(i + 1)).hasMatch())) {
            throw unsupportedFormat(format); // per mille and scientific notation
        } else {
            tokens.append({QLatin1Char('L'), QString(ch)});
        }
    }
    int point = -1;
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind == QLatin1Char('.')) {
            point = i;
            break;
        }
    const int wholeEnd = point < 0 ? int(tokens.size()) : point;
    // placeholders of the whole part; a comma between two of them asks for grouping
    QVector<int> places;
    int firstZero = -1;
    bool group = false;
    for (int i = 0; i < wholeEnd; ++i) {
        const QChar k = tokens[i].kind;
        if (k == QLatin1Char('0') || k == QLatin1Char('#')) {
            if (k == QLatin1Char('0') && firstZero < 0)
                firstZero = int(places.size());
            places.append(i);
        } else if (k == QLatin1Char(',')) {
            bool after = false;
            for (int j = i + 1; j < wholeEnd; ++j)
                if (tokens[j].kind == QLatin1Char('0') || tokens[j].kind == QLatin1Char('#'))
                    after = true;
            if (!after || places.isEmpty())
                throw unsupportedFormat(format); // scaling commas
            group = true;
        }
    }
    int maxFraction = 0, minFraction = 0;
    for (int i = point + 1; point >= 0 && i < tokens.size(); ++i) {
        const QChar k = tokens[i].kind;
        if (k == QLatin1Char('0') || k == QLatin1Char('#')) {
            ++maxFraction;
            if (k == QLatin1Char('0'))
                minFraction = maxFraction;
        }
    }
    for (const Token &t : tokens)
        if (t.kind == QLatin1Char('%'))
            n.shift(2);
    n.roundTo(maxFraction);
    const int minWhole = firstZero < 0 ? 0 : int(places.size()) - firstZero;
    QString digits = n.whole.rightJustified(minWhole, QLatin1Char('0'));
    QString fraction = n.fraction.leftJustified(maxFraction, QLatin1Char('0'));
    while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    QString out;
    if (withSign && n.negative && !n.isZero())
        out += QLatin1Char('-');
    const int len = int(digits.size());
    const int k = int(places.size());
    auto emitDigits = [&](int from, int to) { // positions counted from the right, from >= to
        for (int r = from; r >= to; --r) {
            out += digits[len - 1 - r];
            if (group && r > 0 && r % 3 == 0)
                out += c.group;
        }
    };
    if (k == 0)
        emitDigits(len - 1, 0);
    for (int i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        const QChar kind = t.kind;
        if (i < wholeEnd) {
            if (kind == QLatin1Char('0') || kind == QLatin1Char('#')) {
                const int j = k - 1 - int(places.indexOf(i)); // position from the right
                if (j == k - 1)
                    emitDigits(len - 1, j);
                else if (j < len)
                    emitDigits(j, j);
            } else if (kind == QLatin1Char('%')) {
                out += QLatin1Char('%');
            } else if (kind == QLatin1Char('L')) {
                out += t.text;
            }
            continue;
        }
        if (i == point) {
            if (!fraction.isEmpty())
                out += c.decimal;
            continue;
        }
        if (kind == QLatin1Char('0') || kind == QLatin1Char('#')) {
            int index = 0;
            for (int j = point + 1; j < i; ++j)
                if (tokens[j].kind == QLatin1Char('0') || tokens[j].kind == QLatin1Char('#'))
                    ++index;
            if (index < fraction.size())
                out += fraction[index];
        } else if (kind == QLatin1Char('%')) {
            out += QLatin1Char('%');
        } else if (kind == QLatin1Char('L')) {
            out += t.text;
        }
    }
    return out;
}

QStringList sections(const QString &format)
{
    QStringList out;
    QString current;
    QChar quote;
    for (int i = 0; i < format.size(); ++i) {
        const QChar ch = format[i];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('\\') && i + 1 < format.size()) {
            current += ch;
            current += format[++i];
            continue;
        } else if (ch == QLatin1Char(';')) {
            out << current;
            current.clear();
            continue;
        }
        current += ch;
    }
    out << current;
    return out;
}

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

QString customDate(const QDateTime &dt, const QString &format, const Culture &c)
{
    QString out;
    const QDate d = dt.date();
    const QTime t = dt.time();
    for (int i = 0; i < format.size();) {
        const QChar ch = format[i];
        int run = 1;
        while (i + run < format.size() && format[i + run] == ch)
            ++run;
        switch (ch.unicode()) {
        case 'd':
            out += run == 1   ? QString::number(d.day())
                   : run == 2 ? twoDigits(d.day())
                   : run == 3 ? c.shortDays[d.dayOfWeek() % 7]
                              : c.days[d.dayOfWeek() % 7];
            break;
        case 'M':
            out += run == 1   ? QString::number(d.month())
                   : run == 2 ? twoDigits(d.month())
                   : run == 3 ? c.shortMonths[d.month() - 1]
                              : c.months[d.month() - 1];
            break;
        case 'y':
            out += run == 1   ? QString::number(d.year() % 100)
                   : run == 2 ? twoDigits(d.year() % 100)
                              : QString::number(d.year()).rightJustified(run, QLatin1Char('0'));
            break;
        case 'h': {
            const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
            out += run == 1 ? QString::number(h) : twoDigits(h);
            break;
        }
        case 'H':
            out += run == 1 ? QString::number(t.hour()) : twoDigits(t.hour());
            break;
        case 'm':
            out += run == 1 ? QString::number(t.minute()) : twoDigits(t.minute());
            break;
        case 's':
            out += run == 1 ? QString::number(t.second()) : twoDigits(t.second());
            break;
        case 'f':
        case 'F': {
            if (run > 7)
                throw unsupportedFormat(format);
            QString digits = QString::number(t.msec())
                                 .rightJustified(3, QLatin1Char('0'))
                                 .leftJustified(7, QLatin1Char('0'))
                                 .left(run);
            if (ch == QLatin1Char('F')) {
                while (digits.endsWith(QLatin1Char('0')))
                    digits.chop(1);
                if (digits.isEmpty() && out.endsWith(QLatin1Char('.')))
                    out.chop(1);
            }
            out += digits;
            break;
        }
        case 't': {
            const QString &designator = t.hour() < 12 ? c.am : c.pm;
            out += run == 1 ? designator.left(1) : designator;
            break;
        }
        case '\'':
        case '"': {
            const qsizetype end = format.indexOf(ch, i + 1);
            if (end < 0)
                throw unsupportedFormat(format);
            out += format.mid(i + 1, end - i - 1);
            i = int(end) + 1;
            continue;
        }
        case '\\':
            if (i + 1 < format.size())
                out += format[i + 1];
            i += 2;
            continue;
        case '%':
            i += 1;
            continue;
        case 'g':
        case 'z':
        case 'K':
            throw unsupportedFormat(format);
        default:
            out += QString(run, ch); // ':' and '/' are the same in both cultures
            break;
        }
        i += run;
    }
    return out;
}

} // namespace

QString formatNumberPattern(const QString &value, const QString &format, const QString &culture, bool *ok)
{
    const Culture &c = cultureOf(culture);
    *ok = true;
    Number n = parseNumber(value);
    const bool integer = !value.contains(QLatin1Char('.'));
    // standard formats: a letter and at most two digits of precision
    bool standard = !format.isEmpty() && format[0].isLetter() && format.size() <= 3;
    for (int i = 1; standard && i < format.size(); ++i)
        standard = format[i].isDigit();
    if (standard) {
        const int precision = format.size() > 1 ? format.mid(1).toInt() : -1;
        const QChar f = format[0].toUpper();
        {
            switch (f.unicode()) {
            case 'N':
            case 'F': {
                const int p = precision < 0 ? 2 : precision;
                n.roundTo(p);
                const QString body = fixedText(n, p, c, f == QLatin1Char('N'));
                return n.negative && !n.isZero() ? QLatin1Char('-') + body : body;
            }
            case 'C': {
                const int p = precision < 0 ? 2 : precision;
                n.roundTo(p);
                const QString body = fixedText(n, p, c, true);
                QString pattern = n.negative && !n.isZero() ? c.currencyNegative : c.currencyPositive;
                return pattern.replace(QLatin1Char('n'), body);
            }
            case 'D': {
                if (!integer) {
                    *ok = false;
                    return QString();
                }
                const QString digits = (n.whole.isEmpty() ? QStringLiteral("0") : n.whole)
                                           .rightJustified(std::max(precision, 1), QLatin1Char('0'));
                return n.negative && !n.isZero() ? QLatin1Char('-') + digits : digits;
            }
            case 'X': {
                if (!integer) {
                    *ok = false;
                    return QString();
                }
                if (n.negative)
                    throw unsupportedFormat(format);
                QString hex = QString::number(n.whole.isEmpty() ? 0 : n.whole.toULongLong(), 16)
                                  .rightJustified(std::max(precision, 1), QLatin1Char('0'));
                return format[0] == QLatin1Char('X') ? hex.toUpper() : hex;
            }
            case 'P':
            case 'E':
            case 'G':
            case 'R':
                throw unsupportedFormat(format);
            default:
                *ok = false; // not a format of the server's either
                return QString();
            }
        }
    }
    const QStringList parts = sections(format);
    if (parts.size() > 3)
        throw unsupportedFormat(format);
    if (parts.size() == 1)
        return customNumber(n, parts[0], true, c);
    if (n.isZero() && parts.size() == 3 && !parts[2].isEmpty())
        return customNumber(n, parts[2], false, c);
    if (n.negative && !parts[1].isEmpty()) {
        n.negative = false;
        return customNumber(n, parts[1], false, c);
    }
    return customNumber(n, parts[0], true, c);
}

QString formatDateTimePattern(const QDateTime &dt, const QString &format, const QString &culture, bool *ok)
{
    const Culture &c = cultureOf(culture);
    *ok = true;
    if (format.size() == 1) {
        switch (format[0].unicode()) {
        case 'd':
            return customDate(dt, c.shortDate, c);
        case 'D':
            return customDate(dt, c.longDate, c);
        case 't':
            return customDate(dt, c.shortTime, c);
        case 'T':
            return customDate(dt, c.longTime, c);
        case 'f':
            return customDate(dt, c.longDate + QLatin1Char(' ') + c.shortTime, c);
        case 'F':
            return customDate(dt, c.longDate + QLatin1Char(' ') + c.longTime, c);
        case 'g':
            return customDate(dt, c.shortDate + QLatin1Char(' ') + c.shortTime, c);
        case 'G':
            return customDate(dt, c.shortDate + QLatin1Char(' ') + c.longTime, c);
        case 's':
            return customDate(dt, QStringLiteral("yyyy'-'MM'-'dd'T'HH':'mm':'ss"), c);
        case 'u':
            return customDate(dt, QStringLiteral("yyyy'-'MM'-'dd HH':'mm':'ss'Z'"), c);
        case 'M':
        case 'm':
        case 'Y':
        case 'y':
        case 'O':
        case 'o':
        case 'R':
        case 'r':
        case 'U':
            throw unsupportedFormat(format);
        default:
            *ok = false;
            return QString();
        }
    }
    return customDate(dt, format, c);
}

} // namespace tsql
