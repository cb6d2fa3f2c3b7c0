#pragma once

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

// Number and date conversions of the original runtime. Parsing failures raise EConvertError
// with the original texts: "'x' is not a valid integer value", "… floating point value",
// "… date", "… time", "… date and time". The …Def forms return the default instead.

QString IntToStr(qint64 value);
QString IntToHex(qint64 value, int digits);

// Optional leading blanks, a sign, decimal digits or hexadecimal after '$' or "0x".
int StrToInt(const QString &text);
qint64 StrToInt64(const QString &text);
int StrToIntDef(const QString &text, int def);
qint64 StrToInt64Def(const QString &text, qint64 def);
bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, qint64 &value);

// Blanks around, a sign, digits with the decimal separator, an optional exponent; no
// thousands separators ("1.234,5" is not a number under the pt-BR settings).
double StrToFloat(const QString &text, const FormatSettings &fs = DefaultFormatSettings());
double StrToFloatDef(const QString &text, double def,
                     const FormatSettings &fs = DefaultFormatSettings());
bool TryStrToFloat(const QString &text, double &value,
                   const FormatSettings &fs = DefaultFormatSettings());

// Shortest general form with up to 15 significant digits ("1,5", "100", "1E20", "1E-5").
QString FloatToStr(double value, const FormatSettings &fs = DefaultFormatSettings());
// Fixed form with `digits` decimals and no thousands separators ("1234,50").
QString FloatToStrFixed(double value, int digits,
                        const FormatSettings &fs = DefaultFormatSettings());

// Masks: '0' digit, '#' optional digit, '.' decimal point, ',' anywhere turns thousands
// separators on, "E+00"/"E-00" scientific, '…' and "…" literal text, anything else is copied;
// up to three sections "positive;negative;zero". Rounding is half away from zero on the
// value's decimal expansion (15 significant digits).
QString FormatFloat(const QString &mask, double value,
                    const FormatSettings &fs = DefaultFormatSettings());
// As FormatFloat, after reducing the value to the four decimals of the currency type.
QString FormatCurr(const QString &mask, double value,
                   const FormatSettings &fs = DefaultFormatSettings());

// Patterns: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after h/hh), yy yyyy,
// h hh, n nn, s ss, z zzz, c, t, tt, am/pm, a/p, ampm, '/' and ':' (the separators), '…' and
// "…" literal text. Letters are case-insensitive.
QString FormatDateTime(const QString &pattern, const QDateTime &value,
                       const FormatSettings &fs = DefaultFormatSettings());
QString FormatDateTime(const QString &pattern, const QDate &value,
                       const FormatSettings &fs = DefaultFormatSettings());
QString DateToStr(const QDate &value, const FormatSettings &fs = DefaultFormatSettings());
QString DateToStr(const QDateTime &value, const FormatSettings &fs = DefaultFormatSettings());
QString TimeToStr(const QTime &value, const FormatSettings &fs = DefaultFormatSettings());
QString TimeToStr(const QDateTime &value, const FormatSettings &fs = DefaultFormatSettings());
// Date and time; the time is left out when it is midnight.
QString DateTimeToStr(const QDateTime &value, const FormatSettings &fs = DefaultFormatSettings());

// Day/month[/year] with the date separator; a missing year is the current one, a two-digit
// year falls in the fifty years around the current one.
QDate StrToDate(const QString &text, const FormatSettings &fs = DefaultFormatSettings());
QDate StrToDateDef(const QString &text, const QDate &def,
                   const FormatSettings &fs = DefaultFormatSettings());
bool TryStrToDate(const QString &text, QDate &value,
                  const FormatSettings &fs = DefaultFormatSettings());
// hh[:nn[:ss[.zzz]]] with an optional AM/PM.
QTime StrToTime(const QString &text, const FormatSettings &fs = DefaultFormatSettings());
QTime StrToTimeDef(const QString &text, const QTime &def,
                   const FormatSettings &fs = DefaultFormatSettings());
bool TryStrToTime(const QString &text, QTime &value,
                  const FormatSettings &fs = DefaultFormatSettings());
// A date, a date followed by a time, or a time alone (on day zero, 30/12/1899).
QDateTime StrToDateTime(const QString &text, const FormatSettings &fs = DefaultFormatSettings());
QDateTime StrToDateTimeDef(const QString &text, const QDateTime &def,
                           const FormatSettings &fs = DefaultFormatSettings());
bool TryStrToDateTime(const QString &text, QDateTime &value,
                      const FormatSettings &fs = DefaultFormatSettings());

// The original's Format: %[index:][-][width][.precision]type with types d u e f g n m p s x
// and %%; '*' takes width or precision from the arguments. A bad directive or an argument of
// the wrong kind raises EConvertError "Format '…' invalid or incompatible with argument".
QString Format(const QString &format, const QList<Variant> &args,
               const FormatSettings &fs = DefaultFormatSettings());

// Strings. Trim drops blanks and control characters (code <= 32) at the ends.
QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);
QString UpperCase(const QString &s);     // only a–z change
QString LowerCase(const QString &s);     // only A–Z change
QString AnsiUpperCase(const QString &s); // every letter, accents kept ("ção" -> "ÇÃO")
QString AnsiLowerCase(const QString &s);
bool SameText(const QString &a, const QString &b); // case-insensitive equality
QString StringOfChar(QChar c, int count);
QString QuotedStr(const QString &s); // 'text' with inner quotes doubled
// 1-based helpers: Copy("abcdef", 2, 3) = "bcd"; Pos("cd", "abcd") = 3, 0 when absent.
QString Copy(const QString &s, int index, int count);
int Pos(const QString &sub, const QString &s);
