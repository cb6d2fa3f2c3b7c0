/*
 * Drives XML text through TFisXmlDocument and checks what comes out: which texts load and which
 * are refused, how nodes are found, added and adopted, and how the tree is written back. The later
 * tests cover the helpers that turn node content into typed values, filter text, and write or read
 * a signature. Documents are local to their tests, so the order of the tests does not matter.
 * Several checks compare node pointers and not just content, so code that rebuilds wrappers while
 * keeping the same text still fails here.
 */
#include "documents/core/FisXmlBase.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/FisXmlReader.h"
#include "documents/core/FormatacaoCampoXml.h"
#include "platform/rtl/DateUtils.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// The indentation is part of the fixture: it puts whitespace text nodes between the elements, so a
// search by name has to step over them. The &amp; shows that content comes back decoded.
const QString kNFe = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">\n"
                                    "  <emit>\n    <CNPJ>12345678000195</CNPJ>\n"
                                    "    <xNome>Empresa &amp; Cia</xNome>\n  </emit>\n</NFe>");

TEST(XmlDocument, CarregaEncontraIgnorandoTextosEmBranco)
{
    TFisXmlDocument doc;
    doc.LoadFromString(kNFe);
    ASSERT_NE(doc.Root(), nullptr);
    EXPECT_EQ(doc.Root()->GetQualifiedName(), "NFe");
    TFisXmlNode *emitente = doc.Root()->Childs().FindByName("emit");
    ASSERT_NE(emitente, nullptr);
    EXPECT_GT(emitente->Childs().Count(), 2); // whitespace text nodes are children too
    EXPECT_EQ(ObterCNPJCPF(emitente), "12345678000195");
    EXPECT_EQ(emitente->Childs().FindByName("xNome")->GetContent(), "Empresa & Cia");
    EXPECT_EQ(emitente->Childs().FindAllByLocalName("CNPJ").size(), 1u);
    // No save options were set here, so this pins the value that a default document holds after a
    // load.
    EXPECT_EQ(doc.GetSaveOptionsValue(), 33);
}

// The party's CNPJ or CPF, read alike by the readers and by core: a CNPJ absent, empty or of
// blanks gives way to the CPF.
TEST(XmlDocument, CNPJEmBrancoDaLugarAoCPF)
{
    // LerXml is a stub that the test does not call; the reader is here for its Documento() and
    // LerCNPJCPF().
    struct TLeitor : TFisXmlReader
    {
        bool LerXml() override { return true; }
    } leitor;
    // With both present the CNPJ wins. The third row shows that tab, line break and no-break space
    // all count as blank, and that the CPF is returned trimmed. With neither usable the result is
    // empty, not an error.
    const struct
    {
        const char *xml;
        const char *esperado;
    } casos[] = {
        {"<dest><CNPJ>12345678000195</CNPJ><CPF>52998224725</CPF></dest>", "12345678000195"},
        {"<dest><CNPJ>   </CNPJ><CPF>52998224725</CPF></dest>", "52998224725"},
        {"<dest><CNPJ>\t\n \u00a0</CNPJ><CPF> 52998224725 </CPF></dest>", "52998224725"},
        {"<dest><CNPJ/><CPF>52998224725</CPF></dest>", "52998224725"},
        {"<dest><CPF>52998224725</CPF></dest>", "52998224725"},
        {"<dest><CNPJ> </CNPJ></dest>", ""},
        {"<dest><xNome>X</xNome></dest>", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.xml);
        leitor.Documento().LoadFromString(QString::fromUtf8(c.xml));
        // Fetched again after the load, because the node belongs to the tree just read.
        const TFisXmlNode *dest = leitor.Documento().Root();
        EXPECT_EQ(ObterCNPJCPF(dest), QString::fromUtf8(c.esperado));
        EXPECT_EQ(leitor.LerCNPJCPF(dest), QString::fromUtf8(c.esperado));
    }
}

