/*
 * Maps PostgreSQL result columns and their text output to the data layer's field kinds and
 * Variants, and writes doubles back as text. FieldTypeFromOid gives the kind of a column, and
 * ParsePgText reads a value as a given kind. The date and time readers share one moving pointer,
 * so a date-time is read as a date, a separator and a time, in that order. Their public forms
 * yield plain numbers and hold the checks; the local wrappers only turn those into QDate and
 * QTime. No state is kept between calls.
 */
#include "platform/db/PgValues.h"

#include "platform/rtl/DateUtils.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

TFieldType FieldTypeFromOid(Oid type, int typmod, int &size)
{
    size = 0;
    switch (type) {
    case 16:
        return ftBoolean;
    case 17:
        return ftBlob;
    case 18:
        size = 1;
        return ftFixedChar;
    case 19:
        size = 63;
        return ftString;
    case 20:
    case 26:
        return ftLargeint;
    case 21:
        return ftSmallint;
    case 23:
        return ftInteger;
    case 25:
    case 114:
    case 142:
    case 3802:
        return ftMemo;
    case 1042:
        // The modifier is the declared length plus 4: char(10) arrives as 14 and gives 10. Without
        // a length it is -1, and size stays 0.
        size = typmod >= 4 ? typmod - 4 : 0;
        return ftFixedChar;
    case 1043:
        if (typmod >= 4) {
            size = typmod - 4;
            return ftString;
        }
        // A varchar without a length has no limit to report, so it is treated like text.
        return ftMemo;
    case 700:
    case 701:
        return ftFloat;
    case 1700:
        // Less the 4, the modifier holds the precision in the high 16 bits and the scale in the
        // low ones: numeric(10,2) arrives as 655366, and 655362 & 0xffff gives 2.
        if (typmod >= 4)
            size = (typmod - 4) & 0xffff;
        return ftFloat;
    case 1082:
        return ftDate;
    case 1083:
    case 1266:
        return ftTime;
    case 1114:
    case 1184:
        return ftDateTime;
    default:
        return ftString;
    }
}

namespace {

// Takes digits only, no sign, and leaves p on the first other character; false when there was no
// digit at all.
bool parseInt(const char *&p, const char *end, int &value)
{
    const char *start = p;
    int v = 0;
    while (p < end && *p >= '0' && *p <= '9')
        v = v * 10 + (*p++ - '0');
    value = v;
    return p > start;
}

QDate parseDate(const char *&p, const char *end)
{
    qint64 day = 0;
    return ParsePgDate(p, end, day) ? QDate::fromJulianDay(day) : QDate();
}

QTime parseTime(const char *&p, const char *end)
{
    qint64 ms = 0;
    return ParsePgTime(p, end, ms) ? QTime::fromMSecsSinceStartOfDay(int(ms)) : QTime();
}

} // namespace

bool ParsePgDate(const char *&p, const char *end, qint64 &julianDay)
{
    int y = 0, m = 0, d = 0;
    // The order of the tests matters: p is compared with end before each separator is read, and
    // every step moves p. On failure p stays where reading stopped.
    if (!parseInt(p, end, y) || p >= end || *p++ != '-' || !parseInt(p, end, m) || p >= end ||
        *p++ != '-' || !parseInt(p, end, d))
        return false;
    // The mark is looked for at the end of the text, not at p, because in a date-time the time
    // stands between: "0044-03-15 12:00:00 BC".
    if (end - p >= 3 && std::memcmp(end - 3, " BC", 3) == 0)
        y = -y; // QDate has no year 0 either: 1 BC is year -1
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    julianDay = date.toJulianDay();
    return true;
}

bool ParsePgTime(const char *&p, const char *end, qint64 &ms)
{
    int h = 0, mi = 0, s = 0, frac = 0;
    if (!parseInt(p, end, h) || p >= end || *p++ != ':' || !parseInt(p, end, mi))
        return false;
    if (p < end && *p == ':') {
        ++p;
        parseInt(p, end, s);
        if (p < end && *p == '.') {
            ++p;
            int digits = 0;
            while (p < end && *p >= '0' && *p <= '9') {
                // Only three digits count, and shorter fractions are padded below: ".5" becomes
                // 500, while ".123456" becomes 123, cut rather than rounded.
                if (digits < 3)
                    frac = frac * 10 + (*p - '0');
                ++digits;
                ++p;
            }
            for (; digits < 3; ++digits)
                frac *= 10;
        }
    }
    if (h == 24) { // "24:00:00" is PostgreSQL's end of the day: the last millisecond
        ms = 86400000LL - 1;
        return true;
    }
    if (h > 23 || mi > 59 || s > 59)
        return false;
    ms = ((h * 60 + mi) * 60 + s) * 1000LL + frac;
    return true;
}

