#include "platform/rtl/MathUtils.h"

#include <cmath>

// The original computed these in 80-bit extended precision; long double is the same format on
// x86-64, so the borderline halves land where they landed there.

namespace {
long double PowerOfTen(int digit)
{
    long double p = 1.0L;
    for (int i = 0; i < (digit < 0 ? -digit : digit); ++i)
        p *= 10.0L;
    return digit < 0 ? 1.0L / p : p;
}
} // namespace

qint64 Round(double value)
{
    return qint64(std::llrint(value)); // default rounding mode: halves to even
}

double RoundTo(double value, int digit)
{
    const long double factor = PowerOfTen(digit);
    return double(std::nearbyintl(value / factor) * factor);
}

double SimpleRoundTo(double value, int digit)
{
    const long double factor = PowerOfTen(digit);
    const long double scaled = value / factor;
    const long double rounded = value < 0 ? std::truncl(scaled - 0.5L) : std::truncl(scaled + 0.5L);
    return double(rounded * factor);
}

qint64 Trunc(double value)
{
    return qint64(std::trunc(value));
}

double Frac(double value)
{
    return value - std::trunc(value);
}

double Int(double value)
{
    return std::trunc(value);
}
