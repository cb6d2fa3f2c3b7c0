/*
 * Checks the helpers that build, take apart and validate 44-character document access keys, along
 * with the checks for registry codes and GTINs, the XML signature template, the time zone
 * conversion and the lookup of municipalities. Key tests start from a literal or an assembled key
 * and read its fields back by position; most other tests feed small tables of inputs and expected
 * results through one loop. The tests share no fixture, but the time zone settings and the
 * municipality table are reached through global accessors, so their state outlives a single call.
 * The time zone test therefore sets its mode before each group of checks and ends by setting the
 * mode and offset again. A few inputs are built from today's date, and the municipality test needs
 * a writable temporary folder.
 */
#include "documents/core/FisDFeException.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisIBGE.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/core/fis/FisValidador.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Layout by position: state 35 (1-2), year and month 2405 (3-6), issuer 12345678000195 (7-20),
// model 55 (21-22), series 001 (23-25), number 000000001 (26-34), emission type 1 (35), numeric
// code 00000001 (36-43), check digit (44). No test relies on the last digit as written: it is
// either cut off and computed again, or the test reads only the issuer.
const QString kChave = QStringLiteral("35240512345678000195550010000000011000000010");

// A key with a valid check digit, from its first 43 characters.
QString ComDigito(const QString &chave43)
{
    int digito = 0;
    // EXPECT rather than ASSERT, because a fatal assertion does a bare return and would not
    // compile in a function that returns a value.
    EXPECT_TRUE(CalcularDigitoChave(digito, chave43));
    return chave43 + QString::number(digito);
}

TEST(ChaveAcesso, PrefixoBlocosEPartes)
{
    const QString chave = ComDigito(kChave.left(43));
    EXPECT_EQ(RemoverPrefixoChave("NFe" + chave), chave);
    // With no key behind the letters the result is empty; the stray digit 1 is not kept.
    EXPECT_EQ(RemoverPrefixoChave("ID1"), "");
    // 44 digits in blocks of four make 11 parts. Had the three letters of the prefix stayed, the
    // 47 characters would make 12.
    EXPECT_EQ(AgruparChaveEmBlocos("NFe" + chave).split(' ').size(), 11);
    EXPECT_EQ(AgruparChaveEmBlocos(chave).left(14), "3524 0512 3456");
    // The blanks are trimmed, the number is padded to nine digits and then split by dots in groups
    // of three.
    EXPECT_EQ(MascararNumeroDocumento(" 1234 "), "000.001.234");
    EXPECT_EQ(ObterModeloDaChave("NFe" + chave), "55");
    EXPECT_EQ(ObterCodigoUFDaChave(chave), 35);
    // Numeric fields come back as integers, so series 001 reads as 1 and code 00000001 as 1.
    EXPECT_EQ(ObterSerieDaChave(chave), 1);
    EXPECT_EQ(ObterTipoEmissaoDaChave(chave), 1);
    EXPECT_EQ(ObterCodigoNumericoDaChave(chave), 1);
    EXPECT_EQ(ObterDigitoDaChave(chave), chave.right(1).toInt());
    EXPECT_TRUE(VerificarChaveAcesso("NFe" + chave));
    QString errada = chave;
    // Moves the check digit to the next one, with 9 wrapping to 0. The result is still one
    // character and differs from the right digit whatever that is, so only the digit can cause the
    // rejection.
    errada[43] = QChar(u'0' + (chave.right(1).toInt() + 1) % 10);
    EXPECT_FALSE(VerificarChaveAcesso(errada));
    EXPECT_FALSE(VerificarChaveAcesso(chave.left(43)));
}

