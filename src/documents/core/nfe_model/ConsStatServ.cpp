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
    if (IncluirCUF)
        xml += QStringLiteral("<cUF>") + QString::number(cUF) + QStringLiteral("</cUF>");
    return xml + QStringLiteral("<xServ>STATUS</xServ></consStatServ") + SufixoTag + u'>';
}

bool TRetConsStatServ::LerXml()
{
    if (XmlRetorno.isEmpty())
        return false;
    try {
        TFisXmlDocument documento;
        const TFisXmlNode *raiz = CarregarRaiz(documento, XmlRetorno);
        versao = Atributo(raiz, QStringLiteral("versao"));
        tpAmb = StrToTipoAmbiente(Texto(raiz, QStringLiteral("tpAmb")));
        verAplic = Texto(raiz, QStringLiteral("verAplic"));
        cStat = Inteiro(raiz, QStringLiteral("cStat"));
        xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
        cUF = Inteiro(raiz, QStringLiteral("cUF"));
        dhRecbto = DataHora(raiz, QStringLiteral("dhRecbto"));
        tMed = Inteiro(raiz, QStringLiteral("tMed"));
        dhRetorno = DataHora(raiz, QStringLiteral("dhRetorno"));
        xObs = Texto(raiz, QStringLiteral("xObs"));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TretEnvDFe::LerXml()
{
    if (XmlRetorno.isEmpty())
        return false;
    try {
        TFisXmlDocument documento;
        const TFisXmlNode *raiz = CarregarRaiz(documento, XmlRetorno);
        versao = Atributo(raiz, QStringLiteral("versao"));
        tpAmb = StrToTipoAmbiente(Texto(raiz, QStringLiteral("tpAmb")));
        cUF = Inteiro(raiz, QStringLiteral("cUF"));
        verAplic = Texto(raiz, QStringLiteral("verAplic"));
        cStat = Inteiro(raiz, QStringLiteral("cStat"));
        xMotivo = Texto(raiz, QStringLiteral("xMotivo"));
        if (const TFisXmlNode *rec = Filho(raiz, QStringLiteral("infRec"))) {
            infRec.nRec = Texto(rec, QStringLiteral("nRec"));
            infRec.dhRecbto = DataHora(rec, QStringLiteral("dhRecbto"));
            infRec.tMed = Inteiro(rec, QStringLiteral("tMed"));
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
