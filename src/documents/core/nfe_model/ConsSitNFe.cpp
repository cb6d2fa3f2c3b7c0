/*
 * Asks for the situation of a note by its access key and unpacks the reply in stages. The common
 * header comes first, because its cStat decides whether the protocol and the cancellation result
 * are looked for. The processed events are read whatever the status.
 */
#include "documents/core/nfe_model/ConsSitNFe.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/nfe_model/LeituraRespostas.h"

using namespace LeituraRespostas;

QString TConsSitNFe::GerarXml() const
{
    return QStringLiteral("<consSitNFe ") + AtributoNamespaceNFe + QStringLiteral(" versao=\"") +
           versao + QStringLiteral("\"><tpAmb>") + TipoAmbienteToStr(tpAmb) +
           QStringLiteral("</tpAmb><xServ>CONSULTAR</xServ>") +
           Elemento(QStringLiteral("chNFe"), chNFe) + QStringLiteral("</consSitNFe>");
}

// The version given here goes to protNFe; it does not set the object's own versao.
TRetConsSitNFe::TRetConsSitNFe(const QString &versao_)
    : protNFe(versao_, AtributoNamespaceNFe, QStringLiteral("nfeProc"), QStringLiteral("NFe"))
{
}

bool TRetConsSitNFe::LerXml()
{
    return LerResposta(XmlRetorno, [&](const TFisXmlNode *raiz) {
        LerCabecalhoResposta(raiz, *this);
        chNFe = Texto(raiz, QStringLiteral("chNFe"));

        // A denied note (110, 301, 302) has its denial protocol too.
        static const QList<int> comProtocolo{100, 101, 104, 110, 150, 151, 155, 301, 302};
        if (comProtocolo.contains(cStat)) {
            if (const TFisXmlNode *prot = Filho(raiz, QStringLiteral("protNFe"))) {
                XmlProtNFe = prot->DumpToString();
                if (const TFisXmlNode *inf = Filho(prot, QStringLiteral("infProt"))) {
                    protNFe.tpAmb = AmbienteDe(inf);
                    LerValoresProtocolo(inf, QStringLiteral("chNFe"), protNFe);
                    protNFe.cMsg = Inteiro(inf, QStringLiteral("cMsg"));
                    protNFe.xMsg = Texto(inf, QStringLiteral("xMsg"));
                }
            }
        }

        // Reset so that the cStat of an earlier read is not taken for a cancellation in this
        // reply.
        retCancNFe.cStat = 0;
        // These three statuses are also in comProtocolo, so such a reply can give both a protocol
        // and a cancellation.
        static const QList<int> comCancelamento{101, 151, 155};
        if (comCancelamento.contains(cStat)) {
            if (const TFisXmlNode *inf =
                    Filho(Filho(raiz, QStringLiteral("retCancNFe")), QStringLiteral("infCanc")))
                LerCancelamento(inf, QStringLiteral("chNFe"), retCancNFe, &TRetCancNFe::chNFe);
        }

        procEventoNFe = std::make_unique<EventoNFe::TRetEventoNFeCollection>();
        for (const TFisXmlNode *evento :
             raiz->Childs().FindAllByLocalName(QStringLiteral("procEventoNFe"))) {
            // Each event is read from its own XML text, like a separate reply. The result of
            // LerXml is not used, so an event for which it returns false stays in the list with
            // its text.
            EventoNFe::TRetEventoNFe &ret = *procEventoNFe->New()->Item;
            ret.XML = evento->DumpToString();
            ret.XmlRetorno = ret.XML;
            ret.LerXml();
        }
        return true;
    });
}