TEST(ChaveAcesso, DocumentoDoEmitentePorModelo)
{
    // The issuer field is 14 characters wide. A CPF has 11 digits and sits there behind three
    // zeros, as in 00052998224725, so model, series, emission type and number decide which reading
    // applies.
    EXPECT_EQ(ObterCNPJCPFDaChave(kChave), "12345678000195");
    // model 55, series 910: issuer by CPF
    const QString cpf55 = "35240500052998224725"
                          "55"
                          "910"
                          "000000001"
                          "1"
                          "00000001"
                          "0";
    EXPECT_EQ(ObterCNPJCPFDaChave(cpf55), "52998224725");
    // model 55, emission type 3 and digit 30 = 2: CPF
    const QString cpfSCAN = "35240500052998224725"
                            "55"
                            "001"
                            "000020001"
                            "3"
                            "00000001"
                            "0";
    // Positions count from 1: the number 000020001 fills 26 to 34, which puts its 2 at position
    // 30. Series 001 alone would not select a CPF here.
    EXPECT_EQ(ObterCNPJCPFDaChave(cpfSCAN), "52998224725");
    // model 57: CPF only with emission type 3
    const QString cte = "35240500052998224725"
                        "57"
                        "001"
                        "000000001"
                        "3"
                        "00000001"
                        "0";
    EXPECT_EQ(ObterCNPJCPFDaChave(cte), "52998224725");
    const QString cteNormal = "35240512345678000195"
                              "57"
                              "001"
                              "000000001"
                              "1"
                              "00000001"
                              "0";
    // Same model and series as the key above, but with emission type 1, so all 14 digits are
    // returned.
    EXPECT_EQ(ObterCNPJCPFDaChave(cteNormal), "12345678000195");
    // model 58: CPF for series 920 to 969
    const QString mdfe = "35240500052998224725"
                         "58"
                         "920"
                         "000000001"
                         "1"
                         "00000001"
                         "0";
    // 920 is the lowest series of the range, so this checks that the lower bound is included.
    EXPECT_EQ(ObterCNPJCPFDaChave(mdfe), "52998224725");
    // model 59 keeps the series in 23-31 and a six-digit code at 38-43
    const QString sat = "35240512345678000195"
                        "59"
                        "900001234"
                        "000123"
                        "456789"
                        "0";
    EXPECT_EQ(ObterSerieDaChave(sat), 900001234);
    EXPECT_EQ(ObterCodigoNumericoDaChave(sat), 456789);
    // Position 35 of this key holds the 1 of 000123. A result of 0 shows that model 59 does not
    // read an emission type from there.
    EXPECT_EQ(ObterTipoEmissaoDaChave(sat), 0);
}

TEST(ChaveAcesso, CodigoNumericoSorteadoNuncaProibido)
{
    const qint64 numero = 12345;
    // Zero, the eight-digit repdigits and the ascending runs that wrap from 9 to 0. The last entry
    // is the run 01234567, which loses its leading zero as an integer.
    const QList<qint64> proibidos = {0,        11111111, 22222222, 33333333, 44444444,
                                     55555555, 66666666, 77777777, 88888888, 99999999,
                                     12345678, 23456789, 34567890, 45678901, 56789012,
                                     67890123, 78901234, 89012345, 90123456, 1234567};
    for (qint64 p : proibidos)
        EXPECT_FALSE(CodigoNumericoPermitido(p, numero, 8)) << p;
    // A code equal to the document number is refused too, although 12345 is not in the list.
    EXPECT_FALSE(CodigoNumericoPermitido(numero, numero, 8));
    // The document number is 1 here, so the refusal comes from the run of digits at width 7 and
    // not from a match with the number.
    EXPECT_FALSE(CodigoNumericoPermitido(123456, 1, 7)); // 0123456
    // The code is drawn at random, so one draw proves little; many are made, and ASSERT ends the
    // test at the first bad one instead of reporting thousands.
    for (int i = 0; i < 100000; ++i) {
        const int codigo = GerarCodigoNumerico(numero, 8);
        ASSERT_NE(codigo, numero);
        ASSERT_FALSE(proibidos.contains(codigo)) << codigo;
        ASSERT_LT(codigo, 99999999);
    }
    for (int i = 0; i < 200; ++i) {
        // The issuer is passed with punctuation and the numeric code as 0. The key must still have
        // 44 characters, and since 0 is itself a forbidden code, the permitted code read back
        // shows that another one was put in its place.
        const QString chave =
            MontarChaveAcesso(35, "12.345.678/0001-95", 1,
                              QDateTime(QDate(2024, 5, 6), QTime(10, 0)), i + 1, 1, 0, 55);
        ASSERT_EQ(chave.size(), 44);
        ASSERT_TRUE(VerificarChaveAcesso(chave)) << chave.toStdString();
        const int codigo = ObterCodigoNumericoDaChave(chave);
        ASSERT_TRUE(CodigoNumericoPermitido(codigo, i + 1, 8));
    }
    const QString comExtra = MontarChaveAcesso(
        35, "12345678000195", 1, QDateTime(QDate(2024, 5, 6), QTime(10, 0)), 7, 1, 1234567, 55, 9);
    // Offset 34 is the 35th character: emission type 1, then the extra digit 9, then 1234567. The
    // extra digit takes the first of the eight code places and leaves seven for the code itself.
    EXPECT_EQ(comExtra.mid(34, 9), "191234567");
}

