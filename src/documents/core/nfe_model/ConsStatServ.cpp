/*
 * Builds the service-status request and reads two replies, the status one and the one to a batch
 * sending. Both begin with the same header reading and differ in the fields that follow.
 */
#include "documents/core/nfe_model/ConsStatServ.h"

#include "documents/core/FisXmlDocument.h"
#include "documents/core/nfe_model/LeituraRespostas.h"

using namespace LeituraRespostas;

TConsStatServ::TConsStatServ(const QString &versao_, const QString &xmlns_,
                             const QString &sufixoTag, bool incluirCUF)
    : versao(versao_), xmlns(xmlns_), SufixoTag(sufixoTag), IncluirCUF(incluirCUF)
{
}

QString TConsStatServ::GerarXml() const
{
    QString xml = QStringLiteral("<consStatServ") + SufixoTag + u' ' + xmlns +
                  QStringLiteral(" versao=\"") + versao + QStringLiteral("\">") +
                  QStringLiteral("<tpAmb>") + TipoAmbienteToStr(tpAmb) + QStringLiteral("</tpAmb>");
    // The schema fixes the element order, so cUF, when asked for, has to stand between tpAmb and
    // xServ.
    if (IncluirCUF)
        xml += QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
    return xml + QStringLiteral("<xServ>STATUS</xServ></consStatServ") + SufixoTag + u'>';
}

bool TRetConsStatServ::LerXml()
{
    return LerResposta(XmlRetorno, [&](const TFisXmlNode *raiz) {
        // Estrito makes an unknown environment code refuse the whole reply; the situation reply
        // calls the same helper without it.
        LerCabecalhoResposta(raiz, *this, TAmbienteResposta::Estrito);
        tMed = Inteiro(raiz, QStringLiteral("tMed"));
        dhRetorno = DataHora(raiz, QStringLiteral("dhRetorno"));
        xObs = Texto(raiz, QStringLiteral("xObs"));
        return true;
    });
}

bool TretEnvDFe::LerXml()
{
    return LerResposta(XmlRetorno, [&](const TFisXmlNode *raiz) {
        LerCabecalhoResposta(raiz, *this, TAmbienteResposta::Estrito);
        // A reply without infRec is still read with success and leaves the member as it was, so on
        // a new object nRec stays empty.
        if (const TFisXmlNode *rec = Filho(raiz, QStringLiteral("infRec"))) {
            infRec.nRec = Texto(rec, QStringLiteral("nRec"));
            infRec.dhRecbto = DataHora(rec, QStringLiteral("dhRecbto"));
            infRec.tMed = Inteiro(rec, QStringLiteral("tMed"));
        }
        return true;
    });
}
