/*
 * Tests canonical XML and signature verification on small documents, parsed from text or built
 * through the libxml2 API. The project's own canonical walk is compared with libxml2's output over
 * many combinations of subtree, exclusion and mode, and trees that it declines must still give
 * libxml2's result through the public function. The last test builds a signature from the same
 * primitives, expects the verifier to accept it, then changes the signed content. Two helpers at
 * the top find or list elements for these tests.
 */
#include "platform/crypto/XmlAssinatura.h"
#include "platform/files/XmlParse.h"
#include "platform/files/tests/ArvoreXmlAleatoria.h"
#include "testsupport/TestPki.h"

#include <cstring>
#include <gtest/gtest.h>
#include <libxml/xmlsave.h>

namespace {

// Depth-first search over no, its following siblings and their descendants, giving the first match
// in document order or nullptr. The name compared is the local one, so prefix and namespace play
// no part.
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
    // The input differs from its canonical form on purpose: a comment, two blanks before Id,
    // single quotes and an empty-element tag all have to be normalised.
    TXmlDocPtr doc = ParseXml(QByteArray(
        "<a xmlns=\"urn:a\" xmlns:x=\"urn:x\"><!-- c --><b  Id=\"1\" z='2'>t<c/></b></a>"));
    xmlNode *b = Elemento(xmlDocGetRootElement(doc.get()), "b");
    EXPECT_EQ(CanonicalizarXml(doc.get(), b, TCanonicalizacaoXml::C14N_1_0),
              "<b xmlns=\"urn:a\" xmlns:x=\"urn:x\" Id=\"1\" z=\"2\">t<c></c></b>");
    // Nothing in b uses the prefix x, so the exclusive form drops that declaration while the
    // inclusive one above keeps it.
    EXPECT_EQ(CanonicalizarXml(doc.get(), b, TCanonicalizacaoXml::C14NExclusiva),
              "<b xmlns=\"urn:a\" Id=\"1\" z=\"2\">t<c></c></b>");
    // With b excluded and the comment left out, the root has no content and is written as a start
    // and end tag pair.
    EXPECT_EQ(CanonicalizarXml(doc.get(), nullptr, TCanonicalizacaoXml::C14N_1_0, b),
              "<a xmlns=\"urn:a\" xmlns:x=\"urn:x\"></a>");

    // The isolated form gives the same bytes.
    TXmlDocPtr aninhado = ParseXml(
        QByteArray("<a xmlns=\"urn:a\" xmlns:x=\"urn:x\" xmlns:y=\"urn:y\"><p xmlns:z=\"urn:z\">"
                   "<b y:k=\"1\"><c xmlns=\"urn:c\"><x:d/></c></b></p></a>"));
    // The namespaces differ in use: y by an attribute of b itself, x only by a deeper element and
    // z by nothing. The exclusive form therefore has to place x further down and drop z.
    xmlNode *b2 = Elemento(xmlDocGetRootElement(aninhado.get()), "b");
    for (auto modo : {TCanonicalizacaoXml::C14N_1_0, TCanonicalizacaoXml::C14NExclusiva})
        EXPECT_EQ(CanonicalizarXmlIsolado(b2, modo), CanonicalizarXml(aninhado.get(), b2, modo));
}

// Appends the elements among no, its following siblings and their descendants in document order.
// Other nodes are skipped; a null no adds nothing.
void Elementos(xmlNode *no, std::vector<xmlNode *> &lista)
{
    for (; no != nullptr; no = no->next) {
        if (no->type == XML_ELEMENT_NODE) {
            lista.push_back(no);
            Elementos(no->children, lista);
        }
    }
}

// An NF-e as the XML writer builds it: the namespace declared on the root only, the elements
// below it created without namespace.
TXmlDocPtr ArvoreDoEscritor()
{
    TXmlDocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode *raiz = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "NFe", nullptr);
    xmlSetNs(raiz, xmlNewNs(raiz, BAD_CAST "http://www.portalfiscal.inf.br/nfe", nullptr));
    xmlDocSetRootElement(doc.get(), raiz);
    // Passing no namespace leaves the node's ns null although a default declaration is in scope on
    // the root. A parser would have linked the two, so parsed documents do not cover this shape.
    xmlNode *inf = xmlAddChild(raiz, xmlNewDocNode(doc.get(), nullptr, BAD_CAST "infNFe", nullptr));
    xmlSetProp(inf, BAD_CAST "versao", BAD_CAST "4.00");
    xmlSetProp(inf, BAD_CAST "Id", BAD_CAST "NFe1");
    xmlNode *ide = xmlAddChild(inf, xmlNewDocNode(doc.get(), nullptr, BAD_CAST "ide", nullptr));
    // The text mixes characters that canonical text escapes (&, <, > and the carriage return) with
    // quotes and a tab, which it leaves alone.
    xmlAddChild(xmlAddChild(ide, xmlNewDocNode(doc.get(), nullptr, BAD_CAST "natOp", nullptr)),
                xmlNewDocText(doc.get(), BAD_CAST "VENDA & <REVENDA>\r\n\"A\"\t'B'"));
    xmlAddChild(ide, xmlNewDocNode(doc.get(), nullptr, BAD_CAST "vazio", nullptr));
    xmlNode *assinatura =
        xmlAddChild(raiz, xmlNewDocNode(doc.get(), nullptr, BAD_CAST "Signature", nullptr));
    // The signature declares its own default namespace over the root's, while SignedInfo below it
    // again has a null ns.
    xmlSetNs(assinatura,
             xmlNewNs(assinatura, BAD_CAST "http://www.w3.org/2000/09/xmldsig#", nullptr));
    xmlAddChild(assinatura, xmlNewDocNode(doc.get(), nullptr, BAD_CAST "SignedInfo", nullptr));
    return doc;
}