TEST(Verificacoes, CodigosDosCadastros)
{
    // Each row wraps one call in a lambda, so functions with different parameters fit one table.
    // Rows often come in pairs that differ in a single digit: 3550308 passes and 3550307 fails.
    // Empty input has no common rule: it is refused for a state, yet accepted for an RE number or
    // a service item. RE rows take the current two-digit year so that they do not age, while the
    // distant-year row relies on 50 being far from today.
    const struct
    {
        const char *descricao;
        std::function<bool()> verificacao;
        bool esperado;
    } casos[] = {
        {"UF 90", [] { return VerificarCodigoUF(90); }, true},
        {"UF 99", [] { return VerificarCodigoUF(99); }, false},
        {"sigla EX", [] { return VerificarSiglaUF("EX"); }, true},
        {"sigla vazia", [] { return VerificarSiglaUF(""); }, false},
        {"AAMM 2413", [] { return VerificarAnoMes("2413"); }, false},
        {"AAMM 2412", [] { return VerificarAnoMes("2412"); }, true},
        {"município exterior", [] { return VerificarCodigoMunicipio(9999999); }, true},
        {"município São Paulo", [] { return VerificarCodigoMunicipio(3550308); }, true},
        {"município seis dígitos", [] { return VerificarCodigoMunicipio(355030); }, false},
        {"município dígito errado", [] { return VerificarCodigoMunicipio(3550307); }, false},
        {"município exceção", [] { return VerificarCodigoMunicipio(2201919); }, true},
        {"município vizinho da exceção", [] { return VerificarCodigoMunicipio(2201910); }, false},
        {"SUFRAMA", [] { return VerificarInscricaoSUFRAMA("10.0123.457"); }, true},
        {"SUFRAMA errada", [] { return VerificarInscricaoSUFRAMA("100123458"); }, false},
        {"RECOPI", [] { return VerificarNumeroRECOPI("12345678901234567837"); }, true},
        {"RECOPI errado", [] { return VerificarNumeroRECOPI("12345678901234567838"); }, false},
        {"RE vazio", [] { return VerificarNumeroRE(""); }, true},
        {"RE zeros", [] { return VerificarNumeroRE("000000000000"); }, true},
        {"RE sequência 000",
         [] { return VerificarNumeroRE(QDate::currentDate().toString("yy") + "1234567000"); },
         false},
        {"RE", [] { return VerificarNumeroRE(QDate::currentDate().toString("yy") + "1234567001"); },
         true},
        {"RE ano distante", [] { return VerificarNumeroRE("501234567001"); }, false},
        {"NVE", [] { return VerificarCodigoNVE("AB1234"); }, true},
        {"NVE errado", [] { return VerificarCodigoNVE("A11234"); }, false},
        {"serviço 1401", [] { return VerificarItemListaServico("1401"); }, true},
        {"serviço vazio", [] { return VerificarItemListaServico(""); }, true},
        {"serviço 714", [] { return VerificarItemListaServico("714"); }, false},
        {"modelo 2 na 4.00", [] { return VerificarModeloNFReferenciada(2, 4.0); }, true},
        {"modelo 2 na 3.10", [] { return VerificarModeloNFReferenciada(2, 3.1); }, false},
        {"CNPJ", [] { return VerificarCNPJDFe("12345678000195"); }, true},
        {"CPF", [] { return VerificarCPFDFe("52998224725"); }, true},
        {"CPF errado", [] { return VerificarCPFDFe("52998224726"); }, false},
        {"IE SP", [] { return VerificarIEDFe("110042490114", "SP"); }, true},
        {"IE SP errada", [] { return VerificarIEDFe("110042490115", "SP"); }, false},
        {"assinatura", [] { return PossuiAssinaturaXml("<a><SIGNATURE/></a>"); }, true},
    };
    // The checks run only here; the description goes into the failure message to tell which row
    // broke.
    for (const auto &c : casos)
        EXPECT_EQ(c.verificacao(), c.esperado) << c.descricao;

    // Drawback: nine digits (or eleven, the first two dropped) with the year near today's.
    const QString ano = QDate::currentDate().toString("yy");
    const QString base = ano + "123456";
    // Two year digits, six fixed digits and the computed check digit give the nine-digit form;
    // putting 20 in front gives the eleven-digit one.
    const QString drawback = base + QString::number(DigitoModulo11DFe(base));
    EXPECT_TRUE(VerificarNumeroDrawback(drawback));
    EXPECT_TRUE(VerificarNumeroDrawback("20" + drawback));
    // Keeps the first eight digits and replaces only the check digit by the next one, with 9
    // wrapping to 0.
    EXPECT_FALSE(VerificarNumeroDrawback(drawback.left(8) +
                                         QString::number((drawback.right(1).toInt() + 1) % 10)));

    // Three results: 0 for a listed code with a matching digit, 1 for a listed code whose digit
    // does not match, -1 for a code that is not listed.
    EXPECT_EQ(VerificarCodigoPais(1058), 0);
    EXPECT_EQ(VerificarCodigoPais(9950), 1); // listed, its digit does not match
    EXPECT_EQ(VerificarCodigoPais(1059), -1);
    // Padding to three digits needs the flag and a numeric value; other text is only trimmed.
    EXPECT_EQ(FormatarNumeroEndereco(true, "7"), "007");
    EXPECT_EQ(FormatarNumeroEndereco(true, "17"), "017");
    EXPECT_EQ(FormatarNumeroEndereco(true, " S/N "), "S/N");
    EXPECT_EQ(FormatarNumeroEndereco(false, "7"), "7");
}

