/*
 * Builds the text and named parameters of three linked statements over sales orders: totals by
 * route, totals by locality of one route, and the orders of one locality. Nothing is executed
 * here; each builder empties the TSQLParametrizado it is given and refills it. All three pass
 * through JuncoesPVCar, which writes the shared joins and leaves the last join condition open, so
 * that the filters can follow as " and ..." lines. The route and locality statements differ only
 * in their columns and in the "rotaatual" condition, so one helper writes both. The caller must
 * set "rotaatual" or "locatual" before opening, since both start at 0.
 */
#include "sales_queries/FiltrosConsultaPVCar.h"

#include "products/FrameFormPrecoFiltros.h"
#include "sales_queries/FiltrosConsultaPV.h"

namespace {

// Indexed by the number of the "Status" item, so the order must match the combo's; the empty entry
// 0 stands for no status filter.
const char *const StatusPVCar[] = {"", "AA", "AP", "CA", "EX", "FN", "FT", "RE", "RJ"};

// The joins every statement shares, up to the fiscal operation's join condition with the
// company and the filters. `cliente` joins the client (and its locality and route).
void JuncoesPVCar(const TFiltrosConsultaPVCar &f, int empresa, const QString &cliente,
                  TSQLParametrizado &sql)
{
    // These are inner joins down to the order line, giving one row per line. An order's own values
    // therefore repeat on each of its rows, and the builders have to group before summing them.
    sql.Add(QStringLiteral("from pv join par on pvcliparcod = parcod "
                           "join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod "
                           "join pro on procod = pviprocod "
                           "join uve on uveestprocod = procod and uvessegcod = pviuvessegcod "
                           "join tc on tccod = pvtccod join pp on ppcod = pvppcod"));
    sql.Add(cliente);
    // Must stay the last join: every filter below begins with " and" and extends this on clause. A
    // join written after the filters would cut them off from it.
    sql.Add(QStringLiteral("join opnf on opnfcod = pvopnfcod and pvempparcod = %1")
                .arg(sql.Parametro(QStringLiteral("empresa"), empresa)));
    if (f.StatusOperacao > 0)
        sql.Add(LinhaStatusOperacao(f.StatusOperacao));
    FiltroCodigoConsulta(sql, f.Cliente, " and parcod = %1", "cli");
    // The status can be written into the text because it comes from the fixed table above, not
    // from typing. Item 1 gives " and pvsta in ('AA') ".
    const QString status = StatusPedidoPVCar(f.StatusPedido);
    if (!status.isEmpty())
        sql.Add(QStringLiteral(" and pvsta in ('%1') ").arg(status));
    // Both sides are cast to date so the time of day does not count: an order entered at 17:30 on
    // the final day is still inside the period.
    if (!f.QualquerData)
        sql.Add(QStringLiteral(" and (Cast(pvdlanc as date) between cast(%1 as date) and cast(%2 "
                               "as date)) ")
                    .arg(sql.Parametro(QStringLiteral("dti"), f.DataInicial),
                         sql.Parametro(QStringLiteral("dtf"), f.DataFinal)));
    FiltroCodigoConsulta(sql, f.Carregamento, " and pvcarcod =%1", "car");
    FiltroCodigoConsulta(sql, f.Opnf, " and opnfcod = %1", "opnf");
    FiltroValorConsulta(sql, QStringLiteral("pvvt"), f.ItemValor, f.Valor1, f.Valor2);
    FiltroCodigoConsulta(sql, f.Rca, " and pvparcod = %1", "rca");
    FiltroCodigoConsulta(sql, f.RcaAlt, " and pvrcaaltparcod = %1", "rcaalt");
    if (!f.Apelido.isEmpty())
        sql.Add(
            QStringLiteral(" and pv_apelido like %1  ")
                .arg(sql.Parametro(QStringLiteral("apelido"), PadraoContem(f.Apelido.toUpper()))));
    if (f.StatusEmbalagem == 1)
        sql.Add(QStringLiteral(" and pv_sta_emb = 'O' "));
    else if (f.StatusEmbalagem == 2)
        sql.Add(QStringLiteral(" and pv_sta_emb = 'C' "));
}

// The route condition of the route and locality statements.
void FiltroRotaPVCar(const TFiltrosConsultaPVCar &f, TSQLParametrizado &sql)
{
    // This is the statement's only where, so it has to come after the joins with their " and"
    // filters and before the group by.
    FiltroCodigoConsulta(sql, f.Rota, " where rotacod =%1", "rota");
}

// Routes or localities: each order once with its value, weight and items, then summed by
// `colunas`.
void MontaSQLGrupoPVCar(const TFiltrosConsultaPVCar &f, int empresa, const QString &colunas,
                        bool porRota, TSQLParametrizado &sql)
{
    sql.Limpa();
    // Two levels keep order values from being multiplied by lines. An order worth 100 with three
    // lines gives one inner row with valor 100 and qtde_itens 3, so the outer sum adds 100;
    // summing the joined rows directly would add 300.
    sql.Add(QStringLiteral(" select  sum(valor) as valor,%1,sum(peso) as peso,"
                           "count(distinct(pvcod)) as qtde_pedidos,count(distinct(cliparcod)) as "
                           "qtde_clientes,sum(qtde_itens) as qtde_itens from (")
                .arg(colunas));
    sql.Add(QStringLiteral("select pvempparcod, pvcod, pvvtate as valor, %1, cliparcod, "
                           "sum(uvepesob*pviqtdeate) as peso, count(procod) as qtde_itens")
                .arg(colunas));
    // For localities the current route becomes part of the join with loc; for routes the
    // placeholder is replaced by nothing and no "rotaatual" parameter exists.
    JuncoesPVCar(f, empresa,
                 QStringLiteral("join cli on cliparcod = parcod join loc on loccod=cliloccod%1 "
                                "join rota on rotacod=locrotacod")
                     .arg(porRota ? QStringLiteral(" and locrotacod=%1")
                                        .arg(sql.Parametro(QStringLiteral("rotaatual"), 0))
                                  : QString()),
                 sql);
    FiltroRotaPVCar(f, sql);
    sql.Add(
        QStringLiteral(" group by pvempparcod, pvcod, pvvtate, %1, cliparcod) as t").arg(colunas));
    // Only the first column, the code, sorts the result: "rotacod,rotades" orders by rotacod.
    sql.Add(QStringLiteral(" group by %1 order by %2 ").arg(colunas, colunas.section(',', 0, 0)));
}

} // namespace

