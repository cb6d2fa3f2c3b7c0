// The CT-e situation query and number voiding: the requests and the signature block as texts,
// the voiding answer, the services with canned answers and against the mock over TLS, and the
// component's sending and query.

#include "documents/cte/webservices/CTeConsultaInutilizacao.h"
#include "documents/core/FisDFeException.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/dacte/FisCTeDACTEClass.h"
#include "documents/cte/model/ConsSitCTe.h"
#include "documents/cte/model/FisSignature.h"
#include "documents/cte/model/InutCTe.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "documents/cte/tests/FiscoCTeTeste.h"
#include "platform/files/XmlParse.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace fiscte;

namespace {

// The default namespace that CT-e requests and answers declare. The tests both build canned
// answers with it and compare whole texts against it, so it has to match character for character
// what the generators write.
const QString kNsCTe = QStringLiteral("http://www.portalfiscal.inf.br/cte");

// A valid key of São Paulo for the test CNPJ: model, number and state code as given.
QString Chave(int n, int modelo = 57, int uf = 35)
{
    // The base has 43 digits: 2 of state, 4 fixed, 14 of CNPJ, 2 of model, 3 fixed, 9 of number
    // padded with zeros and 9 fixed. Chave(5) thus gives 35, 2601, 12345678000195, 57, 001,
    // 000000005, 100000001 and then the check digit, 44 in all. A number above nine digits or a
    // state code of one digit would shift the length.
    const QString base =
        QString::number(uf) + QStringLiteral("2601") + QString::fromLatin1(TTestPki::Cnpj) +
        QString::number(modelo) + QStringLiteral("001") +
        QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0')) + QStringLiteral("100000001");
    // CalcularDigitoChave hands the digit back through its first argument, so the variable has to
    // exist before the call. The digit is computed rather than written in the table, because
    // SetChave refuses a malformed key.
    int digito = 0;
    CalcularDigitoChave(digito, base);
    return base + QString::number(digito);
}

QString Envelope(const QString &resultado, const QString &conteudo)
{
    // Both values go in with a single arg call, which replaces the markers in one pass; a percent
    // sign followed by a digit inside the content is therefore left alone. The result name is used
    // twice, for the opening and the closing tag.
    return QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                          "<soap:Body><%1 xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/X\">%2"
                          "</%1></soap:Body></soap:Envelope>")
        .arg(resultado, conteudo);
}

// A signed document of the key, as the list holds it after the sending.
QString DocumentoAssinado(const QString &chave, const QString &digest)
{
    // The signature is a skeleton with just the digest, enough for the digest comparison of the
    // query but not something that would verify. Tests that need a real signature let the
    // component sign instead.
    return QStringLiteral("<CTe xmlns=\"%1\"><infCte Id=\"CTe%2\" versao=\"4.00\"/>"
                          "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                          "<Reference><DigestValue>%3</DigestValue></Reference></SignedInfo>"
                          "</Signature></CTe>")
        .arg(kNsCTe, chave, digest);
}

