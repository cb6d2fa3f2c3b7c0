/*
 * Pins date formatting and calendar arithmetic against fixed dates, so that the results do not
 * depend on the day or the time zone of the machine. Expected values are built with MakeDateTime
 * and compared whole, which works because the date-times are naive values marked as UTC. The
 * groups cover text patterns, conversion to and from serial day numbers, month arithmetic,
 * calendar questions and the errors for impossible dates and times.
 */
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/RtlTestHelpers.h"

TEST(FormatDateTime, Patterns)
{
    // a Thursday
    const QDateTime dt = MakeDateTime(QDate(2026, 12, 10), QTime(14, 5, 9, 45));
    // Letters outside quotes are read as pattern codes: in "dd de mm" the d of "de" prints the day
    // again and the e is copied, giving "10 10e 12". An empty pattern gives the same text as "c".
    const struct
    {
        const char *pattern;
        const char *expected;
    } cases[] = {
        {"dd/mm/yyyy hh:nn:ss", "10/12/2026 14:05:09"},
        {"dd/mm/yyyy hh:mm:ss", "10/12/2026 14:05:09"}, // m after h means minutes
        {"d/m/yy", "10/12/26"},
        {"yyyy", "2026"},
        {"yyyymmdd", "20261210"},
        {"mmmm", "dezembro"},
        {"mmm", "dez"},
        {"ddd", "qui"},
        {"dddd", "quinta-feira"},
        {"ddddd", "10/12/2026"},
        {"hh:nn:ss.zzz", "14:05:09.045"},
        {"h:n:s", "14:5:9"},
        {"c", "10/12/2026 14:05:09"},
        {"t", "14:05"},
        {"tt", "14:05:09"},
        {"h:nn am/pm", "2:05 pm"},
        {"hh AMPM", "02 PM"},
        {"'São Paulo, 'dd' de 'mmmm 'de' yyyy", "São Paulo, 10 de dezembro de 2026"},
        {"'Campinas, 'dd' de 'mmmm 'de' yyyy 'às' hh:nn:ss",
         "Campinas, 10 de dezembro de 2026 às 14:05:09"},
        {"dd de mm", "10 10e 12"}, // unquoted letters keep their meaning
        {"\"dia\" d", "dia 10"},
        {"DD/MM/YYYY", "10/12/2026"},
        {"", "10/12/2026 14:05:09"},
    };
    // Patterns and results hold accented letters such as those in "São" and "às", so both must be
    // decoded as UTF-8.
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), dt), QString::fromUtf8(c.expected))
            << c.pattern;
    EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm"), QDate(2024, 3, 1)), QStringLiteral("março"));
}

TEST(FormatDateTime, NullDateAndMidnight)
{
    // The null date is midnight on 1 January 1500. An explicit pattern prints its zero time, while
    // DateTimeToStr drops the time at exactly midnight and shows it again from one second past.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), DataNula()),
              QStringLiteral("01/01/1500 00:00:00"));
    EXPECT_EQ(DateTimeToStr(DataNula()), QStringLiteral("01/01/1500"));
    EXPECT_EQ(DateTimeToStr(MakeDateTime(QDate(2024, 1, 2), QTime(0, 0, 1))),
              QStringLiteral("02/01/2024 00:00:01"));
    EXPECT_EQ(DateToStr(QDate(2024, 1, 2)), QStringLiteral("02/01/2024"));
    EXPECT_EQ(TimeToStr(QTime(8, 5)), QStringLiteral("08:05:00"));
}

