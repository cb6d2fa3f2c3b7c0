/*
 * Checks Base64 decoding and gzip packing from the outside: bytes go in, bytes or an
 * ECompactacaoError come out. The refusals compare the Portuguese text as well as the exception
 * type, so rewording a message breaks these tests. The cut and the altered streams are made from a
 * good one that CompactarGzip has just produced, and the tests share no state.
 */
#include "platform/files/Compactacao.h"
#include "testsupport/RelogioCpu.h"

#include <gtest/gtest.h>

namespace {

TEST(Compactacao, Base64IsDecodedStrictly)
{
    EXPECT_EQ(DecodificarBase64("PGE+w6c8L2E+"), QByteArray("<a>\xc3\xa7</a>"));
    // Line breaks between groups are skipped. Four characters give three bytes, so w6c8 becomes C3
    // A7 3C: the two UTF-8 bytes of ç and the bracket after it.
    EXPECT_EQ(DecodificarBase64("PGE+\r\nw6c8\nL2E+"), QByteArray("<a>\xc3\xa7</a>"));
    EXPECT_EQ(DecodificarBase64("YQ=="), QByteArray("a"));
    EXPECT_EQ(DecodificarBase64(""), QByteArray());
    // In order: padding missing, padding one short, a character outside the alphabet, data after
    // the padding, the URL-safe minus sign, padding in front.
    for (const char *ruim : {"YQ", "YQ=", "Y*Q=", "YQ==YQ==", "PGE+w6c8L2E-", "=YQ="}) {
        try {
            DecodificarBase64(ruim);
            ADD_FAILURE() << ruim;
        } catch (const ECompactacaoError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Conteúdo Base64 inválido.")) << ruim;
        }
    }
}

TEST(Compactacao, GzipRoundTripAndDamagedStreams)
{
    const QByteArray texto = QByteArray("<resNFe>").repeated(5000);
    const QByteArray gz = CompactarGzip(texto);
    ASSERT_TRUE(gz.startsWith("\x1f\x8b"));
    EXPECT_EQ(DescompactarGzip(gz), texto);
    EXPECT_EQ(DescompactarGzip(CompactarGzip(QByteArray())), QByteArray());

    struct TCaso
    {
        const char *nome;
        QByteArray dados;
    } casos[] = {
        {"cortado", gz.left(gz.size() / 2)},
        {"sem dados", QByteArray()},
        {"lixo", QByteArray("isto nao e gzip")},
        {"corpo alterado",
         [&] {
             QByteArray d = gz;
             // Offset 20 is past gzip's fixed ten-byte header, so the signature stays good and the
             // damage must be found while inflating.
             d[20] = char(d[20] ^ 0x55);
             d[21] = char(d[21] ^ 0x55);
             return d;
         }()},
    };
    for (const TCaso &c : casos) {
        try {
            DescompactarGzip(c.dados);
            ADD_FAILURE() << c.nome;
        } catch (const ECompactacaoError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Conteúdo compactado inválido: ")))
                << c.nome << ": " << e.Message().toStdString();
        }
    }
}

// Some kilobytes that would expand to 64 MiB stop at the cap, quickly.
TEST(Compactacao, InflationStopsAtTheCap)
{
    const QByteArray bomba = CompactarGzip(QByteArray(64 * 1024 * 1024, '\0'));
    ASSERT_LT(bomba.size(), 100 * 1024);
    TRelogioCpu relogio;
    try {
        DescompactarGzip(bomba);
        ADD_FAILURE() << "sem limite";
    } catch (const ECompactacaoError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Conteúdo descompactado maior que o limite de 10485760 bytes."));
    }
    EXPECT_LT(relogio.Elapsed(), 1000);
    // The cap is inclusive: 1000 bytes pass under a cap of 1000, 1001 throw.
    EXPECT_EQ(DescompactarGzip(CompactarGzip(QByteArray(1000, 'x')), 1000).size(), 1000);
    EXPECT_THROW(DescompactarGzip(CompactarGzip(QByteArray(1001, 'x')), 1000), ECompactacaoError);
}

} // namespace
