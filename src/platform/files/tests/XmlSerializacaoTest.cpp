#include "platform/files/XmlSerializacao.h"
#include "platform/files/tests/ArvoreXmlAleatoria.h"

#include <gtest/gtest.h>
#include <libxml/xmlsave.h>

namespace {

const int opcoesTestadas[] = {0, XML_SAVE_NO_DECL, XML_SAVE_NO_EMPTY,
                              XML_SAVE_NO_DECL | XML_SAVE_NO_EMPTY,
                              XML_SAVE_NO_DECL | XML_SAVE_AS_XML};

void Elementos(xmlNode *no, std::vector<xmlNode *> &lista)
{
    for (; no != nullptr; no = no->next) {
        if (no->type == XML_ELEMENT_NODE) {
            lista.push_back(no);
            Elementos(no->children, lista);
        }
    }
}

// Each element and the whole document, with each set of options we write ourselves.
void ComparaComLibXml2(xmlDoc *doc, const char *descricao)
{
    std::vector<xmlNode *> nos;
    Elementos(xmlDocGetRootElement(doc), nos);
    nos.push_back(nullptr);
    for (int opcoes : opcoesTestadas)
        for (xmlNode *no : nos) {
            QByteArray proprio;
            ASSERT_TRUE(SerializarXmlProprio(doc, no, opcoes, proprio)) << descricao;
            ASSERT_EQ(proprio, SerializarXmlLibXml2(doc, no, opcoes))
                << descricao << ", opções " << opcoes << ", "
                << (no ? reinterpret_cast<const char *>(no->name) : "documento");
        }
}

// Our serialiser writes libxml2's bytes: parsed documents (with their declared encoding) and
// random trees built through the API (with and without one), escapes, CDATA cut at "]]>",
// namespaces, empty elements, comments, processing instructions, entity references.
TEST(XmlSerializacao, MesmosBytesQueALibXml2)
{
    for (const char *texto : {
             "<ns2:envEvento xmlns:ns2=\"urn:x\" versao=\"1.00\"><ns2:evento><infEvento Id=\"ID1\" "
             "xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
             "a=\"t&#9;n&#10;r&#13;&quot;&lt;&amp;&gt;'é\">"
             "<x>a &amp; b &lt; c &gt; \"q\" 'a'&#13;é€😀</x><![CDATA[cd<>&]]]]><![CDATA[>]]>"
             "<!--c--><?pi x?><?vazio?><z xmlns=\"\">sem</z><v/></infEvento></ns2:evento>"
             "</ns2:envEvento>",
             "<?xml version=\"1.0\" standalone=\"yes\"?><!-- antes --><r a=\"€\"/><!-- depois -->",
         })
        ComparaComLibXml2(ParseXml(QByteArray(texto)).get(), texto);
    for (unsigned semente = 1; semente <= 300; ++semente) {
        TXmlDocPtr doc = TArvoreXmlAleatoria(semente).Gera();
        ComparaComLibXml2(doc.get(), QByteArray::number(semente).constData());
    }
}

TEST(XmlSerializacao, OpcoesEArvoresDeixadasALibXml2)
{
    TXmlDocPtr doc = ParseXml(QByteArray("<r><a>t</a></r>"));
    QByteArray saida;
    EXPECT_FALSE(SerializarXmlProprio(doc.get(), nullptr, XML_SAVE_FORMAT, saida));
    EXPECT_EQ(SerializarDocumentoXml(doc.get(), XML_SAVE_FORMAT | XML_SAVE_NO_DECL),
              "<r>\n  <a>t</a>\n</r>\n");
    // A namespace name holding a double quote is quoted by libxml2 its own way.
    xmlNode *a = xmlDocGetRootElement(doc.get())->children;
    xmlSetNs(a, xmlNewNs(a, BAD_CAST "urn:\"x\"", BAD_CAST "p"));
    EXPECT_FALSE(SerializarXmlProprio(doc.get(), a, XML_SAVE_NO_DECL, saida));
    EXPECT_EQ(SerializarNoXml(a, XML_SAVE_NO_DECL), "<p:a xmlns:p='urn:\"x\"'>t</p:a>");
}

} // namespace
