/*
 * Supplies the SQL and parameter lists for picking loadings, their documents and open instalments,
 * plus lookups of cash box and collection type. The two main queries gather invoices, CT-es and
 * service notes into one docs set, then measure a document by its titles when it has them and by
 * its own value and effectivation stamp when it has none. The three summaries wrap the document
 * query, so they take its five parameters and depend on its column names. Placeholders are
 * positional: a change in a query's numbering must be repeated in its parameter function.
 */
#include "transport/effectivation/SelecaoEfetivacao.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Exceptions.h"

#include <QStringList>

// Sums the documents of each loading. Take an unstamped invoice of 100 without titles and another
// with two instalments of 50, one 'E' and one 'A': qttit is 1 + 2 = 3, qttitefet 1, vl 200,
// vlaberto 150, vlefet 50, and the loading is PENDENTE because one pending document is enough. The
// 'X' test sits in the join, not the where, so an account with all instalments cancelled still
// counts as having titles and adds zero. The situation is an aggregate, hence the filter on it in
// the outermost select.
QString SqlCarregamentosEfetivacao()
{
    // docs: one row per document and loading (UNION drops a CT-e or service note reached
    // through two invoices of the loading); tit: the document's instalments not cancelled.
    return QStringLiteral(
        "with docs as ("
        " select 'NF'::text as tipo, nf.nfcarcod as carcod, nf.nfempparcod as carempparcod,"
        "  nf.nfcod as codigo, coalesce(nf.nfvl, 0) as vltotal,"
        "  coalesce(nf.nfefetusuparcod, 0) <> 0 as efetivado"
        " from nf join opnf on opnf.opnfcod = nf.nfopnfcod and opnf.opnfnat = 'S'"
        " where nf.nfcarcod is not null and coalesce(nf.nfsta, '') <> 'EX'"
        "  and (:0 = 0 or nf.nfempparcod = :0)"
        " union"
        " select 'CT', nf.nfcarcod, nf.nfempparcod, cte.ctecod, coalesce(cte.ctevl, 0),"
        "  coalesce(cte.cteefetusuparcod, 0) <> 0"
        " from nf join cte on cte.ctecod = nf.nfctecod"
        " join opnf on opnf.opnfcod = cte.cteopnfcod and opnf.opnfnat = 'S'"
        " where nf.nfcarcod is not null and coalesce(cte.ctesta, '') <> 'EX'"
        "  and exists (select 1 from ctexml where ctexml.ctexmlctecod = cte.ctecod)"
        "  and (:0 = 0 or cte.cteempparcod = :0)"
        " union"
        " select 'SE', nf.nfcarcod, nf.nfempparcod, serv.servcod, coalesce(serv.servvltotal, 0),"
        "  coalesce(serv.servefetusuparcod, 0) <> 0"
        " from nf join serv on serv.servcod = nf.nfservcod"
        " join opnf on opnf.opnfcod = serv.servopnfcod and opnf.opnfnat = 'S'"
        " where nf.nfcarcod is not null and coalesce(serv.servsta, '') <> 'EX'"
        "  and exists (select 1 from nfeserv where nfeserv.nfeservservcod = serv.servcod)"
        "  and (:0 = 0 or serv.servempparcod = :0)"
        "), tit as ("
        " select d.carcod, d.carempparcod, d.vltotal, d.efetivado, t.contas > 0 as temconta,"
        "  t.qt, t.qtefet, t.vl, t.vlaberto, t.vlefet"
        " from docs d cross join lateral ("
        "  select count(distinct cpr.cprcod) as contas, count(cprpg.cprpgcod) as qt,"
        "   count(cprpg.cprpgcod) filter (where cprpg.cprpgsta = 'E') as qtefet,"
        "   coalesce(sum(cprpg.cprpgv), 0) as vl,"
        "   coalesce(sum(cprpg.cprpgv) filter (where cprpg.cprpgsta = 'A'), 0) as vlaberto,"
        "   coalesce(sum(cprpg.cprpgv) filter (where cprpg.cprpgsta = 'E'), 0) as vlefet"
        "  from cpr left join cprpg on cprpg.cprpgcprempparcod = cpr.cprempparcod"
        "   and cprpg.cprpgcprcod = cpr.cprcod and cprpg.cprpgsta <> 'X'"
        "  where (d.tipo = 'NF' and cpr.cprnfcod = d.codigo)"
        "   or (d.tipo = 'SE' and cpr.cprservcod = d.codigo)"
        "   or (d.tipo = 'CT' and cpr.cprctecod = d.codigo)) t"
        "), carros as ("
        " select car.carcod, car.carempparcod, car.carcadhorario, car.carsta,"
        "  substr(car.carobs, 1, 100) as carobs, mot.parfan,"
        "  sum(case when tit.temconta then tit.qt else 1 end) as qttit,"
        "  sum(case when tit.temconta then tit.qtefet when tit.efetivado then 1 else 0 end)"
        "   as qttitefet,"
        "  sum(case when tit.temconta then tit.vl else tit.vltotal end) as vl,"
        "  sum(case when tit.temconta then tit.vlaberto when tit.efetivado then 0"
        "   else tit.vltotal end) as vlaberto,"
        "  sum(case when tit.temconta then tit.vlefet when tit.efetivado then tit.vltotal"
        "   else 0 end) as vlefet,"
        "  case when bool_or(case when tit.temconta then tit.vl > tit.vlefet"
        "   else not tit.efetivado end) then 'PENDENTE' else 'EFETIVADO' end as situacao"
        " from tit join car on car.carcod = tit.carcod and car.carempparcod = tit.carempparcod"
        " left join par mot on mot.parcod = car.carmotparcod"
        " where coalesce(car.carsta, '') <> 'EX'"
        "  and (:1 = 0 or exists (select 1 from nf n where n.nfcarcod = car.carcod"
        "   and n.nfempparcod = car.carempparcod and n.nfnum = :1))"
        "  and (:2 = 0 or exists (select 1 from nf n where n.nfcarcod = car.carcod"
        "   and n.nfempparcod = car.carempparcod and n.nfparcod = :2))"
        " group by car.carcod, car.carempparcod, car.carcadhorario, car.carsta, car.carobs,"
        "  mot.parfan"
        ")"
        " select * from carros"
        " where :3 = 2 or situacao = case when :3 = 0 then 'PENDENTE' else 'EFETIVADO' end"
        " order by carcod desc");
}

