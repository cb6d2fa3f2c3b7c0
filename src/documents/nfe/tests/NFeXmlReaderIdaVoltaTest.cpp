// The reader as the writer's inverse: every reference note and every variant of the writer's
// tests, written, read into a new model and written again, gives the same text; signed and
// authorised notes keep their signature and protocol.

#include "documents/core/FisDFeSSL.h"
#include "documents/nfe/tests/EscritaNFeTeste.h"
#include "documents/nfe/tests/LeituraNFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "documents/nfe/tests/VariantesNotaTeste.h"
#include "testsupport/TestPki.h"

#include <gtest/gtest.h>

namespace {

// Written, read back into a new model, written again: both texts.
struct TIdaVolta
{
    QString escrito;
    QString reescrito;
};

// Returns both texts instead of asserting, so that EsperarIdaVolta does the comparison. Only text
// is compared: a field that the writer leaves out would not show up here.
TIdaVolta IdaVolta(TNFe &nfe)
{
    TIdaVolta r;
    r.escrito = Escrever(nfe).xml;
    // The read needs its own empty model. The reader appends det entries to those already present,
    // so reading back into nfe would double the items.
    TNFe lida;
    LerNFe(lida, r.escrito);
    r.reescrito = Escrever(lida).xml;
    return r;
}

void EsperarIdaVolta(TNFe &nfe)
{
    const TIdaVolta r = IdaVolta(nfe);
    // Compared as std::string so that GoogleTest prints a mismatch as readable text.
    EXPECT_EQ(r.reescrito.toStdString(), r.escrito.toStdString());
}

using TPrepararNota = void (*)(TNFe &, int);

const std::pair<const char *, TPrepararNota> kNotasReferencia[] = {
    {"regime normal", &PrepararNFeRegimeNormal},
    {"NFC-e", &PrepararNFCe},
    {"Simples Nacional", &PrepararNFeSimplesNacional},
    {"3.10", &PrepararNFe310},
};

TEST(NFeXmlReaderIdaVolta, ReferenceNotesReadBackAsWritten)
{
    for (const auto &[nome, preparar] : kNotasReferencia) {
        // The four notes are each tried bare and authorised, which makes eight round trips. A new
        // TNFe is built for every pass, so the authorisation of one pass cannot reach the next.
        for (const bool processada : {false, true}) {
            SCOPED_TRACE(std::string(nome) + (processada ? " em nfeProc" : ""));
            TNFe nfe;
            preparar(nfe, 3);
            if (processada)
                Autorizar(nfe);
            EsperarIdaVolta(nfe);
        }
    }
}

TEST(NFeXmlReaderIdaVolta, EveryItemTaxVariantReadsBackAsWritten)
{
    for (const TVariante &v : VariantesDosImpostos()) {
        SCOPED_TRACE(v.nome);
        TNFe nfe;
        v.preparar(nfe, 2);
        // Must follow preparar, because item 0 exists only once the note has its items.
        v.ajuste(nfe, nfe.det.Items(0)->imposto);
        EsperarIdaVolta(nfe);
    }
}

TEST(NFeXmlReaderIdaVolta, EveryNoteGroupVariantReadsBackAsWritten)
{
    for (const TVarianteNota &v : VariantesDaNota()) {
        SCOPED_TRACE(v.nome);
        TNFe nfe;
        v.preparar(nfe, 3);
        v.ajuste(nfe);
        // Authorised after the variant's change, so every group is also compared inside the
        // nfeProc frame together with its protocol.
        Autorizar(nfe);
        EsperarIdaVolta(nfe);
    }
}

// A signed note: the signature is read into the model and written back as it was signed.
TEST(NFeXmlReaderIdaVolta, SignedNoteKeepsItsSignature)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe, 2);
    TNFeXmlWriter w(nfe);
    // GerarXml has to run before AssinarXml, which signs the document that the writer w holds.
    w.GerarXml();
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetArquivoPFX(PkiTeste().Pfx);
    ssl.SetSenha(QString::fromLatin1(TTestPki::Senha));
    const QString assinado =
        ssl.AssinarXml(w.Document(), QStringLiteral("NFe"), QStringLiteral("infNFe"));

    TNFe lida;
    LerNFe(lida, assinado);
    // The reference is "#" followed by the Id of the signed element. It is checked against the
    // source model, so it also shows that the Id came through writing and signing unchanged.
    EXPECT_EQ(lida.Signature.URI, QStringLiteral("#") + nfe.infNFe.Id);
    EXPECT_FALSE(lida.Signature.DigestValue.isEmpty());
    EXPECT_TRUE(assinado.contains(lida.Signature.DigestValue));
    // The first 40 characters are enough to recognise the value, and a line break further on in
    // the base64 text cannot upset the search.
    EXPECT_TRUE(assinado.contains(lida.Signature.SignatureValue.left(40)));
    EXPECT_FALSE(lida.Signature.X509Certificate.isEmpty());
    // Written again with the signature read, the text verifies as the signed one did.
    QString saida;
    // The signature covers a digest of infNFe, so one changed character inside that element would
    // make the verification fail. The verifier's output in saida is printed only then.
    EXPECT_TRUE(XmlSecVerifica(Escrever(lida).xml, QStringLiteral("infNFe"), &saida))
        << saida.toStdString();
}

