/*
 * Reads the condition text of a plan and has ContaPrazos count it, except that a blank condition
 * is answered here with 1.
 */
#include "core/rules/PlanoPagamento.h"

#include "core/data/ConsultaSQL.h"
#include "core/text/Valores.h"

int QuantidadeParcelasPlano(int plano)
{
    const QString prazos =
        VarToStr(RetornaValorSQL(QStringLiteral("select plpgcondicao from plpg where plpgcod =:0"),
                                 Variant(plano)))
            .trimmed();
    return prazos.isEmpty() ? 1 : ContaPrazos(prazos);
}