// Our canonical walk gives libxml2's bytes for every element of each document (hand-written ones
// and random trees), in both forms, alone and with every other element excluded (the whole
// document too).
TEST(XmlAssinatura, OwnCanonicalFormIsLibXml2sByteForByte)
{
    std::vector<TXmlDocPtr> documentos;
    documentos.push_back(ArvoreDoEscritor());
    for (const char *texto : {
             // Prefixes, default namespace changed and undeclared, unused declarations.
             "<a:raiz xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" xmlns=\"urn:d\"><a:inf Id=\"x\">"
             "<b:c/><c xmlns:b=\"urn:b\" xmlns:u=\"urn:u\"/><d xmlns:a=\"urn:a2\"><a:e/></d>"
             "<f xmlns=\"urn:f\"><g xmlns=\"\"><h xmlns=\"urn:d\"/></g></f></a:inf>"
             "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/></Signature>"
             "</a:raiz>",
             // Attribute order by namespace and name, escapes, CDATA, PI, comment, non-ASCII.
             "<ns2:envEvento xmlns:ns2=\"urn:x\" versao=\"1.00\"><ns2:evento><infEvento Id=\"ID1\" "
             "b=\"2\" a=\"1\" xmlns=\"http://www.portalfiscal.inf.br/nfe\" xmlns:p=\"urn:p\" "
             "xmlns:q=\"urn:a\" q:z=\"3\" p:y=\"4\" p:a=\"5\"><x>a &amp; b &lt; c &gt; \"q\" "
             "'a'&#13;"
             "\u00e9\u20ac\U0001F600</x><y attr=\"tab&#9;nl&#10;cr&#13;&quot;&lt;&amp;&gt;'\"/>"
             "<![CDATA[cd<>&\r]]><!--c--><?pi x&#13;y?><?vazio?><z xmlns=\"\">sem</z></infEvento>"
             "</ns2:evento></ns2:envEvento>",
             // No namespace at all; nested empty elements.
             "<r><a><b></b><c/></a>texto<d e=\"\"/></r>",
         })
        documentos.push_back(ParseXml(QByteArray(texto)));

    // The seeds add 150 random trees to the one built by hand and the three parsed above, 154
    // documents in all.
    for (unsigned semente = 1; semente <= 150; ++semente)
        documentos.push_back(TArvoreXmlAleatoria(semente).Gera(false));

    int comparados = 0;
    for (const TXmlDocPtr &doc : documentos) {
        std::vector<xmlNode *> elementos;
        Elementos(xmlDocGetRootElement(doc.get()), elementos);
        std::vector<xmlNode *> apices = elementos;
        apices.push_back(nullptr); // the whole document
        std::vector<xmlNode *> exclusoes = elementos;
        // Here nullptr means that nothing is excluded.
        exclusoes.push_back(nullptr);
        // Every apex meets every exclusion, including an excluded node that is the apex, an
        // ancestor of it or outside its subtree. A document of n elements gives 2 * (n + 1) * (n +
        // 1) comparisons; the last one parsed above has 5 elements and gives 72.
        for (auto modo : {TCanonicalizacaoXml::C14N_1_0, TCanonicalizacaoXml::C14NExclusiva})
            for (xmlNode *apice : apices)
                for (xmlNode *excluir : exclusoes) {
                    QByteArray proprio;
                    const QByteArray libxml2 =
                        CanonicalizarXmlLibXml2(doc.get(), apice, modo, excluir);
                    // The own walk has to accept each of these trees. After a false, proprio is
                    // unspecified and comparing it would prove nothing, so the test stops here.
                    ASSERT_TRUE(CanonicalizarXmlProprio(doc.get(), apice, modo, excluir, proprio))
                        << libxml2.constData();
                    ASSERT_EQ(proprio, libxml2)
                        << (apice ? reinterpret_cast<const char *>(apice->name) : "documento")
                        << " sem "
                        << (excluir ? reinterpret_cast<const char *>(excluir->name) : "-")
                        << " modo " << int(modo);
                    ++comparados;
                }
    }
    // Guards against the loops passing with little to compare, for instance if the generator began
    // to produce nearly empty trees.
    EXPECT_GT(comparados, 5000);
}