// Every refused text leaves the loaded document as it was, within a second.
TEST(XmlDocument, TextosRecusadosNaoAlteramODocumento)
{
    TFisXmlDocument doc;
    doc.LoadFromString(kNFe);
    const QString antes = doc.SaveToString();
    // Kept beside the saved text: the text proves equal content, the pointer proves that the old
    // tree was never replaced. A load must therefore finish parsing before it gives up the current
    // tree.
    TFisXmlNode *raiz = doc.Root();
    // The DOCTYPE rows expect one message whatever the declaration holds, so refusal does not wait
    // for entities to be expanded. The nested one would grow to 64,000 characters: 10, 100, 1,000
    // and 8,000 for a to d, then eight times d. The last row is not XML either, yet it must get
    // the size message, so the length is checked before parsing.
    const struct
    {
        const char *descricao;
        QString texto;
        // Compared as a prefix, since the column and the parser's own words follow it. The rows
        // without a root leave the line number open too.
        QString inicio;
    } casos[] = {
        {"truncado", "<NFe><emit>", "XML inválido (linha 1, coluna "},
        {"tag sem fechamento", "<a><b></a>", "XML inválido (linha 1, coluna "},
        {"sem raiz", "<?xml version=\"1.0\"?>", "XML inválido (linha "},
        {"só comentário", "<!-- nada -->", "XML inválido (linha "},
        {"entidade externa", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>",
         "XML com DOCTYPE não é aceito."},
        {"DTD externa", "<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>",
         "XML com DOCTYPE não é aceito."},
        {"entidade de parâmetro",
         "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><a/>",
         "XML com DOCTYPE não é aceito."},
        {"bilhão de risos",
         "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
         "<l>&d;&d;&d;&d;&d;&d;&d;&d;</l>",
         "XML com DOCTYPE não é aceito."},
        {"100 MB", QString(100 * 1024 * 1024, u'a'), "XML maior que o limite de 32 MiB."},
    };
    for (const auto &c : casos) {
        // Started for each case after the table is built, so the time taken to fill the 100 MB
        // string is not counted.
        QElapsedTimer relogio;
        relogio.start();
        try {
            doc.LoadFromString(c.texto);
            // Reached when the load did not throw. It records a failure without leaving the test,
            // so the remaining cases still run.
            ADD_FAILURE() << c.descricao << ": aceito";
        } catch (const EFisXmlException &e) {
            EXPECT_TRUE(e.Message().startsWith(c.inicio))
                << c.descricao << ": " << e.Message().toStdString();
        }
        EXPECT_LT(relogio.elapsed(), 1000) << c.descricao;
        EXPECT_EQ(doc.Root(), raiz) << c.descricao;
        EXPECT_EQ(doc.SaveToString(), antes) << c.descricao;
    }
    // Bytes that are not what the declaration says.
    EXPECT_THROW(doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\x28</a>"),
                 EFisXmlException);
    // In the bytes above, 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue it. The
    // load by bytes must keep the old document just as the load by string does.
    EXPECT_EQ(doc.SaveToString(), antes);
}

TEST(XmlDocument, RecargasAlternadasSemVazamentoNemUsoAposLiberar)
{
    TFisXmlDocument doc;
    const QString textos[] = {kNFe, "<?xml version=\"1.0\"?>", "<a><b></a>", "<x a='1'>t</x>"};
    int aceitos = 0;
    // Texts 0 and 3 load and texts 1 and 2 throw, so 1000 rounds give 500 accepted. The last round
    // is 999, and 999 % 4 is 3, which leaves "x" as the root.
    for (int i = 0; i < 1000; ++i) {
        try {
            doc.LoadFromString(textos[i % 4]);
            ++aceitos;
            ASSERT_NE(doc.Root(), nullptr);
            // Alters the tree after each accepted load, so that the next load has to release nodes
            // added by hand as well as parsed ones.
            doc.Root()->CreateChild("novo")->SetTextContent("v");
        } catch (const EFisXmlException &) {
        }
    }
    EXPECT_EQ(aceitos, 500);
    EXPECT_EQ(doc.Root()->GetQualifiedName(), "x");
}

