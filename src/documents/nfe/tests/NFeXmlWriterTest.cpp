/*
 * Fills TNFe models, runs them through TNFeXmlWriter and checks three results: the XML text, the
 * alert list, and the fields the writer changes in the model itself. A Preparar function gives a
 * base note, the test alters a few fields, and Escrever returns the text and alerts, with an
 * optional lambda setting writer options. The text is then read by slash-separated paths such as
 * infNFe/ide/cNF, where an empty path means the root's own children. Several tests generate
 * repeatedly from one model, so later steps build on earlier field changes and on what the writer
 * stored there; reordering them changes what is tested.
 */
#include "documents/nfe/xml/writer/NFeXmlWriter.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/fis/FisValidador.h"
#include "documents/core/tests/NFeTeste.h"
#include "documents/nfe/tests/EscritaNFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Expected in dest/xNome. It starts with "NF-E" while the product text below starts with "NOTA
// FISCAL", so the two cannot be merged into one constant.
const QString kHomologacaoDest =
    QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kHomologacaoProd =
    QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// Frame -------------------------------------------------------------------------------------------

TEST(NFeXmlWriter, ReferenceNoteWritesWhatTheCoreTestNoteHolds)
{
    // The count 3 goes both to the model and to GerarNFeTeste, so the two notes must be changed
    // together for the comparison to hold.
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe, 3);
    const TEscrita e = Escrever(nfe);
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    const QString referencia = GerarNFeTeste(3);
    // The same key.
    EXPECT_TRUE(referencia.contains(QStringLiteral("Id=\"") + nfe.infNFe.Id + u'"'));
    // Whole subtrees are compared, so a difference in any nested element of these groups fails,
    // and the streamed name tells which group it was.
    for (const char *grupo : {"infNFe/ide", "infNFe/emit", "infNFe/dest"})
        EXPECT_EQ(SubarvoreDe(e.xml, QString::fromLatin1(grupo)),
                  SubarvoreDe(referencia, QString::fromLatin1(grupo)))
            << grupo;
    // The second count runs across the items: one prod in each of the three det gives 3, where a
    // det without its prod would give 2.
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infNFe/det")), 3);
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infNFe/det/prod")), 3);
    for (const char *grupo : {"infNFe/det/prod", "infNFe/det/imposto", "infNFe/total",
                              "infNFe/transp", "infNFe/pag", "infNFe/infAdic"})
        EXPECT_EQ(SubarvoreDe(e.xml, QString::fromLatin1(grupo)),
                  SubarvoreDe(referencia, QString::fromLatin1(grupo)))
            << grupo;
    // The order matters as much as the content, because the NF-e schema defines these children as
    // a sequence.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe")),
              (QStringList{"ide", "emit", "dest", "det", "det", "det", "total", "transp", "pag",
                           "infAdic"}));
}

TEST(NFeXmlWriter, KeyIsWrittenBackAndReproduced)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    // A zero code asks the writer to choose one. The writer is used directly here because the key
    // and the document are read from it afterwards.
    nfe.ide.cNF = 0;
    TNFeXmlWriter w(nfe);
    w.GerarXml();
    const QString id = nfe.infNFe.Id;
    EXPECT_TRUE(VerificarChaveAcesso(id));
    // The Id is the prefix "NFe" followed by the 44-digit key, hence mid(3).
    EXPECT_EQ(w.ChaveNFe, id.mid(3));
    EXPECT_NE(nfe.ide.cNF, 0);
    // The code starts at position 35 of the key, so 3 + 35 = 38 in the Id; its 8 digits end at 45
    // and the check digit is the last character, at 46.
    EXPECT_EQ(nfe.ide.cNF, id.mid(38, 8).toInt());
    EXPECT_EQ(nfe.ide.cDV, id.right(1).toInt());
    const QString xml = w.Document().SaveToString();
    // Compared as text, unlike the integer check above, to cover the padding: a code of 1234 has
    // to appear as 00001234.
    EXPECT_EQ(TextoDe(xml, QStringLiteral("infNFe/ide/cNF")), id.mid(38, 8));
    // The first run stored a non-zero code in the model, so this run reuses it and arrives at the
    // same key. If the code stayed zero, a new one could be drawn on each run.
    w.GerarXml();
    EXPECT_EQ(nfe.infNFe.Id, id);

    // A note issued by a tax office carries the office's CNPJ in its key.
    nfe.avulsa.CNPJ = QStringLiteral("11222333000181");
    w.GerarXml();
    // The CNPJ follows the prefix (3), the state (2) and the year and month (4): 3 + 2 + 4 = 9,
    // for 14 digits.
    EXPECT_EQ(nfe.infNFe.Id.mid(9, 14), QStringLiteral("11222333000181"));
    // Reading the document again after the third run also shows the avulsa group taking its place
    // between emit and dest.
    EXPECT_EQ(FilhosDe(w.Document().SaveToString(), QStringLiteral("infNFe")).mid(0, 4),
              (QStringList{"ide", "emit", "avulsa", "dest"}));
}

