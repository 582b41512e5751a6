/*
 * Implements Money's fixed-point arithmetic on a signed 64-bit count of units of 1/Scale. Each
 * operation computes in __int128 so the intermediate cannot overflow, and rounds half away from
 * zero wherever a division drops digits. The result passes through checked, which raises the
 * Exception once it leaves the 64-bit range. Parsing reports failure through tryFromString's
 * return value, and fromString turns that failure into an exception.
 */
#include "Money.h"

#include "Excecoes.h"

#include <limits>

namespace {

// powers[k] is 10 to the k; indexed by Decimals - decimals it gives the unit of the last kept
// digit.
constexpr std::int64_t powers[] = {1, 10, 100, 1000, 10000};

[[noreturn]] void overflow()
{
    throw Exception(QStringLiteral("Estouro aritmético ao calcular valor monetário."));
}

std::int64_t checked(__int128 value)
{
    if (value > std::numeric_limits<std::int64_t>::max() || value < std::numeric_limits<std::int64_t>::min())
        overflow();
    return static_cast<std::int64_t>(value);
}

// Divides rounding half away from zero.
__int128 divideRounded(__int128 numerator, __int128 denominator)
{
    // Division truncates toward zero, and a remainder of at least half moves the quotient away
    // from zero: 7/2 gives 4, -7/2 gives -4.
    __int128 quotient = numerator / denominator;
    __int128 remainder = numerator % denominator;
    if (remainder < 0)
        remainder = -remainder;
    const __int128 absDen = denominator < 0 ? -denominator : denominator;
    if (remainder * 2 >= absDen)
        quotient += ((numerator < 0) != (denominator < 0)) ? -1 : 1;
    return quotient;
}

void checkDecimals(int decimals)
{
    if (decimals < 0 || decimals > Money::Decimals)
        throw Exception(QStringLiteral("Número de casas decimais inválido: %1.").arg(decimals));
}

} // namespace

Money Money::fromInt(std::int64_t units)
{
    return Money(checked(static_cast<__int128>(units) * Scale));
}

bool Money::tryFromString(const QString &text, Money *out)
{
    const QString s = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    __int128 whole = 0;
    int digits = 0;
    for (; i < s.size() && s[i].isDigit(); ++i, ++digits) {
        whole = whole * 10 + s[i].digitValue();
        // Stops as soon as the whole part leaves the 64-bit range, so long digit strings end
        // early.
        if (whole > std::numeric_limits<std::int64_t>::max())
            return false;
    }
    __int128 fraction = 0;
    int fractionDigits = 0;
    // Either '.' or ',' is the decimal separator; digits beyond Decimals are read but ignored, so
    // the value is truncated there.
    if (i < s.size() && (s[i] == QLatin1Char('.') || s[i] == QLatin1Char(','))) {
        ++i;
        for (; i < s.size() && s[i].isDigit(); ++i, ++digits) {
            if (fractionDigits < Decimals) {
                fraction = fraction * 10 + s[i].digitValue();
                ++fractionDigits;
            }
        }
    }
    // Trailing text or no digit at all, as in "-" or ".", fails.
    if (i != s.size() || digits == 0)
        return false;
    while (fractionDigits < Decimals) {
        fraction *= 10;
        ++fractionDigits;
    }
    __int128 value = whole * Scale + fraction;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int64_t>::max() || value < std::numeric_limits<std::int64_t>::min())
        return false;
    if (out)
        *out = Money(static_cast<std::int64_t>(value));
    return true;
}

Money Money::fromString(const QString &text)
{
    Money value;
    if (!tryFromString(text, &value))
        throw Exception(QStringLiteral("'%1' não é um valor válido.").arg(text));
    return value;
}

Money Money::fromDouble(double value)
{
    const double scaled = value * Scale;
    // The negated test also catches NaN; the bounds stay inside the 64-bit range so the cast is
    // defined.
    if (!(scaled < 9.2e18 && scaled > -9.2e18))
        overflow();
    // Adding or subtracting 0.5 before the truncating cast rounds half away from zero.
    return Money(static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5));
}

QString Money::toString(int decimals) const
{
    checkDecimals(decimals);
    // The text is cut, not rounded, to the requested decimals.
    const Money cut = truncated(decimals);
    const bool negative = cut.m_scaled < 0;
    // Work in unsigned to survive the most negative value.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cut.m_scaled)
                                             : static_cast<std::uint64_t>(cut.m_scaled);
    QString result = QString::number(magnitude / Scale);
    if (decimals > 0) {
        // Drops the unwanted stored decimals and left-pads, so a fraction of 5 at two digits
        // prints "05".
        const std::uint64_t fraction = (magnitude % Scale) / powers[Decimals - decimals];
        result += QLatin1Char('.') + QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
    }
    return negative ? QLatin1Char('-') + result : result;
}

Money Money::truncated(int decimals) const
{
    checkDecimals(decimals);
    const std::int64_t unit = powers[Decimals - decimals];
    // Integer division truncates toward zero, so negative values also move toward zero.
    return Money(m_scaled / unit * unit);
}

Money Money::rounded(int decimals) const
{
    checkDecimals(decimals);
    const std::int64_t unit = powers[Decimals - decimals];
    // Rounding up can pass the 64-bit limit, hence the check.
    return Money(checked(divideRounded(m_scaled, unit) * unit));
}

Money Money::abs() const
{
    // Uses the checked negation, so the most negative value raises an error.
    return m_scaled < 0 ? -*this : *this;
}

Money Money::operator+(Money other) const
{
    return Money(checked(static_cast<__int128>(m_scaled) + other.m_scaled));
}

Money Money::operator-(Money other) const
{
    return Money(checked(static_cast<__int128>(m_scaled) - other.m_scaled));
}

Money Money::operator-() const
{
    return Money(checked(-static_cast<__int128>(m_scaled)));
}

Money Money::operator*(Money other) const
{
    // The product carries Scale twice; one rounded division by Scale brings it back.
    return Money(checked(divideRounded(static_cast<__int128>(m_scaled) * other.m_scaled, Scale)));
}

Money Money::operator*(std::int64_t factor) const
{
    return Money(checked(static_cast<__int128>(m_scaled) * factor));
}

Money Money::operator/(Money other) const
{
    if (other.m_scaled == 0)
        throw Exception(QStringLiteral("Divisão por zero."));
    // The dividend is scaled up first so the quotient keeps Scale.
    return Money(checked(divideRounded(static_cast<__int128>(m_scaled) * Scale, other.m_scaled)));
}
