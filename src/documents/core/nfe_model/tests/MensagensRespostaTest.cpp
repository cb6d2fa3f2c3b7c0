/*
 * Feeds reply texts from the invoice service, written out here or built by test helpers, to the
 * reply classes and checks the fields they fill. Each test puts a text in XmlRetorno, or in
 * Leitor.Arquivo for the batch receipt, calls LerXml, then compares its result and the fields.
 * Several tests read again into the same object, since leftovers and repeated list items can only
 * show there. Empty texts must make LerXml return false, as must malformed ones and those that
 * declare an external entity. Unknown environment codes differ by class: the status and batch
 * replies reject them, while the receipt and situation replies read them as production.
 */
#include "documents/core/nfe_model/AdmCSCNFCe.h"
#include "documents/core/nfe_model/ConsCad.h"
#include "documents/core/nfe_model/ConsReciDFe.h"
#include "documents/core/nfe_model/ConsSitNFe.h"
#include "documents/core/nfe_model/ConsStatServ.h"
#include "documents/core/nfe_model/InutNFe.h"
#include "documents/core/nfe_model/tests/ConstantesNFeTeste.h"
#include "documents/core/tests/NFeTeste.h"
#include "testsupport/RelogioCpu.h"
#include "testsupport/TaxAuthorityMock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The result is local time with no offset. The replies say 10:05:00-03:00 and the tests expect
// Data(..., 10, 5), which holds in any machine time zone only if the readers keep the clock time
// as written and do not convert it.
QDateTime Data(int a, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(a, m, d), QTime(h, min, s));
}

// A reply that declares an entity on a local file whose text must never reach a field.
struct TArquivoSecreto
{
    // The members are built before this body runs, so the folder already exists. The local QFile
    // closes when the constructor ends, which puts the text on disk before any reply refers to it.
    TArquivoSecreto()
    {
        QFile f(pasta.filePath(QStringLiteral("segredo.txt")));
        f.open(QIODevice::WriteOnly);
        f.write("SEGREDO");
    }
    // Gives the prolog to put before a reply that has no XML declaration of its own. raiz must be
    // the reply's root element name. Both values go into one arg call, so a percent sign in the
    // folder path is not taken for a placeholder.
    QString Doctype(const QString &raiz) const
    {
        return QStringLiteral(
                   "<?xml version=\"1.0\"?><!DOCTYPE %1 [<!ENTITY x SYSTEM \"file://%2\">]>")
            .arg(raiz, pasta.filePath(QStringLiteral("segredo.txt")));
    }
    // Deletes the folder and the file when it is destroyed, so the object must outlive every
    // LerXml call on a text that names the file. Otherwise the read would fail merely because the
    // file is gone.
    QTemporaryDir pasta;
};

