/*
 * Turns a value into a string with one character per module, "1" for a bar and "0" for a space,
 * for Code 128, EAN-13 and Interleaved 2 of 5. Modules picks the symbology; each one checks its
 * input first and raises Exception for content it cannot encode. Code 128 goes through a list of
 * symbol values that is then looked up in the width table, while the other two build the modules
 * directly from digit patterns. The strings hold no quiet zone, so the drawing side has to leave
 * the blank margins.
 */
#include "platform/print/TBarcode.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace {

// Bar and space widths (in modules) of the Code 128 symbol values 0 to 105; value 106 is the
// stop pattern, which has a final two-module bar.
const char *const Code128Widths[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Symbol values that control the reading instead of carrying text. The numbers 99 to 101 stand for
// characters or digit pairs in other subsets, so their meaning depends on the subset in force: 99
// is the pair "99" in C, but the switch to C in A and B.
enum { CodeC = 99, CodeB = 100, CodeA = 101, StartA = 103, StartB = 104, StartC = 105, Stop = 106 };
enum class Subset { A, B, C };

// Accepts ASCII digits only. QChar::isDigit would also let through digits of other scripts, which
// the pattern tables and value formulas do not cover.
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int DigitRun(const QString &s, qsizetype from)
{
    int n = 0;
    while (from + n < s.size() && IsDigit(s.at(from + n)))
        ++n;
    return n;
}

// A control character (0-31) needs subset A; a lower-case letter or one of "`{|}~" and DEL
// needs B. Looks ahead from `from` for the first character that decides between them.
Subset PreferredAB(const QString &s, qsizetype from)
{
    // Characters 32 to 95 exist in both subsets and decide nothing, so they are passed over; when
    // none decides, B is taken.
    for (qsizetype i = from; i < s.size(); ++i) {
        const ushort c = s.at(i).unicode();
        if (c < 32)
            return Subset::A;
        if (c >= 96)
            return Subset::B;
    }
    return Subset::B;
}

// In A the control characters follow the printable ones: "A" (65) gives 33 and a tab (9) gives 73.
// The character must fit the subset, which FitsIn tells; a tab in B would give a negative value.
int ValueIn(Subset subset, ushort c)
{
    if (subset == Subset::A)
        return c < 32 ? c + 64 : c - 32;
    return c - 32;
}

bool FitsIn(Subset subset, ushort c)
{
    return subset == Subset::A ? c < 96 : (c >= 32 && c < 128);
}

// Widths alternate between bar and space, starting with a bar: "212222" becomes "11011001100". The
// result is added after the modules passed in, so symbols can be chained.
QString Expand(const QString &widths, QString modules = QString())
{
    for (qsizetype i = 0; i < widths.size(); ++i)
        modules.append(
            QString(widths.at(i).digitValue(), i % 2 == 0 ? QLatin1Char('1') : QLatin1Char('0')));
    return modules;
}

void RequireDigits(const QString &value, const QString &symbology)
{
    if (value.isEmpty())
        throw Exception(QStringLiteral("Código de barras %1 sem conteúdo.").arg(symbology));
    for (QChar c : value)
        if (!IsDigit(c))
            throw Exception(QStringLiteral("O código de barras %1 aceita somente dígitos: \"%2\".")
                                .arg(symbology, value));
}

// L patterns of the EAN digits (left half, odd parity); R is L with bars and spaces swapped
// (right half) and G is R reversed (left half, even parity).
const char *const EanL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
// Parity of the six left digits for each first digit (L or G).
const char *const EanParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                   "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// Digit 0 is "0001101" in L and so "1110010" here.
QString EanR(int digit)
{
    QString r = QString::fromLatin1(EanL[digit]);
    for (QChar &c : r)
        c = c == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    return r;
}

// Digit 0, "1110010" in R, reads "0100111" backwards.
QString EanG(int digit)
{
    QString r = EanR(digit);
    std::reverse(r.begin(), r.end());
    return r;
}

// Narrow (n) and wide (w) elements of the digits in Interleaved 2 of 5.
const char *const ItfPatterns[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                     "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

} // namespace

// Returns the start symbol, the data with its subset switches, the check symbol and the stop.
// "1234567" starts in C with 12, 34 and 56, then switches to B for the single 7: 105, 12, 34, 56,
// 100, 23, followed by check and stop.
QList<int> TBarcode::Code128Values(const QString &value, bool subsetCOnly)
{
    if (value.isEmpty())
        throw Exception(QStringLiteral("Código de barras Code 128 sem conteúdo."));
    QList<int> values;
    if (subsetCOnly) {
        RequireDigits(value, QStringLiteral("Code 128-C"));
        // Subset C packs two digits into each symbol, so an odd count is refused instead of being
        // padded with a zero the caller did not ask for.
        if (value.size() % 2 != 0)
            throw Exception(
                QStringLiteral("O código de barras Code 128-C exige um número par de dígitos: "
                               "\"%1\".")
                    .arg(value));
        values.append(StartC);
        for (qsizetype i = 0; i < value.size(); i += 2)
            values.append(value.mid(i, 2).toInt());
    } else {
        // Every character is checked up front: the loop below relies on each one fitting A or B.
        for (QChar c : value)
            if (c.unicode() > 127)
                throw Exception(
                    QStringLiteral("Caractere \"%1\" inválido para o código de barras Code 128.")
                        .arg(c));
        Subset subset;
        const int lead = DigitRun(value, 0);
        // Four leading digits or more (or a value of just two digits) start in subset C; an
        // odd digit left over goes to the subset that follows.
        if (lead >= 4 || (lead == 2 && value.size() == 2)) {
            subset = Subset::C;
            values.append(StartC);
        } else {
            subset = PreferredAB(value, 0);
            values.append(subset == Subset::A ? StartA : StartB);
        }
        qsizetype i = 0;
        while (i < value.size()) {
            const int run = DigitRun(value, i);
            if (subset == Subset::C) {
                if (run >= 2) {
                    values.append(value.mid(i, 2).toInt());
                    i += 2;
                    continue;
                }
                // Fewer than two digits are left, so C cannot go on. Only the switch is written
                // here; the character itself is encoded on the next pass, where the short run
                // cannot lead straight back to C.
                subset = PreferredAB(value, i);
                values.append(subset == Subset::A ? CodeA : CodeB);
                continue;
            }
            // A run of digits is worth subset C when it saves symbols: four or more at the
            // end, six or more in the middle. An odd run sends its first digit here.
            const bool atEnd = i + run == value.size();
            // "AB12345" ends in five digits: the 1 is sent in B as 17, then come the switch to C
            // and the pairs 23 and 45. Dropping the odd digit first leaves an even run for C.
            if (run >= (atEnd ? 4 : 6)) {
                if (run % 2 != 0) {
                    values.append(ValueIn(subset, value.at(i).unicode()));
                    ++i;
                }
                subset = Subset::C;
                values.append(CodeC);
                continue;
            }
            const ushort c = value.at(i).unicode();
            // A character up to 127 that does not fit one of A and B fits the other, so changing
            // over once is enough.
            if (!FitsIn(subset, c)) {
                subset = subset == Subset::A ? Subset::B : Subset::A;
                values.append(subset == Subset::A ? CodeA : CodeB);
            }
            values.append(ValueIn(subset, c));
            ++i;
        }
    }
    // The start value counts once, and each later symbol is multiplied by its position, subset
    // switches included. For "1234": 105 + 1 × 12 + 2 × 34 = 185, and 185 % 103 = 82.
    int sum = values.first();
    for (qsizetype k = 1; k < values.size(); ++k)
        sum += int(k) * values.at(k);
    values.append(sum % 103);
    values.append(Stop);
    return values;
}

QString TBarcode::Code128Modules(const QString &value, bool subsetCOnly)
{
    QString modules;
    // Symbol values are direct indexes into the width table, the stop at 106 being its last entry.
    for (int v : Code128Values(value, subsetCOnly))
        modules = Expand(QString::fromLatin1(Code128Widths[v]), modules);
    return modules;
}

// Weights run 1, 3, 1, 3 from the left. "123456789012" sums to 92, so the digit is 8; the outer
// remainder turns 10 into 0 when the sum is a multiple of ten.
int TBarcode::Ean13CheckDigit(const QString &twelveDigits)
{
    RequireDigits(twelveDigits, QStringLiteral("EAN-13"));
    if (twelveDigits.size() != 12)
        throw Exception(
            QStringLiteral("O código EAN-13 deve ter 12 ou 13 dígitos: \"%1\".").arg(twelveDigits));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelveDigits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

// Gives back 13 digits in either case: twelve get their check digit added, while thirteen must
// already end in the right one or Exception is raised.
QString TBarcode::Ean13Digits(const QString &digits)
{
    RequireDigits(digits, QStringLiteral("EAN-13"));
    if (digits.size() != 12 && digits.size() != 13)
        throw Exception(
            QStringLiteral("O código EAN-13 deve ter 12 ou 13 dígitos: \"%1\".").arg(digits));
    const int check = Ean13CheckDigit(digits.left(12));
    if (digits.size() == 13 && digits.at(12).digitValue() != check)
        throw Exception(
            QStringLiteral("Dígito verificador inválido no código EAN-13: \"%1\".").arg(digits));
    return digits.left(12) + QString::number(check);
}

QString TBarcode::Ean13Modules(const QString &digits)
{
    const QString d = Ean13Digits(digits);
    // The first digit has no bars of its own; it is carried by the choice of L or G for the next
    // six. A leading 1 gives LLGLGG, so the third, fifth and sixth of them use G.
    const char *parity = EanParity[d.at(0).digitValue()];
    QString modules = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i) {
        const int digit = d.at(i).digitValue();
        modules += parity[i - 1] == 'L' ? QString::fromLatin1(EanL[digit]) : EanG(digit);
    }
    modules += QStringLiteral("01010");
    // The right half uses R throughout. With the guards this makes 3 + 42 + 5 + 42 + 3 = 95
    // modules.
    for (int i = 7; i <= 12; ++i)
        modules += EanR(d.at(i).digitValue());
    modules += QStringLiteral("101");
    return modules;
}

// Digits are drawn in pairs, so an odd count is refused. Each digit has two wide and three narrow
// elements, which makes 18 modules a pair; "12" takes 4 + 18 + 5 = 27.
QString TBarcode::Interleaved2of5Modules(const QString &digits)
{
    RequireDigits(digits, QStringLiteral("Intercalado 2 de 5"));
    if (digits.size() % 2 != 0)
        throw Exception(
            QStringLiteral("O código de barras Intercalado 2 de 5 exige um número par de "
                           "dígitos: \"%1\".")
                .arg(digits));
    // A wide element is three modules and a narrow one is one; the stop pattern below uses the
    // same ratio.
    const auto element = [](char nw, QChar module) { return QString(nw == 'w' ? 3 : 1, module); };
    QString modules = QStringLiteral("1010");
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const char *bars = ItfPatterns[digits.at(i).digitValue()];
        const char *spaces = ItfPatterns[digits.at(i + 1).digitValue()];
        // The first digit of the pair sets the bars and the second the spaces between them. "10"
        // mixes wnnnw with nnwwn into "111010100010001110".
        for (int k = 0; k < 5; ++k) {
            modules += element(bars[k], QLatin1Char('1'));
            modules += element(spaces[k], QLatin1Char('0'));
        }
    }
    // The stop is a wide bar, a narrow space and a narrow bar, unlike the four narrow elements of
    // the start, so a reader can tell the direction.
    modules += QStringLiteral("111"
                              "0"
                              "1");
    return modules;
}

QString TBarcode::Modules(TBarcodeKind kind, const QString &value)
{
    switch (kind) {
    case TBarcodeKind::Code128:
        return Code128Modules(value);
    case TBarcodeKind::Code128C:
        return Code128Modules(value, true);
    case TBarcodeKind::Ean13:
        return Ean13Modules(value);
    case TBarcodeKind::Interleaved2of5:
        return Interleaved2of5Modules(value);
    }
    // Reached only with a kind outside the cases above, which then gives an empty string instead
    // of an error.
    return QString();
}

// For EAN-13 the text includes the check digit even when twelve digits were given, and a bad value
// raises Exception as it does for the bars. The other kinds return the value unchecked.
QString TBarcode::HumanReadable(TBarcodeKind kind, const QString &value)
{
    return kind == TBarcodeKind::Ean13 ? Ean13Digits(value) : value;
}
