// TCTeXmlWriter: the frame (kind, version, key, wrapper, QR code, signature, closing groups), the
// shared address and registration writers, and the time zones of concurrent generations.

#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "documents/nfe/tests/EscritaNFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "documents/nfe/xml/writer/EscritaDFe.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace fiscte {

namespace {

// The root's name and its versao attribute ("CTeOS 4.00"; "CTe" without one).
QString Raiz(const QString &xml)
{
    TFisXmlDocument doc;
    doc.LoadFromString(xml);
    // The lookup gives null when the root has no versao, and then the name is returned alone. Only
    // the root's own attributes are read, so the versao of infCte inside a plain CTe does not
    // count.
    TFisXmlAttribute *versao = doc.Root()->Attributes().FindByName(QStringLiteral("versao"));
    return doc.Root()->GetLocalName() + (versao ? u' ' + versao->GetValue() : QString());
}

// Descriptions and messages carry accents and are decoded as UTF-8. Read as Latin-1, each accented
// letter would become two characters and the expected alert would never match.
QString A(const char *id, const char *tag, const char *descricao, const char *mensagem)
{
    return Alerta(QString::fromLatin1(id), QString::fromLatin1(tag), QString::fromUtf8(descricao),
                  QString::fromUtf8(mensagem));
}

// The time-zone setting of the test process, restored afterwards.
class CTeXmlWriterTest : public ::testing::Test
{
protected:
    // Reset before the test as well as after it, so that a setting left by another test in the
    // process cannot shift the expected offsets. The reset is to the default, not to the earlier
    // value.
    void SetUp() override { ConfiguracaoTimeZone() = TTimeZoneConf(); }
    void TearDown() override { ConfiguracaoTimeZone() = TTimeZoneConf(); }
};

} // namespace

TEST_F(CTeXmlWriterTest, ReferenceDocumentsWriteWithoutAlertsAndParseBack)
{
    for (const TReferenciaCTe &r : kReferenciasCTe) {
        SCOPED_TRACE(r.nome);
        TCTe cte;
        r.preparar(cte);
        const TEscritaCTe e = EscreverCTe(cte);
        EXPECT_TRUE(AlertasIguais(e.alertas, {}));
        TFisXmlDocument doc;
        EXPECT_NO_THROW(doc.LoadFromString(e.xml));
        // The references share this numeric code. A code that is already filled in must reach the
        // XML unchanged; only a zero is replaced, as the key test below shows.
        EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/ide/cCT")), QStringLiteral("12345678"));
    }
}

// Crosses the reference documents with the tax and modal variants, skipping the pairs that do not
// fit. Each pair starts from a freshly prepared model, so one variant cannot leave traces in the
// next.
TEST_F(CTeXmlWriterTest, TaxAndModalVariantsWriteWholeAndParseBack)
{
    for (const TReferenciaCTe &r : kReferenciasCTe) {
        for (int i = 0; i < kQuantidadeVariantesCTe; ++i) {
            const TVarianteCTe &v = kVariantesCTe[i];
            TCTe cte;
            r.preparar(cte);
            // Variants apply to normal documents other than model 64. A variant with modelo 0 fits
            // any of the remaining models, while one with modelo 57, for example, is skipped for a
            // document of model 67.
            if (cte.ide.mod == 64 || cte.ide.tpCTe != TtpCTe::ctNormal ||
                (v.modelo != 0 && v.modelo != cte.ide.mod))
                continue;
            SCOPED_TRACE(std::string(r.nome) + " " + v.nome);
            v.aplicar(cte);
            const TEscritaCTe e = EscreverCTe(cte);
            EXPECT_TRUE(AlertasIguais(e.alertas, {}));
            TFisXmlDocument doc;
            EXPECT_NO_THROW(doc.LoadFromString(e.xml));
            // Exactly one tax group: a variant has to replace the tax of the reference document,
            // neither adding a second group nor leaving none.
            EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infCte/imp/ICMS")), 1);
        }
    }
}

