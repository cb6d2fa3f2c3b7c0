/*
 * Fixes the exact results of the text helpers: searching, cutting, padding, wrapping, stripping
 * characters, and converting between text and numbers. No fixture or database is involved, and the
 * tests can run in any order. Many of them walk a table of inputs and expected results, printing
 * the input when a case fails. The extraction between markers differs from the rest in that it
 * shortens the text passed to it, so the order of its calls matters.
 */
#include "core/text/Texto.h"
#include "core/text/TextoExtracao.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Pairs an input with its result, for helpers that turn one text into another.
struct Caso
{
    QString entrada;
    QString esperado;
};

TEST(Texto, UltimaPosicaoFindsTheLastOccurrence)
{
    // Positions count from 1, so 0 is free to mean not found. In "xabyab" the last "ab" starts at
    // index 4, hence 5. An empty search text is never found.
    EXPECT_EQ(UltimaPosicao("ab", "xabyab"), 5);
    EXPECT_EQ(UltimaPosicao("ORDER BY", "select a from t ORDER BY a"), 17);
    EXPECT_EQ(UltimaPosicao("zz", "xabyab"), 0);
    EXPECT_EQ(UltimaPosicao("a", ""), 0);
    EXPECT_EQ(UltimaPosicao("", "abc"), 0);
}

TEST(Texto, UltimaPosicaoComparesNulLikeAnyCharacter)
{
    const QChar nul(u'\0');
    // A NUL inside the text counts as a character, but the end of the text does not: "b" plus NUL
    // is not found in "ab". In the last case the second "ab" starts at index 3, hence 4.
    const struct
    {
        QString procurado;
        QString texto;
        int posicao;
    } casos[] = {
        {QString(nul), "ab", 0},
        {QString(nul), QString("a") + nul + "b", 2},
        {QString(nul), QString(nul) + nul, 2},
        {QString("a") + nul, QString("a") + nul + "a" + nul, 3},
        {QString("b") + nul, "ab", 0},
        {QString(nul), "", 0},
        {"ab", QString("ab") + nul + "ab" + nul, 4},
    };
    // Sizes are printed rather than the texts, since a NUL would not show in the output.
    for (const auto &c : casos)
        EXPECT_EQ(UltimaPosicao(c.procurado, c.texto), c.posicao)
            << c.procurado.size() << " in " << c.texto.size() << " characters";
}

TEST(Texto, RemovePalavraKeepsParenthesisedWordsWhole)
{
    // With 'u' the last word goes, together with the blanks after it, and the blank before it
    // stays. Commas and blanks within parentheses do not end a word, nested ones included.
    EXPECT_EQ(RemovePalavra("select max(a, b) ", u'u'), "select ");
    EXPECT_EQ(RemovePalavra("a, coalesce(x, (y)) desc", u'u'), "a, coalesce(x, (y)) ");
    EXPECT_EQ(RemovePalavra("a, coalesce(x, (y))", u'u'), "a, ");
    EXPECT_EQ(RemovePalavra("palavra", u'u'), "");
    EXPECT_EQ(RemovePalavra("", u'u'), "");
    // With 'p' the first word goes, together with the blanks before it, and what follows is left
    // untouched.
    EXPECT_EQ(RemovePalavra("  campo DESC", u'p'), " DESC");
    EXPECT_EQ(RemovePalavra("max(a, b), c", u'p'), ", c");
    EXPECT_EQ(RemovePalavra("campo", u'p'), "");
    EXPECT_EQ(RemovePalavra("", u'p'), "");
}

TEST(Texto, CharacterRunsAndRepetition)
{
    // Each run shrinks to one character, also at the end of the text, where one semicolon remains.
    EXPECT_EQ(RemoveRepeticaoCaractere("a;;;b;;", u';'), "a;b;");
    EXPECT_EQ(RemoveRepeticaoCaractere("", u';'), "");
    // At least one character comes back, even for a zero or negative count.
    EXPECT_EQ(RepeteCaractere(u'-', 0), "-");
    EXPECT_EQ(RepeteCaractere(u'-', -3), "-");
    EXPECT_EQ(RepeteCaractere(u'=', 4), "====");
    EXPECT_EQ(RemoveEspacos(" a b  c "), "abc");
}

