/*
 * Builds distribution replies in memory and checks what TRetDistDFeInt reads from them and which
 * file name it gives each document. A document's text is compressed with gzip, encoded in base64,
 * wrapped in a docZip element and placed in a full reply, which goes into XmlRetorno before LerXml
 * is called. The fixture supplies the configured owner and a temporary folder, from which the
 * expected paths are computed. The tests cover four document kinds in one reply, replies whose
 * second document cannot be read, and names made from values that contain path characters.
 */
#include "documents/core/nfe_model/DistDFeInt.h"
#include "documents/core/FisDFe.h"
#include "documents/core/nfe_model/tests/ConstantesNFeTeste.h"
#include "platform/files/Compactacao.h"
#include "testsupport/RelogioCpu.h"
#include "testsupport/TaxAuthorityMock.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// There is no line break at the end, because the tests expect the root element to follow the
// declaration directly in the XML of a document.
const QString Declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Takes bytes that are already compressed, or deliberately damaged, and only encodes them. The
// reading tests use this overload to send content that the text overload could not produce.
QString DocZip(qint64 nsu, const QString &schema, const QByteArray &zip)
{
    // The number is padded to 15 digits, so 1 becomes 000000000000001. Schema and content are then
    // filled in by a single two-argument call, which does not search the inserted text for further
    // place markers.
    return QStringLiteral("<docZip NSU=\"%1\" schema=\"%2\">%3</docZip>")
        .arg(nsu, 15, 10, QLatin1Char('0'))
        .arg(schema, QString::fromLatin1(zip.toBase64()));
}

// Compresses the UTF-8 text and hands the bytes to the overload above. The type of the third
// argument decides which one runs: a QString is compressed here, a QByteArray is taken as it is.
QString DocZip(qint64 nsu, const QString &schema, const QString &xml)
{
    return DocZip(nsu, schema, CompactarGzip(xml.toUtf8()));
}

// The header values are fixed and do not follow the documents passed in: ultNSU ends in 4 and
// maxNSU in 9 even when the batch holds fewer documents. Tests can therefore check cStat 138
// whatever happens to the batch.
QString Resposta(const QString &documentos)
{
    return QStringLiteral("<retDistDFeInt %1 versao=\"1.01\"><tpAmb>2</tpAmb>"
                          "<verAplic>1.7.6</verAplic><cStat>138</cStat>"
                          "<xMotivo>Documento localizado</xMotivo>"
                          "<dhResp>2024-12-12T10:00:00-03:00</dhResp>"
                          "<ultNSU>000000000000004</ultNSU><maxNSU>000000000000009</maxNSU>"
                          "<loteDistDFeInt>%2</loteDistDFeInt></retDistDFeInt>")
        .arg(AtributoNsNFe, documentos);
}

// The key fills both the Id attribute and chNFe, since %2 occurs twice. The text has no XML
// declaration and its issuer name is escaped, so a test can see the declaration being added and
// the name coming back with a plain ampersand.
QString ProcNFe(const QString &chave, int cStat)
{
    return QStringLiteral("<nfeProc %1 versao=\"4.00\"><NFe><infNFe Id=\"NFe%2\" versao=\"4.00\">"
                          "<ide><tpNF>0</tpNF><dhEmi>2024-12-10T09:00:00-03:00</dhEmi></ide>"
                          "<emit><CNPJ>12345678000195</CNPJ><xNome>EMITENTE &amp; CIA</xNome>"
                          "<IE>111222333444</IE></emit><total><ICMSTot><vNF>99.90</vNF>"
                          "</ICMSTot></total></infNFe></NFe><protNFe versao=\"4.00\"><infProt>"
                          "<chNFe>%2</chNFe><dhRecbto>2024-12-10T09:01:00-03:00</dhRecbto>"
                          "<nProt>135240000000123</nProt><digVal>ZGlnZXN0</digVal>"
                          "<cStat>%3</cStat></infProt></protNFe></nfeProc>")
        .arg(AtributoNsNFe, chave)
        .arg(cStat);
}

class DistDFeInt : public ::testing::Test
{
protected:
    // Runs before each test, so every test gets its own folder and configuration. Paths must be
    // set here, before LerXml, because the file names are worked out during the reading.
    void SetUp() override
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        TArquivosConf &arquivos = dfe.Configuracoes().ArquivosConf();
        arquivos.DownloadDFe.PathDownload = pasta.filePath(QStringLiteral("Down"));
        // Adds the issuer's number as a folder level, which is why the first test expects paths
        // under Down/12345678000195/.
        arquivos.SepararPorCNPJ = true;
    }
    TArquivosConf &Arquivos() { return dfe.Configuracoes().ArquivosConf(); }

    // Declared before dfe so that it is destroyed after it: the folder still exists while the
    // owner is being torn down.
    QTemporaryDir pasta;
    TFisDFe dfe;
};

