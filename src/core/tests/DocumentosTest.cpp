/*
 * Pins the rules for document numbers: check digits, CPF and CNPJ validation and formatting,
 * access keys, the CMC7 band of a cheque, and formulas of numbers and ranges. The functions are
 * called directly with literal input and share no state, so the tests can run in any order. Many
 * tables mix good values with near misses, such as one digit changed or one character too many.
 * Bad input is reported in two ways, an exception or a plain negative result, and the tests fix
 * which one applies.
 */
#include "core/validation/Documentos.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(Documentos, CalculaDigitoModulo11)
{
    // A sum of 0 leaves remainder 0, and 11 - 0 has two digits, so the result is written as 0.
    EXPECT_EQ(CalculaDigitoModulo11("0000"), "0");
    // Blanks around the number are ignored. The sum is 3*2 + 3*3 + 5*4 + 1*5 + 6*6 + 2*7 = 90,
    // which leaves 2 modulo 11, and 11 - 2 = 9.
    EXPECT_EQ(CalculaDigitoModulo11(" 261533 "), "9");     // weights 2..9 from the right
    EXPECT_EQ(CalculaDigitoModulo11("123456789012"), "3"); // weights wrap after 9
    EXPECT_EQ(CalculaDigitoModulo11(""), "0");
    EXPECT_THROW(CalculaDigitoModulo11("12a4"), EConvertError);
}

TEST(Documentos, ValidaChaveAcesso)
{
    const QString base = "3519086059147100014355001000000001100000001";
    // With weights 2 to 9 from the right, the 43 digits add up to 474, which leaves 1 modulo 11;
    // 11 - 1 = 10 is also written as 0.
    EXPECT_TRUE(ValidaChaveAcesso(base + "0"));
    EXPECT_FALSE(ValidaChaveAcesso(base + "1"));
    EXPECT_FALSE(ValidaChaveAcesso(base));        // 43 characters
    EXPECT_FALSE(ValidaChaveAcesso(base + "00")); // 45 characters
    EXPECT_FALSE(ValidaChaveAcesso(""));
    // The letter brings the key to 44 characters, so the length cannot reject it and the digit
    // calculation throws.
    EXPECT_THROW(ValidaChaveAcesso("X" + base), EConvertError);
}

TEST(Documentos, AcrescentaDigitosVerificadores)
{
    // Two digits are appended, the second computed over the first. For 1: 1*2 leaves 2, giving 9;
    // then 9*2 + 1*3 = 21 leaves 10, giving 1, hence 191. The expected values fit weights 2 to 8
    // that then start over, unlike the 2 to 9 of CalculaDigitoModulo11: 21474836 adds up to 155,
    // which leaves 1 and gives 0.
    const struct
    {
        qint64 codigo;
        qint64 esperado;
    } casos[] = {
        {1, 191},
        {123, 12360},
        {0, 0},
        {21474836, 2147483604LL},
        // Above 21.474.836 the code with its digits no longer fits 32 bits.
        {21474837, 2147483787LL},
        {99999999, 9999999985LL},
    };
    for (const auto &c : casos)
        EXPECT_EQ(AcrescentaDigitosVerificadores(c.codigo), c.esperado) << c.codigo;
    EXPECT_THROW(AcrescentaDigitosVerificadores(-5), EConvertError);
}

TEST(Documentos, ValidaCPFCNPJ)
{
    // Kind F takes only a CPF, J only a CNPJ, and A takes either. Punctuation is not counted in
    // the length. In a CNPJ a letter weighs its ASCII code less 48, so A is 17: 12ABC34501DE adds
    // up to 459, which leaves 8 and gives the first digit 3.
    const struct
    {
        QString documento;
        QChar tipo;
        bool valido;
    } casos[] = {
        {"529.982.247-25", u'F', true},
        {"52998224725", u'A', true},
        {"52998224724", u'F', false},  // second digit wrong
        {"52998224735", u'F', false},  // first digit wrong
        {"11111111111", u'F', true},   // consistent digits; the party rule refuses it
        {"5299822472", u'F', false},   // 10 digits
        {"529982247250", u'F', false}, // 12 digits
        {"", u'F', false},
        {"11.222.333/0001-81", u'J', true},
        {"11222333000181", u'A', true},
        {"11222333000182", u'J', false},
        {"11222333000191", u'J', false},
        {"1122233300018", u'J', false},
        {"AB.CDE.FGH/IJKL-12", u'A', true}, // alphanumeric: 14 letters and digits
        {"12.ABC.345/01DE-35", u'J', true},
        {"12ABC34501DE3", u'J', false}, // 13 characters
        {"52998224725", u'J', false},   // a CPF is not a CNPJ
        {"11222333000181", u'F', false},
        {"52998224725", u'X', false}, // unknown kind
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValidaCPFCNPJ(c.documento, c.tipo), c.valido)
            << c.documento.toStdString() << " " << char(c.tipo.unicode());
}