// Zero switches off the company, invoice number and client filters, but for the situation 0 means
// pending, 2 means both and any other value effectivated. The invoice and client filters use
// exists on the loading, so a loading found through one invoice still shows the totals of its
// other documents.
Variant ParametrosCarregamentosEfetivacao(const TFiltroCarregamentosEfetivacao &filtro)
{
    return VarArrayOf({Variant(filtro.Empresa), Variant(filtro.Nota), Variant(filtro.Cliente),
                       Variant(filtro.Situacao)});
}

// Gives one row per document of one loading. The union matches columns by position, so a column
// added to one branch must be added to all three; CT-es fill the payment plan with a typed null
// and the credit with 0. Unlike the loading list, 'EX' documents stay in and become CANCELADO,
// which is tested before the other situations. A stamped document of 80 without titles gives 1 of
// 1 titles and 80 of 80, so EFETIVADO; one with three instalments of 30, one of them 'E', gives 1
// of 3 and 30 of 90, so PENDENTE.
QString SqlDocumentosEfetivacao()
{
    return QStringLiteral(
        "with docs as ("
        " select 'NF'::text as tipo, nf.nfempparcod as empparcod, nf.nfcod as codigo,"
        "  nf.nfnum as numero, nf.nfsta as sta, nf.nfdtemi as dtemi,"
        "  coalesce(nf.nfvlcreddevol, 0) as creddevol,"
        "  opnf.opnftopnfcod || '-' || opnf.opnfcod as natureza, nf.nfparcod as parcod,"
        "  nf.nfplpgcod as plpgcod, nf.nftccod as tccod, coalesce(nf.nfvl, 0) as vltotal,"
        "  coalesce(nf.nfefetusuparcod, 0) <> 0 as efetivado"
        " from nf join opnf on opnf.opnfcod = nf.nfopnfcod and opnf.opnfnat = 'S'"
        " where nf.nfcarcod = :0 and (:1 = 0 or nf.nfempparcod = :1)"
        " union"
        " select 'CT', cte.cteempparcod, cte.ctecod, cte.ctenum, cte.ctesta, cte.ctecadhorario,"
        "  0, opnf.opnftopnfcod || '-' || opnf.opnfcod, cte.ctedestparcod, null::integer,"
        "  cte.ctetccod, coalesce(cte.ctevl, 0), coalesce(cte.cteefetusuparcod, 0) <> 0"
        " from nf join cte on cte.ctecod = nf.nfctecod"
        " join opnf on opnf.opnfcod = cte.cteopnfcod and opnf.opnfnat = 'S'"
        " where nf.nfcarcod = :0 and (:1 = 0 or cte.cteempparcod = :1)"
        "  and exists (select 1 from ctexml where ctexml.ctexmlctecod = cte.ctecod)"
        " union"
        " select 'SE', serv.servempparcod, serv.servcod, serv.servnfnum, serv.servsta,"
        "  serv.servcadhorario, 0, opnf.opnftopnfcod || '-' || opnf.opnfcod,"
        "  serv.servcliparcod, serv.servplpgcod, serv.servtccod, coalesce(serv.servvltotal, 0),"
        "  coalesce(serv.servefetusuparcod, 0) <> 0"
        " from nf join serv on serv.servcod = nf.nfservcod"
        " join opnf on opnf.opnfcod = serv.servopnfcod and opnf.opnfnat = 'S'"
        " where nf.nfcarcod = :0 and (:1 = 0 or serv.servempparcod = :1)"
        "  and exists (select 1 from nfeserv where nfeserv.nfeservservcod = serv.servcod)"
        "), linhas as ("
        " select d.tipo, case when t.contas > 0 then 'S' else 'N' end as temconta,"
        "  ''::varchar(1) as chk, d.empparcod, d.codigo, d.numero, d.sta, d.dtemi, d.creddevol,"
        "  d.natureza, d.parcod, par.parfan, plpg.plpgdes, tc.tcdes, tc.tctdoc, d.tccod,"
        "  case when t.contas > 0 then t.qt else 1 end as qttit,"
        "  case when t.contas > 0 then t.qtefet when d.efetivado then 1 else 0 end as qttitefet,"
        "  case when t.contas > 0 then t.vl else d.vltotal end as vl,"
        "  case when t.contas > 0 then t.vlefet when d.efetivado then d.vltotal else 0 end"
        "   as vlefet,"
        "  d.vltotal,"
        "  case when coalesce(d.sta, '') = 'EX' then 'CANCELADO'"
        "   when t.contas > 0 and t.vlefet < t.vl then 'PENDENTE'"
        "   when t.contas = 0 and not d.efetivado then 'PENDENTE'"
        "   else 'EFETIVADO' end as situacao"
        " from docs d"
        " left join par on par.parcod = d.parcod"
        " left join plpg on plpg.plpgcod = d.plpgcod"
        " left join tc on tc.tccod = d.tccod"
        " cross join lateral ("
        "  select count(distinct cpr.cprcod) as contas, count(cprpg.cprpgcod) as qt,"
        "   count(cprpg.cprpgcod) filter (where cprpg.cprpgsta = 'E') as qtefet,"
        "   coalesce(sum(cprpg.cprpgv), 0) as vl,"
        "   coalesce(sum(cprpg.cprpgv) filter (where cprpg.cprpgsta = 'E'), 0) as vlefet"
        "  from cpr left join cprpg on cprpg.cprpgcprempparcod = cpr.cprempparcod"
        "   and cprpg.cprpgcprcod = cpr.cprcod"
        "  where (d.tipo = 'NF' and cpr.cprnfcod = d.codigo)"
        "   or (d.tipo = 'SE' and cpr.cprservcod = d.codigo)"
        "   or (d.tipo = 'CT' and cpr.cprctecod = d.codigo)) t"
        ")"
        " select * from linhas"
        " where (:2 = 3 or situacao = case :2 when 0 then 'PENDENTE' when 1 then 'EFETIVADO'"
        "  else 'CANCELADO' end)"
        "  and (:3 = 0 or tipo = case :3 when 1 then 'NF' when 2 then 'SE' else 'CT' end)"
        "  and (:4 = 0 or tccod = :4)"
        " order by tipo, codigo, numero");
}

