/*
 * Pins which texts the parsers accept and the exact message each refusal carries. Each parser is
 * given a table of good texts with their values, and most also get a list of bad ones that must
 * raise EConvertError quoting the text as it was passed. The variants ending in Def are checked to
 * return the caller's default where the plain ones raise. Numbers use a decimal comma and dates
 * put the day first.
 */
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/RtlTestHelpers.h"

TEST(StrToInt, AcceptsWhatTheOriginalAccepted)
{
    // A leading blank is accepted, but a trailing one is not, as "42 " in the list of failures
    // shows. Both "$" and "0x" introduce hexadecimal. The two ends of the 32-bit range are valid.
    const struct
    {
        const char *text;
        qint64 expected;
    } good[] = {{"42", 42},
                {" 42", 42},
                {"-7", -7},
                {"+7", 7},
                {"$FF", 255},
                {"0x10", 16},
                {"2147483647", 2147483647},
                {"-2147483648", -2147483648LL}};
    for (const auto &c : good)
        EXPECT_EQ(StrToInt(QString::fromLatin1(c.text)), c.expected) << c.text;

    // 2147483648 is one above the 32-bit maximum and must raise instead of wrapping to a negative
    // number. Blanks are kept in the message, so the quoted text is the untrimmed input.
    for (const char *text : {"", " ", "42 ", "4,2", "4.2", "abc", "12a", "2147483648", "-"}) {
        EXPECT_TRUE(RaisesWith<EConvertError>(
            [&] { StrToInt(QString::fromLatin1(text)); },
            QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(text))))
            << text;
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(text), -1), -1) << text;
    }
}

TEST(StrToInt, SixtyFourBitRange)
{
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), Q_INT64_C(9223372036854775807));
    // The minimum comes from numeric_limits because 9223372036854775808 does not fit a signed
    // 64-bit literal before the minus is applied.
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")),
              std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9223372036854775808"), 0), 0);
    // This value is beyond 32 bits, so it would fail if the 64-bit parser went through StrToInt.
    EXPECT_EQ(StrToInt64(QStringLiteral("3000000000")), Q_INT64_C(3000000000));
}

TEST(StrToFloat, DecimalCommaOnly)
{
    // Blanks are allowed on both sides here, unlike in StrToInt. The integer part may be left out,
    // so ",5" is 0.5.
    const struct
    {
        const char *text;
        double expected;
    } good[] = {{"1,5", 1.5},  {" -2,25 ", -2.25}, {"10", 10}, {",5", 0.5},
                {"1E3", 1000}, {"1,5e-2", 0.015},  {"+3", 3},  {"0,1", 0.1}};
    for (const auto &c : good)
        EXPECT_DOUBLE_EQ(StrToFloat(QString::fromLatin1(c.text)), c.expected) << c.text;

    // Thousand separators are refused, so "1.234,56", as FormatFloat writes it, cannot be read
    // back directly. "1E999" is beyond the range of a double and raises instead of giving
    // infinity.
    for (const char *text : {"1.5", "1.234,56", "", "abc", "1,5x", "1e", "1E999", ","}) {
        EXPECT_TRUE(RaisesWith<EConvertError>(
            [&] { StrToFloat(QString::fromLatin1(text)); },
            QStringLiteral("'%1' is not a valid floating point value").arg(QLatin1String(text))))
            << text;
    }
    EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("x"), 7.5), 7.5);
}

TEST(StrToDate, DayMonthYear)
{
    // A date without a year takes the current one, so the expected value has to be worked out at
    // run time.
    const int year = QDate::currentDate().year();
    // The day comes first: "1/2/2024" is 1 February. The two-digit year in "01/02/03" is read as
    // 2003.
    const struct
    {
        const char *text;
        QDate expected;
    } good[] = {{"25/12/2023", QDate(2023, 12, 25)}, {"1/2/2024", QDate(2024, 2, 1)},
                {"29/02/2024", QDate(2024, 2, 29)},  {" 01/01/1500 ", QDate(1500, 1, 1)},
                {"01/02/03", QDate(2003, 2, 1)},     {"25/12", QDate(year, 12, 25)}};
    for (const auto &c : good)
        EXPECT_EQ(StrToDate(QString::fromLatin1(c.text)), c.expected) << c.text;

    // A date followed by a time is refused even though its date part is valid; StrToDateTime is
    // the one that takes both. Days a month does not have are errors and are not rolled forward.
    for (const char *text : {"29/02/2023", "31/04/2024", "2024-01-01", "", "25/12/2023 10:00",
                             "00/01/2024", "1/13/2024"}) {
        EXPECT_TRUE(RaisesWith<EConvertError>(
            [&] { StrToDate(QString::fromLatin1(text)); },
            QStringLiteral("'%1' is not a valid date").arg(QLatin1String(text))))
            << text;
    }
    EXPECT_EQ(StrToDateDef(QStringLiteral("x"), QDate(2000, 1, 1)), QDate(2000, 1, 1));
}

TEST(StrToTime, HoursMinutesSeconds)
{
    // With AM and PM, 12 counts as hour zero of its half, so "12:15 AM" is 00:15. A lone number is
    // an hour. Milliseconds follow a point, not the comma used in decimal numbers.
    const struct
    {
        const char *text;
        QTime expected;
    } good[] = {{"10:30", QTime(10, 30)},
                {"23:59:59", QTime(23, 59, 59)},
                {"7:05:03.250", QTime(7, 5, 3, 250)},
                {"02:00 PM", QTime(14, 0)},
                {"12:15 AM", QTime(0, 15)},
                {"10", QTime(10, 0)}};
    for (const auto &c : good)
        EXPECT_EQ(StrToTime(QString::fromLatin1(c.text)), c.expected) << c.text;

    // "13:00 PM" is refused because an hour above 12 contradicts the 12-hour marker.
    for (const char *text : {"25:00", "10:60", "10:30:61", "", "10h30", "13:00 PM"}) {
        EXPECT_TRUE(RaisesWith<EConvertError>(
            [&] { StrToTime(QString::fromLatin1(text)); },
            QStringLiteral("'%1' is not a valid time").arg(QLatin1String(text))))
            << text;
    }
}

TEST(StrToDateTime, DateTimeOrEither)
{
    EXPECT_EQ(StrToDateTime(QStringLiteral("25/12/2023 10:30:15")),
              MakeDateTime(QDate(2023, 12, 25), QTime(10, 30, 15)));
    // Either half may be missing: a date alone means midnight, and a time alone is placed on the
    // day given by DataZero().
    EXPECT_EQ(StrToDateTime(QStringLiteral("25/12/2023")), MakeDateTime(QDate(2023, 12, 25)));
    EXPECT_EQ(StrToDateTime(QStringLiteral("10:30")), MakeDateTime(DataZero(), QTime(10, 30)));
    EXPECT_EQ(StrToDateTime(QStringLiteral("01/01/1500 00:00:00")), DataNula());
    // The UTC mark must match the one on other naive values, or comparing them would depend on the
    // local zone.
    EXPECT_EQ(StrToDateTime(QStringLiteral("25/12/2023 10:30")).timeSpec(), Qt::UTC);
    EXPECT_TRUE(
        RaisesWith<EConvertError>([] { StrToDateTime(QStringLiteral("25/12/2023 x")); },
                                  QStringLiteral("'25/12/2023 x' is not a valid date and time")));
    // Empty text counts as unreadable, so the default is returned.
    EXPECT_EQ(StrToDateTimeDef(QString(), DataNula()), DataNula());
}
