/*
 * Checks how TProcCTe joins a CT-e document and its authorization protocol into one XML. The
 * document comes as text in XMLCTe or as a file in PathCTe; the protocol comes from XMLProt, a
 * receipt file, a status file or the object's own fields. All inputs are set before GerarCTeProc,
 * which returns true with the result in Gerador.ArquivoFormatoXML, or false with alerts in
 * Gerador.ListaDeAlertas. It also writes back to the object, so the tests read chCTe, nProt and
 * XMLProt after the call.
 */
#include "documents/core/FisGerador.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/cte/model/CTeProc.h"
#include "testsupport/ArquivoTeste.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace fiscte;

namespace {

// Keys of 44 digits; digits 21-22 are the model.
const QString Chave57 = QStringLiteral("35240112345678000190570010000000011000000010");
const QString Chave67 = QStringLiteral("35240112345678000190670010000000011000000010");
// XX stands where the model digits would be, so no model can be read from this key although its
// length is still 44. Such a key is expected to fall back to the plain cteProc wrapper.
const QString ChaveSemModelo = QStringLiteral("35240112345678000190XX0010000000011000000010");

// The smallest document the tests need: a root in the CT-e namespace and an infCte whose Id is
// "CTe" plus the key. The two-argument arg fills both places in one pass, so a percent sign inside
// a value is not taken for a marker.
QString Documento(const QString &raiz, const QString &chave)
{
    return QStringLiteral("<%1 xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe%2\" "
                          "versao=\"4.00\"><ide/></infCte></%1>")
        .arg(raiz, chave);
}

// The fragment has no XML declaration, so it can be set as XMLProt or nested in a response file as
// it is.
QString ProtCTe(const QString &chave, const QString &nProt)
{
    return QStringLiteral("<protCTe versao=\"4.00\"><infProt><chCTe>%1</chCTe><nProt>%2</nProt>"
                          "</infProt></protCTe>")
        .arg(chave, nProt);
}

// Looks for "ID:<id>/<tag>(" inside each alert. The opening parenthesis ends the tag, so asking
// for CTe does not match an alert about CTeOS, and the rest of the alert's wording is left free.
bool TemAlerta(const TProcCTe &proc, const QString &id, const QString &tag)
{
    for (const QString &a : proc.Gerador.ListaDeAlertas) {
        if (a.contains(QStringLiteral("ID:%1/%2(").arg(id, tag)))
            return true;
    }
    return false;
}

class ProcCTeTest : public ::testing::Test
{
protected:
    // The folder is deleted with the fixture. GoogleTest builds a new fixture for each test, so
    // names such as cte.xml can be used again without one test seeing another's files.
    QTemporaryDir pasta;

    QString Grava(const QString &nome, const QString &texto)
    {
        return GravaArquivoTeste(pasta.filePath(nome), texto);
    }

    // The output parsed (raising for a malformed text); the root's local name.
    static QString Raiz(const QString &xml)
    {
        TFisXmlDocument doc;
        doc.LoadFromString(xml);
        return doc.Root()->GetLocalName();
    }
};

} // namespace