TEST(NFeXmlWriter, RootSupplementAndSignature)
{
    TNFe nfe;
    PrepararNFCe(nfe);
    TEscrita e = Escrever(nfe);
    // The text begins directly with the root element, with no XML declaration before it.
    EXPECT_TRUE(
        e.xml.startsWith(QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">")));
    // With neither supplement nor signature data filled in, those two groups are left out rather
    // than written empty.
    EXPECT_EQ(FilhosDe(e.xml, QString()), QStringList{"infNFe"});
    // An NFC-e without an identified recipient has no dest.
    EXPECT_FALSE(FilhosDe(e.xml, QStringLiteral("infNFe")).contains(QStringLiteral("dest")));

    // A QR text without "?p=" is a CDATA section; one with it, plain text; urlChave from 4.00.
    nfe.infNFeSupl.qrCode = QStringLiteral("https://nfce.teste/qrcode?chNFe=1&tpAmb=2&x=<y>");
    nfe.infNFeSupl.urlChave = QStringLiteral("https://nfce.teste/consulta");
    e = Escrever(nfe);
    // Compared as raw text, since a parser returns the same value for a CDATA section and for
    // escaped characters. Inside the section the & and < stay as they are.
    EXPECT_TRUE(e.xml.contains(QStringLiteral(
        "<infNFeSupl><qrCode><![CDATA[https://nfce.teste/qrcode?chNFe=1&tpAmb=2&x=<y>]]>"
        "</qrCode><urlChave>https://nfce.teste/consulta</urlChave></infNFeSupl>")))
        << qPrintable(e.xml);
    nfe.infNFeSupl.qrCode =
        QStringLiteral("https://nfce.teste/qrcode?p=3524|2|2|1|ABCDEF0123456789");
    e = Escrever(nfe);
    EXPECT_TRUE(e.xml.contains(QStringLiteral(
        "<qrCode>https://nfce.teste/qrcode?p=3524|2|2|1|ABCDEF0123456789</qrCode>")));
    // urlChave is still filled in the model, so its absence from the output comes from the version
    // alone.
    nfe.infNFe.versao = 3.10;
    e = Escrever(nfe);
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFeSupl")), QStringList{"qrCode"});
    // Restored because the steps below generate from the same model, and the last one expects
    // versao="4.00".
    nfe.infNFe.versao = 4.0;

    // The signature block only for a signed model (by default), with the key's URI.
    EXPECT_FALSE(FilhosDe(e.xml, QString()).contains(QStringLiteral("Signature")));
    // Digest, signature value and certificate are filled in stages: the first two alone give no
    // Signature element, and the certificate completes the set.
    nfe.Signature.DigestValue = QStringLiteral("ZGlnZXN0");
    nfe.Signature.SignatureValue = QStringLiteral("YXNzaW5hdHVyYQ==");
    e = Escrever(nfe);
    EXPECT_FALSE(FilhosDe(e.xml, QString()).contains(QStringLiteral("Signature")));
    nfe.Signature.X509Certificate = QStringLiteral("Y2VydGlmaWNhZG8=");
    e = Escrever(nfe);
    EXPECT_EQ(FilhosDe(e.xml, QString()), (QStringList{"infNFe", "infNFeSupl", "Signature"}));
    // The writer stores the URI in the model as well as in the text, built from the key of that
    // run.
    EXPECT_EQ(nfe.Signature.URI, QStringLiteral("#NFe") + nfe.infNFe.Id.mid(3));
    EXPECT_TRUE(e.xml.contains(QStringLiteral("URI=\"#NFe") + nfe.infNFe.Id.mid(3) + u'"'));
    // With the three signature fields still filled, gtaNunca alone suppresses the block.
    e = Escrever(nfe, [](TNFeXmlWriterOptions &o) {
        o.GeracaoAssinatura = TGeracaoTagAssinatura::gtaNunca;
    });
    EXPECT_FALSE(FilhosDe(e.xml, QString()).contains(QStringLiteral("Signature")));

    // A protocol number makes nfeProc the root.
    nfe.procNFe.nProt = QStringLiteral("135240000000001");
    e = Escrever(nfe);
    // The NFe element follows the new root directly, so the note is nested whole and nfeProc
    // carries its own versao with two decimals.
    EXPECT_TRUE(e.xml.startsWith(QStringLiteral(
        "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe")))
        << qPrintable(e.xml.left(120));
}

TEST(NFeXmlWriter, OnlyValidatingGivesTheSameAlertsAndNoFields)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe, 2);
    // Two faults are planted, one in ide and one in emit, so that the alert lists compared below
    // are not empty. 99 is not an IBGE state code.
    nfe.ide.cUF = 99;
    nfe.emit.xNome.clear();
    const TEscrita completo = Escrever(nfe);
    // Same model, with validation only. The first run must not repair the planted faults in the
    // model, or the two lists would differ.
    const TEscrita validando =
        Escrever(nfe, [](TNFeXmlWriterOptions &o) { o.SomenteValidar = true; });
    EXPECT_EQ(validando.alertas, completo.alertas);
    EXPECT_TRUE(
        AlertasIguais(completo.alertas,
                      {Alerta("B02", "cUF", "Código IBGE da UF", "Conteúdo inválido"),
                       Alerta("C03", "xNome", "Razão social ou Nome", "Nenhum valor informado")}));
    // Group elements are still created when only validating, one det per item; it is the value
    // fields inside them that are missing.
    EXPECT_EQ(
        FilhosDe(validando.xml, QStringLiteral("infNFe")),
        (QStringList{"ide", "emit", "dest", "det", "det", "total", "transp", "pag", "infAdic"}));
    EXPECT_EQ(FilhosDe(validando.xml, QStringLiteral("infNFe/ide")), QStringList());
    // enderEmit survives because it is a group, while its sibling value fields such as xNome do
    // not appear.
    EXPECT_EQ(FilhosDe(validando.xml, QStringLiteral("infNFe/emit")), QStringList{"enderEmit"});

    // A second run starts from an empty alert list.
    TNFeXmlWriter w(nfe);
    // Both runs use one writer. Alerts carried over from the first would make four instead of the
    // expected two.
    w.GerarXml();
    w.GerarXml();
    EXPECT_EQ(w.ListaDeAlertas(), completo.alertas);
}