TEST(MensagensResposta, StatusAndBatchReplies)
{
    // The two-string arg call fills %1 and %2 together; the later arg(int) then fills %3, the only
    // one left. The failing cases below reuse the same template, so they differ from the good
    // reply only in the part under test.
    const QString status =
        QStringLiteral("<retConsStatServ %1 versao=\"4.00\"><tpAmb>%2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%3</cStat>"
                       "<xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
                       "<dhRecbto>2024-12-10T10:05:00-03:00</dhRecbto><tMed>1</tMed>"
                       "<dhRetorno>2024-12-10T11:00:00-03:00</dhRetorno><xObs>Sem observacao</xObs>"
                       "</retConsStatServ>");
    // The braces matter: with parentheses around QString() this line would declare a function
    // instead of an object.
    TRetConsStatServ ret{QString()};
    ret.XmlRetorno = status.arg(AtributoNsNFe, QStringLiteral("2")).arg(107);
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("4.00"));
    EXPECT_EQ(ret.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(ret.verAplic, QStringLiteral("SP_NFE_PL009_V4"));
    EXPECT_EQ(ret.cStat, 107);
    EXPECT_EQ(ret.xMotivo, QStringLiteral("Servico em Operacao"));
    EXPECT_EQ(ret.cUF, 35);
    EXPECT_EQ(ret.dhRecbto, Data(2024, 12, 10, 10, 5));
    EXPECT_EQ(ret.tMed, 1);
    EXPECT_EQ(ret.dhRetorno, Data(2024, 12, 10, 11));
    EXPECT_EQ(ret.xObs, QStringLiteral("Sem observacao"));

    TArquivoSecreto segredo;
    // Each case needs its own reason to fail: no text, an environment code of X, a root element
    // that is not closed, and an entity reference in place of the reason text. nome only labels
    // the failure message.
    struct TCaso
    {
        const char *nome;
        QString texto;
    } falhas[] = {
        {"vazio", QString()},
        {"tpAmb truncado", status.arg(AtributoNsNFe, QStringLiteral("X")).arg(108)},
        {"malformado", QStringLiteral("<retConsStatServ><cStat>108</cStat>")},
        {"entidade externa",
         segredo.Doctype(QStringLiteral("retConsStatServ")) +
             status.arg(AtributoNsNFe, QStringLiteral("2"))
                 .arg(108)
                 .replace(QStringLiteral("Servico em Operacao"), QStringLiteral("&x;"))},
    };
    for (const TCaso &c : falhas) {
        TRetConsStatServ r{QString()};
        r.XmlRetorno = c.texto;
        EXPECT_FALSE(r.LerXml()) << c.nome;
        // The failing texts that have a status all carry 108, unlike the 107 of the good reply, so
        // finding 108 here would mean that a rejected text still reached the fields.
        EXPECT_NE(r.cStat, 108) << c.nome;
        EXPECT_FALSE(r.xMotivo.contains(QLatin1String("SEGREDO"))) << c.nome;
    }

    // %3 takes the whole infRec group, so passing an empty string yields a reply without a
    // receipt.
    const QString envio = QStringLiteral("<retEnviNFe %1 versao=\"4.00\"><tpAmb>%2</tpAmb>"
                                         "<verAplic>SP</verAplic><cStat>103</cStat>"
                                         "<xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                                         "<dhRecbto>2024-12-10T10:05:00-03:00</dhRecbto>%3"
                                         "</retEnviNFe>");
    TretEnvDFe lote;
    lote.XmlRetorno = envio.arg(AtributoNsNFe, QStringLiteral("2"),
                                QStringLiteral("<infRec><nRec>351000000000001</nRec>"
                                               "<tMed>3</tMed></infRec>"));
    ASSERT_TRUE(lote.LerXml());
    EXPECT_EQ(lote.cStat, 103);
    EXPECT_EQ(lote.cUF, 35);
    EXPECT_EQ(lote.infRec.nRec, QStringLiteral("351000000000001"));
    EXPECT_EQ(lote.infRec.tMed, 3);
    // A batch reply with no infRec is still valid: LerXml succeeds and the receipt number stays
    // empty, so callers have to check nRec and not just the result.
    TretEnvDFe semRecibo;
    semRecibo.XmlRetorno = envio.arg(AtributoNsNFe, QStringLiteral("1"), QString());
    EXPECT_TRUE(semRecibo.LerXml());
    EXPECT_EQ(semRecibo.tpAmb, TFisTipoAmbiente::taProducao);
    EXPECT_EQ(semRecibo.infRec.nRec, QString());
    TretEnvDFe ruim;
    // Environment 3 is neither production (1) nor homologation (2), and this class refuses the
    // reply. The receipt reply below accepts such a code instead.
    ruim.XmlRetorno = envio.arg(AtributoNsNFe, QStringLiteral("3"), QString());
    EXPECT_FALSE(ruim.LerXml());
}

// Builds a receipt reply with two protocols whatever the status, so that tests can tell whether
// the reader goes by cStat or by the groups present. The first protocol is authorised; the second
// is a rejection, 539, with neither digest nor protocol number. Its key keeps the first 43
// characters of the test key and ends in 9. The protocols are joined on after the arg calls, so
// their text is not searched for placeholders.
QString RespostaRecibo(int cStat, const QString &tpAmb = QStringLiteral("2"))
{
    return QStringLiteral("<retConsReciNFe %1 versao=\"4.00\"><tpAmb>%2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><nRec>351000000000001</nRec>"
                          "<cStat>%3</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2024-12-10T10:05:00-03:00</dhRecbto>")
               .arg(AtributoNsNFe, tpAmb)
               .arg(cStat) +
           TFiscoConsultasMock::ProtNFe(ChaveNFeTeste, 100, QStringLiteral("digest1="),
                                        QStringLiteral("135240000000001")) +
           TFiscoConsultasMock::ProtNFe(ChaveNFeTeste.left(43) + u'9', 539, QString(), QString()) +
           QStringLiteral("</retConsReciNFe>");
}