// What our walk leaves to libxml2 still gives libxml2's answer.
TEST(XmlAssinatura, TreesLeftToLibXml2)
{
    // Each row is a tree that the own walk must decline. A null apice stands for the whole
    // document.
    const struct
    {
        const char *descricao;
        const char *texto;
        const char *apice;
        TCanonicalizacaoXml modo;
    } casos[] = {
        {"xml:lang herdado", "<r xml:lang=\"pt\"><a Id=\"1\"/></r>", "a",
         TCanonicalizacaoXml::C14N_1_0},
        {"namespace com aspas (feito pela API)", "<r><b/></r>", "b",
         TCanonicalizacaoXml::C14NExclusiva},
        {"namespace relativo", "<r xmlns=\"relativo\"><a/></r>", "a",
         TCanonicalizacaoXml::C14N_1_0},
        {"instrução fora da raiz", "<?pi x?><r><a/></r>", nullptr, TCanonicalizacaoXml::C14N_1_0},
    };
    for (const auto &c : casos) {
        TXmlDocPtr doc = ParseXml(QByteArray(c.texto));
        xmlNode *apice = c.apice ? Elemento(xmlDocGetRootElement(doc.get()), c.apice) : nullptr;
        // This row is recognised by the word "aspas" in its description, so rewording it would
        // skip the step. The quoted namespace name is attached to the apex through the API after
        // parsing.
        if (std::strstr(c.descricao, "aspas") != nullptr)
            xmlSetNs(apice, xmlNewNs(apice, BAD_CAST "urn:\"x\"", BAD_CAST "a"));
        QByteArray proprio;
        EXPECT_FALSE(CanonicalizarXmlProprio(doc.get(), apice, c.modo, nullptr, proprio))
            << c.descricao;
        // libxml2 may either canonicalise the tree or fail on it. Whichever happens is recorded
        // first, and CanonicalizarXml must then do the same, bytes or exception.
        QByteArray esperado;
        bool falhou = false;
        try {
            esperado = CanonicalizarXmlLibXml2(doc.get(), apice, c.modo);
        } catch (const ECryptoError &) {
            falhou = true;
        }
        if (falhou)
            EXPECT_THROW(CanonicalizarXml(doc.get(), apice, c.modo), ECryptoError) << c.descricao;
        else
            EXPECT_EQ(CanonicalizarXml(doc.get(), apice, c.modo), esperado) << c.descricao;
    }
}

// A signature put together by hand from the primitives, then checked and tampered with.
TEST(XmlAssinatura, VerifierAcceptsAHandMadeSignatureAndRejectsChanges)
{
    const TTestPki &pki = PkiTeste();
    const TCertificadoDigital cert =
        TCertificadoDigital::DePkcs12(TTestPki::Ler(pki.Pfx), TTestPki::Senha);
    // DigestValue, SignatureValue and X509Certificate start empty and are filled below. The order
    // matters, because the signature covers the digest.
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
    // The signature is a sibling of d, not inside it, so the enveloped-signature transform has
    // nothing to remove and the digest can be taken over d as it is.
    const QByteArray digest =
        CalcularDigest(CanonicalizarXml(doc.get(), d, TCanonicalizacaoXml::C14NExclusiva),
                       TAlgoritmoDigest::SHA256);
    xmlNodeSetContent(Elemento(raiz, "DigestValue"), BAD_CAST digest.toBase64().constData());
    // SignedInfo is canonicalised only once DigestValue is in place; taken earlier, the signed
    // bytes would differ from those the verifier rebuilds.
    const QByteArray signedInfo = CanonicalizarXml(doc.get(), Elemento(raiz, "SignedInfo"),
                                                   TCanonicalizacaoXml::C14NExclusiva);
    // SignatureValue and the certificate lie outside SignedInfo, so filling them does not alter
    // the bytes just signed.
    xmlNodeSetContent(
        Elemento(raiz, "SignatureValue"),
        BAD_CAST cert.Assinar(signedInfo, TAlgoritmoDigest::SHA256).toBase64().constData());
    xmlNodeSetContent(Elemento(raiz, "X509Certificate"),
                      BAD_CAST cert.Der().toBase64().constData());
    QString erro;
    EXPECT_TRUE(VerificarAssinaturaXml(doc.get(), erro)) << erro.toStdString();

    // Only the last letter changes; the line break equals the &#10; of the original. SignedInfo is
    // untouched and its signature still holds, so the reason reported must be the digest.
    xmlNodeSetContent(d, BAD_CAST "valor\ncom quebrA");
    EXPECT_FALSE(VerificarAssinaturaXml(doc.get(), erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("DigestValue"))) << erro.toStdString();

    // A document without a signature must be refused, not pass because there was nothing to check.
    TXmlDocPtr semAssinatura = ParseXml(QByteArray("<r/>"));
    EXPECT_FALSE(VerificarAssinaturaXml(semAssinatura.get(), erro));
    EXPECT_EQ(erro, QStringLiteral("Assinatura não encontrada no XML."));
}

} // namespace
