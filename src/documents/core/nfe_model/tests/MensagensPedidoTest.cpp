/*
 * Checks the request messages sent to the tax services by comparing the generated XML as exact
 * text, so element order, omitted elements, zero padding and escaping all count. Most tests fill a
 * request object, call GerarXml and then validate the text against the schema, because a text can
 * match the expectation and still break the layout. Hostile characters are tried on separate
 * objects or after the schema check, since such values are not valid content. The voiding test
 * goes further and signs the message, then verifies the signature with an external program.
 */
#include "documents/core/FisDFeSSL.h"
#include "documents/core/nfe_model/AdmCSCNFCe.h"
#include "documents/core/nfe_model/ConsCad.h"
#include "documents/core/nfe_model/ConsReciDFe.h"
#include "documents/core/nfe_model/ConsSitNFe.h"
#include "documents/core/nfe_model/ConsStatServ.h"
#include "documents/core/nfe_model/DistDFeInt.h"
#include "documents/core/nfe_model/InutNFe.h"
#include "documents/core/nfe_model/tests/ConstantesNFeTeste.h"
#include "platform/files/XmlSchema.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The schema's complaints about the text; empty when valid.
QString ErrosSchema(const QString &xml, const char *schema)
{
    const QString pasta = PastaSchemasNFeTeste();
    // Registered on each call, ahead of the validation, so that no test depends on another having
    // run first.
    RegistrarPastaSchemas(pasta);
    return DescreverErrosSchema(ValidarXmlSchema(xml, pasta + u'/' + QLatin1String(schema)));
}

