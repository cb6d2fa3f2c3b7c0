/*
 * Concatenates the situation request into one string from the CT-e namespace, the version, the
 * environment code and the key, in the fixed element order, with xServ held constant.
 */
#include "documents/cte/model/ConsSitCTe.h"

#include "documents/core/FisConversao.h"
#include "documents/core/FormatacaoCampoXml.h"
#include "documents/cte/fiscteConversaoCTe.h"

namespace fiscte {

QString TConsSitCTe::GerarXml() const
{
    return QStringLiteral("<consSitCTe xmlns=\"") + NamespaceCTe() +
           QStringLiteral("\" versao=\"") + EscapaTextoXml(versao) + QStringLiteral("\"><tpAmb>") +
           ConverteTipoAmbienteParaStr(tpAmb) +
           QStringLiteral("</tpAmb><xServ>CONSULTAR</xServ><chCTe>") + EscapaTextoXml(chCTe) +
           QStringLiteral("</chCTe></consSitCTe>");
}

} // namespace fiscte
