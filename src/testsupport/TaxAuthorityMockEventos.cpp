// The NF-e event reception service of the tax-authority mock.

#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TaxAuthorityMockXml.h"

#include "platform/crypto/XmlAssinatura.h"
#include "platform/files/XmlParse.h"
#include "platform/files/XmlSchema.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QTimeZone>

#include <memory>

namespace {

// The element as a document of its own; the copy declares on its root the namespaces it takes
// from the ancestors.
TXmlDocPtr Isolar(xmlNode *no)
{
    TXmlDocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
    // The last argument asks for a deep copy with attributes and children. Setting it as root
    // hands the copy to the new document, which frees it; the request's tree keeps its own nodes.
    xmlDocSetRootElement(doc.get(), xmlDocCopyNode(no, doc.get(), 1));
    return doc;
}

// Keeps request values and schema messages from breaking the reply's markup if they contain angle
// brackets, ampersands or quotes.
QString Esc(const QString &s)
{
    return s.toHtmlEscaped();
}

// What the service remembers from one request to the next: the accepted events, and the count that
// numbers their protocols.
struct TEstadoEventos
{
    QSet<QString> registrados;
    int protocolo = 0;
};

} // namespace

// The arguments are captured by value, so later changes to the caller's list have no effect. The
// state sits behind a shared pointer: copies of the returned service share it, while a new call to
// this function starts with no events registered.
TTaxAuthorityMock::TServicoSoap
ServicoEventoNFe(const QString &pastaSchemas, const QStringList &chavesPendentes, bool ordemInversa)
{
    RegistrarPastaSchemas(pastaSchemas);
    auto estado = std::make_shared<TEstadoEventos>();
    return [pastaSchemas, chavesPendentes, ordemInversa,
            estado](const TTaxAuthorityMock::TRequisicaoSoap &req) {
        TTaxAuthorityMock::TRespostaSoap resposta;
        TXmlDocPtr doc = ParseXml(req.Dados);
        xmlNode *raiz = xmlDocGetRootElement(doc.get());
        const QString agora = QDateTime::currentDateTime()
                                  .toTimeZone(QTimeZone(-3 * 3600))
                                  .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                              QStringLiteral("-03:00");
        QString resultados;
        for (xmlNode *evento = raiz->children; evento; evento = evento->next) {
            // Skips whitespace nodes and siblings such as idLote. The comparison uses the local
            // name, so a namespace prefix does not matter.
            if (evento->type != XML_ELEMENT_NODE || xmlStrcmp(evento->name, BAD_CAST "evento") != 0)
                continue;
            xmlNode *inf = FilhoXml(evento, "infEvento");
            const QString cOrgao = TextoXml(FilhoXml(inf, "cOrgao"));
            const QString chave = TextoXml(FilhoXml(inf, "chNFe"));
            const QString tipo = TextoXml(FilhoXml(inf, "tpEvento"));
            const QString seq = TextoXml(FilhoXml(inf, "nSeqEvento"));
            const QString tpAmb = TextoXml(FilhoXml(inf, "tpAmb"));
            xmlNode *det = FilhoXml(inf, "detEvento");
            const QString descricao = TextoXml(FilhoXml(det, "descEvento"));

            int cStat = 135;
            QString motivo = QStringLiteral("Evento registrado e vinculado a NF-e");
            QString erro;
            TXmlDocPtr copia = Isolar(evento);
            bool assinado = false;
            // Anything the verifier throws counts as a bad signature, so that event is rejected
            // with 297 and the rest of the batch is still answered.
            try {
                assinado = VerificarAssinaturaXml(copia.get(), erro, QByteArrayLiteral("Id"));
            } catch (...) {
                assinado = false;
            }
            // The detail schema is named after the event type: 110111 gives e110111_v1.00.xsd.
            // Type 110140 has one per model, chosen by digits 21 and 22 of the key: 65 gives
            // e110140NFCe_v1.00.xsd, others e110140NFe_v1.00.xsd.
            QString schema = pastaSchemas + QStringLiteral("/e") + tipo;
            if (tipo == QLatin1StringView("110140"))
                schema += chave.mid(20, 2) == QLatin1StringView("65") ? QStringLiteral("NFCe")
                                                                      : QStringLiteral("NFe");
            schema += QStringLiteral("_v1.00.xsd");
            QString erroSchema;
            // Without a detEvento or a schema file for the type, the schema check is skipped and
            // does not reject the event.
            if (det && QFileInfo::exists(schema)) {
                try {
                    TXmlDocPtr detalhe = Isolar(det);
                    erroSchema = DescreverErrosSchema(ValidarXmlSchema(detalhe.get(), schema));
                } catch (const EXmlError &e) {
                    erroSchema = e.Message();
                }
            }
            // The same key and type with another sequence number is a different event, so sequence
            // 2 is accepted after sequence 1.
            const QString chaveEvento = chave + u'|' + tipo + u'|' + seq;
            // The first failing check decides the status: signature, then schema, then duplicate.
            // A resent event with a broken signature therefore gets 297, not 573.
            if (!assinado) {
                cStat = 297;
                motivo = QStringLiteral("Rejeicao: Assinatura difere do calculado");
            } else if (!erroSchema.isEmpty()) {
                cStat = 215;
                motivo = QStringLiteral("Rejeicao: Falha no schema XML: ") + erroSchema;
            } else if (estado->registrados.contains(chaveEvento)) {
                cStat = 573;
                motivo = QStringLiteral("Rejeicao: Duplicidade de evento");
            }
            QString r = QStringLiteral("<retEvento versao=\"1.00\"><infEvento>") +
                        QStringLiteral("<tpAmb>%1</tpAmb><verAplic>SP_EVENTOS_PL_100</verAplic>"
                                       "<cOrgao>%2</cOrgao><cStat>%3</cStat>"
                                       "<xMotivo>%4</xMotivo><chNFe>%5</chNFe>"
                                       "<tpEvento>%6</tpEvento>")
                            .arg(Esc(tpAmb), Esc(cOrgao), QString::number(cStat), Esc(motivo),
                                 Esc(chave), Esc(tipo));
            // The description is echoed only at 5 to 60 characters; otherwise the element is left
            // out.
            if (descricao.size() >= 5 && descricao.size() <= 60)
                r += QStringLiteral("<xEvento>") + Esc(descricao) + QStringLiteral("</xEvento>");
            r += QStringLiteral("<nSeqEvento>") + Esc(seq) + QStringLiteral("</nSeqEvento>");
            r += QStringLiteral("<dhRegEvento>") + agora + QStringLiteral("</dhRegEvento>");
            if (cStat == 135) {
                // Only accepted events are registered, so one rejected for its signature or schema
                // can be corrected and sent again with the same sequence number.
                estado->registrados.insert(chaveEvento);
                // A leading 1, two digits of cOrgao and twelve of the counter make fifteen: the
                // first event for organ 35 gets 135000000000001. A one-digit organ is padded with
                // a zero.
                r += QStringLiteral("<nProt>%1</nProt>")
                         .arg(QStringLiteral("1%1%2")
                                  .arg(cOrgao.right(2).rightJustified(2, u'0'))
                                  .arg(++estado->protocolo, 12, 10, QLatin1Char('0')));
                // The full pending list is repeated in each accepted event; rejected ones carry
                // none of it.
                for (const QString &pendente : chavesPendentes)
                    r += QStringLiteral("<chNFePend>") + Esc(pendente) +
                         QStringLiteral("</chNFePend>");
            }
            r += QStringLiteral("</infEvento></retEvento>");
            // With ordemInversa, events A and B are answered as B, A, so the caller must match
            // answers by key, type and sequence.
            resultados = ordemInversa ? r + resultados : resultados + r;
        }
        const QString idLote = TextoXml(FilhoXml(raiz, "idLote"));
        const QString tpAmb =
            TextoXml(FilhoXml(FilhoXml(FilhoXml(raiz, "evento"), "infEvento"), "tpAmb"));
        // The batch status is 128 even when every event in it was rejected; the outcomes are found
        // only in the retEvento elements. An empty tpAmb falls back to 2 and an empty CUF to 35.
        resposta.Conteudo =
            QStringLiteral("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                           "versao=\"1.00\"><idLote>%1</idLote><tpAmb>%2</tpAmb>"
                           "<verAplic>SP_EVENTOS_PL_100</verAplic><cOrgao>%3</cOrgao>"
                           "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>")
                .arg(Esc(idLote), Esc(tpAmb.isEmpty() ? QStringLiteral("2") : tpAmb),
                     Esc(req.CUF.isEmpty() ? QStringLiteral("35") : req.CUF)) +
            resultados + QStringLiteral("</retEnvEvento>");
        return resposta;
    };
}
