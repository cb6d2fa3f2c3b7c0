/*
 * Builds, splits and shifts dates and times on Qt's types, and converts them to and from serial
 * day numbers. Date-times are put together from their date and time fields and marked UTC, so a
 * daylight-saving change cannot alter a sum or a difference. The Try functions validate and return
 * false, and the Encode functions call them and throw instead. Month arithmetic rests on
 * DaysInAMonth, which also decides whether a day exists.
 */
#include "platform/rtl/DateUtils.h"

#include "platform/rtl/Exceptions.h"

#include <cmath>

namespace {
constexpr qint64 MsecsPerDay = 86400000;
}

QDateTime DataNula()
{
    return QDateTime(QDate(1500, 1, 1), QTime(0, 0), Qt::UTC);
}

QDate DataZero()
{
    return QDate(1899, 12, 30);
}

QDateTime MakeDateTime(const QDate &date, const QTime &time)
{
    // An invalid time becomes midnight, so a valid date still gives a valid date-time.
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

QDateTime NaiveDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return QDateTime();
    if (value.timeSpec() == Qt::UTC)
        return value;
    // Copies the fields without converting between zones: 10:00 at UTC-3 stays 10:00 and does not
    // become 13:00.
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

QDateTime Now()
{
    return NaiveDateTime(QDateTime::currentDateTime());
}

QDate Date()
{
    return QDate::currentDate();
}

QTime Time()
{
    return QTime::currentTime();
}

double DateTimeToFloat(const QDateTime &value)
{
    const qint64 days = DataZero().daysTo(value.date());
    const double frac = double(value.time().msecsSinceStartOfDay()) / double(MsecsPerDay);
    // Before day zero the time of day is subtracted, so the whole part still names the date:
    // 28/12/1899 18:00 is -2 - 0.75 = -2.75.
    return days >= 0 ? double(days) + frac : double(days) - frac;
}

QDateTime FloatToDateTime(double serial)
{
    // Truncating towards zero separates date from time on both sides of day zero; a floor would
    // turn -2.75 into day -3.
    double days = std::trunc(serial);
    qint64 ms = std::llround(std::fabs(serial - days) * double(MsecsPerDay));
    qint64 d = qint64(days);
    if (ms >= MsecsPerDay) { // rounding reached the next day
        ms -= MsecsPerDay;
        // The carry moves away from zero, as the whole part does: -1.9999999999 rounds to a full
        // day and becomes day -2 at midnight.
        d += serial < 0 ? -1 : 1;
    }
    return MakeDateTime(DataZero().addDays(d), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

bool TryEncodeDate(int year, int month, int day, QDate &result)
{
    // result is left untouched on failure. The month's length takes leap years into account, so
    // 29/02/2023 is refused.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInAMonth(year, month))
        return false;
    result = QDate(year, month, day);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, QTime &result)
{
    // Neither 24:00 nor a leap second (60) is accepted.
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
        msec > 999)
        return false;
    result = QTime(hour, min, sec, msec);
    return true;
}

QDate EncodeDate(int year, int month, int day)
{
    QDate d;
    if (!TryEncodeDate(year, month, day, d))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return d;
}

QTime EncodeTime(int hour, int min, int sec, int msec)
{
    QTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return t;
}

void DecodeDate(const QDate &date, int &year, int &month, int &day)
{
    year = date.year();
    month = date.month();
    day = date.day();
}

void DecodeDate(const QDateTime &value, int &year, int &month, int &day)
{
    DecodeDate(value.date(), year, month, day);
}

void DecodeTime(const QTime &time, int &hour, int &min, int &sec, int &msec)
{
    hour = time.hour();
    min = time.minute();
    sec = time.second();
    msec = time.msec();
}

int YearOf(const QDate &date)
{
    return date.year();
}
int MonthOf(const QDate &date)
{
    return date.month();
}
int DayOf(const QDate &date)
{
    return date.day();
}
int YearOf(const QDateTime &value)
{
    return value.date().year();
}
int MonthOf(const QDateTime &value)
{
    return value.date().month();
}
int DayOf(const QDateTime &value)
{
    return value.date().day();
}

bool IsLeapYear(int year)
{
    // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the index inside the table; 0 means there is no such month.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int DaysInMonth(const QDate &date)
{
    return DaysInAMonth(date.year(), date.month());
}
int DaysInMonth(const QDateTime &value)
{
    return DaysInMonth(value.date());
}

int DayOfWeek(const QDate &date)
{
    // The remainder turns Qt's Sunday from 7 into 0 before 1 is added, and Saturday goes from 6 to
    // 7.
    return date.dayOfWeek() % 7 + 1; // Qt: Monday = 1 … Sunday = 7
}

int DayOfWeek(const QDateTime &value)
{
    return DayOfWeek(value.date());
}

QDate IncMonth(const QDate &date, int months)
{
    int y = date.year(), m = date.month(), d = date.day();
    // Counts months from year 0 with January as 0, so year changes need no special case:
    // 15/01/2024 minus 1 is 24287, which splits into 2023 and month 12.
    int total = y * 12 + (m - 1) + months;
    y = total / 12;
    m = total % 12 + 1;
    // Without the clamp, 31/01/2024 plus one month would ask for 31/02, an invalid date. The lost
    // days do not come back: adding one month twice gives 29/03, adding two at once gives 31/03.
    d = qMin(d, DaysInAMonth(y, m));
    return QDate(y, m, d);
}

QDateTime IncMonth(const QDateTime &value, int months)
{
    return MakeDateTime(IncMonth(value.date(), months), value.time());
}

QDate IncDay(const QDate &date, int days)
{
    return date.addDays(days);
}

QDateTime IncDay(const QDateTime &value, int days)
{
    return MakeDateTime(value.date().addDays(days), value.time());
}

QDateTime IncYear(const QDateTime &value, int years)
{
    // Goes through the month clamp, so 29/02/2024 plus one year is 28/02/2025.
    return IncMonth(value, years * 12);
}

QDateTime StartOfTheMonth(const QDate &date)
{
    return MakeDateTime(QDate(date.year(), date.month(), 1));
}

QDateTime EndOfTheMonth(const QDate &date)
{
    // The last millisecond of the month, meant as an inclusive limit.
    return MakeDateTime(QDate(date.year(), date.month(), DaysInMonth(date)),
                        QTime(23, 59, 59, 999));
}

QDateTime StartOfTheMonth(const QDateTime &value)
{
    return StartOfTheMonth(value.date());
}
QDateTime EndOfTheMonth(const QDateTime &value)
{
    return EndOfTheMonth(value.date());
}

QDateTime StartOfTheDay(const QDateTime &value)
{
    return MakeDateTime(value.date());
}

QDateTime EndOfTheDay(const QDateTime &value)
{
    return MakeDateTime(value.date(), QTime(23, 59, 59, 999));
}

int DaysBetween(const QDateTime &a, const QDateTime &b)
{
    const QDateTime na = NaiveDateTime(a), nb = NaiveDateTime(b);
    // Counts full 24-hour spans, not changes of date: from 23:00 to 01:00 the next day is 0,
    // whereas the QDate overload gives 1.
    return int(qAbs(na.msecsTo(nb)) / MsecsPerDay);
}

int DaysBetween(const QDate &a, const QDate &b)
{
    return int(qAbs(a.daysTo(b)));
}
