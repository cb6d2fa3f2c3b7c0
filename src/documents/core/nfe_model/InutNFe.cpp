/*
 * Writes the request that voids a range of numbers and reads the reply to it. GerarXml derives the
 * Id from the same fields that it writes as elements, so the two agree. LerXml runs its reading
 * inside LerResposta, which turns an exception into false.
 */
#include "documents/core/nfe_model/InutNFe.h"
#include "documents/core/FisDFeUtil.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/nfe_model/LeituraRespostas.h"

using namespace LeituraRespostas;

namespace {

// Pads on the left and does not cut: 7 with three digits gives "007", while 1234 stays "1234".
QString Zeros(qint64 valor, int digitos)
{
    return QStringLiteral("%1").arg(valor, digitos, 10, QLatin1Char('0'));
}

} // namespace

QString TinutNFe::GerarXml()
{
    // Normalised once, so that the Id and the CNPJ or CPF element carry the same text.
    const QString documento = LetrasEDigitosMaiusculos(CNPJ);
    // A CPF is recognised only for state 51 and a document of 11 characters.
    const bool cpf = cUF == 51 && documento.size() == 11;
    // Three zeros bring a CPF of 11 digits to the 14 of a CNPJ, which keeps the Id at 43
    // characters: "ID" plus 2 + 2 + 14 + 2 + 3 + 9 + 9. The year gives its last two digits, 24 for
    // both 2024 and 24.
    Id = QStringLiteral("ID") + Zeros(cUF, 2) + Zeros(ano, 4).right(2) +
         (cpf ? QStringLiteral("000") + documento : documento) + Zeros(mod, 2) + Zeros(serie, 3) +
         Zeros(nNFIni, 9) + Zeros(nNFFin, 9);
    // Changes the member itself: 2024 becomes 24, and a second call leaves 24 alone.
    if (ano > 2000)
        ano -= 2000;

    // Numbers are written here without the zero padding used in the Id.
    const auto numero = [](const QString &tag, int valor) {
        return u'<' + tag + u'>' + QString::number(valor) + QStringLiteral("</") + tag + u'>';
    };
    QString xml = QStringLiteral("<inutNFe ") + AtributoNamespaceNFe +
                  QStringLiteral(" versao=\"") + versao + QStringLiteral("\"><infInut Id=\"") + Id +
                  QStringLiteral("\">") + QStringLiteral("<tpAmb>") + TipoAmbienteToStr(tpAmb) +
                  QStringLiteral("</tpAmb><xServ>INUTILIZAR</xServ>") +
                  numero(QStringLiteral("cUF"), cUF) + numero(QStringLiteral("ano"), ano) +
                  Elemento(cpf ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), documento) +
                  numero(QStringLiteral("mod"), mod) + numero(QStringLiteral("serie"), serie) +
                  numero(QStringLiteral("nNFIni"), nNFIni) +
                  numero(QStringLiteral("nNFFin"), nNFFin) +
                  Elemento(QStringLiteral("xJust"), xJust) + QStringLiteral("</infInut>");
    if (!Signature.SignatureValue.isEmpty())
        xml += Signature.MontarTextoXml();
    return xml + QStringLiteral("</inutNFe>");
}

bool TRetInutNFe::LerXml()
{
    return LerResposta(XmlRetorno, [&](const TFisXmlNode *raiz) {
        versao = Atributo(raiz, QStringLiteral("versao"));
        const TFisXmlNode *ret = Filho(raiz, QStringLiteral("retInutNFe"));
        // In a processed voiding the result sits inside retInutNFe; in a plain reply infInut is
        // directly under the root.
        const TFisXmlNode *inf = Filho(ret ? ret : raiz, QStringLiteral("infInut"));
        // Apart from versao, the members then keep their earlier values.
        if (!inf)
            return true;
        Id = Atributo(inf, QStringLiteral("Id"));
        tpAmb = AmbienteDe(inf);
        verAplic = Texto(inf, QStringLiteral("verAplic"));
        cStat = Inteiro(inf, QStringLiteral("cStat"));
        xMotivo = Texto(inf, QStringLiteral("xMotivo"));
        cUF = Inteiro(inf, QStringLiteral("cUF"));
        ano = Inteiro(inf, QStringLiteral("ano"));
        CNPJ = ObterCNPJCPF(inf);
        mod = Inteiro(inf, QStringLiteral("mod"));
        serie = Inteiro(inf, QStringLiteral("serie"));
        nNFIni = Inteiro(inf, QStringLiteral("nNFIni"));
        nNFFin = Inteiro(inf, QStringLiteral("nNFFin"));
        dhRecbto = DataHora(inf, QStringLiteral("dhRecbto"));
        nProt = Texto(inf, QStringLiteral("nProt"));
        xJust = Texto(inf, QStringLiteral("xJust"));
        return true;
    });
}
