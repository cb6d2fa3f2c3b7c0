/*
 * Counts a payment plan's instalments from its stored terms; a plan whose terms are blank counts
 * as 1.
 */
#include "core/PlanoPagamento.h"

#include "core/ConsultaSQL.h"
#include "core/Valores.h"

int QuantidadeParcelasPlano(int plano)
{
    const QString prazos =
        VarToStr(RetornaValorSQL(QStringLiteral("select plpgcondicao from plpg where plpgcod =:0"),
                                 Variant(plano)))
            .trimmed();
    return prazos.isEmpty() ? 1 : ContaPrazos(prazos);
}
