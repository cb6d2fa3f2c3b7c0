/*
 * Builds the order query in two forms, a list of orders and a summary by product and packaging,
 * from one set of filters. MontaFiltrosConsultaPV is shared by both, so each statement has to
 * join, under the same aliases, the tables whose columns the filters name. Statuses and channels
 * come out of fixed tables, while typed values are bound through Parametro. SQLTotaisConsultaPV
 * takes the finished order list as a subquery, so MontaSQLConsultaPV must have filled it first.
 */
#include "sales_queries/FiltrosConsultaPV.h"

#include "core/text/Texto.h"
#include "platform/rtl/Exceptions.h"
#include "products/FrameFormPrecoFiltros.h"

namespace {

const QString Varios = QStringLiteral("VÁRIOS");

const char *const LinhasStatusOperacao[] = {"",
                                            " and opnfsta in ('GC','C') ",
                                            " and opnfsta in ('GC','G') ",
                                            " and opnfsta in ('G','C')  ",
                                            " and opnfsta in ('G')        ",
                                            " and opnfsta in ('GC')       ",
                                            " and opnfsta in ('C')        "};

const char *const OrdemStatusPV[] = {"AP", "AB", "AA", "MP", "MT", "FT", "EX"};

// Walks the fixed table and not the input, which fixes the order, removes duplicates and drops
// unknown codes: FT, AP, FT, XX gives AP, FT.
QStringList StatusOrdenados(const QStringList &status)
{
    QStringList lista;
    for (const char *codigo : OrdemStatusPV)
        if (status.contains(QLatin1String(codigo)))
            lista.append(QLatin1String(codigo));
    return lista;
}

} // namespace

// Also serves the invoice query. Item 0 and items outside 1 to 6 give an empty string, so they
// place no restriction on the operation status.
QString LinhaStatusOperacao(int item)
{
    return item > 0 && item <= 6 ? QLatin1String(LinhasStatusOperacao[item]) : QString();
}

// FT and AP give 'AP','FT', ready for the parentheses of an "in" list. With no known status the
// result is '0', which is none of the seven codes and avoids an empty list.
QString ListaStatusPV(const QStringList &status)
{
    const QStringList lista = StatusOrdenados(status);
    if (lista.isEmpty())
        return QStringLiteral("'0'");
    return QLatin1Char('\'') + lista.join(QLatin1String("','")) + QLatin1Char('\'');
}