// Identification ---------------------------------------------------------------------------------

TEST(NFeXmlWriter, IdentificationByLayoutVersion)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    nfe.ide.dhSaiEnt = QDateTime(QDate(2024, 12, 11), QTime(8, 30), Qt::UTC);
    // Just the time part counts: the 2.00 layout below writes this as 08:30:00, and the date comes
    // from dhSaiEnt.
    nfe.ide.hSaiEnt = QDateTime(QDate(1899, 12, 30), QTime(8, 30), Qt::UTC);
    // The key is assembled with a matching check digit, so the alert list below holds nothing
    // about the reference. The prefix is added on purpose to see it removed.
    nfe.ide.NFref.New()->refNFe =
        QStringLiteral("NFe") +
        MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1, nfe.ide.dhEmi, 7, 1, 1234, 55);
    // The justification is enough to bring both dhCont and xJust into the group, though no
    // contingency date is set.
    nfe.ide.xJust = QStringLiteral("SEM CONEXAO COM A SEFAZ AUTORIZADORA");
    TEscrita e = Escrever(nfe);
    // In this layout NFref closes the group, after the contingency fields. The 2.00 list below has
    // it between cMunFG and tpImp.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/ide")),
              (QStringList{"cUF",     "cNF",      "natOp",  "mod",    "serie",    "nNF",
                           "dhEmi",   "dhSaiEnt", "tpNF",   "idDest", "cMunFG",   "tpImp",
                           "tpEmis",  "cDV",      "tpAmb",  "finNFe", "indFinal", "indPres",
                           "procEmi", "verProc",  "dhCont", "xJust",  "NFref"}));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/ide/dhEmi")),
              QStringLiteral("2024-12-10T10:00:00-03:00"));
    // The model holds 08:30 marked as UTC, and the output is 08:30 with -03:00 appended: the clock
    // reading is kept, not shifted to 05:30.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/ide/dhSaiEnt")),
              QStringLiteral("2024-12-11T08:30:00-03:00"));
    // A justification without a date: the required date-time written empty, and alerted.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/ide/dhCont")), QString());
    EXPECT_TRUE(
        AlertasIguais(e.alertas, {Alerta("B28", "dhCont", "Data e Hora da entrada em contingência",
                                         "Nenhum valor informado")}));
    // The referenced key loses its prefix and is still checked.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/ide/NFref/refNFe")),
              nfe.ide.NFref.Items(0)->refNFe.mid(3));

    nfe.infNFe.versao = 2.0;
    // Clearing the justification takes dhCont and xJust out of the 2.00 list as well.
    nfe.ide.xJust.clear();
    nfe.ide.cMunFGIBS = 0;
    e = Escrever(nfe);
    // The older layout has indPag and splits date and time into dEmi, dSaiEnt and hSaiEnt. It has
    // no idDest, indFinal or indPres.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/ide")),
              (QStringList{"cUF",    "cNF",     "natOp",   "indPag", "mod",     "serie",  "nNF",
                           "dEmi",   "dSaiEnt", "hSaiEnt", "tpNF",   "cMunFG",  "NFref",  "tpImp",
                           "tpEmis", "cDV",     "tpAmb",   "finNFe", "procEmi", "verProc"}));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/ide/dEmi")), QStringLiteral("2024-12-10"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/ide/hSaiEnt")), QStringLiteral("08:30:00"));

    // An NFC-e gets no exit date.
    TNFe nfce;
    PrepararNFCe(nfce);
    // A filled exit date is copied in, so that its absence below is due to the model 65 note and
    // not to an empty field.
    nfce.ide.dhSaiEnt = nfe.ide.dhSaiEnt;
    EXPECT_FALSE(FilhosDe(Escrever(nfce).xml, QStringLiteral("infNFe/ide"))
                     .contains(QStringLiteral("dhSaiEnt")));
}

TEST(NFeXmlWriter, DebitAndCreditNotesAndTheIBSMunicipality)
{
    // Each row gives a finNFe with the element it should bring and that element's text. The debit
    // and credit types are both set in each case, so finNFe alone decides.
    const struct
    {
        TfinNFe finalidade;
        const char *tag; // empty: neither
        const char *valor;
    } casos[] = {{TfinNFe::finNFe6, "tpNFDebito", "03"},
                 {TfinNFe::finNFe5, "tpNFCredito", "02"},
                 {TfinNFe::finNFe1, "", ""}};
    for (const auto &c : casos) {
        TNFe nfe;
        PrepararNFeRegimeNormal(nfe);
        nfe.ide.finNFe = c.finalidade;
        nfe.ide.tpNFDebito = TtpNFDebito::tpNFDebito03;
        nfe.ide.tpNFCredito = TtpNFCredito::tpNFCredito02;
        // 3550308 is the code of São Paulo; raising the last digit by one breaks the check digit.
        nfe.ide.cMunFGIBS = 3550309; // wrong check digit
        const TEscrita e = Escrever(nfe);
        const QStringList ide = FilhosDe(e.xml, QStringLiteral("infNFe/ide"));
        // Comparing two booleans tests presence and absence at once: the debit row needs
        // tpNFDebito there and tpNFCredito missing, and the third row needs both missing.
        EXPECT_EQ(ide.contains(QStringLiteral("tpNFDebito")), QLatin1String(c.tag) == "tpNFDebito");
        EXPECT_EQ(ide.contains(QStringLiteral("tpNFCredito")),
                  QLatin1String(c.tag) == "tpNFCredito");
        if (*c.tag) {
            EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/ide/") + QLatin1String(c.tag)),
                      QString::fromLatin1(c.valor));
        }
        // The same single alert is expected in each row, so the municipality check does not depend
        // on finNFe.
        EXPECT_TRUE(AlertasIguais(
            e.alertas, {Alerta("B12a", "cMunFGIBS",
                               "Código do Município de consumo, fato gerador do IBS / CBS",
                               "Conteúdo inválido")}));
    }
}