TEST(MensagensResposta, ReceiptReplyReadsProtocolsOnlyFor104AndOnceEachRead)
{
    TRetConsReciDFe ret(QStringLiteral("NFe"));
    ret.Leitor.Arquivo = RespostaRecibo(104);
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("4.00"));
    EXPECT_EQ(ret.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(ret.nRec, QStringLiteral("351000000000001"));
    EXPECT_EQ(ret.cStat, 104);
    EXPECT_EQ(ret.cUF, 35);
    ASSERT_EQ(ret.ProtDFe.Count(), 2);
    // The references a and b point at items held by the list. Use them only before the next
    // LerXml, which may replace those items.
    const TProtDFeCollectionItem &a = *ret.ProtDFe.GetItem(0);
    EXPECT_EQ(a.Id, QStringLiteral("ID135240000000001"));
    EXPECT_EQ(a.chDFe, ChaveNFeTeste);
    EXPECT_EQ(a.nProt, QStringLiteral("135240000000001"));
    EXPECT_EQ(a.digVal, QStringLiteral("digest1="));
    EXPECT_EQ(a.cStat, 100);
    EXPECT_EQ(a.xMotivo, QStringLiteral("Autorizado o uso da NF-e"));
    // XmlProt has to hold the group with its own opening and closing tags, not just the content
    // between them.
    EXPECT_TRUE(a.XmlProt.startsWith(QLatin1String("<protNFe versao=\"4.00\">")));
    EXPECT_TRUE(a.XmlProt.endsWith(QLatin1String("</protNFe>")));
    const TProtDFeCollectionItem &b = *ret.ProtDFe.GetItem(1);
    EXPECT_EQ(b.chDFe, ChaveNFeTeste.left(43) + u'9');
    // The batch status 104 and the status of each protocol are separate values: one batch can hold
    // an authorised invoice, 100, beside a rejected one, 539.
    EXPECT_EQ(b.cStat, 539);
    EXPECT_EQ(b.nProt, QString());

    // The receipt poll reads into the same object again: the protocols are not repeated.
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.ProtDFe.Count(), 2);

    // Another status carries no protocol, whatever groups the text holds.
    ret.Leitor.Arquivo = RespostaRecibo(105);
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 105);
    // The list held two items from the reads above, so zero also shows that a read which takes no
    // protocols empties it.
    EXPECT_EQ(ret.ProtDFe.Count(), 0);

    // List-style environment: an unknown code reads as production.
    ret.Leitor.Arquivo = RespostaRecibo(104, QStringLiteral("7"));
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.tpAmb, TFisTipoAmbiente::taProducao);

    TArquivoSecreto segredo;
    // The second text is well formed but has another root element. The third declares the entity
    // without using it anywhere, so the declaration alone must be enough to make the read fail.
    for (const QString &ruim :
         {QString(), QStringLiteral("<retConsStatServ/>"),
          segredo.Doctype(QStringLiteral("retConsReciNFe")) + RespostaRecibo(104)}) {
        TRetConsReciDFe r(QStringLiteral("NFe"));
        r.Leitor.Arquivo = ruim;
        EXPECT_FALSE(r.LerXml()) << ruim.left(60).toStdString();
        EXPECT_EQ(r.ProtDFe.Count(), 0);
    }
}