QStringList ArquivosEm(const QString &pasta, const QString &filtro)
{
    QStringList achados;
    // A folder that does not exist yields an empty list rather than an error, which lets the tests
    // ask for files before anything was saved. Subfolders are searched because the tests do not
    // fix the folder layout.
    QDirIterator it(pasta, {filtro}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        achados << it.next();
    // The iterator gives no promised order, so the list is sorted to make results and failure
    // messages repeatable.
    achados.sort();
    return achados;
}

QString Ler(const QString &arquivo)
{
    QFile f(arquivo);
    // A file that cannot be opened reads as an empty string, so the failure shows up in the
    // caller's comparison of the content.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A DACTE that only records what it was asked to print.
class TDACTeTeste : public TFisCTeDACTEClass
{
public:
    void ImprimirDACTE(const TCTe *cte = nullptr) override { Impressos.append(cte); }
    // Borrowed pointers into the component's list. They dangle once the list is cleared, so a test
    // should compare them before that and empty this list between cases.
    QList<const TCTe *> Impressos;
};

} // namespace

// Requests --------------------------------------------------------------------------------------

TEST(InutCTeRequisicao, TextoIdAlertas)
{
    // The expected Id is "ID" plus state 35, the 14 digits of the CNPJ, model 57, series padded to
    // 001 and the two numbers padded to nine digits, 000000010 and 000000020. The year is not part
    // of it. In the elements themselves series and numbers go without padding.
    const QString base = QStringLiteral(
        "<inutCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><infInut "
        "Id=\"ID351234567800019557001000000010000000020\"><tpAmb>2</tpAmb><xServ>INUTILIZAR"
        "</xServ><cUF>35</cUF><ano>24</ano><CNPJ>12345678000195</CNPJ><mod>57</mod><serie>1"
        "</serie><nCTIni>10</nCTIni><nCTFin>20</nCTFin><xJust>Numeracao nao utilizada</xJust>"
        "</infInut></inutCTe>");
    const struct
    {
        const char *nome;
        std::function<void(TinutCTe &)> ajustar;
        // Takes its text by value, so each case edits its own copy of the base. QString::replace
        // changes every occurrence, which is why the searched fragments carry a tag, a quote or
        // neighbouring digits to hit one place.
        std::function<QString(QString)> texto; // the expected text from the base's
        QStringList alertas;                   // identifiers expected, in order
        int ano;                               // the field afterwards
    } casos[] = {
        {"base", [](TinutCTe &) {}, [](QString t) { return t; }, {}, 24},
        {"ano 2000",
         [](TinutCTe &i) { i.ano = 2000; },
         [](QString t) {
             // The year 2024 is shortened to 24 in the text and in the field, but 2000 stays 2000
             // in both and brings alert DP08. This case pins that boundary.
             return t.replace(QStringLiteral("<ano>24"), QStringLiteral("<ano>2000"));
         },
         {QStringLiteral("DP08")},
         2000},
        {"faixa invertida",
         [](TinutCTe &i) { i.nCTFin = 9; },
         [](QString t) {
             // The searched text is the last zero of the start number followed by the padded end
             // number; the closing quote ties it to the end of the Id. Range 10 to 9 is still
             // written out in full, with DP13 as the sign of the inversion.
             return t.replace(QStringLiteral("0000000020\""), QStringLiteral("0000000009\""))
                 .replace(QStringLiteral("<nCTFin>20"), QStringLiteral("<nCTFin>9"));
         },
         {QStringLiteral("DP13")},
         24},
        {"justificativa de 14",
         [](TinutCTe &i) { i.xJust = QStringLiteral("Nao utilizada."); },
         [](QString t) {
             // "Nao utilizada." has 14 characters, one below the minimum of 15, so it raises CP14
             // while the short text is still written unchanged.
             return t.replace(QStringLiteral("Numeracao nao utilizada"),
                              QStringLiteral("Nao utilizada."));
         },
         {QStringLiteral("CP14")},
         24},
        {"marcacao escapada uma vez, acentos, brancos e quebras",
         [](TinutCTe &i) {
             // One value exercises the whole clean-up: the outer blanks go, the double blank
             // becomes one, the accents are dropped, the line break turns into a semicolon and the
             // markup characters are escaped once. A second escaping would show as "&amp;amp;".
             i.xJust = QStringLiteral("  Numeração & carga <perdida>  \"sem\"\r\nuso ");
         },
         [](QString t) {
             return t.replace(QStringLiteral("Numeracao nao utilizada"),
                              QStringLiteral("Numeracao &amp; carga &lt;perdida&gt; "
                                             "&quot;sem&quot;;uso"));
         },
         {},
         24},
        {"UF e CNPJ invalidos",
         [](TinutCTe &i) {
             i.cUF = 99;
             i.CNPJ = QStringLiteral("12345678000100");
         },
         [](QString t) {
             // State and CNPJ occur both in the Id and in their own elements, so each needs two
             // replacements. "195570" matches the end of the CNPJ plus model and series inside the
             // Id; the one with the closing tag matches the element. DP07 belongs to the state and
             // DP09 to the CNPJ with wrong check digits.
             return t.replace(QStringLiteral("ID35"), QStringLiteral("ID99"))
                 .replace(QStringLiteral("195570"), QStringLiteral("100570"))
                 .replace(QStringLiteral("<cUF>35"), QStringLiteral("<cUF>99"))
                 .replace(QStringLiteral("000195</CNPJ>"), QStringLiteral("000100</CNPJ>"));
         },
         {QStringLiteral("DP07"), QStringLiteral("DP09")},
         24},
        {"sem CNPJ: Id curto",
         [](TinutCTe &i) { i.CNPJ.clear(); },
         [](QString t) {
             // Without the CNPJ the Id loses its 14 digits and draws DP04, and the element is
             // written as an empty tag. The missing CNPJ draws DP09 twice, so the list is compared
             // with its duplicates.
             return t.replace(QStringLiteral("ID3512345678000195"), QStringLiteral("ID35"))
                 .replace(QStringLiteral("<CNPJ>12345678000195</CNPJ>"), QStringLiteral("<CNPJ/>"));
         },
         {QStringLiteral("DP04"), QStringLiteral("DP09"), QStringLiteral("DP09")},
         24},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TinutCTe inut;
        inut.tpAmb = TFisTipoAmbiente::taHomologacao;
        inut.cUF = 35;
        // Given with four digits on purpose: the base case expects 24 both in the text and in the
        // field after GerarXml, so generating changes the object itself.
        inut.ano = 2024;
        // Given with punctuation, while the expected Id and element hold digits alone.
        inut.CNPJ = QStringLiteral("12.345.678/0001-95");
        inut.mod = 57;
        inut.serie = 1;
        inut.nCTIni = 10;
        inut.nCTFin = 20;
        inut.xJust = QStringLiteral("Numeracao nao utilizada");
        inut.versao = QStringLiteral("3.00");
        // Runs after the common values are set, so that a case overrides just what it is about.
        c.ajustar(inut);
        // The result is false exactly when the case expects alerts. The text is compared in either
        // case, because an alert does not stop the generation.
        EXPECT_EQ(inut.GerarXml(), c.alertas.isEmpty());
        EXPECT_EQ(inut.Gerador.ArquivoFormatoXML, c.texto(base));
        // 41 is 2 letters plus 2, 14, 2, 3, 9 and 9 digits; an empty CNPJ takes 14 away and leaves
        // 27.
        EXPECT_EQ(inut.Id.size(), inut.CNPJ.isEmpty() ? 27 : 41);
        EXPECT_EQ(inut.ano, c.ano);
        QStringList ids;
        // Reduces an alert such as "... ID:DP13/nCTFin(...)" to DP13. The colon keeps the pattern
        // from matching the Id attribute that the alert also quotes. An alert of another form
        // would add an empty string and fail the comparison.
        for (const QString &alerta : inut.Gerador.ListaDeAlertas)
            ids << QRegularExpression(QStringLiteral("ID:(\\w+)/")).match(alerta).captured(1);
        EXPECT_EQ(ids, c.alertas) << inut.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    }
}

// The same object generates twice. The first range, 20 to 10, leaves one alert; the second, 20 to
// 30, has to come back with an empty alert list and a text of its own, which proves that GerarXml
// starts both afresh.
TEST(InutCTeRequisicao, AlertasDeUmaChamadaNaoPassamParaAOutraEAssinaturaAoFim)
{
    TinutCTe inut;
    inut.cUF = 35;
    inut.ano = 24;
    inut.CNPJ = QString::fromLatin1(TTestPki::Cnpj);
    inut.mod = 57;
    inut.serie = 1;
    inut.nCTIni = 20;
    inut.nCTFin = 10;
    inut.xJust = QStringLiteral("Numeracao nao utilizada");
    inut.versao = QStringLiteral("3.00");
    EXPECT_FALSE(inut.GerarXml());
    ASSERT_EQ(inut.Gerador.ListaDeAlertas.size(), 1);
    // The whole alert is compared once here, since the table above looks at its identifier alone.
    // It quotes the tags open at the point of the failure and then the identifier, the field and
    // the reason.
    EXPECT_EQ(inut.Gerador.ListaDeAlertas.first(),
              QStringLiteral("TAG:<inutCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                             "versao=\"3.00\"><infInut Id=\"ID351234567800019557001000000020000"
                             "000010\"> ID:DP13/nCTFin(Numero final) - O numero final não pode "
                             "ser menor que o inicial."));
    // With the signature fields still empty no Signature block is written, which is the form the
    // request has before it is signed.
    EXPECT_TRUE(inut.Gerador.ArquivoFormatoXML.endsWith(QStringLiteral("</infInut></inutCTe>")));

    inut.nCTFin = 30;
    // Filling the URI and the digest brings the block out, placed after infInut as a sibling and
    // not inside it. Signature value and certificate stay empty without an alert.
    inut.Signature.URI = QStringLiteral("#ID-teste");
    inut.Signature.DigestValue = QStringLiteral("ZGln");
    EXPECT_TRUE(inut.GerarXml()) << inut.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    EXPECT_TRUE(inut.Gerador.ListaDeAlertas.isEmpty());
    const QString texto = inut.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(texto.contains(QStringLiteral("</infInut><Signature ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<Reference URI=\"#ID-teste\">")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("</Signature></inutCTe>")));
}

// The key is written as given: blanks around it are kept, markup is escaped, and an empty key
// becomes an opening and a closing tag, unlike the short form that the voiding request uses for an
// empty CNPJ. No check digit is looked at here; that belongs to the service's SetChave.
TEST(ConsSitCTeRequisicao, TextoDeUmaLinha)
{
    const QString chave = Chave(1);
    const struct
    {
        QString chave;
        QString chCTe;
    } casos[] = {
        {chave, chave},
        {u' ' + chave + u' ', u' ' + chave + u' '},
        {QStringLiteral("1&2<3"), QStringLiteral("1&amp;2&lt;3")},
        {QString(), QString()},
    };
    for (const auto &c : casos) {
        TConsSitCTe cons;
        cons.tpAmb = TFisTipoAmbiente::taHomologacao;
        cons.chCTe = c.chave;
        cons.versao = QStringLiteral("4.00");
        EXPECT_EQ(cons.GerarXml(),
                  QStringLiteral("<consSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                                 "versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ>"
                                 "<chCTe>") +
                      c.chCTe + QStringLiteral("</chCTe></consSitCTe>"));
    }
}

TEST(FisSignatureBloco, OrdemValoresVaziosCertificadoLongoEAssign)
{
    fisSignature::TSignature s;
    s.URI = QStringLiteral("#ID35");
    s.DigestValue = QStringLiteral("ZGln");
    s.SignatureValue = QStringLiteral("c2ln");
    s.X509Certificate = QStringLiteral("Y2VydA==");
    EXPECT_TRUE(s.GerarXml());
    // Compared byte by byte, including the blank before each "/>" and the order of the elements.
    EXPECT_EQ(s.Gerador.ArquivoFormatoXML,
              QStringLiteral(
                  "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                  "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/"
                  "REC-xml-c14n-20010315\" /><SignatureMethod Algorithm=\"http://www.w3.org/2000/"
                  "09/xmldsig#rsa-sha1\" /><Reference URI=\"#ID35\"><Transforms><Transform "
                  "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" />"
                  "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" />"
                  "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/"
                  "xmldsig#sha1\" /><DigestValue>ZGln</DigestValue></Reference></SignedInfo>"
                  "<SignatureValue>c2ln</SignatureValue><KeyInfo><X509Data><X509Certificate>"
                  "Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature>"));
    EXPECT_NE(ParseXml(s.Gerador.ArquivoFormatoXML), nullptr);
    // Indented: one element a line, the same element.
    fisSignature::TSignature recuado;
    recuado.Assign(s);
    // Set after Assign and on the copy's own generator, so the flat text held by the first object
    // stays available for the comparison.
    recuado.Gerador.Opcoes.IdentarXML = true;
    EXPECT_TRUE(recuado.GerarXml());
    // 14 elements open a line and 6 closing tags (Transforms, Reference, SignedInfo, X509Data,
    // KeyInfo, Signature) take one of their own, which makes 20 breaks.
    EXPECT_EQ(recuado.Gerador.ArquivoFormatoXML.count(QStringLiteral("\r\n")), 20);
    // Removing each break with the blanks after it has to give back the flat text, so indenting
    // adds nothing inside a value or an attribute.
    EXPECT_EQ(QString(recuado.Gerador.ArquivoFormatoXML)
                  .remove(QRegularExpression(QStringLiteral("\r\n *"))),
              s.Gerador.ArquivoFormatoXML);

    s.SignatureValue.clear();
    EXPECT_TRUE(s.GerarXml());
    EXPECT_TRUE(s.Gerador.ArquivoFormatoXML.contains(
        QStringLiteral("</SignedInfo><SignatureValue></SignatureValue><KeyInfo>")));

    // 1400 characters are too many for the field and bring XS21, yet the certificate is written
    // uncut and the block is closed. The signature value is still empty from the step above and
    // adds no alert, hence exactly one.
    s.X509Certificate = QString(1400, u'A');
    EXPECT_FALSE(s.GerarXml());
    ASSERT_EQ(s.Gerador.ListaDeAlertas.size(), 1);
    EXPECT_TRUE(s.Gerador.ListaDeAlertas.first().contains(QStringLiteral("XS21")));
    EXPECT_TRUE(s.Gerador.ArquivoFormatoXML.contains(QStringLiteral("<X509Certificate>") +
                                                     s.X509Certificate +
                                                     QStringLiteral("</X509Certificate>")));
    EXPECT_TRUE(s.Gerador.ArquivoFormatoXML.endsWith(QStringLiteral("</KeyInfo></Signature>")));

    fisSignature::TSignature copia;
    // A mark in the target's generator shows that Assign copies the four signature fields but
    // leaves the generator and its text as they were.
    copia.Gerador.ArquivoFormatoXML = QStringLiteral("proprio");
    copia.Assign(s);
    EXPECT_EQ(copia.URI, s.URI);
    EXPECT_EQ(copia.DigestValue, s.DigestValue);
    EXPECT_EQ(copia.SignatureValue, s.SignatureValue);
    EXPECT_EQ(copia.X509Certificate, s.X509Certificate);
    EXPECT_EQ(copia.Gerador.ArquivoFormatoXML, QStringLiteral("proprio"));
}

// The voiding answer ------------------------------------------------------------------------------

TEST(RetInutCTeLeitura, HomologadaOutroStatusEmbrulhadaESemRaiz)
{
    const QString homologada = QStringLiteral(
        "<retInutCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\"><infInut "
        "Id=\"ID135\"><tpAmb>2</tpAmb><verAplic>SP-3</verAplic><cStat>102</cStat><xMotivo>"
        "Inutilizacao &amp; homologada</xMotivo><cUF>35</cUF><ano>24</ano><CNPJ>12345678000195"
        "</CNPJ><mod>57</mod><serie>1</serie><nCTIni>10</nCTIni><nCTFin>20</nCTFin><dhRecbto>"
        "2026-01-15T10:00:00-03:00</dhRecbto><nProt>135260000000777</nProt></infInut>"
        "</retInutCTe>");
    TRetInutCTe ret;
    ret.Leitor.Arquivo = homologada;
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("3.00"));
    EXPECT_EQ(ret.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(ret.cStat, 102);
    EXPECT_EQ(ret.xMotivo, QStringLiteral("Inutilizacao & homologada"));
    EXPECT_EQ(ret.cUF, 35);
    EXPECT_EQ(ret.ano, 24);
    EXPECT_EQ(ret.CNPJ, QStringLiteral("12345678000195"));
    EXPECT_EQ(ret.mod, 57);
    EXPECT_EQ(ret.serie, 1);
    EXPECT_EQ(ret.nCTIni, 10);
    EXPECT_EQ(ret.nCTFin, 20);
    // The date alone is checked: 10:00 at -03:00 is 13:00 in UTC, the same day, so the test does
    // not hang on how the reader represents the offset.
    EXPECT_EQ(ret.dhRecbto.date(), QDate(2026, 1, 15));
    EXPECT_EQ(ret.nProt, QStringLiteral("135260000000777"));
    EXPECT_TRUE(ret.xJust.isEmpty());
    // The answer's own infInut does carry an Id, "ID135", but the field stays empty: Id and
    // justification are taken from the request, which is not present in this text.
    EXPECT_TRUE(ret.Id.isEmpty());

    // Another status: the range fields keep what they held.
    TRetInutCTe outro;
    outro.ano = 99;
    outro.nProt = QStringLiteral("antes");
    // This answer does carry ano 24 and nProt 1. Under status 241 they are left unread, so the
    // values set beforehand, 99 and "antes", have to survive, while status and environment are
    // updated.
    outro.Leitor.Arquivo = QStringLiteral(
        "<retInutCTe versao=\"3.00\"><infInut><tpAmb>1</tpAmb><cStat>241</cStat><xMotivo>"
        "Rejeicao</xMotivo><cUF>35</cUF><ano>24</ano><nProt>1</nProt></infInut></retInutCTe>");
    ASSERT_TRUE(outro.LerXml());
    EXPECT_EQ(outro.cStat, 241);
    EXPECT_EQ(outro.tpAmb, TFisTipoAmbiente::taProducao);
    EXPECT_EQ(outro.ano, 99);
    EXPECT_EQ(outro.nProt, QStringLiteral("antes"));

    // Wrapped with its request: the request's Id and justification.
    TRetInutCTe embrulhada;
    // There are two infInut elements here, one in the request and one in the answer. Id and xJust
    // have to come from the first and the protocol from the second, so the reader must not simply
    // take whichever infInut it meets first.
    embrulhada.Leitor.Arquivo =
        QStringLiteral("<ProcInutCTe versao=\"3.00\"><inutCTe versao=\"3.00\"><infInut "
                       "Id=\"ID351234567800019557001000000010000000020\"><xJust>Numeracao nao "
                       "utilizada</xJust></infInut></inutCTe>") +
        homologada + QStringLiteral("</ProcInutCTe>");
    ASSERT_TRUE(embrulhada.LerXml());
    EXPECT_EQ(embrulhada.Id, QStringLiteral("ID351234567800019557001000000010000000020"));
    EXPECT_EQ(embrulhada.xJust, QStringLiteral("Numeracao nao utilizada"));
    EXPECT_EQ(embrulhada.nProt, QStringLiteral("135260000000777"));

    // Another root, an empty text and a DOCTYPE are refused. The first holds a cStat of 102 and
    // the last a complete valid answer, so a reader that went on regardless would overwrite the 7
    // set below.
    for (const QString &texto :
         {QStringLiteral("<retConsSitCTe><cStat>102</cStat></retConsSitCTe>"), QString(),
          QStringLiteral("<!DOCTYPE x [<!ENTITY e \"1\">]>") + homologada}) {
        TRetInutCTe nada;
        nada.cStat = 7;
        nada.Leitor.Arquivo = texto;
        EXPECT_FALSE(nada.LerXml());
        EXPECT_EQ(nada.cStat, 7);
    }
}

// The services ----------------------------------------------------------------------------------

namespace {

// Gives each test a fresh component, a mock of the authority and a temporary folder. A test either
// keeps the mock's addresses and steers it through regras, or calls Enlatado and supplies the
// replies itself; TratarLog chooses whether a failure comes back as false or as an exception.
class ConsultaInutilizacaoCTe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable belongs to the process, so each test points it at its own temporary folder
        // before the component is configured.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        const TTestPki &pki = PkiTeste();
        TConfiguracoesCTe &conf = cte.Configuracoes();
        conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        conf.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        conf.Certificados().SetArquivoPFX(pki.Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
        conf.WebServices().SetUF(QStringLiteral("SP"));
        conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.WebServices().SetTimeOut(5000);
        conf.Arquivos().SetPathSalvar(Docs());
        conf.Arquivos().SetPathSchemas(PastaSchemasCTeTeste());
        // Two separate switches: this one saves the documents and processed files, while the one
        // under Geral saves the request and reply of each exchange. Tests that look for the
        // -ped-sit or -ped-inu files turn the second on themselves.
        conf.Arquivos().Salvar = true;
        conf.Geral().Salvar = false;
        // The mock serves TLS with a certificate from the test authority, so the component has to
        // be given that authority's folder to accept the connection.
        cte.SSL().SetPastaCA(pki.PastaCA);
        // Setting tratado to true tells the component that the handler took the failure, and the
        // call then returns false; with false the exception reaches the caller. The flag is read
        // at each call, so a test can switch it midway.
        cte.OnGerarLog = [this](const QString &linha, bool &tratado) {
            Log.append(linha);
            tratado = TratarLog;
        };
        // Both layouts of the query are served from the same rules, so a key registered in regras
        // is known at either address. Rules changed later by a test still take effect.
        for (const QByteArray caminho : {"/ws/CTeConsultaV4", "/ws/CteConsulta"})
            fisco.RegistrarServicoSoap(caminho, QString(), ServicoConsultaCTe(regras));
        fisco.RegistrarServicoSoap("/ws/CteInutilizacao", QString(),
                                   ServicoInutilizacaoCTe(regras));
        Enderecos(fisco.Url(QStringLiteral("/ws/CTeConsultaV4")),
                  fisco.Url(QStringLiteral("/ws/CteConsulta")),
                  fisco.Url(QStringLiteral("/ws/CteInutilizacao")));
    }

    void Enderecos(const QString &consulta4, const QString &consulta3, const QString &inutilizacao)
    {
        // Sections are named by model, state and environment, and a key holds service and layout.
        // The Mato Grosso section is there for the query of a key with state 51. The reception
        // address is a local port that no test is meant to reach.
        cte.Configuracoes().WebServices().Params = QStringList{
            QStringLiteral("[CTe_SP_H]"),
            QStringLiteral("CTeConsultaProtocolo_4.00=") + consulta4,
            QStringLiteral("CTeConsultaProtocolo_3.00=") + consulta3,
            QStringLiteral("CTeInutilizacao_3.00=") + inutilizacao,
            QStringLiteral("CTeInutilizacao_4.00=") + inutilizacao,
            QStringLiteral("CTeRecepcaoSinc_4.00=https://127.0.0.1:9/ws/sinc"),
            QStringLiteral("URL-QRCode=https://qr.teste/cte"),
            QStringLiteral("[CTe_MT_H]"),
            QStringLiteral("CTeConsultaProtocolo_4.00=") + consulta4,
            QStringLiteral("[CTeOS_SP_H]"),
            QStringLiteral("Usar=CTe_SP_H"),
        };
    }

    // The voiding of numbers 10 to 20 of series 1 of 2026, model 57, for the test certificate's
    // CNPJ.
    TCTeInutilizacao &Faixa(const QString &justificativa)
    {
        // This is the component's own service object, not a copy, so the values remain for later
        // calls and a test may change a single one, such as the model, between two runs.
        TCTeInutilizacao &inu = cte.WebServices().Inutilizacao();
        inu.CNPJ = QString::fromLatin1(TTestPki::Cnpj);
        inu.Modelo = 57;
        inu.Serie = 1;
        inu.Ano = 2026;
        inu.NumeroInicial = 10;
        inu.NumeroFinal = 20;
        // Goes through the setter, which raises for fewer than 15 characters; a test that shortens
        // the text would fail here and not at its own check.
        inu.SetJustificativa(justificativa);
        return inu;
    }

    // Canned answers instead of the mock.
    void Enlatado(const std::function<QString(const QString &acao)> &responder)
    {
        // The mock's addresses are replaced first, so a request that slipped past the canned
        // transmission would find no answer instead of quietly succeeding against the mock. This
        // also overwrites Params, so a test with its own addresses has to set them afterwards.
        Enderecos(QStringLiteral("https://127.0.0.1:9/ws/c4"),
                  QStringLiteral("https://127.0.0.1:9/ws/c3"),
                  QStringLiteral("https://127.0.0.1:9/ws/inu"));
        TransmitirParaTeste(
            cte, Enviados, Urls, Acoes,
            [responder](const QString &, const QString &acao) { return responder(acao); });
    }

    Conhecimento &Documento(const QString &chave, const QString &digest)
    {
        Conhecimento &doc = *cte.Conhecimentos().Add();
        // Text, Id and digest are filled with the same key and digest: the query finds the
        // document by its key and compares the digest with the answer's. The reference returned is
        // good until the list is cleared.
        doc.DefinirTextoXml(DocumentoAssinado(chave, digest));
        doc.CTe().infCte.Id = QStringLiteral("CTe") + chave;
        doc.CTe().signature.DigestValue = digest;
        return doc;
    }

    QString Docs() const { return pasta.filePath(QStringLiteral("Docs")); }

    // Declared first and therefore destroyed last, so the folder is still there while the
    // component and the mock are being taken down.
    QTemporaryDir pasta;
    TTaxAuthorityMock fisco;
    TRegrasConsultaCTe regras;
    TFisCTe cte;
    QStringList Log, Enviados, Urls, Acoes;
    bool TratarLog = true;
};

} // namespace