TEST(NFeXmlWriter, ReferencedDocuments)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    TNFrefCollectionItem *sig = nfe.ide.NFref.New();
    // The prefix is followed by 44 digits, and the element is expected to hold just the digits.
    sig->refNFeSig = QStringLiteral("NFe12345678901234567890123456789012345678901234");
    TNFrefCollectionItem *nf = nfe.ide.NFref.New();
    nf->refNF.cUF = 35;
    nf->refNF.AAMM = QStringLiteral("2413");
    nf->refNF.CNPJ = QStringLiteral("12345678000195");
    nf->refNF.mod = 2;
    nf->refNF.serie = 1;
    nf->refNF.nNF = 10;
    TNFrefCollectionItem *ecf = nfe.ide.NFref.New();
    ecf->refECF.mod = TmodRefECF::modRefECF2D;
    ecf->refECF.nECF = QStringLiteral("7");
    ecf->refECF.nCOO = QStringLiteral("abc");
    TEscrita e = Escrever(nfe);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/ide/NFref/refNFeSig")),
              QStringLiteral("12345678901234567890123456789012345678901234"));
    // A counter that is not a number becomes zero padded to six digits, and no alert is raised for
    // it. nECF is padded to three, so 7 gives 007.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/ide/NFref/refECF/nCOO")),
              QStringLiteral("000000"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/ide/NFref/refECF/nECF")),
              QStringLiteral("007"));
    // Model 2 is accepted from 4.00; the month 13 is not a period.
    EXPECT_TRUE(AlertasIguais(e.alertas, {Alerta("B16", "AAMM", "Ano e Mês", "Periodo inválido")}));
    nfe.infNFe.versao = 3.10;
    e = Escrever(nfe);
    // The period alert stays and the model alert joins it, because model 2 is not accepted in a
    // 3.10 note.
    EXPECT_TRUE(AlertasIguais(e.alertas, {Alerta("B16", "AAMM", "Ano e Mês", "Periodo inválido"),
                                          Alerta("B18", "mod", "Modelo do Documento Fiscal",
                                                 "Modelo de documento inválido")}));

    // 1000 references: all written, one alert.
    TNFe muitas;
    PrepararNFeRegimeNormal(muitas);
    // One key serves for the thousand references; repeating it raises no alert of its own, so the
    // count is the sole finding.
    const QString chave = MontarChaveAcesso(35, QStringLiteral("12345678000195"), 1,
                                            muitas.ide.dhEmi, 7, 1, 1234, 55);
    for (int i = 0; i < 1000; ++i)
        muitas.ide.NFref.New()->refNFe = chave;
    e = Escrever(muitas);
    // The limit is reported but not enforced: the 1000th reference is still written.
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infNFe/ide/NFref")), 1000);
    EXPECT_TRUE(AlertasIguais(
        e.alertas, {Alerta("B12a", "NFref", "Quantidade de Documento Fiscal",
                           "Número de ocorrências maior que o máximo permitido - Máximo 999")}));
}

// Parties --------------------------------------------------------------------------------------