// A batch reply is read in one pass: 20,000 protocols (about 8 MB of text) in well under the
// time the group-by-group copies took for 800 (over a second), and each protocol read whole.
TEST(MensagensResposta, ReceiptReplyOfThousandsOfProtocolsIsReadInOnePass)
{
    const int n = 20000;
    TRetConsReciDFe ret(QStringLiteral("NFe"));
    ret.Leitor.Arquivo = RetornoReciboTeste(n);
    // Created only after the large text is in place, so that building it does not count towards
    // the limit.
    TRelogioCpu relogio;
    ASSERT_TRUE(ret.LerXml());
    EXPECT_LT(relogio.Elapsed(), 5000);
    ASSERT_EQ(ret.ProtDFe.Count(), n);
    // Samples the first, second, middle and last items, where a slip in position would show.
    // Numbers follow the index: i = 19999 gives protocol 135240000020000, which needs the 64-bit
    // LL constant.
    for (int i : {0, 1, n / 2, n - 1}) {
        const TProtDFeCollectionItem &p = *ret.ProtDFe.GetItem(i);
        const QString protocolo = QString::number(135240000000001LL + i);
        EXPECT_EQ(p.nProt, protocolo);
        EXPECT_EQ(p.Id, QStringLiteral("ID") + protocolo);
        // The invoice number fills nine digits of the access key, after the first 25. For i =
        // 19999 the expected text is 000020000, so a protocol paired with the wrong key is caught.
        EXPECT_EQ(p.chDFe.mid(25, 9), QStringLiteral("%1").arg(i + 1, 9, 10, QLatin1Char('0')));
        EXPECT_EQ(p.cStat, 100);
        // Compares everything from the protocol number to the closing tag, so a group cut short or
        // running into the next one fails.
        EXPECT_TRUE(p.XmlProt.endsWith(protocolo + QStringLiteral("</nProt><digVal>"
                                                                  "bm90YSBkZSB0ZXN0ZSBhc3NpbmFkYT0="
                                                                  "</digVal><cStat>100</cStat>"
                                                                  "<xMotivo>Autorizado o uso da "
                                                                  "NF-e</xMotivo></infProt>"
                                                                  "</protNFe>")));
    }

    // The reader's walk starts over for an earlier occurrence, another closing tag or another
    // text of the same size.
    TLeitor &l = ret.Leitor;
    // The last argument picks the occurrence, counted from 1. The order of these calls is the
    // point of the check: going from the third protNFe to the second moves backwards, and infProt
    // then changes the tag while the occurrence stays the same.
    EXPECT_TRUE(l.ExtrairGrupo(1, QStringLiteral("protNFe"), QString(), 3)
                    .contains(QStringLiteral("<nProt>135240000000003<")));
    EXPECT_TRUE(l.ExtrairGrupo(1, QStringLiteral("protNFe"), QString(), 2)
                    .contains(QStringLiteral("<nProt>135240000000002<")));
    EXPECT_TRUE(l.ExtrairGrupo(1, QStringLiteral("infProt"), QString(), 2)
                    .contains(QStringLiteral("<nProt>135240000000002<")));
    // One past the last protocol gives an empty text, not the last group again.
    EXPECT_TRUE(l.ExtrairGrupo(1, QStringLiteral("protNFe"), QString(), n + 1).isEmpty());
    // Only one digit changes, 02 to 92, so the length stays equal and a reader that compared sizes
    // alone would return the old group. The closing < keeps the pattern from matching the start of
    // a longer number. The copy is edited, and the reader gets the finished text in one
    // assignment.
    l.Arquivo = QString(l.Arquivo).replace(QStringLiteral("<nProt>135240000000002<"),
                                           QStringLiteral("<nProt>135240000000092<"));
    EXPECT_TRUE(l.ExtrairGrupo(1, QStringLiteral("protNFe"), QString(), 2)
                    .contains(QStringLiteral("<nProt>135240000000092<")));
}

// extra goes in as the last children of the root, after the header fields, and is joined on
// outside the arg calls so that its content is left as it is.
QString RespostaSituacao(int cStat, const QString &extra)
{
    return QStringLiteral("<retConsSitNFe %1 versao=\"4.00\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>%2</cStat>"
                          "<xMotivo>Motivo</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2024-12-11T08:00:00-03:00</dhRecbto><chNFe>%3</chNFe>")
               .arg(AtributoNsNFe)
               .arg(cStat)
               .arg(ChaveNFeTeste) +
           extra + QStringLiteral("</retConsSitNFe>");
}

