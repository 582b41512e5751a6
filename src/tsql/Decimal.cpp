#include "tsql/Engine.h"
#include "tsql/Runtime.h"

#include <cmath>

namespace tsql {

QString Decimal::toString() const
{
    const bool negative = units < 0;
    // Work on the magnitude as unsigned so INT64_MIN prints too.
    quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

Decimal Decimal::fromString(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    __int128 value = 0;
    int scale = 0;
    bool seenDigit = false;
    bool seenPoint = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            value = value * 10 + (c.unicode() - '0');
            if (seenPoint)
                ++scale;
            if (value > (__int128(1) << 62) * 2) {
                if (ok)
                    *ok = false;
                return {};
            }
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
        } else {
            if (ok)
                *ok = false;
            return {};
        }
    }
    if (!seenDigit || scale > 18) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    return Decimal(qint64(negative ? -value : value), scale);
}

Decimal Decimal::rescaled(int newScale, bool *ok) const
{
    if (ok)
        *ok = true;
    if (newScale == scale)
        return *this;
    if (newScale < 0 || newScale > 18) {
        if (ok)
            *ok = false;
        return *this;
    }
    if (newScale > scale) {
        const __int128 v = __int128(units) * pow10(newScale - scale);
        if (v > INT64_MAX || v < INT64_MIN) {
            if (ok)
                *ok = false;
            return *this;
        }
        return Decimal(qint64(v), newScale);
    }
    const qint64 div = pow10(scale - newScale);
    qint64 q = units / div;
    const qint64 r = units % div;
    if (r * 2 >= div)
        ++q;
    else if (r * 2 <= -div)
        --q;
    return Decimal(q, newScale);
}

double Decimal::toDouble() const
{
    return double(units) / std::pow(10.0, scale);
}

bool operator==(const Decimal &a, const Decimal &b)
{
    if (a.scale == b.scale)
        return a.units == b.units;
    const int s = std::max(a.scale, b.scale);
    return __int128(a.units) * pow10(s - a.scale) == __int128(b.units) * pow10(s - b.scale);
}

} // namespace tsql