TEST(XmlDocument, ConstrucaoTextoCDataEAtributos)
{
    TFisXmlDocument doc("raiz", "urn:teste");
    TFisXmlNode *a = doc.Root()->CreateChild("a");
    a->SetTextContent("um ");
    // A second call appends instead of replacing. The & is passed raw and is escaped on saving.
    a->SetTextContent("& dois");
    EXPECT_EQ(a->GetContent(), "um & dois");
    TFisXmlNode *c = doc.Root()->CreateChild("c");
    // Text enclosed as a whole in CDATA markers becomes a CDATA section: the markers leave the
    // content, and < and & are written unescaped.
    c->SetTextContent("<![CDATA[<b>x</b> & y]]>");
    c->PutAttribute("versao", "4.00");
    EXPECT_EQ(c->Attributes().FindByName("versao")->GetValue(), "4.00");
    doc.SetSaveOptions(xsoNoDecl);
    const QString xml = doc.SaveToString();
    EXPECT_EQ(xml, "<raiz xmlns=\"urn:teste\"><a>um &amp; dois</a>"
                   "<c versao=\"4.00\"><![CDATA[<b>x</b> & y]]></c></raiz>\n");
    // The round trip needs the section to stay CDATA when read; if it became plain text, the
    // second save would escape it and differ.
    TFisXmlDocument lido;
    lido.SetSaveOptions(xsoNoDecl);
    lido.LoadFromString(xml);
    EXPECT_EQ(lido.SaveToString(), xml);
    EXPECT_EQ(lido.Root()->Childs().FindByName("c")->GetContent(), "<b>x</b> & y");
}

// Texts get their wrappers when the child list is read; the wrappers already handed out keep
// their place and identity, also when the list is read between additions.
TEST(XmlDocument, FilhosEntremeadosDeTextosMantemIdentidade)
{
    TFisXmlDocument doc("r");
    TFisXmlNode *raiz = doc.Root();
    TFisXmlNode *a = raiz->CreateChild("a");
    raiz->SetTextContent("t1");
    // This read comes between additions on purpose: the wrapper for "t1" exists before "t2" joins
    // the same text, and must then show "t1t2".
    EXPECT_EQ(raiz->Childs().Count(), 2);
    raiz->SetTextContent("t2"); // joins the text before it
    TFisXmlNode *b = raiz->CreateChild("b");
    b->SetTextContent("v");
    raiz->SetTextContent("t3");
    const TFisXMLNodeList &filhos = raiz->Childs();
    // Four children from five additions: a, the joined t1 and t2, b, and t3. The text inside b
    // belongs to b's own list.
    ASSERT_EQ(filhos.Count(), 4);
    EXPECT_EQ(filhos[0], a);
    EXPECT_EQ(filhos[1]->GetContent(), "t1t2");
    EXPECT_EQ(filhos[2], b);
    EXPECT_EQ(filhos[3]->GetContent(), "t3");
    EXPECT_EQ(filhos[1]->Document(), &doc);
    EXPECT_EQ(b->Childs().Count(), 1);
    EXPECT_EQ(raiz->Childs().FindByName("b"), b);
    doc.SetSaveOptions(xsoNoDecl);
    EXPECT_EQ(doc.SaveToString(), "<r><a/>t1t2<b>v</b>t3</r>\n");
}

TEST(XmlDocument, FilhoDeOutroDocumentoEAdotado)
{
    TFisXmlDocument destino;
    destino.LoadFromString("<a><b/></a>");
    {
        TFisXmlDocument origem;
        origem.LoadFromString("<z/>");
        auto no = origem.CreateElement("novo");
        no->CreateChild("filho")->SetTextContent("texto");
        // Ownership moves to the new parent, and no is empty afterwards.
        destino.Root()->AttachChild(std::move(no));
    } // the other document is gone; the adopted node lives on
    destino.SetSaveOptions(xsoNoDecl);
    EXPECT_EQ(destino.SaveToString(), "<a><b/><novo><filho>texto</filho></novo></a>\n");
    // The node's document pointer has to be changed on adoption; otherwise it would still point to
    // origem, which no longer exists.
    EXPECT_EQ(destino.Root()->Childs().FindByName("novo")->Document(), &destino);
}