// The suffix is appended to the root name, so CTe gives consStatServCTe and an empty one gives
// consStatServ. The last constructor argument decides whether cUF is written.
TEST(MensagensPedido, StatusRequestsOfNFeAndCTe)
{
    TConsStatServ nfe(QStringLiteral("4.00"), AtributoNsNFe, QString(), true);
    nfe.tpAmb = TFisTipoAmbiente::taHomologacao;
    nfe.cUF = 35;
    EXPECT_EQ(nfe.GerarXml(), QStringLiteral("<consStatServ ") + AtributoNsNFe +
                                  QStringLiteral(" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                                                 "<xServ>STATUS</xServ></consStatServ>"));
    EXPECT_EQ(ErrosSchema(nfe.GerarXml(), "consStatServ_v4.00.xsd"), QString());

    TConsStatServ cte(QStringLiteral("4.00"), AtributoNsCTe, QStringLiteral("CTe"), false);
    cte.tpAmb = TFisTipoAmbiente::taProducao;
    // Set although the expected text has no cUF: the false passed to the constructor must suppress
    // it even when it has a value.
    cte.cUF = 35;
    EXPECT_EQ(cte.GerarXml(), QStringLiteral("<consStatServCTe ") + AtributoNsCTe +
                                  QStringLiteral(" versao=\"4.00\"><tpAmb>1</tpAmb>"
                                                 "<xServ>STATUS</xServ></consStatServCTe>"));
}

// Here GerarXml returns a success flag, and the text and alerts are read from Gerador. A number of
// 14 digits yields false and one alert, but the XML is still produced with the number as given, so
// callers must look at the result and not only at the text.
TEST(MensagensPedido, ReceiptRequestAlertsOnANumberThatIsNot15Digits)
{
    struct TCaso
    {
        QString sufixo, ns, versao, nRec, texto;
        // Expected result of GerarXml; it also fixes the number of alerts, 0 when true and 1 when
        // false.
        bool ok;
    } casos[] = {
        {QStringLiteral("NFe"), AtributoNsNFe, QStringLiteral("4.00"),
         QStringLiteral("351000000000001"),
         QStringLiteral("<consReciNFe ") + AtributoNsNFe +
             QStringLiteral(" versao=\"4.00\"><tpAmb>2</tpAmb><nRec>351000000000001</nRec>"
                            "</consReciNFe>"),
         true},
        {QStringLiteral("CTe"), AtributoNsCTe, QStringLiteral("3.00"),
         QStringLiteral("351000000000002"),
         QStringLiteral("<consReciCTe ") + AtributoNsCTe +
             QStringLiteral(" versao=\"3.00\"><tpAmb>2</tpAmb><nRec>351000000000002</nRec>"
                            "</consReciCTe>"),
         true},
        {QStringLiteral("NFe"), AtributoNsNFe, QStringLiteral("4.00"),
         QStringLiteral("35100000000001"),
         QStringLiteral("<consReciNFe ") + AtributoNsNFe +
             QStringLiteral(" versao=\"4.00\"><tpAmb>2</tpAmb><nRec>35100000000001</nRec>"
                            "</consReciNFe>"),
         false},
    };
    for (const TCaso &c : casos) {
        TConsReciDFe reci(c.versao, c.ns, c.sufixo);
        reci.tpAmb = TFisTipoAmbiente::taHomologacao;
        reci.nRec = c.nRec;
        EXPECT_EQ(reci.GerarXml(), c.ok) << c.nRec.toStdString();
        EXPECT_EQ(reci.Gerador.ArquivoFormatoXML, c.texto);
        EXPECT_EQ(reci.Gerador.ListaDeAlertas.size(), c.ok ? 0 : 1);
        if (!c.ok) {
            // value(0) returns an empty string when the list is empty, so a missing alert fails
            // the expectation instead of reading out of range. BP04 ties the alert to the receipt
            // number field.
            EXPECT_TRUE(reci.Gerador.ListaDeAlertas.value(0).contains(QLatin1String("BP04")))
                << reci.Gerador.ListaDeAlertas.join(u'|').toStdString();
        }
    }
    // A new object for the schema check, since only a valid number in the NFe layout can pass
    // consReciNFe.
    TConsReciDFe reci(QStringLiteral("4.00"), AtributoNsNFe, QStringLiteral("NFe"));
    reci.tpAmb = TFisTipoAmbiente::taHomologacao;
    reci.nRec = QStringLiteral("351000000000001");
    ASSERT_TRUE(reci.GerarXml());
    EXPECT_EQ(ErrosSchema(reci.Gerador.ArquivoFormatoXML, "consReciNFe_v4.00.xsd"), QString());
}

TEST(MensagensPedido, SituationRequestEscapesTheKey)
{
    TConsSitNFe sit;
    sit.tpAmb = TFisTipoAmbiente::taHomologacao;
    sit.versao = QStringLiteral("4.00");
    sit.chNFe = ChaveNFeTeste;
    EXPECT_EQ(sit.GerarXml(), QStringLiteral("<consSitNFe ") + AtributoNsNFe +
                                  QStringLiteral(" versao=\"4.00\"><tpAmb>2</tpAmb>"
                                                 "<xServ>CONSULTAR</xServ><chNFe>") +
                                  ChaveNFeTeste + QStringLiteral("</chNFe></consSitNFe>"));
    // Has to run while chNFe still holds the valid key, which is replaced just below.
    EXPECT_EQ(ErrosSchema(sit.GerarXml(), "consSitNFe_v4.00.xsd"), QString());
    // The value tries to close its element and open another. Escaped, it stays plain content: each
    // angle bracket and the ampersand turn into entities.
    sit.chNFe = QStringLiteral("35</chNFe><x>&");
    EXPECT_TRUE(
        sit.GerarXml().contains(QLatin1String("<chNFe>35&lt;/chNFe&gt;&lt;x&gt;&amp;</chNFe>")));
}

TEST(MensagensPedido, VoidingRequestIdYearAndSignedForms)
{
    // The signature check needs the xmlsec1 program. ASSERT ends the test at once with a clear
    // cause when it is not installed, rather than failing later in each case.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty());
    // One signer serves both cases; the libraries are chosen before the certificate and its
    // password are given.
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetArquivoPFX(PkiTeste().Pfx);
    ssl.SetSenha(QString::fromLatin1(TTestPki::Senha));

    // The document decides between the elements CNPJ and CPF, and the Id reserves 14 digits for
    // either. For 12345678909 the Id holds 00012345678909, while the CPF element keeps the 11
    // digits.
    struct TCaso
    {
        int cUF;
        // The Id is ID, state, two-digit year, document, model, series in 3 digits and both
        // numbers in 9 digits: 2 + 2 + 2 + 14 + 2 + 3 + 9 + 9 = 43 characters. For the first case
        // that is ID, 35, 24, 12345678000195, 55, 001, 000000010 and 000000020.
        QString documento, id, elemento;
        const char *schema;
    } casos[] = {
        {35, QStringLiteral("12.345.678/0001-95"),
         QStringLiteral("ID35241234567800019555001000000010000000020"),
         QStringLiteral("<CNPJ>12345678000195</CNPJ>"), "inutNFe_v4.00.xsd"},
        {51, QStringLiteral("123.456.789-09"),
         QStringLiteral("ID51240001234567890955001000000010000000020"),
         QStringLiteral("<CPF>12345678909</CPF>"), "MT_inutNFe_v4.00.xsd"},
    };
    for (const TCaso &c : casos) {
        TinutNFe inut;
        inut.tpAmb = TFisTipoAmbiente::taHomologacao;
        inut.cUF = c.cUF;
        // Given with four digits; GerarXml reduces it to 24 and stores that in the object.
        inut.ano = 2024;
        inut.CNPJ = c.documento;
        inut.mod = 55;
        inut.serie = 1;
        inut.nNFIni = 10;
        inut.nNFFin = 20;
        inut.versao = QStringLiteral("4.00");
        inut.xJust = QStringLiteral("Numeracao pulada por falha no sistema");
        // Id and ano are checked only after this call, because it computes the one and rewrites
        // the other.
        const QString xml = inut.GerarXml();
        EXPECT_EQ(inut.Id, c.id);
        EXPECT_EQ(inut.Id.size(), 43);
        EXPECT_EQ(inut.ano, 24);
        // The call to arg binds tighter than the plus, so the state is inserted only into the
        // literal that holds %1.
        EXPECT_EQ(xml, QStringLiteral("<inutNFe ") + AtributoNsNFe +
                           QStringLiteral(" versao=\"4.00\"><infInut Id=\"") + c.id +
                           QStringLiteral("\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>%1"
                                          "</cUF><ano>24</ano>")
                               .arg(c.cUF) +
                           c.elemento +
                           QStringLiteral("<mod>55</mod><serie>1</serie><nNFIni>10</nNFIni>"
                                          "<nNFFin>20</nNFFin><xJust>Numeracao pulada por falha "
                                          "no sistema</xJust></infInut></inutNFe>"));
        // A second call keeps the two-digit year.
        EXPECT_EQ(inut.GerarXml(), xml);

        // The schema is applied to the signed text, so the place of the signature is validated
        // along with the fields.
        const QString assinado =
            ssl.AssinarXml(xml, QStringLiteral("inutNFe"), QStringLiteral("infInut"));
        EXPECT_EQ(ErrosSchema(assinado, c.schema), QString()) << c.schema;
        QString saida;
        // Verifies the result with a program other than the signer, so an error shared by signing
        // and checking code cannot hide. Its output is shown when the check fails.
        EXPECT_TRUE(XmlSecVerifica(assinado, QStringLiteral("infInut"), &saida))
            << saida.toStdString();
    }

    TinutNFe inut;
    // No other field is needed, because only the escaped fragment is looked for; quotation marks
    // are expected as entities too.
    inut.xJust = QStringLiteral("Falha <grave> & \"imprevista\"");
    EXPECT_TRUE(inut.GerarXml().contains(
        QLatin1String("<xJust>Falha &lt;grave&gt; &amp; &quot;imprevista&quot;</xJust>")));
}

// The first filled field wins, in the order IE, CNPJ, CPF, and the others are left out. Each row
// clears one more field, so the next in line has to appear. With none filled, an empty CPF element
// is still written.
TEST(MensagensPedido, RegisterQuerySendsOneIdentifierInPrecedence)
{
    struct TCaso
    {
        QString ie, cnpj, cpf, identificador;
    } casos[] = {
        {QStringLiteral("110042490114"), QStringLiteral("12345678000195"),
         QStringLiteral("12345678909"), QStringLiteral("<IE>110042490114</IE>")},
        {QString(), QStringLiteral("12345678000195"), QStringLiteral("12345678909"),
         QStringLiteral("<CNPJ>12345678000195</CNPJ>")},
        {QString(), QString(), QStringLiteral("12345678909"),
         QStringLiteral("<CPF>12345678909</CPF>")},
        {QString(), QString(), QString(), QStringLiteral("<CPF></CPF>")},
    };
    for (const TCaso &c : casos) {
        TConsCad cad;
        cad.UF = QStringLiteral("SP");
        cad.IE = c.ie;
        cad.CNPJ = c.cnpj;
        cad.CPF = c.cpf;
        cad.Versao = QStringLiteral("2.00");
        const QString xml = cad.GerarXml();
        EXPECT_EQ(xml, QStringLiteral("<ConsCad ") + AtributoNsNFe +
                           QStringLiteral(" versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ>"
                                          "<UF>SP</UF>") +
                           c.identificador + QStringLiteral("</infCons></ConsCad>"));
        // Only the last row has no CPF. Its empty identifier is checked as text but not against
        // the schema, which the other rows have to satisfy.
        if (!c.cpf.isEmpty()) {
            EXPECT_EQ(ErrosSchema(xml, "consCad_v2.00.xsd"), QString()) << xml.toStdString();
        }
    }
    TConsCad cad;
    cad.UF = QStringLiteral("S<P");
    // State and registration are copied as text, so both must be escaped.
    cad.IE = QStringLiteral("1&2");
    EXPECT_TRUE(cad.GerarXml().contains(QLatin1String("<UF>S&lt;P</UF><IE>1&amp;2</IE>")));
}

// All rows set the same idCsc and codigoCsc, which proves that the operation alone decides whether
// dadosCsc is written: indOp1 and indOp2 omit it and indOp3 includes it. There the id 2 is padded
// to 000002 and the code is escaped.
TEST(MensagensPedido, CscRequestCarriesTheCodeOnlyToRevokeIt)
{
    // The %1 is replaced by each row with its operation number before the rest of the text is
    // added.
    const QString inicio = QStringLiteral("<admCscNFCe ") + AtributoNsNFe +
                           QStringLiteral(" versao=\"1.00\"><tpAmb>2</tpAmb><indOp>%1</indOp>"
                                          "<raizCNPJ>12345678</raizCNPJ>");
    struct TCaso
    {
        TindOp indOp;
        QString texto;
    } casos[] = {
        {TindOp::indOp1, inicio.arg(1) + QStringLiteral("</admCscNFCe>")},
        {TindOp::indOp2, inicio.arg(2) + QStringLiteral("</admCscNFCe>")},
        {TindOp::indOp3, inicio.arg(3) + QStringLiteral("<dadosCsc><idCsc>000002</idCsc>"
                                                        "<codigoCsc>A&amp;B&lt;C</codigoCsc>"
                                                        "</dadosCsc></admCscNFCe>")},
    };
    for (const TCaso &c : casos) {
        TAdmCSCNFCe csc;
        csc.versao = QStringLiteral("1.00");
        csc.tpAmb = TFisTipoAmbiente::taHomologacao;
        csc.indOp = c.indOp;
        csc.raizCNPJ = QStringLiteral("12345678");
        csc.idCsc = 2;
        csc.codigoCsc = QStringLiteral("A&B<C");
        EXPECT_EQ(csc.GerarXml(), c.texto);
    }
}

// Chooses one of three queries. A key gives the query by key even when ultNSU holds 7; an NSU
// gives consNSU even when ultNSU holds 50; with neither, distNSU is written. Numbers are padded to
// 15 digits, so 123 becomes 000000000000123, and an empty or non-numeric ultNSU counts as zero.
TEST(MensagensPedido, DistributionRequestNsuDocumentAndKey)
{
    const QString abre = QStringLiteral("<distDFeInt ") + AtributoNsNFe +
                         QStringLiteral(" versao=\"1.01\"><tpAmb>2</tpAmb>");
    struct TCaso
    {
        const char *nome;
        // The document is reduced to digits, then padded to its full length in the XML: 345678909
        // is sent as CPF 00345678909 and 2345678000195 as CNPJ 02345678000195. The NSU 3000000000
        // exceeds the signed 32-bit maximum of 2147483647, so a conversion through int would lose
        // it.
        QString cnpjcpf, ultNSU, nsu, chave;
        // Zero means not informed, and the cUFAutor element is then omitted.
        int cUFAutor;
        // guardado is what CNPJCPF holds afterwards: stripped of punctuation and spaces but
        // without the zero padding, which exists only in the XML.
        QString texto, guardado;
    } casos[] = {
        {"NSU antes do ultimo", QStringLiteral("12.345.678/0001-95"), QStringLiteral("50"),
         QStringLiteral("123"), QString(), 35,
         abre + QStringLiteral("<cUFAutor>35</cUFAutor><CNPJ>12345678000195</CNPJ><consNSU><NSU>"
                               "000000000000123</NSU></consNSU></distDFeInt>"),
         QStringLiteral("12345678000195")},
        {"ultimo vazio", QStringLiteral(" 123.456.789-09 "), QString(), QString(), QString(), 0,
         abre + QStringLiteral("<CPF>12345678909</CPF><distNSU><ultNSU>000000000000000</ultNSU>"
                               "</distNSU></distDFeInt>"),
         QStringLiteral("12345678909")},
        {"NSU acima de 32 bits", QStringLiteral("12345678000195"), QString(),
         QStringLiteral("3000000000"), QString(), 0,
         abre + QStringLiteral("<CNPJ>12345678000195</CNPJ><consNSU><NSU>000003000000000</NSU>"
                               "</consNSU></distDFeInt>"),
         QStringLiteral("12345678000195")},
        {"ultimo nao numerico", QStringLiteral("345678909"), QStringLiteral("abc"), QString(),
         QString(), 0,
         abre + QStringLiteral("<CPF>00345678909</CPF><distNSU><ultNSU>000000000000000</ultNSU>"
                               "</distNSU></distDFeInt>"),
         QStringLiteral("345678909")},
        {"chave", QStringLiteral("2345678000195"), QStringLiteral("7"), QString(), ChaveNFeTeste,
         35,
         abre +
             QStringLiteral("<cUFAutor>35</cUFAutor><CNPJ>02345678000195</CNPJ><consChNFe>"
                            "<chNFe>") +
             ChaveNFeTeste + QStringLiteral("</chNFe></consChNFe></distDFeInt>"),
         QStringLiteral("2345678000195")},
    };
    for (const TCaso &c : casos) {
        // The empty third argument means no enclosing element; the next two name the group and the
        // element of the query by key, and the last one allows cUFAutor to be written.
        TDistDFeInt dist(QStringLiteral("1.01"), AtributoNsNFe, QString(),
                         QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
        dist.tpAmb = TFisTipoAmbiente::taHomologacao;
        dist.cUFAutor = c.cUFAutor;
        dist.CNPJCPF = c.cnpjcpf;
        dist.ultNSU = c.ultNSU;
        dist.NSU = c.nsu;
        dist.chDFe = c.chave;
        const QString xml = dist.GerarXml();
        EXPECT_EQ(xml, c.texto) << c.nome;
        // Read after GerarXml, so a change that stored the padded document in the object would
        // show here.
        EXPECT_EQ(dist.CNPJCPF, c.guardado) << c.nome;
        EXPECT_EQ(ErrosSchema(xml, "distDFeInt_v1.01.xsd"), QString()) << c.nome;
    }

    // The CTe form wraps the message in cteDadosMsg, uses its own names for the key query and,
    // through the final false, leaves out cUFAutor although it is 35. tpAmb is not set, so the
    // expected 1 also fixes production as the default environment.
    TDistDFeInt cte(QStringLiteral("1.00"), AtributoNsCTe, QStringLiteral("cteDadosMsg"),
                    QStringLiteral("consChCTe"), QStringLiteral("chCTe"), false);
    cte.cUFAutor = 35;
    cte.CNPJCPF = QStringLiteral("12345678000195");
    // Too short for a real key; it serves only to show that the content is escaped, so this
    // message is not validated against a schema.
    cte.chDFe = QStringLiteral("35<&");
    EXPECT_EQ(cte.GerarXml(), QStringLiteral("<cteDadosMsg><distDFeInt ") + AtributoNsCTe +
                                  QStringLiteral(" versao=\"1.00\"><tpAmb>1</tpAmb><CNPJ>"
                                                 "12345678000195</CNPJ><consChCTe><chCTe>35&lt;"
                                                 "&amp;</chCTe></consChCTe></distDFeInt>"
                                                 "</cteDadosMsg>"));
}

} // namespace