TEST(Verificacoes, GTIN)
{
    // An empty message means valid. For 7891234567895, weights 3 and 1 from the right over the
    // first twelve digits sum to 135, and 5 completes 140. Cutting it to 789123456789 leaves a
    // permitted length, but 78912345678 sums to 132 and needs 8, so the digit error is expected. A
    // letter yields the length message, even with 13 characters.
    const struct
    {
        const char *codigo;
        const char *erro;
    } casos[] = {
        {"7891234567895", ""},
        {"96385074", ""},
        {"012345678905", ""},
        {"17891234567892", ""},
        {"7891234567894", "GTIN com dígito verificador inválido."},
        {"789123456789", "GTIN com dígito verificador inválido."},
        {"789123456", "GTIN deve ter 8, 12, 13 ou 14 dígitos."},
        {"78912345678A5", "GTIN deve ter 8, 12, 13 ou 14 dígitos."},
        {"", "GTIN deve ter 8, 12, 13 ou 14 dígitos."},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValidarGTIN(QString::fromLatin1(c.codigo)), QString::fromUtf8(c.erro))
            << c.codigo;
}

TEST(Assinatura, ModeloPorResumoECanonicalizacao)
{
    // Compares the entire template, so a change in spacing, attribute order or element order fails
    // here. With an empty attribute argument nothing is added to the Signature and SignatureValue
    // tags.
    EXPECT_EQ(
        MontarModeloAssinatura("NFe1", true, "", TSSLDgst::dgstSHA256, "",
                               TSSLC14NMode::cmC14N_EXCLUSIVE),
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\" />"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\" />"
        "<Reference URI=\"#NFe1\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
        "<Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\" /></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\" />"
        "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
        "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo>"
        "</Signature>");
    // The MD5 row expects the SHA-1 method and digest addresses, so that choice falls back to
    // SHA-1.
    const struct
    {
        TSSLDgst digest;
        TSSLC14NMode c14n;
        QString metodo, resumo, canonicalizacao;
    } casos[] = {
        {TSSLDgst::dgstSHA1, TSSLC14NMode::cmC14N_1_0, "xmldsig#rsa-sha1", "xmldsig#sha1",
         "REC-xml-c14n-20010315"},
        {TSSLDgst::dgstSHA1, TSSLC14NMode::cmC14N_EXCLUSIVE, "xmldsig#rsa-sha1", "xmldsig#sha1",
         "xml-exc-c14n#"},
        {TSSLDgst::dgstSHA256, TSSLC14NMode::cmC14N_1_0, "xmldsig-more#rsa-sha256", "xmlenc#sha256",
         "REC-xml-c14n-20010315"},
        {TSSLDgst::dgstSHA512, TSSLC14NMode::cmC14N_1_0, "xmldsig-more#rsa-sha512", "xmlenc#sha512",
         "REC-xml-c14n-20010315"},
        {TSSLDgst::dgstSHA512, TSSLC14NMode::cmC14N_EXCLUSIVE, "xmldsig-more#rsa-sha512",
         "xmlenc#sha512", "xml-exc-c14n#"},
        {TSSLDgst::dgstMD5, TSSLC14NMode::cmC14N_1_0, "xmldsig#rsa-sha1", "xmldsig#sha1",
         "REC-xml-c14n-20010315"},
    };
    for (const auto &c : casos) {
        // The attribute arguments bring their own leading space because they are placed directly
        // after the tag name.
        const QString t =
            MontarModeloAssinatura("", false, " Id=\"S\"", c.digest, " Id=\"V\"", c.c14n);
        // The SHA-1 method address lies under 2000/09, the SHA-256 and SHA-512 ones under 2001/04;
        // MD5 follows SHA-1 here as well.
        EXPECT_TRUE(t.contains(
            "<SignatureMethod Algorithm=\"http://www.w3.org/" +
            QString(c.digest == TSSLDgst::dgstSHA1 || c.digest == TSSLDgst::dgstMD5 ? "2000/09/"
                                                                                    : "2001/04/") +
            c.metodo + "\" />"))
            << t.toStdString();
        EXPECT_TRUE(t.contains(c.resumo + "\" />"));
        // The canonicalization address appears twice: once in CanonicalizationMethod and once as
        // the second Transform. Both must follow the chosen mode.
        EXPECT_EQ(t.count(c.canonicalizacao), 2);
        EXPECT_TRUE(
            t.startsWith("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"S\">"));
        // An empty id gives an empty URI, without the # that precedes a given id.
        EXPECT_TRUE(t.contains("<Reference URI=\"\">"));
        // With the second argument false, SignatureValue is followed at once by the closing tag
        // and no KeyInfo is written.
        EXPECT_TRUE(t.contains("<SignatureValue Id=\"V\"></SignatureValue></Signature>"));
        EXPECT_FALSE(t.contains("KeyInfo"));
    }
}

