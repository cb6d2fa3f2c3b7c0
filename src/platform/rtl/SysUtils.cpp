/*
 * Converts numbers, dates and times to text and back, fills in printf-like format strings and
 * offers small string helpers. Number output starts from decimal digits: ToDecimal expands the
 * double, RoundDecimal cuts it and GeneralFormat or ApplyMask lays it out, while FixedFormat does
 * all of this itself. FormatFloat chooses a mask section before calling ApplyMask. Date output
 * runs through the recursive AppendDateTime; date input moves a Scanner over the text. The
 * TryStrTo functions write their result only on success, and the throwing and Def variants are
 * built on them.
 */
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"

#include <QHash>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Throws and never returns, which lets callers such as StrToInt go on to return their value
// without an else branch.
[[noreturn]] void ConvertError(const QString &text, const char *what)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

// Control characters count as blank along with the space, so tabs and line breaks are trimmed too;
// a no-break space (U+00A0) is not.
bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

// ---------------------------------------------------------------------------------------------
// The digits of a Decimal, kept in place (at most 17 significant digits and a carry): numbers
// are formatted by the thousand in reports and printouts, so they allocate nothing.
class Digitos
{
public:
    bool isEmpty() const { return n_ == 0; }
    int size() const { return n_; }
    char at(int i) const { return d_[i]; }
    char &operator[](int i) { return d_[i]; }
    bool endsWith(char c) const { return n_ > 0 && d_[n_ - 1] == c; }
    void append(char c)
    {
        if (n_ < kMaximo)
            d_[n_++] = c;
    }
    void prepend(char c)
    {
        // With the buffer full, the least significant digit gives way so that the carry still fits
        // in front.
        if (n_ == kMaximo)
            --n_;
        std::memmove(d_ + 1, d_, std::size_t(n_));
        d_[0] = c;
        ++n_;
    }
    void chop(int k) { n_ = qMax(0, n_ - k); }
    // qBound keeps n_ within what is stored: this can only shorten, never expose unset bytes of
    // d_.
    void truncate(int k) { n_ = qBound(0, k, n_); }
    // The digits from `from` on.
    QLatin1String Latin1(int from = 0) const
    {
        // Points into d_ without copying, so the view holds only while this object lives and its
        // digits stay unchanged.
        return QLatin1String(d_ + from, qMax(0, n_ - from));
    }

private:
    static constexpr int kMaximo = 24;
    char d_[kMaximo];
    int n_ = 0;
};

// Decimal expansion of a double: value = 0.digits × 10^dp, digits without leading zeros
// (empty for zero).
struct Decimal
{
    Digitos digits;
    // Position of the decimal point: 123.45 is "12345" with dp 3, 0.05 is "5" with dp -1.
    int dp = 0;
};