TEST(Texto, ExtraiAlfanumericosMapsAccentsAndOrdinals)
{
    // Ordinal marks become plain letters, º as o and ª as a, while blanks and the percent sign are
    // dropped.
    const Caso casos[] = {
        {"Nº 1ª Ação%", "No1aAcao"},
        {"ÀÁÂÃ ÇÉÊÍÑÓÔÕÚ àáâãçéêíñóôõú", "AAAACEEINOOOUaaaaceeinooou"},
        {"Äöü-ë.x", "x"}, // diaeresis letters are not in the table: dropped
        {"", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ExtraiAlfanumericos(c.entrada), c.esperado) << c.entrada.toStdString();
}

TEST(Texto, RemoveAcentosKeepsLengthAndBlanksUnprintables)
{
    // The first flag decides whether the percent sign is blanked too. The apostrophe becomes a
    // blank either way.
    EXPECT_EQ(RemoveAcentos("d'Ávila 10%", true, false), "d Avila 10 ");
    EXPECT_EQ(RemoveAcentos("d'Ávila 10%", false, false), "d Avila 10%");
    // The second flag blanks dots in the source, but not the dot that comes with an ordinal. Since
    // º becomes "o.", the text grows by one character here.
    EXPECT_EQ(RemoveAcentos("R. 1º", false, true), "R  1o.");
    EXPECT_EQ(RemoveAcentos("1ª", false, false), "1a.");
    EXPECT_EQ(RemoveAcentos("~^`Üü€", false, false), "   Üü ");
    // Tab, CR and LF pass unchanged, while another control character becomes a blank.
    EXPECT_EQ(RemoveAcentos(QString("a\tb\r\n") + QChar(1), false, false), "a\tb\r\n ");
}

TEST(Texto, PreencheZerosEsquerda)
{
    // Punctuation is removed before padding: "1.234,50" gives the six digits 123450, then five
    // zeros fill the width of 11. Text longer than the width is not cut.
    EXPECT_EQ(PreencheZerosEsquerda("1.234,50", 11), "00000123450");
    EXPECT_EQ(PreencheZerosEsquerda("123456", 3), "123456");
    EXPECT_EQ(PreencheZerosEsquerda("", 3), "000");
}

TEST(Texto, EscolheTexto)
{
    EXPECT_EQ(EscolheStr(true, "a", "b"), "a");
    EXPECT_EQ(EscolheStr(false, "a", "b"), "b");
    EXPECT_EQ(EscolheTextoNaoVazio("", "padrão"), "padrão");
    // A single blank is not empty, so the fallback is not used.
    EXPECT_EQ(EscolheTextoNaoVazio(" ", "padrão"), " ");
}

TEST(Texto, AlinhaTextoPadsAndCuts)
{
    // Alignment 'c' centres, 'd' pads on the left and 'e' on the right; an unknown letter adds
    // nothing. Centring "abc" in 6 leaves three blanks, one before and two after. When cutting,
    // 'd' keeps the end of the text and the others keep the start. A negative width with cutting
    // gives an empty text.
    struct
    {
        QString texto;
        int largura;
        QChar alinhamento;
        bool cortar;
        QString esperado;
    } casos[] = {
        {"abc", 6, u'c', false, " abc  "},    {"abc", 7, u'c', false, "  abc  "},
        {"abc", 5, u'd', false, "  abc"},     {"abc", 5, u'e', false, "abc  "},
        {"abc", 5, u'x', false, "abc"},       {"abcdef", 4, u'd', true, "cdef"},
        {"abcdef", 4, u'e', true, "abcd"},    {"abcdef", 4, u'c', true, "abcd"},
        {"abcdef", 4, u'e', false, "abcdef"}, {"abc", -1, u'e', true, ""},
        {"", 3, u'e', false, "   "},
    };
    for (const auto &c : casos)
        EXPECT_EQ(AlinhaTexto(c.texto, c.largura, c.alinhamento, c.cortar), c.esperado)
            << c.texto.toStdString() << " " << c.largura;
}

TEST(Texto, QuebraTextoLinhasBreaksAtSpaces)
{
    // "um dois" is exactly 7 characters long, so a line may fill the whole width.
    EXPECT_EQ(QuebraTextoLinhas("um dois tres", 7, false, false), QStringList({"um dois", "tres"}));
    EXPECT_EQ(QuebraTextoLinhas("abcdefghij xy", 5, false, false),
              QStringList({"abcdefghij", "xy"})); // a long word is never split
    EXPECT_EQ(QuebraTextoLinhas("abcdefghij xy", 5, false, true),
              QStringList({"abcdefghij", "xy"}));
    // Empty text gives no lines at all, even with the flag that keeps empty ones.
    EXPECT_EQ(QuebraTextoLinhas("", 10, false, true), QStringList());
}

TEST(Texto, QuebraTextoLinhasLineEnds)
{
    // CR forces a break; CR LF pairs become spaces when lines are joined.
    EXPECT_EQ(QuebraTextoLinhas("um\r\ndois", 20, false, false), QStringList({"um", "dois"}));
    EXPECT_EQ(QuebraTextoLinhas("um\r\ndois", 20, true, false), QStringList({"um dois"}));
    // An empty line between two CR LF pairs is kept only when asked.
    EXPECT_EQ(QuebraTextoLinhas("um\r\n\r\ndois", 20, false, false), QStringList({"um", "dois"}));
    EXPECT_EQ(QuebraTextoLinhas("um\r\n\r\ndois", 20, false, true),
              QStringList({"um", "", "dois"}));
    // A forced break after a word that overflows the line still ends that word's line, so
    // the next line never glues onto it.
    EXPECT_EQ(QuebraTextoLinhas("abcdef ghijk\r\nxy", 10, false, false),
              QStringList({"abcdef", "ghijk", "xy"}));
}

TEST(Texto, DigitsLettersAndCommas)
{
    EXPECT_EQ(SomenteNumeros("12.345-6/ab"), "123456");
    EXPECT_EQ(ExtraiDigitos("12.345-6/ab"), "123456");
    EXPECT_EQ(ExtraiDigitos(""), "");
    // Accented letters are dropped here, not replaced by their base letter as in
    // ExtraiAlfanumericos.
    EXPECT_EQ(ExtraiAlfanumericosMaiusculos("ab.CD-1é/2"), "ABCD12");
    EXPECT_TRUE(ContemLetra("12a"));
    EXPECT_FALSE(ContemLetra("12é3"));
    EXPECT_TRUE(ContemVirgula("1,5"));
    EXPECT_FALSE(ContemVirgula("15"));
}

TEST(Texto, RemoveZerosEsquerda)
{
    // Text made only of zeros keeps one of them, while empty text stays empty. The zeros go
    // whatever follows them, so "0a" becomes "a".
    const Caso casos[] = {{"000", "0"}, {"00120", "120"}, {"", ""}, {"120", "120"}, {"0a", "a"}};
    for (const auto &c : casos)
        EXPECT_EQ(RemoveZerosEsquerda(c.entrada), c.esperado) << c.entrada.toStdString();
    // The number of leading zeros has no small limit: all 300 go.
    const QString longo = QString(300, u'0') + "7";
    EXPECT_EQ(RemoveZerosEsquerda(longo), "7");
}

TEST(Texto, ExtraiValorReadsTypedAmounts)
{
    // Text that does not form one number gives 0, not the part that could be read: a second comma,
    // or a minus after the digits, voids it all.
    struct
    {
        QString texto;
        double valor;
    } casos[] = {
        {"R$ 1.234,56", 1234.56},
        {"-12,5", -12.5},
        {"1.5", 15}, // the dot is a thousands mark
        {"", 0},
        {"abc", 0},
        {"1,2,3", 0},
        {"12-", 0},
        {"-", 0},
        {"1.000.000", 1000000},
    };
    for (const auto &c : casos)
        EXPECT_DOUBLE_EQ(ExtraiValor(c.texto), c.valor) << c.texto.toStdString();
}

// Successive extractions consume the text: an end marker starts the next one; A-Z compare in
// either case, accented capitals do not.
TEST(Texto, ExtraiEntreConsumesTheTextFromLeftToRight)
{
    QString texto = QStringLiteral("x PESO: 1.234,56 Kgs BRUTO: 7,5 Kgs IMPORTAÇÃO 3 fim");
    bool achou = false;
    // The text now begins at the end marker itself, which is why the next call can use "Kgs" as
    // its start marker.
    EXPECT_DOUBLE_EQ(ExtraiValorEntre(texto, "peso:", "KGS", &achou), 1234.56);
    EXPECT_TRUE(achou);
    EXPECT_TRUE(texto.startsWith("Kgs BRUTO")) << texto.toStdString();
    EXPECT_EQ(ExtraiEntre(texto, "Kgs", "Kgs"), QStringLiteral(" BRUTO: 7,5 "));
    // Accented capitals are not lowered: "IMPORTAÇÃO" does not match "importação".
    EXPECT_EQ(ExtraiEntre(texto, QStringLiteral("importação"), "fim", &achou), QString());
    EXPECT_FALSE(achou);
    EXPECT_TRUE(texto.startsWith("Kgs IMPORT")) << texto.toStdString();
    // A missing end marker: nothing, the text cut only to the start marker.
    EXPECT_DOUBLE_EQ(ExtraiValorEntre(texto, "IMPORTAÇÃO", "nada", &achou), 0);
    EXPECT_FALSE(achou);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("IMPORTAÇÃO 3"))) << texto.toStdString();
    // The end marker is looked for after the start marker, not inside it.
    QString t2 = QStringLiteral("R$ 5 R$ 6");
    EXPECT_EQ(ExtraiEntre(t2, "R$", "R$"), QStringLiteral(" 5 "));
    EXPECT_EQ(t2, QStringLiteral("R$ 6"));
}