TEST(Assinatura, IdDaReferenciaEGrupoComNamespace)
{
    EXPECT_EQ(ObterIdParaURI("<NFe><infNFe versao=\"4.00\" Id=\"NFe123\">", "infNFe"), "NFe123");
    // A missing Id is not an error and gives an empty string; only an Id whose quotes are
    // incomplete throws.
    EXPECT_EQ(ObterIdParaURI("<a b=\"1\"/>", "a"), "");
    const struct
    {
        QString xml, mensagem;
    } erros[] = {{"<infNFe Id=NFe123>", "Não encontrei inicio do URI: aspas inicial"},
                 {"<infNFe Id=\"NFe123>", "Não encontrei inicio do URI: aspas final"}};
    for (const auto &e : erros) {
        // A try block is used because the message text is checked too; ADD_FAILURE catches the
        // case where the call returns normally.
        try {
            ObterIdParaURI(e.xml, "infNFe");
            ADD_FAILURE();
        } catch (const EFisDFeException &ex) {
            EXPECT_EQ(ex.Message(), e.mensagem);
        }
    }
    const QString ns = "http://www.portalfiscal.inf.br/nfe";
    // The XML declaration is kept, the outer env element is dropped, and a namespace already
    // present is not written a second time.
    EXPECT_EQ(ExtrairGrupoComNamespace("<?xml version=\"1.0\"?><env><NFe xmlns=\"" + ns +
                                           "\"><a/></NFe></env>",
                                       "NFe", ns),
              "<?xml version=\"1.0\"?><NFe xmlns=\"" + ns + "\"><a/></NFe>");
    // Here the group has no namespace, so it is added to its opening tag; without a declaration in
    // the input none is made up.
    EXPECT_EQ(ExtrairGrupoComNamespace("<env><nfe><a/></nfe></env>", "nfe", ns),
              "<nfe xmlns=\"" + ns + "\"><a/></nfe>");
    EXPECT_EQ(ExtrairGrupoComNamespace("<env/>", "NFe", ns), "");
    // The 28 base64 characters with one padding sign hold 20 bytes, the size of a SHA-1 digest.
    EXPECT_EQ(ObterHashCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO",
                            "41180678393592000146558900000006041028190697"),
              "aWv6LeEM4X6u4+qBI2OYZ8grigw=");
}