// The sign is dropped here, so callers take it from the original value. Zero leaves at once with
// no digits and dp 0, the form the other routines test for. Fifteen digits hide binary noise:
// 1.005, stored slightly below that, still expands to 1005.
Decimal ToDecimal(double value, int precision = 15)
{
    Decimal d;
    value = std::fabs(value);
    if (value == 0)
        return d;
    // to_chars gives printf's digits for the same precision, without its locale and much faster.
    char buf[64];
    // Scientific output has one digit before the point, so precision - 1 decimals give `precision`
    // digits: 123.45 with 15 becomes 1.23450000000000e+02.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific,
                                 precision - 1);
    *r.ptr = '\0';
    const char *p = buf;
    while (*p && *p != 'e') {
        if (*p >= '0' && *p <= '9')
            d.digits.append(*p);
        ++p;
    }
    int expoente = 0;
    if (*p == 'e') {
        const char *e = p + 1;
        // from_chars rejects a leading '+' but reads a '-' itself.
        if (*e == '+')
            ++e;
        std::from_chars(e, r.ptr, expoente);
    }
    // The exponent counts from behind the first digit, dp from before it, hence the 1: 1.2345e+02
    // is 0.12345 × 10^3.
    d.dp = expoente + 1;
    // Without trailing zeros the digit count tells where the significant part ends; GeneralFormat
    // relies on this to print 2.5 with a single decimal.
    while (!d.digits.isEmpty() && d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

// Keeps `decimals` digits after the point, the dropped part rounding half away from zero.
void RoundDecimal(Decimal &d, int decimals)
{
    // Number of digits that survive. For 0.05 (dp -1) with one decimal it is 0: nothing is kept,
    // yet the dropped '5' still rounds the result up to 0.1.
    const int keep = d.dp + decimals;
    if (keep >= d.digits.size())
        return;
    // Even the first digit lies past the rounding position: 0.05 with no decimals has keep -1 and
    // becomes zero.
    if (keep < 0) {
        d = Decimal();
        return;
    }
    const bool up = d.digits.at(keep) >= '5';
    d.digits.truncate(keep);
    if (up) {
        // Nines turn to zero until a digit can take the carry. 9.995 to two decimals keeps 999,
        // which becomes 000, gains a leading 1 and moves dp from 1 to 2, giving 10.
        int i = keep - 1;
        while (i >= 0 && d.digits.at(i) == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            d.digits[i] = char(d.digits.at(i) + 1);
        } else {
            d.digits.prepend('1');
            ++d.dp;
        }
    }
    while (!d.digits.isEmpty() && d.digits.endsWith('0'))
        d.digits.chop(1);
    // Rounded down to nothing: dp must return to 0 as for a real zero, since ApplyMask takes its
    // integer digits from dp.
    if (d.digits.isEmpty())
        d.dp = 0;
}

// Digits of positions [from, to) relative to the point (0 = first integer digit when dp > 0).
QString DigitsAt(const Decimal &d, int from, int to)
{
    // Positions outside the stored digits read as '0' on either side. For 0.05 the range -1 to 2
    // gives 050; for 1200 ("12", dp 4) the range 0 to 4 gives 1200.
    QString s;
    s.reserve(qMax(0, to - from));
    for (int i = from; i < to; ++i) {
        const int idx = i;
        s.append(idx >= 0 && idx < d.digits.size() ? QChar(QLatin1Char(d.digits.at(idx)))
                                                   : QLatin1Char('0'));
    }
    return s;
}

QString NonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Plain notation while the value fits `precision` digits, otherwise an exponent. With 15 digits
// and pt-BR settings 0.0001 (dp -3) stays 0,0001, 0.00001 (dp -4) becomes 1E-5 and 1e15 (dp 16)
// becomes 1E15.
QString GeneralFormat(double value, int precision, const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    Decimal d = ToDecimal(value, qBound(1, precision, 17));
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    QString out;
    if (value < 0)
        out.append(QLatin1Char('-'));
    if (d.dp > precision || d.dp < -3) {
        out.append(QLatin1Char(d.digits.at(0)));
        if (d.digits.size() > 1) {
            out.append(fs.DecimalSeparator);
            out.append(d.digits.Latin1(1));
        }
        const int exp = d.dp - 1;
        out.append(QLatin1Char('E'));
        if (exp < 0)
            out.append(QLatin1Char('-'));
        out.append(QString::number(qAbs(exp)));
        return out;
    }
    // A value below 1 has -dp zeros between the point and its first digit: one for 0.05, none for
    // 0.5.
    if (d.dp <= 0) {
        out.append(QLatin1Char('0'));
        out.append(fs.DecimalSeparator);
        out.append(QString(-d.dp, QLatin1Char('0')));
        out.append(d.digits.Latin1());
        return out;
    }
    out.append(DigitsAt(d, 0, d.dp));
    if (d.digits.size() > d.dp) {
        out.append(fs.DecimalSeparator);
        out.append(d.digits.Latin1(d.dp));
    }
    return out;
}

// Fixed notation with `decimals` decimals, optionally grouping thousands. The expansion and
// rounding of ToDecimal and RoundDecimal, on the stack: every number an XML or a report writes
// passes here, so it makes no allocation but the result's.
QString FixedFormat(double value, int decimals, bool thousands, const FormatSettings &fs)
{
    // The locals n and dp play the part of a Decimal's size and dp. Rounding works on the 15-digit
    // expansion and not on the binary value, so 1.005 with two decimals gives 1.01.
    if (!std::isfinite(value))
        return NonFinite(value);
    char digitos[24];
    int n = 0;
    int dp = 0;
    if (value != 0) {
        char buf[64];
        // 14 decimals plus the leading digit make 15 significant digits, so digitos has room for
        // them and a carry.
        const auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value),
                                     std::chars_format::scientific, 14);
        const char *p = buf;
        for (; p < r.ptr && *p != 'e'; ++p) {
            if (*p >= '0' && *p <= '9')
                digitos[n++] = *p;
        }
        int expoente = 0;
        if (p < r.ptr) {
            const char *e = p + 1;
            if (e < r.ptr && *e == '+')
                ++e;
            std::from_chars(e, r.ptr, expoente);
        }
        dp = expoente + 1;
        while (n > 0 && digitos[n - 1] == '0')
            --n;
    }
    // The same cases as in RoundDecimal: everything dropped, some digits dropped, or nothing to
    // cut. A change to the rounding belongs in both places, or FormatFloat and a %f in Format
    // start to disagree.
    const int manter = dp + decimals;
    if (manter < 0) {
        n = 0;
        dp = 0;
    } else if (manter < n) {
        const bool sobe = digitos[manter] >= '5';
        n = manter;
        if (sobe) {
            int i = n - 1;
            while (i >= 0 && digitos[i] == '9')
                digitos[i--] = '0';
            if (i >= 0) {
                ++digitos[i];
            } else {
                std::memmove(digitos + 1, digitos, std::size_t(n));
                digitos[0] = '1';
                ++n;
                ++dp;
            }
        }
        while (n > 0 && digitos[n - 1] == '0')
            --n;
        if (n == 0)
            dp = 0;
    }
    // Gives '0' before and after the stored digits, so the loops below can run over positions
    // without checking n.
    auto digito = [&](int i) { return QLatin1Char(i >= 0 && i < n ? digitos[i] : '0'); };
    QString out;
    out.reserve(qMax(dp, 1) + (thousands ? dp / 3 : 0) + decimals + 2);
    // n is 0 once the value has rounded to nothing, so -0.001 with two decimals prints 0,00
    // without a minus.
    if (value < 0 && n > 0)
        out.append(QLatin1Char('-'));
    if (dp > 0) {
        for (int i = 0; i < dp; ++i) {
            // dp - i is the number of integer digits still to come, so for 1234567 separators fall
            // before i = 1 and i = 4: 1.234.567.
            if (thousands && i > 0 && (dp - i) % 3 == 0)
                out.append(fs.ThousandSeparator);
            out.append(digito(i));
        }
    } else {
        out.append(QLatin1Char('0'));
    }
    if (decimals > 0) {
        out.append(fs.DecimalSeparator);
        // Starts at dp, which is negative for small values: 0.05 with three decimals reads
        // positions -1 to 1 and gives 050.
        for (int i = dp; i < dp + decimals; ++i)
            out.append(digito(i));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// FormatFloat

QStringList SplitSections(const QString &mask)
{
    // Cuts the mask at each ';' outside quotes. Quotes stay in the sections, since AnalyseMask and
    // ApplyMask interpret them again. The append after the loop means that even an empty mask
    // gives one section, so index 0 always exists.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    sections.append(current);
    return sections;
}

// What a first pass learns about one section; ApplyMask must know the number of placeholders
// before it can place the first digit.
struct MaskInfo
{
    int intPlaceholders = 0;
    int intForced = 0; // placeholders from the first '0' up to the point
    int fracPlaceholders = 0;
    int fracForced = 0; // placeholders after the point up to the last '0'
    bool thousands = false;
    bool scientific = false;
    // Least number of exponent digits, counted from the zeros after E+ or E-.
    int expDigits = 0;
    bool expPlus = false;
};

// An E needs a sign right after it to count as an exponent, so a plain letter e in a mask remains
// text.
bool IsExponentAt(const QString &s, qsizetype i)
{
    return (s.at(i) == QLatin1Char('E') || s.at(i) == QLatin1Char('e')) && i + 1 < s.size() &&
           (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-'));
}

MaskInfo AnalyseMask(const QString &mask)
{
    MaskInfo info;
    bool afterPoint = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text is skipped, and an unclosed quote runs to the end of the mask. ApplyMask
            // must treat quotes the same way, or its placeholder count would drift from this one.
            const qsizetype end = mask.indexOf(c, i + 1);
            i = end < 0 ? mask.size() : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                ++info.fracPlaceholders;
                // Moves along with each '0' and so ends at the last one: .0#0# has three forced
                // places out of four.
                if (c == QLatin1Char('0'))
                    info.fracForced = info.fracPlaceholders;
            } else {
                ++info.intPlaceholders;
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = info.intPlaceholders;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            info.thousands = true;
        } else if (!info.scientific && IsExponentAt(mask, i)) {
            info.scientific = true;
            info.expPlus = mask.at(i + 1) == QLatin1Char('+');
            i += 2;
            while (i < mask.size() && mask.at(i) == QLatin1Char('0')) {
                ++info.expDigits;
                ++i;
            }
            --i;
            break; // what follows the exponent is literal text
        }
    }
    // A '0' forces the places to its right too. In #,##0.00 the first '0' is the fourth of four
    // placeholders and forces one; in 0000 it is the first and forces all four.
    info.intForced = firstZero < 0 ? 0 : info.intPlaceholders - firstZero + 1;
    return info;
}