// The loading code is compared directly and has no value for "all". Company, origin and collection
// type are lifted by 0, the situation by 3: there 0 is pending, 1 effectivated and anything else
// cancelled. Origin counts from 1 (1 invoice, 2 service note, other values CT-e), which is not the
// numbering SqlParcelasDesdobramento uses for its tipo. Filtering by collection type also drops
// documents that have none.
Variant ParametrosDocumentosEfetivacao(const TFiltroDocumentosEfetivacao &filtro)
{
    return VarArrayOf({Variant(filtro.Carregamento), Variant(filtro.Empresa),
                       Variant(filtro.Situacao), Variant(filtro.Origem),
                       Variant(filtro.TipoCobranca)});
}

namespace {

// The loading's documents of every company, origin and collection type, cancelled ones left out.
QString DocumentosNaoCancelados()
{
    // The text ends inside a where clause on alias d, so a caller may append an "and" or a "group
    // by" but not another where.
    return QStringLiteral("(") + SqlDocumentosEfetivacao() +
           QStringLiteral(") d where d.situacao <> 'CANCELADO'");
}

} // namespace

// Groups by the collection type held on the document itself, whatever it was later unfolded into.
// Documents without titles are included, each as one title, because the wrapped query already
// counts them so.
QString SqlResumoCobrancaOriginal()
{
    return QStringLiteral("select d.tctdoc, d.tcdes, sum(d.qttit) as qttit, sum(d.qttitefet) as "
                          "qttitefet, sum(d.vl) as vl, sum(d.vlefet) as vlefet from ") +
           DocumentosNaoCancelados() +
           QStringLiteral(" group by d.tctdoc, d.tcdes order by d.tcdes");
}