TEST(NFeXmlWriter, RecipientRules)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    // Any name other than the homologation text would do; it has to differ for the replacement to
    // show.
    nfe.dest.xNome = QStringLiteral("CLIENTE");
    nfe.dest.indIEDest = TindIEDest::indIEDest1;
    nfe.dest.IE = QStringLiteral("ISENTO");
    TEscrita e = Escrever(nfe);
    // Homologation: the text is written and kept in the model.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/dest/xNome")), kHomologacaoDest);
    EXPECT_EQ(nfe.dest.xNome, kHomologacaoDest);
    // ISENTO is kept as a word, while a number further down loses its punctuation.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/dest/IE")), QStringLiteral("ISENTO"));
    // The registration still reads ISENTO in the model, so here indIEDest alone keeps the IE
    // element out.
    nfe.dest.indIEDest = TindIEDest::indIEDest2;
    EXPECT_FALSE(
        FilhosDe(Escrever(nfe).xml, QStringLiteral("infNFe/dest")).contains(QStringLiteral("IE")));
    nfe.dest.indIEDest = TindIEDest::indIEDest1;
    nfe.dest.IE = QStringLiteral("123.456.789.110");
    EXPECT_EQ(TextoDe(Escrever(nfe).xml, QStringLiteral("infNFe/dest/IE")),
              QStringLiteral("123456789110"));
    nfe.dest.IE.clear();
    EXPECT_FALSE(
        FilhosDe(Escrever(nfe).xml, QStringLiteral("infNFe/dest")).contains(QStringLiteral("IE")));
    // Before 3.00 an empty IE is an empty element, and indIEDest is not written but reset.
    nfe.infNFe.versao = 2.0;
    // Set to 9 because the field already held 1 from the steps above; otherwise the reset checked
    // at the end of this block could not be seen.
    nfe.dest.indIEDest = TindIEDest::indIEDest9;
    e = Escrever(nfe);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/dest/IE")), QString());
    EXPECT_FALSE(
        FilhosDe(e.xml, QStringLiteral("infNFe/dest")).contains(QStringLiteral("indIEDest")));
    EXPECT_EQ(nfe.dest.indIEDest, TindIEDest::indIEDest1);

    // A recipient abroad: the foreign id written empty, the address of "EXTERIOR".
    TNFe fora;
    PrepararNFeRegimeNormal(fora);
    // No CNPJ or CPF together with a foreign country code makes this a recipient abroad. Just the
    // country is changed in the address, so the 9999999, EXTERIOR and EX expected below are
    // supplied by the writer.
    fora.dest.CNPJCPF.clear();
    fora.dest.enderDest.cPais = 639;
    fora.dest.enderDest.xPais = QStringLiteral("ARGENTINA");
    e = Escrever(fora);
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/dest")).first(),
              QStringLiteral("idEstrangeiro"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/dest/idEstrangeiro")), QString());
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/dest/enderDest/cMun")),
              QStringLiteral("9999999"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/dest/enderDest/xMun")),
              QStringLiteral("EXTERIOR"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/dest/enderDest/UF")), QStringLiteral("EX"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/dest/enderDest/cPais")), QStringLiteral("639"));
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    // A country code with a wrong check digit.
    fora.dest.enderDest.cPais = 638;
    // 639 passed without an alert above, and 638 differs from it just in the last digit.
    EXPECT_TRUE(AlertasIguais(Escrever(fora).alertas,
                              {Alerta("E14", "cPais", "Código do País", "Conteúdo inválido")}));

    // An NFC-e with a CPF and no street: dest with CPF and name, no address.
    TNFe nfce;
    PrepararNFCe(nfce);
    // Eleven digits make the writer choose the CPF element for this field.
    nfce.dest.CNPJCPF = QStringLiteral("12345678909");
    e = Escrever(nfce);
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/dest")),
              (QStringList{"CPF", "xNome", "indIEDest"}));
}

TEST(NFeXmlWriter, IssuerAddressNumbersAndRegistrations)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    nfe.emit.IE = QStringLiteral("111.111.111.119");
    // Numbers with fewer than three digits are filled with zeros to three, so 7 gives 007 and 42
    // gives 042. Longer numbers and texts such as S/N stay as they are.
    const struct
    {
        const char *nro;
        const char *escrito;
    } numeros[] = {{"7", "007"}, {"42", "042"}, {"S/N", "S/N"}, {"1234", "1234"}};
    for (const auto &c : numeros) {
        nfe.emit.enderEmit.nro = QString::fromLatin1(c.nro);
        // The option is set for this call alone; the check after the loop generates without it and
        // gets the plain 7.
        const TEscrita e =
            Escrever(nfe, [](TNFeXmlWriterOptions &o) { o.CompletarNumeroEndereco = true; });
        EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/emit/enderEmit/nro")),
                  QString::fromLatin1(c.escrito));
        EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/emit/IE")), QStringLiteral("111111111119"));
    }
    nfe.emit.enderEmit.nro = QStringLiteral("7");
    EXPECT_EQ(TextoDe(Escrever(nfe).xml, QStringLiteral("infNFe/emit/enderEmit/nro")),
              QStringLiteral("7"));

    // Registrations checked on request.
    nfe.emit.IE = QStringLiteral("111111111118");
    // ISENTO must pass the registration check: the alerts expected below name the issuer's IE and
    // the ISUF, not this field.
    nfe.dest.IE = QStringLiteral("ISENTO");
    nfe.dest.ISUF = QStringLiteral("12345678");
    const TEscrita e = Escrever(nfe, [](TNFeXmlWriterOptions &o) { o.ConferirInscricoes = true; });
    EXPECT_TRUE(AlertasIguais(
        e.alertas, {Alerta("C17", "IE", "Inscrição Estadual", "Conteúdo inválido"),
                    Alerta("E18", "ISUF", "Inscrição na SUFRAMA", "Conteúdo inválido")}));
}

TEST(NFeXmlWriter, MunicipalitiesCompletedFromTheFile)
{
    // The folder starts empty and is removed with its contents at the end of the test, so nothing
    // left by another run can influence the lookup.
    QTemporaryDir pasta;
    auto normatizar = [&](TNFeXmlWriterOptions &o) {
        o.NormatizarMunicipios = true;
        o.PathArquivoMunicipios = pasta.path();
    };
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    // By name and UF.
    nfe.emit.enderEmit.cMun = 0;
    nfe.emit.enderEmit.xMun = QStringLiteral("Campinas");
    // By code.
    nfe.dest.enderDest.cMun = 3304557;
    // With name and UF cleared, the code 3304557 is the sole source for both. The issuer above is
    // the opposite case, with a name and UF but no code.
    nfe.dest.enderDest.xMun.clear();
    nfe.dest.enderDest.UF.clear();
    TEscrita e = Escrever(nfe, normatizar);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/emit/enderEmit/cMun")),
              QStringLiteral("3509502"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/dest/enderDest/UF")), QStringLiteral("RJ"));
    // Upper-cased before comparing, so the letter case of the stored name is not part of the
    // check.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/dest/enderDest/xMun")).toUpper(),
              QStringLiteral("RIO DE JANEIRO"));
    EXPECT_TRUE(AlertasIguais(e.alertas, {}));
    // The model keeps its values; without the option nothing is looked up.
    EXPECT_EQ(nfe.emit.enderEmit.cMun, 0);
    // This works because the first run left the model's code at 0. The lookup fills the output
    // only, unlike the homologation texts and GTIN values, which the writer stores in the model.
    e = Escrever(nfe);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/emit/enderEmit/cMun")), QStringLiteral("0"));
}

