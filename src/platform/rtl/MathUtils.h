#pragma once

#include <QtGlobal>

// Rounding as the original runtime did it.

// To the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
qint64 Round(double value);
// To the power of ten 10^digit (digit -2 = hundredths), halves to even: Round(value / 10^d) * 10^d.
double RoundTo(double value, int digit);
// To the power of ten 10^digit, halves away from zero (1.235 -> 1.24 is decided on the binary
// value, as the original did: value / 10^d ± 0.5, truncated).
double SimpleRoundTo(double value, int digit = -2);
qint64 Trunc(double value); // towards zero
double Frac(double value);  // value - Trunc(value), with the sign of value
double Int(double value);   // integer part as a double