// Goes from each document to its accounts, through cde, to the doc rows made from them. One doc
// can be linked several times to the same account, so the inner select distinct reduces it to one
// row before the sum: a doc of 300 with three links adds 300, not 900. The joins to cpr, cde and
// doc are inner, so documents without titles or not yet unfolded add nothing; the left join to tc
// keeps docs whose type is not found.
QString SqlResumoCobrancaDesdobrada()
{
    return QStringLiteral("select u.doctccod, tc.tcdes, count(*) as qtdoc, sum(u.docv) as docv "
                          "from (select distinct doc.doccod, doc.doctccod, doc.docv from (") +
           SqlDocumentosEfetivacao() +
           QStringLiteral(
               ") d join cpr on (d.tipo = 'NF' and cpr.cprnfcod = d.codigo) or (d.tipo = 'SE' "
               "and cpr.cprservcod = d.codigo) or (d.tipo = 'CT' and cpr.cprctecod = d.codigo) "
               "join cde on cde.cdecprpgcprempparcod = cpr.cprempparcod and cde.cdecprpgcprcod = "
               "cpr.cprcod join doc on doc.doccod = cde.cdedoccod where d.situacao <> "
               "'CANCELADO') u left join tc on tc.tccod = u.doctccod group by u.doctccod, "
               "tc.tcdes order by tc.tcdes");
}

// Groups by the operation type and operation code joined with a hyphen, as the document query
// builds them.
QString SqlResumoOperacao()
{
    return QStringLiteral("select d.natureza, sum(d.qttit) as qttit, sum(d.qttitefet) as "
                          "qttitefet, sum(d.vl) as vl, sum(d.vlefet) as vlefet from ") +
           DocumentosNaoCancelados() + QStringLiteral(" group by d.natureza order by d.natureza");
}

// Serves all three summaries, since each wraps the same document query. Only the loading and the
// situation are set; the other filters keep the defaults of the structure.
Variant ParametrosResumosEfetivacao(int carregamento)
{
    TFiltroDocumentosEfetivacao filtro;
    filtro.Carregamento = carregamento;
    // Lifts the situation filter inside the query, so pending and effectivated documents both
    // reach the totals; the cancelled ones are dropped by the outer where of each summary. With 0
    // here, effectivated documents would be missing from the sums.
    filtro.Situacao = 3;
    return ParametrosDocumentosEfetivacao(filtro);
}

