#include "db/DisplayFormat.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace db {

namespace {

// Splits a format at ";" outside quotes.
QStringList sections(const QString &format)
{
    QStringList out;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

bool isPattern(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// Formats the absolute value with one section.
QString formatSection(const QString &section, Money absValue)
{
    QString prefix;
    QString suffix;
    QString pattern;
    bool inPattern = false;
    bool patternDone = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (patternDone || inPattern ? suffix : prefix) += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (inPattern) {
                inPattern = false;
                patternDone = true;
            }
            quote = c;
            continue;
        }
        if (!patternDone && isPattern(c)) {
            inPattern = true;
            pattern += c;
            continue;
        }
        if (inPattern) {
            inPattern = false;
            patternDone = true;
        }
        (patternDone ? suffix : prefix) += c;
    }
    if (pattern.isEmpty())
        return prefix + suffix;
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString decPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));
    const int maxDec = static_cast<int>(decPart.count(QLatin1Char('0')) + decPart.count(QLatin1Char('#')));
    const int minDec = static_cast<int>(decPart.count(QLatin1Char('0')));
    const int decimals = qMin(maxDec, Money::Decimals);
    const Money rounded = absValue.rounded(decimals);
    QString digits = rounded.toString(Money::Decimals); // "1234.5000"
    const int point = digits.indexOf(QLatin1Char('.'));
    QString whole = digits.left(point);
    QString frac = digits.mid(point + 1).left(decimals);
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (thousands) {
        for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char('.'));
    }
    QString number = whole;
    if (!frac.isEmpty())
        number += QLatin1Char(',') + frac;
    if (number.isEmpty())
        number = QStringLiteral("0");
    return prefix + number + suffix;
}

} // namespace

QString formatMoney(const QString &format, Money value)
{
    if (format.isEmpty())
        return QLocale(QLocale::Portuguese, QLocale::Brazil)
            .toString(value.toDouble(), 'f', value.scaled() % Money::Scale == 0 ? 0 : -1);
    const QStringList parts = sections(format);
    if (value.isZero() && parts.size() >= 3 && !parts[2].isEmpty())
        return formatSection(parts[2], value);
    if (value.isNegative()) {
        if (parts.size() >= 2 && !parts[1].isEmpty())
            return formatSection(parts[1], value.abs());
        const QString text = formatSection(parts[0], value.abs());
        // A value that rounds to zero shows no sign.
        static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
        return text.contains(nonZero) ? QLatin1Char('-') + text : text;
    }
    return formatSection(parts[0], value);
}

QString formatNumber(const QString &format, double value)
{
    if (std::isnan(value) || std::isinf(value) || std::fabs(value) > 9.0e14)
        return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'g', 15);
    return formatMoney(format, Money::fromDouble(value));
}

QString formatDateTime(const QString &format, const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QString out;
    const QString f = format;
    const int n = static_cast<int>(f.size());
    bool afterHour = false;
    auto run = [&](int i, QChar c) {
        int j = i;
        while (j < n && f[j].toLower() == c)
            ++j;
        return j - i;
    };
    for (int i = 0; i < n;) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = f.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end;
            out += f.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int len = run(i, lc);
        const QDate d = value.date();
        const QTime t = value.time();
        if (lc == QLatin1Char('d')) {
            if (len >= 4)
                out += br.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (len == 3)
                out += br.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += QString::number(d.day()).rightJustified(len, QLatin1Char('0'));
            afterHour = false;
        } else if (lc == QLatin1Char('m')) {
            if (afterHour && len <= 2)
                out += QString::number(t.minute()).rightJustified(len, QLatin1Char('0'));
            else if (len >= 4)
                out += br.monthName(d.month(), QLocale::LongFormat);
            else if (len == 3)
                out += br.monthName(d.month(), QLocale::ShortFormat);
            else
                out += QString::number(d.month()).rightJustified(len, QLatin1Char('0'));
            afterHour = false;
        } else if (lc == QLatin1Char('y')) {
            out += len <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                            : QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
        } else if (lc == QLatin1Char('h')) {
            out += QString::number(t.hour()).rightJustified(qMin(len, 2), QLatin1Char('0'));
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += QString::number(t.minute()).rightJustified(qMin(len, 2), QLatin1Char('0'));
        } else if (lc == QLatin1Char('s')) {
            out += QString::number(t.second()).rightJustified(qMin(len, 2), QLatin1Char('0'));
        } else if (lc == QLatin1Char('z')) {
            out += QString::number(t.msec()).rightJustified(len >= 3 ? 3 : 1, QLatin1Char('0'));
        } else {
            out += QString(len, c);
        }
        i += len;
    }
    return out;
}

} // namespace db