// What the writer writes and the reader does not keep, asserted one by one.
TEST(NFeXmlReaderIdaVolta, AsymmetriesAreTheListedOnes)
{
    {
        SCOPED_TRACE("nItem numerado pela posição");
        TNFe nfe;
        PrepararNFeRegimeNormal(nfe, 2);
        QString xml = Escrever(nfe).xml;
        xml.replace(QStringLiteral("<det nItem=\"1\">"), QStringLiteral("<det nItem=\"5\">"));
        xml.replace(QStringLiteral("<det nItem=\"2\">"), QStringLiteral("<det nItem=\"9\">"));
        TNFe lida;
        LerNFe(lida, xml);
        ASSERT_EQ(lida.det.Count(), 2);
        EXPECT_EQ(lida.det.Items(0)->prod.nItem, 1);
        EXPECT_EQ(lida.det.Items(1)->prod.nItem, 2);
        // The expected text is a fresh write of the source model, not the edited xml: the numbers
        // 5 and 9 are lost and the items come out as 1 and 2 again.
        EXPECT_EQ(Escrever(lida).xml, Escrever(nfe).xml);
    }
    {
        SCOPED_TRACE("versao de nfeProc e protNFe");
        TNFe nfe;
        PrepararNFeRegimeNormal(nfe, 1);
        Autorizar(nfe);
        const QString escrito = Escrever(nfe).xml;
        QString xml = escrito;
        xml.replace(QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                   "versao=\"4.00\">"),
                    QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                   "versao=\"9.99\">"));
        xml.replace(QStringLiteral("<protNFe versao=\"4.00\">"),
                    QStringLiteral("<protNFe versao=\"9.99\">"));
        // Shows that the edits took hold. If the writer's text no longer matched the search
        // strings, the comparison below would pass without testing anything.
        ASSERT_NE(xml, escrito);
        TNFe lida;
        LerNFe(lida, xml);
        // Both versions come out as 4.00 again, so the 9.99 read from the frame does not reach the
        // written text.
        EXPECT_EQ(Escrever(lida).xml, escrito);
    }
    {
        SCOPED_TRACE("pagamentos 3.10 de uma NF-e modelo 55");
        TNFe nfe;
        PrepararNFe310(nfe, 1);
        const QString escrito = Escrever(nfe).xml;
        // Precondition of the case: the writer gives this note no payments, so the pag inserted
        // below is the only one the reader can meet.
        ASSERT_FALSE(escrito.contains(QStringLiteral("<pag>")));
        QString xml = escrito;
        xml.replace(QStringLiteral("<infAdic>"),
                    QStringLiteral("<pag><tPag>01</tPag><vPag>10.00</vPag></pag><infAdic>"));
        TNFe lida;
        LerNFe(lida, xml);
        ASSERT_EQ(lida.pag.Count(), 1);
        EXPECT_EQ(lida.pag.Items(0)->vPag, Currency(10));
        // The payment of 10.00 is in the model, yet the second text equals the one without pag.
        // The loss is on the writer's side, not the reader's.
        EXPECT_EQ(Escrever(lida).xml, escrito);
    }
}

} // namespace
