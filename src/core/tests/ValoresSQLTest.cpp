/*
 * Pins down the conversions that stand between Variant values, screen choices and SQL text. The
 * mapping cases pair a list of texts or integers with a list of keys by index, in both directions.
 * The formatting cases fix how values read as display text and as SQL numbers. The range cases
 * turn items such as "5-7" or "?-10" into conditions and check that malformed items raise an
 * exception, since their digits go straight into the statement. The cases call plain functions and
 * need no database.
 */
#include "core/text/ValoresSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ValoresSQL, MappingThroughParallelLists)
{
    // Key 2 appears twice on purpose, at indexes 1 and 2, so that the result shows which of the
    // two pairs is chosen.
    const QStringList textos{"a", "b", "c"};
    const QList<Variant> chaves{Variant(1), Variant(2), Variant(2)};
    EXPECT_EQ(MapeiaValorParaTexto(Variant(2), {"a", "b"}, {Variant(1), Variant(2)}), "b");
    EXPECT_EQ(MapeiaValorParaTexto(Variant(3), {"a", "b"}, {Variant(1), Variant(2)}), "");
    EXPECT_EQ(MapeiaValorParaTexto(Variant(2), textos, chaves), "c"); // the last equal key wins
    EXPECT_EQ(MapeiaValorParaTexto(Variant("S"), {"Sim", "Não"}, {Variant("S"), Variant("N")}),
              "Sim");
    // Key 3 matches at index 1, but the text list has one entry; the unpaired key yields the empty
    // text.
    EXPECT_EQ(MapeiaValorParaTexto(Variant(3), {"a"}, {Variant(1), Variant(3)}), ""); // lengths

    EXPECT_EQ(MapeiaValorParaInteiro(Variant("N"), {0, 1}, {Variant("S"), Variant("N")}), 1);
    // A missing key gives -1, which cannot be mistaken for one of the mapped integers 0 and 1.
    EXPECT_EQ(MapeiaValorParaInteiro(Variant("X"), {0, 1}, {Variant("S"), Variant("N")}), -1);

    bool encontrado = false;
    const QList<Variant> valores{Variant("S"), Variant("N"), Variant(-1)};
    // The typed "não" finds "Não", so case is ignored, accented text included. The result is the
    // value at the same index, here 1.
    EXPECT_EQ(MapeiaTextoParaValor(encontrado, "não", {"Sim", "Não", "Talvez"}, valores).AsString(),
              "N");
    EXPECT_TRUE(encontrado);
    // A miss returns the first value, "S", which is also what a true match on "Sim" would give; a
    // caller has to read encontrado to tell them apart.
    EXPECT_EQ(
        MapeiaTextoParaValor(encontrado, "Nunca", {"Sim", "Não", "Talvez"}, valores).AsString(),
        "S");
    EXPECT_FALSE(encontrado);
    // -1 is the "no value" mark: a text paired with it counts as not found.
    EXPECT_EQ(
        MapeiaTextoParaValor(encontrado, "talvez", {"Sim", "Não", "Talvez"}, valores).AsString(),
        "S");
    EXPECT_FALSE(encontrado);
    // With empty lists there is no first value to fall back on, so the result is an empty Variant.
    EXPECT_TRUE(MapeiaTextoParaValor(encontrado, "x", {}, {}).IsEmpty());
    EXPECT_FALSE(encontrado);

    EXPECT_EQ(
        MapeiaInteiroParaValor(encontrado, 1, {0, 1}, {Variant("P"), Variant("T")}).AsString(),
        "T");
    EXPECT_TRUE(encontrado);
    // The integer lookup falls back in the same way: 7 is not listed, so the first value "P" comes
    // back with the flag cleared.
    EXPECT_EQ(
        MapeiaInteiroParaValor(encontrado, 7, {0, 1}, {Variant("P"), Variant("T")}).AsString(),
        "P");
    EXPECT_FALSE(encontrado);
}