// Expects an open where clause. Product and line conditions act on rows of pvi: the order list
// shows an order when one line satisfies them all, whereas the summary adds up only the lines that
// do.
void MontaFiltrosConsultaPV(const TFiltrosConsultaPV &f, TSQLParametrizado &sql)
{
    if (!f.QualquerData && (f.ItemData == 0 || f.ItemData == 1)) {
        const QString coluna = QLatin1String(f.ItemData == 0 ? "pvcadhorario" : "pvalthorario");
        sql.Add(QStringLiteral(" and (Cast(%1 as date) between cast(%2 as date) and cast(%3 as "
                               "date)) ")
                    .arg(coluna, sql.Parametro(QStringLiteral("dti"), f.DataInicial),
                         sql.Parametro(QStringLiteral("dtf"), f.DataFinal)));
    }
    FiltroCodigoConsulta(sql, f.Pedido, " and pvcod          = %1", "pvcod");
    if (!f.CodigoForcaVendas.trimmed().isEmpty()) {
        // Called only for its check: the result is dropped and the trimmed text itself is bound,
        // so leading zeros such as those of "007" stay in the comparison.
        CodigoFiltroConsulta(f.CodigoForcaVendas);
        sql.Add(QStringLiteral(" and pvfvcodrem     = %1")
                    .arg(sql.Parametro(QStringLiteral("fvcodrem"), f.CodigoForcaVendas.trimmed())));
    }
    if (f.Bloqueados)
        sql.Add(QStringLiteral(" and pvbloq = 'S' "));
    FiltroCodigoConsulta(sql, f.Carregamento, " and pvcarcod       = %1", "carcod");
    FiltroValorConsulta(sql, QStringLiteral("pvvltotal"), f.ItemValor, f.Valor1, f.Valor2);
    FiltroCodigoConsulta(sql, f.Cliente, " and pvcliparcod    = %1", "cliente");
    if (!f.Apelido.isEmpty())
        sql.Add(
            QStringLiteral(" and pvnomecliente  like %1  ")
                .arg(sql.Parametro(QStringLiteral("apelido"), PadraoContem(f.Apelido.toUpper()))));
    if (f.Rca.trimmed() == Varios)
        sql.Add(QStringLiteral(" and pvrcaparcod = any(cast(%1 as integer[])) ")
                    .arg(sql.Parametro(QStringLiteral("rcas"), ArrayInteiros(f.RcaLista))));
    else
        FiltroCodigoConsulta(sql, f.Rca, " and pvrcaparcod = %1", "rca");
    FiltroCodigoConsulta(sql, f.RcaAlt, " and pvrcaauxparcod = %1", "rcaalt");
    FiltroCodigoConsulta(sql, f.Opnf, " and opnfcod = %1", "opnf");
    if (!f.TipoOpnf.isEmpty() && f.TipoOpnf != QLatin1String("Todos"))
        sql.Add(QStringLiteral(" and opnftopnfcod = %1 ")
                    .arg(sql.Parametro(QStringLiteral("topnf"), f.TipoOpnf)));
    FiltroCodigoConsulta(sql, f.GrupoCliente, "and cli_cg_codigo  = %1", "grupocli");
    FiltroCodigoConsulta(sql, f.AreaVenda, "and cli_av_codigo  = %1", "areavenda");
    FiltroCodigoConsulta(sql, f.Rota, "and locrotacod = %1", "rota");
    FiltroCodigoConsulta(sql, f.Localidade, "and loccod = %1", "loc");
    FiltroCodigoConsulta(sql, f.Promotor, " and promparcod = %1", "prom");
    FiltroCodigoConsulta(sql, f.Supervisor, "and pvsupparcod = %1", "sup");
    FiltroCodigoConsulta(sql, f.Departamento, "and deppcod = %1", "depp");
    FiltroCodigoConsulta(sql, f.Categoria, " and catcod = %1", "cat");
    const QString documento = SomenteNumeros(f.CnpjCpf);
    if (!documento.isEmpty())
        sql.Add(QStringLiteral(" and par_cli.parcnpjcpf = %1")
                    .arg(sql.Parametro(QStringLiteral("cnpjcpf"), documento)));
    // A CPF has 11 digits and a CNPJ 14, so the length tells persons from companies. coalesce
    // gives a missing document length 0, which matches neither.
    if (f.TipoPessoa == 1)
        sql.Add(QStringLiteral(" and length(coalesce(par_cli.parcnpjcpf, '')) = 11 "));
    else if (f.TipoPessoa == 2)
        sql.Add(QStringLiteral(" and length(coalesce(par_cli.parcnpjcpf, '')) = 14 "));
    else
        sql.Add(QStringLiteral(" and 1=1 "));
    if (f.StatusOperacao > 0 && f.StatusOperacao <= 6)
        sql.Add(LinhaStatusOperacao(f.StatusOperacao));
    const QStringList status = StatusOrdenados(f.StatusPedido);
    // This condition is added on every call. The codes can go unquoted into the array literal, as
    // in {AP,FT}, because StatusOrdenados lets only its fixed codes through; with none chosen, {0}
    // matches none of them.
    sql.Add(QStringLiteral(" and pvsta = any(cast(%1 as varchar[])) ")
                .arg(sql.Parametro(
                    QStringLiteral("pvsta"),
                    QLatin1Char('{') +
                        (status.isEmpty() ? QStringLiteral("0") : status.join(QLatin1Char(','))) +
                        QLatin1Char('}'))));
    FiltroCodigoConsulta(sql, f.Produto, " and pviprocod  = %1", "procod");
    FiltroCodigoConsulta(sql, f.Embalagem, " and pviuvecod  = %1", "uvecod");
    // Compares the two quantities line by line; a null in either keeps both tests from being true,
    // so such a line appears only when Cortes is neither 1 nor 2.
    if (f.Cortes == 1)
        sql.Add(QStringLiteral(" and pviqtde <> pviqtdeatecar "));
    else if (f.Cortes == 2)
        sql.Add(QStringLiteral(" and pviqtde = pviqtdeatecar "));
    static const char *const canais[] = {"", " and pvcanal = 'TL' ", " and pvcanal = 'BL' ",
                                         " and pvcanal = 'FV' "};
    if (f.Canal > 0 && f.Canal <= 3)
        sql.Add(QLatin1String(canais[f.Canal]));
}