TEST_F(ConsultaInutilizacaoCTe, SetChave)
{
    TCTeConsulta &consulta = cte.WebServices().Consulta();
    const QString chave = Chave(5);
    // The "CTe" prefix of a document's Id is accepted and dropped, so an Id or a bare key of 44
    // digits ends up the same.
    consulta.SetChave(QStringLiteral("CTe") + chave);
    EXPECT_EQ(consulta.Chave(), chave);
    EXPECT_NO_THROW(consulta.SetChave(chave));
    EXPECT_EQ(consulta.Chave(), chave);
    try {
        consulta.SetChave(QStringLiteral("CTe123"));
        ADD_FAILURE();
    } catch (const EFisCTeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Chave \"CTe123\" inválida."));
    }
    // The refused text left the earlier key in place: the check comes before the assignment.
    EXPECT_EQ(consulta.Chave(), chave);
}

// The request, its address and action by layout, the header's UF and the log, with canned
// answers; a digest that differs from the document's raises and changes nothing but the status.
TEST_F(ConsultaInutilizacaoCTe, ConsultaEnvelopePorLeiauteEDigest)
{
    const QString chave = Chave(6);
    // Captured by reference, so the reply can be exchanged between calls without installing the
    // transmission again.
    QString resposta;
    Enlatado([&resposta](const QString &) { return resposta; });
    const QString prot = QStringLiteral(
        "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chCTe>%1"
        "</chCTe><dhRecbto>2026-01-15T10:00:00-03:00</dhRecbto><nProt>135260000000001</nProt>"
        "<digVal>%2</digVal><cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt></protCTe>");
    const auto retorno = [&](const QString &digVal) {
        return Envelope(QStringLiteral("cteConsultaCTResult"),
                        QStringLiteral("<retConsSitCTe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2"
                                       "</tpAmb><verAplic>SP</verAplic><cStat>100</cStat>"
                                       "<xMotivo>Autorizado o uso do CT-e</xMotivo><cUF>35</cUF>")
                                .arg(kNsCTe) +
                            prot.arg(chave, digVal) + QStringLiteral("</retConsSitCTe>"));
    };
    const struct
    {
        TVersaoCTe versao;
        const char *url, *acao, *versaoDados;
        bool cabecalho;
    } casos[] = {
        {TVersaoCTe::ve400, "https://127.0.0.1:9/ws/c4", "CTeConsultaV4/cteConsultaCT", "4.00",
         false},
        {TVersaoCTe::ve300, "https://127.0.0.1:9/ws/c3", "CteConsulta/cteConsultaCT", "3.00", true},
    };
    TCTeConsulta &consulta = cte.WebServices().Consulta();
    consulta.SetChave(chave);
    cte.Configuracoes().Geral().Salvar = true;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.versaoDados);
        cte.Configuracoes().Geral().SetVersaoDF(c.versao);
        resposta = retorno(QStringLiteral("ABC="));
        EXPECT_TRUE(consulta.Executar()) << consulta.MensagemServico.toStdString();
        EXPECT_EQ(Urls.last(), QString::fromLatin1(c.url));
        EXPECT_TRUE(Acoes.last().endsWith(QString::fromLatin1(c.acao)))
            << Acoes.last().toStdString();
        EXPECT_EQ(consulta.DadosMsg,
                  QStringLiteral("<consSitCTe xmlns=\"%1\" versao=\"%2\"><tpAmb>2</tpAmb><xServ>"
                                 "CONSULTAR</xServ><chCTe>%3</chCTe></consSitCTe>")
                      .arg(kNsCTe, QString::fromLatin1(c.versaoDados), chave));
        // The state code appears in what is sent for layout 3.00, where the envelope has a header,
        // and is missing for 4.00.
        EXPECT_EQ(Enviados.last().contains(QStringLiteral("<cUF>35</cUF>")), c.cabecalho);
        EXPECT_EQ(consulta.Protocolo, QStringLiteral("135260000000001"));
        EXPECT_TRUE(Log.last().contains(QStringLiteral("Chave Acesso: ") + chave));
        EXPECT_TRUE(Log.last().contains(QStringLiteral("Digest Value: ABC=")));
    }
    // The exchange's files are named after the key.
    EXPECT_EQ(ArquivosEm(Docs(), chave + QStringLiteral("-ped-sit.xml")).size(), 1);
    // Two queries ran, one for each layout, yet one file is left of each kind, because the name
    // depends on the key alone and the second run writes over the first.
    EXPECT_EQ(ArquivosEm(Docs(), chave + QStringLiteral("-sit.xml")).size(), 1);
    cte.Configuracoes().Geral().Salvar = false;

    // The digest is compared without regard to case; another one raises.
    cte.Configuracoes().Geral().ValidarDigest = true;
    // The canned reply still holds "ABC=" from the loop, while this document has "abc=", so the
    // match has to ignore case.
    Conhecimento &doc = Documento(chave, QStringLiteral("abc="));
    EXPECT_TRUE(consulta.Executar());
    EXPECT_EQ(doc.CTe().procCTe.nProt, QStringLiteral("135260000000001"));
    Conhecimento &outro = Documento(Chave(7), QStringLiteral("abc="));
    consulta.SetChave(Chave(7));
    // The helper builds its answer with the first key, so the key is replaced in the finished
    // text; otherwise the answer would speak of another document and the digest would not be the
    // point tested.
    resposta = retorno(QStringLiteral("outro=")).replace(chave, Chave(7));
    const QString divergente =
        QStringLiteral("DigestValue do documento ") + Chave(7) + QStringLiteral(" não confere.");
    EXPECT_FALSE(consulta.Executar()); // the log handler takes it
    EXPECT_EQ(consulta.MensagemServico, divergente);
    TratarLog = false;
    try {
        consulta.Executar();
        ADD_FAILURE();
    } catch (const EFisCTeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("DigestValue do documento ") + Chave(7) +
                                   QStringLiteral(" não confere."));
    }
    // After two refused answers the document still has no protocol: the digest is compared before
    // the answer's data reach the document.
    EXPECT_TRUE(outro.CTe().procCTe.nProt.isEmpty());
}