Variant ParsePgText(const char *text, int length, TFieldType type)
{
    const char *p = text;
    const char *end = text + length;
    switch (type) {
    case ftFixedChar:
        // The server pads char(n) with spaces up to n; they are not part of the value here.
        while (end > p && end[-1] == ' ')
            --end;
        return Variant(QString::fromUtf8(p, end - p));
    case ftString:
    case ftMemo:
    case ftUnknown:
        return Variant(QString::fromUtf8(p, length));
    case ftSmallint:
    case ftInteger:
    case ftLargeint: {
        qint64 v = 0;
        std::from_chars(p, end, v);
        return Variant(v);
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        double v = 0;
        const auto r = std::from_chars(p, end, v);
        if (r.ec != std::errc()) {
            if (length >= 3 && (p[0] == 'N' || p[0] == 'n'))
                v = std::numeric_limits<double>::quiet_NaN();
            else if (p[0] == '-')
                v = -std::numeric_limits<double>::infinity();
            else
                v = std::numeric_limits<double>::infinity();
        }
        return Variant(v);
    }
    case ftBoolean:
        return Variant(length > 0 && (p[0] == 't' || p[0] == 'T'));
    case ftDate: {
        const QDate d = parseDate(p, end);
        // A date that cannot be read, such as "infinity", becomes Null.
        return d.isValid() ? Variant(d) : Variant::Null();
    }
    case ftTime: {
        const QTime t = parseTime(p, end);
        return t.isValid() ? Variant(t) : Variant::Null();
    }
    case ftDateTime: {
        const QDate d = parseDate(p, end);
        if (!d.isValid())
            return Variant::Null();
        // A date with nothing after it means midnight, but a separator followed by an unreadable
        // time makes the whole value Null.
        QTime t(0, 0);
        if (p < end && (*p == ' ' || *p == 'T')) {
            ++p;
            t = parseTime(p, end);
            if (!t.isValid())
                return Variant::Null();
        }
        return Variant(MakeDateTime(d, t));
    }
    case ftBlob:
        // fromRawData only borrows the text; fromHex builds new bytes, so the result does not
        // depend on the caller's buffer.
        if (length >= 2 && p[0] == '\\' && p[1] == 'x')
            return Variant(QByteArray::fromHex(QByteArray::fromRawData(p + 2, length - 2)));
        return Variant(QByteArray(p, length));
    }
    return Variant(QString::fromUtf8(p, length));
}

bool FieldTypeAccepts(TFieldType field, TFieldType column)
{
    // A text field takes any column, since every value arrives as text. The rules below are
    // one-way: a float field takes an integer column, but an integer field refuses a float one.
    if (field == column || IsTextFieldType(field))
        return true;
    if (IsIntegerFieldType(field))
        return IsIntegerFieldType(column);
    if (IsFloatFieldType(field))
        return IsIntegerFieldType(column) || IsFloatFieldType(column);
    switch (field) {
    case ftDate:
    case ftDateTime:
        return column == ftDate || column == ftDateTime;
    case ftTime:
        return column == ftTime || column == ftDateTime;
    case ftBlob:
        return IsTextFieldType(column);
    default:
        return false;
    }
}

int WritePgDouble(double value, char *buffer)
{
    // Negative zero also equals 0, so it loses its sign here.
    if (value == 0) {
        buffer[0] = '0';
        return 1;
    }
    if (std::isnan(value)) {
        std::memcpy(buffer, "nan", 3);
        return 3;
    }
    char *const end = std::to_chars(buffer, buffer + 32, value).ptr;
    const int n = int(end - buffer);
    // Fractions, exponents and infinities (the 'i') are already in the wanted form; only whole
    // numbers in fixed notation go on.
    if (std::memchr(buffer, '.', size_t(n)) || std::memchr(buffer, 'e', size_t(n)) ||
        std::memchr(buffer, 'i', size_t(n)))
        return n;
    // An integer in fixed notation is written with every digit of its exact value; the text
    // wanted has its shortest digits, then zeros up to the same length.
    char digits[32];
    // For example, 123456789012345683968 has the shortest digits 1.2345678901234568e+20: those 17
    // digits and four zeros give 123456789012345680000, still 21 characters.
    const char *const digitsEnd =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific).ptr;
    char *out = buffer;
    // Everything before the exponent except the point is copied, so a minus sign is kept as well.
    for (const char *p = digits; p < digitsEnd && *p != 'e'; ++p) {
        if (*p != '.')
            *out++ = *p;
    }
    while (out < end)
        *out++ = '0';
    return n;
}