TEST(NFeXmlWriter, AuthorisedDownloadsAndAgriculture)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    // Eleven entries are one more than the ten allowed. As with the references, the extra one is
    // written and a single alert reports it.
    for (int i = 0; i < 11; ++i)
        nfe.autXML.New()->CNPJCPF = QStringLiteral("12345678909");
    nfe.agropecuario.defensivo.New()->nReceituario = QStringLiteral("R1");
    nfe.agropecuario.defensivo.Items(0)->CPFRespTec = QStringLiteral("12345678909");
    // Both kinds of agricultural data are filled, and the output holds just defensivo: the transit
    // guide is left out when a pesticide entry exists.
    nfe.agropecuario.guiaTransito.tpGuia = TtpGuia::tpGuia1;
    const TEscrita e = Escrever(nfe);
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infNFe/autXML")), 11);
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/agropecuario")), QStringList{"defensivo"});
    EXPECT_TRUE(AlertasIguais(
        e.alertas, {Alerta("G50", "autXML", "",
                           "Número de ocorrências maior que o máximo permitido - Máximo 10")}));
}

// Items ----------------------------------------------------------------------------------------

TEST(NFeXmlWriter, GtinRulesByDateAndCheckDigit)
{
    // The rows sit on both sides of the limit: in 4.00, an issue date of 2 December 2018 gives SEM
    // GTIN and the day before leaves the element empty. In 3.10 it stays empty even for 2024.
    const struct
    {
        double versao;
        QDate emissao;
        const char *escrito;
    } casos[] = {{4.0, QDate(2018, 12, 2), "SEM GTIN"},
                 {4.0, QDate(2018, 12, 1), ""},
                 {3.10, QDate(2024, 1, 1), ""}};
    for (const auto &c : casos) {
        TNFe nfe;
        PrepararNFeRegimeNormal(nfe);
        nfe.infNFe.versao = c.versao;
        nfe.ide.dhEmi = QDateTime(c.emissao, QTime(10, 0), Qt::UTC);
        nfe.det.Items(0)->prod.cEAN.clear();
        // Two blanks have to be treated like an empty code.
        nfe.det.Items(0)->prod.cEANTrib = QStringLiteral("  ");
        const TEscrita e = Escrever(nfe);
        EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/prod/cEAN")),
                  QString::fromLatin1(c.escrito))
            << c.emissao.toString().toStdString();
        EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/prod/cEANTrib")),
                  QString::fromLatin1(c.escrito));
        // The model receives the same value as the output, so a later run on it starts from SEM
        // GTIN rather than from an empty field.
        EXPECT_EQ(nfe.det.Items(0)->prod.cEAN, QString::fromLatin1(c.escrito));
    }

    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    // For 789123456789 the weighted sum is 36 + 3 x 33 = 135, so the check digit is 5. The code
    // ending in 4 is therefore wrong, and the one in cEANTrib is right.
    nfe.det.Items(0)->prod.cEAN = QStringLiteral("7891234567894");
    nfe.det.Items(0)->prod.cEANTrib = QStringLiteral("7891234567895");
    // The expected alert takes its text from ValidarGTIN itself. ASSERT stops the test here if
    // that text were empty, since the comparison below would then mean nothing.
    ASSERT_FALSE(ValidarGTIN(QStringLiteral("7891234567894")).isEmpty());
    EXPECT_TRUE(AlertasIguais(Escrever(nfe).alertas,
                              {Alerta("I03", "cEAN", "Código de Barra do Item",
                                      ValidarGTIN(QStringLiteral("7891234567894")))}));
}

