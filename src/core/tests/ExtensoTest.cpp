/*
 * Compares whole Portuguese phrases for three-digit groups, amounts and dates with what the
 * conversion functions return. Matching is exact, so spacing, accents and the placing of "e" are
 * all part of the checked result. Amounts run with and without the currency words, and the range
 * limits are checked through EConvertError.
 */
#include "core/text/Extenso.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(Extenso, CentenaPorExtenso)
{
    // The input is text padded to three digits. 100 alone is "cem", while 101 switches to "cento
    // e", and "000" gives no words.
    const struct
    {
        QString centena;
        QString esperado;
    } casos[] = {
        {"000", ""},
        {"001", "um"},
        {"010", "dez"},
        {"019", "dezenove"},
        {"020", "vinte"},
        {"021", "vinte e um"},
        {"100", "cem"},
        {"101", "cento e um"},
        {"115", "cento e quinze"},
        {"120", "cento e vinte"},
        {"999", "novecentos e noventa e nove"},
        {"305", "trezentos e cinco"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(CentenaPorExtenso(c.centena), c.esperado) << c.centena.toStdString();
}

TEST(Extenso, ValorPorExtensoWithCurrency)
{
    // The double spaces are expected: in 1001000 the scale word "milhão " brings its own space
    // before the separator and "um mil".
    const struct
    {
        double valor;
        QString esperado;
    } casos[] = {
        {0, "zero reais"},
        {1, "um real"},
        {0.01, "um centavo"},
        {0.5, "cinquenta centavos"},
        {1.01, "um real e um centavo"},
        {2.29, "dois reais e vinte e nove centavos"},
        {1250.75, "um mil duzentos e cinquenta reais e setenta e cinco centavos"},
        {1000000, "um milhão  reais"}, // the singular scale word ends with a space
        {2000000, "dois milhões reais"},
        {1001000, "um milhão  um mil reais"},
        {1000000000, "um bilhão  reais"},
        {123456789012.34, "cento e vinte e três bilhões quatrocentos e cinquenta e seis milhões "
                          "setecentos e oitenta e nove mil doze reais e trinta e quatro centavos"},
        // 99.5 cents and above carry into the next unit instead of "cem centavos".
        {1.996, "dois reais"},
        {0.999, "um real"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValorPorExtenso(true, c.valor), c.esperado) << c.valor;
}

TEST(Extenso, ValorPorExtensoWithoutCurrency)
{
    EXPECT_EQ(ValorPorExtenso(false, 101), "cento e um");
    EXPECT_EQ(ValorPorExtenso(false, 100), "cem");
    EXPECT_EQ(ValorPorExtenso(false, 115), "cento e quinze");
    EXPECT_EQ(ValorPorExtenso(false, 0), "zero");
    EXPECT_EQ(ValorPorExtenso(false, 2026), "dois mil vinte e seis");
    // The fraction is read as hundredths, so .5 becomes 50, "cinquenta", and not "cinco".
    EXPECT_EQ(ValorPorExtenso(false, 3.5), "três e cinquenta");
}

TEST(Extenso, UnsupportedAmountsRaise)
{
    EXPECT_THROW(ValorPorExtenso(true, -1), EConvertError);
    EXPECT_THROW(ValorPorExtenso(true, 1e15), EConvertError);
    // Fifteen nines is the largest whole amount accepted; one more is 1e15, which raises.
    EXPECT_NO_THROW(ValorPorExtenso(true, 999999999999999.0));
}

TEST(Extenso, DataPorExtenso)
{
    EXPECT_EQ(DataPorExtenso(QDate(2026, 12, 10)), "dez de dezembro de dois mil vinte e seis");
    EXPECT_EQ(DataPorExtenso(QDate(2027, 1, 1)), "um de janeiro de dois mil vinte e sete");
    EXPECT_EQ(DataPorExtenso(QDate(2024, 3, 31)),
              "trinta e um de março de dois mil vinte e quatro");
    // A null date gives empty text and does not raise.
    EXPECT_EQ(DataPorExtenso(QDate()), "");
}

} // namespace
