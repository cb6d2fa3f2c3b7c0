/*
 * Exercises TProcNFe, which joins an NF-e and its authorisation protocol into one nfeProc text.
 * The tests supply each half as a preset text, as a file, or for the protocol as plain fields or
 * an authority reply, then call GerarNFeProc. On success they parse the output again and read the
 * protocol back. On failure they look at the alerts and check that the earlier output was left
 * alone. Small hand-written notes and protocols are enough, as nothing is signed or validated
 * against a schema here.
 */
#include "documents/core/FisGerador.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/core/nfe_model/tests/ConstantesNFeTeste.h"
#include "testsupport/ArquivoTeste.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The smallest note these tests need: its key is only in the Id attribute, after the NFe prefix.
// The declaration and the line breaks around the element are there on purpose, since they must not
// end up inside the nfeProc.
QString TextoNFe(const QString &chave)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe xmlns=\"%1\">"
                          "<infNFe versao=\"4.00\" Id=\"NFe%2\"><ide><cUF>35</cUF></ide>"
                          "</infNFe></NFe>\n")
        .arg(UriNFe, chave);
}

// A protocol as a reply carries it, with no Id on infProt. When a test later finds an Id there,
// the protocol was rebuilt from its values and not copied.
QString ProtNFe(const QString &chave, const QString &nProt)
{
    return QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL_009_V4</verAplic><chNFe>%1</chNFe>"
                          "<dhRecbto>2026-03-10T10:00:00-03:00</dhRecbto><nProt>%2</nProt>"
                          "<digVal>ZGlnZXN0</digVal><cStat>100</cStat>"
                          "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
        .arg(chave, nProt);
}

class ProcNFeTest : public ::testing::Test
{
protected:
    // Created anew for each test and removed with it, so files of the same name in different tests
    // do not meet.
    QTemporaryDir pasta;

    QString Grava(const QString &nome, const QString &texto)
    {
        return GravaArquivoTeste(pasta.filePath(nome), texto);
    }

    // The nfeProc parsed (raising for a malformed text) and read back.
    static TLeitor Le(const QString &xml)
    {
        // Parsing comes first because it rejects malformed XML, which a search for tags could
        // miss. The reader is then placed on the protNFe group, so the fields read later come from
        // the protocol and not from the note.
        TFisXmlDocument doc;
        doc.LoadFromString(xml);
        EXPECT_EQ(doc.Root()->GetLocalName(), QStringLiteral("nfeProc"));
        TLeitor leitor;
        leitor.Arquivo = xml;
        leitor.ExtrairGrupo(1, QStringLiteral("protNFe"));
        return leitor;
    }

    // Reads one field of the group the reader stands on, with XML escapes resolved, so the result
    // can be compared directly with the plain text given to TProcNFe.
    static QString Campo(TLeitor &leitor, const char *tag)
    {
        return leitor.LerCampo(TTipoCampoXml::ctTexto, QString::fromLatin1(tag)).AsString();
    }
};

// Looks for the identifier anywhere in each alert, so a test need not repeat the whole message.
// For example, XR04/NFE matches "TAG: ID:XR04/NFE(NFE) - ...".
bool TemAlerta(const TProcNFe &proc, const QString &idTag)
{
    for (const QString &a : proc.Gerador.ListaDeAlertas) {
        if (a.contains(QStringLiteral("ID:") + idTag))
            return true;
    }
    return false;
}

} // namespace