TEST(NFeXmlWriter, ProductValuesAndFiscalCodes)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    // A reference into the model, so changes through p reach each later Escrever(nfe).
    TProd &p = nfe.det.Items(0)->prod;
    p.vUnCom = 12.5;
    // A quantity of zero must still be written, as 0.0000, and not skipped.
    p.qCom = Currency();
    p.CEST = QStringLiteral("28.038.00");
    p.indEscala = TindEscala::indEscalaS;
    p.CNPJFab = QStringLiteral("12345678000195");
    p.cBenef = QStringLiteral("SP000001");
    p.indBemMovelUsado = TIndicadorEx::iexSim;
    TEscrita e = Escrever(nfe);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/prod/vUnCom")),
              QStringLiteral("12.5000000000"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/prod/qCom")), QStringLiteral("0.0000"));
    // The first three children are skipped; the next five show the order in which the fiscal codes
    // follow NCM.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/det/prod")).mid(3, 5),
              (QStringList{"NCM", "CEST", "indEscala", "CNPJFab", "cBenef"}));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/prod/CEST")), QStringLiteral("2803800"));
    EXPECT_TRUE(FilhosDe(e.xml, QStringLiteral("infNFe/det/prod"))
                    .contains(QStringLiteral("indBemMovelUsado")));

    nfe.infNFe.versao = 3.10;
    e = Escrever(nfe);
    const QStringList prod = FilhosDe(e.xml, QStringLiteral("infNFe/det/prod"));
    // CEST stays in 3.10, but indEscala, CNPJFab and cBenef drop out although they are still
    // filled, so CFOP comes right after it.
    EXPECT_EQ(prod.mid(3, 3), (QStringList{"NCM", "CEST", "CFOP"}));
    EXPECT_FALSE(prod.contains(QStringLiteral("indBemMovelUsado")));
    // A model of a layout before 2.00 writes unit values with four decimals.
    nfe.infNFe.versao = 1.10;
    EXPECT_EQ(TextoDe(Escrever(nfe).xml, QStringLiteral("infNFe/det/prod/vUnCom")),
              QStringLiteral("12.5000"));
}

TEST(NFeXmlWriter, HomologationTextOnTheFirstItem)
{
    // Two conditions have to meet: the homologation environment, and either model 65 or a model 55
    // note printed as simplified type 2. The other rows each break one of them.
    const struct
    {
        int modelo;
        TFisTipoAmbiente ambiente;
        TFisTipoImpressao impressao;
        bool texto;
    } casos[] = {
        {65, TFisTipoAmbiente::taHomologacao, TFisTipoImpressao::tiNFCe, true},
        {55, TFisTipoAmbiente::taHomologacao, TFisTipoImpressao::tiSimplificadoTipo2, true},
        {55, TFisTipoAmbiente::taHomologacao, TFisTipoImpressao::tiRetrato, false},
        // A production note printed as simplified type 2 keeps its product name.
        {55, TFisTipoAmbiente::taProducao, TFisTipoImpressao::tiSimplificadoTipo2, false},
        {65, TFisTipoAmbiente::taProducao, TFisTipoImpressao::tiNFCe, false},
    };
    for (const auto &c : casos) {
        // A fresh note for each row is necessary, because the writer overwrites the product name
        // in the model and the text would carry over to the next row.
        TNFe nfe;
        c.modelo == 65 ? PrepararNFCe(nfe, 2) : PrepararNFeRegimeNormal(nfe, 2);
        nfe.ide.tpAmb = c.ambiente;
        nfe.ide.tpImp = c.impressao;
        const TEscrita e = Escrever(nfe);
        EXPECT_EQ(nfe.det.Items(0)->prod.xProd,
                  c.texto ? kHomologacaoProd : QStringLiteral("PRODUTO DE TESTE 1"))
            << c.modelo << int(c.ambiente) << int(c.impressao);
        // The second item shows that the replacement stops at the first one.
        EXPECT_EQ(nfe.det.Items(1)->prod.xProd, QStringLiteral("PRODUTO DE TESTE 2"));
    }
}

TEST(NFeXmlWriter, TextsHoldingMarkupComeBackUnchanged)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    // The name contains the CDATA end mark itself. Wrapped in a CDATA section it would be cut at
    // that mark, so it has to be escaped, which the last check confirms.
    const QString nome = QStringLiteral("A & B <![CDATA[x]]>");
    nfe.det.Items(0)->prod.xProd = nome;
    const TEscrita e = Escrever(nfe);
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/prod/xProd")), nome);
    EXPECT_FALSE(e.xml.contains(QStringLiteral("<![CDATA[")));
}

TEST(NFeXmlWriter, ListLimitsAndImportDeclarations)
{
    TNFe nfe;
    // 991 items and nine NVE entries each exceed their limit, 990 and 8, by exactly one.
    PrepararNFeRegimeNormal(nfe, 991);
    TProd &p = nfe.det.Items(0)->prod;
    for (int i = 0; i < 9; ++i)
        p.NVE.New()->NVE = QStringLiteral("AA0001");
    TDICollectionItem *di = p.DI.New();
    di->nDI = QStringLiteral("123");
    di->dDI = nfe.ide.dhEmi;
    di->xLocDesemb = QStringLiteral("SANTOS");
    di->UFDesemb = QStringLiteral("SP");
    di->dDesemb = nfe.ide.dhEmi;
    di->tpViaTransp = TtpViaTransp::tpViaTransp1;
    di->tpIntermedio = TtpIntermedio::tpIntermedio1;
    di->cExportador = QStringLiteral("EXP");
    TEscrita e = Escrever(nfe);
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infNFe/det")), 991);
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infNFe/det/prod/NVE")), 9);
    // Maritime transport: vAFRMM written even at zero.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/prod/DI/vAFRMM")), QStringLiteral("0.00"));
    // One alert per exceeded list, however many entries it holds, and the counts above show that
    // nothing was cut off.
    EXPECT_TRUE(AlertasIguais(
        e.alertas, {Alerta("I05a", "NVE", "Numero do item",
                           "Número de ocorrências maior que o máximo permitido - Máximo 8"),
                    Alerta("H02", "nItem", "Numero do item",
                           "Número de ocorrências maior que o máximo permitido - Máximo 990")}));
    // vAFRMM is still zero, so with another means of transport the element disappears instead of
    // being written as 0.00.
    di->tpViaTransp = TtpViaTransp::tpViaTransp7;
    e = Escrever(nfe);
    EXPECT_FALSE(
        FilhosDe(e.xml, QStringLiteral("infNFe/det/prod/DI")).contains(QStringLiteral("vAFRMM")));
}