TEST(MensagensResposta, SituationReplyProtocolCancellationAndEvents)
{
    const QString prot = TFiscoConsultasMock::ProtNFe(
        ChaveNFeTeste, 100, QStringLiteral("digest1="), QStringLiteral("135240000000001"));
    const QString canc =
        QStringLiteral(
            "<retCancNFe versao=\"2.00\"><infCanc><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
            "<cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo><cUF>35</cUF>"
            "<chNFe>%1</chNFe><dhRecbto>2024-12-11T09:00:00-03:00</dhRecbto>"
            "<nProt>135240000000999</nProt></infCanc></retCancNFe>")
            .arg(ChaveNFeTeste);
    TRetConsSitNFe ret(QStringLiteral("4.00"));
    // The event list does not exist until a reply has been read. After a read it is there even
    // when the reply has no events, with a count of zero, so code that uses it before LerXml has
    // to test for null.
    EXPECT_EQ(ret.procEventoNFe, nullptr);
    EXPECT_EQ(ret.protNFe.tagProc, QStringLiteral("nfeProc"));
    ret.XmlRetorno = RespostaSituacao(101, prot + canc);
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 101);
    EXPECT_EQ(ret.chNFe, ChaveNFeTeste);
    // The reply is stamped 08:00 and the cancellation inside it 09:00. Fields such as dhRecbto,
    // cStat and chNFe occur at both levels, and the different hours show that each value comes
    // from its own group. The protocol numbers, ending in 001 and 999, do the same for nProt.
    EXPECT_EQ(ret.dhRecbto, Data(2024, 12, 11, 8));
    EXPECT_TRUE(ret.XmlProtNFe.startsWith(QLatin1String("<protNFe versao=\"4.00\">")));
    EXPECT_EQ(ret.protNFe.chDFe, ChaveNFeTeste);
    EXPECT_EQ(ret.protNFe.nProt, QStringLiteral("135240000000001"));
    EXPECT_EQ(ret.protNFe.digVal, QStringLiteral("digest1="));
    EXPECT_EQ(ret.protNFe.cStat, 100);
    EXPECT_EQ(ret.retCancNFe.cStat, 101);
    EXPECT_EQ(ret.retCancNFe.nProt, QStringLiteral("135240000000999"));
    EXPECT_EQ(ret.retCancNFe.chNFe, ChaveNFeTeste);
    EXPECT_EQ(ret.retCancNFe.dhRecbto, Data(2024, 12, 11, 9));
    ASSERT_NE(ret.procEventoNFe, nullptr);
    EXPECT_EQ(ret.procEventoNFe->Count(), 0);

    // A denial carries its protocol.
    TRetConsSitNFe denegada(QStringLiteral("4.00"));
    denegada.XmlRetorno =
        RespostaSituacao(302, TFiscoConsultasMock::ProtNFe(ChaveNFeTeste, 302, QString(),
                                                           QStringLiteral("135240000000302")));
    ASSERT_TRUE(denegada.LerXml());
    EXPECT_EQ(denegada.protNFe.nProt, QStringLiteral("135240000000302"));
    EXPECT_EQ(denegada.protNFe.cStat, 302);

    // A status outside both lists fills neither, and the cancellation status goes back to 0.
    TRetConsSitNFe outro(QStringLiteral("4.00"));
    // The text still contains both groups, so the empty fields come from the status 217 and not
    // from missing content.
    outro.XmlRetorno = RespostaSituacao(217, prot + canc);
    ASSERT_TRUE(outro.LerXml());
    EXPECT_EQ(outro.protNFe.cStat, 0);
    EXPECT_EQ(outro.XmlProtNFe, QString());
    // ret still holds cancellation status 101 from the first read; a new object such as outro
    // would show 0 even if nothing were reset.
    ret.XmlRetorno = outro.XmlRetorno;
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 217);
    EXPECT_EQ(ret.retCancNFe.cStat, 0);

    // Processed events: one item each, read as the event reader reads them.
    ret.XmlRetorno = RespostaSituacao(
        100, prot +
                 TFiscoConsultasMock::ProcEventoNFe(ChaveNFeTeste, QStringLiteral("110110"), 1,
                                                    QString()) +
                 TFiscoConsultasMock::ProcEventoNFe(ChaveNFeTeste, QStringLiteral("110111"), 1,
                                                    QStringLiteral("135240000000001")));
    ASSERT_TRUE(ret.LerXml());
    // Stops the test when the count is wrong, because the next lines dereference items 0 and 1.
    ASSERT_EQ(ret.procEventoNFe->Count(), 2);
    const EventoNFe::TRetEventoNFe &cce = *ret.procEventoNFe->GetItem(0)->Item;
    const EventoNFe::TRetEventoNFe &cancelamento = *ret.procEventoNFe->GetItem(1)->Item;
    EXPECT_TRUE(cce.XML.startsWith(QLatin1String("<procEventoNFe")));
    EXPECT_EQ(cce.XmlRetorno, cce.XML);
    // The item order follows the text: code 110110 comes first and reads as a correction letter,
    // 110111 comes second and reads as a cancellation.
    EXPECT_EQ(cce.InfEvento->tpEvento, TTipoEventoDFe::tevCCe);
    EXPECT_TRUE(cce.InfEvento->detEvento->xCorrecao.startsWith(QLatin1String("Endereco")));
    EXPECT_EQ(cancelamento.InfEvento->tpEvento, TTipoEventoDFe::tevCancelamento);
    EXPECT_EQ(cancelamento.InfEvento->detEvento->xJust,
              QStringLiteral("Pedido cancelado pelo cliente"));
    ASSERT_EQ(cancelamento.retEvento->Count(), 1);
    // This is the status of the event's own answer, 135, apart from the 100 of the reply that
    // contains it.
    EXPECT_EQ(cancelamento.retEvento->GetItem(0)->RetInfEvento->cStat, 135);

    // Unknown environment code: production (list style); failures give false.
    TRetConsSitNFe lista(QStringLiteral("4.00"));
    lista.XmlRetorno = RespostaSituacao(217, QString())
                           .replace(QStringLiteral("<tpAmb>2"), QStringLiteral("<tpAmb>9"));
    ASSERT_TRUE(lista.LerXml());
    EXPECT_EQ(lista.tpAmb, TFisTipoAmbiente::taProducao);
    TArquivoSecreto segredo;
    // An unclosed root fails as malformed. In the last text the entity is used in an extra
    // element, and its status 100 must not get into cStat, which stays 0.
    for (const QString &ruim : {QString(), QStringLiteral("<retConsSitNFe>"),
                                segredo.Doctype(QStringLiteral("retConsSitNFe")) +
                                    RespostaSituacao(100, QStringLiteral("<x>&x;</x>"))}) {
        TRetConsSitNFe r(QStringLiteral("4.00"));
        r.XmlRetorno = ruim;
        EXPECT_FALSE(r.LerXml());
        EXPECT_EQ(r.cStat, 0);
    }
}

