#pragma once

#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QtGlobal>

#include <compare>

// Fixed-point value with four decimal places: a signed 64-bit count of ten-thousandths
// (±922337203685477.5807), the runtime's currency type. Sums and differences are exact;
// products and quotients are rounded to the fourth place, halves to the even neighbour, as the
// runtime's conversion from floating point does.
//
// A double or an integer converts implicitly (a double is rounded to four places, halves to
// even); the way back to double is explicit (ToDouble), so a fixed-point value never drifts
// into floating point unnoticed. Mixed with a double, a product or quotient is a double, as in
// the runtime; assigning it back rounds it once.
class Currency
{
public:
    static constexpr qint64 Escala = 10000;

    constexpr Currency() = default;
    constexpr Currency(int valor) : raw_(qint64(valor) * Escala) {}
    constexpr Currency(qint64 valor) : raw_(valor * Escala) {}
    // Raises EConvertError "'<valor>' is not a valid currency value" for NaN, infinities and
    // values outside the range.
    Currency(double valor);

    // The value from its count of ten-thousandths (12345 is 1.2345).
    static constexpr Currency FromRaw(qint64 raw)
    {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    constexpr qint64 Raw() const { return raw_; }

    double ToDouble() const;
    explicit operator double() const { return ToDouble(); }

    // Invariant text: point as the decimal separator, no grouping, trailing zeros of the
    // decimals dropped ("1234.5678", "1234.5", "-0.0001", "0").
    QString ToString() const;
    // Parses the invariant text (optional sign, digits, optional point and decimals); places
    // beyond the fourth are rounded, halves to even. False for anything else.
    static bool TryParse(const QString &texto, Currency &valor);
    // As TryParse; raises EConvertError "'<texto>' is not a valid currency value".
    static Currency Parse(const QString &texto);

    constexpr auto operator<=>(const Currency &) const = default;
    constexpr bool operator==(const Currency &) const = default;

    constexpr Currency operator-() const { return FromRaw(-raw_); }
    constexpr Currency operator+() const { return *this; }
    // A result outside the range raises EInvalidOp.
    Currency &operator+=(Currency outro);
    Currency &operator-=(Currency outro);
    Currency &operator*=(Currency outro);
    Currency &operator/=(Currency outro);

    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, Currency b) { return a *= b; }
    // Raises EZeroDivide for a zero divisor.
    friend Currency operator/(Currency a, Currency b) { return a /= b; }

    friend Currency operator*(Currency a, int b) { return a *= Currency(b); }
    friend Currency operator*(int a, Currency b) { return b *= Currency(a); }
    friend double operator*(Currency a, double b) { return a.ToDouble() * b; }
    friend double operator*(double a, Currency b) { return a * b.ToDouble(); }
    friend double operator/(Currency a, double b) { return a.ToDouble() / b; }

private:
    qint64 raw_ = 0;
};

// Division of a value by zero ("Floating point division by zero").
ORV_DECLARE_EXCEPTION(EZeroDivide, Exception)
// A result outside the range of its type ("Invalid floating point operation").
ORV_DECLARE_EXCEPTION(EInvalidOp, Exception)
