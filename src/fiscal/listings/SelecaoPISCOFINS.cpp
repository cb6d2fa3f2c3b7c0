/*
 * Builds the SQL that lists invoices with their PIS and COFINS amounts, sums them, and lists one
 * invoice's items. The invoice list and the totals take their joins and filters from the same
 * Corpo, so both cover the same invoices for the same filters. Filter values are bound as
 * parameters, while column names come from fixed lists. TotaisPISCOFINS runs the totals statement
 * and copies its columns by position, which ties it to the order of that select list.
 */
#include "fiscal/listings/SelecaoPISCOFINS.h"

#include "core/forms/FormConsulta.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace {

// The summed rates of an item (an item without rates is exempt).
const QString Aliquotas = QStringLiteral("(coalesce(nfipis,0)+coalesce(nficofins,0))");

// Sums nfivt over the items whose two rates add up to zero. Null rates count as zero, so an item
// with neither rate falls here.
QString SomaIsento()
{
    return QStringLiteral("cast(sum(case when %1 = 0 then coalesce(nfivt,0) else 0 end) as "
                          "numeric)")
        .arg(Aliquotas);
}

// The complement of SomaIsento: rates of 1.65 and 7.60 add up to 9.25, so the item counts here.
// Each item falls in exactly one of the two sums, and together they give the whole of nfivt.
QString SomaTributado()
{
    return QStringLiteral("cast(sum(case when %1 <> 0 then coalesce(nfivt,0) else 0 end) as "
                          "numeric)")
        .arg(Aliquotas);
}

// The joins of both statements and the filters, each a bound value, in the screen's order.
void Corpo(const TFiltrosPISCOFINS &f, TSQLParametrizado &sql)
{
    sql.Add(QStringLiteral("from nf"));
    sql.Add(QStringLiteral("join opnf on opnfnat=%1 and nfopnfcod=opnfcod and (opnftopnfcod <> "
                           "'AJ') and nfempparcod = %2 and nfcod > 0")
                .arg(sql.Parametro(QStringLiteral("nat"), f.Natureza),
                     sql.Parametro(QStringLiteral("emp"), f.Empresa)));
    // The last join, with no where clause after it: the filters below begin with "and" because
    // they extend this join's condition. A join added later has to go above this line. Being an
    // inner join, it leaves out invoices without items and repeats an invoice for each item, hence
    // the sums.
    sql.Add(QStringLiteral("join nfi on nfnum = nfinfnum and nfempparcod = nfinfempparcod and "
                           "nfserie = nfinfserie and nfparcod = nfinfparcod"));
    // A blank species means no filter on it.
    if (!f.Especie.trimmed().isEmpty())
        sql.Add(QStringLiteral(" and opnfesp = %1")
                    .arg(sql.Parametro(QStringLiteral("esp"), f.Especie.trimmed())));
    FiltroCodigoConsulta(sql, f.Numero, " and nfnum = %1", "num");
    if (!f.Serie.isEmpty())
        sql.Add(QStringLiteral(" and nfserie = %1")
                    .arg(sql.Parametro(QStringLiteral("serie"), f.Serie)));
    FiltroCodigoConsulta(sql, f.Parceiro, " and nfparcod = %1", "par");
    // One of the two conditions is added in each case, so a selection holds either cancelled
    // invoices or the others, not both.
    sql.Add(f.Excluidas ? QStringLiteral(" and nfsta='EX'") : QStringLiteral(" and nfsta<>'EX'"));
    if (!f.QualquerData) {
        // A column name cannot be bound as a parameter, so the choice indexes this fixed list; a
        // value outside it falls back to nfdlan.
        static const char *const colunas[] = {"nfdlan", "nfdemi", "nfdsai"};
        const int tipo = f.TipoData >= 0 && f.TipoData < 3 ? f.TipoData : 0;
        // Casting to date drops the time of day, so both end days count in full: an invoice of the
        // 31st at 17:00 is inside a period that ends on the 31st.
        sql.Add(QStringLiteral(" and (cast(%1 as date) between cast(%2 as date) and cast(%3 as "
                               "date))")
                    .arg(QLatin1String(colunas[tipo]), sql.Parametro(QStringLiteral("dtde"), f.De),
                         sql.Parametro(QStringLiteral("dtate"), f.Ate)));
    }
    FiltroCodigoConsulta(sql, f.Carregamento, " and nfpvcarcod = %1", "car");
    FiltroCodigoConsulta(sql, f.Operacao, " and nfopnfcod = %1", "opnf");
    FiltroValorConsulta(sql, QStringLiteral("nfvc"), f.CondicaoValor, f.Valor1, f.Valor2);
}

} // namespace

