#pragma once
// Money and quantities on the client: a fixed-point value with four decimals (the amount times 10 000
// in a 64-bit integer). Sums and comparisons are exact; overflow raises instead of wrapping.

#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>

class Money
{
public:
    static constexpr int Decimals = 4;
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;

    // From the scaled integer (amount × 10 000).
    static constexpr Money fromScaled(std::int64_t scaled) { return Money(scaled); }
    static Money fromInt(std::int64_t units);
    // Exact decimal text: optional sign, digits, '.' or ',' as decimal separator, no thousands
    // separators ("-1234.5", "0,10"). Digits past the fourth decimal are cut. Throws Exception on
    // anything else.
    static Money fromString(const QString &text);
    static bool tryFromString(const QString &text, Money *out);
    // Rounded to the nearest ten-thousandth; for values that arrive as floating point only.
    static Money fromDouble(double value);

    constexpr std::int64_t scaled() const { return m_scaled; }
    double toDouble() const { return static_cast<double>(m_scaled) / Scale; }
    // Plain decimal text with '.' and exactly `decimals` places (0..4), cut not rounded: "1234.50".
    QString toString(int decimals = 2) const;

    // Cut (towards zero) or rounded (half away from zero) to `decimals` places (0..4).
    Money truncated(int decimals) const;
    Money rounded(int decimals) const;

    bool isZero() const { return m_scaled == 0; }
    bool isNegative() const { return m_scaled < 0; }
    Money abs() const;

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }
    // Product of two fixed-point values (amount × quantity), rounded half away from zero to four places.
    Money operator*(Money other) const;
    Money operator*(std::int64_t factor) const;
    // Quotient rounded half away from zero to four places; throws on division by zero.
    Money operator/(Money other) const;

    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(std::int64_t scaled) : m_scaled(scaled) {}
    std::int64_t m_scaled = 0;
};

Q_DECLARE_METATYPE(Money)