// Against the mock over TLS: the protocol, the cancellation, the cancellation event, the answer
// of Mato Grosso and an unknown key; the document of the list brought to cteProc and saved.
TEST_F(ConsultaInutilizacaoCTe, SituacoesContraOFisco)
{
    const QString autorizada = Chave(11), cancelada = Chave(12), comEvento = Chave(13),
                  mt = Chave(14, 57, 51), desconhecida = Chave(15);
    for (const QString &c : {autorizada, comEvento, mt})
        regras.Autorizadas.insert(c, QStringLiteral("abc="));
    regras.Autorizadas.insert(cancelada, QStringLiteral("abc="));
    // The Mato Grosso key is both authorised and cancelled, just like cancelada; what differs is
    // the state. The table shows the effect: both give 101 and the cancellation protocol, but just
    // the Mato Grosso document becomes a cteProc.
    regras.Canceladas = {cancelada, mt};
    // For this key the status stays 100 although a 110111 event is present, and the service's
    // protocol becomes the event's, ending in 555, instead of the authorisation's, ending in 001.
    regras.EventosPorChave.insert(comEvento,
                                  {ProcEventoCTeConsulta(comEvento, QStringLiteral("110111"), 1,
                                                         QStringLiteral("135260000000555"))});
    const struct
    {
        QString chave;
        int cuf;
        bool resultado;
        int cStat;
        const char *protocolo;
        bool cteProc; // the document's text becomes the processed document
    } casos[] = {
        {autorizada, 35, true, 100, "135260000000001", true},
        {cancelada, 35, true, 101, "135260000000099", false},
        {comEvento, 35, true, 100, "135260000000555", true},
        {mt, 51, true, 101, "135260000000099", true},
        {desconhecida, 35, false, 217, "", false},
    };
    TCTeConsulta &consulta = cte.WebServices().Consulta();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.chave.toStdString());
        // Each case starts with an empty list, so the document checked is the one of its own key.
        // The mock's state code is set along with it, because the answer has to agree with the
        // key.
        cte.Conhecimentos().Clear();
        regras.CUF = c.cuf;
        Conhecimento &doc = Documento(c.chave, QStringLiteral("abc="));
        // Kept to prove that cases without a cteProc leave the text exactly as it was, and not
        // merely without that tag.
        const QString antes = doc.TextoXml();
        consulta.SetChave(c.chave);
        EXPECT_EQ(consulta.Executar(), c.resultado) << consulta.MensagemServico.toStdString();
        EXPECT_EQ(consulta.cStat, c.cStat);
        EXPECT_EQ(consulta.Protocolo, QString::fromLatin1(c.protocolo));
        EXPECT_TRUE(regras.Pedidos.last().contains(QStringLiteral("<chCTe>") + c.chave));
        if (c.cteProc) {
            EXPECT_TRUE(doc.TextoXml().contains(QStringLiteral("<cteProc")))
                << doc.TextoXml().toStdString();
            EXPECT_EQ(doc.CTe().procCTe.nProt, QString::fromLatin1(c.protocolo));
            EXPECT_TRUE(QFile::exists(doc.CalcularNomeArquivoCompleto()));
        } else {
            EXPECT_EQ(doc.TextoXml(), antes);
        }
    }
    // The last key was unknown to the authority, and the Mato Grosso query before it had filled
    // this record. An empty protocol shows that a new query does not inherit the previous one's
    // cancellation.
    EXPECT_EQ(consulta.retCancCTe().nProt, QString()); // the last call's records only
    // The cancellation answer's records.
    cte.Conhecimentos().Clear();
    regras.CUF = 35;
    consulta.SetChave(cancelada);
    consulta.Executar();
    // The two protocols stay apart: the cancellation's ends in 099 and is the one the service
    // reports, the authorisation's ends in 001. The list is empty here, so the records come from
    // the answer alone.
    EXPECT_EQ(consulta.retCancCTe().cStat, 101);
    EXPECT_EQ(consulta.retCancCTe().nProt, QStringLiteral("135260000000099"));
    EXPECT_EQ(consulta.protCTe().nProt, QStringLiteral("135260000000001"));
}

