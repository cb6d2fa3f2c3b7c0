/*
 * Pins how numbers become text, through masks, the general form and printf-like directives. Most
 * of the checks run over tables that pair an input with the exact text expected under the shared
 * Brazilian settings, where a comma marks decimals and a point marks thousands. Other checks pass
 * their own settings and confirm that the shared ones stay as they were. The last group covers the
 * messages raised when a directive and its argument do not match.
 */
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/RtlTestHelpers.h"

namespace {

struct FloatCase
{
    const char *mask;
    double value;
    const char *expected;
};

// Works on a copy of the shared settings. Both separators have to change together: with only the
// decimal one replaced, the point would mark thousands and decimals at once.
FormatSettings DotSettings()
{
    FormatSettings fs = DefaultFormatSettings();
    fs.DecimalSeparator = QLatin1Char('.');
    fs.ThousandSeparator = QLatin1Char(',');
    return fs;
}

} // namespace

TEST(FormatFloat, MasksUnderBrazilianSettings)
{
    // In a mask the point and comma are fixed symbols, and the settings decide what is printed. A
    // comma in the integer part turns on grouping by three wherever it stands, so "#,#0.00" and
    // ",0.00" both give "1.234,50". Extra integer digits are never cut: "000" shows 12345 in full.
    // Sections are positive;negative;zero, and the zero one is chosen after rounding, so 0.001
    // under "0.00;-0.00;'zero'" prints "zero". An empty negative section falls back to the first
    // with a minus sign.
    const FloatCase cases[] = {
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 999.999, "1.000,00"},
        {"#,##0.00", 1234567890123.45, "1.234.567.890.123,45"},
        // halves go away from zero on the decimal value, not on its binary neighbour
        {"#,##0.00", 0.125, "0,13"},
        {"#,##0.00", -0.125, "-0,13"},
        {"#,##0.00", 1.005, "1,01"},
        {"#,##0.00", 2.675, "2,68"},
        {"#,##0.00", 0.1 + 0.2, "0,30"},
        {"#,##0.00", -0.001, "0,00"}, // no minus on a value shown as zero
        {"##,##0.00", 12345.6, "12.345,60"},
        {"#,#0.00", 1234.5, "1.234,50"},
        {",0.00", 1234.5, "1.234,50"},
        {"#,##0", 999999.5, "1.000.000"},
        {"#,##0.0000", 1234.56789, "1.234,5679"},
        {"#0.00", 5, "5,00"},
        {"0.00", -0.5, "-0,50"},
        {"00000000", 1234, "00001234"},
        {"000", 12345, "12345"},
        {"#0000", 12, "0012"},
        {"00", 7, "07"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"#", 0, ""},
        {"#.##", 0.5, ",5"},
        {"0.0#", 1.5, "1,5"},
        {"0.0#", 1.256, "1,26"},
        {"00-00", 1234, "12-34"},
        {"'R$ '#,##0.00", 10, "R$ 10,00"},
        {"R$ #,##0.00", -5, "-R$ 5,00"},
        {"#,##0.00 kg", 1, "1,00 kg"},
        {"\"Total: \"0", 3, "Total: 3"},
        {"0.00E+00", 1234.5, "1,23E+03"},
        {"0.00E+00", 0.00012, "1,20E-04"},
        {"#,##0.00;(#,##0.00)", -5, "(5,00)"},
        {"#,##0.00;(#,##0.00)", 5, "5,00"},
        {"0.00;-0.00;'zero'", 0, "zero"},
        {"0.00;-0.00;'zero'", 0.001, "zero"},
        {"0.00;;'zero'", -1, "-1,00"},
        {"", 1.5, "1,5"},
    };
    for (const FloatCase &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
            << "mask " << c.mask << " value " << c.value;
}

