/*
 * Checks TBarcode's encoders without drawing anything: the check digits, the symbol values of Code
 * 128 and the final strings of modules, where 1 is a bar and 0 a space. The tests are tables of
 * inputs with expected results. Refused inputs are compared by their whole message, so rewording a
 * message in the encoder means changing it here as well.
 */
#include "platform/print/TBarcode.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

// The module strings below were checked by decoding printed symbols with an independent
// barcode reader.

TEST(Barcode, Ean13CheckDigitOfPublishedCodes)
{
    // Digits are weighted 1 and 3 in turn from the left. For 590123412345 that is 17 + 3 * 22 =
    // 83, and 7 brings it to 90. The row of zeros covers a sum that is already a multiple of 10,
    // where the digit must be 0 and not 10.
    const struct
    {
        const char *twelve;
        int check;
    } cases[] = {
        {"400638133393", 1}, {"590123412345", 7}, {"978030640615", 7}, {"000000000000", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(TBarcode::Ean13CheckDigit(QString::fromLatin1(c.twelve)), c.check) << c.twelve;
    EXPECT_EQ(TBarcode::Ean13Digits(QStringLiteral("590123412345")),
              QStringLiteral("5901234123457"));
}

TEST(Barcode, Ean13RefusesBadInput)
{
    // Each value breaks one rule: a full code whose last digit should be 1, a code of 11 digits,
    // and one of the right length with a letter in it.
    const struct
    {
        const char *value;
        const char *message;
    } cases[] = {
        {"4006381333932", "Dígito verificador inválido no código EAN-13: \"4006381333932\"."},
        {"40063813339", "O código EAN-13 deve ter 12 ou 13 dígitos: \"40063813339\"."},
        {"40063813339A", "O código de barras EAN-13 aceita somente dígitos: \"40063813339A\"."},
    };
    for (const auto &c : cases) {
        try {
            TBarcode::Ean13Modules(QString::fromUtf8(c.value));
            // Reached only when nothing was raised; without it an accepted bad value would pass
            // unnoticed.
            ADD_FAILURE() << c.value;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(Barcode, KnownSymbols)
{
    // The lengths follow from the symbologies: EAN-13 has 95 modules, and the ten interleaved
    // digits take 4 for the start, 5 pairs of 18 and 5 for the stop, 99 in all, with wide elements
    // three modules wide.
    const struct
    {
        TBarcodeKind kind;
        const char *value;
        const char *modules;
    } cases[] = {
        {TBarcodeKind::Code128, "Wikipedia",
         "11010010000111010001101000011010011000010010100001101001010011110010110010000100001001101"
         "000011010010010110000111100100101100011101011"},
        {TBarcodeKind::Code128, "PJJ123C",
         "11010010000111011101101011011100010110111000100111001101100111001011001011100100010001101"
         "11010001101100011101011"},
        {TBarcodeKind::Ean13, "4006381333931",
         "10100011010100111010111101111010001001011001101010100001010000101000010111010010000101100"
         "110101"},
        {TBarcodeKind::Interleaved2of5, "1234567890",
         "10101110100010101110001110111010001010001110100011100010101000101011100011101011101000111"
         "0001011101"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TBarcode::Modules(c.kind, QString::fromLatin1(c.value)),
                  QString::fromLatin1(c.modules))
            << c.value;
}

// Subset C packs two digits into a symbol but switching costs one, so the cases sit on both sides
// of the break-even: five digits between letters stay in B, six switch to C. In an odd run the
// spare digit stays in B, first in "A1234567" and last in "12345ab". Values in B are the character
// code less 32; the tab is 73 in A.
TEST(Barcode, Code128ChoosesSubsets)
{
    // 103/104/105 start A/B/C, 99/100/101 switch to C/B/A; check symbol and stop (106) last.
    const struct
    {
        QString value;
        QList<int> data;
    } cases[] = {
        {QStringLiteral("Wikipedia"), {104, 55, 73, 75, 73, 80, 69, 68, 73, 65}},
        {QStringLiteral("12345678"), {105, 12, 34, 56, 78}},
        {QStringLiteral("12"), {105, 12}},
        {QStringLiteral("ABC123"), {104, 33, 34, 35, 17, 18, 19}},
        {QStringLiteral("AB12345678"), {104, 33, 34, 99, 12, 34, 56, 78}},
        {QStringLiteral("A1234567"), {104, 33, 17, 99, 23, 45, 67}},
        {QStringLiteral("12345ab"), {105, 12, 34, 100, 21, 65, 66}},
        {QStringLiteral("ab12345cd"), {104, 65, 66, 17, 18, 19, 20, 21, 67, 68}},
        {QStringLiteral("ab123456cd"), {104, 65, 66, 99, 12, 34, 56, 100, 67, 68}},
        {QStringLiteral("A\tB"), {103, 33, 73, 34}},
        {QStringLiteral("ab\tc"), {104, 65, 66, 101, 73, 100, 67}},
    };
    for (const auto &c : cases) {
        // The two extra values are the check symbol and the stop.
        const QList<int> values = TBarcode::Code128Values(c.value);
        ASSERT_EQ(values.size(), c.data.size() + 2) << c.value.toStdString();
        EXPECT_EQ(values.mid(0, c.data.size()), c.data) << c.value.toStdString();
        // The start code counts once and each later value is multiplied by its position. For "12"
        // that is 105 + 1 * 12 = 117, and 117 % 103 gives 14.
        int sum = c.data.first();
        for (qsizetype i = 1; i < c.data.size(); ++i)
            sum += int(i) * c.data.at(i);
        EXPECT_EQ(values.at(values.size() - 2), sum % 103) << c.value.toStdString();
        EXPECT_EQ(values.last(), 106);
        // Each symbol is 11 modules wide except the stop, which has 13: "12" has four values, so 3
        // * 11 + 13 = 46.
        EXPECT_EQ(TBarcode::Code128Modules(c.value).size(), 11 * (values.size() - 1) + 13);
    }
    // A fixed number, independent of the sum computed in the loop: the weighted total is 3281, and
    // 3281 % 103 is 88.
    EXPECT_EQ(TBarcode::Code128Values(QStringLiteral("Wikipedia")).at(10), 88);
}

TEST(Barcode, SubsetCAndInterleavedNeedEvenDigits)
{
    // Digits are taken in pairs, so "01" becomes the value 1 and the leading zero is not lost. The
    // check is 152 % 103 = 49.
    EXPECT_EQ(TBarcode::Code128Values(QStringLiteral("0123"), true),
              (QList<int>{105, 1, 23, (105 + 1 + 46) % 103, 106}));
    // "12AB" has an even length, so only its letters can be refused. In "Ação" the message names
    // the first character that cannot be encoded.
    const struct
    {
        TBarcodeKind kind;
        const char *value;
        const char *message;
    } cases[] = {
        {TBarcodeKind::Code128C, "123",
         "O código de barras Code 128-C exige um número par de dígitos: \"123\"."},
        {TBarcodeKind::Code128C, "12AB",
         "O código de barras Code 128-C aceita somente dígitos: \"12AB\"."},
        {TBarcodeKind::Interleaved2of5, "12345",
         "O código de barras Intercalado 2 de 5 exige um número par de dígitos: \"12345\"."},
        {TBarcodeKind::Code128, "", "Código de barras Code 128 sem conteúdo."},
        {TBarcodeKind::Code128, "Ação",
         "Caractere \"ç\" inválido para o código de barras Code 128."},
    };
    for (const auto &c : cases) {
        try {
            TBarcode::Modules(c.kind, QString::fromUtf8(c.value));
            ADD_FAILURE() << c.value;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
        }
    }
}