// The events saved one per file: with an empty list too, and a reply whose Id tries to climb
// out of the folder is saved inside it. The document with events gets its CTeDFe file.
TEST_F(ConsultaInutilizacaoCTe, EventosSalvosUmPorArquivo)
{
    TArquivosConfCTe &arquivos = cte.Configuracoes().Arquivos();
    arquivos.SalvarEvento = true;
    const QString chave = Chave(21);
    regras.Autorizadas.insert(chave, QStringLiteral("abc="));
    // The first event carries a signature with the ds prefix, to see that it is taken out of the
    // saved text. The second has an Id with path parts in it, to see that its file still lands
    // inside the documents folder.
    regras.EventosPorChave.insert(
        chave,
        {ProcEventoCTeConsulta(chave, QStringLiteral("110110"), 1,
                               QStringLiteral("135260000000601"))
             .replace(QStringLiteral("</infEvento></eventoCTe>"),
                      QStringLiteral("</infEvento><ds:Signature xmlns:ds=\"http://www.w3.org/"
                                     "2000/09/xmldsig#\"><ds:SignedInfo/></ds:Signature>"
                                     "</eventoCTe>")),
         ProcEventoCTeConsulta(chave, QStringLiteral("110111"), 2,
                               QStringLiteral("135260000000602"),
                               QStringLiteral("ID../../../../fora") + chave)});
    TCTeConsulta &consulta = cte.WebServices().Consulta();
    consulta.SetChave(chave);
    consulta.SepararEventos = true;
    ASSERT_TRUE(consulta.Executar()) << consulta.MensagemServico.toStdString();
    EXPECT_EQ(consulta.procEventoCTe().Count(), 2);
    // Searched from the temporary folder down and not from the documents folder, so that a file
    // saved in a wrong place beneath it is still listed and fails the path check below. One saved
    // further up would bring the count under 2.
    const QStringList eventos = ArquivosEm(pasta.path(), QStringLiteral("*-procEventoCTe.xml"));
    ASSERT_EQ(eventos.size(), 2) << eventos.join(u' ').toStdString();
    for (const QString &arquivo : eventos) {
        EXPECT_TRUE(arquivo.startsWith(Docs() + u'/')) << arquivo.toStdString();
        const QString texto = Ler(arquivo);
        // The saved element declares the namespace itself, since on its own in a file it no longer
        // inherits the one of the answer. Parsing it afterwards shows that dropping the ds prefix
        // left well-formed text.
        EXPECT_TRUE(texto.contains(QStringLiteral("<procEventoCTe versao=\"3.00\" xmlns=\"") +
                                   kNsCTe + QStringLiteral("\"><eventoCTe")));
        EXPECT_NE(ParseXml(texto), nullptr);
        EXPECT_FALSE(texto.contains(QStringLiteral("ds:")));
    }
    // One named after its Id; the other's name kept to the digits of its Id.
    const QString nomeCarta =
        QStringLiteral("110110") + chave + QStringLiteral("01-procEventoCTe.xml");
    // The name is 110110, the 44 digits of the key and the sequence 01. The slash in front makes
    // the filter match the whole file name and not the end of a longer one.
    EXPECT_EQ(eventos.filter(u'/' + nomeCarta).size(), 1);
    for (const QString &arquivo : eventos)
        EXPECT_TRUE(QFileInfo(arquivo).fileName().contains(
            QRegularExpression(QStringLiteral("^\\d+-procEventoCTe\\.xml$"))));

    // Not separated: nothing saved; off SalvarEvento: nothing either.
    QDir(Docs()).removeRecursively();
    // The folder was removed first, so a file found now would come from this query. SalvarEvento
    // is still on, which shows that SepararEventos off is enough to hold the files back.
    consulta.SepararEventos = false;
    consulta.Executar();
    EXPECT_TRUE(ArquivosEm(pasta.path(), QStringLiteral("*-procEventoCTe.xml")).isEmpty());

    // A document of the list: cteProc, then the CTeDFe with the document and the events.
    consulta.SepararEventos = true;
    Conhecimento &doc = Documento(chave, QStringLiteral("abc="));
    ASSERT_TRUE(consulta.Executar()) << consulta.MensagemServico.toStdString();
    EXPECT_TRUE(consulta.XmlCTeDFe.startsWith(QStringLiteral("<CTeDFe><procCTe versao=\"3.00\">")));
    EXPECT_TRUE(consulta.XmlCTeDFe.contains(
        QStringLiteral("</procCTe><procEventoCTe versao=\"3.00\"><procEventoCTe")));
    EXPECT_NE(ParseXml(consulta.XmlCTeDFe), nullptr);
    const QStringList dfe = ArquivosEm(Docs(), chave + QStringLiteral("-CTeDFe.xml"));
    ASSERT_EQ(dfe.size(), 1);
    // The combined file goes to the folder of the document it belongs to, so the two have to be
    // found side by side.
    EXPECT_EQ(QFileInfo(dfe.first()).path(), QFileInfo(doc.CalcularNomeArquivoCompleto()).path());
    EXPECT_EQ(ArquivosEm(pasta.path(), QStringLiteral("*-procEventoCTe.xml")).size(), 2);
    // Queried again: still one processed document.
    ASSERT_TRUE(consulta.Executar());
    // The document is already a cteProc at this point. Querying again has to renew it in place and
    // not wrap it a second time or add another protocol.
    EXPECT_EQ(doc.TextoXml().count(QStringLiteral("<cteProc")), 1);
    EXPECT_EQ(doc.TextoXml().count(QStringLiteral("<protCTe")), 1);
}

