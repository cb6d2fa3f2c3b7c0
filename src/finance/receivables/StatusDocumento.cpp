/*
 * Matches statuses by exact, case-sensitive comparison; the predicates and the SQL list must name
 * the same three codes.
 */
#include "finance/receivables/StatusDocumento.h"

bool DocStaBaixado(const QString &status)
{
    return status == u"BA" || DocStaAntecipadoOuCustodia(status);
}

bool DocStaAntecipadoOuCustodia(const QString &status)
{
    return status == u"AN" || status == u"CS";
}

QString RetornaDocStaBaixados()
{
    return QStringLiteral(" ('AN','BA','CS')  ");
}