// `arredondado`: the value's expansion already rounded to the mask's decimals (not scientific).
QString ApplyMask(const QString &mask, const MaskInfo &info, double value, bool minus,
                  const FormatSettings &fs, const Decimal *arredondado = nullptr)
{
    // FormatFloat hands over the expansion it has already rounded. The zero section gets none, and
    // scientific masks expand the value afresh because they round by significant digits.
    Decimal d = arredondado && !info.scientific ? *arredondado : ToDecimal(value);
    int exponent = 0;
    if (info.scientific) {
        // Scientific masks fill each integer placeholder, so their count is taken off the
        // exponent. 12345 with 0.00E+00 keeps three digits, 123, and the exponent is 5 + 0 - 1 =
        // 4: 1,23E+04.
        const int intDigits = qMax(1, info.intPlaceholders);
        const int precision = qBound(1, intDigits + info.fracPlaceholders, 15);
        d = ToDecimal(value, 15);
        if (!d.digits.isEmpty()) {
            Decimal s = d;
            s.dp = 0; // round the significant digits alone
            RoundDecimal(s, precision);
            const int carry = s.dp; // 1 when 9.99… became 10
            s.dp = 0;
            exponent = d.dp + carry - intDigits;
            d.digits = s.digits;
            d.dp = intDigits;
        }
    } else if (!arredondado) {
        RoundDecimal(d, info.fracPlaceholders);
    }

    const QString intDigits = d.dp > 0 ? DigitsAt(d, 0, d.dp) : QString();
    const QString fracDigits = DigitsAt(d, d.dp, d.dp + info.fracPlaceholders);
    // Forced places are shown in any case; the scan from the right extends them to the last
    // nonzero optional place. For 1.25 and 0.0## the digits are 250, one is forced and two are
    // shown.
    int fracShown = info.fracForced;
    for (int j = info.fracPlaceholders - 1; j >= fracShown; --j) {
        if (fracDigits.at(j) != QLatin1Char('0')) {
            fracShown = j + 1;
            break;
        }
    }
    const int n = int(intDigits.size());

    QString out;
    if (minus)
        out.append(QLatin1Char('-'));
    // `place` counts from the units as 0 and the separator follows the digit, so in 1.234.567 it
    // comes after places 6 and 3. Where the comma stands in the mask makes no difference.
    auto emitDigit = [&](QChar digit, int place) {
        out.append(digit);
        if (info.thousands && !info.scientific && place > 0 && place % 3 == 0)
            out.append(fs.ThousandSeparator);
    };
    bool intStarted = false;
    // Digits without a placeholder are written together ahead of the first one, so a number is
    // never cut on the left: 1234 with 0.00 writes 1, 2 and 3 here and the 4 at the '0'.
    // intStarted limits this to one time.
    auto emitExcess = [&]() {
        if (intStarted)
            return;
        intStarted = true;
        for (int p = n - 1; p >= info.intPlaceholders; --p)
            emitDigit(intDigits.at(n - 1 - p), p);
    };
    int intSeen = 0, fracSeen = 0;
    bool afterPoint = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = mask.indexOf(c, i + 1);
            if (end < 0)
                end = mask.size();
            out.append(mask.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                if (fracSeen < fracShown)
                    out.append(fracDigits.at(fracSeen));
                ++fracSeen;
            } else {
                emitExcess();
                // Places the number does not reach give a '0' when forced and nothing otherwise: 7
                // prints as 007 with 000 and as 7 with ##0.
                const int place = info.intPlaceholders - 1 - intSeen;
                if (place < n)
                    emitDigit(intDigits.at(n - 1 - place), place);
                else if (place < info.intForced)
                    emitDigit(QLatin1Char('0'), place);
                ++intSeen;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            // Needed for masks such as .00, which have no integer placeholder to trigger it
            // earlier.
            emitExcess();
            afterPoint = true;
            // Left out when there are no decimals to show, so 3 with 0.## prints just 3.
            if (fracShown > 0)
                out.append(fs.DecimalSeparator);
        } else if (c == QLatin1Char(',')) {
            // only turns the thousands separators on
        } else if (info.scientific && IsExponentAt(mask, i)) {
            emitExcess();
            out.append(c);
            if (exponent < 0)
                out.append(QLatin1Char('-'));
            else if (info.expPlus)
                out.append(QLatin1Char('+'));
            out.append(
                QStringLiteral("%1").arg(qAbs(exponent), info.expDigits, 10, QLatin1Char('0')));
            // Moves to the last zero of the exponent; the loop's ++i goes on from there.
            i += 1 + info.expDigits;
            afterPoint = true; // no more digits after the exponent
            fracSeen = fracShown;
        } else {
            out.append(c);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// FormatDateTime

QString Pad(int value, int width)
{
    if (value < 0)
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    QString texto = QString::number(value);
    if (texto.size() < width)
        texto.prepend(QString(width - texto.size(), QLatin1Char('0')));
    return texto;
}

// mid() shortens the piece near the end of s, so a text that stops early compares unequal instead
// of being read past its end.
bool StartsWithCI(const QString &s, qsizetype i, const QString &what)
{
    return s.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

void AppendDateTime(QString &out, const QString &pattern, const QDateTime &value,
                    const FormatSettings &fs, int depth)
{
    // Patterns may pull in the fs formats, and these may refer back, as a ShortDateFormat
    // containing c would. Three levels are allowed; deeper ones write nothing.
    if (depth > 2)
        return;
    const QDate date = value.date();
    const QTime time = value.time().isValid() ? value.time() : QTime(0, 0);
    // Must be known before the first token, because the hour usually stands ahead of the am/pm
    // marker. Each recursion level looks at its own pattern.
    bool twelveHour = false;
    for (const char *marker : {"am/pm", "a/p", "ampm"})
        if (pattern.contains(QLatin1String(marker), Qt::CaseInsensitive))
            twelveHour = true;
    // Tells minutes from months: an M whose previous letter token is H becomes N. Separators do
    // not change lastToken, so hh:mm gives minutes, while the mm in dd/mm/yyyy follows a D and
    // stays a month.
    QChar lastToken;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar starter = pattern.at(i);
        QChar token = starter.toUpper();
        if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            lastToken = token;
        }
        int count = 1;
        auto takeRun = [&]() {
            while (i + count < pattern.size() && pattern.at(i + count) == starter)
                ++count;
        };
        switch (token.unicode()) {
        case 'Y':
            takeRun();
            out.append(count <= 2 ? Pad(date.year() % 100, 2) : Pad(date.year(), 4));
            break;
        case 'M':
            takeRun();
            // For the names, value() gives an empty string when the index is outside the list, as
            // with an invalid date, whose month is 0.
            if (count == 1)
                out.append(QString::number(date.month()));
            else if (count == 2)
                out.append(Pad(date.month(), 2));
            else if (count == 3)
                out.append(fs.ShortMonthNames.value(date.month() - 1));
            else
                out.append(fs.LongMonthNames.value(date.month() - 1));
            break;
        case 'D':
            takeRun();
            // One or two letters give the number, three or four the weekday, five or more an fs
            // pattern. The name lists start with Sunday at 0 and DayOfWeek counts from 1, hence
            // the - 1.
            if (count == 1)
                out.append(QString::number(date.day()));
            else if (count == 2)
                out.append(Pad(date.day(), 2));
            else if (count == 3)
                out.append(fs.ShortDayNames.value(DayOfWeek(date) - 1));
            else if (count == 4)
                out.append(fs.LongDayNames.value(DayOfWeek(date) - 1));
            else if (count == 5)
                AppendDateTime(out, fs.ShortDateFormat, value, fs, depth + 1);
            else
                AppendDateTime(out, fs.LongDateFormat, value, fs, depth + 1);
            break;
        case 'H': {
            takeRun();
            int hour = time.hour();
            // On the 12-hour clock 0 and 12 both show as 12, and 13 as 1.
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out.append(count == 1 ? QString::number(hour) : Pad(hour, 2));
            break;
        }
        case 'N':
            takeRun();
            out.append(count == 1 ? QString::number(time.minute()) : Pad(time.minute(), 2));
            break;
        case 'S':
            takeRun();
            out.append(count == 1 ? QString::number(time.second()) : Pad(time.second(), 2));
            break;
        case 'Z':
            takeRun();
            // Padding starts at three letters: 7 ms gives 7 for z and 007 for zzz.
            out.append(count <= 2 ? QString::number(time.msec()) : Pad(time.msec(), 3));
            break;
        case 'T':
            takeRun();
            AppendDateTime(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs,
                           depth + 1);
            break;
        case 'C':
            takeRun();
            AppendDateTime(out, fs.ShortDateFormat, value, fs, depth + 1);
            // At midnight the date stands alone. Milliseconds are not looked at, so 00:00:00.500
            // counts as midnight too.
            if (time.hour() != 0 || time.minute() != 0 || time.second() != 0) {
                out.append(QLatin1Char(' '));
                AppendDateTime(out, fs.LongTimeFormat, value, fs, depth + 1);
            }
            break;
        case 'A':
            if (StartsWithCI(pattern, i, QStringLiteral("am/pm"))) {
                const bool pm = time.hour() >= 12;
                // Copied from the pattern, which keeps its case: AM/PM gives PM where am/pm gives
                // pm. The offset 3 skips "am/".
                QString text = pattern.mid(i + (pm ? 3 : 0), 2);
                out.append(text);
                count = 5;
            } else if (StartsWithCI(pattern, i, QStringLiteral("a/p"))) {
                out.append(pattern.at(i + (time.hour() >= 12 ? 2 : 0)));
                count = 3;
            } else if (StartsWithCI(pattern, i, QStringLiteral("ampm"))) {
                out.append(time.hour() >= 12 ? fs.TimePMString : fs.TimeAMString);
                count = 4;
            } else {
                out.append(starter);
            }
            break;
        case '/':
            out.append(fs.DateSeparator);
            break;
        case ':':
            out.append(fs.TimeSeparator);
            break;
        case '\'':
        case '"': {
            qsizetype end = pattern.indexOf(starter, i + 1);
            if (end < 0)
                end = pattern.size();
            out.append(pattern.mid(i + 1, end - i - 1));
            // Covers both quotes and the text between. Without a closing quote qMin stops at the
            // last character, so i ends exactly at pattern.size().
            count = int(qMin(end, pattern.size() - 1) - i + 1);
            break;
        }
        default:
            out.append(starter);
            break;
        }
        i += count;
    }
}

// ---------------------------------------------------------------------------------------------
// Date and time scanning

struct Scanner
{
    // Held by reference, so the text must outlive the Scanner. ScanDate and ScanTime share pos,
    // and one goes on where the other stopped.
    const QString &s;
    qsizetype pos = 0;

    void SkipBlanks()
    {
        while (pos < s.size() && s.at(pos) == QLatin1Char(' '))
            ++pos;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return pos >= s.size();
    }
    // `length` reports the digits typed, leading zeros included; ScanDate uses it to tell a year
    // written 24 from one written 2024.
    bool Number(int &value, int &length)
    {
        SkipBlanks();
        value = 0;
        length = 0;
        while (pos < s.size() && s.at(pos).unicode() >= '0' && s.at(pos).unicode() <= '9') {
            // Nine digits always fit in an int; a tenth makes the scan fail instead of
            // overflowing.
            if (length >= 9)
                return false;
            value = value * 10 + (s.at(pos).unicode() - '0');
            ++length;
            ++pos;
        }
        return length > 0;
    }
    // On a mismatch only blanks have been consumed, so the caller can try something else at the
    // same spot.
    bool Char(QChar c)
    {
        SkipBlanks();
        if (pos < s.size() && s.at(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool Word(const QString &w)
    {
        SkipBlanks();
        // Matches a prefix: in AMX the X is left for AtEnd to reject. An empty word would match
        // anywhere and is refused.
        if (!w.isEmpty() && StartsWithCI(s, pos, w)) {
            pos += w.size();
            return true;
        }
        return false;
    }
};

bool ScanDate(Scanner &sc, QDate &result, const FormatSettings &fs)
{
    int day, month, year, len, yearLen = 0;
    // The order is day, month, year whatever fs.ShortDateFormat says; only the separator comes
    // from fs. On failure pos stays where the scan stopped.
    if (!sc.Number(day, len) || !sc.Char(fs.DateSeparator) || !sc.Number(month, len))
        return false;
    if (sc.Char(fs.DateSeparator)) {
        if (!sc.Number(year, yearLen))
            return false;
    } else {
        // yearLen stays 0 here, so the century rule below does not touch the current year.
        year = QDate::currentDate().year();
    }
    if (yearLen > 0 && yearLen <= 2) {
        // First year of the hundred that two digits can name. In 2024 with a window of 50 it is
        // 1974: 80 becomes 1980, while 30 first becomes 1930, lies below the base and moves to
        // 2030.
        const int centuryBase = QDate::currentDate().year() - fs.TwoDigitYearCenturyWindow;
        year += centuryBase / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && year < centuryBase)
            year += 100;
    }
    return TryEncodeDate(year, month, day, result);
}

bool ScanTime(Scanner &sc, QTime &result, const FormatSettings &fs)
{
    // Only the hour is required; the rest defaults to 0, so 14 reads as 14:00.
    int hour, min = 0, sec = 0, msec = 0, len;
    if (!sc.Number(hour, len))
        return false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(min, len))
            return false;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(sec, len))
                return false;
            if (sc.Char(QLatin1Char('.')) && !sc.Number(msec, len))
                return false;
        }
    }
    int half = 0; // 1 = AM, 2 = PM
    // Plain AM and PM are accepted even when fs names other markers.
    if (sc.Word(fs.TimeAMString) || sc.Word(QStringLiteral("AM")))
        half = 1;
    else if (sc.Word(fs.TimePMString) || sc.Word(QStringLiteral("PM")))
        half = 2;
    if (half != 0) {
        // With a marker the hour must be 1 to 12. 12 AM is hour 0, 12 PM stays 12 and 1 PM is 13.
        if (hour < 1 || hour > 12)
            return false;
        if (half == 1 && hour == 12)
            hour = 0;
        else if (half == 2 && hour < 12)
            hour += 12;
    }
    return TryEncodeTime(hour, min, sec, msec, result);
}