TEST_F(ProcNFeTest, PresetTextsTouchNoFile)
{
    TProcNFe proc;
    // Neither path exists. If a preset text did not take precedence, the attempt to read these
    // files would raise alerts and make the generation fail.
    proc.CaminhoNFe = pasta.filePath(QStringLiteral("nao-existe.xml"));
    proc.CaminhoRetConsReci = pasta.filePath(QStringLiteral("nem-este.xml"));
    proc.Versao = QStringLiteral("4.00");
    proc.XmlNFe = TextoNFe(ChaveDaUf(35));
    proc.XmlProt = ProtNFe(ChaveDaUf(35), QStringLiteral("135260000000001"));
    ASSERT_TRUE(proc.GerarNFeProc()) << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    const QString xml = proc.Gerador.ArquivoFormatoXML;
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<nfeProc versao=\"4.00\" xmlns=\"%1\">").arg(UriNFe)));
    // The two parts must touch: the line break that ends the note's text is dropped before the
    // protocol is appended.
    EXPECT_TRUE(xml.contains(QStringLiteral("</infNFe></NFe><protNFe versao=\"4.00\">")));
    // The note brings its own declaration, which has to be removed because XML allows one only at
    // the very start.
    EXPECT_FALSE(xml.contains(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe")));
    TLeitor l = Le(xml);
    EXPECT_EQ(Campo(l, "nProt"), QStringLiteral("135260000000001"));
    EXPECT_TRUE(proc.chNFe.isEmpty()); // nothing was gathered
}

TEST_F(ProcNFeTest, OwnFieldsWriteTheProtocolWithTheStatesOffset)
{
    // Each row gives the expected receipt time for the same local 10:20:30. Layout 3.00 writes no
    // offset. Later ones take it from the state named by verAplic, so MT gives -04:00 even with a
    // key of state 35, while SVRS names no state and the key's 13 decides.
    const struct
    {
        const char *versao;
        const char *verAplic;
        int ufChave;
        const char *dhRecbto;
    } casos[] = {
        {"3.00", "SP_NFE_PL_008i2", 35, "2026-03-10T10:20:30"},
        {"4.00", "SP_NFE_PL_009_V4", 35, "2026-03-10T10:20:30-03:00"},
        {"3.10", "MT_NFE_3.10", 35, "2026-03-10T10:20:30-04:00"},   // the authority's state
        {"4.00", "SVRS202401251", 13, "2026-03-10T10:20:30-04:00"}, // SV: state of the key
        {"4.00", "SVAN_4.00", 35, "2026-03-10T10:20:30-03:00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.verAplic);
        TProcNFe proc;
        proc.CaminhoNFe = Grava(QStringLiteral("nfe.xml"), TextoNFe(ChaveDaUf(c.ufChave)));
        proc.Versao = QString::fromLatin1(c.versao);
        proc.tpAmb = TFisTipoAmbiente::taHomologacao;
        proc.verAplic = QString::fromLatin1(c.verAplic);
        // Carries no offset, so any offset found in the output was added by GerarNFeProc.
        proc.dhRecbto = MakeDateTime(QDate(2026, 3, 10), QTime(10, 20, 30));
        proc.nProt = QStringLiteral("135260000000042");
        proc.digVal = QStringLiteral("ZGlnZXN0");
        proc.cStat = 100;
        proc.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
        ASSERT_TRUE(proc.GerarNFeProc()) << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        EXPECT_EQ(proc.chNFe, ChaveDaUf(c.ufChave)); // taken from the NF-e file
        // The Id is the protocol number with ID in front, and the protocol takes the same version
        // as the nfeProc around it.
        EXPECT_TRUE(proc.XmlProt.contains(
            QStringLiteral(
                "<protNFe versao=\"%1\"><infProt Id=\"ID135260000000042\"><tpAmb>2</tpAmb>")
                .arg(proc.Versao)));
        // With cMsg and xMsg unset, infProt closes right after the reason: no empty message
        // elements are written.
        EXPECT_TRUE(proc.XmlProt.contains(
            QStringLiteral("<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")));
        TLeitor l = Le(proc.Gerador.ArquivoFormatoXML);
        EXPECT_EQ(Campo(l, "dhRecbto"), QString::fromLatin1(c.dhRecbto));
        EXPECT_EQ(Campo(l, "chNFe"), ChaveDaUf(c.ufChave));
        EXPECT_EQ(Campo(l, "cStat"), QStringLiteral("100"));
    }
}

TEST_F(ProcNFeTest, ProtocolNumberWithIdIsTheIdAttribute)
{
    TProcNFe proc;
    proc.CaminhoNFe = Grava(QStringLiteral("nfe.xml"), TextoNFe(ChaveDaUf(35)));
    proc.Versao = QStringLiteral("4.00");
    proc.verAplic = QStringLiteral("SP");
    // The number already starts with ID, so the prefix must not be added again, which would give
    // IDID135260000000042.
    proc.nProt = QStringLiteral("ID135260000000042");
    ASSERT_TRUE(proc.GerarNFeProc());
    EXPECT_TRUE(proc.XmlProt.contains(QStringLiteral("<infProt Id=\"ID135260000000042\">")));
}

TEST_F(ProcNFeTest, AuthorityTextsAreEscaped)
{
    TProcNFe proc;
    proc.CaminhoNFe = Grava(QStringLiteral("nfe.xml"), TextoNFe(ChaveDaUf(35)));
    proc.Versao = QStringLiteral("4.00");
    // The three texts hold characters that would break the XML if written as they are. They are
    // given in plain form, and escaping is left to the generator.
    proc.verAplic = QStringLiteral("SP_NFE<1>");
    proc.nProt = QStringLiteral("135260000000042");
    proc.cStat = 539;
    proc.xMotivo = QStringLiteral("Rejeição: Duplicidade & diferença na chave <x>");
    proc.xMsg = QStringLiteral("Mensagem \"A&B\"");
    ASSERT_TRUE(proc.GerarNFeProc());
    TLeitor l = Le(proc.Gerador.ArquivoFormatoXML); // well-formed
    // Reading back the same text shows that it was escaped exactly once. Escaped twice, the &
    // would come back as &amp; and the comparison would fail.
    EXPECT_EQ(Campo(l, "xMotivo"), proc.xMotivo);
    EXPECT_EQ(Campo(l, "verAplic"), proc.verAplic);
    EXPECT_EQ(Campo(l, "xMsg"), proc.xMsg);
    EXPECT_TRUE(proc.XmlProt.contains(QStringLiteral("Duplicidade &amp; diferença")));
}

TEST_F(ProcNFeTest, ReceiptReplyAttachesTheProtocolOfThisNote)
{
    const QString chaveA = ChaveDaUf(35, u'1'), chaveB = ChaveDaUf(35, u'2'),
                  chaveC = ChaveDaUf(35, u'3');
    // The protocol wanted is the second of the two, so taking the first group of the reply would
    // attach number 111 to a note that should get 222.
    const QString resposta =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsReciNFe versao=\"4.00\" "
                       "xmlns=\"%1\"><tpAmb>2</tpAmb><cStat>104</cStat>")
            .arg(UriNFe) +
        ProtNFe(chaveA, QStringLiteral("135260000000111")) +
        ProtNFe(chaveB, QStringLiteral("135260000000222")) + QStringLiteral("</retConsReciNFe>");
    TProcNFe proc;
    proc.CaminhoNFe = Grava(QStringLiteral("nfeB.xml"), TextoNFe(chaveB));
    proc.CaminhoRetConsReci = Grava(QStringLiteral("ret.xml"), resposta);
    proc.Versao = QStringLiteral("4.00");
    ASSERT_TRUE(proc.GerarNFeProc()) << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    // The number is also stored in the object, replacing what was there. This is the leftover that
    // the second half of the test depends on.
    EXPECT_EQ(proc.nProt, QStringLiteral("135260000000222"));
    EXPECT_TRUE(proc.XmlProt.contains(QStringLiteral("<infProt Id=\"ID135260000000222\">")));
    TLeitor l = Le(proc.Gerador.ArquivoFormatoXML);
    EXPECT_EQ(Campo(l, "chNFe"), chaveB);
    // Kept to show later that a failed run leaves the previous output untouched.
    const QString nfeProcB = proc.Gerador.ArquivoFormatoXML;

    // Reused for a note the reply does not hold, with the number of the previous one still in
    // nProt: no protocol is attached and the output stays as it was.
    proc.CaminhoNFe = Grava(QStringLiteral("nfeC.xml"), TextoNFe(chaveC));
    // Both texts must be emptied before the object is used again. Texts already present are taken
    // as they are, so the new path would be ignored and note B written once more.
    proc.XmlNFe.clear();
    proc.XmlProt.clear();
    EXPECT_FALSE(proc.GerarNFeProc());
    EXPECT_EQ(proc.Gerador.ListaDeAlertas.size(), 2); // one per group of the reply
    EXPECT_TRUE(TemAlerta(proc, QStringLiteral("XR01/PROTOCOLO/NFe")));
    // The leftover number in nProt must not be used to make up a protocol for note C.
    EXPECT_TRUE(proc.XmlProt.isEmpty());
    EXPECT_EQ(proc.Gerador.ArquivoFormatoXML, nfeProcB);
}

TEST_F(ProcNFeTest, SituationReplyRebuildsTheProtocol)
{
    const QString chave = ChaveDaUf(35);
    const QString cabeca =
        QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"%1\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL_009_V4</verAplic><cStat>%2</cStat>"
                       "<xMotivo>%3</xMotivo><cUF>35</cUF><chNFe>%4</chNFe>");
    // The cancellation has its own number and its own time, both different from those of the
    // authorisation, so the test can tell which of the two was used.
    const QString cancelamento =
        QStringLiteral("<retCancNFe versao=\"4.00\"><infCanc Id=\"ID135260000000999\"><tpAmb>2"
                       "</tpAmb><cStat>101</cStat><chNFe>%1</chNFe>"
                       "<dhRecbto>2026-03-11T09:00:00-03:00</dhRecbto>"
                       "<nProt>135260000000999</nProt></infCanc></retCancNFe>")
            .arg(chave);
    // Both replies hold the authorisation and the cancellation, and only the status in their
    // header differs. With 101 the time and number come from the cancellation (...999, 11 March),
    // with 100 from the authorisation (...001, 10 March).
    const struct
    {
        const char *cStat;
        const char *xMotivo;
        const char *dhRecbto;
        const char *nProt;
    } casos[] = {
        {"101", "Cancelamento de NF-e homologado", "2026-03-11T09:00:00-03:00", "135260000000999"},
        {"100", "Autorizado o uso da NF-e", "2026-03-10T10:00:00-03:00", "135260000000001"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.cStat);
        const QString resposta = cabeca.arg(UriNFe, QString::fromLatin1(c.cStat),
                                            QString::fromLatin1(c.xMotivo), chave) +
                                 ProtNFe(chave, QStringLiteral("135260000000001")) + cancelamento +
                                 QStringLiteral("</retConsSitNFe>");
        TProcNFe proc;
        proc.CaminhoNFe = Grava(QStringLiteral("nfe.xml"), TextoNFe(chave));
        proc.CaminhoRetConsSit = Grava(QStringLiteral("sit.xml"), resposta);
        proc.Versao = QStringLiteral("4.00");
        ASSERT_TRUE(proc.GerarNFeProc()) << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        // Neither number is copied along with its group: the Id is written from the number chosen,
        // even for the authorisation, whose infProt has none.
        EXPECT_TRUE(proc.XmlProt.contains(
            QStringLiteral("<infProt Id=\"ID%1\">").arg(QString::fromLatin1(c.nProt))));
        TLeitor l = Le(proc.Gerador.ArquivoFormatoXML);
        EXPECT_EQ(Campo(l, "dhRecbto"), QString::fromLatin1(c.dhRecbto));
        EXPECT_EQ(Campo(l, "nProt"), QString::fromLatin1(c.nProt));
        // The rest from the whole reply; cMsg/xMsg only when the reply has a message.
        EXPECT_EQ(Campo(l, "cStat"), QString::fromLatin1(c.cStat));
        EXPECT_EQ(Campo(l, "xMotivo"), QString::fromLatin1(c.xMotivo));
        // The cancellation has no digest, so in the 101 case this value still comes from the
        // authorisation in the same reply.
        EXPECT_EQ(Campo(l, "digVal"), QStringLiteral("ZGlnZXN0"));
        EXPECT_TRUE(proc.XmlProt.contains(QStringLiteral("</xMotivo></infProt></protNFe>")));
    }
}