TEST(MensagensResposta, VoidingReplyOfTheReplyAndOfTheProcessedDocument)
{
    // The reply's infInut, shared by both documents below. %1 is the place of the taxpayer's
    // document, the only part that varies.
    const QString inf =
        QStringLiteral("<infInut Id=\"ID135240000000321\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                       "<cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo>"
                       "<cUF>35</cUF><ano>24</ano>%1<mod>55</mod><serie>1</serie>"
                       "<nNFIni>10</nNFIni><nNFFin>20</nNFFin>"
                       "<dhRecbto>2024-12-10T10:05:00-03:00</dhRecbto><nProt>135240000000321"
                       "</nProt></infInut>");
    const QString ret = QStringLiteral("<retInutNFe %1 versao=\"4.00\">").arg(AtributoNsNFe) +
                        inf.arg(QStringLiteral("<CNPJ>12345678000195</CNPJ>")) +
                        QStringLiteral("</retInutNFe>");
    // The processed document holds two infInut groups, the request's first and the reply's second.
    // Taking the first one found would give the wrong Id, pick up xJust and leave the status
    // unread.
    const QString proc =
        QStringLiteral("<procInutNFe %1 versao=\"4.00\"><inutNFe versao=\"4.00\">"
                       "<infInut Id=\"ID51240001234567890955001000000010000000020\">"
                       "<xJust>Pedido</xJust></infInut></inutNFe>")
            .arg(AtributoNsNFe) +
        QStringLiteral("<retInutNFe versao=\"4.00\">") +
        inf.arg(QStringLiteral("<CNPJ></CNPJ><CPF>12345678909</CPF>")) +
        QStringLiteral("</retInutNFe></procInutNFe>");
    // documento is the value expected in the CNPJ field for each text.
    struct TCaso
    {
        QString texto, documento;
    } casos[] = {{ret, QStringLiteral("12345678000195")}, {proc, QStringLiteral("12345678909")}};
    for (const TCaso &c : casos) {
        TRetInutNFe r;
        r.XmlRetorno = c.texto;
        ASSERT_TRUE(r.LerXml());
        EXPECT_EQ(r.versao, QStringLiteral("4.00"));
        EXPECT_EQ(r.Id, QStringLiteral("ID135240000000321"));
        EXPECT_EQ(r.tpAmb, TFisTipoAmbiente::taHomologacao);
        EXPECT_EQ(r.cStat, 102);
        EXPECT_EQ(r.cUF, 35);
        EXPECT_EQ(r.ano, 24);
        // An empty CNPJ element falls back to the CPF: the second case has both elements and must
        // give 12345678909.
        EXPECT_EQ(r.CNPJ, c.documento);
        EXPECT_EQ(r.mod, 55);
        EXPECT_EQ(r.serie, 1);
        EXPECT_EQ(r.nNFIni, 10);
        EXPECT_EQ(r.nNFFin, 20);
        EXPECT_EQ(r.dhRecbto, Data(2024, 12, 10, 10, 5));
        EXPECT_EQ(r.nProt, QStringLiteral("135240000000321"));
        EXPECT_EQ(r.xJust, QString()); // the reply's, not the request's
    }
    TRetInutNFe semInf;
    // A reply without infInut still counts as read and supplies its version; only the empty text
    // further down gives false.
    semInf.XmlRetorno = QStringLiteral("<retInutNFe versao=\"4.00\"/>");
    EXPECT_TRUE(semInf.LerXml());
    EXPECT_EQ(semInf.versao, QStringLiteral("4.00"));
    semInf.XmlRetorno.clear();
    EXPECT_FALSE(semInf.LerXml());
}

