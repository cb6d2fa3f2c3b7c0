#include "platform/crypto/XmlAssinatura.h"
#include "platform/files/XmlParse.h"
#include "testsupport/TestPki.h"

#include <gtest/gtest.h>
#include <libxml/xmlsave.h>

namespace {

xmlNode *Elemento(xmlNode *no, const char *nome)
{
    for (; no != nullptr; no = no->next) {
        if (no->type == XML_ELEMENT_NODE && xmlStrcmp(no->name, BAD_CAST nome) == 0)
            return no;
        if (xmlNode *f = Elemento(no->children, nome))
            return f;
    }
    return nullptr;
}

TEST(XmlAssinatura, SubsetCarriesInheritedNamespacesOnlyWhenInclusive)
{
    TXmlDocPtr doc = ParseXml(QByteArray(
        "<a xmlns=\"urn:a\" xmlns:x=\"urn:x\"><!-- c --><b  Id=\"1\" z='2'>t<c/></b></a>"));
    xmlNode *b = Elemento(xmlDocGetRootElement(doc.get()), "b");
    EXPECT_EQ(CanonicalizarXml(doc.get(), b, TCanonicalizacaoXml::C14N_1_0),
              "<b xmlns=\"urn:a\" xmlns:x=\"urn:x\" Id=\"1\" z=\"2\">t<c></c></b>");
    EXPECT_EQ(CanonicalizarXml(doc.get(), b, TCanonicalizacaoXml::C14NExclusiva),
              "<b xmlns=\"urn:a\" Id=\"1\" z=\"2\">t<c></c></b>");
    EXPECT_EQ(CanonicalizarXml(doc.get(), nullptr, TCanonicalizacaoXml::C14N_1_0, b),
              "<a xmlns=\"urn:a\" xmlns:x=\"urn:x\"></a>");

    // The isolated form gives the same bytes.
    TXmlDocPtr aninhado = ParseXml(
        QByteArray("<a xmlns=\"urn:a\" xmlns:x=\"urn:x\" xmlns:y=\"urn:y\"><p xmlns:z=\"urn:z\">"
                   "<b y:k=\"1\"><c xmlns=\"urn:c\"><x:d/></c></b></p></a>"));
    xmlNode *b2 = Elemento(xmlDocGetRootElement(aninhado.get()), "b");
    for (auto modo : {TCanonicalizacaoXml::C14N_1_0, TCanonicalizacaoXml::C14NExclusiva})
        EXPECT_EQ(CanonicalizarXmlIsolado(b2, modo), CanonicalizarXml(aninhado.get(), b2, modo));
}

// A signature put together by hand from the primitives, then checked and tampered with.
TEST(XmlAssinatura, VerifierAcceptsAHandMadeSignatureAndRejectsChanges)
{
    const TTestPki &pki = PkiTeste();
    const TCertificadoDigital cert =
        TCertificadoDigital::DePkcs12(TTestPki::Ler(pki.Pfx), TTestPki::Senha);
    TXmlDocPtr doc = ParseXml(QByteArray(
        "<r xmlns=\"urn:r\"><d Id=\"x1\">valor&#10;com quebra</d>"
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
        "<Reference URI=\"#x1\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>"
        "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
        "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo>"
        "</Signature></r>"));
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    xmlNode *d = Elemento(raiz, "d");
    const QByteArray digest =
        CalcularDigest(CanonicalizarXml(doc.get(), d, TCanonicalizacaoXml::C14NExclusiva),
                       TAlgoritmoDigest::SHA256);
    xmlNodeSetContent(Elemento(raiz, "DigestValue"), BAD_CAST digest.toBase64().constData());
    const QByteArray signedInfo = CanonicalizarXml(doc.get(), Elemento(raiz, "SignedInfo"),
                                                   TCanonicalizacaoXml::C14NExclusiva);
    xmlNodeSetContent(
        Elemento(raiz, "SignatureValue"),
        BAD_CAST cert.Assinar(signedInfo, TAlgoritmoDigest::SHA256).toBase64().constData());
    xmlNodeSetContent(Elemento(raiz, "X509Certificate"),
                      BAD_CAST cert.Der().toBase64().constData());
    QString erro;
    EXPECT_TRUE(VerificarAssinaturaXml(doc.get(), erro)) << erro.toStdString();

    xmlNodeSetContent(d, BAD_CAST "valor\ncom quebrA");
    EXPECT_FALSE(VerificarAssinaturaXml(doc.get(), erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("DigestValue"))) << erro.toStdString();

    TXmlDocPtr semAssinatura = ParseXml(QByteArray("<r/>"));
    EXPECT_FALSE(VerificarAssinaturaXml(semAssinatura.get(), erro));
    EXPECT_EQ(erro, QStringLiteral("Assinatura não encontrada no XML."));
}

} // namespace
