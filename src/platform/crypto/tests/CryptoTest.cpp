/*
 * Checks three things against fixed expectations: digests of a short text, the outcome of opening
 * good and bad PKCS#12 files, and signatures checked with the public half of a certificate. The
 * key material comes from the shared test PKI, and each certificate is built through a factory of
 * TCertificadoDigital. Failures are expected as ECryptoError, whose kind and user message are both
 * compared.
 */
#include "platform/crypto/Crypto.h"
#include "testsupport/TestPki.h"

#include <gtest/gtest.h>

namespace {

TEST(Crypto, DigestsOfKnownTexts)
{
    const QByteArray abc("abc");
    EXPECT_EQ(CalcularDigest(abc, TAlgoritmoDigest::MD5).toHex(),
              "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CalcularDigest(abc, TAlgoritmoDigest::SHA1).toHex(),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(CalcularDigest(abc, TAlgoritmoDigest::SHA256).toHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Only the first 16 hex digits, 8 of the 64 bytes, are compared.
    EXPECT_EQ(CalcularDigest(abc, TAlgoritmoDigest::SHA512).toHex().left(16), "ddaf35a193617aba");
}

TEST(Crypto, Pkcs12CasesAreToldApart)
{
    const TTestPki &pki = PkiTeste();
    QByteArray danificado = TTestPki::Ler(pki.Pfx);
    // Half a file keeps a plausible beginning but an incomplete structure, which must be told
    // apart from a wrong password.
    danificado.truncate(danificado.size() / 2);
    struct TCaso
    {
        const char *nome;
        QByteArray pfx;
        QString senha;
        bool ok;
        // Successful rows leave this at {}, since erro and mensagem are compared only when
        // DePkcs12 throws.
        ECryptoError::TKind erro;
        const char *mensagem;
    } casos[] = {
        {"moderno", TTestPki::Ler(pki.Pfx), TTestPki::Senha, true, {}, ""},
        {"legado RC2-40", TTestPki::Ler(pki.PfxLegado), TTestPki::Senha, true, {}, ""},
        {"senha errada", TTestPki::Ler(pki.Pfx), "errada", false,
         ECryptoError::TKind::SenhaIncorreta, "Senha do certificado digital incorreta."},
        {"legado com senha errada", TTestPki::Ler(pki.PfxLegado), "", false,
         ECryptoError::TKind::SenhaIncorreta, "Senha do certificado digital incorreta."},
        {"danificado", danificado, TTestPki::Senha, false, ECryptoError::TKind::ArquivoInvalido,
         "Arquivo de certificado digital inválido."},
        {"não é PKCS#12", TTestPki::Ler(pki.CaPem), TTestPki::Senha, false,
         ECryptoError::TKind::ArquivoInvalido, "Arquivo de certificado digital inválido."},
        {"vazio", QByteArray(), TTestPki::Senha, false, ECryptoError::TKind::ArquivoInvalido,
         "Arquivo de certificado digital inválido."},
        {"sem chave", TTestPki::Ler(pki.PfxSemChave), TTestPki::Senha, false,
         ECryptoError::TKind::SemChavePrivada, "Certificado digital sem chave privada."},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        try {
            TCertificadoDigital cert = TCertificadoDigital::DePkcs12(caso.pfx, caso.senha);
            // Getting here means nothing was thrown, so a row that expected an error fails on this
            // line.
            EXPECT_TRUE(caso.ok);
            EXPECT_TRUE(cert.TemChavePrivada());
            EXPECT_EQ(cert.Subject(), QStringLiteral("CN=EMPRESA TESTE LTDA:12345678000195, "
                                                     "O=ICP-Brasil, C=BR"));
            EXPECT_EQ(cert.Issuer(), QStringLiteral("CN=AC TESTE LOCAL, O=ICP-Brasil, C=BR"));
            EXPECT_TRUE(cert.CadeiaPem().contains("BEGIN CERTIFICATE"));
        } catch (const ECryptoError &e) {
            EXPECT_FALSE(caso.ok) << e.Message().toStdString();
            EXPECT_EQ(e.Kind(), caso.erro);
            EXPECT_EQ(e.Message(), QString::fromUtf8(caso.mensagem));
        }
    }
}

TEST(Crypto, CertificateDataAndSignatureRoundTrip)
{
    const TTestPki &pki = PkiTeste();
    const TCertificadoDigital cert =
        TCertificadoDigital::DePkcs12(TTestPki::Ler(pki.PfxVencido), TTestPki::Senha);
    // The two bounds together require a certificate that expired less than two days ago, so an
    // older fixture fails the second one.
    EXPECT_LT(cert.FimValidade(), QDateTime::currentDateTimeUtc());
    EXPECT_GT(cert.FimValidade(), QDateTime::currentDateTimeUtc().addDays(-2));
    EXPECT_LT(cert.InicioValidade(), cert.FimValidade());
    // An empty string also equals its own upper case, hence the separate check that the number is
    // not empty.
    EXPECT_EQ(cert.NumeroSerieHex(), cert.NumeroSerieHex().toUpper());
    EXPECT_FALSE(cert.NumeroSerieHex().isEmpty());
    // The thumbprint is the raw 20 bytes of SHA-1, not its 40 hex digits.
    EXPECT_EQ(cert.ThumbprintSha1().size(), 20);

    // Rebuilt from the DER alone, this copy has no private key, yet it must verify what cert
    // signs.
    const TCertificadoDigital publico = TCertificadoDigital::DeCertificado(cert.Der());
    EXPECT_FALSE(publico.TemChavePrivada());
    for (TAlgoritmoDigest alg :
         {TAlgoritmoDigest::SHA1, TAlgoritmoDigest::SHA256, TAlgoritmoDigest::SHA512}) {
        const QByteArray assinatura = cert.Assinar("texto assinado", alg);
        EXPECT_TRUE(publico.VerificarAssinatura("texto assinado", assinatura, alg));
        // A single letter in another case must be enough to break the signature.
        EXPECT_FALSE(publico.VerificarAssinatura("texto assinadO", assinatura, alg));
    }
    // Signing without a private key must raise an error rather than return an empty signature.
    EXPECT_THROW(publico.Assinar("x", TAlgoritmoDigest::SHA1), ECryptoError);
}

} // namespace