TEST_F(CTeXmlWriterTest, KindAndVersionChooseRootAndRows)
{
    struct Caso
    {
        int mod;
        TtpCTe tpCTe;
        double versao;
        // Written in the form Raiz returns: the name alone when the root has no versao, otherwise
        // the name, a space and the version.
        const char *raiz;
        const char *versaoInfCte;
    };
    // The kind is decided before the model: a simplified tpCTe gives CTeSimp even with model 67.
    // The unknown model 99 falls back to CTe, and 3.5 is written with two decimals as 3.50.
    const Caso casos[] = {
        {57, TtpCTe::ctNormal, 4.00, "CTe", "4.00"},
        {99, TtpCTe::ctNormal, 4.00, "CTe", "4.00"},
        {67, TtpCTe::ctNormal, 4.00, "CTeOS 4.00", "4.00"},
        {64, TtpCTe::ctGTVe, 3.00, "GTVe 3.00", "3.00"},
        {57, TtpCTe::ctSubstCTeSimp, 4.00, "CTeSimp", "4.00"},
        {67, TtpCTe::ctCTeSimp, 4.00, "CTeSimp", "4.00"},
        {57, TtpCTe::ctNormal, 3.5, "CTe", "3.50"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("mod %1 versao %2").arg(c.mod).arg(c.versao).toStdString());
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        cte.ide.mod = c.mod;
        cte.ide.tpCTe = c.tpCTe;
        cte.infCte.versao = c.versao;
        // The writer is driven directly and its alerts are not compared, since the road document
        // keeps its data while model, kind and version change around it.
        TCTeXmlWriter w(cte);
        w.GerarXml();
        const QString xml = w.Document().SaveToString();
        EXPECT_EQ(Raiz(xml), QString::fromLatin1(c.raiz));
        // The leading quote closes the attribute before versao, and the tail requires ide to
        // follow at once. This pins versao as the last attribute of infCte and ide as its first
        // child.
        EXPECT_TRUE(xml.contains(
            QStringLiteral("\" versao=\"%1\"><ide>").arg(QString::fromLatin1(c.versaoInfCte))));
    }
    // 3.50 is no layout: every decision is that of 2.00 (forPag, plain dhEmi, no infRespTec).
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    cte.infCte.versao = 3.5;
    TCTeXmlWriter w(cte);
    w.GerarXml();
    // The number 3.50 still goes into the versao attribute, as the table above shows, but the
    // version that steers the decisions is ve200.
    EXPECT_EQ(w.Versao, TVersaoCTe::ve200);
    const QString xml = w.Document().SaveToString();
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/ide/forPag")), QStringLiteral("0"));
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/ide/dhEmi")),
              QStringLiteral("2024-12-10T10:00:00"));
    EXPECT_EQ(ContarElementos(xml, QStringLiteral("infCte/infRespTec")), 0);
}

// A zero cCT makes the generation choose a code and build the key from it. The code, the check
// digit and the Id are then written back into the model.
TEST_F(CTeXmlWriterTest, KeyIsWrittenBackAndStableAcrossGenerations)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    cte.ide.cCT = 0;
    TCTeXmlWriter w(cte);
    w.GerarXml();
    const QString chave = w.ChaveAcesso;
    // Fatal on purpose: the checks below cut the key at fixed positions, which mean nothing if the
    // length is not 44.
    ASSERT_EQ(chave.size(), 44);
    EXPECT_TRUE(VerificarChaveAcesso(chave));
    EXPECT_EQ(cte.infCte.Id, QStringLiteral("CTe") + chave);
    EXPECT_NE(cte.ide.cCT, 0);
    // The code takes the eight digits from offset 35, padded with zeros, so a code of 1234 would
    // show up as 00001234. The check digit is the one digit after it.
    EXPECT_EQ(QStringLiteral("%1").arg(cte.ide.cCT, 8, 10, QLatin1Char('0')), chave.mid(35, 8));
    EXPECT_EQ(cte.ide.cDV, chave.right(1).toInt());
    const QString xml = w.Document().SaveToString();
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/ide/cCT")), chave.mid(35, 8));
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infCte/ide/cDV")), chave.right(1));
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("57"));

    w.GerarXml();
    // The first run left a non-zero cCT in the model, and the second run reuses it. Without that
    // write-back, the second run would have no code to repeat.
    EXPECT_EQ(w.ChaveAcesso, chave);
}

