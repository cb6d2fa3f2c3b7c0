/*
 * Feeds hand-built NF-e event XML to TRetEventoNFe and checks what the reader keeps, numbers,
 * defaults or refuses. Small string builders nest into one another: a signature goes inside an
 * event, an event and a result go inside a processed event, and results go inside a batch reply. A
 * test hands the finished text to Le, which stores it in the reader and runs LerXml, and then
 * looks at InfEvento, retEvento, signature and the root fields. Several documents are first
 * validated against the schema files, so that a failure after that point lies in the reading and
 * not in the sample. The builders keep no state, and the readers are created inside the tests.
 */
#include "documents/core/nfe_model/RetEventoNFe.h"
#include "documents/core/nfe_model/tests/ConstantesNFeTeste.h"
#include "testsupport/CaminhosTeste.h"

#include "platform/files/XmlSchema.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace EventoNFe;

namespace {

// The digest, signature value and certificate are fixed text, not computed from the event. The
// element has the right shape for the schema and for reading back, but it cannot stand in where a
// signature is verified.
QString Assinatura(const QString &id)
{
    return QStringLiteral(
               "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
               "<CanonicalizationMethod "
               "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
               "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
               "<Reference URI=\"#%1\"><Transforms>"
               "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
               "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
               "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
               "<DigestValue>ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk=</DigestValue></Reference></SignedInfo>"
               "<SignatureValue>c2lnbmF0dXJl</SignatureValue><KeyInfo><X509Data>"
               "<X509Certificate>Y2VydGlmaWNhZG8=</X509Certificate></X509Data></KeyInfo>"
               "</Signature>")
        .arg(id);
}

// The closing "01" is the sequence number and has to agree with the nSeqEvento of 1 that Evento
// writes. With type 110110 and a 44-digit key the result has 2 + 6 + 44 + 2 = 54 characters.
QString IdEvento(const QString &tipo, const QString &chave)
{
    return QStringLiteral("ID") + tipo + chave + QStringLiteral("01");
}

// An evento element of the layout; xmlns only where it is the document's root.
QString Evento(const QString &tipo, const QString &chave, const QString &detalhe, bool raiz = false)
{
    // Built once because the same value goes into the Id attribute and, through Assinatura, into
    // the Reference URI; the two must match for the signature to point at this infEvento.
    const QString id = IdEvento(tipo, chave);
    // All six values go in through a single arg call, which replaces the markers in one pass. A
    // percent sign inside detalhe is therefore not taken for another marker, as it could be with
    // chained arg calls.
    return QStringLiteral("<evento %1versao=\"1.00\"><infEvento Id=\"%2\"><cOrgao>35</cOrgao>"
                          "<tpAmb>2</tpAmb><CNPJ>12345678000199</CNPJ><chNFe>%3</chNFe>"
                          "<dhEvento>2026-03-10T10:00:00-03:00</dhEvento><tpEvento>%4</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
                          "<detEvento versao=\"1.00\">%5</detEvento></infEvento>%6</evento>")
        .arg(raiz ? QStringLiteral("xmlns=\"%1\" ").arg(UriNFe) : QString(), id, chave, tipo,
             detalhe, Assinatura(id));
}

// The protocol number is used twice: as nProt and, behind "ID", as the Id of infEvento. The event
// type is fixed at 110110, and extra lands after nProt as the last content of infEvento, which is
// where the pending keys go.
QString RetEvento(const QString &chave, const QString &nProt, const QString &extra = QString())
{
    return QStringLiteral(
               "<retEvento versao=\"1.00\"><infEvento Id=\"ID%2\"><tpAmb>2</tpAmb>"
               "<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>35</cOrgao><cStat>135</cStat>"
               "<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>%1</chNFe>"
               "<tpEvento>110110</tpEvento><xEvento>Carta de Correcao registrada</xEvento>"
               "<nSeqEvento>1</nSeqEvento><CPFDest>12345678909</CPFDest>"
               "<emailDest>fiscal@exemplo.com.br</emailDest>"
               "<dhRegEvento>2026-03-10T10:05:00-03:00</dhRegEvento><nProt>%2</nProt>%3"
               "</infEvento></retEvento>")
        .arg(chave, nProt, extra);
}

// The elements stand in the order the schema wants, since documents with this detail are
// validated. The xCondUso text is compared word for word later, which shows that a text present in
// the document is used instead of the default one.
const QString DetCCe = QStringLiteral("<descEvento>Carta de Correcao</descEvento>"
                                      "<xCorrecao>Peso bruto 10,5 kg</xCorrecao>"
                                      "<xCondUso>Condicao lida do documento</xCondUso>");

// The batch status is 128 while the results inside carry 135, and tpAmb and cOrgao occur at both
// levels. The differing status lets a test notice a reader that takes a value from the wrong
// level.
QString RetEnvEvento(const QString &retornos)
{
    return QStringLiteral("<retEnvEvento xmlns=\"%1\" versao=\"1.00\"><idLote>42</idLote>"
                          "<tpAmb>2</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>128</cStat>"
                          "<xMotivo>Lote de Evento Processado</xMotivo>%2</retEnvEvento>")
        .arg(UriNFe, retornos);
}

// Event and result use the same key, as a result answers its own event. The inner evento is built
// without xmlns because it inherits the namespace of this root.
QString ProcEventoNFe(const QString &tipo, const QString &detalhe, bool raiz = true)
{
    return QStringLiteral("<procEventoNFe %1versao=\"1.00\">%2%3</procEventoNFe>")
        .arg(raiz ? QStringLiteral("xmlns=\"%1\" ").arg(UriNFe) : QString(),
             Evento(tipo, ChaveDaUf(35), detalhe),
             RetEvento(ChaveDaUf(35), QStringLiteral("135260000000001")));
}

// The schema folder is registered before the validation is run. A mismatch is recorded with
// EXPECT, so the calling test goes on and still shows how the reader treats the document.
void ValidaSchema(const QString &xml, const QString &arquivo)
{
    RegistrarPastaSchemas(PastaSchemasNFeTeste());
    const auto erros = ValidarXmlSchema(xml, QDir(PastaSchemasNFeTeste()).filePath(arquivo));
    EXPECT_TRUE(erros.isEmpty()) << DescreverErrosSchema(erros).toStdString();
}

// The text must be in XML before LerXml runs, because LerXml takes no argument. The result is
// passed on unchanged, so callers can assert either success or refusal.
bool Le(TRetEventoNFe &ret, const QString &xml)
{
    ret.XML = xml;
    return ret.LerXml();
}

// The two results differ in state code, key digit and protocol, so swapped or merged items would
// show up in the comparisons.
TEST(RetEventoNFe, RespostaDoLoteComDoisResultadosEmOrdem)
{
    const QString xml =
        RetEnvEvento(RetEvento(ChaveDaUf(35, u'1'), QStringLiteral("135260000000001")) +
                     RetEvento(ChaveDaUf(41, u'2'), QStringLiteral("141260000000002")));
    // Checking the sample first keeps a mistake in the builders from looking like a fault in the
    // reader.
    ValidaSchema(xml, QStringLiteral("retEnvEvento_v1.00.xsd"));
    TRetEventoNFe ret;
    ASSERT_TRUE(Le(ret, xml));
    EXPECT_EQ(ret.versao, QStringLiteral("1.00"));
    EXPECT_EQ(ret.idLote, 42);
    EXPECT_EQ(ret.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(ret.cOrgao, 35);
    // This is the status of the batch; the status of a single result, 135, is checked further down
    // on the item.
    EXPECT_EQ(ret.cStat, 128);
    EXPECT_EQ(ret.xMotivo, QStringLiteral("Lote de Evento Processado"));
    // Fatal on purpose: the references below go straight to items 0 and 1, which must exist.
    ASSERT_EQ(ret.retEvento->Count(), 2);
    const TRetInfEvento &a = *ret.retEvento->Items(0)->RetInfEvento;
    const TRetInfEvento &b = *ret.retEvento->Items(1)->RetInfEvento;
    EXPECT_EQ(a.chNFe, ChaveDaUf(35, u'1'));
    EXPECT_EQ(b.chNFe, ChaveDaUf(41, u'2'));
    EXPECT_EQ(a.nProt, QStringLiteral("135260000000001"));
    EXPECT_EQ(b.nProt, QStringLiteral("141260000000002"));
    EXPECT_EQ(a.Id, QStringLiteral("ID135260000000001"));
    EXPECT_EQ(a.cStat, 135);
    EXPECT_EQ(a.tpEvento, TTipoEventoDFe::tevCCe);
    // The reply carries CPFDest, not a CNPJ. Both kinds of recipient number end up in the same
    // field, here with the 11 digits of a CPF.
    EXPECT_EQ(a.CNPJDest, QStringLiteral("12345678909"));
    EXPECT_EQ(a.emailDest, QStringLiteral("fiscal@exemplo.com.br"));
    // The text says 10:05 with offset -03:00, and the expected value is local time without an
    // offset. The reader therefore has to keep the clock time as written; converting it would give
    // another time on a machine in a different zone.
    EXPECT_EQ(a.dhRegEvento, QDateTime(QDate(2026, 3, 10), QTime(10, 5)));
    // The stored XML starts at infEvento, without the enclosing retEvento, and the next checks
    // make sure it covers one result and does not run into its neighbour.
    EXPECT_TRUE(a.XML.startsWith(QStringLiteral("<infEvento")));
    EXPECT_TRUE(a.XML.contains(ChaveDaUf(35, u'1')));
    EXPECT_FALSE(a.XML.contains(ChaveDaUf(41, u'2')));
    EXPECT_TRUE(b.XML.contains(ChaveDaUf(41, u'2')));
    // A batch reply has results but no evento element, so the event part of the reader stays
    // empty.
    EXPECT_TRUE(ret.InfEvento->Id.isEmpty());
}

// A result's XML, put back into a reply, reads to the same result.
TEST(RetEventoNFe, XmlDoResultadoRelidoDaOMesmoResultado)
{
    // Both readers stay in scope to the end of the test because a and b are references to data
    // reached through them.
    TRetEventoNFe primeiro;
    ASSERT_TRUE(
        Le(primeiro, RetEnvEvento(RetEvento(ChaveDaUf(35), QStringLiteral("135260000000001")))));
    const TRetInfEvento &a = *primeiro.retEvento->Items(0)->RetInfEvento;
    TRetEventoNFe segundo;
    // The stored XML lacks the retEvento wrapper, so it is put back by hand before the text goes
    // into a new reply.
    ASSERT_TRUE(Le(segundo, RetEnvEvento(QStringLiteral("<retEvento versao=\"1.00\">") + a.XML +
                                         QStringLiteral("</retEvento>"))));
    ASSERT_EQ(segundo.retEvento->Count(), 1);
    const TRetInfEvento &b = *segundo.retEvento->Items(0)->RetInfEvento;
    EXPECT_EQ(b.Id, a.Id);
    EXPECT_EQ(b.chNFe, a.chNFe);
    EXPECT_EQ(b.nProt, a.nProt);
    EXPECT_EQ(b.xEvento, a.xEvento);
    EXPECT_EQ(b.dhRegEvento, a.dhRegEvento);
    EXPECT_EQ(b.CNPJDest, a.CNPJDest);
    // Comparing the text as well shows that reading and storing is stable: a second pass adds or
    // drops nothing, such as a namespace declaration.
    EXPECT_EQ(b.XML, a.XML);
}

// Results may list further keys in repeated chNFePend elements. The first result has two of them
// and the second has none, which tests both the order and the separation between results.
TEST(RetEventoNFe, ChavesPendentesDoResultado)
{
    const QString extra = QStringLiteral("<chNFePend>%1</chNFePend><chNFePend>%2</chNFePend>")
                              .arg(ChaveDaUf(35, u'3'), ChaveDaUf(35, u'4'));
    TRetEventoNFe ret;
    ASSERT_TRUE(
        Le(ret, RetEnvEvento(RetEvento(ChaveDaUf(35), QStringLiteral("135260000000001"), extra) +
                             RetEvento(ChaveDaUf(35, u'5'), QStringLiteral("135260000000002")))));
    ASSERT_EQ(ret.retEvento->Count(), 2);
    const auto &pend = *ret.retEvento->Items(0)->RetInfEvento->chNFePend;
    ASSERT_EQ(pend.Count(), 2);
    EXPECT_EQ(pend.Items(0)->chNFePend, ChaveDaUf(35, u'3'));
    EXPECT_EQ(pend.Items(1)->chNFePend, ChaveDaUf(35, u'4'));
    // The list exists even when the result has no pending keys, and nothing from the previous
    // result has leaked into it.
    EXPECT_EQ(ret.retEvento->Items(1)->RetInfEvento->chNFePend->Count(), 0);
}

// A procEventoNFe holds the request and its answer, so one reading must fill both InfEvento and
// one entry of retEvento.
TEST(RetEventoNFe, EventoProcessadoPreencheCabecalhoDetalheEResultado)
{
    const QString xml = ProcEventoNFe(QStringLiteral("110110"), DetCCe);
    ValidaSchema(xml, QStringLiteral("procEventoNFe_v1.00.xsd"));
    TRetEventoNFe ret;
    ASSERT_TRUE(Le(ret, xml));
    const TInfEvento &inf = *ret.InfEvento;
    EXPECT_EQ(inf.Id, IdEvento(QStringLiteral("110110"), ChaveDaUf(35)));
    EXPECT_EQ(inf.cOrgao, 35);
    EXPECT_EQ(inf.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(inf.CNPJ, QStringLiteral("12345678000199"));
    EXPECT_EQ(inf.chNFe, ChaveDaUf(35));
    // The event is dated 10:00 and its registration 10:05, so mixing up the two times would be
    // noticed.
    EXPECT_EQ(inf.dhEvento, QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    EXPECT_EQ(inf.tpEvento, TTipoEventoDFe::tevCCe);
    EXPECT_EQ(inf.nSeqEvento, 1);
    EXPECT_EQ(inf.verEvento, QStringLiteral("1.00"));
    EXPECT_EQ(inf.detEvento->descEvento, QStringLiteral("Carta de Correcao"));
    // The comma belongs to free text and has to survive as it is; nothing here may be treated as a
    // number.
    EXPECT_EQ(inf.detEvento->xCorrecao, QStringLiteral("Peso bruto 10,5 kg"));
    EXPECT_EQ(inf.detEvento->xCondUso(), QStringLiteral("Condicao lida do documento"));
    EXPECT_EQ(ret.versao, QStringLiteral("1.00"));
    ASSERT_EQ(ret.retEvento->Count(), 1);
    EXPECT_EQ(ret.retEvento->Items(0)->RetInfEvento->nProt, QStringLiteral("135260000000001"));
    // The signature sits inside evento, not under the root.
    EXPECT_TRUE(ret.signature->URI.isEmpty());
    EXPECT_TRUE(ret.signature->DigestValue.isEmpty());
}

// With evento as the root the signature is a direct child of it, and that is the case in which the
// signature fields are filled. The XML declaration in front must not stop the reading.
TEST(RetEventoNFe, EventoAvulsoPreencheAssinatura)
{
    TRetEventoNFe ret;
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                        Evento(QStringLiteral("110111"), ChaveDaUf(35),
                               QStringLiteral("<descEvento>Cancelamento</descEvento>"
                                              "<nProt>135260000000009</nProt>"
                                              "<xJust>Pedido cancelado pelo cliente</xJust>"),
                               true);
    ASSERT_TRUE(Le(ret, xml));
    EXPECT_EQ(ret.InfEvento->tpEvento, TTipoEventoDFe::tevCancelamento);
    EXPECT_EQ(ret.InfEvento->detEvento->nProt, QStringLiteral("135260000000009"));
    EXPECT_EQ(ret.InfEvento->detEvento->xJust, QStringLiteral("Pedido cancelado pelo cliente"));
    // The document has no xCondUso, so the accessor gives the standard text instead of an empty
    // string.
    EXPECT_EQ(ret.InfEvento->detEvento->xCondUso(), TextoCondicaoUsoPadrao);
    // The URI keeps its leading "#", so it equals the event's Id with that sign in front, not the
    // bare Id.
    EXPECT_EQ(ret.signature->URI,
              QStringLiteral("#") + IdEvento(QStringLiteral("110111"), ChaveDaUf(35)));
    EXPECT_EQ(ret.signature->DigestValue, QStringLiteral("ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGk="));
    EXPECT_EQ(ret.signature->SignatureValue, QStringLiteral("c2lnbmF0dXJl"));
    EXPECT_EQ(ret.signature->X509Certificate, QStringLiteral("Y2VydGlmaWNhZG8="));
    EXPECT_EQ(ret.retEvento->Count(), 0);
    // The evento element does carry versao 1.00, but for this root the reader leaves its own
    // versao empty. Code that needs the version of a lone event cannot take it from here.
    EXPECT_TRUE(ret.versao.isEmpty());
}

// The reader has one InfEvento, so a request with three events yields the first one. The keys
// differ in the digit, 1 to 3, which shows which event was taken.
TEST(RetEventoNFe, PedidoComTresEventosLeOPrimeiro)
{
    QString eventos;
    for (const QChar digito : {u'1', u'2', u'3'})
        eventos += Evento(QStringLiteral("110110"), ChaveDaUf(35, digito), DetCCe);
    const QString xml = QStringLiteral("<envEvento xmlns=\"%1\" versao=\"1.00\"><idLote>77</idLote>"
                                       "%2</envEvento>")
                            .arg(UriNFe, eventos);
    ValidaSchema(xml, QStringLiteral("envEvento_v1.00.xsd"));
    TRetEventoNFe ret;
    ASSERT_TRUE(Le(ret, xml));
    EXPECT_EQ(ret.InfEvento->chNFe, ChaveDaUf(35, u'1'));
    EXPECT_EQ(ret.idLote, 77);
    // A request has no answers yet, so the result list stays empty even though the batch number
    // was read.
    EXPECT_EQ(ret.retEvento->Count(), 0);
}

// Covers a distributed document in which a bare procEventoNFe wraps the complete one. The reader
// has to go down to the inner element to find the event and its result.
TEST(RetEventoNFe, DocumentoDistribuidoLeOEventoProcessadoInterno)
{
    const QString xml = QStringLiteral("<NFeDFe><procEventoNFe>%1</procEventoNFe></NFeDFe>")
                            .arg(ProcEventoNFe(QStringLiteral("110110"), DetCCe));
    TRetEventoNFe ret;
    ASSERT_TRUE(Le(ret, xml));
    EXPECT_EQ(ret.InfEvento->tpEvento, TTipoEventoDFe::tevCCe);
    // The outer procEventoNFe has no versao attribute, so 1.00 can come only from the inner one.
    EXPECT_EQ(ret.versao, QStringLiteral("1.00"));
    ASSERT_EQ(ret.retEvento->Count(), 1);
    EXPECT_EQ(ret.retEvento->Items(0)->RetInfEvento->cStat, 135);

    // With the wrapper present but nothing inside it there is no event to read, and the reading
    // reports false instead of an empty success.
    TRetEventoNFe semInterno;
    EXPECT_FALSE(Le(semInterno, QStringLiteral("<NFeDFe><procEventoNFe/></NFeDFe>")));
}

// A refused document must give false and leave versao as it was. The samples range from text that
// is not XML to envelopes without an event and codes outside the known lists.
TEST(RetEventoNFe, LeituraRecusadaDevolveFalso)
{
    // The doctype sample is well-formed XML, yet it must be refused like the others. In the last
    // two samples the structure is ordinary and one code is unknown: indPag 7 and cCredPres 99.
    const struct
    {
        const char *nome;
        QString xml;
    } casos[] = {
        {"vazio", QString()},
        {"texto", QStringLiteral("isto nao e XML")},
        {"doctype", QStringLiteral("<!DOCTYPE evento [<!ENTITY e \"x\">]><evento>&e;</evento>")},
        {"envEvento sem evento",
         QStringLiteral("<envEvento versao=\"1.00\"><idLote>5</idLote></envEvento>")},
        {"procEventoNFe sem evento", QStringLiteral("<procEventoNFe versao=\"1.00\"/>")},
        {"indPag desconhecido",
         Evento(QStringLiteral("110750"), ChaveDaUf(35),
                QStringLiteral("<detPag><indPag>7</indPag><tPag>01</tPag></detPag>"), true)},
        {"cCredPres desconhecido",
         Evento(QStringLiteral("211110"), ChaveDaUf(35),
                QStringLiteral("<gCredPresOper nItem=\"1\"><vBCCredPres>1.00</vBCCredPres>"
                               "<cCredPres>99</cCredPres></gCredPresOper>"),
                true)},
    };
    for (const auto &caso : casos) {
        // A new reader per sample, so that no value from one refusal can influence the next.
        TRetEventoNFe ret;
        // The marker is a value that none of the samples contain. Both empty envelopes carry
        // versao 1.00, so finding the marker afterwards shows that their version was not taken
        // over before the refusal.
        ret.versao = QStringLiteral("intocado");
        EXPECT_FALSE(Le(ret, caso.xml)) << caso.nome;
        EXPECT_EQ(ret.versao, QStringLiteral("intocado")) << caso.nome;
    }
}

// An acceptance event without indAceitacao is incomplete: LerXml gives false but the fields
// already read stay available. Callers must go by the return value and not by whether InfEvento
// looks filled.
TEST(RetEventoNFe, AceiteSemIndicadorDevolveFalsoEGuardaOLido)
{
    const QString tipo = QStringLiteral("211128");
    TRetEventoNFe ret;
    EXPECT_FALSE(
        Le(ret, Evento(tipo, ChaveDaUf(35),
                       QStringLiteral("<cOrgaoAutor>35</cOrgaoAutor><tpAutor>2</tpAutor>"), true)));
    EXPECT_EQ(ret.InfEvento->tpEvento, TTipoEventoDFe::tevAceiteDebitoApuracaoNotaCredito);
    EXPECT_EQ(ret.InfEvento->detEvento->cOrgaoAutor, 35);

    // The same event type with the indicator present succeeds, which ties the refusal above to the
    // missing indicator.
    TRetEventoNFe aceito;
    ASSERT_TRUE(Le(aceito, Evento(tipo, ChaveDaUf(35),
                                  QStringLiteral("<indAceitacao>1</indAceitacao>"), true)));
    EXPECT_EQ(aceito.InfEvento->detEvento->indAceitacao(), TIndAceitacao::indAceitacao1);
}

// The nItem attribute of the document is not kept: items written as 5 and 9 come out as 1 and 2,
// by their place in the list.
TEST(RetEventoNFe, ItensDaReformaNumeradosPelaPosicao)
{
    TRetEventoNFe ret;
    ASSERT_TRUE(
        Le(ret, Evento(QStringLiteral("211110"), ChaveDaUf(35),
                       QStringLiteral("<gCredPresOper nItem=\"5\"><vBCCredPres>100.00</vBCCredPres>"
                                      "<cCredPres>01</cCredPres><gIBSCredPres><pCredPres>1.50"
                                      "</pCredPres><vCredPres>1.50</vCredPres></gIBSCredPres>"
                                      "<gCBSCredPres><pCredPres>2.00</pCredPres><vCredPres>2.00"
                                      "</vCredPres></gCBSCredPres></gCredPresOper>"
                                      "<gCredPresOper nItem=\"9\"><vBCCredPres>50.00</vBCCredPres>"
                                      "<cCredPres>02</cCredPres></gCredPresOper>"),
                       true)));
    const auto &lista = *ret.InfEvento->detEvento->gCredPres;
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.Items(0)->nItem, 1);
    EXPECT_EQ(lista.Items(1)->nItem, 2);
    EXPECT_DOUBLE_EQ(lista.Items(0)->vBCCredPres, 100.0);
    EXPECT_EQ(lista.Items(0)->cCredPres, TcCredPres::cCredPres01);
    EXPECT_DOUBLE_EQ(lista.Items(0)->gIBSCredPres->pCredPres, 1.5);
    EXPECT_DOUBLE_EQ(lista.Items(0)->gCBSCredPres->vCredPres, 2.0);
    EXPECT_EQ(lista.Items(1)->cCredPres, TcCredPres::cCredPres02);
    // The second item has no gIBSCredPres element. Its object must still exist, with zero values,
    // so that callers can read through it without a null test.
    EXPECT_DOUBLE_EQ(lista.Items(1)->gIBSCredPres->vCredPres, 0.0);
}

// Each tax-reform list reads its own element names into its own stock group.
TEST(RetEventoNFe, GruposDeEstoquePorTipo)
{
    // Returns the reader by unique_ptr so that the references taken below stay valid after the
    // call. A failed reading is recorded with EXPECT, because the fatal ASSERT form cannot be used
    // in a function that returns a value.
    const auto ler = [](const char *tipo, const QString &grupos) {
        auto ret = std::make_unique<TRetEventoNFe>();
        EXPECT_TRUE(Le(*ret, Evento(QLatin1String(tipo), ChaveDaUf(35), grupos, true))) << tipo;
        return ret;
    };
    // Amounts of the item itself. They differ from the amounts placed inside a stock group further
    // down, so the two levels cannot be confused.
    const QString valores = QStringLiteral("<vIBS>1.10</vIBS><vCBS>2.20</vCBS>");

    // The element is called gConsumo here and in type 211120, yet the target differs: the event
    // type decides that this one goes to gConsumoZFM, and gConsumo must stay empty.
    auto zfm = ler("112120", QStringLiteral("<gConsumo nItem=\"1\">") + valores +
                                 QStringLiteral("<gControleEstoque><qtde>3.5000</qtde>"
                                                "<unidade>KG</unidade></gControleEstoque>"
                                                "</gConsumo>"));
    const auto &z = *zfm->InfEvento->detEvento;
    ASSERT_EQ(z.gConsumoZFM->Count(), 1);
    EXPECT_EQ(z.gConsumo->Count(), 0);
    EXPECT_DOUBLE_EQ(z.gConsumoZFM->Items(0)->vIBS, 1.1);
    EXPECT_DOUBLE_EQ(z.gConsumoZFM->Items(0)->gControleEstoque->qtde, 3.5);
    EXPECT_EQ(z.gConsumoZFM->Items(0)->gControleEstoque->unidade, QStringLiteral("KG"));

    // In this type the stock group has its own vIBS and vCBS. The item must keep 2.20 for vCBS
    // while its stock group gets 0.30 and 0.40.
    auto forn = ler("112130", QStringLiteral("<gPerecimento nItem=\"1\">") + valores +
                                  QStringLiteral("<gControleEstoque><qPerecimento>2.0000"
                                                 "</qPerecimento><uPerecimento>UN</uPerecimento>"
                                                 "<vIBS>0.30</vIBS><vCBS>0.40</vCBS>"
                                                 "</gControleEstoque></gPerecimento>"));
    const auto &f = *forn->InfEvento->detEvento;
    ASSERT_EQ(f.gPerecimentoForn->Count(), 1);
    EXPECT_EQ(f.gPerecimento->Count(), 0);
    EXPECT_DOUBLE_EQ(f.gPerecimentoForn->Items(0)->vCBS, 2.2);
    EXPECT_DOUBLE_EQ(f.gPerecimentoForn->Items(0)->gControleEstoque->vIBS, 0.3);
    EXPECT_DOUBLE_EQ(f.gPerecimentoForn->Items(0)->gControleEstoque->vCBS, 0.4);
    EXPECT_EQ(f.gPerecimentoForn->Items(0)->gControleEstoque->uPerecimento, QStringLiteral("UN"));

    // The arg call belongs to the last literal alone, which holds the marker for the referenced
    // key; the pieces before it are joined afterwards.
    auto consumo = ler("211120", QStringLiteral("<gConsumo nItem=\"1\">") + valores +
                                     QStringLiteral("<gControleEstoque><qConsumo>1.2500</qConsumo>"
                                                    "<uConsumo>LT</uConsumo></gControleEstoque>"
                                                    "<DFeReferenciado><chaveAcesso>%1</chaveAcesso>"
                                                    "<nItem>3</nItem></DFeReferenciado></gConsumo>")
                                         .arg(ChaveDaUf(41)));
    const auto &c = *consumo->InfEvento->detEvento;
    ASSERT_EQ(c.gConsumo->Count(), 1);
    EXPECT_DOUBLE_EQ(c.gConsumo->Items(0)->gControleEstoque->qConsumo, 1.25);
    EXPECT_EQ(c.gConsumo->Items(0)->DFeReferenciado->chaveAcesso, ChaveDaUf(41));
    // The item number of the referenced document is real data and is kept as written, unlike the
    // list item's own nItem.
    EXPECT_EQ(c.gConsumo->Items(0)->DFeReferenciado->nItem, 3);

    // The attribute says 4 but the item is first in its list, so the expected nItem is 1.
    auto naoFornecido = ler("112140", QStringLiteral("<gItemNaoFornecido nItem=\"4\">") + valores +
                                          QStringLiteral("<gControleEstoque><qNaoFornecida>6.0000"
                                                         "</qNaoFornecida><uNaoFornecida>CX"
                                                         "</uNaoFornecida></gControleEstoque>"
                                                         "</gItemNaoFornecido>"));
    const auto &n = *naoFornecido->InfEvento->detEvento->gItemNaoFornecido;
    ASSERT_EQ(n.Count(), 1);
    EXPECT_EQ(n.Items(0)->nItem, 1);
    EXPECT_DOUBLE_EQ(n.Items(0)->gControleEstoque->qNaoFornecida, 6.0);

    auto imobilizado = ler("211130", QStringLiteral("<gImobilizacao nItem=\"1\">") + valores +
                                         QStringLiteral("<gControleEstoque><qImobilizado>1.0000"
                                                        "</qImobilizado><uImobilizado>UN"
                                                        "</uImobilizado></gControleEstoque>"
                                                        "</gImobilizacao>"));
    EXPECT_EQ(
        imobilizado->InfEvento->detEvento->gImobilizacao->Items(0)->gControleEstoque->uImobilizado,
        QStringLiteral("UN"));

    auto comb = ler("211140", QStringLiteral("<gConsumoComb nItem=\"1\">") + valores +
                                  QStringLiteral("<gControleEstoque><qComb>40.0000</qComb>"
                                                 "<uComb>LT</uComb></gControleEstoque>"
                                                 "</gConsumoComb>"));
    EXPECT_DOUBLE_EQ(comb->InfEvento->detEvento->gConsumoComb->Items(0)->gControleEstoque->qComb,
                     40.0);

    // A credit item has neither the common amounts nor a stock group, just its own pair of credit
    // values.
    auto credito = ler("211150", QStringLiteral("<gCredito nItem=\"1\"><vCredIBS>5.00</vCredIBS>"
                                                "<vCredCBS>6.00</vCredCBS></gCredito>"));
    EXPECT_DOUBLE_EQ(credito->InfEvento->detEvento->gCredito->Items(0)->vCredCBS, 6.0);

    // The counterpart of type 112130: the same gPerecimento element must now fill the general list
    // and leave the gPerecimentoForn list empty.
    auto perda = ler("211124", QStringLiteral("<gPerecimento nItem=\"1\">") + valores +
                                   QStringLiteral("<gControleEstoque><qPerecimento>2.0000"
                                                  "</qPerecimento><uPerecimento>UN"
                                                  "</uPerecimento></gControleEstoque>"
                                                  "</gPerecimento>"));
    EXPECT_EQ(perda->InfEvento->detEvento->gPerecimento->Count(), 1);
    EXPECT_EQ(perda->InfEvento->detEvento->gPerecimentoForn->Count(), 0);
}

// Older event types with quite different details, read in separate readers. The checks centre on
// where a value ends up, which is not always under the name or level it has in the XML.
TEST(RetEventoNFe, DetalhesClassicos)
{
    // Deadline request: numItem as the request writer puts it (attribute) and as a child.
    TRetEventoNFe prorrog;
    ASSERT_TRUE(Le(prorrog, Evento(QStringLiteral("111500"), ChaveDaUf(35),
                                   QStringLiteral("<nProt>135260000000001</nProt>"
                                                  "<itemPedido numItem=\"5\"><qtdeItem>2.5000"
                                                  "</qtdeItem></itemPedido>"
                                                  "<itemPedido><numItem>7</numItem><qtdeItem>1"
                                                  "</qtdeItem></itemPedido>"),
                                   true)));
    const auto &itens = *prorrog.InfEvento->detEvento->itemPedido;
    ASSERT_EQ(itens.Count(), 2);
    // Numbers 5 and 7 are kept as written, whether they come from the attribute or the child
    // element; position numbering does not apply to this list.
    EXPECT_EQ(itens.Items(0)->numItem, 5);
    EXPECT_EQ(itens.Items(0)->qtdeItem, Currency::Parse(QStringLiteral("2.5")));
    EXPECT_EQ(itens.Items(1)->numItem, 7);

    // Contingency pre-issue: recipient and totals.
    TRetEventoNFe epec;
    ASSERT_TRUE(Le(epec, Evento(QStringLiteral("110140"), ChaveDaUf(35),
                                QStringLiteral("<cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor>"
                                               "<verAplic>ORV1</verAplic><tpNF>1</tpNF>"
                                               "<IE>111222333444</IE><dest><UF>PR</UF>"
                                               "<CPF>12345678909</CPF><vNF>150.25</vNF>"
                                               "<vICMS>18.03</vICMS><vST>0.00</vST></dest>"),
                                true)));
    const auto &e = *epec.InfEvento->detEvento;
    EXPECT_EQ(e.tpNF, TtpNF::tpNFSaida);
    EXPECT_EQ(e.dest->UF, QStringLiteral("PR"));
    // The recipient's CPF goes into the field shared by both kinds of number.
    EXPECT_EQ(e.dest->CNPJCPF, QStringLiteral("12345678909"));
    // The totals are written inside dest but stored on the event detail itself, not on the
    // recipient object.
    EXPECT_EQ(e.vNF, Currency::Parse(QStringLiteral("150.25")));
    EXPECT_EQ(e.vICMS, Currency::Parse(QStringLiteral("18.03")));

    // Cancellation by substitution keeps its substitute key; the generic cancellation its target.
    TRetEventoNFe subst;
    ASSERT_TRUE(Le(subst, Evento(QStringLiteral("110112"), ChaveDaUf(35),
                                 QStringLiteral("<chNFeRef>%1</chNFeRef>").arg(ChaveDaUf(35, u'8')),
                                 true)));
    EXPECT_EQ(subst.InfEvento->tpEvento, TTipoEventoDFe::tevCancelamentoPorSubstituicao);
    EXPECT_EQ(subst.InfEvento->detEvento->chNFeRef, ChaveDaUf(35, u'8'));

    // Financial reconciliation payments.
    TRetEventoNFe econf;
    ASSERT_TRUE(Le(econf, Evento(QStringLiteral("110750"), ChaveDaUf(35),
                                 QStringLiteral("<detPag><indPag>1</indPag><tPag>17</tPag>"
                                                "<vPag>99.90</vPag><dPag>2026-03-09</dPag>"
                                                "</detPag>"),
                                 true)));
    const auto &pags = *econf.InfEvento->detEvento->detPag;
    ASSERT_EQ(pags.Count(), 1);
    EXPECT_EQ(pags.Items(0)->indPag, TfisIndicadorPagamento::indPag1);
    EXPECT_EQ(pags.Items(0)->vPag, Currency::Parse(QStringLiteral("99.90")));
    // The field holds a date and time while the document gives a plain date, so the comparison is
    // limited to the date part.
    EXPECT_EQ(pags.Items(0)->dPag.date(), QDate(2026, 3, 9));
}

} // namespace
