/*
 * Checks the XML writer TGerador and its reader counterpart TLeitor on short inputs with exact
 * expected results. The writer tests append fields and groups to a text buffer and compare that
 * buffer, and in places the list of alerts, with literals. The reader tests load a text, narrow it
 * to one group with ExtrairGrupo and then read fields and attributes from that group. The order of
 * calls therefore matters on both sides: an open group shapes later alerts, and the last extracted
 * group decides what a read finds.
 */
#include "documents/core/FisGerador.h"
#include "platform/rtl/Exceptions.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using T = TTipoCampoXml;

TEST(Gerador, CamposPorCaso)
{
    const struct
    {
        const char *descricao;
        T tipo;
        // The limits apply to the written text and ocorrencia tells whether the field is
        // mandatory. A zero with ocorrencia 0 writes nothing, while with ocorrencia 1 and min 2 it
        // is padded to 00.
        int min, max, ocorrencia;
        Variant valor;
        QString xml;
        // Compared with the last alert only; an empty text means that the list must be empty.
        // Length alerts do not stop the output: the 61-character text is still written in full.
        QString alerta;
    } casos[] = {
        {"inteiro opcional zero", T::ctInteiro, 1, 2, 0, 0, "", ""},
        {"inteiro obrigatório zero", T::ctInteiro, 2, 2, 1, 0, "<x>00</x>", ""},
        {"texto obrigatório vazio", T::ctTexto, 1, 60, 1, QString(), "<x/>",
         "TAG:<g> ID:X01/x(Campo) - Nenhum valor informado."},
        {"texto vazio min 0", T::ctTexto, 0, 60, 1, QString(), "<x/>", ""},
        {"um caractere abaixo do mínimo", T::ctTexto, 2, 60, 1, QString("a"), "<x>a</x>",
         "TAG:<g> ID:X01/x(Campo) - Tamanho menor que o mínimo permitido [a]."},
        {"61 caracteres", T::ctTexto, 1, 60, 1, QString(61, u'a'),
         "<x>" + QString(61, u'a') + "</x>",
         "TAG:<g> ID:X01/x(Campo) - Tamanho maior que o máximo permitido [" + QString(61, u'a') +
             "]."},
        {"decimal", T::ctDecimal2, 1, 15, 1, 12.5, "<x>12.50</x>", ""},
        {"marcação escapada", T::ctTexto, 1, 60, 1, QString("A & <B>"), "<x>A &amp; &lt;B&gt;</x>",
         ""},
        {"data compacta", T::ctDataCompacta, 8, 8, 1, QDate(2024, 5, 6), "<x>20240506</x>", ""},
        {"hora", T::ctHora, 8, 8, 1, QDateTime(QDate(2024, 5, 6), QTime(1, 2, 3)),
         "<x>01:02:03</x>", ""},
    };
    for (const auto &c : casos) {
        TGerador g;
        // Opened because the alerts name the enclosing group, as in TAG:<g>.
        g.EscreverGrupo("g");
        // Removes the opening tag of the group, so the comparison below sees the field alone.
        g.ArquivoFormatoXML.clear();
        g.EscreverCampo(c.tipo, "X01", "x", c.min, c.max, c.ocorrencia, c.valor, "Campo");
        EXPECT_EQ(g.ArquivoFormatoXML, c.xml) << c.descricao;
        EXPECT_EQ(g.ListaDeAlertas.isEmpty() ? QString() : g.ListaDeAlertas.last(), c.alerta)
            << c.descricao;
    }
}

TEST(Gerador, DecimaisSupressaoValidacaoERecuo)
{
    TGerador g;
    // Only a zero fraction is suppressed: 12.0 becomes 12, but 12.5 keeps both places as 12.50.
    g.Opcoes.SuprimirDecimais = true;
    g.EscreverCampo(T::ctDecimal2, "", "v", 1, 15, 1, 12.0);
    g.EscreverCampo(T::ctDecimal2, "", "v", 1, 15, 1, 12.5);
    g.Opcoes.SuprimirDecimais = false;
    g.Opcoes.DecimalChar = u',';
    g.EscreverCampo(T::ctDecimal2, "", "v", 1, 15, 1, 1234.5);
    EXPECT_EQ(g.ArquivoFormatoXML, "<v>12</v><v>12.50</v><v>1234,50</v>");

    TGerador validar;
    // Both fields break a limit, one being empty with min 1 and the other having three characters
    // with max 2. Each adds its alert, yet no XML is produced.
    validar.Opcoes.SomenteValidar = true;
    validar.EscreverCampo(T::ctTexto, "A", "t", 1, 5, 1, QString());
    validar.EscreverCampo(T::ctTexto, "B", "t", 1, 2, 1, QString("abc"));
    EXPECT_EQ(validar.ListaDeAlertas.size(), 2);
    EXPECT_TRUE(validar.ArquivoFormatoXML.isEmpty());

    TGerador r;
    r.Opcoes.IdentarXML = true;
    r.TagsSemRecuo = "|Transform |";
    r.EscreverGrupo("a");
    // The trailing slash makes this a self-closing tag, so it opens no level that would need
    // closing. The single /a below is enough to bring NivelAtual back to 0.
    r.EscreverGrupo("Transform Algorithm=\"x\" /");
    r.EscreverCampo(T::ctTexto, "", "b", 1, 5, 1, QString("v"));
    r.EscreverGrupo("/a");
    // The listed tag is written one level shallower; the following field is not affected.
    EXPECT_EQ(r.ArquivoFormatoXML, "<a>\r\n<Transform Algorithm=\"x\" />\r\n   <b>v</b>\r\n"
                                   "</a>\r\n");
    EXPECT_EQ(r.Opcoes.NivelAtual, 0);
    EXPECT_EQ(r.CaminhoNivel, "<Transform Algorithm=\"x\" />");
}