TEST(DateUtils, NaiveValuesAndSerialNumbers)
{
    EXPECT_EQ(DataNula(), QDateTime(QDate(1500, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(Now().timeSpec(), Qt::UTC);
    // The clock reading is kept and only the zone mark changes: 07:08 local becomes 07:08 UTC with
    // no shift, whatever the machine's zone.
    EXPECT_EQ(NaiveDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8), Qt::LocalTime)),
              MakeDateTime(QDate(2024, 5, 6), QTime(7, 8)));

    // Serials count days from 30 December 1899. Before that day the time fraction still grows away
    // from zero: 29 December at 06:00 is day -1 with a quarter day, written -1.25 and not -0.75.
    const struct
    {
        QDateTime value;
        double serial;
    } cases[] = {
        {MakeDateTime(QDate(1899, 12, 30)), 0},
        {MakeDateTime(QDate(1899, 12, 31), QTime(12, 0)), 1.5},
        {MakeDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {MakeDateTime(QDate(2023, 3, 15), QTime(18, 0)), 45000.75},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(DateTimeToFloat(c.value), c.serial);
        EXPECT_EQ(FloatToDateTime(c.serial), c.value) << c.serial;
    }
    // The last millisecond of a day is the hard case for the fraction, since a small loss of
    // precision would give 998 ms or spill into the next day.
    const QDateTime withMs = MakeDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    EXPECT_EQ(FloatToDateTime(DateTimeToFloat(withMs)), withMs);
    // The null date has a large negative serial and must survive the trip too, because code
    // compares against it.
    EXPECT_EQ(FloatToDateTime(DateTimeToFloat(DataNula())), DataNula());
}

TEST(DateUtils, MonthArithmetic)
{
    // A day that the target month lacks is pulled back to its last day, so 31 January plus one
    // month is 29 February in 2024 and 28 in 2023. Minus 13 months from January 2024 crosses two
    // year ends and lands in December 2022.
    const struct
    {
        QDate from;
        int months;
        QDate expected;
    } cases[] = {
        {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)},
        {QDate(2023, 1, 31), 1, QDate(2023, 2, 28)},
        {QDate(2023, 12, 15), 1, QDate(2024, 1, 15)},
        {QDate(2024, 3, 31), -1, QDate(2024, 2, 29)},
        {QDate(2024, 1, 15), -13, QDate(2022, 12, 15)},
        {QDate(2024, 5, 31), 12, QDate(2025, 5, 31)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IncMonth(c.from, c.months), c.expected) << c.from.toString().toStdString();
    // With no count given, IncMonth moves one month, and the time of day is carried over
    // unchanged.
    EXPECT_EQ(IncMonth(MakeDateTime(QDate(2024, 1, 31), QTime(9, 30))),
              MakeDateTime(QDate(2024, 2, 29), QTime(9, 30)));
    EXPECT_EQ(IncDay(MakeDateTime(QDate(2024, 2, 28), QTime(9, 30)), 2),
              MakeDateTime(QDate(2024, 3, 1), QTime(9, 30)));

    const QDateTime feb = MakeDateTime(QDate(2024, 2, 10), QTime(8, 0));
    EXPECT_EQ(StartOfTheMonth(feb), MakeDateTime(QDate(2024, 2, 1)));
    // The end of the month is its last millisecond, so a range that includes both ends covers the
    // whole last day.
    EXPECT_EQ(EndOfTheMonth(feb), MakeDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
}

TEST(DateUtils, CalendarQuestions)
{
    // Days run from Sunday as 1 to Saturday as 7, unlike QDate::dayOfWeek(), where Monday is 1.
    EXPECT_EQ(DayOfWeek(QDate(2024, 6, 2)), 1); // Sunday
    EXPECT_EQ(DayOfWeek(QDate(2024, 6, 3)), 2);
    EXPECT_EQ(DayOfWeek(QDate(2024, 6, 8)), 7); // Saturday

    // 1500 is divisible by 100 but not by 400, so it is a common year under the Gregorian rule.
    // The rule is checked against DaysInMonth as well, so both must agree.
    for (const auto &[year, leap] :
         {std::pair{2024, true}, {2023, false}, {1900, false}, {2000, true}, {1500, false}}) {
        EXPECT_EQ(IsLeapYear(year), leap) << year;
        EXPECT_EQ(DaysInMonth(QDate(year, 2, 1)), leap ? 29 : 28) << year;
    }
    EXPECT_EQ(DaysInAMonth(2024, 4), 30);

    const QDateTime a = MakeDateTime(QDate(2024, 1, 1), QTime(10, 0));
    const QDateTime b = MakeDateTime(QDate(2024, 1, 3), QTime(9, 0));
    // Only full 24-hour spans count, so 47 hours make 1 day although the dates are two apart. The
    // order of the arguments does not matter.
    EXPECT_EQ(DaysBetween(a, b), 1); // 47 hours
    EXPECT_EQ(DaysBetween(b, a), 1);
    EXPECT_EQ(DaysBetween(QDate(2024, 3, 1), QDate(2024, 2, 1)), 29);

    int y, m, d;
    DecodeDate(QDate(2024, 7, 9), y, m, d);
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({2024, 7, 9}));
    EXPECT_EQ(YearOf(DataNula()), 1500);
    EXPECT_EQ(MonthOf(QDate(2024, 7, 9)), 7);
    EXPECT_EQ(DayOf(QDate(2024, 7, 9)), 9);
}

TEST(DateUtils, EncodeRejectsImpossibleValues)
{
    EXPECT_EQ(EncodeDate(2024, 2, 29), QDate(2024, 2, 29));
    // Impossible days are refused and not rolled into the next month. Years 0 and 10000 are
    // refused as well.
    const int bad[][3] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                          {2024, 4, 31}, {0, 1, 1},     {10000, 1, 1}};
    for (const auto &ymd : bad)
        EXPECT_TRUE(RaisesWith<EConvertError>([&] { EncodeDate(ymd[0], ymd[1], ymd[2]); },
                                              "Invalid argument to date encode"))
            << ymd[0] << "-" << ymd[1] << "-" << ymd[2];
    // 23:59:59.999 is the upper edge. Hour 24 raises instead of meaning midnight of the next day.
    EXPECT_EQ(EncodeTime(23, 59, 59, 999), QTime(23, 59, 59, 999));
    EXPECT_TRUE(
        RaisesWith<EConvertError>([] { EncodeTime(24, 0, 0); }, "Invalid argument to time encode"));
}