TEST(MensagensResposta, RegisterReplyPadsDocumentsAndListsEstablishments)
{
    // The documents lack their leading zeros on purpose: a CNPJ of 13 digits and a CPF of 10. The
    // third establishment has a full CPF of 11 digits, to show that padding leaves it alone.
    const QString texto =
        QStringLiteral("<retConsCad %1 versao=\"2.00\"><infCons><verAplic>SP</verAplic>"
                       "<cStat>112</cStat><xMotivo>Consulta cadastro com mais de uma ocorrencia"
                       "</xMotivo><UF>SP</UF><CNPJ>2345678000195</CNPJ>"
                       "<dhCons>2024-12-10T10:05:00-03:00</dhCons><cUF>35</cUF>"
                       "<infCad><IE>111222333444</IE><CNPJ>2345678000195</CNPJ><UF>SP</UF>"
                       "<cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe>"
                       "<xNome>DISTRIBUIDORA &amp; CIA</xNome><xFant>DC</xFant>"
                       "<xRegApur>NORMAL</xRegApur><CNAE>4639701</CNAE><dIniAtiv>2010-03-01"
                       "</dIniAtiv><dUltSit>2011-04-02</dUltSit><IEUnica>111222333444</IEUnica>"
                       "<ender><xLgr>RUA A</xLgr><nro>10</nro><xCpl>SALA 2</xCpl>"
                       "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun>"
                       "<CEP>1001000</CEP></ender></infCad>"
                       "<infCad><IE>111222333445</IE><CPF>2345678909</CPF><UF>SP</UF>"
                       "<cSit>0</cSit><indCredNFe>0</indCredNFe><indCredCTe>0</indCredCTe>"
                       "<xNome>PRODUTOR</xNome></infCad>"
                       "<infCad><IE>111222333446</IE><CPF>12345678909</CPF><UF>SP</UF>"
                       "<cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>1</indCredCTe>"
                       "<xNome>OUTRO</xNome></infCad></infCons></retConsCad>")
            .arg(AtributoNsNFe);
    TRetConsCad ret;
    ret.XmlRetorno = texto;
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("2.00"));
    EXPECT_EQ(ret.cStat, 112);
    // Padded on the left to 14 digits, 2345678000195 becoming 02345678000195. The CPF is absent
    // from this level and has to stay empty instead of turning into a row of zeros.
    EXPECT_EQ(ret.CNPJ, QStringLiteral("02345678000195"));
    EXPECT_EQ(ret.CPF, QString());
    EXPECT_EQ(ret.UF, QStringLiteral("SP"));
    EXPECT_EQ(ret.cUF, 35);
    EXPECT_EQ(ret.dhCons, Data(2024, 12, 10, 10, 5));
    ASSERT_EQ(ret.InfCad.Count(), 3);
    const TInfCadCollectionItem &a = *ret.InfCad.GetItem(0);
    EXPECT_EQ(a.CNPJ, QStringLiteral("02345678000195"));
    EXPECT_EQ(a.IE, QStringLiteral("111222333444"));
    EXPECT_EQ(a.cSit, 1);
    EXPECT_EQ(a.indCredCTe, 4);
    EXPECT_EQ(a.xNome, QStringLiteral("DISTRIBUIDORA & CIA"));
    EXPECT_EQ(a.CNAE, 4639701);
    EXPECT_EQ(a.dIniAtiv, Data(2010, 3, 1));
    EXPECT_EQ(a.dUltSit, Data(2011, 4, 2));
    EXPECT_EQ(a.IEUnica, QStringLiteral("111222333444"));
    EXPECT_EQ(a.xCpl, QStringLiteral("SALA 2"));
    EXPECT_EQ(a.cMun, 3550308);
    // Padding covers CNPJ and CPF only: the postal code keeps the seven digits it has in the text.
    EXPECT_EQ(a.CEP, QStringLiteral("1001000"));
    EXPECT_EQ(ret.InfCad.GetItem(1)->CPF, QStringLiteral("02345678909"));
    // This establishment has no ender group, so its address must be empty and not carry over from
    // the first one.
    EXPECT_EQ(ret.InfCad.GetItem(1)->xLgr, QString());
    EXPECT_EQ(ret.InfCad.GetItem(2)->CPF, QStringLiteral("12345678909"));

    // A second read replaces the list; a reply without infCons leaves the fields alone.
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.InfCad.Count(), 3);
    ret.XmlRetorno = QStringLiteral("<retConsCad versao=\"2.00\"/>");
    ASSERT_TRUE(ret.LerXml());
    // The version-only reply reads successfully, yet 112 and the three items are from the earlier
    // read. A caller that reuses the object cannot tell old values from new ones by the result
    // alone.
    EXPECT_EQ(ret.cStat, 112);
    EXPECT_EQ(ret.InfCad.Count(), 3);
    ret.XmlRetorno = QStringLiteral("<retConsCad");
    EXPECT_FALSE(ret.LerXml());
}