TEST(TimeZone, OffsetsEModos)
{
    // This is a reference to the settings the conversion functions consult, so each change below
    // affects the calls after it and would carry over to later tests.
    TTimeZoneConf &conf = ConfiguracaoTimeZone();
    conf.SetModoDeteccao(TModoDeteccaoTimeZone::tzFis);
    const QDateTime inverno(QDate(2018, 7, 1), QTime(12, 0));
    // Brazil ended daylight saving time in 2019, so the summer date must be earlier. In January
    // 2018 state 35 is one hour ahead of its winter offset, while 13 and 12 do not change.
    const QDateTime verao(QDate(2018, 1, 15), QTime(12, 0));
    const struct
    {
        int uf;
        QString inverno, verao;
    } casos[] = {{35, "-03:00", "-02:00"}, {13, "-04:00", "-04:00"}, {12, "-05:00", "-05:00"}};
    for (const auto &c : casos) {
        EXPECT_EQ(OffsetUTCDaUF(inverno, c.uf), c.inverno) << c.uf;
        EXPECT_EQ(OffsetUTCDaUF(verao, c.uf), c.verao) << c.uf;
    }
    // 01/06 00:30 in Brasília time is still May in Amazonas.
    const QDateTime virada(QDate(2024, 6, 1), QTime(0, 30));
    // 00:30 at -03:00 is 03:30 UTC, which is 23:30 of the previous day at -04:00.
    EXPECT_EQ(DataHoraLocalDaUF(virada, 13), QDateTime(QDate(2024, 5, 31), QTime(23, 30)));
    const QString chave = MontarChaveAcesso(13, "12345678000195", 1, virada, 1, 1, 1234, 55);
    // The key takes its year and month from the local time of the issuing state, so the same input
    // gives 2405 for state 13 and 2406 for state 35.
    EXPECT_EQ(chave.mid(2, 4), "2405");
    EXPECT_EQ(MontarChaveAcesso(35, "12345678000195", 1, virada, 1, 1, 1234, 55).mid(2, 4), "2406");

    conf.SetModoDeteccao(TModoDeteccaoTimeZone::tzManual);
    conf.SetTimeZoneStr("-05:00");
    // The input time is now read at the manual offset: 00:30 at -05:00 is 05:30 UTC, or 02:30 at
    // -03:00 in state 35.
    EXPECT_EQ(DataHoraLocalDaUF(virada, 35), QDateTime(QDate(2024, 6, 1), QTime(2, 30)));
    EXPECT_THROW(conf.SetTimeZoneStr("3 horas"), EFisException);
    conf.SetModoDeteccao(TModoDeteccaoTimeZone::tzSistema);
    // The expected value is computed from the machine's own zone, so the test does not depend on
    // where it runs.
    const QDateTime sistema(virada.date(), virada.time(), QTimeZone::systemTimeZone());
    const QDateTime esperado = sistema.toTimeZone(ZonaDaUF(35));
    // Rebuilt from date and time alone because QDateTime compares instants: the zoned value would
    // equal the original moment, whereas the wall clock time is what matters here.
    EXPECT_EQ(DataHoraLocalDaUF(virada, 35), QDateTime(esperado.date(), esperado.time()));
    // Leaves the shared settings in a known state for whatever runs next in the same process.
    conf.SetModoDeteccao(TModoDeteccaoTimeZone::tzFis);
    conf.SetTimeZoneStr("-03:00");
}