// ---------------------------------------------------------------------------------------------
// Format

[[noreturn]] void FormatError(const QString &format)
{
    throw EConvertError(
        QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

// Accepts an integer or a double that holds a whole number: 3.0 passes, 3.5 ends in FormatError.
// The bound stays below 2^63 (about 9.22e18), from where the cast to qint64 would be undefined.
qint64 IntegerArgument(const Variant &arg, const QString &format)
{
    switch (arg.Type()) {
    case VarType::Integer:
        return arg.AsLargeInt();
    case VarType::Double:
        if (std::isfinite(arg.AsFloat()) && arg.AsFloat() == std::trunc(arg.AsFloat()) &&
            std::fabs(arg.AsFloat()) < 9.2e18)
            return qint64(arg.AsFloat());
        break;
    default:
        break;
    }
    FormatError(format);
}

double FloatArgument(const Variant &arg, const QString &format)
{
    switch (arg.Type()) {
    case VarType::Integer:
    case VarType::Double:
        return arg.AsFloat();
    default:
        FormatError(format);
    }
}

} // namespace

// =============================================================================================

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString IntToHex(qint64 value, int digits)
{
    // A negative value is printed as its 64-bit pattern, so -1 gives sixteen F; `digits` is only a
    // minimum.
    return QStringLiteral("%1").arg(quint64(value), digits, 16, QLatin1Char('0')).toUpper();
}

// Accepts leading spaces, one sign, then a decimal number or a hexadecimal one after $ or 0x.
// Anything behind the digits, even a trailing space, makes it fail.
bool TryStrToInt64(const QString &text, qint64 &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0') &&
               (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    quint64 acc = 0;
    // A decimal magnitude may reach 2^63 only behind a minus sign. Hexadecimal may use all 64
    // bits, so $FFFFFFFFFFFFFFFF gives -1.
    const quint64 limit = base == 16 ? std::numeric_limits<quint64>::max()
                          : negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                     : quint64(std::numeric_limits<qint64>::max());
    for (; i < n; ++i) {
        const ushort c = text.at(i).unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Tested before multiplying, so acc cannot wrap. With acc at 922337203685477580 and no
        // minus, a final 7 passes; a final 8 lowers the right side to 922337203685477579 and
        // fails.
        if (acc > (limit - quint64(digit)) / quint64(base))
            return false;
        acc = acc * quint64(base) + quint64(digit);
    }
    // Negated as unsigned, because the magnitude of the lowest qint64 does not fit in a qint64.
    value = negative ? qint64(0 - acc) : qint64(acc);
    return true;
}

bool TryStrToInt(const QString &text, int &value)
{
    qint64 v;
    if (!TryStrToInt64(text, v))
        return false;
    // The text has already parsed, so these characters can only be the base prefix.
    const bool hex = text.contains(QLatin1Char('$')) || text.contains(QLatin1Char('x')) ||
                     text.contains(QLatin1Char('X'));
    // Hexadecimal up to $FFFFFFFF is taken as a 32-bit pattern: $FFFFFFFF gives -1, whereas
    // decimal 4294967295 is out of range.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) {
        value = int(quint32(v));
        return true;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

int StrToInt(const QString &text)
{
    int v;
    if (!TryStrToInt(text, v))
        ConvertError(text, "integer value");
    return v;
}

qint64 StrToInt64(const QString &text)
{
    qint64 v;
    if (!TryStrToInt64(text, v))
        ConvertError(text, "integer value");
    return v;
}

int StrToIntDef(const QString &text, int def)
{
    int v;
    return TryStrToInt(text, v) ? v : def;
}

qint64 StrToInt64Def(const QString &text, qint64 def)
{
    qint64 v;
    return TryStrToInt64(text, v) ? v : def;
}

// Copies the number into c in the form from_chars expects, with '.' for fs.DecimalSeparator,
// checking the grammar on the way. Thousands separators are not accepted: with pt-BR settings
// 1.234,5 stops at the '.' and fails.
bool TryStrToFloat(const QString &text, double &value, const FormatSettings &fs)
{
    qsizetype i = 0, n = text.size();
    while (i < n && IsBlank(text.at(i)))
        ++i;
    while (n > i && IsBlank(text.at(n - 1)))
        --n;
    std::string c; // a short number fits the string's own buffer: no allocation
    c.reserve(size_t(n - i) + 1);
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        // A '+' is skipped and not copied, because from_chars does not take one.
        if (text.at(i) == QLatin1Char('-'))
            c.push_back('-');
        ++i;
    }
    int digits = 0;
    auto takeDigits = [&]() {
        while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
            c.push_back(char(text.at(i).unicode()));
            ++digits;
            ++i;
        }
    };
    takeDigits();
    if (i < n && text.at(i) == fs.DecimalSeparator) {
        c.push_back('.');
        ++i;
        takeDigits();
    }
    // Digits on both sides of the separator are counted together, so ",5" and "5," are numbers
    // while a lone separator is not.
    if (digits == 0)
        return false;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        c.push_back('e');
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
            c.push_back(char(text.at(i).unicode()));
            ++i;
        }
        digits = 0;
        takeDigits();
        if (digits == 0)
            return false;
    }
    if (i != n)
        return false;
    double v = 0;
    const char *begin = c.data();
    // Puts a zero before a leading point: .5 becomes 0.5 and -.5 becomes -0.5.
    if (*begin == '-' && c.size() > 1 && c.at(1) == '.')
        c.insert(c.begin() + 1, '0');
    else if (*begin == '.')
        c.insert(c.begin(), '0');
    // insert may have moved the buffer, so the pointer is taken again.
    begin = c.data();
    const auto res = std::from_chars(begin, begin + c.size(), v);
    // Numbers out of range, such as 1e999, are reported through ec and fail here.
    if (res.ec != std::errc() || res.ptr != begin + c.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString &text, const FormatSettings &fs)
{
    double v;
    if (!TryStrToFloat(text, v, fs))
        ConvertError(text, "floating point value");
    return v;
}