TEST(MensagensResposta, CscReplyListsTheCodes)
{
    TRetAdmCSCNFCe ret;
    ret.XmlRetorno =
        QStringLiteral("<retAdmCscNFCe %1 versao=\"1.00\"><tpAmb>2</tpAmb><indOp>%2</indOp>"
                       "<cStat>150</cStat><xMotivo>Consulta realizada</xMotivo>"
                       "<dadosCsc><idCsc>000001</idCsc><codigoCsc>AAA</codigoCsc></dadosCsc>"
                       "<dadosCsc><idCsc>000002</idCsc><codigoCsc>BBB</codigoCsc></dadosCsc>"
                       "</retAdmCscNFCe>")
            .arg(AtributoNsNFe, QStringLiteral("3"));
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.versao, QStringLiteral("1.00"));
    EXPECT_EQ(ret.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(ret.indOp, TindOp::indOp3);
    EXPECT_EQ(ret.cStat, 150);
    ASSERT_EQ(ret.dadosCsc.Count(), 2);
    // The code's number is kept as an integer, so 000002 reads as 2 and the leading zeros are
    // lost.
    EXPECT_EQ(ret.dadosCsc.GetItem(1)->idCsc, 2);
    EXPECT_EQ(ret.dadosCsc.GetItem(1)->codigoCsc, QStringLiteral("BBB"));
    ASSERT_TRUE(ret.LerXml());
    // Reading the same text twice still gives two codes, so the list is refilled and not extended.
    EXPECT_EQ(ret.dadosCsc.Count(), 2);

    // Edits the text already in the object. Operation 8 is unknown and reads as indOp1, with
    // LerXml still returning true, so the result does not reveal a bad code.
    ret.XmlRetorno.replace(QStringLiteral("<indOp>3"), QStringLiteral("<indOp>8"));
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.indOp, TindOp::indOp1);
    ret.XmlRetorno.clear();
    EXPECT_FALSE(ret.LerXml());
}

} // namespace