TEST(Documentos, FormataCPFCNPJ)
{
    // Eleven characters after trimming get the CPF layout and any other length here gets the CNPJ
    // one, without checking digits. The ten-character case ends in a dash because the dash's place
    // lies past the end of the text.
    const struct
    {
        QString entrada;
        QString esperado;
    } casos[] = {
        {"52998224725", "529.982.247-25"},
        {" 52998224725 ", "529.982.247-25"},
        {"11222333000181", "11.222.333/0001-81"},
        {"ABCDEFGHIJKL12", "AB.CDE.FGH/IJKL-12"},
        {"1234567890", "12.345.678/90-"}, // a position beyond the end appends
        {"", "../-"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(FormataCPFCNPJ(c.entrada), c.esperado) << c.entrada.toStdString();
}

TEST(Documentos, MascaraCPFCNPJByLengthAndLetters)
{
    EXPECT_FALSE(MascaraCPFCNPJ(Variant::Null()).has_value());
    // An empty mask is not the same as no mask: null gives an empty optional, while * gives an
    // optional holding an empty string.
    EXPECT_EQ(MascaraCPFCNPJ(Variant("*")), QString());
    EXPECT_EQ(MascaraCPFCNPJ(Variant("52998224725")), MascaraCPF);
    EXPECT_EQ(MascaraCPFCNPJ(Variant("")), MascaraCPF);
    EXPECT_EQ(MascaraCPFCNPJ(Variant("11222333000181")), MascaraCNPJ);
    EXPECT_EQ(MascaraCPFCNPJ(Variant("12ABC34501DE35")), MascaraCNPJAlfanumerico);
    EXPECT_EQ(MascaraCPFCNPJ(Variant("ABC")), MascaraCPF); // letters, but too short for a CNPJ
    EXPECT_EQ(MascaraCPF, "000.000.000-00;0;_");
    EXPECT_EQ(MascaraCNPJ, "00.000.000/0000-00;0;_");
    EXPECT_EQ(MascaraCNPJAlfanumerico, "AA.AAA.AAA/AAAA-00;0;_");
}

TEST(Documentos, StrictPartyDocumentChecks)
{
    // Unlike ValidaCPFCNPJ, these checks refuse a CPF of one repeated digit and punctuation in the
    // wrong places.
    EXPECT_TRUE(VerificaTextoCPF("52998224725"));
    EXPECT_TRUE(VerificaTextoCPF("529.982.247-25"));
    EXPECT_FALSE(VerificaTextoCPF("529-982.247.25"));
    EXPECT_FALSE(VerificaTextoCPF("11111111111"));
    EXPECT_FALSE(VerificaTextoCPF("111.111.111-11"));
    EXPECT_FALSE(VerificaTextoCPF("00000000000"));
    EXPECT_FALSE(VerificaTextoCPF("5299822472"));
    EXPECT_TRUE(VerificaTextoCNPJ("11222333000181"));
    EXPECT_TRUE(VerificaTextoCNPJ("11.222.333/0001-81"));
    EXPECT_FALSE(VerificaTextoCNPJ("00000000000000"));
    EXPECT_FALSE(VerificaTextoCNPJ("00.000.000/0000-00"));
    EXPECT_FALSE(VerificaTextoCNPJ("11222333000182"));
    EXPECT_FALSE(VerificaTextoCNPJ(""));
}

TEST(Documentos, DecodificaCMC7)
{
    // bank 237 (7-digit account), branch 1234, cheque 654321, account field ending at 32.
    const QString bradesco = "<23712345<0186543215>200012345674:";
    ASSERT_EQ(bradesco.size(), 34);
    // Counting from 1, the bank is at 2-4, the branch at 5-8, the cheque at 14-19, and the account
    // ends at 32. In this band the digit at 22 checks bank and branch, the one at 9 checks the
    // field at 11-20, and the one at 33 checks the account. For 2371234, doubling every other
    // digit from the right and adding the digits gives 28, so the check digit is 2.
    const Variant r = DecodificaCMC7(bradesco);
    ASSERT_TRUE(r.IsArray());
    ASSERT_EQ(r.ArrayLength(), 4);
    EXPECT_EQ(r[0].AsString(), "237");
    EXPECT_EQ(r[1].AsString(), "1234");
    EXPECT_EQ(r[2].AsString(), "123456-7");
    EXPECT_EQ(r[3].AsString(), "654321");

    // Bank 001 takes 8 digits, other banks 10 (a 10-digit account does not fit 32 bits).
    EXPECT_EQ(DecodificaCMC7("<00112345<0186543215>200876543216:")[2].AsString(), "8765432-1");
    EXPECT_EQ(DecodificaCMC7("<34112345<0186543215>298765432103:")[2].AsString(), "987654321-0");

    // Bands cut short or with a wrong mark give an empty value, whereas a letter inside the
    // account throws.
    for (const QString &invalida : {QString("<23712340<0186543215>000012345679"),
                                    QString("x23712340<0186543215>000012345679:"),
                                    QString("<23712340<0186543215<000012345679:"),
                                    QString("<23712340<0186543215>000012345679!"), QString()})
        EXPECT_EQ(DecodificaCMC7(invalida).AsString(), "") << invalida.toStdString();
    EXPECT_THROW(DecodificaCMC7("<23712340<0186543215>0000123a5679:"), EConvertError);
}

// A band misread in any one digit (bank, branch, cheque field, account or a check digit) fails
// its check digits and decodes to nothing: never another bank, account or cheque.
TEST(Documentos, DecodificaCMC7RefusesABandWhoseCheckDigitsDoNotMatch)
{
    // The third band writes its marks as . and C instead of <, > and :, and must decode as well.
    for (const QString &linha : {QString("<23712345<0186543215>200012345674:"),
                                 QString("<00143216<0188765435>400876543216:"),
                                 QString(".34156785.0180012345.698765432103C")}) {
        ASSERT_TRUE(DecodificaCMC7(linha).IsArray()) << linha.toStdString();
        for (int posicao = 2; posicao <= 33; ++posicao) {
            // Positions 10 and 21 hold separator marks, not digits.
            if (posicao == 10 || posicao == 21)
                continue;
            QString lida = linha;
            // Adding 1 modulo 10 always yields a different digit; 9 becomes 0.
            lida[posicao - 1] = QChar(u'0' + (lida.at(posicao - 1).digitValue() + 1) % 10);
            EXPECT_EQ(DecodificaCMC7(lida).AsString(), "") << lida.toStdString();
        }
    }
}

TEST(Documentos, DecodificaCMC7RefusesAnAccountThatIsNotAllDigits)
{
    EXPECT_THROW(DecodificaCMC7("<23796886<6970994429>0000-0000014:"), EConvertError);
    // The account field of each bank (it ends at character 32) with a blank, a sign or a hex
    // prefix put at its start, its middle or its end.
    const struct
    {
        QString linha;
        int tamanho;
    } bancos[] = {{"<23712345<0186543215>200012345674:", 7},
                  {"<00112345<0186543215>200876543216:", 8},
                  {"<34112345<0186543215>298765432103:", 10}};
    for (const auto &b : bancos) {
        // A 7-digit account starts at 33 - 7 = 26 and ends at 32.
        const int inicio = 33 - b.tamanho; // 1-based
        for (const QString &intruso :
             {QString(" "), QString("-"), QString("+"), QString("$"), QString("0x"), QString("\t")})
            for (int posicao : {inicio, inicio + b.tamanho / 2, 33 - int(intruso.size())}) {
                QString linha = b.linha;
                // Replacing as many characters as are inserted keeps the band at 34, so the length
                // cannot be what rejects it.
                linha.replace(posicao - 1, intruso.size(), intruso);
                ASSERT_EQ(linha.size(), 34);
                EXPECT_THROW(DecodificaCMC7(linha), EConvertError) << linha.toStdString();
            }
        // The untouched band must still decode, which ties the exceptions above to the inserted
        // text.
        EXPECT_NO_THROW(DecodificaCMC7(b.linha));
    }
}

TEST(Documentos, FormulaOfNumbersAndRanges)
{
    // The literal is split because two question marks followed by a dash form a trigraph, which
    // older C++ standards turn into a tilde.
    EXPECT_EQ(NormalizaFormula(" 1; 2;;3--5;?"
                               "?-9 "),
              "1;2;3-5;?-9");

    QStringList itens;
    EXPECT_EQ(AnalisaFormula("1; 2;;3-5;?-9;10-?", itens), SituacaoFormula::Correta);
    EXPECT_EQ(itens, QStringList({"1", "2", "3-5", "?-9", "10-?"}));
    // A trailing semicolon is accepted, though a leading one is a syntax error below.
    EXPECT_EQ(AnalisaFormula("7;", itens), SituacaoFormula::Correta);
    EXPECT_EQ(itens, QStringList({"7"}));

    // The list still holds 7 from the call before, so this also shows that a blank formula clears
    // it.
    EXPECT_EQ(AnalisaFormula("  ", itens), SituacaoFormula::Vazia);
    EXPECT_TRUE(itens.isEmpty());
    // A question mark may stand for one end of a range, but not for both ends or as part of a
    // number.
    for (const char *errada : {"1-2-3", "?-?", "a", "1;x-2", "-5", "5-", ";1", "1?"})
        EXPECT_EQ(AnalisaFormula(errada, itens), SituacaoFormula::SintaxeIncorreta) << errada;
    EXPECT_EQ(MensagemFormulaVazia, "Informe a fórmula corretamente.");
    EXPECT_EQ(MensagemFormulaIncorreta, "Sintaxe da fórmula incorreta.");
}

} // namespace