TEST(XmlDocument, ErrosDaCamadaDeDocumento)
{
    TFisXmlDocument doc("r");
    // A URI made of blanks counts as empty, even when a prefix is given.
    EXPECT_THROW(doc.Root()->AppendNamespace("  ", "p"), EFisXmlException);
    try {
        doc.Root()->AppendNamespace("", "");
    } catch (const EFisXmlException &e) {
        EXPECT_EQ(e.Message(), "Erro Namespace não pode ser vazio ou nulo");
    }
    try {
        // A valid handle is not enough: a node cannot be made without its document.
        TFisXmlNode no(nullptr, doc.Root()->Handle());
        FAIL();
    } catch (const EFisXmlException &e) {
        EXPECT_EQ(e.Message(), "XmlDocument não pode ser nulo.");
    }
    // Kept for last, since the steps above need a root. After Clear the root is null and must be
    // tested before use.
    doc.Clear();
    EXPECT_EQ(doc.Root(), nullptr);
}

TEST(XmlBase, ConteudoPorTipo)
{
    TFisXmlDocument doc;
    doc.LoadFromString("<r><t> texto </t><i>-1.234</i><d>1.234,56</d><e>1,234.56</e>"
                       "<dh>2024-05-06T10:11:12-03:00</dh><db>06/05/2024</db><h>10:11:12</h>"
                       "<b>TRUE</b><c>20240506</c><m>202405</m><z>0000-00-00</z></r>");
    auto no = [&](const char *nome) { return doc.Root()->Childs().FindByName(nome); };
    using T = TTipoCampoXml;
    EXPECT_EQ(ObterConteudoNo(no("t"), T::ctTexto).AsString(), "texto");
    // The integer reading drops the sign and the dot: "-1.234" gives 1234.
    EXPECT_EQ(ObterConteudoNo(no("i"), T::ctInteiro).AsInteger(), 1234);
    // The last separator is taken as the decimal one, so "1.234,56" and "1,234.56" give the same
    // number.
    EXPECT_DOUBLE_EQ(ObterConteudoNo(no("d"), T::ctDecimal2).AsFloat(), 1234.56);
    EXPECT_DOUBLE_EQ(ObterConteudoNo(no("e"), T::ctDecimal2).AsFloat(), 1234.56);
    const QDateTime dh = ObterConteudoNo(no("dh"), T::ctDataHora).AsDateTime();
    // The time is kept as written; the -03:00 offset does not shift the hour.
    EXPECT_EQ(dh.date(), QDate(2024, 5, 6));
    EXPECT_EQ(dh.time(), QTime(10, 11, 12));
    EXPECT_EQ(ObterConteudoNo(no("db"), T::ctDataBarras).AsDate(), QDate(2024, 5, 6));
    EXPECT_EQ(ObterConteudoNo(no("h"), T::ctHora).AsTime(), QTime(10, 11, 12));
    EXPECT_TRUE(ObterConteudoNo(no("b"), T::ctLogico).AsBoolean());
    EXPECT_EQ(ObterConteudoNo(no("c"), T::ctDataCompacta).AsDate(), QDate(2024, 5, 6));
    // A year and month without a day give the first of that month.
    EXPECT_EQ(ObterConteudoNo(no("m"), T::ctData).AsDate(), QDate(2024, 5, 1));
    // An all-zero date gives the date of FloatToDateTime(0) and does not throw.
    EXPECT_EQ(ObterConteudoNo(no("z"), T::ctData).AsDate(), FloatToDateTime(0).date());
    // A null node yields the zero value of the requested type: 0, false or empty text. The caller
    // cannot tell this from an element that holds that value.
    EXPECT_EQ(ObterConteudoNo(nullptr, T::ctInteiro).AsInteger(), 0);
    EXPECT_FALSE(ObterConteudoNo(nullptr, T::ctLogico).AsBoolean());
    EXPECT_EQ(ObterConteudoNo(nullptr, T::ctTexto).AsString(), "");
    // A type value the conversion does not handle is refused, not read as text.
    EXPECT_THROW(ObterConteudoNo(no("t"), static_cast<TTipoCampoXml>(26)), Exception);
    EXPECT_EQ(ConverterTextoBooleano("TrUe"), "True");
    // The result is the text "True" or "False". Case is ignored, but "1" does not count as true.
    EXPECT_EQ(ConverterTextoBooleano("1"), "False");
}