TEST_F(ProcNFeTest, MissingFilesAndValuesGiveAlerts)
{
    const QString nfe = Grava(QStringLiteral("nfe.xml"), TextoNFe(ChaveDaUf(35)));
    const QString semId = Grava(QStringLiteral("sem-id.xml"),
                                QStringLiteral("<NFe xmlns=\"%1\"><infNFe versao=\"4.00\">"
                                               "</infNFe></NFe>")
                                    .arg(UriNFe));
    // Only a path. No file is ever written there, so each use of it stands for a missing file.
    const QString falta = pasta.filePath(QStringLiteral("falta.xml"));
    // A reply for a batch still being processed: it is well-formed but has no protocol group at
    // all.
    const QString emProcessamento =
        Grava(QStringLiteral("ret105.xml"),
              QStringLiteral("<retConsReciNFe versao=\"4.00\" xmlns=\"%1\"><cStat>105</cStat>"
                             "<xMotivo>Lote em processamento</xMotivo></retConsReciNFe>")
                  .arg(UriNFe));
    // alertas lists the identifiers expected, and an empty list means success. Checks go on after
    // the first problem: a missing NF-e gives three alerts, for the file, for the key and for
    // having no source of the protocol. The last row fills nProt, so only the missing key is
    // reported.
    const struct
    {
        const char *caso;
        QString caminhoNFe, reci, sit, nProt;
        QStringList alertas;
    } casos[] = {
        {"sem NF-e",
         falta,
         QString(),
         QString(),
         QString(),
         {"XR04/NFE", "XR01/ID/NFE", "XR06/RECIBO/SITUAÇÃO"}},
        {"sem protocolo nem respostas",
         nfe,
         QString(),
         QString(),
         QString(),
         {}}, // the key alone selects the own fields
        {"resposta de recibo ausente", nfe, falta, QString(), QString(), {"XR06/PROTOCOLO"}},
        {"resposta de situação ausente", nfe, QString(), falta, QString(), {"XR06/SITUAÇÃO"}},
        {"resposta de recibo sem protocolos",
         nfe,
         emProcessamento,
         QString(),
         QString(),
         {"XR01/PROTOCOLO/NFe"}},
        {"NF-e sem Id", semId, QString(), QString(), QStringLiteral("135"), {"XR01/ID/NFE"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TProcNFe proc;
        proc.CaminhoNFe = c.caminhoNFe;
        proc.CaminhoRetConsReci = c.reci;
        proc.CaminhoRetConsSit = c.sit;
        proc.nProt = c.nProt;
        proc.Versao = QStringLiteral("4.00");
        // A marker for earlier output. A run that fails has to leave it in place instead of
        // clearing it or writing half a document.
        proc.Gerador.ArquivoFormatoXML = QStringLiteral("anterior");
        // Success and alerts exclude each other here: the call returns true exactly when the row
        // expects no alert.
        EXPECT_EQ(proc.GerarNFeProc(), c.alertas.isEmpty());
        EXPECT_EQ(proc.Gerador.ListaDeAlertas.size(), c.alertas.size())
            << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        // Together with the size check above, this proves that the expected alerts are there and
        // that no others came with them.
        for (const QString &a : c.alertas)
            EXPECT_TRUE(TemAlerta(proc, a)) << a.toStdString();
        if (!c.alertas.isEmpty()) {
            EXPECT_EQ(proc.Gerador.ArquivoFormatoXML, QStringLiteral("anterior"));
        }
    }
    // Only one of the two texts preset, or an NF-e text without its NFe element: nothing is
    // written and the reason is given.
    const struct
    {
        const char *caso;
        QString nfe, prot, alerta;
    } presets[] = {
        {"sem protocolo", TextoNFe(ChaveDaUf(35)), QString(), "XR01/PROTOCOLO/NFe"},
        {"sem NFe", QStringLiteral("<nfe/>"), ProtNFe(ChaveDaUf(35), QStringLiteral("1")),
         "XR01/NFE"},
    };
    // No path is set in these cases, so the part that is missing or wrong cannot be replaced from
    // a file.
    for (const auto &c : presets) {
        SCOPED_TRACE(c.caso);
        TProcNFe proc;
        proc.XmlNFe = c.nfe;
        proc.XmlProt = c.prot;
        EXPECT_FALSE(proc.GerarNFeProc());
        EXPECT_TRUE(TemAlerta(proc, c.alerta));
        EXPECT_TRUE(proc.Gerador.ArquivoFormatoXML.isEmpty());
    }

    // The texts of the alerts.
    TProcNFe proc;
    proc.CaminhoNFe = falta;
    // The result is ignored because only the wording matters here. The alerts keep the order of
    // the checks: first the file, then the key that could not be read from it.
    proc.GerarNFeProc();
    // value() returns an empty text for an index outside the list, so a missing alert shows up as
    // a failed comparison and not as an invalid access.
    EXPECT_EQ(proc.Gerador.ListaDeAlertas.value(0),
              QStringLiteral("TAG: ID:XR04/NFE(NFE) - Arquivo não encontrado."));
    EXPECT_EQ(
        proc.Gerador.ListaDeAlertas.value(1),
        QStringLiteral("TAG: ID:XR01/ID/NFE(Numero da chave da NFe) - Nenhum valor informado."));
}

TEST(ProcDFe, ConstructorKeepsItsFourTexts)
{
    // The order matters, as all four are texts and a swap would compile: version, namespace, outer
    // tag, document tag. The namespace is passed as a complete attribute, not as the bare address.
    TProcDFe proc(QStringLiteral("4.00"), QStringLiteral("xmlns=\"%1\"").arg(UriNFe),
                  QStringLiteral("nfeProc"), QStringLiteral("NFe"));
    EXPECT_EQ(proc.versao, QStringLiteral("4.00"));
    EXPECT_EQ(proc.xmlns, QStringLiteral("xmlns=\"%1\"").arg(UriNFe));
    EXPECT_EQ(proc.tagProc, QStringLiteral("nfeProc"));
    EXPECT_EQ(proc.tagDFe, QStringLiteral("NFe"));
    EXPECT_TRUE(proc.nProt.isEmpty() && proc.CaminhoDFe.isEmpty());
    // The constructor also sets the receipt time to day zero, the same unset value the NF-e model
    // uses, and not to a null QDateTime.
    EXPECT_EQ(proc.dhRecbto, MakeDateTime(DataZero()));
}