double StrToFloatDef(const QString &text, double def, const FormatSettings &fs)
{
    double v;
    return TryStrToFloat(text, v, fs) ? v : def;
}

QString FloatToStr(double value, const FormatSettings &fs)
{
    return GeneralFormat(value, 15, fs);
}

QString FloatToStrFixed(double value, int digits, const FormatSettings &fs)
{
    return FixedFormat(value, digits, false, fs);
}

// A mask's sections and their analysis, made once per mask and thread (the printouts format
// every number of a run with a few masks).
struct MascaraAnalisada
{
    QStringList sections;
    // One entry per section, at the same index.
    QList<MaskInfo> infos;
};

const MascaraAnalisada &AnalisaMascara(const QString &mask)
{
    // Per thread, so no lock is needed. The returned reference points into this table and holds
    // until a later call on the same thread adds another mask, which may rehash or clear it.
    thread_local QHash<QString, MascaraAnalisada> analisadas;
    const auto achada = analisadas.constFind(mask);
    if (achada != analisadas.cend())
        return *achada;
    MascaraAnalisada m;
    m.sections = SplitSections(mask);
    for (const QString &section : std::as_const(m.sections))
        m.infos.append(AnalyseMask(section));
    // Bounds the memory when masks are built at run time; clearing costs no more than a new
    // analysis.
    if (analisadas.size() >= 256)
        analisadas.clear();
    return *analisadas.insert(mask, std::move(m));
}