// Preset texts: the wrapper by the key's model digits, the document slice then the protocol.
TEST_F(ProcCTeTest, TextosInformadosEscolhemOEnvelopePeloModelo)
{
    struct Caso
    {
        QString raizDocumento;
        QString chave;
        QString envelope;
    };
    // Model 67 leads to cteOSProc and 64 to GTVeProc. The CTeSimp row uses the very key of the
    // first row, so the model digits alone cannot lead to cteSimpProc; the document's root element
    // has to count too.
    const Caso casos[] = {
        {QStringLiteral("CTe"), Chave57, QStringLiteral("cteProc")},
        {QStringLiteral("CTeOS"), Chave67, QStringLiteral("cteOSProc")},
        {QStringLiteral("CTeSimp"), Chave57, QStringLiteral("cteSimpProc")},
        {QStringLiteral("CTe"), ChaveSemModelo, QStringLiteral("cteProc")},
        {QStringLiteral("GTVe"), QStringLiteral("35240112345678000190640010000000011000000010"),
         QStringLiteral("GTVeProc")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.envelope.toStdString());
        TProcCTe proc;
        proc.Versao = QStringLiteral("4.00");
        // The input brings an XML declaration of its own, which must not reach the middle of the
        // output. The count below allows exactly one "<?xml", the one the output starts with.
        proc.XMLCTe =
            QStringLiteral("<?xml version=\"1.0\"?>") + Documento(c.raizDocumento, c.chave);
        proc.XMLProt = ProtCTe(c.chave, QStringLiteral("135240000000001"));
        // A fatal assertion, because the position checks below mean nothing without an output. The
        // alerts are streamed to show why generation was refused.
        ASSERT_TRUE(proc.GerarCTeProc()) << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        const QString saida = proc.Gerador.ArquivoFormatoXML;
        EXPECT_TRUE(saida.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
        EXPECT_TRUE(saida.contains(
            QStringLiteral("<%1 versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">")
                .arg(c.envelope)));
        // The trailing " xmlns" keeps "<CTe" from matching a longer root such as "<CTeSimp".
        // indexOf gives -1 for absent text, so the two comparisons below prove presence as well as
        // order: wrapper, document, protocol.
        const qsizetype doc = saida.indexOf(u'<' + c.raizDocumento + QStringLiteral(" xmlns"));
        const qsizetype prot = saida.indexOf(QStringLiteral("<protCTe"));
        EXPECT_GT(doc, 0);
        EXPECT_GT(prot, doc);
        EXPECT_EQ(saida.count(QStringLiteral("<?xml")), 1);
        EXPECT_EQ(Raiz(saida), c.envelope);
        // The test never sets chCTe, so its value must have been read from the given texts, even
        // when the key has no readable model.
        EXPECT_EQ(proc.chCTe, c.chave);
    }
}

// A missing slice or protocol is an alert, false, and the output left as it was.
TEST_F(ProcCTeTest, TextoFaltanteNaoGeraEDeixaASaida)
{
    struct Caso
    {
        const char *nome;
        QString xml;
        QString prot;
        QString id;
        QString tag;
    };
    // Each row breaks one condition. The first root is well-formed XML in the right namespace, but
    // its prefix makes it "<c:CTe", which is expected to count as no CTe at all. In the last row
    // the key's 67 calls for a CTeOS element, so the alert names CTeOS even though a CTe is there.
    const Caso casos[] = {
        {"raiz com prefixo",
         QStringLiteral("<c:CTe xmlns:c=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe") +
             Chave57 + QStringLiteral("\"/></c:CTe>"),
         ProtCTe(Chave57, QStringLiteral("1")), QStringLiteral("XR01"), QStringLiteral("CTe")},
        {"só o documento", Documento(QStringLiteral("CTe"), Chave57), QString(),
         QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/CTe")},
        {"só o protocolo", QString(), ProtCTe(Chave57, QStringLiteral("1")), QStringLiteral("XR01"),
         QStringLiteral("CTe")},
        {"CT-e OS sem CTeOS", Documento(QStringLiteral("CTe"), Chave67),
         ProtCTe(Chave67, QStringLiteral("1")), QStringLiteral("XR01"), QStringLiteral("CTeOS")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TProcCTe proc;
        // A known text is placed in the output first; with an empty one the test could not tell
        // "left alone" from "cleared".
        proc.Gerador.ArquivoFormatoXML = QStringLiteral("anterior");
        proc.XMLCTe = c.xml;
        proc.XMLProt = c.prot;
        EXPECT_FALSE(proc.GerarCTeProc());
        EXPECT_TRUE(TemAlerta(proc, c.id, c.tag))
            << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        EXPECT_EQ(proc.Gerador.ArquivoFormatoXML, QStringLiteral("anterior"));
    }
}

// File mode, protocol from the own fields: every value escaped, no offset on dhRecbto, the
// caller's nProt kept, infFisco only with a message, children in the layout's order.
TEST_F(ProcCTeTest, ArquivoComCamposPropriosEscapaEMantemNProt)
{
    TProcCTe proc;
    // No response path and no XMLProt are set, which makes the fields below the source of the
    // protocol. The key is not among them: the chCTe expected in the output can only come from the
    // Id in this file.
    proc.PathCTe = Grava(QStringLiteral("cte.xml"), Documento(QStringLiteral("CTe"), Chave57));
    proc.Versao = QStringLiteral("4.00");
    proc.tpAmb = TFisTipoAmbiente::taHomologacao;
    proc.verAplic = QStringLiteral("SP-CTe");
    proc.dhRecbto = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    proc.nProt = QStringLiteral("135240000000009");
    proc.cStat = 100;
    proc.xMotivo = QStringLiteral("Autorizado o uso & <ok>");
    proc.Id = QStringLiteral("CTe135240000000009");
    ASSERT_TRUE(proc.GerarCTeProc()) << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    const QString saida = proc.Gerador.ArquivoFormatoXML;
    EXPECT_EQ(Raiz(saida), QStringLiteral("cteProc"));
    EXPECT_TRUE(
        saida.contains(QStringLiteral("<xMotivo>Autorizado o uso &amp; &lt;ok&gt;</xMotivo>")));
    EXPECT_TRUE(saida.contains(QStringLiteral("<dhRecbto>2024-01-02T03:04:05</dhRecbto>")));
    EXPECT_TRUE(saida.contains(QStringLiteral("<nProt>135240000000009</nProt>")));
    EXPECT_TRUE(saida.contains(QStringLiteral("<infProt Id=\"CTe135240000000009\">")));
    EXPECT_TRUE(saida.contains(QStringLiteral("<chCTe>") + Chave57));
    EXPECT_FALSE(saida.contains(QStringLiteral("infFisco")));
    // Starting at -1 lets the first tag sit anywhere, while an absent tag also yields -1 and
    // fails. digVal is never set, yet its element has to be written in its place.
    qsizetype anterior = -1;
    for (const char *tag : {"<tpAmb>", "<verAplic>", "<chCTe>", "<dhRecbto>", "<nProt>", "<digVal>",
                            "<cStat>", "<xMotivo>", "</infProt>"}) {
        const qsizetype pos = saida.indexOf(QString::fromLatin1(tag));
        EXPECT_GT(pos, anterior) << tag;
        anterior = pos;
    }

    // Only the path and the message are given here, so generation must also succeed with the other
    // fields at their defaults. infFisco has to follow infProt inside the same protCTe.
    TProcCTe comMensagem;
    comMensagem.PathCTe = proc.PathCTe;
    comMensagem.xMsg = QStringLiteral("Mensagem");
    comMensagem.cMsg = 7;
    ASSERT_TRUE(comMensagem.GerarCTeProc());
    EXPECT_TRUE(comMensagem.Gerador.ArquivoFormatoXML.contains(
        QStringLiteral("</infProt><infFisco><cMsg>7</cMsg><xMsg>Mensagem</xMsg></infFisco>"
                       "</protCTe>")));
}

// File mode with response files.
TEST_F(ProcCTeTest, ArquivoComRespostas)
{
    const QString cte = Grava(QStringLiteral("cte.xml"), Documento(QStringLiteral("CTe"), Chave57));
    const QString outra = QStringLiteral("35240112345678000190570010000000021000000020");
    // The protocol of the other key comes first on purpose: taking the first protCTe found would
    // give 111 instead of 222.
    const QString recibo =
        Grava(QStringLiteral("recibo.xml"),
              QStringLiteral("<retConsReciCTe>") + ProtCTe(outra, QStringLiteral("111")) +
                  ProtCTe(Chave57, QStringLiteral("222")) + QStringLiteral("</retConsReciCTe>"));
    {
        SCOPED_TRACE("recibo: o segundo protCTe é o da chave");
        TProcCTe proc;
        proc.PathCTe = cte;
        proc.PathRetConsReciCTe = recibo;
        // A number found in a response file replaces the caller's: 999 must become 222. This is
        // the opposite of the own-fields case, where nProt is kept.
        proc.nProt = QStringLiteral("999");
        ASSERT_TRUE(proc.GerarCTeProc()) << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        EXPECT_EQ(proc.nProt, QStringLiteral("222"));
        EXPECT_TRUE(proc.XMLProt.contains(QStringLiteral("<nProt>222</nProt>")));
        EXPECT_FALSE(proc.XMLProt.contains(outra));
    }
    {
        SCOPED_TRACE("recibo sem o protCTe da chave");
        TProcCTe proc;
        proc.PathCTe = cte;
        // A receipt that holds only another document's protocol ends in the same alert as no
        // protocol text at all.
        proc.PathRetConsReciCTe = Grava(
            QStringLiteral("r2.xml"),
            QStringLiteral("<r>") + ProtCTe(outra, QStringLiteral("1")) + QStringLiteral("</r>"));
        EXPECT_FALSE(proc.GerarCTeProc());
        EXPECT_TRUE(TemAlerta(proc, QStringLiteral("XR01"), QStringLiteral("PROTOCOLO/CTe")));
    }

    // infProt and infCanc below carry different protocol numbers, P1 and C1, so the generated text
    // reveals which of them was used.
    const QString infProt =
        QStringLiteral("<infProt Id=\"CTe1\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><chCTe>") +
        Chave57 +
        QStringLiteral(
            "</chCTe><dhRecbto>2024-01-02T03:04:05-03:00</dhRecbto><nProt>P1</nProt>"
            "<digVal>d</digVal><cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt>");
    const QString infCanc = QStringLiteral("<infCanc><tpAmb>2</tpAmb><nProt>C1</nProt><cStat>101"
                                           "</cStat><xMotivo>Cancelado</xMotivo></infCanc>");
    struct Caso
    {
        const char *nome;
        QString resposta;
        QString esperado;
        bool infFisco;
    };
    // With status 101 the cancellation group wins over the infProt next to it: C1 is used, the Id
    // is dropped and elements that infCanc lacks are written empty. Without infCanc the same
    // status falls back to infProt and keeps its Id. In the third row cMsg and xMsg are siblings
    // of infProt in the response and have to be gathered into infFisco.
    const Caso casos[] = {
        {"101 com infCanc",
         QStringLiteral("<retConsSitCTe><cStat>101</cStat>") + infCanc + infProt +
             QStringLiteral("</retConsSitCTe>"),
         QStringLiteral("<infProt><tpAmb>2</tpAmb><verAplic></verAplic><chCTe></chCTe><dhRecbto>"
                        "</dhRecbto><nProt>C1</nProt>"),
         false},
        {"101 sem infCanc",
         QStringLiteral("<retConsSitCTe><cStat>101</cStat>") + infProt +
             QStringLiteral("</retConsSitCTe>"),
         QStringLiteral("<infProt Id=\"CTe1\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"), false},
        {"autorizado com mensagem",
         QStringLiteral("<retConsSitCTe><cStat>100</cStat>") + infProt +
             QStringLiteral("<cMsg>5</cMsg><xMsg>Aviso</xMsg></retConsSitCTe>"),
         QStringLiteral("<nProt>P1</nProt>"), true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TProcCTe proc;
        proc.PathCTe = cte;
        proc.PathRetConsSitCTe = Grava(QStringLiteral("sit.xml"), c.resposta);
        proc.Versao = QStringLiteral("4.00");
        ASSERT_TRUE(proc.GerarCTeProc()) << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        EXPECT_TRUE(proc.XMLProt.contains(c.esperado)) << proc.XMLProt.toStdString();
        // Comparing with the flag checks both directions: the first two rows also require that no
        // infFisco with this message appears.
        EXPECT_EQ(proc.XMLProt.contains(
                      QStringLiteral("<infFisco><cMsg>5</cMsg><xMsg>Aviso</xMsg></infFisco>")),
                  c.infFisco);
        EXPECT_EQ(Raiz(proc.Gerador.ArquivoFormatoXML), QStringLiteral("cteProc"));
    }
}

// No response file and no key: the key and the response are reported, nothing is written.
TEST_F(ProcCTeTest, ArquivoSemChaveNemRespostaAlertaXR01EXR06)
{
    TProcCTe proc;
    // This root has no infCte, hence no Id to take a key from. Both alerts below must come from
    // one call, so checking goes on after the first problem.
    proc.PathCTe = Grava(QStringLiteral("semchave.xml"), QStringLiteral("<CTe/>"));
    EXPECT_FALSE(proc.GerarCTeProc());
    EXPECT_TRUE(TemAlerta(proc, QStringLiteral("XR01"), QStringLiteral("ID/CTe")));
    EXPECT_TRUE(TemAlerta(proc, QStringLiteral("XR06"), QStringLiteral("RECIBO/SITUAÇÃO")));
    EXPECT_TRUE(proc.Gerador.ArquivoFormatoXML.isEmpty());

    // Paths to files that do not exist end in alerts, not exceptions. The second tag is SITUAÇÃO
    // alone because a status path was given; with neither response path set, as above, it is
    // RECIBO/SITUAÇÃO.
    TProcCTe semArquivo;
    semArquivo.PathCTe = pasta.filePath(QStringLiteral("nao-existe.xml"));
    semArquivo.PathRetConsSitCTe = pasta.filePath(QStringLiteral("nem-este.xml"));
    EXPECT_FALSE(semArquivo.GerarCTeProc());
    EXPECT_TRUE(TemAlerta(semArquivo, QStringLiteral("XR04"), QStringLiteral("CTe")));
    EXPECT_TRUE(TemAlerta(semArquivo, QStringLiteral("XR06"), QStringLiteral("SITUAÇÃO")));
}