// Lists the instalments still in 'A' for documents of a single kind: tipo 0 is invoice, 1 service
// note, 2 CT-e. A placeholder cannot stand for a column name, so the switch picks the column to
// compare. Parameter :0 filters nothing; it is only repeated as carcod on each row and needs the
// cast to have a type. The parcela label is cut to ten characters (number 1234567, series 1,
// instalment 12 reads "1234567-1/"), so rows must be identified by the three cprpg key columns.
QString SqlParcelasDesdobramento(int tipo)
{
    QString origem;
    switch (tipo) {
    case 0:
        origem = QStringLiteral("cpr.cprnfcod");
        break;
    case 1:
        origem = QStringLiteral("cpr.cprservcod");
        break;
    case 2:
        origem = QStringLiteral("cpr.cprctecod");
        break;
    default:
        // Stops before any text is built, since an empty origem would leave the condition without
        // its left side.
        throw Exception(QStringLiteral("Não foi possível encontrar o tipo de efetivação"));
    }
    // The origin column comes from the switch above, never from input.
    return QStringLiteral(
               "select ''::varchar(1) as check, cprpg.cprpgdvenc, cpr.cprdocnum, cprpg.cprpgparc,"
               " dev.pardes as devdes, dev.parfan as devfan, cprpg.cprpgtccod, tc.tcdes,"
               " tc.tctdoc, null::timestamp as cprpgdpag, cprpg.cprpgv, cprpg.cprpgdescv,"
               " cprpg.cprpgbancod, ban.bandes, cprpg.cprpgag, cprpg.cprpgcc, cprpg.cprpgnumdoc,"
               " cpr.cpr_conta_id, conta.conta_descricao as contades, cpr.cpr_cc_id,"
               " centro_custo.cc_descricao as ccdes, cprpg.cprpgnn, cpr.cprdemi,"
               " cpr.cprdevparcod, cpr.cprtipo, cpr.cprrcaparcod,"
               " substr(coalesce(cpr.cprdocnum::text, '') || '-' || coalesce(cpr.cprdocserie, '') "
               "||"
               " '/' || cprpg.cprpgcod, 1, 10) as parcela,"
               " cprpg.cprpgcprempparcod, cprpg.cprpgcprcod, cprpg.cprpgcod,"
               " cprpg.cprpg_d_competencia, cpr.cpr_cart_codigo, cpr.cpr_notafiscal,"
               " cprpg.cprpgdvenco, cprpg.cprpg_arq_remessa, cprpg.cprpgbolimpresso,"
               " cprpg.cprpgsta, cprpg.cprpgfunparcod, cast(:0 as integer) as carcod"
               " from cprpg join cpr on cpr.cprempparcod = cprpg.cprpgcprempparcod"
               "  and cpr.cprcod = cprpg.cprpgcprcod"
               " left join tc on tc.tccod = cprpg.cprpgtccod"
               " left join par dev on dev.parcod = cpr.cprdevparcod"
               " left join conta on conta.conta_id = cpr.cpr_conta_id"
               " left join centro_custo on centro_custo.cc_id = cpr.cpr_cc_id"
               " left join ban on ban.bancod = cprpg.cprpgbancod"
               " where cprpg.cprpgsta = 'A' and cpr.cprempparcod = :1 and ") +
           origem +
           QStringLiteral(" = any(cast(:2 as integer[])) order by cpr.cprdocnum, cprpg.cprpgdvenc");
}

// The order follows the placeholders, not the arguments: loading, company, documents.
Variant ParametrosParcelasDesdobramento(int empresa, const QList<int> &documentos, int carregamento)
{
    QStringList codigos;
    for (int codigo : documentos)
        codigos.append(QString::number(codigo));
    // The codes travel as one array literal that the query casts to integer[]: 10 and 12 become
    // "{10,12}". An empty list gives "{}", which matches no instalment.
    return VarArrayOf(
        {Variant(carregamento), Variant(empresa),
         Variant(QStringLiteral("{") + codigos.join(QLatin1Char(',')) + QStringLiteral("}"))});
}

// The argument is matched against usufunparcod, the code that links the user to fun. Both joins
// are inner, so a user without a fun row, or whose fun row names no existing cash box, yields no
// row.
TCaixaEfetivacao CaixaDoUsuario(int usuario)
{
    const Variant v = RetornaValorSQL(
        QStringLiteral("select cxcod, cxdes from usu join fun on usufunparcod = funparcod join cx "
                       "on funcxcod = cxcod where usufunparcod = :0"),
        Variant(usuario));
    return {v[0].AsInteger(), v[1].AsString()};
}

// With tipo 1 the code is matched exactly, to fill in a typed value. Any other tipo gives a list
// for searching, where :0 is a like pattern over the code as text, so "1%" finds 1, 10 and 12.
QString SqlTipoCobrancaEfetivacao(int tipo, bool permiteAlterarCobranca)
{
    // Applied to both forms, so without the permission a typed code is held to the same public
    // types as the list; a null tcpublica is left out too. The fragment begins with "and", so it
    // must follow a where condition and come before the order by.
    const QString publica =
        permiteAlterarCobranca ? QString() : QStringLiteral(" and tcpublica = 'S' ");
    if (tipo == 1)
        return QStringLiteral("select tctdoc,tcdes from tc where tccod=:0 ") + publica;
    return QStringLiteral("select tccod as Codigo,tctdoc as tipo, tcdes as Descricao from tc "
                          "where cast(tccod as varchar(20)) like :0 ") +
           publica + QStringLiteral("order by tcdes");
}