// One row per invoice: the items joined by Corpo are summed and the invoice's own columns are
// grouped.
TSQLParametrizado SQLNotasPISCOFINS(const TFiltrosPISCOFINS &f)
{
    TSQLParametrizado sql;
    sql.Add(QStringLiteral("select nfempparcod,nfnum,nfserie,nfparcod,nfsta,nfdemi,nfdsai,"
                           "nfopnfcod,"));
    sql.Add(QStringLiteral("cast((select pardes from par where parcod = nfparcod)as varchar(254)) "
                           "as pardes,"));
    sql.Add(QStringLiteral("nfvc,opnftopnfcod,"));
    sql.Add(SomaIsento() + QStringLiteral(" as isentopiscofins,"));
    sql.Add(SomaTributado() + QStringLiteral(" as bcpc,"));
    // The invoice's amount due without the base reduction the total applies.
    sql.Add(
        QStringLiteral("cast(sum(case when %1 <> 0 then coalesce(nfivt,0) else 0 end * (%1/100)) "
                       "as numeric) as apuracao")
            .arg(Aliquotas));
    Corpo(f, sql);
    // Plain columns of the select list have to appear here, and so do the columns offered for
    // sorting: nfdlan and nfpvcarcod are not selected, yet the order by may name them.
    sql.Add(QStringLiteral("group by nfnum,nfserie,nfparcod,nfempparcod,nfpvcarcod,nfsta,nfdemi,"
                           "nfdsai,nfdlan,nfopnfcod,opnftopnfcod,nfvc,nfbcicms,nfvisento,"
                           "nfvoutros,nfvp"));
    static const char *const ordens[] = {"nfdlan", "nfdemi", "nfdsai", "nfparcod", "nfpvcarcod"};
    // An index outside the list sorts by nfdlan.
    const int ordem = f.Ordem >= 0 && f.Ordem < 5 ? f.Ordem : 0;
    // The invoice's key after the chosen column, so equal values keep one order.
    const QString sentido = f.Crescente ? QString() : QStringLiteral(" desc");
    // The direction goes to the chosen column and to the number; series and party stay ascending.
    // Ordem 1, descending, gives "order by nfdemi desc, nfnum desc, nfserie, nfparcod".
    sql.Add(QStringLiteral("order by %1%2, nfnum%2, nfserie, nfparcod")
                .arg(QLatin1String(ordens[ordem]), sentido));
    return sql;
}

// A single row of five sums with no group by. TotaisPISCOFINS reads them by position, so their
// order must not change without it.
TSQLParametrizado SQLTotaisPISCOFINS(const TFiltrosPISCOFINS &f)
{
    TSQLParametrizado sql;
    // Each column has its own coalesce because one null would make the whole expression null, and
    // sum would then skip the item.
    sql.Add(
        QStringLiteral("select cast(sum(coalesce(nfivt,0)+coalesce(nfivdesprat,0)+"
                       "coalesce(nfivipi,0)+coalesce(nfivret,0)+coalesce(nfi_frete,0)+"
                       "coalesce(nfi_seguro,0)-coalesce(nfivdescrat,0)-coalesce(nfivdescnrat,0)-"
                       "coalesce(nfivdesc,0)) as numeric),"));
    sql.Add(QStringLiteral("cast(sum(coalesce(nfivt,0)) as numeric),"));
    sql.Add(SomaIsento() + QLatin1Char(','));
    sql.Add(SomaTributado() + QLatin1Char(','));
    // The amount due on the reduced base: 1000.00 with a reduction of 10 and rates adding up to
    // 9.25 gives 1000 × 0.90 × 0.0925 = 83.25. The invoice list shows 92.50 for the same item, as
    // it leaves the reduction out.
    sql.Add(QStringLiteral("cast(sum(case when %1 <> 0 then coalesce(nfivt,0) else 0 end * "
                           "((100-coalesce(nfipis_percred,0))/100) * %1/100) as numeric) as "
                           "apuracao")
                .arg(Aliquotas));
    Corpo(f, sql);
    return sql;
}

// The items of one invoice, in line order. The caller supplies number, series, party and company,
// in that order, for :0 to :3. The single arg call fills each %1 with the summed rates, whose own
// parentheses make the division by 100 apply to the whole sum. An item of 1000.00 with a reduction
// of 10 shows a base of 900.00; an exempt item shows 0.
QString SQLItensPISCOFINS()
{
    return QStringLiteral(
               "select nfinfempparcod,nfinfparcod,nfinfnum,nfinfserie,nfippcod,nfipprocod,\n"
               "cast((select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) \n"
               "from pro join seg on procod=nfipprocod and segcod=prosegcod \n"
               "join marcas on marcascod=promarcascod \n"
               "join sseg on ssegcod = nfipuvessegcod\n"
               ") as varchar(254)) as prodes,\n"
               "nfiqtde,nfivt,nfivbcicms,nfipuvemult,nfipuveun,nfivv,nfipis,nficofins,\n"
               "cast(%1 as numeric) as pc,\n"
               "cast(coalesce(nfipis_percred,0) as numeric) as reducao,\n"
               "(case when %1 = 0 then 0 else "
               "cast((coalesce(nfivt,0)*((100-coalesce(nfipis_percred,0))/"
               "100)) as numeric) end) as bcpiscofins,\n"
               "cast(coalesce(nfivt,0) * (%1/100) as numeric) as apuracao\n"
               "from nfi\n"
               "where (nfinfnum=:0) and (nfinfserie=:1) and (nfinfparcod=:2) and "
               "(nfinfempparcod=:3)\n"
               "order by nfiseq")
        .arg(Aliquotas);
}

TTotaisPISCOFINS TotaisPISCOFINS(const TFiltrosPISCOFINS &filtros)
{
    const TSQLParametrizado sql = SQLTotaisPISCOFINS(filtros);
    // An aggregate without group by returns one row even when no invoice matches, so the fields
    // are read without testing for the end.
    const std::unique_ptr<TQuery> q = TFormConsulta::TotaisSelecao(sql.Texto(), sql);
    TTotaisPISCOFINS t;
    // In select order: the full item value, nfivt, the exempt part, the taxed part and the amount
    // due.
    for (int i = 0; i < 5; ++i)
        t.Valores[size_t(i)] = q->Fields(i).AsFloat();
    return t;
}