void MontaSQLConsultaPV(const TFiltrosConsultaPV &filtros, int empresa, TSQLParametrizado &sql)
{
    sql.Limpa();
    // No pvi column is selected, so distinct folds an order's lines into one row, but nfnum is
    // selected and two live invoices still give two. The to_char alias reuses the name
    // pvalthorario; where sees the table column, so the date filter is unaffected, while an order
    // by on that name would sort the text.
    sql.Add(QStringLiteral(
        "select distinct pvcod, pvsta, cliparcod, pvnomecliente, pvvltotal, pvvltotalate, pvbloq, "
        "tcdes, pvcadhorario, pvdtprog, pvcarcod, pvopnfcod, pvvltotalatecar, plpgcod, plpgdes, "
        "pvfvresposta, pvfvenvio, pvempparcod, opnfdes, pvcanal, pvtccod, pvcadusuparcod, "
        "pvrcaparcod, pvcliparcod, pvnumped, pvcbopcod, pvfvcodrem, "
        "cast(pvobsped as varchar(254)) as pvobsped, cast(pvobsnf as varchar(254)) as pvobsnf, "
        "cast(pvobsmapa as varchar(254)) as pvobsmapa, par_cli.pardes as cli_pardes, "
        "par_cli.parcnpjcpf as cli_parcnpjcpf, par_cli.parierg as cli_parierg, "
        "par_cli.parfan as cli_parfan, par_rca.parfan as rca_parfan, loccod, locdes, veicod, "
        "veides, carmotparcod, par_mot.pardes as mot_pardes, promparcod, nfnum, "
        "to_char(pvalthorario, 'DD/MM/YYYY HH24:MI:SS') as pvalthorario, "
        "case when pvsta = 'EX' then pvacao else '' end as pvacao, "
        "pvaltusuparcod ||' - '|| par_alt.parfan as usuarioex"));
    // The conditions on nf stand in the join and not in where, so an order without a live invoice
    // is kept with a null nfnum. The join to pvi is an inner one, so an order without lines is not
    // listed.
    sql.Add(QStringLiteral(
        "from pv join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod "
        "left join cli on pvcliparcod = cliparcod left join loc on loccod = cliloccod "
        "left join par par_cli on par_cli.parcod = pvcliparcod "
        "left join par par_rca on par_rca.parcod = pvrcaparcod "
        "left join par par_alt on par_alt.parcod = pvaltusuparcod "
        "left join tc on pvtccod = tccod left join plpg on pvplpgcod = plpgcod "
        "left join opnf on pvopnfcod = opnfcod left join car on carcod = pvcarcod "
        "left join vei on veicod = carveicod left join par par_mot on par_mot.parcod = "
        "carmotparcod left join prom on pvrcaparcod = promparcod "
        "left join nf on nfpvcod = pvcod and nfsta <> 'EX' and nfcod > 0 "
        "left join pro on procod = pviprocod left join marcas on promarcascod = marcascod "
        "left join scat on scatcod = proscatcod left join cat on catcod = procatcod "
        "left join secp on secpcod = catsecpcod left join depp on secpdeppcod = deppcod"));
    sql.Add(QStringLiteral("where pvempparcod  = %1")
                .arg(sql.Parametro(QStringLiteral("empresa"), empresa)));
    sql.Add(QStringLiteral("and pvopnfcod not in (select opnfcod from opnf where opnftopnfcod = "
                           "'DC')"));
    MontaFiltrosConsultaPV(filtros, sql);
    sql.Add(QStringLiteral("order by"));
    // An Ordem other than 1 sorts by entry time, newest first unless Crescente is set. Both
    // columns are selected, as distinct requires.
    sql.Add(QLatin1String(filtros.Ordem == 1 ? "pvcliparcod " : "pvcadhorario ") +
            QLatin1String(filtros.Crescente ? "" : "desc"));
}

// The inner distinct brings an order back to one row when several invoices repeated it: an order
// of 100.00 with two invoices adds 100.00 and not 200.00. With no order found the sums are null
// and the count is 0.
QString SQLTotaisConsultaPV(const TSQLParametrizado &consulta)
{
    return QStringLiteral("select sum(pvvltotal),sum(pvvltotalate),count(pvcod) from (select "
                          "distinct pvempparcod, pvcod, pvvltotal, pvvltotalate from (") +
           consulta.Texto() + QStringLiteral(") as q) as t");
}

// No invoice join here: no column or filter of the grouped lines reads the invoice, and an order
// with two live invoices would sum its lines twice. The locality is outer-joined, as in the
// orders' statement: a client without one still counts.
void MontaSQLAgrupProConsultaPV(const TFiltrosConsultaPV &filtros, int empresa,
                                TSQLParametrizado &sql)
{
    sql.Limpa();
    sql.Add(QStringLiteral(
        "select pviprocod, prodes, pviuvedes, pviuveun, uvecodbar, proref, sum(pviqtde) as qtde, "
        "sum(pviqtdeate) as qtdeate, sum(pviqtdeatecar) as qtdecar, "
        "sum(pviqtdeate) - sum(pviqtdeatecar) as corte, sum(pvivltotal) as vl, "
        "sum(pvivlven) as vunit, count(pvcod) as qtde_pv"));
    // Several of these joins, such as loc, depp and prom, only serve the shared filters. The
    // department is the product's own prodeppcod, while the order list reaches depp through the
    // category's section.
    sql.Add(QStringLiteral(
        "from pv join cli on pvcliparcod = cliparcod left join loc on loccod = cliloccod "
        "join par par_cli on pvcliparcod = par_cli.parcod join opnf on pvopnfcod = opnfcod "
        "join pvi on pvipvcod = pvcod and pvipvempparcod = pvempparcod "
        "join pro on procod = pviprocod join uve on uvecod = pviuvecod "
        "left join cat on catcod = procatcod left join depp on deppcod = prodeppcod "
        "left join prom on pvrcaparcod = promparcod"));
    sql.Add(QStringLiteral("where pvempparcod = %1")
                .arg(sql.Parametro(QStringLiteral("empresa"), empresa)));
    MontaFiltrosConsultaPV(filtros, sql);
    // Each selected column outside an aggregate is repeated here, so a new one has to be added in
    // both places. Packagings of one product that differ in description, unit or bar code stay on
    // separate rows.
    sql.Add(QStringLiteral("group by pviprocod, prodes, pviuvedes, pviuveun, uvecodbar, proref "
                           "order by pviprocod"));
}