// The address follows the key (model and UF), the contingency authorities and the first
// document's environment.
TEST_F(ConsultaInutilizacaoCTe, EnderecoPelaChaveEContingencia)
{
    Enlatado([](const QString &) { return QString(); });
    // Has to come after Enlatado, which sets Params itself. Each section gets an address of its
    // own, so the recorded address tells which section was chosen.
    cte.Configuracoes().WebServices().Params = QStringList{
        QStringLiteral("[CTe_SP_H]"),
        QStringLiteral("CTeConsultaProtocolo_4.00=https://127.0.0.1:9/sp"),
        QStringLiteral("[CTe_SP_P]"),
        QStringLiteral("CTeConsultaProtocolo_4.00=https://127.0.0.1:9/sp-producao"),
        QStringLiteral("[CTe_MG_H]"),
        QStringLiteral("CTeConsultaProtocolo_4.00=https://127.0.0.1:9/mg"),
        QStringLiteral("[CTeOS_SP_H]"),
        QStringLiteral("CTeConsultaProtocolo_4.00=https://127.0.0.1:9/os"),
        QStringLiteral("[CTe_SVC-RS_H]"),
        QStringLiteral("CTeConsultaProtocolo_4.00=https://127.0.0.1:9/svc-rs"),
    };
    // Model 57 with state 35 leads to SP, state 31 to MG and model 67 to the CTeOS section. With
    // the SVC-RS emission form the contingency section wins over the state in the key, and a
    // document in production turns the H section into the P one.
    const struct
    {
        QString chave;
        TFisTipoEmissao forma;
        bool documentoEmProducao;
        const char *url;
    } casos[] = {
        {Chave(1), TFisTipoEmissao::teNormal, false, "https://127.0.0.1:9/sp"},
        {Chave(2, 57, 31), TFisTipoEmissao::teNormal, false, "https://127.0.0.1:9/mg"},
        {Chave(3, 67), TFisTipoEmissao::teNormal, false, "https://127.0.0.1:9/os"},
        {Chave(4), TFisTipoEmissao::teSVCRS, false, "https://127.0.0.1:9/svc-rs"},
        {Chave(5), TFisTipoEmissao::teNormal, true, "https://127.0.0.1:9/sp-producao"},
    };
    TCTeConsulta &consulta = cte.WebServices().Consulta();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.url);
        cte.Configuracoes().Geral().SetFormaEmissao(c.forma);
        cte.Conhecimentos().Clear();
        // The document has key 9 while the query is for key 5: the environment is taken from the
        // list even when the document is not the one asked for.
        if (c.documentoEmProducao)
            Documento(Chave(9), QStringLiteral("abc=")).CTe().ide.tpAmb =
                TFisTipoAmbiente::taProducao;
        consulta.SetChave(c.chave);
        consulta.Executar();
        ASSERT_FALSE(Urls.isEmpty());
        EXPECT_EQ(Urls.last(), QString::fromLatin1(c.url));
        // Address and request have to agree: tpAmb 1 goes out exactly in the case that uses the
        // production address.
        EXPECT_EQ(consulta.DadosMsg.contains(QStringLiteral("<tpAmb>1</tpAmb>")),
                  c.documentoEmProducao);
        // Emptied so that a case that sends nothing fails at the check above instead of passing on
        // the address of the case before.
        Urls.clear();
    }
}