TEST(ValoresSQL, FlagsAndEmissionTypes)
{
    EXPECT_EQ(BooleanoParaSN(true), "S");
    EXPECT_EQ(BooleanoParaSN(false), "N");
    EXPECT_EQ(TipoEmissaoParaTexto(0), "P");
    EXPECT_EQ(TipoEmissaoParaTexto(1), "T");
    EXPECT_EQ(TipoEmissaoParaTexto(2), "");

    bool encontrado = false;
    EXPECT_EQ(TextoParaTipoEmissao(encontrado, "t"), 1);
    EXPECT_TRUE(encontrado);
    EXPECT_EQ(TextoParaTipoEmissao(encontrado, "P"), 0);
    EXPECT_TRUE(encontrado);
    // An unknown text gives 0, the same number as "P"; the flag alone separates the two.
    EXPECT_EQ(TextoParaTipoEmissao(encontrado, "X"), 0);
    EXPECT_FALSE(encontrado);
    EXPECT_EQ(TextoParaTipoEmissao(encontrado, ""), 0);
    EXPECT_FALSE(encontrado);
}

TEST(ValoresSQL, VariantParaTexto)
{
    // Reals get a thousands point, a decimal comma and two places, with 0.005 rounding up to 0,01,
    // while integers stay ungrouped. A plain date prints without a time, but the null date prints
    // with one. Byte arrays have no display text and give an empty one.
    const struct
    {
        Variant valor;
        QString esperado;
    } casos[] = {
        {Variant(), ""},
        {Variant::Null(), ""},
        {Variant("texto"), "texto"},
        {Variant(qint64(1234567)), "1234567"},
        {Variant(-5), "-5"},
        {Variant(1234.5), "1.234,50"},
        {Variant(0.005), "0,01"},
        {Variant(true), "Verdadeiro"},
        {Variant(false), "Falso"},
        {Variant(DataNula()), "01/01/1500 00:00:00"},
        {Variant(QDate(2026, 12, 10)), "10/12/2026"},
        {Variant(MakeDateTime(QDate(2026, 12, 10), QTime(14, 5, 9))), "10/12/2026 14:05:09"},
        {Variant(QByteArray("abc")), ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(VariantParaTexto(c.valor), c.esperado) << c.esperado.toStdString();

    Variant saida;
    // An array is converted element by element and keeps its length, so a null becomes an empty
    // text instead of disappearing.
    VariantParaTextoArray(VarArrayOf({Variant(1), Variant("a"), Variant::Null()}), saida);
    ASSERT_TRUE(saida.IsArray());
    ASSERT_EQ(saida.ArrayLength(), 3);
    EXPECT_EQ(saida[0].AsString(), "1");
    EXPECT_EQ(saida[1].AsString(), "a");
    EXPECT_EQ(saida[2].AsString(), "");
    // A scalar input replaces the array left in saida by the call above with a single text.
    VariantParaTextoArray(Variant(true), saida);
    EXPECT_EQ(saida.AsString(), "Verdadeiro");
}

TEST(ValoresSQL, ValorVazio)
{
    // Numeric zero counts as empty, and so do the zero points of dates and times: the null date,
    // 30/12/1899 and midnight. One second past the null date is already a value. A single blank,
    // false and an array without elements are not empty.
    const struct
    {
        Variant valor;
        bool vazio;
    } casos[] = {
        {Variant(), true},
        {Variant::Null(), true},
        {Variant(""), true},
        {Variant(" "), false},
        {Variant(0), true},
        {Variant(0.0), true},
        {Variant(0.001), false},
        {Variant(DataNula()), true},
        {Variant(QDate(1899, 12, 30)), true},
        {Variant(QTime(0, 0)), true},
        {Variant(QTime(8, 0)), false},
        {Variant(MakeDateTime(QDate(1500, 1, 1), QTime(0, 0, 1))), false},
        {Variant(QDate(2026, 1, 1)), false},
        {Variant(false), false},
        {VarArrayOf({}), false},
    };
    int i = 0;
    for (const auto &c : casos)
        EXPECT_EQ(ValorVazio(c.valor), c.vazio) << "caso " << i++;
}

TEST(ValoresSQL, FormataValorSQL)
{
    // The result has a decimal point, no grouping and exactly four places, rounded: -12.34567
    // becomes -12.3457. A zero integer part is left out, so 0.5 reads ".5000".
    EXPECT_EQ(FormataValorSQL(1234.5), "1234.5000");
    EXPECT_EQ(FormataValorSQL(0.5), ".5000");
    EXPECT_EQ(FormataValorSQL(0), ".0000");
    EXPECT_EQ(FormataValorSQL(-12.34567), "-12.3457");
    EXPECT_EQ(FormataValorSQL(1234567.891), "1234567.8910");
}

TEST(ValoresSQL, MontaCondicaoFaixas)
{
    // Single codes are gathered in one "in" list, wherever they stand among the items, and each
    // range adds its own term joined by "or". The open ends exclude their limit: "?-10" is
    // procod<10, without 10 itself. Outer parentheses come only with two or more terms, and digits
    // are copied as typed, so "007" keeps its zeros.
    const struct
    {
        QStringList itens;
        QString esperado;
    } casos[] = {
        {{"1", "3", "5-7", "?-10", "20-?"},
         "((procod in (1,3)) or (procod between 5 and 7) or (procod<10) or (procod>20)) "},
        {{"1", "2"}, "(procod in (1,2)) "},
        {{"5-7"}, "(procod between 5 and 7) "},
        {{"6", "?-4"}, "((procod in (6)) or (procod<4)) "},
        {{"?-4", "25-?"}, "((procod<4) or (procod>25)) "},
        {{"007"}, "(procod in (007)) "},
        // No items: a condition that selects nothing, still valid SQL.
        {{}, "(1=0) "},
    };
    for (const auto &c : casos)
        EXPECT_EQ(MontaCondicaoFaixas("procod", c.itens), c.esperado)
            << c.itens.join(u';').toStdString();
    // A column qualified by its table is accepted, so the point is a legal character in the name.
    EXPECT_EQ(MontaCondicaoFaixas("nf.nfnum", {"3"}), "(nf.nfnum in (3)) ");
}

TEST(ValoresSQL, RangeItemsCanNeverChangeTheStatement)
{
    // Besides injected SQL, the list holds half-written ranges and number forms other than plain
    // digits: a sign, an exponent and a hexadecimal prefix. One bad item rejects the whole list,
    // as "1" followed by a bad one shows.
    for (const QStringList &itens :
         {QStringList{"1) or (1=1"}, QStringList{"1", "2; drop table par"},
          QStringList{"1-2 or 1=1"}, QStringList{"?-?"}, QStringList{"1-"}, QStringList{""},
          QStringList{"-5"}, QStringList{"1e3"}, QStringList{"0x10"}}) {
        EXPECT_THROW(MontaCondicaoFaixas("procod", itens), Exception)
            << itens.join(u';').toStdString();
        EXPECT_THROW(MontaListaFaixas("", itens), Exception) << itens.join(u';').toStdString();
    }
    // The message is compared by hand because EXPECT_THROW checks the exception type but not its
    // text.
    try {
        MontaCondicaoFaixas("procod", {"1;2"});
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Sintaxe da fórmula incorreta.");
    }
    // The column name is also written into the statement, so it is checked too: empty names,
    // separators, blanks and a leading digit are refused.
    for (const QString &coluna :
         {QString(""), QString("procod; delete"), QString("1col"), QString("a b")})
        EXPECT_THROW(MontaCondicaoFaixas(coluna, {"1"}), Exception) << coluna.toStdString();
}

TEST(ValoresSQL, MontaListaFaixas)
{
    // Single codes alone give a bare list between blanks, with no column needed. Mixed with
    // ranges, the list is joined to them by "or" inside one pair of parentheses. A lone range has
    // no parentheses, and no items give an empty text, where MontaCondicaoFaixas gives (1=0).
    EXPECT_EQ(MontaListaFaixas("", {"1", "3", "9"}), " 1,3,9 ");
    EXPECT_EQ(MontaListaFaixas("carcod", {"1", "5-7"}), "( 1 or (carcod between 5 and 7)) ");
    EXPECT_EQ(MontaListaFaixas("carcod", {"5-7", "?-2"}), "(carcod between 5 and 7) or (carcod<2)");
    EXPECT_EQ(MontaListaFaixas("carcod", {"5-7"}), "carcod between 5 and 7");
    EXPECT_EQ(MontaListaFaixas("carcod", {}), "");
}

} // namespace