QString FormatFloat(const QString &mask, double value, const FormatSettings &fs)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    const MascaraAnalisada &m = AnalisaMascara(mask);
    const QStringList &sections = m.sections;
    int index = 0;
    // The second section serves negative numbers and supplies its own sign. An empty one, as in
    // 0.00;;-, leaves them to the first.
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty())
        index = 1;
    const MaskInfo &info = m.infos.at(index);
    if (sections.at(index).isEmpty())
        return FloatToStr(value, fs);

    // Decide whether the value is zero as displayed by this section.
    Decimal d = ToDecimal(value);
    if (info.scientific)
        RoundDecimal(d, 15);
    else
        RoundDecimal(d, info.fracPlaceholders);
    // Tested after rounding: 0.001 with 0.00;-0.00;- would display as zero, so it takes the third
    // section and prints -.
    const bool zero = d.digits.isEmpty();
    if (zero && sections.size() >= 3 && !sections.at(2).isEmpty())
        return ApplyMask(sections.at(2), m.infos.at(2), 0.0, false, fs);
    // Only the first section needs an automatic sign, and a value shown as zero gets none.
    const bool minus = value < 0 && index == 0 && !zero;
    return ApplyMask(sections.at(index), info, value, minus, fs, &d);
}

QString FormatCurr(const QString &mask, double value, const FormatSettings &fs)
{
    // Rounds to four decimals before the mask sees the value: 0.12345678 reaches FormatFloat as
    // 0.1235.
    return FormatFloat(mask, RoundTo(value, -4), fs);
}