// Each kind is written twice from the same model: first without a protocol, when its own element
// is the root, then with one, when that element moves inside a wrapper.
TEST_F(CTeXmlWriterTest, ProtocolWrapsTheRootAndFollowsIt)
{
    struct Caso
    {
        void (*preparar)(TCTe &);
        const char *wrapper;
        const char *raiz;
    };
    const Caso casos[] = {
        {PrepararCTeRodoviario400, "cteProc", "CTe"},
        {PrepararCTeOS, "cteOSProc", "CTeOS"},
        {PrepararGTVe, "GTVeProc", "GTVe"},
        {PrepararCTeSimp, "cteSimpProc", "CTeSimp"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.wrapper);
        TCTe cte;
        c.preparar(cte);
        // Takes the part before the space, because some roots carry a version ("CTeOS 4.00") and a
        // plain CTe does not.
        EXPECT_EQ(Raiz(EscreverCTe(cte).xml).section(u' ', 0, 0), QString::fromLatin1(c.raiz));
        cte.procCTe.tpAmb = TFisTipoAmbiente::taHomologacao;
        cte.procCTe.verAplic = QStringLiteral("SP-CTe-1");
        cte.procCTe.chCTe = QStringLiteral("352412");
        cte.procCTe.dhRecbto = QDateTime(QDate(2024, 12, 10), QTime(10, 5, 7));
        cte.procCTe.nProt = QStringLiteral("135240000000001");
        cte.procCTe.cStat = 100;
        cte.procCTe.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
        const QString xml = EscreverCTe(cte).xml;
        EXPECT_EQ(Raiz(xml), QString::fromLatin1(c.wrapper) + QStringLiteral(" 4.00"));
        // An empty path stands for the root itself. The protocol has to come after the document,
        // as a sibling and not inside it.
        EXPECT_EQ(FilhosDe(xml, QString()),
                  (QStringList{QString::fromLatin1(c.raiz), QStringLiteral("protCTe")}));
        const QString inf = QStringLiteral("protCTe/infProt/");
        // digVal was never filled in but keeps its place between nProt and cStat. It is written
        // empty, which the last check of the loop confirms.
        EXPECT_EQ(FilhosDe(xml, QStringLiteral("protCTe/infProt")),
                  (QStringList{"tpAmb", "verAplic", "chCTe", "dhRecbto", "nProt", "digVal", "cStat",
                               "xMotivo"}));
        // The receipt time was given without a zone and gains the -03:00 offset, with its seconds
        // kept.
        EXPECT_EQ(TextoDe(xml, inf + QStringLiteral("dhRecbto")),
                  QStringLiteral("2024-12-10T10:05:07-03:00"));
        EXPECT_EQ(TextoDe(xml, inf + QStringLiteral("cStat")), QStringLiteral("100"));
        EXPECT_EQ(TextoDe(xml, inf + QStringLiteral("digVal")), QString());
    }
}

// The minimum length is measured with the CDATA markers, which add 9 + 3 = 12 characters: 37 + 12
// = 49 raises the alert and 38 + 12 = 50 does not.
TEST_F(CTeXmlWriterTest, QrCodeGoesInCDataAndCountsTheMarkers)
{
    for (int tamanho : {37, 38}) {
        SCOPED_TRACE(tamanho);
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        // The fixed part has 26 characters and is filled with x up to the wanted length. It
        // includes a bare & and <, which must come out unescaped inside the CDATA section.
        const QString qr =
            QStringLiteral("https://q.test/?chCTe=&a<b").leftJustified(tamanho, u'x');
        cte.infCTeSupl.qrCodCTe = qr;
        const TEscritaCTe e = EscreverCTe(cte);
        EXPECT_TRUE(e.xml.contains(QStringLiteral("<infCTeSupl><qrCodCTe><![CDATA[") + qr +
                                   QStringLiteral("]]></qrCodCTe></infCTeSupl>")));
        // The QR code group is the last child of the root and stands outside infCte.
        EXPECT_EQ(FilhosDe(e.xml, QString()).last(), QStringLiteral("infCTeSupl"));
        QStringList esperados;
        if (tamanho == 37)
            esperados << Alerta(QStringLiteral("ZX02"), QStringLiteral("qrCodCTe"),
                                QStringLiteral("Texto com o QR-Code impresso no DACTE"),
                                QStringLiteral("Tamanho menor que o mínimo permitido [<![CDATA[") +
                                    qr + QStringLiteral("]]>]"));
        EXPECT_TRUE(AlertasIguais(e.alertas, esperados));
    }
}

