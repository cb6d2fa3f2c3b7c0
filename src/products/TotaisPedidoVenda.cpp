/*
 * Recomputes a sales order's totals in one update whose subquery sums the order's lines; company
 * and order are bound as two parameters.
 */
#include "products/TotaisPedidoVenda.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Variant.h"

QString SQLAtualizaTotaisPedidoVenda()
{
    return QStringLiteral(
        "update pv set pvvltotal = round(i.vendido, 2) + coalesce(pvvlfrete, 0), pvvltotalate "
        "= round(i.atendido, 2), pvvltotalatecar = round(i.atendido, 2) from (select "
        "coalesce(sum(cast(coalesce(pviqtde, 0) as numeric) * coalesce(pvivlven, 0)), 0) as "
        "vendido, coalesce(sum(cast(coalesce(pviqtdeate, 0) as numeric) * coalesce(pvivlven, "
        "0)), 0) as atendido from pvi where pvipvempparcod = :0 and pvipvcod = :1) i where "
        "pvempparcod = :0 and pvcod = :1");
}

void AtualizaTotaisPedidoVenda(int empresa, int pedido)
{
    ExecutaSQL(SQLAtualizaTotaisPedidoVenda(), VarArrayOf({Variant(empresa), Variant(pedido)}));
}