TEST(Gerador, LayoutTXT)
{
    TGerador g;
    // A template line, picked by the group ID B01. Each upper-case name followed by the mark is
    // replaced by the value of the matching field, so cUF fills CUF with 35 and natOp fills NATOP
    // with Venda.
    g.LayoutArquivoTXT << "<B01>B|CUF\u00A8|NATOP\u00A8|";
    g.EscreverGrupo("ide", "B01");
    g.EscreverCampo(T::ctInteiro, "B02", "cUF", 2, 2, 1, 35);
    g.EscreverCampo(T::ctTexto, "B04", "natOp", 1, 60, 1, QString("Venda"));
    EXPECT_EQ(g.ArquivoFormatoTXT, "<B01>B|35|Venda|\r");
}

// Gathers input variations in one text: both quote styles, a namespace on an inner element,
// decimal and hexadecimal character references, a number with a thousands separator and a repeated
// group.
const QString kRetorno = QStringLiteral(
    "<retConsReciNFe versao='4.00' xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
    "<cStat xmlns=\"urn:x\">104</cStat><xMotivo>Lote &amp; processado &#233;&#xE7;</xMotivo>"
    "<dhRecbto>2024-05-06T10:11:12-03:00</dhRecbto><vNF>1.234,56</vNF>"
    "<protNFe versao=\"4.00\"><infProt Id=\"ID1\"><nProt>1</nProt></infProt></protNFe>"
    "<protNFe versao=\"4.00\"><infProt Id=\"ID2\"><nProt>2</nProt></infProt></protNFe>"
    "<obs><![CDATA[a<b]]></obs></retConsReciNFe>");

TEST(Leitor, GruposCamposEAtributos)
{
    TLeitor l;
    l.Arquivo = kRetorno;
    ASSERT_FALSE(l.ExtrairGrupo(1, "retConsReciNFe").isEmpty());
    EXPECT_EQ(l.LerAtributo("versao", "").AsString(), "4.00"); // the apostrophe comes first
    EXPECT_EQ(l.LerCampo(T::ctInteiro, "cStat").AsInteger(), 104);
    EXPECT_EQ(l.LerCampo(T::ctTexto, "xMotivo").AsString(), "Lote & processado éç");
    // The offset is not applied: 10:11:12-03:00 is read as 10:11:12.
    EXPECT_EQ(l.LerCampo(T::ctDataHora, "dhRecbto").AsDateTime().toString("dd/MM/yyyy hh:mm:ss"),
              "06/05/2024 10:11:12");
    // The dot is taken as the thousands separator and the comma as the decimal one, so 1.234,56
    // gives 1234.56.
    EXPECT_DOUBLE_EQ(l.LerCampo(T::ctDecimal2, "vNF").AsFloat(), 1234.56);
    EXPECT_EQ(l.LerCampo(T::ctTexto, "ausente").AsString(), "");
    // The last argument picks the occurrence. After this call the reads below see only the second
    // protNFe, hence ID2 and 2.
    EXPECT_EQ(l.ExtrairGrupo(2, "protNFe", "", 2).isEmpty(), false);
    EXPECT_EQ(l.LerAtributo("Id", "infProt").AsString(), "ID2");
    EXPECT_EQ(l.LerCampo(T::ctInteiro, "nProt").AsInteger(), 2);
    // There are only two such groups, and asking for a third gives an empty text, not an
    // exception.
    EXPECT_TRUE(l.ExtrairGrupo(2, "protNFe", "", 3).isEmpty());
    l.Grupo = "<a Id=\"<![CDATA[x&y]]>\"/>";
    // The name is accepted with its equals sign, and the CDATA wrapper is removed from the value.
    EXPECT_EQ(l.LerAtributo("Id=").AsString(), "x&y");

    TLeitor barras;
    barras.Grupo = "<d>06/05/2024 10:11:12</d><f>12345</f>";
    EXPECT_EQ(barras.LerCampo(T::ctDataHora, "d").AsDateTime().toString("dd/MM/yyyy hh:mm:ss"),
              "06/05/2024 10:11:12");
    barras.FloatIsIntString = true;
    // With the flag on, the last two digits become the decimals: 12345 is read as 123.45.
    EXPECT_DOUBLE_EQ(barras.LerCampo(T::ctDecimal2, "f").AsFloat(), 123.45);
    EXPECT_THROW(barras.ExtrairGrupo(11, "x"), Exception);
}

TEST(Leitor, CarregaArquivoComQuebrasCRLF)
{
    QTemporaryDir pasta;
    const QString nome = pasta.filePath("r.xml");
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written as raw bytes with bare line feeds; C3 A9 is the UTF-8 form of é. Loading must turn
    // each inner break into CR LF and drop the final one.
    f.write("<a>\n<b>\xC3\xA9</b>\n</a>\n");
    f.close();
    TLeitor l;
    EXPECT_TRUE(l.CarregarArquivo(nome));
    EXPECT_EQ(l.Arquivo, "<a>\r\n<b>é</b>\r\n</a>");
    EXPECT_THROW(l.CarregarArquivo(pasta.filePath("nao.xml")), Exception);
}

} // namespace
