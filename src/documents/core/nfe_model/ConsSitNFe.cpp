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

TRetConsSitNFe::TRetConsSitNFe(const QString &versao_)
    : protNFe(versao_, AtributoNamespaceNFe, QStringLiteral("nfeProc"), QStringLiteral("NFe"))
{
}

bool TRetConsSitNFe::LerXml()
{
    if (XmlRetorno.isEmpty())
        return false;
    try {
        TFisXmlDocument documento;
        const TFisXmlNode *raiz = CarregarRaiz(documento, XmlRetorno);
        LerCabecalhoResposta(raiz, *this);
        chNFe = Texto(raiz, QStringLiteral("chNFe"));

        // A denied note (110, 301, 302) has its denial protocol too.
        static const QList<int> comProtocolo{100, 101, 104, 110, 150, 151, 155, 301, 302};
        if (comProtocolo.contains(cStat)) {
            if (const TFisXmlNode *prot = Filho(raiz, QStringLiteral("protNFe"))) {
                XmlProtNFe = prot->DumpToString();
                if (const TFisXmlNode *inf = Filho(prot, QStringLiteral("infProt"))) {
                    protNFe.tpAmb = AmbienteDe(inf);
                    protNFe.verAplic = Texto(inf, QStringLiteral("verAplic"));
                    protNFe.chDFe = Texto(inf, QStringLiteral("chNFe"));
                    protNFe.dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
                    protNFe.nProt = Texto(inf, QStringLiteral("nProt"));
                    protNFe.digVal = Texto(inf, QStringLiteral("digVal"));
                    protNFe.cStat = Inteiro(inf, QStringLiteral("cStat"));
                    protNFe.xMotivo = Texto(inf, QStringLiteral("xMotivo"));
                    protNFe.cMsg = Inteiro(inf, QStringLiteral("cMsg"));
                    protNFe.xMsg = Texto(inf, QStringLiteral("xMsg"));
                }
            }
        }

        retCancNFe.cStat = 0;
        static const QList<int> comCancelamento{101, 151, 155};
        if (comCancelamento.contains(cStat)) {
            if (const TFisXmlNode *inf =
                    Filho(Filho(raiz, QStringLiteral("retCancNFe")), QStringLiteral("infCanc"))) {
                retCancNFe.tpAmb = AmbienteDe(inf);
                retCancNFe.verAplic = Texto(inf, QStringLiteral("verAplic"));
                retCancNFe.cStat = Inteiro(inf, QStringLiteral("cStat"));
                retCancNFe.xMotivo = Texto(inf, QStringLiteral("xMotivo"));
                retCancNFe.cUF = Inteiro(inf, QStringLiteral("cUF"));
                retCancNFe.chNFe = Texto(inf, QStringLiteral("chNFe"));
                retCancNFe.dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
                retCancNFe.nProt = Texto(inf, QStringLiteral("nProt"));
            }
        }

        procEventoNFe = std::make_unique<EventoNFe::TRetEventoNFeCollection>();
        for (const TFisXmlNode *evento :
             raiz->Childs().FindAllByLocalName(QStringLiteral("procEventoNFe"))) {
            EventoNFe::TRetEventoNFe &ret = *procEventoNFe->New()->Item;
            ret.XML = evento->DumpToString();
            ret.XmlRetorno = ret.XML;
            ret.LerXml();
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