TEST(FormatFloat, SettingsPassedByTheCaller)
{
    // numbers written into SQL text: '.' as the decimal separator
    const FormatSettings dot = DotSettings();
    EXPECT_EQ(FormatFloat(QStringLiteral("#.0000"), 12.5, dot), QStringLiteral("12.5000"));
    // A # before the point prints no zero for a value below one, hence ".5000".
    EXPECT_EQ(FormatFloat(QStringLiteral("#.0000"), 0.5, dot), QStringLiteral(".5000"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, dot), QStringLiteral("1,234.50"));
    EXPECT_EQ(FloatToStr(1.5, dot), QStringLiteral("1.5"));
    // the shared settings are untouched
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1,5"));
}

TEST(FormatFloat, FormatCurrKeepsFourDecimalsFirst)
{
    EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(FormatCurr(QStringLiteral("0.0000"), 1.23456), QStringLiteral("1,2346"));
    // The value is first rounded to four places, 1.2346, and the two further places of the mask
    // are filled with zeros. FormatFloat would show 1,234568 here.
    EXPECT_EQ(FormatCurr(QStringLiteral("0.000000"), 1.23456789), QStringLiteral("1,234600"));
}

TEST(FloatToStr, GeneralFormWithFifteenDigits)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is slightly above 0.3 but prints
    // "0,3". Fifteen integer digits still print plainly, while 1e15 needs sixteen and switches to
    // the exponent form. On the small side the switch falls between 0.0001 and 0.00001.
    const struct
    {
        double value;
        const char *expected;
    } cases[] = {
        {0, "0"},
        {1.5, "1,5"},
        {-0.25, "-0,25"},
        {100, "100"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1,5E-7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.expected)) << c.value;
    // The fixed form pads to the requested decimals but adds no thousand separator.
    EXPECT_EQ(FloatToStrFixed(1234.5, 2), QStringLiteral("1234,50"));
}

TEST(Format, Directives)
{
    // The precision means something different for each directive: decimals for %f, minimum digits
    // for %d (-7 with .3 gives "-007", the sign not counted), and maximum length for %s. A * takes
    // the width from the argument list, so {5, 42} prints 42 in five columns. "%1:s" picks an
    // argument by its zero-based index. Null prints as nothing under %s.
    const struct
    {
        const char *format;
        QList<Variant> args;
        const char *expected;
    } cases[] = {
        {"%.2f", {3.14159}, "3,14"},
        {"%.2f", {1.005}, "1,01"},
        {"%f", {2}, "2,00"},
        {"%5d", {42}, "   42"},
        {"%-5d|", {42}, "42   |"},
        {"%.3d", {-7}, "-007"},
        {"%-10s|", {"abc"}, "abc       |"},
        {"%s e %s", {"a", 1.5}, "a e 1,5"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%n", {1234567.891}, "1.234.567,89"},
        {"%.0n", {1234567.5}, "1.234.568"},
        {"%m", {-1234.5}, "-R$ 1.234,50"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%*d", {5, 42}, "   42"},
        {"%s|", {Variant::Null()}, "|"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected))
            << c.format;
}

TEST(Format, BadDirectivesRaise)
{
    EXPECT_TRUE(RaisesWith<EConvertError>([] { Format(QStringLiteral("%d"), {"abc"}); },
                                          "Format '%d' invalid or incompatible with argument"));
    // A fractional number is refused by %d and not truncated, although %f accepts an integer.
    EXPECT_TRUE(RaisesWith<EConvertError>([] { Format(QStringLiteral("%d"), {1.5}); },
                                          "Format '%d' invalid or incompatible with argument"));
    // Running out of arguments has its own message, which quotes the whole format string and not
    // just the directive that failed.
    EXPECT_TRUE(RaisesWith<EConvertError>([] { Format(QStringLiteral("%s %s"), {"a"}); },
                                          "No argument for format '%s %s'"));
    EXPECT_TRUE(RaisesWith<EConvertError>([] { Format(QStringLiteral("%k"), {1}); },
                                          "Format '%k' invalid or incompatible with argument"));
}
