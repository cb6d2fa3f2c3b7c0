/*
 * Checks the text handling around web addresses in both directions: building a URL from a base, a
 * path and query values, and decoding URL-encoded answers into text or name and value pairs. Most
 * checks are tables of input and expected output run in a loop, so a new case is usually one more
 * row. No network is involved.
 */
#include "platform/net/UrlText.h"
#include "platform/net/NetError.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// In the second row the blanks around the base are trimmed, and its closing slash and the path's
// opening one become a single slash. In the third, slashes in the path still separate segments,
// but ".." becomes %2E%2E and "?" becomes %3F; a blank in the query is written %20, not "+".
TEST(UrlTextTest, JoinUrlEncodesEverySegmentAndQueryValue)
{
    const struct
    {
        QString base;
        QString path;
        TUrlQuery query;
        QString expected;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:8080"),
         QStringLiteral("/web_cep.php"),
         {{QStringLiteral("cep"), QStringLiteral("1001000")},
          {QStringLiteral("formato"), QStringLiteral("query_string")}},
         QStringLiteral("http://127.0.0.1:8080/web_cep.php?cep=1001000&formato=query_string")},
        // A path prefix of the base is kept; the path's trailing slash too.
        {QStringLiteral(" https://servicos.local/api/ "),
         QStringLiteral("/ws/01001000/xml/"),
         {},
         QStringLiteral("https://servicos.local/api/ws/01001000/xml/")},
        // Typed text never adds a segment, a parameter or a host.
        {QStringLiteral("http://h"),
         QStringLiteral("/v1/cnpj/") + QStringLiteral("1/../x?y=1"),
         {{QStringLiteral("a b"), QStringLiteral("ç&x=1")}},
         QStringLiteral("http://h/v1/cnpj/1/%2E%2E/x%3Fy%3D1?a%20b=%C3%A7%26x%3D1")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JoinUrl(c.base, c.path, c.query), c.expected) << c.expected.toStdString();
}

TEST(UrlTextTest, JoinUrlRefusesABaseThatIsNotAWebAddress)
{
    // In turn: empty, no scheme, two schemes other than http, no host, and a base that already has
    // a query.
    for (const char *base :
         {"", "127.0.0.1:80", "ftp://h", "file:///etc", "http://", "http://h?x=1"}) {
        try {
            JoinUrl(QString::fromLatin1(base), QStringLiteral("/x"));
            // Reached only when JoinUrl returned without raising. It records the failure and lets
            // the loop go on with the remaining bases.
            ADD_FAILURE() << base;
        } catch (const ENetError &e) {
            EXPECT_EQ(e.Kind(), ENetError::TKind::Invalid) << base;
        }
    }
}

TEST(UrlTextTest, UrlDecodeTurnsPlusAndCodesIntoText)
{
    // The first two rows give the same text from different bytes: E7 followed by "a" is not valid
    // UTF-8 and is read as Windows-1252, while C3 A7 is valid and is read as UTF-8.
    const struct
    {
        QByteArray text;
        QString expected;
    } cases[] = {
        {"Pra%E7a+da+S%E9", QStringLiteral("Praça da Sé")},       // Windows-1252 bytes
        {"Pra%C3%A7a+da+S%C3%A9", QStringLiteral("Praça da Sé")}, // UTF-8 bytes
        {"100%25+a%00b%2x%4", QStringLiteral("100% a%00b%2x%4")}, // %00 and bad codes stay
        {"a%26b", QStringLiteral("a&b")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UrlDecode(c.text), c.expected) << c.text.constData();
}

TEST(UrlTextTest, NameValuesOfAUrlEncodedAnswer)
{
    const TNameValueList valores = TNameValueList::FromUrlEncoded(
        "resultado=1&RESULTADO_TXT=sucesso+-+cep+completo&uf=SP&cidade=S%E3o+Paulo&"
        "bairro=S%E9&tipo_logradouro=Pra%E7a&logradouro=da+S%E9&vazio=&semigual");
    // The names are asked for in another case than they were sent in, and must be found all the
    // same.
    EXPECT_EQ(valores.Value(QStringLiteral("Resultado")), QStringLiteral("1"));
    EXPECT_EQ(valores.Value(QStringLiteral("resultado_txt")),
              QStringLiteral("sucesso - cep completo"));
    EXPECT_EQ(valores.Value(QStringLiteral("CIDADE")), QStringLiteral("São Paulo"));
    EXPECT_EQ(valores.Value(QStringLiteral("tipo_logradouro")), QStringLiteral("Praça"));
    // A name with nothing after "=" and a name without "=" both count as present. Value alone
    // cannot tell an empty value from a missing one, so a caller needs Contains for that.
    EXPECT_TRUE(valores.Contains(QStringLiteral("vazio")));
    EXPECT_TRUE(valores.Value(QStringLiteral("vazio")).isEmpty());
    EXPECT_TRUE(valores.Contains(QStringLiteral("semigual")));
    EXPECT_FALSE(valores.Contains(QStringLiteral("ibge")));
    // A "&" coded inside a value still splits the pairs: the answer is decoded as a whole.
    EXPECT_EQ(TNameValueList::FromUrlEncoded("a=1%262&b=3").Value(QStringLiteral("a")),
              QStringLiteral("1"));
}

} // namespace