TEST_F(DistDFeInt, FourKindsOfDocumentReadAndNamedInTheirFolders)
{
    TRetDistDFeInt ret(&dfe, QStringLiteral("NFe"));
    // The four documents share one key, so only the prefix and suffix of the names keep their
    // files apart. Their order matters, as the items are later fetched by index 0 to 3.
    ret.XmlRetorno = Resposta(
        DocZip(1, QStringLiteral("resNFe_v1.01.xsd"),
               TFiscoConsultasMock::ResNFe(ChaveNFeTeste, QStringLiteral("12345678000195"),
                                           QStringLiteral("EMITENTE & CIA"), 3)) +
        DocZip(2, QStringLiteral("procNFe_v4.00.xsd"), ProcNFe(ChaveNFeTeste, 101)) +
        DocZip(3, QStringLiteral("resEvento_v1.01.xsd"),
               TFiscoConsultasMock::ResEvento(ChaveNFeTeste, QStringLiteral("110111"), 1)) +
        DocZip(4, QStringLiteral("procEventoNFe_v1.00.xsd"),
               TFiscoConsultasMock::ProcEventoNFe(ChaveNFeTeste, QStringLiteral("110111"), 1,
                                                  QStringLiteral("135240000000123"))));
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("1.01"));
    EXPECT_EQ(ret.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(ret.cStat, 138);
    // The expected value is the clock time written in the reply, 10:00, with no conversion from
    // the -03:00 offset.
    EXPECT_EQ(ret.dhResp, QDateTime(QDate(2024, 12, 12), QTime(10, 0)));
    EXPECT_EQ(ret.ultNSU, QStringLiteral("000000000000004"));
    EXPECT_EQ(ret.maxNSU, QStringLiteral("000000000000009"));
    // An assertion that stops the test, because the lines below dereference the items by index.
    ASSERT_EQ(ret.docZip.Count(), 4);

    const TdocZipCollectionItem &res = *ret.docZip.GetItem(0);
    EXPECT_EQ(res.NSU, QStringLiteral("000000000000001"));
    EXPECT_EQ(res.schema, TSchemaDFe::schresNFe);
    EXPECT_TRUE(res.XML.startsWith(Declaracao + QStringLiteral("<resNFe")));
    EXPECT_EQ(res.resDFe.chDFe, ChaveNFeTeste);
    EXPECT_EQ(res.resDFe.CNPJCPF, QStringLiteral("12345678000195"));
    EXPECT_EQ(res.resDFe.xNome, QStringLiteral("EMITENTE & CIA"));
    EXPECT_EQ(res.resDFe.IE, QStringLiteral("111222333444"));
    EXPECT_EQ(res.resDFe.dhEmi, QDateTime(QDate(2024, 12, 10), QTime(9, 0)));
    EXPECT_EQ(res.resDFe.tpNF, TtpNF::tpNFSaida);
    EXPECT_EQ(res.resDFe.vNF, Currency(1234.56));
    EXPECT_EQ(res.resDFe.nProt, QStringLiteral("135240000000777"));
    // Comes from the last argument given to ResNFe above, 3.
    EXPECT_EQ(res.resDFe.cSitDFe, TcSitNFe::cSitNFe3);
    // The expected folder is computed from the fields just read, so a wrong field must be caught
    // by the checks before this one. The folder text already ends with its separator, hence the
    // key is appended directly.
    EXPECT_EQ(res.NomeArq, Arquivos().ObterPathDownload(res.resDFe.xNome, res.resDFe.CNPJCPF,
                                                        res.resDFe.IE, res.resDFe.dhEmi) +
                               ChaveNFeTeste + QStringLiteral("-resNFe.xml"));
    // Pins the start of the path to a literal, independently of the path function used on the line
    // above.
    EXPECT_TRUE(res.NomeArq.startsWith(pasta.filePath(QStringLiteral("Down/12345678000195/"))));

    const TdocZipCollectionItem &proc = *ret.docZip.GetItem(1);
    EXPECT_EQ(proc.schema, TSchemaDFe::schprocNFe);
    EXPECT_TRUE(proc.XML.startsWith(Declaracao + QStringLiteral("<nfeProc")));
    EXPECT_EQ(proc.resDFe.chDFe, ChaveNFeTeste);
    // tpNF 0 in the document gives tpNFEntrada, while the summary before it gave tpNFSaida.
    EXPECT_EQ(proc.resDFe.tpNF, TtpNF::tpNFEntrada);
    EXPECT_EQ(proc.resDFe.xNome, QStringLiteral("EMITENTE & CIA"));
    EXPECT_EQ(proc.resDFe.vNF, Currency(99.9));
    EXPECT_EQ(proc.resDFe.digVal, QStringLiteral("ZGlnZXN0"));
    EXPECT_EQ(proc.resDFe.nProt, QStringLiteral("135240000000123"));
    // The full document has no situation field of its own: the value follows from cStat 101 in its
    // protocol, and matches what the summary gave for situation 3.
    EXPECT_EQ(proc.resDFe.cSitDFe, TcSitNFe::cSitNFe3);
    EXPECT_EQ(proc.NomeArq, Arquivos().ObterPathDownload(proc.resDFe.xNome, proc.resDFe.CNPJCPF,
                                                         proc.resDFe.IE, proc.resDFe.dhEmi) +
                                ChaveNFeTeste + QStringLiteral("-nfe.xml"));

    const TdocZipCollectionItem &resEv = *ret.docZip.GetItem(2);
    EXPECT_EQ(resEv.schema, TSchemaDFe::schresEvento);
    EXPECT_EQ(resEv.resEvento.tpEvento, TTipoEventoDFe::tevCancelamento);
    EXPECT_EQ(resEv.resEvento.chDFe, ChaveNFeTeste);
    EXPECT_EQ(resEv.resEvento.cOrgao, 35);
    EXPECT_EQ(resEv.resEvento.nSeqEvento, 1);
    EXPECT_EQ(resEv.resEvento.nProt, QStringLiteral("135240000000888"));
    // An event gives no name or state registration for the path, so the second and fourth
    // arguments are empty.
    const QString pastaEvento = Arquivos().ObterPathDownloadEvento(
        resEv.resEvento.tpEvento, QString(), resEv.resEvento.CNPJCPF, QString(),
        resEv.resEvento.dhEvento);
    // The name joins the event type, the key and the sequence padded to two digits: 110111, the 44
    // digits of the key, then 01.
    EXPECT_EQ(resEv.NomeArq, pastaEvento + QStringLiteral("110111") + ChaveNFeTeste +
                                 QStringLiteral("01-resEventoNFe.xml"));

    const TdocZipCollectionItem &ev = *ret.docZip.GetItem(3);
    EXPECT_EQ(ev.schema, TSchemaDFe::schprocEventoNFe);
    EXPECT_TRUE(ev.XML.startsWith(Declaracao + QStringLiteral("<procEventoNFe")));
    EXPECT_EQ(ev.procEvento.Id, QStringLiteral("ID110111") + ChaveNFeTeste + QStringLiteral("01"));
    EXPECT_EQ(ev.procEvento.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(ev.procEvento.chDFe, ChaveNFeTeste);
    EXPECT_EQ(ev.procEvento.tpEvento, TTipoEventoDFe::tevCancelamento);
    EXPECT_EQ(ev.procEvento.nSeqEvento, 1);
    EXPECT_EQ(ev.procEvento.verEvento, QStringLiteral("1.00"));
    EXPECT_EQ(ev.procEvento.detEvento.versao, QStringLiteral("1.00"));
    // This is the protocol passed to the mock, ending in 123. The one in RetInfEvento below ends
    // in 901 and belongs to the event's own result, so the two must not be mixed up.
    EXPECT_EQ(ev.procEvento.detEvento.nProt, QStringLiteral("135240000000123"));
    EXPECT_EQ(ev.procEvento.detEvento.xJust, QStringLiteral("Pedido cancelado pelo cliente"));
    EXPECT_EQ(ev.procEvento.RetInfEvento.cStat, 135);
    EXPECT_EQ(ev.procEvento.RetInfEvento.tpEvento, TTipoEventoDFe::tevCancelamento);
    EXPECT_EQ(ev.procEvento.RetInfEvento.nProt, QStringLiteral("135240000000901"));
    EXPECT_EQ(ev.NomeArq, Arquivos().ObterPathDownloadEvento(ev.procEvento.tpEvento, QString(),
                                                             ev.procEvento.CNPJCPF, QString(),
                                                             ev.procEvento.dhEvento) +
                              QStringLiteral("110111") + ChaveNFeTeste +
                              QStringLiteral("01-procEventoNFe.xml"));

    // Without an owner there is no folder.
    TRetDistDFeInt semDono(nullptr, QStringLiteral("NFe"));
    // The same reply is read again, so the missing folder can come only from the null owner.
    semDono.XmlRetorno = ret.XmlRetorno;
    ASSERT_TRUE(semDono.LerXml());
    EXPECT_EQ(semDono.docZip.GetItem(0)->NomeArq, ChaveNFeTeste + QStringLiteral("-resNFe.xml"));
}

TEST_F(DistDFeInt, AFailingDocumentEndsTheReadingAndKeepsTheOnesBefore)
{
    QTemporaryDir segredo;
    const QString arquivoSecreto = segredo.filePath(QStringLiteral("segredo.txt"));
    {
        // The inner block closes the file and so flushes its text before any document refers to
        // it. The file has to exist with content, so that the refusal is not due to a missing
        // target.
        QFile f(arquivoSecreto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SEGREDO");
    }
    const QString bom =
        DocZip(1, QStringLiteral("resNFe_v1.01.xsd"),
               TFiscoConsultasMock::ResNFe(ChaveNFeTeste, QStringLiteral("12345678000195"),
                                           QStringLiteral("EMITENTE"), 1));
    QByteArray cortado = CompactarGzip(ProcNFe(ChaveNFeTeste, 100).toUtf8());
    // A gzip stream ends with 8 bytes of checksum and length. Removing 12 takes those and the last
    // 4 bytes of compressed data.
    cortado.chop(12);
    // Each case is a second document that must make the reading fail. In the DOCTYPE case the mock
    // escapes the ampersand, so the replace restores a real entity reference. The expanding case
    // packs 67,108,864 spaces into a small stream.
    struct TCaso
    {
        const char *nome;
        QString documento;
    } casos[] = {
        {"esquema desconhecido",
         DocZip(2, QStringLiteral("resXYZ_v1.00.xsd"), ProcNFe(ChaveNFeTeste, 100))},
        {"base64 invalido", QStringLiteral("<docZip NSU=\"000000000000002\" "
                                           "schema=\"procNFe_v4.00.xsd\">H4sI@@@@</docZip>")},
        {"gzip cortado", DocZip(2, QStringLiteral("procNFe_v4.00.xsd"), cortado)},
        {"gzip que expande alem do limite",
         DocZip(2, QStringLiteral("procNFe_v4.00.xsd"),
                CompactarGzip(QByteArray(64 * 1024 * 1024, ' ')))},
        {"DOCTYPE com entidade externa",
         DocZip(2, QStringLiteral("resNFe_v1.01.xsd"),
                QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE resNFe [<!ENTITY x SYSTEM "
                               "\"file://%1\">]>")
                        .arg(arquivoSecreto) +
                    TFiscoConsultasMock::ResNFe(ChaveNFeTeste, QStringLiteral("12345678000195"),
                                                QStringLiteral("&x;"), 1)
                        .replace(QStringLiteral("&amp;x;"), QStringLiteral("&x;")))},
        {"chave sem digitos", DocZip(2, QStringLiteral("resNFe_v1.01.xsd"),
                                     TFiscoConsultasMock::ResNFe(QStringLiteral("../../x"),
                                                                 QStringLiteral("12345678000195"),
                                                                 QStringLiteral("EMITENTE"), 1))},
        {"documento que nao e XML",
         DocZip(2, QStringLiteral("procNFe_v4.00.xsd"), QStringLiteral("isto nao e xml"))},
    };
    for (const TCaso &c : casos) {
        TRetDistDFeInt ret(&dfe, QStringLiteral("NFe"));
        // A readable document stands on both sides of the failing one. A count of 1 then shows
        // that the first was kept and that the third was not reached; skipping the bad one would
        // give 2.
        ret.XmlRetorno = Resposta(bom + c.documento + bom);
        TRelogioCpu relogio;
        EXPECT_FALSE(ret.LerXml()) << c.nome;
        // Bounds the cost of refusing, which matters above all for the stream that expands to 64
        // MiB.
        EXPECT_LT(relogio.Elapsed(), 1000) << c.nome;
        EXPECT_EQ(ret.cStat, 138) << c.nome;
        ASSERT_EQ(ret.docZip.Count(), 1) << c.nome;
        EXPECT_EQ(ret.docZip.GetItem(0)->resDFe.xNome, QStringLiteral("EMITENTE")) << c.nome;
    }

    TRetDistDFeInt ret(&dfe, QStringLiteral("NFe"));
    EXPECT_FALSE(ret.LerXml());
    // The same object is used after its failed call, showing that a failure does not block a later
    // reading. This reply has no batch and no namespace, and still reads as a success with zero
    // documents.
    ret.XmlRetorno = QStringLiteral("<retDistDFeInt versao=\"1.01\"><cStat>137</cStat>"
                                    "<ultNSU>000000000000009</ultNSU></retDistDFeInt>");
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 137);
    EXPECT_EQ(ret.ultNSU, QStringLiteral("000000000000009"));
    EXPECT_EQ(ret.docZip.Count(), 0);
}

// Names come from the reply: key-derived parts keep their digits, so the file stays in its
// folder whatever the reply says.
TEST_F(DistDFeInt, FileNamesStayInsideTheirFolder)
{
    // The added prefix holds no digits, so keeping the digits alone gives back exactly the 44 of
    // the key.
    const QString hostil = QStringLiteral("../../../tmp/") + ChaveNFeTeste;
    QString evento =
        TFiscoConsultasMock::ProcEventoNFe(ChaveNFeTeste, QStringLiteral("110110"), 2, QString());
    evento.replace(QStringLiteral("Id=\"ID110110"), QStringLiteral("Id=\"ID/../../x/110110"));
    // detEvento at the root of the document (outside the layout) is read as well.
    evento.replace(QStringLiteral("<detEvento versao=\"1.00\">"),
                   QStringLiteral("<detEventoMovido versao=\"1.00\">"));
    // The closing tag has to be renamed along with the opening one, or the document would not be
    // well formed.
    evento.replace(QStringLiteral("</detEvento>"), QStringLiteral("</detEventoMovido>"));
    // Inserted after both renames, which would otherwise change this new element too.
    evento.replace(QStringLiteral("</procEventoNFe>"),
                   QStringLiteral("<detEvento versao=\"1.00\"><xCorrecao>Na raiz</xCorrecao>"
                                  "</detEvento></procEventoNFe>"));
    TRetDistDFeInt ret(&dfe, QStringLiteral("NFe"));
    ret.XmlRetorno =
        Resposta(DocZip(1, QStringLiteral("resNFe_v1.01.xsd"),
                        TFiscoConsultasMock::ResNFe(hostil, QStringLiteral("12345678000195"),
                                                    QStringLiteral("EMITENTE"), 1)) +
                 DocZip(2, QStringLiteral("procEventoNFe_v1.00.xsd"), evento));
    ASSERT_TRUE(ret.LerXml());
    ASSERT_EQ(ret.docZip.Count(), 2);
    const TdocZipCollectionItem &res = *ret.docZip.GetItem(0);
    // The field keeps the text as received; only the file name is reduced to digits.
    EXPECT_EQ(res.resDFe.chDFe, hostil);
    EXPECT_EQ(res.NomeArq, Arquivos().ObterPathDownload(
                               QStringLiteral("EMITENTE"), QStringLiteral("12345678000195"),
                               QStringLiteral("111222333444"), res.resDFe.dhEmi) +
                               ChaveNFeTeste + QStringLiteral("-resNFe.xml"));
    const TdocZipCollectionItem &ev = *ret.docZip.GetItem(1);
    EXPECT_FALSE(ev.NomeArq.contains(QLatin1String("..")));
    EXPECT_TRUE(ev.NomeArq.endsWith(u'/' + QStringLiteral("110110") + ChaveNFeTeste +
                                    QStringLiteral("02-procEventoNFe.xml")))
        << ev.NomeArq.toStdString();
    EXPECT_EQ(ev.procEvento.tpEvento, TTipoEventoDFe::tevCCe);
    EXPECT_EQ(ev.procEvento.detEvento.xCorrecao, QStringLiteral("Na raiz"));
    for (const TdocZipCollectionItem *item : {&res, &ev}) {
        // The file must be written before the comparison, since canonicalFilePath returns an empty
        // text for a path that does not exist. Canonical paths resolve links and parent steps, and
        // the final slash keeps a sibling folder whose name merely begins with Down from matching.
        ASSERT_TRUE(dfe.GravarArquivoXml(item->NomeArq, item->XML));
        EXPECT_TRUE(
            QFileInfo(item->NomeArq)
                .canonicalFilePath()
                .startsWith(QFileInfo(pasta.filePath(QStringLiteral("Down"))).canonicalFilePath() +
                            u'/'));
    }
}

} // namespace