TEST_F(CTeXmlWriterTest, SignatureFollowsItsMode)
{
    struct Caso
    {
        TModoTagAssinatura modo;
        bool assinado;
        bool escrita;
    };
    // mtaSempre is tried without a signature and mtaNunca with one, the cases where the mode has
    // to override the state of the document. The other two modes are tried both ways.
    const Caso casos[] = {
        {TModoTagAssinatura::mtaSeAssinado, false, false},
        {TModoTagAssinatura::mtaSeAssinado, true, true},
        {TModoTagAssinatura::mtaSeNaoAssinado, false, true},
        {TModoTagAssinatura::mtaSeNaoAssinado, true, false},
        {TModoTagAssinatura::mtaSempre, false, true},
        {TModoTagAssinatura::mtaNunca, true, false},
    };
    for (const Caso &c : casos) {
        // Packs the mode and the flag into one number for the failure trace: a signed case whose
        // mode has the value 2 shows as 21.
        SCOPED_TRACE(int(c.modo) * 10 + int(c.assinado));
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        if (c.assinado) {
            cte.signature.DigestValue = QStringLiteral("ZGlnZXN0");
            cte.signature.SignatureValue = QStringLiteral("c2lnbmF0dXJl");
            cte.signature.X509Certificate = QStringLiteral("Y2VydA==");
        } else {
            // Only the certificate missing: not signed, and not a template either.
            cte.signature.DigestValue = c.modo == TModoTagAssinatura::mtaSeAssinado
                                            ? QStringLiteral("ZGlnZXN0")
                                            : QString();
        }
        const TEscritaCTe e =
            EscreverCTe(cte, [&](TCTeXmlWriter &w) { w.Opcoes().ModoTagAssinatura = c.modo; });
        EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("Signature")), c.escrita ? 1 : 0);
        if (c.escrita) {
            // The reference is the Id of infCte, CTe prefix included, behind a #. Generating the
            // XML also stores it in the model, so it is compared there as well as in the text.
            EXPECT_EQ(cte.signature.URI, QStringLiteral("#") + cte.infCte.Id);
            EXPECT_TRUE(e.xml.contains(QStringLiteral("URI=\"#") + cte.infCte.Id + u'"'));
        }
    }
}