TEST(Municipios, ConsultaPorCodigoENome)
{
    // The folder starts empty and is deleted with its contents when the test ends, so the file
    // found below must come from the lookup.
    QTemporaryDir pasta;
    QString municipio, uf;
    ObterMunicipioPorCodigoIBGE(3550308, municipio, pasta.path(), false, uf);
    EXPECT_EQ(municipio, "São Paulo");
    EXPECT_EQ(uf, "SP");
    EXPECT_TRUE(QFile::exists(pasta.filePath("VUVeVADE.txt")));
    EXPECT_EQ(LookupIBGE().Count(), 5570);
    // The code differs from the one above only in its last digit. Even with the error flag set, an
    // unknown code does not throw; it clears both outputs, which still held São Paulo and SP.
    ObterMunicipioPorCodigoIBGE(3550309, municipio, pasta.path(), true, uf);
    EXPECT_EQ(municipio, "");
    EXPECT_EQ(uf, "");
    // The name matches regardless of case and accents, but a given state must match as well, or
    // the result is 0. An empty state puts no limit on the search.
    EXPECT_EQ(ObterCodigoIBGEPorMunicipio("sao paulo", "SP", pasta.path()), 3550308);
    EXPECT_EQ(ObterCodigoIBGEPorMunicipio("São Paulo", "RJ", pasta.path()), 0);
    EXPECT_EQ(ObterCodigoIBGEPorMunicipio("Pescaria Brava", "", pasta.path()), 4212650);

    // A folder that cannot be made: the error rises only on request.
    const QString impossivel = "/proc/orvalek-nao-existe";
    EXPECT_NO_THROW(ObterMunicipioPorCodigoIBGE(3304557, municipio, impossivel, false, uf));
    EXPECT_EQ(municipio, "");
    // Same code and folder as the call above; only the flag differs, and it turns the quiet empty
    // result into an exception.
    EXPECT_THROW(ObterMunicipioPorCodigoIBGE(3304557, municipio, impossivel, true, uf),
                 EFisDFeException);
}

} // namespace
