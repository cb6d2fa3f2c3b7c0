/*
 * Builds an nfeProc from a really signed NF-e and checks the result against the official schema
 * and against the signature. The NF-e is signed once, its key and digest are cut out of the signed
 * text, and those two values go into every protocol, so that protocol and note agree. The same
 * note is then joined with a protocol that comes from the fields of TProcNFe, from a receipt reply
 * or from a situation reply, with and without an authority message.
 */
#include "documents/core/FisDFeSSL.h"
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/core/nfe_model/tests/ConstantesNFeTeste.h"
#include "documents/core/tests/NFeTeste.h"
#include "testsupport/ArquivoTeste.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns the text between the first inicio and the next fim after it, or an empty text when
// inicio is absent. fim is expected to follow. With Id="NFe and a closing quote as limits it
// yields the bare key, without the NFe prefix.
QString Entre(const QString &texto, const QString &inicio, const QString &fim)
{
    const qsizetype i = texto.indexOf(inicio);
    if (i < 0)
        return QString();
    const qsizetype de = i + inicio.size();
    return texto.mid(de, texto.indexOf(fim, de) - de);
}

// The nfeProc of a signed 50-item test NF-e, from each source of the protocol, validated against
// the official schema of the authorised document.
TEST(ProcNFeSchema, SignedNFeWithItsProtocolIsValid)
{
    // Stops the test when the schema is not installed, since every validation below would
    // otherwise fail for a reason unrelated to the XML.
    const QString xsd = PastaSchemasNFeTeste() + QStringLiteral("/procNFe_v4.00.xsd");
    ASSERT_TRUE(QFile::exists(xsd)) << "scripts/install-deps busca os schemas";

    TDFeSSL ssl;
    // The libraries, the certificate and its password have to be set before AssinarXml, which
    // needs them to sign.
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetArquivoPFX(PkiTeste().Pfx);
    ssl.SetPastaCA(PkiTeste().PastaCA); // the authority the verifier trusts
    ssl.SetSenha(QString::fromLatin1(TTestPki::Senha));
    const QString assinado = ssl.AssinarXml(GerarNFeTeste(50), "NFe", "infNFe");
    const QString chave = Entre(assinado, QStringLiteral("Id=\"NFe"), QStringLiteral("\""));
    const QString digVal =
        Entre(assinado, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>"));
    // Guards the two extractions: Entre returns an empty text when its opening mark is missing,
    // and the protocols below would then be built with blanks.
    ASSERT_EQ(chave.size(), 44);
    ASSERT_FALSE(digVal.isEmpty());

    QTemporaryDir pasta;
    const auto grava = [&](const QString &nome, const QString &texto) {
        return GravaArquivoTeste(pasta.filePath(nome), texto);
    };
    // The file gets an XML declaration in front of the signed text. A declaration is not allowed
    // in the middle of a document, so it must not reach the nfeProc.
    const QString caminhoNFe =
        grava(QStringLiteral("nfe.xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + assinado);
    // Written without a namespace of its own because it is placed inside replies that declare the
    // default one on their root.
    const QString protNFe =
        QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><chNFe>%1</chNFe>"
                       "<dhRecbto>2024-12-10T10:05:00-03:00</dhRecbto><nProt>135240000000001"
                       "</nProt><digVal>%2</digVal><cStat>100</cStat>"
                       "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
            .arg(chave, digVal);
    const QString recibo =
        grava(QStringLiteral("reci.xml"),
              QStringLiteral("<retConsReciNFe versao=\"4.00\" xmlns=\"%1\"><tpAmb>2</tpAmb>"
                             "<verAplic>SP_NFE_PL009_V4</verAplic><nRec>351000000000001</nRec>"
                             "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                             "<dhRecbto>2024-12-10T10:05:00-03:00</dhRecbto>%2</retConsReciNFe>")
                  .arg(UriNFe, protNFe));
    // Kept as a template with its three markers open, because it is filled twice: once with the
    // plain protocol and once with the one that has a message.
    const QString respostaSituacao =
        QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"%1\"><tpAmb>2</tpAmb>"
                       "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>100</cStat>"
                       "<xMotivo>Autorizado o uso da NF-e</xMotivo><cUF>35</cUF>"
                       "<dhRecbto>2024-12-11T08:00:00-03:00</dhRecbto><chNFe>%2</chNFe>%3"
                       "</retConsSitNFe>");
    const QString situacao =
        grava(QStringLiteral("sit.xml"), respostaSituacao.arg(UriNFe, chave, protNFe));
    QString protComMensagem = protNFe;
    // Inserts the message right after the reason. The ampersand is already escaped here because
    // this text is XML, while the fields in the table below hold plain text.
    protComMensagem.replace(QStringLiteral("</xMotivo>"),
                            QStringLiteral("</xMotivo><cMsg>200</cMsg>"
                                           "<xMsg>Consulte o portal &amp; regularize</xMsg>"));
    const QString situacaoComMensagem =
        grava(QStringLiteral("sit-msg.xml"), respostaSituacao.arg(UriNFe, chave, protComMensagem));

    // An empty reci and sit make the protocol come from the fields. The reply cases leave xMotivo
    // empty, so the reason has to come from the reply. The message case holds raw &, < and > to
    // force escaping.
    const struct
    {
        const char *caso;
        QString reci, sit;
        int cMsg;
        QString xMotivo, xMsg;
    } casos[] = {
        {"campos próprios", {}, {}, 0, QStringLiteral("Autorizado o uso da NF-e"), {}},
        {"campos próprios com mensagem",
         {},
         {},
         200,
         QStringLiteral("Autorizado o uso da NF-e & entregue"),
         QStringLiteral("Consulte <portal> & regularize")},
        {"resposta de recibo", recibo, {}, 0, {}, {}},
        {"resposta de situação", {}, situacao, 0, {}, {}},
        {"resposta de situação com mensagem", {}, situacaoComMensagem, 0, {}, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TProcNFe proc;
        proc.CaminhoNFe = caminhoNFe;
        proc.CaminhoRetConsReci = c.reci;
        proc.CaminhoRetConsSit = c.sit;
        proc.Versao = QStringLiteral("4.00");
        proc.tpAmb = TFisTipoAmbiente::taHomologacao;
        proc.verAplic = QStringLiteral("SP_NFE_PL009_V4");
        // A local time without an offset. The offset in the XML has to be worked out when the
        // protocol is written.
        proc.dhRecbto = QDateTime(QDate(2024, 12, 10), QTime(10, 5));
        proc.nProt = QStringLiteral("135240000000001");
        proc.digVal = digVal;
        proc.cStat = 100;
        proc.xMotivo = c.xMotivo;
        proc.cMsg = c.cMsg;
        proc.xMsg = c.xMsg;
        // A fatal check, because without a generated text the validations that follow would have
        // nothing to examine.
        ASSERT_TRUE(proc.GerarNFeProc()) << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
        const QString nfeProc = proc.Gerador.ArquivoFormatoXML;
        QString erro;
        EXPECT_TRUE(ssl.ValidarSchemaXml(nfeProc, xsd, erro)) << erro.toStdString();
        EXPECT_TRUE(nfeProc.contains(QStringLiteral("<chNFe>%1</chNFe>").arg(chave)));
        // The signed note has 50 items, and all of them must still be there after the merge.
        EXPECT_EQ(nfeProc.count(QStringLiteral("<det nItem=")), 50);
        // The message element is expected in exactly two cases: when the field was filled, and
        // when the reply carried one. In the others it must be left out, not written empty.
        EXPECT_EQ(nfeProc.contains(QStringLiteral("<xMsg>")),
                  !c.xMsg.isEmpty() || c.sit == situacaoComMensagem);
        // The signed NFe goes in unchanged: its signature still holds inside the nfeProc.
        EXPECT_TRUE(ssl.ValidarAssinaturaXml(nfeProc, erro)) << erro.toStdString();
    }
}

} // namespace
