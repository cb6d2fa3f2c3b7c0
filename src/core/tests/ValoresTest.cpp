/*
 * Fixes the results of the money, instalment and date helpers at the points where rounding or
 * loose typing would change them. Amounts are cut and rounded on their decimal text, and the
 * instalment cases build on that cut: equal shares are truncated to cents and the first one takes
 * what is left. The term lists and typed dates show which sloppy input is tolerated and which
 * raises EConvertError. Several cases start from an output with known contents, to prove that a
 * refused call leaves it as it was.
 */
#include "core/text/Valores.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Turns the Variant array of instalments into plain numbers, so that EsperaValores can compare it
// with a literal list.
QList<double> Valores(const Variant &array)
{
    QList<double> r;
    for (const Variant &v : array.AsList())
        r << v.AsFloat();
    return r;
}

void EsperaValores(const QList<double> &obtidos, const QList<double> &esperados)
{
    // The size is asserted first because the loop indexes both lists; a mismatch leaves this
    // helper, while the calling test goes on. The tolerance is far below one cent, so it hides
    // binary noise but no lost cent.
    ASSERT_EQ(obtidos.size(), esperados.size());
    for (qsizetype i = 0; i < obtidos.size(); ++i)
        EXPECT_NEAR(obtidos.at(i), esperados.at(i), 1e-9) << "parcela " << i;
}

TEST(Valores, TwoDecimalCutWorksOnTheDecimalText)
{
    // 0.29 is the telling case: in binary 0.29 * 100 falls just under 29, and cutting that product
    // would give 0.28. Negative values are cut toward zero, so -1.239 becomes -1.23, not -1.24.
    const struct
    {
        double valor;
        double esperado;
    } casos[] = {
        {1.239, 1.23}, {-1.239, -1.23}, {0.29, 0.29},
        {2.999, 2.99}, {5, 5},          {1.1, 1.1},
        {0.000001, 0}, {1e20, 1e20},    {33.3333333333333, 33.33},
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(TruncaDuasCasas(c.valor), c.esperado) << c.valor;
}

TEST(Valores, TruncaDecimaisAndArredonda)
{
    // The first argument is the number of places to keep. A value with fewer places is unchanged,
    // and zero places leave the integer part, again toward zero.
    EXPECT_DOUBLE_EQ(TruncaDecimais(3, 1.5), 1.5);
    EXPECT_DOUBLE_EQ(TruncaDecimais(3, 1.23456), 1.234);
    EXPECT_DOUBLE_EQ(TruncaDecimais(0, 7.99), 7);
    EXPECT_DOUBLE_EQ(TruncaDecimais(0, -7.99), -7);
    EXPECT_DOUBLE_EQ(TruncaDecimais(2, 0.29), 0.29);
    EXPECT_DOUBLE_EQ(TruncaDecimais(4, 0.000001), 0);
    // The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00; the text still reads 1.005 and rounds up.
    EXPECT_DOUBLE_EQ(ArredondaDuasCasas(1.005), 1.01); // halves away from zero on the text
    EXPECT_DOUBLE_EQ(ArredondaDuasCasas(2.344), 2.34);
    EXPECT_DOUBLE_EQ(ArredondaDuasCasas(-2.345), -2.35);
}

TEST(Valores, DivideValorParcelasPutsTheRemainderOnTheFirst)
{
    Variant saida;
    // 100 / 3 is cut to 33.33; three of those make 99.99, and the missing 0.01 goes to the first
    // instalment, so the sum stays 100.00.
    DivideValorParcelas(3, saida, 100.00);
    EsperaValores(Valores(saida), {33.34, 33.33, 33.33});
    DivideValorParcelas(3, saida, 10.00);
    EsperaValores(Valores(saida), {3.34, 3.33, 3.33});
    // The share of 0.01 / 2 cuts to zero, so the first instalment carries the whole cent and the
    // second is 0.00.
    DivideValorParcelas(2, saida, 0.01);
    EsperaValores(Valores(saida), {0.01, 0.00});
    // A single instalment is the amount itself, not cut to cents.
    DivideValorParcelas(1, saida, 12.345);
    EsperaValores(Valores(saida), {12.345});

    // A count of zero or less is ignored without an exception, and the output keeps its previous
    // content.
    Variant intocada("antes");
    DivideValorParcelas(0, intocada, 100);
    DivideValorParcelas(-2, intocada, 100);
    EXPECT_EQ(intocada.AsString(), "antes");
}

TEST(Valores, DivideValorParcelasRefusesACountNoConditionCanHave)
{
    Variant saida;
    // 255 is the last count accepted; 256 below is the first one refused.
    DivideValorParcelas(MaximoParcelas, saida, 255.00);
    EXPECT_EQ(saida.ArrayLength(), 255);
    // The larger counts, up to the greatest int, must be refused before an array of that size is
    // built. The exception also has to come before the output is touched.
    for (int quantidade : {256, 1000, 100000000, std::numeric_limits<int>::max()}) {
        Variant intocada("antes");
        try {
            DivideValorParcelas(quantidade, intocada, 100);
            ADD_FAILURE() << quantidade << " accepted";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Quantidade de parcelas inválida: %1. O máximo é 255.")
                          .arg(quantidade));
        }
        EXPECT_EQ(intocada.AsString(), "antes");
    }
}