QString StatusPedidoPVCar(int item)
{
    // The upper bound 8 is the last index of StatusPVCar, so a new status needs both changed. Item
    // 0, a combo without selection (-1) and anything above 8 give an empty text.
    return item > 0 && item <= 8 ? QLatin1String(StatusPVCar[item]) : QString();
}

void MontaSQLRotasPVCar(const TFiltrosConsultaPVCar &filtros, int empresa, TSQLParametrizado &sql)
{
    MontaSQLGrupoPVCar(filtros, empresa, QStringLiteral("rotacod,rotades"), false, sql);
}

void MontaSQLLocalidadesPVCar(const TFiltrosConsultaPVCar &filtros, int empresa,
                              TSQLParametrizado &sql)
{
    MontaSQLGrupoPVCar(filtros, empresa, QStringLiteral("loccod,locdes"), true, sql);
}

void MontaSQLPedidosPVCar(const TFiltrosConsultaPVCar &f, int empresa, TSQLParametrizado &sql)
{
    // One list serves both the select and the group by, so a column added here cannot be left out
    // of the grouping.
    static const QString colunas = QStringLiteral(
        "pvempparcod,pvsta,pvcod,parcod,pardes,pv_apelido,pvvt,pvvtate,tcdes,pvdlanc,pvdprog,"
        "pvcarcod,pvopnfcod,pvvtatecar,ppcod,ppdes,pvretornofv,parcnpjcpf,parierg,opnfdes,parfan");
    sql.Limpa();
    sql.Add(QStringLiteral("select ") + colunas +
            QStringLiteral(",(select v.pardes from par v where v.parcod = pvparcod) as Vendedor,"
                           "pvvtate as valor,sum(uvepesob*pviqtdeate) as peso,count(procod) as "
                           "qtde_itens"));
    JuncoesPVCar(f, empresa,
                 QStringLiteral("join cli on cliparcod=parcod  and cliloccod=%1 ")
                     .arg(sql.Parametro(QStringLiteral("locatual"), 0)),
                 sql);
    // The product is tested with exists on a second pvi, not on the joined lines. An order with
    // three products, filtered by one of them, still shows the weight and the item count of all
    // three.
    if (!f.Produto.trimmed().isEmpty()) {
        QString linha =
            QStringLiteral(" and exists (select 1 from pvi fp where fp.pvipvempparcod = "
                           "pvempparcod and fp.pvipvcod = pvcod and fp.pviprocod = %1")
                .arg(sql.Parametro(QStringLiteral("procod"), CodigoFiltroConsulta(f.Produto)));
        // The packaging is tested inside the same exists, so one line must carry both product and
        // packaging. Without a product it has no effect.
        if (!f.Embalagem.trimmed().isEmpty())
            linha += QStringLiteral(" and fp.pviuvessegcod = %1")
                         .arg(sql.Parametro(QStringLiteral("uvecod"),
                                            CodigoFiltroConsulta(f.Embalagem)));
        sql.Add(linha + QLatin1Char(')'));
    }
    // pvparcod is grouped too because the Vendedor subquery and the seller order read it.
    sql.Add(QStringLiteral(" group by ") + colunas + QStringLiteral(",pvparcod"));
    const QString direcao = QLatin1String(f.Crescente ? "" : " desc ");
    // The invoice dates are those of the order's live invoice; orders without one come last.
    const QString notaViva =
        QStringLiteral("(select min(%1) from nf where nfpvcod = pvcod and nfempparcod = "
                       "pvempparcod and nfsta <> 'EX' and nfcod > 0)");
    // The min in notaViva keeps the subquery to a single value when several invoices of the order
    // qualify. The direction must come before "nulls last".
    switch (f.Ordem) {
    case 1:
        sql.Add(QStringLiteral(" order by ") + notaViva.arg(QStringLiteral("nfdemi")) + direcao +
                QStringLiteral(" nulls last"));
        break;
    case 2:
        sql.Add(QStringLiteral(" order by ") + notaViva.arg(QStringLiteral("nfdsai")) + direcao +
                QStringLiteral(" nulls last"));
        break;
    case 3:
        sql.Add(QStringLiteral(" order by pvparcod ") + direcao);
        break;
    case 4:
        sql.Add(QStringLiteral(" order by pvcarcod ") + direcao);
        break;
    // Takes item 0 and any number without a case of its own, so the statement always has an order.
    default:
        sql.Add(QStringLiteral(" order by pvdlanc ") + direcao);
        break;
    }
}
