/*
 * Checks the state registration rules with one table of valid numbers, used in two directions.
 * Each entry must be accepted as written, and must be refused once its last digit has been
 * changed. The remaining tests cover a number tried under another state's rules, the exemption
 * word, malformed text and unknown states. ConsisteInscricaoEstadual returns a result code, while
 * InscricaoEstadualInvalida answers only yes or no.
 */
#include "core/validation/InscricaoEstadual.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// One valid registration per state (and per form where a state has two), written as the
// state prints it.
const struct
{
    const char *uf;
    const char *inscricao;
} kValidas[] = {
    {"AC", "01.004.823/001-12"}, {"AL", "240000048"},    {"AP", "030123459"},
    {"AM", "04.145.871-0"},      {"BA", "123456-63"},    {"BA", "612345-57"},
    {"BA", "1000003-06"},        {"CE", "06000001-5"},   {"DF", "07.300001.001-09"},
    {"ES", "999999990"},         {"GO", "10.987.654-7"}, {"MA", "12000038-5"},
    {"MT", "0013000001-9"},      {"MT", "130000019"},    {"MS", "28.312.345-1"},
    {"MG", "062.307.904/0081"},  {"PA", "15-999999-5"},  {"PB", "06000001-5"},
    {"PR", "123.45678-50"},      {"PE", "0321418-40"},   {"PE", "18.1.001.0000004-9"},
    {"PI", "01234567-9"},        {"RJ", "99.999.99-3"},  {"RN", "20.040.040-1"},
    {"RN", "20.0.040.040-0"},    {"RS", "224/3658792"},  {"RO", "0000000062521-3"},
    {"RO", "101.62521-3"},       {"RR", "24006628-1"},   {"SC", "251.040.852"},
    {"SP", "110.042.490.114"},   {"SE", "27123456-3"},   {"TO", "29.01.022783-6"},
    {"TO", "29.022.783-6"},
};

// Changes the last digit of a registration (the check digit in every state's layout).
QString ComUltimoDigitoTrocado(const QString &inscricao)
{
    // Walks back from the end to the last digit, skipping punctuation, and replaces it with the
    // next one modulo 10. "06000001-5" becomes "06000001-6", and a final 9 wraps to 0. The new
    // digit always differs from the old one; text without digits comes back unchanged.
    QString t = inscricao;
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        if (t.at(i).isDigit()) {
            t[i] = QChar(u'0' + (t.at(i).unicode() - u'0' + 1) % 10);
            break;
        }
    }
    return t;
}

TEST(InscricaoEstadual, EveryStateAcceptsAValidRegistration)
{
    for (const auto &c : kValidas) {
        EXPECT_EQ(ConsisteInscricaoEstadual(c.inscricao, c.uf), InscricaoValida)
            << c.uf << " " << c.inscricao;
        // The state is passed in lower case here, so its case must not matter.
        EXPECT_FALSE(InscricaoEstadualInvalida(c.inscricao, QString(c.uf).toLower()))
            << c.uf << " " << c.inscricao;
    }
}

TEST(InscricaoEstadual, AWrongCheckDigitIsRefused)
{
    for (const auto &c : kValidas) {
        const QString errada = ComUltimoDigitoTrocado(c.inscricao);
        EXPECT_TRUE(InscricaoEstadualInvalida(errada, c.uf)) << c.uf << " " << errada.toStdString();
    }
}

TEST(InscricaoEstadual, StateRulesAreNotInterchangeable)
{
    // Both numbers are valid in the table above, under SP and MG, so the refusal comes from the
    // other state's rules.
    EXPECT_TRUE(InscricaoEstadualInvalida("110.042.490.114", "RJ"));
    EXPECT_TRUE(InscricaoEstadualInvalida("062.307.904/0081", "SP"));
    EXPECT_TRUE(InscricaoEstadualInvalida("030123459", "AL"));     // AL starts with 24
    EXPECT_TRUE(InscricaoEstadualInvalida("0110042490114", "SP")); // one digit too many
}

TEST(InscricaoEstadual, IsentoEmptyAndUnknownStates)
{
    // The word, in any case and between blanks, is an exemption without a check.
    for (const char *isento : {"ISENTO", " ISENTO", "Isento", " isento\t"}) {
        EXPECT_FALSE(InscricaoEstadualInvalida(isento, "SP")) << isento;
        // The exemption wins over the state: "XX" is unknown, yet the word is still accepted.
        EXPECT_FALSE(InscricaoEstadualInvalida(isento, "XX")) << isento;
        EXPECT_TRUE(InscricaoIsenta(isento)) << isento;
    }
    for (const char *outra : {"ISENTOS", "NAO ISENTO", "", "110042490114"})
        EXPECT_FALSE(InscricaoIsenta(outra)) << outra;
    EXPECT_TRUE(InscricaoEstadualInvalida("ISENTOS", "SP"));
    // An empty registration is invalid, not exempt; the loop above checks the second half of that.
    EXPECT_TRUE(InscricaoEstadualInvalida("", "SP"));
    EXPECT_TRUE(InscricaoEstadualInvalida("abc", "SP"));
    // An unknown or empty state has a result of its own, distinct from a wrong number.
    EXPECT_EQ(ConsisteInscricaoEstadual("110042490114", "XX"), InscricaoUFDesconhecida);
    EXPECT_EQ(ConsisteInscricaoEstadual("110042490114", ""), InscricaoUFDesconhecida);
}

} // namespace
