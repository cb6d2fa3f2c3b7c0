/*
 * Pins two rounding rules that differ only on exact halves: Round and RoundTo go to the even
 * neighbour, SimpleRoundTo goes away from zero. Truncation and the split into whole and fractional
 * parts are checked as well, with negative values included.
 */
#include "platform/rtl/MathUtils.h"

#include <gtest/gtest.h>

TEST(Rounding, RoundHalvesToEven)
{
    // 1e15 + 0.5 is still exact in a double, so it is a true tie and goes down to the even 1e15.
    const struct
    {
        double value;
        qint64 expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0},
                 {1.5, 2}, {2.4, 2}, {2.6, 3},   {-2.6, -3}, {1e15 + 0.5, 1000000000000000}};
    for (const auto &c : cases)
        EXPECT_EQ(Round(c.value), c.expected) << c.value;
}

TEST(Rounding, RoundToAndSimpleRoundTo)
{
    const struct
    {
        double value;
        // The digit is a power of ten: 3 rounds to thousands and -2 to hundredths. 12500 with
        // digit 3 is a tie, giving 12000 or 13000 by rule.
        int digit;
        double roundTo;       // halves to even
        double simpleRoundTo; // halves away from zero
    } cases[] = {
        {2.5, 0, 2, 3},
        {3.5, 0, 4, 4},
        {-2.5, 0, -2, -3},
        {-1.4, 0, -1, -1},
        {12500, 3, 12000, 13000},
        {1234567, 3, 1235000, 1235000},
        {1.2345, -2, 1.23, 1.23},
        {1234.5678, -2, 1234.57, 1234.57},
        {0.125, -2, 0.12, 0.13},
        {-0.125, -2, -0.12, -0.13},
        {1.23456, -4, 1.2346, 1.2346},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(RoundTo(c.value, c.digit), c.roundTo) << c.value << " " << c.digit;
        EXPECT_DOUBLE_EQ(SimpleRoundTo(c.value, c.digit), c.simpleRoundTo)
            << c.value << " " << c.digit;
    }
    EXPECT_DOUBLE_EQ(SimpleRoundTo(10.585), 10.59); // two decimals by default
    // the half is judged on the binary value: 10.555 is stored as 10.55499999…
    EXPECT_DOUBLE_EQ(SimpleRoundTo(10.555), 10.55);
}

TEST(Rounding, TruncAndFrac)
{
    EXPECT_EQ(Trunc(2.7), 2);
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_DOUBLE_EQ(Frac(2.75), 0.75);
    // The fraction keeps the sign of the value, so Int and Frac add up to it again: -2.0 + -0.75 =
    // -2.75.
    EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
    EXPECT_DOUBLE_EQ(Int(-2.75), -2.0);
}
