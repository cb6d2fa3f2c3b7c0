#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Date-times are naive wall-clock values: every QDateTime built here carries Qt::UTC as its
// zone so that no zone arithmetic ever applies. Build them with MakeDateTime().

// The program's "no date" marker, 01/01/1500 00:00:00.
QDateTime DataNula();
// Day zero of the serial date numbering (30/12/1899), the date of a time-only value.
QDate DataZero();

QDateTime MakeDateTime(const QDate &date, const QTime &time = QTime(0, 0));
// A QDateTime of any zone reduced to its naive wall-clock value (same date and time, marked UTC).
QDateTime NaiveDateTime(const QDateTime &value);
QDateTime Now(); // the workstation's local date and time, as a naive value
QDate Date();    // today
QTime Time();    // the current time of day

// Serial numbers: days since 30/12/1899, the fraction is the time of day (for days before
// the origin the fraction still counts forwards: -1.25 is 29/12/1899 06:00).
double DateTimeToFloat(const QDateTime &value);
QDateTime FloatToDateTime(double serial);

// Raise EConvertError "Invalid argument to date encode" / "... time encode".
QDate EncodeDate(int year, int month, int day);
QTime EncodeTime(int hour, int min, int sec, int msec = 0);
bool TryEncodeDate(int year, int month, int day, QDate &result);
bool TryEncodeTime(int hour, int min, int sec, int msec, QTime &result);
void DecodeDate(const QDate &date, int &year, int &month, int &day);
void DecodeDate(const QDateTime &value, int &year, int &month, int &day);
void DecodeTime(const QTime &time, int &hour, int &min, int &sec, int &msec);

int YearOf(const QDate &date);
int MonthOf(const QDate &date);
int DayOf(const QDate &date);
int YearOf(const QDateTime &value);
int MonthOf(const QDateTime &value);
int DayOf(const QDateTime &value);

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
int DaysInMonth(const QDate &date);
int DaysInMonth(const QDateTime &value);

// Day of the week with Sunday = 1 … Saturday = 7.
int DayOfWeek(const QDate &date);
int DayOfWeek(const QDateTime &value);

// Adds months keeping the day, clamped to the last day of the target month (31/01 + 1 → 28/02
// or 29/02); the time of day is kept.
QDate IncMonth(const QDate &date, int months = 1);
QDateTime IncMonth(const QDateTime &value, int months = 1);
QDate IncDay(const QDate &date, int days = 1);
QDateTime IncDay(const QDateTime &value, int days = 1);
QDateTime IncYear(const QDateTime &value, int years = 1);

// First instant of the month (00:00:00.000) and last one (23:59:59.999).
QDateTime StartOfTheMonth(const QDateTime &value);
QDateTime EndOfTheMonth(const QDateTime &value);
QDateTime StartOfTheMonth(const QDate &date);
QDateTime EndOfTheMonth(const QDate &date);
QDateTime StartOfTheDay(const QDateTime &value);
QDateTime EndOfTheDay(const QDateTime &value);

// Whole days between two moments, whatever their order (fractions of a day are dropped).
int DaysBetween(const QDateTime &a, const QDateTime &b);
int DaysBetween(const QDate &a, const QDate &b);