TEST(Texto, ParteInteira)
{
    // The fraction is cut towards zero, so -7.5 gives -7 and not -8. The larger values do not fit
    // in 32 bits.
    EXPECT_EQ(ParteInteira(12.99), 12);
    EXPECT_EQ(ParteInteira(-7.5), -7);
    EXPECT_EQ(ParteInteira(0), 0);
    EXPECT_EQ(ParteInteira(3000000000.5), 3000000000LL);
    EXPECT_EQ(ParteInteira(2e15), 2000000000000000LL);
}

TEST(Texto, TextoDecimalIsPlainFromTenToTheMinusFive)
{
    // Plain digits are used from 1e-05 up to just below 1e15, and for zero. Outside that range the
    // exponent form appears, with a comma as decimal mark: 9.99e-06 gives "9,99E-6" and 1e15 gives
    // "1E15". The sign does not move the limits.
    const struct
    {
        double valor;
        const char *texto;
    } casos[] = {
        {1e-05, "0,00001"},
        {2.3e-05, "0,000023"},
        {-2.3e-05, "-0,000023"},
        {9.87654e-05, "0,0000987654"},
        {1e-04, "0,0001"},
        {0.5, "0,5"},
        {9.99e-06, "9,99E-6"},
        {1e-06, "1E-6"},
        {-1.5e-07, "-1,5E-7"},
        {1234.5, "1234,5"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {2.5e15, "2,5E15"},
        {0, "0"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TextoDecimal(c.valor), QString::fromLatin1(c.texto)) << c.valor;
}

TEST(Texto, ParteInteiraOfEveryMagnitude)
{
    // Values written with an exponent need care: 2.3e-06 must give 0, not its leading 2, and
    // 2.5e15 must give all sixteen digits. 1e19 is beyond the range of qint64, whose maximum is
    // about 9.22e18, and gives 0, as do infinity and NaN.
    const struct
    {
        double valor;
        qint64 inteira;
    } casos[] = {
        {2.3e-05, 0},
        {-2.3e-05, 0},
        {1e-05, 0},
        {2.3e-06, 0},
        {9.99e-06, 0},
        {0.9999999999999999, 1}, // the decimal text reads "1"
        {999999999999999.0, 999999999999999LL},
        {1e15, 1000000000000000LL},
        {2e15, 2000000000000000LL},
        {2.5e15, 2500000000000000LL},
        {-2.5e15, -2500000000000000LL},
        {1.2345678e17, 123456780000000000LL},
        {1e19, 0},
        {-1e19, 0},
        {std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ParteInteira(c.valor), c.inteira) << c.valor;
}

TEST(Texto, ExtraiCodigoTexto)
{
    // The code is the trimmed text before the hyphen, or the whole trimmed text if there is none.
    // It stays text, so "0123" keeps its zero.
    const Caso casos[] = {{"0123 - CLIENTE", "0123"},
                          {" 45-LOJA", "45"},
                          {"  semseparador ", "semseparador"},
                          {"", ""}};
    for (const auto &c : casos)
        EXPECT_EQ(ExtraiCodigoTexto(c.entrada), c.esperado) << c.entrada.toStdString();
}

TEST(Texto, HelpersTrimBlanksAndControlCharactersOnly)
{
    const QString nbsp(QChar(0xA0));
    // The first literal is split because a hex escape takes every hex digit after it, and would
    // swallow the 123. A no-break space is not trimmed on either side.
    const Caso codigos[] = {
        {"\x01"
         "123 - X",
         "123"},
        {"\t\r\n45\x1f-LOJA", "45"},
        {"12\t- X", "12"},
        {"\x1f\x01", ""},
        {nbsp + "12 - X", nbsp + "12"},
        {"12" + nbsp + "- X", "12" + nbsp},
    };
    for (const auto &c : codigos)
        EXPECT_EQ(ExtraiCodigoTexto(c.entrada), c.esperado) << c.entrada.toStdString();

    // Only the ends of the line are trimmed: the control character inside stays.
    EXPECT_EQ(QuebraTextoLinhas("\x01um\x02 dois\t", 20, false, false), QStringList{"um\x02 dois"});
}

} // namespace