TEST(Valores, MoneyCutsOfSmallValuesReadThePlainDecimalText)
{
    // A value such as 2.3e-05 prints in exponent notation, where the digits after the comma are
    // not its decimal places, so the cut needs the plain text 0,000023. With 4 places 9.9e-05 cuts
    // to 0. Below 1e-05 the result is 0 even where the places would suffice, as 9.9e-06 with 8
    // places shows.
    const struct
    {
        int decimais;
        double valor;
        double esperado;
    } casos[] = {
        {8, 2.3e-05, 0.000023},  {8, -2.3e-05, -0.000023}, {5, 1e-05, 0.00001},
        {6, 1.99e-05, 0.000019}, {4, 9.9e-05, 0},          {8, 9.9e-06, 0},
        {2, 2.3e-05, 0},         {0, 2.3e-05, 0},
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(TruncaDecimais(c.decimais, c.valor), c.esperado)
            << c.decimais << " " << c.valor;
    EXPECT_DOUBLE_EQ(TruncaDuasCasas(2.3e-05), 0);
    EXPECT_DOUBLE_EQ(TruncaDuasCasas(-1e-05), 0);
}

TEST(Valores, CalculaParcelasPorPrazos)
{
    QList<TParcelaPrazo> parcelas;
    // The terms are days counted from the base date: 1 March plus 30 is 31 March, plus 60 is 30
    // April. Half of 100.01 is cut to 50.00, and the first instalment takes the remaining 0.01.
    CalculaParcelasPorPrazos("30;60", 1, parcelas, 100.01, QDate(2026, 3, 1));
    ASSERT_EQ(parcelas.size(), 2);
    EXPECT_EQ(parcelas[0].Vencimento.AsDate(), QDate(2026, 3, 31));
    EXPECT_NEAR(parcelas[0].Valor, 50.01, 1e-9);
    EXPECT_EQ(parcelas[1].Vencimento.AsDate(), QDate(2026, 4, 30));
    EXPECT_NEAR(parcelas[1].Valor, 50.00, 1e-9);

    // The final semicolon adds no fourth instalment. Term 0 falls on the base date itself, and 28
    // days from 1 February 2024 reach the leap day.
    CalculaParcelasPorPrazos("0;28;35;", 1, parcelas, 100, QDate(2024, 2, 1));
    ASSERT_EQ(parcelas.size(), 3);
    EXPECT_EQ(parcelas[0].Vencimento.AsDate(), QDate(2024, 2, 1));
    EXPECT_EQ(parcelas[1].Vencimento.AsDate(), QDate(2024, 2, 29));
    EXPECT_EQ(parcelas[2].Vencimento.AsDate(), QDate(2024, 3, 7));
    EsperaValores({parcelas[0].Valor, parcelas[1].Valor, parcelas[2].Valor}, {33.34, 33.33, 33.33});

    // With 2 as the second argument nothing is calculated, and the list keeps its five entries.
    QList<TParcelaPrazo> intocadas(5);
    CalculaParcelasPorPrazos("30;60", 2, intocadas, 100, QDate(2026, 3, 1));
    EXPECT_EQ(intocadas.size(), 5);

    EXPECT_THROW(CalculaParcelasPorPrazos("30;x", 1, parcelas, 100, QDate(2026, 3, 1)),
                 EConvertError);
}

TEST(Valores, ContaPrazosAndOrdenaListaInteiros)
{
    EXPECT_EQ(ContaPrazos("30;60;90"), 3);
    EXPECT_EQ(ContaPrazos("30;60;90;"), 3);
    EXPECT_EQ(ContaPrazos("0"), 1);
    // An empty text still counts as one term.
    EXPECT_EQ(ContaPrazos(""), 1);

    // Blanks around a number and empty terms between numbers are dropped; repeated terms are kept,
    // as "30;30;90" shows.
    EXPECT_EQ(OrdenaListaInteiros("60; 30;;90"), "30;60;90");
    EXPECT_EQ(OrdenaListaInteiros(";90;30;30;"), "30;30;90");
    EXPECT_EQ(OrdenaListaInteiros(""), "");
    EXPECT_THROW(OrdenaListaInteiros("30;abc"), EConvertError);
}

TEST(Valores, OrdenaListaInteirosRefusesAnEmptyTermAfterTheLeadingSemicolon)
{
    // One leading semicolon is forgiven, but an empty term right after it is not: ";30" gives "30"
    // while ";;30" raises. Once a number has been read, empty terms are skipped.
    const struct
    {
        QString prazos;
        QString ordenada; // empty: EConvertError
    } casos[] = {
        {";;30", ""},  {" ; ;30", ""},       {";;", ""},     {";", ""},
        {";30", "30"}, {"30;;;60", "30;60"}, {"30;;", "30"}, {"90;;30;", "30;90"},
    };
    for (const auto &c : casos) {
        // An empty expected text stands for the exception, so the empty input, which validly
        // returns an empty text, cannot be a row of this table.
        if (c.ordenada.isEmpty())
            EXPECT_THROW(OrdenaListaInteiros(c.prazos), EConvertError) << c.prazos.toStdString();
        else
            EXPECT_EQ(OrdenaListaInteiros(c.prazos), c.ordenada) << c.prazos.toStdString();
    }
}

TEST(Valores, CompletaData)
{
    // Day and month are padded to two digits. A year of one or two digits lands in the 2000s, so 9
    // becomes 2009, but three digits only get a zero, so 123 becomes 0123. The text is completed,
    // not checked against the calendar: "/ /" gives 00/00/0000.
    const struct
    {
        QString entrada;
        QString esperado;
    } casos[] = {
        {"1/2/9", "01/02/2009"},
        {"/ /", "00/00/0000"},
        {"01/02/15", "01/02/2015"},
        {"1/12/123", "01/12/0123"},
        {"31/12/2026", "31/12/2026"},
        {"5 / 6 / 2024", "05/06/2024"},
        {"", "0000"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(CompletaData(c.entrada), c.esperado) << c.entrada.toStdString();
    // One letter in any of the three parts is enough to raise; the last text has the letter O
    // where a zero belongs.
    for (const char *naoNumerica :
         {"a/02/2024", "01/02/x", "ab/02/2024", "01/1a/2024", "01/02/2O24"})
        EXPECT_THROW(CompletaData(naoNumerica), EConvertError) << naoNumerica;
}

TEST(Valores, DiasNoMesFollowsTheGregorianCalendar)
{
    // Century years are leap only when divisible by 400, hence 29 days in 2000 but 28 in 1900 and
    // 2100. A month outside 1 to 12 gives 30 instead of an error.
    const struct
    {
        int mes, ano, dias;
    } casos[] = {
        {1, 2026, 31}, {4, 2026, 30}, {12, 2026, 31}, {2, 2026, 28},  {2, 2024, 29},
        {2, 2000, 29}, {2, 1900, 28}, {2, 2100, 28},  {13, 2026, 30}, {0, 2026, 30},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DiasNoMes(c.mes, c.ano), c.dias) << c.mes << "/" << c.ano;
}

TEST(Valores, DataDigitadaValida)
{
    // An untouched input mask, with underscores or blanks, is valid because it means no date was
    // typed. Once something is typed the date must exist and be complete: a placeholder left
    // inside a part, a trailing blank or year 0000 makes it invalid. Short parts such as "1/2/9"
    // are accepted.
    const struct
    {
        QString texto;
        bool valida;
    } casos[] = {
        {"", true},
        {"__/__/____", true},
        {"          ", true},
        {"  /  /    ", true},
        {"29/02/2024", true},
        {"31/12/2026", true},
        {"1/2/9", true},
        {"31/02/2024", false},
        {"29/02/2023", false},
        {"29/02/2100", false},
        {"00/01/2024", false},
        {"10/13/2024", false},
        {"10/00/2024", false},
        {"01/01/0000", false},
        {"1_/02/2024", false},
        {"10/02/ 024", false},
        {"ab/02/2024", false},
        {"1/a/2024", false},
        {"2024", false},
        {"01/02/20245", false},
        {"01/01/12345", false}, // a year is four digits, never the first four of more
        {"01/01/2024x", false},
        {"01/01/2024 ", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DataDigitadaValida(c.texto), c.valida) << c.texto.toStdString();
    EXPECT_EQ(MensagemDataIncorreta, "A data está incorreta.");
}

} // namespace