// A save that fails makes the query false with its text, also when the log handler takes it.
TEST_F(ConsultaInutilizacaoCTe, ConsultaComFalhaAoSalvar)
{
    const QString chave = Chave(31);
    regras.Autorizadas.insert(chave, QStringLiteral("abc="));
    // A plain file with the folder's name makes creating the folder fail, without depending on
    // permissions.
    QFile bloqueio(Docs());
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly)); // a file where the folder should be
    bloqueio.close();
    Documento(chave, QStringLiteral("abc="));
    TCTeConsulta &consulta = cte.WebServices().Consulta();
    consulta.SetChave(chave);
    EXPECT_FALSE(consulta.Executar());
    EXPECT_FALSE(consulta.MensagemServico.isEmpty());
    EXPECT_NE(consulta.MensagemServico, QStringLiteral("Autorizado o uso do CT-e"));
    // The protocol is already there although the query is false: the answer was read before the
    // save was tried. A caller should therefore not take false to mean that the authority refused.
    EXPECT_EQ(consulta.Protocolo, QStringLiteral("135260000000001"));
}

TEST_F(ConsultaInutilizacaoCTe, Justificativa)
{
    TCTeInutilizacao &inu = cte.WebServices().Inutilizacao();
    // Exactly 15 characters once the blanks are trimmed, the shortest accepted text. "Catorze
    // letras" below has 14, and blanks alone count as empty and get a message of their own.
    inu.SetJustificativa(QStringLiteral("  Quinze letras..  "));
    EXPECT_EQ(inu.Justificativa(), QStringLiteral("Quinze letras.."));
    TratarLog = false;
    const struct
    {
        const char *texto, *erro;
    } casos[] = {
        {"Catorze letras", "A Justificativa para Inutilização de numeração do Conhecimento "
                           "Eletronico deve ter no minimo 15 caracteres"},
        {"   ", "Informar uma Justificativa para Inutilização de numeração do Conhecimento "
                "Eletronico"},
    };
    for (const auto &c : casos) {
        try {
            inu.SetJustificativa(QString::fromUtf8(c.texto));
            ADD_FAILURE();
        } catch (const EFisDFeException &e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.erro));
        }
        // A refused text leaves the earlier justification in force.
        EXPECT_EQ(inu.Justificativa(), QStringLiteral("Quinze letras.."));
    }
}

// Against the mock: 102 verified and kept in ProcInutCTe (the request inside still verifies);
// 682 keeps its file but is false; the reason's "&amp;" stays escaped in the file.
TEST_F(ConsultaInutilizacaoCTe, InutilizacaoContraOFisco)
{
    // The default layout of the component is refused by this service, so the older one has to be
    // chosen before Executar.
    cte.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    TCTeInutilizacao &inu = Faixa(QStringLiteral("Numeracao & faixa nao utilizada"));
    cte.Configuracoes().Geral().Salvar = true;
    // Status 0 leaves the mock to its usual answer, 102. For 682 the reason is put into the answer
    // as raw XML, hence the escaped form in the table, and the service's message is expected with
    // a plain "&".
    const struct
    {
        int status;
        const char *motivo;
        bool resultado;
    } casos[] = {{0, "", true}, {682, "Faixa ja inutilizada &amp; registrada", false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status);
        regras.StatusInutilizacao = c.status;
        regras.MotivoInutilizacao = QString::fromLatin1(c.motivo);
        EXPECT_EQ(inu.Executar(), c.resultado) << inu.MensagemServico.toStdString();
        EXPECT_TRUE(regras.ErroAssinatura.isEmpty()) << regras.ErroAssinatura.toStdString();
        // Checks the request as it arrived, independently of the component's own code, so a change
        // of even one character after signing would fail here.
        EXPECT_TRUE(XmlSecVerifica(regras.Pedidos.last(), QStringLiteral("infInut")));
        EXPECT_EQ(inu.ID, QStringLiteral("ID351234567800019557001000000010000000020"));
        EXPECT_TRUE(regras.Pedidos.last().contains(QStringLiteral("<ano>26</ano>")));
        EXPECT_TRUE(regras.Pedidos.last().contains(
            QStringLiteral("<xJust>Numeracao &amp; faixa nao utilizada</xJust>")));
        // The file name is the ID without its two letters, so voiding the same range again uses
        // the same name.
        EXPECT_TRUE(inu.ArquivoProcInut.endsWith(
            QStringLiteral("/351234567800019557001000000010000000020-procInutCTe.xml")))
            << inu.ArquivoProcInut.toStdString();
        ASSERT_TRUE(QFile::exists(inu.ArquivoProcInut));
        const QString arquivo = Ler(inu.ArquivoProcInut);
        EXPECT_EQ(arquivo, inu.XmlProcInut);
        EXPECT_TRUE(arquivo.startsWith(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutCTe versao=\"3.00\" "
                           "xmlns=\"http://www.portalfiscal.inf.br/cte\"><inutCTe")));
        // Request and answer are joined under one new root; a declaration carried over from either
        // part would make the file malformed.
        EXPECT_EQ(arquivo.count(QStringLiteral("<?xml")), 1);
        EXPECT_NE(ParseXml(arquivo), nullptr);
        QString relatorio;
        // Wrapping must not alter the signed request: the signature over infInut is verified again
        // from the saved file, with the request now inside another element.
        EXPECT_TRUE(XmlSecVerifica(arquivo, QStringLiteral("infInut"), &relatorio))
            << relatorio.toStdString();
        if (c.status == 682) {
            EXPECT_TRUE(arquivo.contains(QStringLiteral("ja inutilizada &amp; registrada")));
            EXPECT_EQ(inu.MensagemServico, QStringLiteral("Faixa ja inutilizada & registrada"));
        } else {
            EXPECT_EQ(inu.Protocolo, QStringLiteral("135260000000777"));
            // The log also receives other lines, so the answer's entry is picked out by its status
            // label and the latest one taken.
            const QString log = Log.filter(QStringLiteral("Status Código:")).last();
            EXPECT_TRUE(log.startsWith(QStringLiteral("Versão Layout: 3.00 \r\nAmbiente: 2 \r\n"
                                                      "Versão Aplicativo: SP-CTe-3 \r\n"
                                                      "Status Código: 102 \r\n")))
                << log.toStdString();
            EXPECT_TRUE(log.contains(QStringLiteral("UF: SP \r\nRecebimento: ")));
        }
        // Both cases write the same name. Without this the second existence check would pass on
        // the file of the first.
        QFile::remove(inu.ArquivoProcInut);
    }
    EXPECT_EQ(
        ArquivosEm(Docs(), QStringLiteral("351234567800019557001000000010000000020-ped-inu.xml"))
            .size(),
        1);
}

// A ProcInutCTe that cannot be saved: false with the failure, also when the log handler takes it.
TEST_F(ConsultaInutilizacaoCTe, InutilizacaoComFalhaAoSalvar)
{
    cte.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    QFile bloqueio(Docs());
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly)); // a file where the folder should be
    bloqueio.close();
    TCTeInutilizacao &inu = Faixa(QStringLiteral("Numeracao nao utilizada"));
    EXPECT_FALSE(inu.Executar());
    // The authority did accept the voiding; just the saving failed. False together with 102 means
    // that the range is voided and the file is missing, so a caller has to look at cStat before
    // trying again.
    EXPECT_EQ(inu.cStat, 102);
    EXPECT_FALSE(inu.MensagemServico.isEmpty());
    EXPECT_NE(inu.MensagemServico, inu.xMotivo);
}

// Refused before anything is sent: another model, and layout 4.00 (raised, or false when the
// log handler takes it).
TEST_F(ConsultaInutilizacaoCTe, InutilizacaoRecusada)
{
    TCTeInutilizacao &inu = Faixa(QStringLiteral("Numeracao nao utilizada"));
    inu.Modelo = 55;
    try {
        // Raises although TratarLog is true here: the model is refused before the step whose
        // failures are offered to the log handler.
        inu.Executar();
        ADD_FAILURE();
    } catch (const EFisCTeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Modelo Inválido: 55"));
    }
    inu.Modelo = 57;
    // No layout was set, so the component is at its default, 4.00, and model 57 now gets past the
    // model check to the refusal of the discontinued service.
    TratarLog = false;
    const QString descontinuado =
        QStringLiteral("A partir da versão 4.00 o serviço de Inutilizadação foi descontinuado.");
    try {
        inu.Executar();
        ADD_FAILURE();
    } catch (const EFisCTeException &e) {
        EXPECT_EQ(e.Message(), descontinuado);
    }
    TratarLog = true;
    EXPECT_FALSE(inu.Executar());
    EXPECT_TRUE(Log.join(u'\n').contains(descontinuado));

    // A request that cannot be signed is not sent, also when the log handler takes the failure.
    cte.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    // The certificate file does not exist, which makes signing fail with a request that is
    // otherwise valid.
    cte.Configuracoes().Certificados().SetArquivoPFX(pasta.filePath(QStringLiteral("nenhum.pfx")));
    EXPECT_FALSE(inu.Executar());
    EXPECT_EQ(inu.MensagemServico, QStringLiteral("Falha ao assinar Inutilização de numeração."));
    TratarLog = false;
    try {
        inu.Executar();
        ADD_FAILURE();
    } catch (const EFisDFeException &e) {
        // The service's message is the short text alone, while the exception adds a line break and
        // the cause after it, so just its start is compared.
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Falha ao assinar Inutilização de numeração.\r\n")))
            << e.Message().toStdString();
    }
    // Checked at the mock on two levels, the requests its rules took and the SOAP calls it
    // received, over all the refusals above.
    EXPECT_TRUE(regras.Pedidos.isEmpty());
    EXPECT_TRUE(fisco.RequisicoesSoap.isEmpty());
}