// Product special groups --------------------------------------------------------------------------

TEST(NFeXmlWriter, VehicleMedicineAndFuel)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    TProd &p = nfe.det.Items(0)->prod;
    // Colour and power without a chassi are not enough to produce the vehicle group.
    p.veicProd.xCor = QStringLiteral("PRATA");
    p.veicProd.pot = QStringLiteral("100");
    TEscrita e = Escrever(nfe);
    EXPECT_FALSE(
        FilhosDe(e.xml, QStringLiteral("infNFe/det/prod")).contains(QStringLiteral("veicProd")));

    for (int i = 0; i < 2; ++i) {
        TMedCollectionItem *m = p.med.New();
        m->cProdANVISA = QStringLiteral("1234567890123");
        m->vPMC = Currency(10);
    }
    // This product code is what brings in descANP and the three gas shares. pGNn and pGNi were
    // never set and are written all the same.
    p.comb.cProdANP = 210203001;
    p.comb.descANP = QStringLiteral("GLP");
    p.comb.pGLP = Currency(100);
    p.comb.UFCons = QStringLiteral("XX");
    e = Escrever(nfe);
    EXPECT_EQ(ContarElementos(e.xml, QStringLiteral("infNFe/det/prod/med")), 2);
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/det/prod/med")),
              (QStringList{"cProdANVISA", "vPMC"}));
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/det/prod/comb")),
              (QStringList{"cProdANP", "descANP", "pGLP", "pGNn", "pGNi", "UFCons"}));
    // The number of decimals follows the value here: 100 is written with two, while the zero share
    // below has four.
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/prod/comb/pGLP")),
              QStringLiteral("100.00"));
    EXPECT_EQ(TextoDe(e.xml, QStringLiteral("infNFe/det/prod/comb/pGNn")),
              QStringLiteral("0.0000"));
    EXPECT_TRUE(AlertasIguais(
        e.alertas, {Alerta("K01", "med", "Numero do item",
                           "Número de ocorrências maior que o máximo permitido - Máximo 1"),
                    Alerta("L120", "UFcons", "Sigla da UF de consumo", "Conteúdo inválido")}));

    // Another fuel writes none of the shares; a 3.10 note writes the medicine's batch.
    p.comb.cProdANP = 320102001;
    // A valid state again, replacing the XX that caused the UFcons alert.
    p.comb.UFCons = QStringLiteral("SP");
    nfe.infNFe.versao = 3.10;
    e = Escrever(nfe);
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/det/prod/comb")),
              (QStringList{"cProdANP", "UFCons"}));
    // The batch fields appear although the test never set them, and cProdANVISA, which it did set,
    // is not written in 3.10.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/det/prod/med")),
              (QStringList{"nLote", "qLote", "dFab", "dVal", "vPMC"}));

    // With a chassi the vehicle group is written whole.
    p.veicProd.chassi = QStringLiteral("9BWZZZ377VT004251");
    e = Escrever(nfe);
    // Just chassi, colour and power were set; the remaining children are written from unset
    // fields, which is why the count is 24.
    EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("infNFe/det/prod/veicProd")).size(), 24);
}

// Generations from several threads: each gives what it gives alone (they run one at a time over
// the process-wide time zones and municipality lookup).
TEST(NFeXmlWriter, GenerationsFromSeveralThreads)
{
    QTemporaryDir pasta;
    // Each call builds its own note, so the threads share nothing from the test but the folder
    // path. The zero code with a name forces a municipality lookup in each generation.
    auto escrever = [&](int cUF) {
        TNFe nfe;
        PrepararNFeRegimeNormal(nfe, 2);
        nfe.ide.cUF = cUF;
        nfe.emit.enderEmit.cMun = 0;
        nfe.emit.enderEmit.xMun = QStringLiteral("Campinas");
        return Escrever(nfe,
                        [&](TNFeXmlWriterOptions &o) {
                            o.NormatizarMunicipios = true;
                            o.PathArquivoMunicipios = pasta.path();
                        })
            .xml;
    };
    // Both reference texts are produced before any thread starts, so they are results of
    // undisturbed runs.
    const QString sp = escrever(35);
    const QString am = escrever(13);
    // State 13 has the offset -04:00. 09:00 there is the same instant as the 10:00 at -03:00
    // expected for state 35, so a zone mixed up between threads would change the text.
    EXPECT_TRUE(am.contains(QStringLiteral("<dhEmi>2024-12-10T09:00:00-04:00</dhEmi>")));
    std::vector<std::thread> threads;
    // Threads count mismatches in an atomic, and the expectation is evaluated once in the main
    // thread after they have ended.
    std::atomic<int> diferentes{0};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs; the
        // rest is captured by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                // Neighbouring threads start on different states: at i = 0 thread 0 takes 35 and
                // thread 1 takes 13, and each then alternates. This mixes the two zones as much as
                // possible.
                const int cUF = (t + i) % 2 ? 13 : 35;
                if (escrever(cUF) != (cUF == 13 ? am : sp))
                    ++diferentes;
            }
        });
    }
    // Joining has to come before the counter is read and before the captured locals go out of
    // scope; destroying a thread that is still joinable would also end the program.
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(diferentes.load(), 0);
}

} // namespace