QString FormatDateTime(const QString &pattern, const QDateTime &value, const FormatSettings &fs)
{
    QString out;
    // An empty pattern means c: the short date, followed by the time unless it is midnight.
    AppendDateTime(out, pattern.isEmpty() ? QStringLiteral("c") : pattern, value, fs, 0);
    return out;
}

QString FormatDateTime(const QString &pattern, const QDate &value, const FormatSettings &fs)
{
    return FormatDateTime(pattern, MakeDateTime(value), fs);
}

QString DateToStr(const QDate &value, const FormatSettings &fs)
{
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

QString DateToStr(const QDateTime &value, const FormatSettings &fs)
{
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

QString TimeToStr(const QTime &value, const FormatSettings &fs)
{
    // AppendDateTime needs a full QDateTime, so the time is paired with DataZero(), the date
    // TryStrToDateTime also gives to a text with only a time.
    return FormatDateTime(fs.LongTimeFormat, MakeDateTime(DataZero(), value), fs);
}

QString TimeToStr(const QDateTime &value, const FormatSettings &fs)
{
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

QString DateTimeToStr(const QDateTime &value, const FormatSettings &fs)
{
    return FormatDateTime(QStringLiteral("c"), value, fs);
}

bool TryStrToDate(const QString &text, QDate &value, const FormatSettings &fs)
{
    Scanner sc{text};
    QDate d;
    // Nothing but blanks may follow the date: 31/12/2024 10:00 is refused here and needs
    // TryStrToDateTime.
    if (!ScanDate(sc, d, fs) || !sc.AtEnd())
        return false;
    value = d;
    return true;
}

QDate StrToDate(const QString &text, const FormatSettings &fs)
{
    QDate d;
    if (!TryStrToDate(text, d, fs))
        ConvertError(text, "date");
    return d;
}

QDate StrToDateDef(const QString &text, const QDate &def, const FormatSettings &fs)
{
    QDate d;
    return TryStrToDate(text, d, fs) ? d : def;
}

bool TryStrToTime(const QString &text, QTime &value, const FormatSettings &fs)
{
    Scanner sc{text};
    QTime t;
    if (!ScanTime(sc, t, fs) || !sc.AtEnd())
        return false;
    value = t;
    return true;
}

QTime StrToTime(const QString &text, const FormatSettings &fs)
{
    QTime t;
    if (!TryStrToTime(text, t, fs))
        ConvertError(text, "time");
    return t;
}

QTime StrToTimeDef(const QString &text, const QTime &def, const FormatSettings &fs)
{
    QTime t;
    return TryStrToTime(text, t, fs) ? t : def;
}

bool TryStrToDateTime(const QString &text, QDateTime &value, const FormatSettings &fs)
{
    Scanner sc{text};
    QDate d;
    QTime t(0, 0);
    // Once a date has been read, whatever follows must be a valid time; with nothing after it, t
    // stays at midnight.
    if (ScanDate(sc, d, fs)) {
        if (!sc.AtEnd() && (!ScanTime(sc, t, fs) || !sc.AtEnd()))
            return false;
    } else {
        // ScanDate may have consumed characters before failing, such as the 14 of 14:30, so the
        // time scan starts over.
        sc.pos = 0;
        if (!ScanTime(sc, t, fs) || !sc.AtEnd())
            return false;
        d = DataZero();
    }
    value = MakeDateTime(d, t);
    return true;
}

QDateTime StrToDateTime(const QString &text, const FormatSettings &fs)
{
    QDateTime v;
    if (!TryStrToDateTime(text, v, fs))
        ConvertError(text, "date and time");
    return v;
}

QDateTime StrToDateTimeDef(const QString &text, const QDateTime &def, const FormatSettings &fs)
{
    QDateTime v;
    return TryStrToDateTime(text, v, fs) ? v : def;
}

QString Format(const QString &format, const QList<Variant> &args, const FormatSettings &fs)
{
    // Specifiers have the form %[index:][-][width][.precision]type, read strictly in that order.
    QString out;
    // An index moves this, and later specifiers go on from there: "%1:s %s" takes arguments 1 and
    // 2, counted from 0.
    qsizetype argIndex = 0;
    auto nextArg = [&]() -> const Variant & {
        if (argIndex >= args.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
        return args.at(argIndex++);
    };
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format.at(i++);
        if (c != QLatin1Char('%')) {
            out.append(c);
            continue;
        }
        if (i < n && format.at(i) == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            ++i;
            continue;
        }
        // For '*' the number comes from the next argument, so width and precision arguments stand
        // in the list before the value they format.
        auto readNumber = [&](int &value) -> bool {
            if (i < n && format.at(i) == QLatin1Char('*')) {
                ++i;
                value = int(IntegerArgument(nextArg(), format));
                return true;
            }
            bool any = false;
            value = 0;
            while (i < n && format.at(i).isDigit()) {
                value = value * 10 + format.at(i).digitValue();
                ++i;
                any = true;
            }
            return any;
        };
        int number = 0;
        // A first number may be an index or a width; only a ':' after it tells which.
        bool haveNumber = readNumber(number);
        if (haveNumber && i < n && format.at(i) == QLatin1Char(':')) {
            argIndex = number;
            ++i;
            haveNumber = false;
        }
        bool left = false;
        // haveNumber still set means the width has already been read, so '-' is no longer taken as
        // left alignment.
        if (!haveNumber && i < n && format.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = -1;
        if (haveNumber)
            width = number;
        else if (readNumber(number))
            width = number;
        int precision = -1;
        if (i < n && format.at(i) == QLatin1Char('.')) {
            ++i;
            if (!readNumber(precision))
                precision = 0;
        }
        // The format ended inside a specifier, before its type letter.
        if (i >= n)
            FormatError(format);
        const QChar type = format.at(i++).toLower();
        const Variant &arg = nextArg();
        QString text;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            qint64 v = IntegerArgument(arg, format);
            // A negative number within int range is shown as its 32-bit unsigned value: -1 gives
            // 4294967295.
            if (type == QLatin1Char('u') && v < 0 && v >= std::numeric_limits<int>::min())
                v = qint64(quint32(qint32(v)));
            text = QString::number(qAbs(v));
            // Zeros are added before the sign goes on, so -5 with %.3d gives -005.
            if (precision > text.size())
                text = QString(precision - text.size(), QLatin1Char('0')) + text;
            if (v < 0)
                text.prepend(QLatin1Char('-'));
            break;
        }
        case 'x':
        case 'p': {
            const qint64 v = IntegerArgument(arg, format);
            // A negative number within int range prints eight digits, -1 as FFFFFFFF; one below
            // that range prints its 64-bit pattern.
            const quint64 u = (v < 0 && v >= std::numeric_limits<int>::min())
                                  ? quint64(quint32(qint32(v)))
                                  : quint64(v);
            text = QString::number(u, 16).toUpper();
            const int minDigits = type == QLatin1Char('p') ? 8 : precision;
            if (minDigits > text.size())
                text = QString(minDigits - text.size(), QLatin1Char('0')) + text;
            break;
        }
        case 'f':
            text = FixedFormat(FloatArgument(arg, format), precision < 0 ? 2 : qMin(precision, 18),
                               false, fs);
            break;
        case 'n':
            text = FixedFormat(FloatArgument(arg, format), precision < 0 ? 2 : qMin(precision, 18),
                               true, fs);
            break;
        case 'm': {
            const int decimals = precision < 0 ? fs.CurrencyDecimals : qMin(precision, 18);
            QString amount = FixedFormat(FloatArgument(arg, format), decimals, true, fs);
            // The sign is taken off and put before the currency: -1234.5 gives -R$ 1.234,50 with
            // pt-BR settings.
            const bool negative = amount.startsWith(QLatin1Char('-'));
            if (negative)
                amount.remove(0, 1);
            text = (negative ? QStringLiteral("-") : QString()) + fs.CurrencyString +
                   QLatin1Char(' ') + amount;
            break;
        }
        case 'e': {
            const double v = FloatArgument(arg, format);
            // Precision counts all significant digits here and not decimals: 12345.678 with %.4e
            // gives 1,235E+004.
            const int digits = precision < 0 ? 15 : qBound(1, precision, 17);
            Decimal d = ToDecimal(v, digits);
            text = v < 0 ? QStringLiteral("-") : QString();
            // ToDecimal strips trailing zeros; DigitsAt puts them back up to the full length.
            const QString mantissa = DigitsAt(d, 0, digits);
            text += mantissa.left(1);
            if (digits > 1)
                text += fs.DecimalSeparator + mantissa.mid(1);
            const int exp = d.digits.isEmpty() ? 0 : d.dp - 1;
            text += QStringLiteral("E%1%2")
                        .arg(exp < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                        .arg(qAbs(exp), 3, 10, QLatin1Char('0'));
            break;
        }
        case 'g':
            text = GeneralFormat(FloatArgument(arg, format), precision < 0 ? 15 : precision, fs);
            break;
        case 's':
            if (arg.IsArray() || arg.Type() == VarType::Bytes)
                FormatError(format);
            text = VarToStr(arg);
            if (precision >= 0)
                text.truncate(precision);
            break;
        default:
            FormatError(format);
        }
        // Width only pads; a longer text is written whole.
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        out.append(text);
    }
    return out;
}

QString Trim(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s.at(b)))
        ++b;
    // Stopping at b makes a text of blanks alone come out empty.
    while (e > b && IsBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QString TrimLeft(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && IsBlank(s.at(b)))
        ++b;
    return s.mid(b);
}

QString TrimRight(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && IsBlank(s.at(e - 1)))
        --e;
    return s.left(e);
}

QString UpperCase(const QString &s)
{
    QString r = s;
    // Only a to z change, 32 codes down to A to Z; ç and ã stay as they are, unlike in
    // AnsiUpperCase.
    for (QChar &c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 32);
    return r;
}

QString LowerCase(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

QString AnsiUpperCase(const QString &s)
{
    // Character by character, so that the length never changes ('ß' stays 'ß').
    QString r = s;
    for (QChar &c : r)
        c = c.toUpper();
    return r;
}

QString AnsiLowerCase(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        c = c.toLower();
    return r;
}

bool SameText(const QString &a, const QString &b)
{
    // Case is ignored but accents are not: SÃO equals são and differs from sao.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString StringOfChar(QChar c, int count)
{
    return count > 0 ? QString(count, c) : QString();
}

QString QuotedStr(const QString &s)
{
    QString r = s;
    // Inner quotes are doubled before the outer ones go on, otherwise those would be doubled as
    // well: d'água becomes 'd''água'.
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString Copy(const QString &s, int index, int count)
{
    // Positions start at 1: Copy("abcdef", 3, 2) is "cd". An index below 1 is raised to 1 without
    // shortening count, and a count past the end stops at the end.
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return QString();
    return s.mid(index - 1, count);
}

int Pos(const QString &sub, const QString &s)
{
    // indexOf finds an empty text at 0, which would report position 1; here it counts as not
    // found.
    if (sub.isEmpty())
        return 0;
    // Adding 1 makes positions start at 1 and turns indexOf's -1 into 0, the result for not found.
    return int(s.indexOf(sub)) + 1;
}