// The component -----------------------------------------------------------------------------------

TEST_F(ConsultaInutilizacaoCTe, EnviarRecusaListaVaziaOuGrandeDemaisSemAssinarNemEnviar)
{
    Enlatado([](const QString &) { return QString(); });
    const struct
    {
        int quantidade;
        bool sincrono;
        const char *erro;
    } casos[] = {
        {0, false, "ERRO: Nenhum CT-e adicionado ao Lote"},
        {51, false,
         "ERRO: Conjunto de CT-e transmitidos (máximo de 50 CT-e) excedido. "
         "Quantidade atual: 51"},
        {2, true,
         "ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade "
         "atual: 2"},
    };
    // The same three lots go through both ways of reporting: false with the text in the log, then
    // an exception with exactly that text.
    for (const bool tratar : {true, false}) {
        TratarLog = tratar;
        for (const auto &c : casos) {
            SCOPED_TRACE(c.erro);
            cte.Conhecimentos().Clear();
            // The documents are properly filled, so the size of the lot is what gets refused: 51
            // against the limit of 50, and 2 against the limit of 1 when sending synchronously.
            for (int i = 0; i < c.quantidade; ++i)
                PrepararCTeRodoviario400(cte.Conhecimentos().Add()->CTe());
            const QString erro = QString::fromUtf8(c.erro);
            if (tratar) {
                EXPECT_FALSE(cte.EnviarNumLote(1, true, c.sincrono));
                EXPECT_TRUE(Log.last().contains(erro)) << Log.last().toStdString();
            } else {
                try {
                    cte.EnviarNumLote(1, true, c.sincrono);
                    ADD_FAILURE();
                } catch (const EFisDFeException &e) {
                    EXPECT_EQ(e.Message(), erro);
                }
            }
            // The limit has to be applied before signing; a signed text here would mean that work
            // was done on a lot that could not go out.
            for (int i = 0; i < c.quantidade; ++i)
                EXPECT_TRUE(cte.Conhecimentos().Items(i)->TextoXmlAssinado().isEmpty());
        }
    }
    EXPECT_TRUE(Enviados.isEmpty());
}

// A road CT-e signed, validated and sent synchronously; the authorised document is printed only
// with a DACTE linked and printing asked.
TEST_F(ConsultaInutilizacaoCTe, EnviarAssinaValidaEnviaEImprimeOsAutorizados)
{
    Enlatado([this](const QString &) {
        // The reply is put together at the moment of sending, because key and digest do not exist
        // until the component has generated and signed the document. A reply with other values
        // would not match the document.
        Conhecimento &doc = *cte.Conhecimentos().Items(0);
        const QString digest = QRegularExpression(QStringLiteral("<DigestValue>([^<]+)<"))
                                   .match(doc.TextoXmlAssinado())
                                   .captured(1);
        return Envelope(
            QStringLiteral("cteRecepcaoResult"),
            QStringLiteral("<retCTe xmlns=\"%1\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                           "<verAplic>SP</verAplic><cStat>100</cStat><xMotivo>Processado"
                           "</xMotivo><protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
                           "<verAplic>SP</verAplic><chCTe>%2</chCTe><dhRecbto>2026-01-15T10:00:00"
                           "-03:00</dhRecbto><nProt>135260000000001</nProt><digVal>%3</digVal>"
                           "<cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt></protCTe>"
                           "</retCTe>")
                .arg(kNsCTe, doc.ChaveNumerica(), digest));
    });
    cte.Configuracoes().Arquivos().Salvar = false;
    TDACTeTeste dacte;
    const struct
    {
        bool vincular, imprimir;
        int impressos;
    } casos[] = {{false, true, 0}, {true, false, 0}, {true, true, 1}};
    for (const auto &c : casos) {
        // Gives 1, 10 or 11, the two flags as digits, to tell the cases apart in a failure
        // message.
        SCOPED_TRACE(c.vincular * 10 + c.imprimir);
        cte.SetDACTE(c.vincular ? &dacte : nullptr);
        dacte.Impressos.clear();
        cte.Conhecimentos().Clear();
        Conhecimento &doc = *cte.Conhecimentos().Add();
        PrepararCTeRodoviario400(doc.CTe());
        // The prepared document has an issuer of its own; it is replaced by the CNPJ of the
        // certificate that signs.
        doc.CTe().emit.CNPJCPF = QString::fromLatin1(TTestPki::Cnpj);
        EXPECT_TRUE(cte.EnviarNumLote(1, c.imprimir, true)) << Log.join(u'\n').toStdString();
        EXPECT_TRUE(doc.Confirmado());
        EXPECT_TRUE(doc.TextoXml().contains(QStringLiteral("<cteProc")));
        ASSERT_EQ(dacte.Impressos.size(), c.impressos);
        if (c.impressos) {
            // The printer has to receive the document held by the list itself, not a copy. The
            // comparison is of addresses and is made before the next case clears the list.
            EXPECT_EQ(dacte.Impressos.first(), &doc.CTe());
        }
    }
    // The printer is a local object and goes away at the end of this function, before the
    // fixture's component does, so the link is taken off first.
    cte.SetDACTE(nullptr);
}

TEST_F(ConsultaInutilizacaoCTe, ConsultarPorChaveEsvaziaALista)
{
    TratarLog = false;
    try {
        cte.Consultar();
        ADD_FAILURE();
    } catch (const EFisDFeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ERRO: Nenhum CT-e ou Chave Informada!"));
    }
    TratarLog = true;
    EXPECT_FALSE(cte.Consultar());

    const QString chave = Chave(41), outra = Chave(42);
    regras.Autorizadas.insert(chave, QStringLiteral("abc="));
    regras.Autorizadas.insert(outra, QStringLiteral("abc="));
    // A document with another key is put in the list to show what a query by key does to it: the
    // list is emptied and the query runs for the key given.
    Documento(outra, QStringLiteral("abc="));
    EXPECT_TRUE(cte.Consultar(QStringLiteral("CTe") + chave));
    EXPECT_EQ(cte.Conhecimentos().Count(), 0);
    EXPECT_EQ(cte.WebServices().Consulta().Chave(), chave);
    EXPECT_EQ(cte.WebServices().Consulta().cStat, 100);

    // Without a key: each document of the list, by its own key.
    Conhecimento &a = Documento(chave, QStringLiteral("abc="));
    Conhecimento &b = Documento(outra, QStringLiteral("abc="));
    EXPECT_TRUE(cte.Consultar(QString(), false));
    // One request by key came before, and the two documents add one each, in the order of the
    // list. The guard keeps the index below from running past the start.
    ASSERT_GE(regras.Pedidos.size(), 3);
    EXPECT_TRUE(regras.Pedidos.at(regras.Pedidos.size() - 2).contains(chave));
    EXPECT_TRUE(regras.Pedidos.last().contains(outra));
    EXPECT_TRUE(a.TextoXml().contains(QStringLiteral("<cteProc")));
    EXPECT_TRUE(b.TextoXml().contains(QStringLiteral("<cteProc")));
}
