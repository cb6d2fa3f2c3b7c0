/*
 * Pins the behaviour of a fixed-point money value held as a signed 64-bit count of
 * ten-thousandths, so 1234.5678 is raw 12345678. The cases start with conversion from double and
 * text, go on to rounding at the fifth place, and end with long sums, arithmetic and range errors.
 * Raw integers are compared where a slip of one unit matters, because a comparison of doubles
 * could blur it.
 */
#include "platform/rtl/Currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

TEST(Currency, DoubleRoundTripKeepsFourPlaces)
{
    // Exact equality is fair here: even 92233720368.5477 has 15 significant digits, which a double
    // can carry to four places and back.
    const double valores[] = {0.0,   0.0001,       -0.0001,    1234.5678,        -1234.5678,
                              0.1,   19.99,        99999.9999, 92233720368.5477, 100.0005,
                              2.675, -987654.3211, 0.3333};
    for (double v : valores) {
        const Currency c(v);
        EXPECT_EQ(c.ToDouble(), v) << v;
        EXPECT_EQ(Currency(c.ToDouble()), c) << v;
        EXPECT_EQ(Currency::Parse(c.ToString()), c) << v;
    }
}

TEST(Currency, FifthPlaceRoundsHalvesToEven)
{
    const struct
    {
        // Parse rounds on the written digits. "1.23455" is exactly half way between 12345 and
        // 12346 and goes to the even 12346, while "1.234451" is past the half above 12344 and must
        // rise to 12345.
        const char *texto;
        qint64 raw;
    } casos[] = {
        {"1.23455", 12346},   {"1.23445", 12344},   {"1.234451", 12345}, {"1.23446", 12345},
        {"-1.23455", -12346}, {"-1.23446", -12345}, {"0.00005", 0},      {"0.00015", 2},
        {"2.5", 25000},       {"7", 70000},         {"+3.1", 31000},     {"-0.0001", -1},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Currency::Parse(QString::fromLatin1(c.texto)).Raw(), c.raw) << c.texto;
    // From double: the binary value decides, halves of it to even.
    EXPECT_EQ(Currency(0.00005).Raw(), 1);   // stored a little above the half
    // 0.03125 is 1/32 and 0.09375 is 3/32, so a double holds both exactly and the tie is real.
    EXPECT_EQ(Currency(0.03125).Raw(), 312); // exact halves (312.5, 937.5) go to even
    EXPECT_EQ(Currency(0.09375).Raw(), 938);
    EXPECT_EQ(Currency(-0.03125).Raw(), -312);
}

TEST(Currency, TextIsInvariant)
{
    const struct
    {
        // INT64_MIN is included because its magnitude has no positive qint64, so writing it cannot
        // rely on negating the raw value.
        qint64 raw;
        const char *texto;
    } casos[] = {{12345678, "1234.5678"},
                 {12345000, "1234.5"},
                 {0, "0"},
                 {-1, "-0.0001"},
                 {-12340000, "-1234"},
                 {100, "0.01"},
                 {INT64_MIN, "-922337203685477.5808"}};
    for (const auto &c : casos)
        EXPECT_EQ(Currency::FromRaw(c.raw).ToString(), QString::fromLatin1(c.texto));

    // A comma, a leading blank and an exponent are refused, although StrToFloat takes all three.
    // The last text is 2^63, too large even before scaling by 10000.
    Currency v;
    for (const char *ruim :
         {"", "-", ".", "1,5", "1.2.3", " 1", "1e3", "abc", "9223372036854775808"})
        EXPECT_FALSE(Currency::TryParse(QString::fromLatin1(ruim), v)) << ruim;
    EXPECT_THROW(Currency::Parse(QStringLiteral("1,5")), EConvertError);
}

TEST(Currency, SumOf990ItemsHasNoDrift)
{
    // Every item is a value with four places given as a double; the reference is the exact sum
    // of the ten-thousandths, in integers.
    Currency total;
    qint64 referencia = 0;
    for (int i = 1; i <= 990; ++i) {
        // 7919 shares no factor with 100000, so the 990 amounts are all different.
        const qint64 raw = 1000 + (i * 7919) % 100000; // 0.1000 .. 10.0999
        const double valor = double(raw) / 10000;
        total += Currency(valor);
        referencia += raw;
    }
    EXPECT_EQ(total.Raw(), referencia);
    EXPECT_EQ(total.ToString(), Currency::FromRaw(referencia).ToString());

    Currency dezCentavos;
    // Each step adds 1000 units, and 990 of them make 990000, the raw form of 99.
    for (int i = 0; i < 990; ++i)
        dezCentavos += 0.1;
    EXPECT_EQ(dezCentavos, Currency(99));
}

TEST(Currency, ArithmeticAndComparison)
{
    const Currency a(12.3456), b(0.5);
    EXPECT_EQ(a + b, Currency(12.8456));
    EXPECT_EQ(a - b, Currency(11.8456));
    EXPECT_EQ(a * b, Currency(6.1728));
    // 10000/3 is 3333.33 units and 20000/3 is 6666.67, so the results are 3333 and 6667, mirrored
    // for the negative.
    EXPECT_EQ((Currency(1) / Currency(3)).Raw(), 3333);
    EXPECT_EQ((Currency(2) / Currency(3)).Raw(), 6667);
    EXPECT_EQ((Currency(-2) / Currency(3)).Raw(), -6667);
    EXPECT_EQ((Currency(0.0001) * Currency(0.5)).Raw(), 0); // 0.00005: half, to even
    EXPECT_EQ((Currency(0.0003) * Currency(0.5)).Raw(), 2); // 0.00015: half, to even
    EXPECT_EQ(a * 3, Currency(37.0368));
    EXPECT_DOUBLE_EQ(a * 0.5, 6.1728);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a > 12);
    EXPECT_TRUE(Currency() == 0);
    EXPECT_EQ(-a, Currency(-12.3456));

    EXPECT_THROW(a / Currency(), EZeroDivide);
    // Overflow must raise instead of wrapping. The limit is about 9.22e14, so 1e14 fits but its
    // product with 1e4 does not, while 1e16 already fails at construction with the conversion
    // error.
    EXPECT_THROW(Currency::FromRaw(INT64_MAX) + Currency::FromRaw(1), EInvalidOp);
    EXPECT_THROW(Currency(1e14) * Currency(1e4), EInvalidOp);
    EXPECT_THROW(Currency(1e16), EConvertError);
    EXPECT_THROW(Currency(std::nan("")), EConvertError);
}
