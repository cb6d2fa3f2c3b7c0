/*
 * Pins down the text helpers and the exception classes through literal inputs and results.
 * Accents, case, Windows-1252 conversion, trimming and 1-based substring work come first, then the
 * class names, messages and database details that exceptions carry. The tests share no state, so
 * they can run in any order.
 */
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/RtlTestHelpers.h"

TEST(Text, AccentsAndCase)
{
    EXPECT_EQ(RemoveAcentos(QStringLiteral("ÁÉÍÓÚÂÊÔÃÕÇáéíóúâêôãõçÜü")),
              QStringLiteral("AEIOUAEOAOCaeiouaeoaocUu"));
    // The ordinal sign in "nº" is not an accented letter and has to come through unchanged.
    EXPECT_EQ(RemoveAcentos(QStringLiteral("Ação à vista, nº 5")),
              QStringLiteral("Acao a vista, nº 5"));
    // ß stays one character here, where full Unicode upper-casing would give "SS".
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("ação é ü ß")), QStringLiteral("AÇÃO É Ü ß"));
    EXPECT_EQ(AnsiLowerCase(QStringLiteral("AÇÃO")), QStringLiteral("ação"));
    // Unlike AnsiUpperCase, this changes a to z alone: ç and ã stay lower case.
    EXPECT_EQ(UpperCase(QStringLiteral("ação")), QStringLiteral("AçãO"));
    EXPECT_TRUE(SameText(QStringLiteral("Abc"), QStringLiteral("aBC")));
}

TEST(Text, Windows1252)
{
    EXPECT_EQ(ToWindows1252(QStringLiteral("Ação €")), QByteArray("A\xe7\xe3o \x80"));
    EXPECT_EQ(ToWindows1252(QStringLiteral("“x” – ok")), QByteArray("\x93x\x94 \x96 ok"));
    EXPECT_EQ(ToWindows1252(QStringLiteral("日本")), QByteArray("??"));
    // The emoji is a surrogate pair, two UTF-16 units in the QString, yet must give a single '?'.
    EXPECT_EQ(ToWindows1252(QStringLiteral("a😀b")), QByteArray("a?b")); // one character
    EXPECT_EQ(FromWindows1252(QByteArray("A\xe7\xe3o \x80")), QStringLiteral("Ação €"));
    EXPECT_TRUE(IsWindows1252(QStringLiteral("Ação €")));
    EXPECT_FALSE(IsWindows1252(QStringLiteral("日")));

    // Includes bytes to which Windows-1252 assigns no character, such as 0x81; they too must map
    // to something that converts back.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all); // every byte survives a round trip
}

TEST(Text, TrimAndPieces)
{
    EXPECT_EQ(Trim(QStringLiteral(" \t x y \r\n")), QStringLiteral("x y"));
    EXPECT_EQ(TrimLeft(QStringLiteral("  x ")), QStringLiteral("x "));
    EXPECT_EQ(TrimRight(QStringLiteral("  x ")), QStringLiteral("  x"));
    EXPECT_EQ(StringOfChar(QLatin1Char('0'), 3), QStringLiteral("000"));
    EXPECT_EQ(StringOfChar(QLatin1Char('0'), -1), QString());
    EXPECT_EQ(Copy(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
    EXPECT_EQ(Copy(QStringLiteral("abc"), 5, 1), QString());
    // A start of 0 counts as 1 and does not shorten the count, so two characters come back.
    EXPECT_EQ(Copy(QStringLiteral("abc"), 0, 2), QStringLiteral("ab"));
    EXPECT_EQ(Copy(QStringLiteral("abc"), 2, 99), QStringLiteral("bc"));
    EXPECT_EQ(Pos(QStringLiteral("cd"), QStringLiteral("abcd")), 3);
    // Positions start at 1, which leaves 0 free to mean "not found".
    EXPECT_EQ(Pos(QStringLiteral("x"), QStringLiteral("abc")), 0);
    EXPECT_EQ(QuotedStr(QStringLiteral("d'a")), QStringLiteral("'d''a'"));
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
}

TEST(Exceptions, ClassNamesAndMessages)
{
    EXPECT_EQ(Exception(QStringLiteral("x")).ClassName(), QStringLiteral("Exception"));
    EXPECT_EQ(EConvertError().ClassName(), QStringLiteral("EConvertError"));
    EXPECT_EQ(EVariantTypeCastError().ClassName(), QStringLiteral("EVariantTypeCastError"));
    EXPECT_EQ(EInOutError().ClassName(), QStringLiteral("EInOutError"));
    EXPECT_STREQ(Exception(QStringLiteral("Operação inválida")).what(), "Operação inválida");

    Exception e(QStringLiteral("a"));
    // Both Message() and what() must follow the change, so a stale copy of the text behind what()
    // would show up here.
    e.SetMessage(QStringLiteral("b"));
    EXPECT_EQ(e.Message(), QStringLiteral("b"));
    EXPECT_STREQ(e.what(), "b");

    try {
        Abort();
        FAIL() << "Abort returned";
    } catch (const Exception &ex) {
        EXPECT_EQ(ex.ClassName(), QStringLiteral("EAbort"));
    }

    try {
        // Caught through a base reference, the object must still report its own class name.
        throw EDBEngineError(QStringLiteral("server closed the connection"),
                             QStringLiteral("08006"), true);
    } catch (const EDatabaseError &ex) {
        EXPECT_EQ(ex.ClassName(), QStringLiteral("EDBEngineError"));
        EXPECT_EQ(ex.SqlState(), QStringLiteral("08006"));
        EXPECT_TRUE(ex.ConnectionLost());
        EXPECT_EQ(ex.Message(), QStringLiteral("server closed the connection"));
    }
    EXPECT_EQ(EDatabaseError(QStringLiteral("x")).ClassName(), QStringLiteral("EDatabaseError"));
    EXPECT_FALSE(EDatabaseError(QStringLiteral("x")).ConnectionLost());
}