TEST(XmlBase, DecimaisEConteudoMisto)
{
    // Earlier separators are dropped and the last one is the decimal point, so "1.5.6" gives 15.6.
    // Anything that is not a complete number gives 0, as do "1e400", which is beyond the range of
    // a double, and a digit outside ASCII.
    const std::pair<const char *, double> casos[] = {
        {"1,50", 1.5},
        {" 2.5 ", 2.5},
        {"-3", -3},
        {"1e3", 1000},
        {".5", 0.5},
        {"+1", 1},
        {"1.234,56", 1234.56},
        {"1.5.6", 15.6},
        {"abc", 0},
        {"1-2", 0},
        {"1e400", 0},
        {"", 0},
        {"1e", 0},
        {"٣", 0},
    };
    for (const auto &[texto, valor] : casos)
        EXPECT_DOUBLE_EQ(TextoParaDecimalXml(QString::fromUtf8(texto)), valor) << texto;
    TFisXmlDocument doc;
    doc.LoadFromString("<r><x>a<y>b</y>c</x><v> 7 </v><w/></r>");
    // Content joins the text of all descendants in document order: a, b, c. It is not trimmed,
    // unlike the ctTexto reading above.
    EXPECT_EQ(doc.Root()->Childs().FindByName("x")->GetContent(), "abc");
    EXPECT_EQ(doc.Root()->Childs().FindByName("v")->GetContent(), " 7 ");
    EXPECT_EQ(doc.Root()->Childs().FindByName("w")->GetContent(), "");
}

TEST(XmlBase, FiltroDeTexto)
{
    EXPECT_EQ(TratarTextoXml(true, "  Ação   çé\tfim  "), "Acao ce fim");
    // "\r\n" counts as one break, so it gives one ";" and not two.
    EXPECT_EQ(TratarTextoXml(true, "a\r\nb\rc", true, true, ";"), "a;b;c");
    EXPECT_EQ(TratarTextoXml(false, "a & <b>", false), "a & <b>");
    // Printable ASCII that needs nothing comes back as it is; one blank too many does not.
    const struct
    {
        // Markup characters come back raw, so escaping is left to the writing of the node. A ";"
        // already in the text stays, and cannot afterwards be told from one that replaced a line
        // break.
        QString texto, esperado;
    } casos[] = {
        {"PRODUTO 1 - 'A' & \"B\"", "PRODUTO 1 - 'A' & \"B\""},
        {"x", "x"},
        {"ab  cd", "ab cd"},
        {"ab ", "ab"},
        {"a;b", "a;b"},
        {"ab\ncd", "ab;cd"},
        {"", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TratarTextoXml(true, c.texto, true, true, ";"), c.esperado)
            << c.texto.toStdString();
}

TEST(XmlBase, AssinaturaEmTextoELida)
{
    // Four fields are set; the algorithm addresses in the expected text come from TSignature
    // itself.
    TSignature s;
    s.URI = "#NFe1";
    s.DigestValue = "ZGln";
    s.SignatureValue = "c2ln";
    s.X509Certificate = "Y2VydA==";
    const QString texto = s.MontarTextoXml();
    // Compared whole because the form matters: canonicalization keeps whitespace between elements,
    // so a line break added inside SignedInfo would change what is signed.
    EXPECT_EQ(
        texto,
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"#NFe1\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
        "<DigestValue>ZGln</DigestValue></Reference></SignedInfo>"
        "<SignatureValue>c2ln</SignatureValue><KeyInfo><X509Data>"
        "<X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature>");
    TFisXmlDocument doc;
    doc.LoadFromString(texto);
    TSignature lida;
    LerSignature(doc.Root(), lida);
    EXPECT_EQ(lida.URI, s.URI);
    EXPECT_EQ(lida.DigestValue, s.DigestValue);
    EXPECT_EQ(lida.SignatureValue, s.SignatureValue);
    EXPECT_EQ(lida.X509Certificate, s.X509Certificate);
    TSignature intacta = s;
    // A null node leaves the target as it was; it does not clear it.
    LerSignature(nullptr, intacta);
    EXPECT_EQ(intacta.URI, s.URI);
}

} // namespace