TEST_F(CTeXmlWriterTest, ClosingGroups)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    // One entry above the limit of 10, alternating CNPJ on even positions and CPF on odd ones.
    for (int i = 0; i < 11; ++i)
        cte.autXML.New()->CNPJCPF =
            i % 2 ? QStringLiteral("12345678909") : QStringLiteral("11222333000181");
    // The token and its number are set on the writer and are not part of the document model, so
    // each generation has to be given them again.
    const TEscritaCTe e = EscreverCTe(cte, [](TCTeXmlWriter &w) {
        w.IdCSRT = 5;
        w.CSRT = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    });
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infCte/autXML")), 11);
    // As with other lists over their limit, all eleven entries are written and a single alert
    // reports the excess.
    EXPECT_TRUE(AlertasIguais(
        e.alertas, {A("F01", "autXML", "",
                      "Número de ocorrências maior que o máximo permitido - Máximo 10")}));
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte")).last(), QStringLiteral("infRespTec"));
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infCte/infRespTec")),
              (QStringList{"CNPJ", "xContato", "email", "fone", "idCSRT", "hashCSRT"}));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/infRespTec/idCSRT")), QStringLiteral("005"));
    // The hash covers the token and the key without its prefix. The Id is read after the
    // generation, so it is the key that was actually written.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/infRespTec/hashCSRT")),
              ObterHashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                            RemoverPrefixoChave(cte.infCte.Id)));
    // Only the hash may appear in the document; the token is a shared secret and must not leak
    // into the XML.
    EXPECT_FALSE(e.xml.contains(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO")));

    // The number and the token go together: 5 without a token, or a token with number 0, drops
    // both idCSRT and hashCSRT and keeps the contact data.
    for (const auto &[id, csrt] : {std::pair{5, QString()}, std::pair{0, QStringLiteral("X")}}) {
        const TEscritaCTe s = EscreverCTe(cte, [&](TCTeXmlWriter &w) {
            w.IdCSRT = id;
            w.CSRT = csrt;
        });
        EXPECT_EQ(FilhosDe(s.xml, QStringLiteral("infCte/infRespTec")),
                  (QStringList{"CNPJ", "xContato", "email", "fone"}));
    }
    // No technical responsible before 3.00.
    cte.infCte.versao = 2.00;
    EXPECT_EQ(ContarElementos(EscreverCTe(cte).xml, QStringLiteral("infCte/infRespTec")), 0);
}

TEST_F(CTeXmlWriterTest, PartyAbroadAndCountryZero)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    // A reference to the model's own address, so the check on cMun further down sees whatever the
    // generation did to it.
    TEndereco &r = cte.rem.enderReme;
    r.cPais = 1600;
    r.xPais = QStringLiteral("CHINA");
    // A country of zero is taken as Brazil: the addressee stays domestic, keeps the CPF and gets
    // 1058 both in the XML and in the model.
    cte.dest.enderDest.cPais = 0;
    const TEscritaCTe e = EscreverCTe(cte);
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    // A party abroad has no Brazilian registration, so a CNPJ of fourteen zeros is written in its
    // place.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/rem/CNPJ")), QStringLiteral("00000000000000"));
    EXPECT_EQ(
        FilhosDe(e.xml, QStringLiteral("infCte/rem/enderReme")),
        (QStringList{"xLgr", "nro", "xBairro", "cMun", "xMun", "CEP", "UF", "cPais", "xPais"}));
    // For an address abroad the city code, city name and state are replaced by the fixed values
    // 9999999, EXTERIOR and EX, whatever the model holds.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/rem/enderReme/cMun")),
              QStringLiteral("9999999"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/rem/enderReme/xMun")),
              QStringLiteral("EXTERIOR"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/rem/enderReme/UF")), QStringLiteral("EX"));
    EXPECT_EQ(r.cMun, 3550308); // the model keeps its own city
    // Unlike the city, the country is corrected in the model itself, so code that reads cPais
    // after the generation finds 1058 and not zero.
    EXPECT_EQ(cte.dest.enderDest.cPais, 1058);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/dest/CPF")), QStringLiteral("12345678909"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/dest/enderDest/cPais")),
              QStringLiteral("1058"));
}

TEST_F(CTeXmlWriterTest, StateRegistrationAndAddressNumber)
{
    struct CasoIE
    {
        const char *ie;
        // The marker "<ausente>" is what the text helper returns when the element is missing,
        // which sets a missing IE apart from one written empty.
        const char *escrito;
    };
    for (const CasoIE &c : {CasoIE{"ISENTO", "ISENTO"}, CasoIE{" ISENTO ", " ISENTO "},
                            CasoIE{"123.456-78", "12345678"}, CasoIE{"", "<ausente>"}}) {
        SCOPED_TRACE(c.ie);
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        cte.rem.IE = QString::fromLatin1(c.ie);
        const TEscritaCTe e = EscreverCTe(cte);
        // Both sides are trimmed, so the case with spaces around ISENTO checks the word and not
        // the blanks.
        EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/rem/IE")).trimmed(),
                  QString::fromLatin1(c.escrito).trimmed());
        EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    }
    // Checked only when asked: the sender's IE of SP with a wrong digit.
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    cte.rem.IE = QStringLiteral("110042490115");
    EXPECT_TRUE(AlertasIguais(EscreverCTe(cte).alertas, {}));
    // The same model with only the option switched on. The alert therefore comes from the check
    // itself and not from a change in the data.
    EXPECT_TRUE(AlertasIguais(
        EscreverCTe(cte, [](TCTeXmlWriter &w) { w.Opcoes().ConferirInscricoes = true; }).alertas,
        {A("#041", "IE", "Inscrição Estadual", "Conteúdo inválido")}));

    struct CasoNro
    {
        const char *nro;
        bool completar;
        const char *escrito;
    };
    // Only a purely numeric value is filled up to three digits: 7 becomes 007, S/N stays as it is,
    // and with the option off 7 stays 7.
    for (const CasoNro &c : {CasoNro{"7", true, "007"}, CasoNro{"12", true, "012"},
                             CasoNro{"S/N", true, "S/N"}, CasoNro{"7", false, "7"}}) {
        SCOPED_TRACE(c.nro);
        TCTe doc;
        PrepararCTeRodoviario400(doc);
        doc.rem.enderReme.nro = QString::fromLatin1(c.nro);
        // The same number goes into the issuer's and the sender's address, so the option has to
        // act on both.
        doc.emit.enderEmit.nro = QString::fromLatin1(c.nro);
        const TEscritaCTe e = EscreverCTe(
            doc, [&](TCTeXmlWriter &w) { w.Opcoes().CompletarNumeroEndereco = c.completar; });
        EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/rem/enderReme/nro")),
                  QString::fromLatin1(c.escrito));
        EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/emit/enderEmit/nro")),
                  QString::fromLatin1(c.escrito));
    }
}

