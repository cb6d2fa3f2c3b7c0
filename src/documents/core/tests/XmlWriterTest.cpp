/*
 * Builds nodes from typed values through a small concrete writer and checks both the XML and the
 * alerts it gathers. AddNode and its relatives return an owned node, or null when the value is to
 * be left out, and the caller moves it into a parent. Problems with a value go to the writer's
 * alert list, which grows from call to call, so a test must compare sizes or take a new writer for
 * each case. The end of the file tests the owning object list on its own.
 */
#include "documents/core/FisXmlWriter.h"

#include <gtest/gtest.h>

namespace {

class TWriterTeste : public TFisXmlWriter
{
public:
    bool GerarXml() override
    {
        // The tree is filled from the inside out and handed over by moves: ide into inf, inf into
        // raiz, raiz into the document. A pointer is empty after its move, so attributes and
        // children have to be added before it.
        auto raiz = CreateElement("NFe", "http://www.portalfiscal.inf.br/nfe");
        auto inf = CreateElement("infNFe");
        inf->PutAttribute("Id", "NFe35240512345678000195550010000000011000000010");
        inf->PutAttribute("versao", "4.00");
        auto ide = CreateElement("ide");
        // The id and tag name are followed by the minimum size, the maximum size, the occurrence
        // and the value. The id appears again in alert messages.
        ide->AttachChild(AddNode(TTipoCampoXml::ctInteiro, "B02", "cUF", 2, 2, 1, 35));
        ide->AttachChild(AddNode(TTipoCampoXml::ctTexto, "B04", "natOp", 1, 60, 1,
                                 Variant(QStringLiteral("Venda & <revenda> \"já\""))));
        ide->AttachChild(AddNode(TTipoCampoXml::ctDecimal2, "W16", "vNF", 1, 15, 1, 1234.5));
        // Required but empty: the tag is still written, and it causes the single alert that the
        // round-trip test expects.
        ide->AttachChild(AddNode(TTipoCampoXml::ctTexto, "B99", "vazio", 1, 60, 1, QString()));
        inf->AttachChild(std::move(ide));
        inf->AttachChild(AddNodeCNPJCPF("C02", "C02a", "12.345.678/0001-95"));
        raiz->AttachChild(std::move(inf));
        Document().SetRoot(std::move(raiz));
        return true;
    }

protected:
    std::unique_ptr<TFisXmlWriterOptions> CreateOptions() override
    {
        return std::make_unique<TFisXmlWriterOptions>();
    }
};

// Takes ownership of the node and gives its text. A missing node becomes "(nenhum)", so that a
// table row can expect it like any other result.
QString Salvo(std::unique_ptr<TFisXmlNode> no)
{
    if (!no)
        return QStringLiteral("(nenhum)");
    return no->DumpToString();
}

TEST(XmlWriter, DocumentoEscritoVoltaIdenticoDepoisDeLido)
{
    TWriterTeste w;
    ASSERT_TRUE(w.GerarXml());
    EXPECT_EQ(w.Document().GetSaveOptionsValue(), 6);
    const QString xml = w.Document().SaveToString();
    EXPECT_FALSE(xml.startsWith("<?xml"));
    EXPECT_TRUE(xml.contains("<natOp>Venda &amp; &lt;revenda&gt; \"ja\"</natOp>"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<vNF>1234.50</vNF>"));
    // Under the writer's save options an empty element is written as a pair of tags, while
    // DumpToString gives the short form, as in the "<x/>" rows of AddNodePorCaso.
    EXPECT_TRUE(xml.contains("<vazio></vazio>"));
    EXPECT_TRUE(xml.contains("<CNPJ>12345678000195</CNPJ>"));
    ASSERT_EQ(w.ListaDeAlertas().size(), 1);
    // The parentheses hold the field's description, which GerarXml does not give for this node.
    EXPECT_EQ(w.ListaDeAlertas().at(0), "TAG: ID:B99/vazio() - Nenhum valor informado.");
    TFisXmlDocument lido;
    // Both saves need the same options to be comparable. They are set before the load and have to
    // survive it.
    lido.SetSaveOptions(w.Document().GetSaveOptionsValue());
    lido.LoadFromString(xml);
    EXPECT_EQ(lido.SaveToString(), xml);
}

TEST(XmlWriter, AddNodePorCaso)
{
    TWriterTeste w;
    using T = TTipoCampoXml;
    const struct
    {
        const char *descricao;
        T tipo;
        // Occurrence 0 lets an empty value or a zero be left out, 1 forces the tag, and -1 drops
        // the node even when it has text. A false logical is written even with occurrence 0. The
        // minimum also pads numbers: 0 with minimum 2 gives "00", and "12" with minimum 4 gives
        // "0012". For text, a single character below the minimum raises no alert, but "ab" with
        // minimum 3 does. Text over the maximum is reported and written uncut.
        int min, max, ocorrencia;
        Variant valor;
        QString atributo;
        QString xml;
        // Empty means that the call must add no alert.
        QString alerta;
    } casos[] = {
        {"inteiro opcional zero", T::ctInteiro, 1, 2, 0, 0, "", "(nenhum)", ""},
        {"inteiro obrigatório zero", T::ctInteiro, 2, 2, 1, 0, "", "<x>00</x>", ""},
        {"texto obrigatório vazio", T::ctTexto, 1, 60, 1, QString(), "", "<x/>",
         "TAG: ID:X01/x(Campo) - Nenhum valor informado."},
        {"texto vazio min 0", T::ctTexto, 0, 60, 1, QString(), "", "<x/>", ""},
        {"um caractere abaixo do mínimo", T::ctTexto, 2, 60, 1, QString("a"), "", "<x>a</x>", ""},
        {"dois caracteres abaixo do mínimo", T::ctTexto, 3, 60, 1, QString("ab"), "", "<x>ab</x>",
         "TAG: ID:X01/x(Campo) - Tamanho menor que o mínimo permitido [ab]."},
        {"maior que o máximo", T::ctTexto, 1, 3, 1, QString("abcd"), "", "<x>abcd</x>",
         "TAG: ID:X01/x(Campo) - Tamanho maior que o máximo permitido [abcd]."},
        {"decimal", T::ctDecimal2, 1, 15, 1, 12.5, "", "<x>12.50</x>", ""},
        {"atributo", T::ctTexto, 1, 60, 1, QString("v"), "versao=\"4.00\"",
         "<x versao=\"4.00\">v</x>", ""},
        {"dígitos inválidos", T::ctDigitos, 1, 8, 1, QString("12a"), "", "<x>12a</x>",
         "TAG: ID:X01/x(Campo) - Conteúdo inválido."},
        {"lógico", T::ctLogico, 0, 5, 0, false, "", "<x>false</x>", ""},
        {"data", T::ctData, 10, 10, 1, QDate(2024, 5, 6), "", "<x>2024-05-06</x>", ""},
        {"data e hora", T::ctDataHora, 19, 19, 1, QDateTime(QDate(2024, 5, 6), QTime(1, 2, 3)), "",
         "<x>2024-05-06T01:02:03</x>", ""},
        {"número com zeros", T::ctNumeroComZeros, 4, 4, 1, QString("12"), "", "<x>0012</x>", ""},
        {"ocorrência negativa", T::ctTexto, 1, 1, -1, QString("abc"), "", "(nenhum)", ""},
    };
    for (const auto &c : casos) {
        // The writer is shared by all rows, so without this size last() could return the alert of
        // an earlier row.
        const qsizetype antes = w.ListaDeAlertas().size();
        auto no = w.AddNode(c.tipo, "X01", "x", c.min, c.max, c.ocorrencia, c.valor, "Campo", true,
                            c.atributo);
        EXPECT_EQ(Salvo(std::move(no)), c.xml) << c.descricao;
        const QString alerta =
            w.ListaDeAlertas().size() > antes ? w.ListaDeAlertas().last() : QString();
        EXPECT_EQ(alerta, c.alerta) << c.descricao;
    }
}

TEST(XmlWriter, DecimaisComVirgulaESupressao)
{
    TWriterTeste w;
    w.Opcoes().DecimalChar = u',';
    EXPECT_EQ(w.AddNode(TTipoCampoXml::ctDecimal2, "", "v", 1, 15, 1, 1234.5)->GetContent(),
              "1234,50");
    w.Opcoes().DecimalChar = u'.';
    // Only a zero fraction is dropped: 12.0 becomes "12", while 12.5 keeps both places as "12.50".
    w.Opcoes().SuprimirDecimais = true;
    EXPECT_EQ(w.AddNode(TTipoCampoXml::ctDecimal2, "", "v", 1, 15, 1, 12.0)->GetContent(), "12");
    EXPECT_EQ(w.AddNode(TTipoCampoXml::ctDecimal2, "", "v", 1, 15, 1, 12.5)->GetContent(), "12.50");
    EXPECT_TRUE(w.ListaDeAlertas().isEmpty());
    // In this mode no node comes back, but the check still runs and records its alert. The list
    // was empty just before, so the count of 1 belongs to this call.
    w.Opcoes().SomenteValidar = true;
    EXPECT_EQ(w.AddNode(TTipoCampoXml::ctTexto, "A", "t", 1, 5, 1, QString()), nullptr);
    EXPECT_EQ(w.ListaDeAlertas().size(), 1);
}

TEST(XmlWriter, DocumentoDaParte)
{
    // Nine digits are padded to the 11 of a CPF and twelve to the 14 of a CNPJ, each with an
    // alert. An empty required document becomes 14 zeros; an empty optional one gives no node.
    // Punctuation is removed, letters in a CNPJ are kept, and fifteen characters are written uncut
    // with three alerts.
    const struct
    {
        const char *descricao;
        QString documento;
        bool ocorrencia;
        QString xml;
        int alertas;
    } casos[] = {
        {"CPF de nove dígitos", "123456789", true, "<CPF>00123456789</CPF>", 1},
        {"CPF válido", "529.982.247-25", true, "<CPF>52998224725</CPF>", 0},
        {"doze dígitos", "123456789012", true, "<CNPJ>00123456789012</CNPJ>", 1},
        {"vazio obrigatório", "", true, "<CNPJ>00000000000000</CNPJ>", 1},
        {"vazio opcional", "", false, "(nenhum)", 0},
        {"CNPJ válido", "12345678000195", true, "<CNPJ>12345678000195</CNPJ>", 0},
        {"CNPJ alfanumérico válido", "12ABC34501DE35", true, "<CNPJ>12ABC34501DE35</CNPJ>", 0},
        {"quinze caracteres", "123456789012345", true, "<CNPJ>123456789012345</CNPJ>", 3},
    };
    for (const auto &c : casos) {
        // A new writer for each row, so the alert count is that row's alone.
        TWriterTeste w;
        auto no = w.AddNodeCNPJCPF("C02", "C03", c.documento, c.ocorrencia, true);
        EXPECT_EQ(Salvo(std::move(no)), c.xml) << c.descricao;
        EXPECT_EQ(w.ListaDeAlertas().size(), c.alertas)
            << c.descricao << ": " << w.ListaDeAlertas().join(" | ").toStdString();
    }
    TWriterTeste w;
    // With 2496 an empty document gives an empty tag and no alert. With 1058 the number ending in
    // 90 is still written, without punctuation, but raises one alert; the table above accepts the
    // same number ending in 95.
    EXPECT_EQ(Salvo(w.AddNodeCNPJ("E02", "", 2496)), "<CNPJ/>");
    EXPECT_TRUE(w.ListaDeAlertas().isEmpty());
    EXPECT_EQ(Salvo(w.AddNodeCNPJ("E02", "12.345.678/0001-90", 1058)),
              "<CNPJ>12345678000190</CNPJ>");
    EXPECT_EQ(w.ListaDeAlertas().size(), 1);
}

TEST(XmlWriter, TextoComMarcacaoDeCDataContinuaTexto)
{
    // A value holding "<![CDATA[" is text: written escaped, read back whole.
    TWriterTeste w;
    const QString texto = QStringLiteral("A & B <![CDATA[x]]> fim");
    auto no = w.AddNode(TTipoCampoXml::ctTexto, "I04", "xProd", 1, 120, 1, Variant(texto));
    const QString xml = Salvo(std::move(no));
    EXPECT_EQ(xml, "<xProd>A &amp; B &lt;![CDATA[x]]&gt; fim</xProd>");
    // Reading the text back proves that nothing of the value was lost or taken for a section.
    TFisXmlDocument lido;
    lido.LoadFromString(xml);
    EXPECT_EQ(lido.Root()->GetContent(), texto);
    // The node's own setter keeps its rule for the callers that ask for a CDATA section.
    TFisXmlDocument doc;
    auto c = doc.CreateElement("c");
    // Here the markers stand in the middle of the text, so the setter escapes them as the writer
    // does. Compare the SetTextContent case in XmlDocumentTest.cpp, where they enclose the whole
    // text.
    c->SetTexto(texto);
    EXPECT_EQ(c->DumpToString(), "<c>A &amp; B &lt;![CDATA[x]]&gt; fim</c>");
}

TEST(XmlWriter, PrefixoEAssinatura)
{
    TWriterTeste w;
    w.SetPrefixo("nfe");
    EXPECT_EQ(w.CreateElement("infNFe")->GetQualifiedName(), "nfe:infNFe");
    // The prefix stays in force until changed, so it is cleared to get a plain "Signature" below.
    w.SetPrefixo(QString());
    TSignature s;
    s.URI = "#NFe1";
    s.DigestValue = "ZA==";
    auto assinatura = w.CreateSignature(s);
    EXPECT_EQ(assinatura->GetQualifiedName(), "Signature");
    TSignature lida;
    // Reads the node as built, with no trip through text; assinatura keeps ownership.
    LerSignature(assinatura.get(), lida);
    EXPECT_EQ(lida.URI, "#NFe1");
    EXPECT_EQ(lida.DigestValue, "ZA==");
}

} // namespace

#include "documents/core/fis/FisObjectList.h"

namespace {

struct TItemTeste
{
    int valor = 0;
};

TEST(FisObjectList, NovoAdicionaLeELimpa)
{
    TFisObjectList<TItemTeste> lista;
    // New puts the item in the list and returns it, to be filled in place.
    lista.New()->valor = 1;
    auto item = std::make_unique<TItemTeste>();
    item->valor = 2;
    // Add takes ownership and returns the stored item; item itself is empty afterwards.
    EXPECT_EQ(lista.Add(std::move(item))->valor, 2);
    EXPECT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.GetItem(0)->valor, 1);
    EXPECT_EQ(lista.Items(1)->valor, 2);
    try {
        // Indexes start at 0, so with two items 2 is the first one out of range. It throws, and
        // the message carries the index.
        lista.GetItem(2);
        FAIL();
    } catch (const EFisException &e) {
        EXPECT_EQ(e.Message(), "Índice da lista fora dos limites (2)");
    }
    EXPECT_EQ(lista[1]->valor, 2);
    lista.Clear();
    EXPECT_EQ(lista.Count(), 0);
}

} // namespace