TEST_F(CTeXmlWriterTest, MunicipalitiesCompletedFromTheFile)
{
    // The folder starts empty and nothing here puts a file in it, so the lookups have to work from
    // that state. It is removed when the test ends.
    QTemporaryDir pasta;
    const auto normatizar = [&](TCTeXmlWriter &w) {
        w.Opcoes().NormatizarMunicipios = true;
        w.Opcoes().PathArquivoMunicipios = pasta.path();
    };
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    // The issuer by name and UF; the sender by code; the addressee abroad is never looked up.
    cte.emit.enderEmit.cMun = 0;
    cte.emit.enderEmit.xMun = QStringLiteral("Campinas");
    cte.rem.enderReme.cMun = 3304557;
    cte.rem.enderReme.xMun.clear();
    cte.rem.enderReme.UF.clear();
    cte.dest.enderDest.cPais = 1600;
    cte.dest.enderDest.cMun = 0;
    TEscritaCTe e = EscreverCTe(cte, normatizar);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/emit/enderEmit/cMun")),
              QStringLiteral("3509502"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/rem/enderReme/UF")), QStringLiteral("RJ"));
    // Compared in upper case, so the test depends on the name found and not on how its letters are
    // cased.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/rem/enderReme/xMun")).toUpper(),
              QStringLiteral("RIO DE JANEIRO"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/dest/enderDest/cMun")),
              QStringLiteral("9999999"));
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    // The model keeps its values; without the option nothing is looked up.
    EXPECT_EQ(cte.emit.enderEmit.cMun, 0);
    // The model still has code zero, which shows that the value found earlier went only into the
    // XML. Without the lookup it is written as seven zeros.
    e = EscreverCTe(cte);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/emit/enderEmit/cMun")),
              QStringLiteral("0000000"));
}

TEST_F(CTeXmlWriterTest, NamesWithMarkupStayText)
{
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    // Joins the characters that need escaping with a complete CDATA section. The section's markers
    // must be kept as plain text and not be taken for markup.
    const QString nome = QStringLiteral("A & B <C> <![CDATA[ x ]]>");
    cte.ide.tpAmb = TFisTipoAmbiente::taProducao;
    cte.rem.xNome = nome;
    cte.Compl.xObs = nome;
    const TEscritaCTe e = EscreverCTe(cte);
    // The text is read back through the parser, so equality means that escaping and unescaping
    // cancel out exactly.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/rem/xNome")), nome);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infCte/compl/xObs")), nome);
}

TEST_F(CTeXmlWriterTest, DateTimesTakeTheStateOffsetOfTheirDate)
{
    // Local time and offset of each state for an instant given in Brasília time, from tzdata.
    auto local = [](const char *zona, const char *brasilia) {
        QProcess p;
        // TZ is changed only in the environment of the child process. The first call reads the
        // given wall-clock time as Brasília time and returns it as seconds since the epoch.
        p.setProcessEnvironment([] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TZ"), QStringLiteral("America/Sao_Paulo"));
            return env;
        }());
        p.start(QStringLiteral("date"),
                {QStringLiteral("-d"), QString::fromLatin1(brasilia), QStringLiteral("+%s")});
        p.waitForFinished();
        const QString segundos = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
        QProcess q;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QString::fromLatin1(zona));
        q.setProcessEnvironment(env);
        // The @ marks the argument as epoch seconds. For 10/12/2018 at 10:00 in Brasília (-02:00,
        // so 12:00 UTC) Manaus gives 08:00 with -04:00; for 10/06/2018 (-03:00, so 13:00 UTC) it
        // gives 09:00.
        q.start(QStringLiteral("date"),
                {QStringLiteral("-d"), u'@' + segundos, QStringLiteral("+%Y-%m-%dT%H:%M:%S%:z")});
        q.waitForFinished();
        return QString::fromLatin1(q.readAllStandardOutput()).trimmed();
    };
    struct Caso
    {
        int cUF;
        const char *zona;
        QDate dia;
    };
    // 10/12/2018 fell in Brasília's summer time; Amazonas has none.
    for (const Caso &c : {Caso{35, "America/Sao_Paulo", QDate(2018, 12, 10)},
                          Caso{13, "America/Manaus", QDate(2018, 12, 10)},
                          Caso{35, "America/Sao_Paulo", QDate(2018, 6, 10)},
                          Caso{13, "America/Manaus", QDate(2018, 6, 10)}}) {
        SCOPED_TRACE(c.cUF);
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        cte.ide.cUF = c.cUF;
        cte.ide.dhEmi = QDateTime(c.dia, QTime(10, 0));
        const QString esperado =
            local(c.zona, (c.dia.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00"))
                              .toLatin1()
                              .constData());
        // A full result such as 2018-12-10T08:00:00-04:00 has 25 characters. If the date command
        // fails or is missing, the output is empty and the test stops here instead of comparing
        // against nothing.
        ASSERT_EQ(esperado.size(), 25);
        EXPECT_EQ(TextoDe(EscreverCTe(cte).xml, QStringLiteral("infCte/ide/dhEmi")), esperado);
    }
}

TEST_F(CTeXmlWriterTest, ConcurrentNFeAndCTeKeepTheirOwnZoneSetting)
{
    // Each generation sets the zone it needs under the generation lock, as the document items
    // do: an NF-e of SP taken at a fixed -05:00 and a CT-e of AM in Brasília time.
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    nfe.ide.dhEmi = QDateTime(QDate(2024, 12, 10), QTime(10, 0));
    TCTe cte;
    PrepararCTeRodoviario400(cte);
    cte.ide.cUF = 13;
    // Both threads add to this counter, so it is atomic. It is checked once, after both have
    // finished.
    std::atomic<int> erros{0};
    std::thread nota([&] {
        for (int i = 0; i < 40; ++i) {
            // Held from the change of the zone until the XML is complete. Released any earlier,
            // the other thread could replace the process-wide setting in the middle of a
            // generation.
            std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
            TTimeZoneConf conf;
            conf.SetModoDeteccao(TModoDeteccaoTimeZone::tzManual);
            conf.SetTimeZoneStr(QStringLiteral("-05:00"));
            ConfiguracaoTimeZone() = conf;
            // 10:00 taken at -05:00 is 15:00 UTC, which is 12:00 at the -03:00 of São Paulo.
            if (TextoDe(Escrever(nfe).xml, QStringLiteral("infNFe/ide/dhEmi")) !=
                u"2024-12-10T12:00:00-03:00")
                ++erros;
        }
    });
    std::thread conhecimento([&] {
        for (int i = 0; i < 40; ++i) {
            std::lock_guard<std::recursive_mutex> trava(MutexGeracaoDFe());
            ConfiguracaoTimeZone() = TTimeZoneConf();
            // With the default setting 10:00 is Brasília time at -03:00, so 13:00 UTC and 09:00 in
            // Amazonas. A leftover -05:00 from the other thread would give 11:00 instead.
            if (TextoDe(EscreverCTe(cte).xml, QStringLiteral("infCte/ide/dhEmi")) !=
                u"2024-12-10T09:00:00-04:00")
                ++erros;
        }
    });
    // Both joins must come before the counter is read and before the test returns, since the
    // threads use its local variables by reference.
    nota.join();
    conhecimento.join();
    EXPECT_EQ(erros.load(), 0);
}

} // namespace fiscte
