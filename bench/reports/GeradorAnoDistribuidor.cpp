/*
 * Fills a benchmark database with a distributor's year by sending fixed lists of SQL statements,
 * in order, over one open connection. The rows are computed inside PostgreSQL from
 * generate_series, remainders of the row number and random(), so C++ contributes little more than
 * the sizes spliced into the text. The tables feed one another: invoice lines give the invoice
 * totals, totals give the receivables, instalments give the documents, and settled documents give
 * the cash movements. The invoice series keeps the groups apart: '1' for the year's sales, '2' for
 * the earlier billing, '3' for purchases. The orders are a separate, optional step that reads the
 * finished sales invoices back.
 */
#include "GeradorAnoDistribuidor.h"

#include "GeradorProdutos.h"

#include <initializer_list>

namespace {

// Turns a size into text for splicing into a statement. The sizes go in as literals rather than
// bound values, which works without quoting because an int yields nothing but digits and perhaps a
// minus sign.
QByteArray N(int n)
{
    // The digits come without group separators whatever the locale, so 200000 becomes "200000" and
    // stays a valid SQL number.
    return QByteArray::number(n);
}

} // namespace

// The code ranges limit the sizes. Supervisors start at 30001 and representatives at 31001, so at
// most 1000 supervisors fit; representatives have 9000 codes before the clients at 40001, and
// clients 20000, all used by default, before the suppliers at 60001. Notas can reach 271181 before
// g * 7919 overflows a four-byte integer. Parcelas can reach 10, since document codes are ten
// times the account plus the instalment. Companies, supervisors, representatives, clients and
// suppliers are divisors of remainders and must be at least 1. The seed must lie between -1 and 1,
// as setseed requires. Dates count back from current_date, so they move with the day of the run.
void GeraAnoDistribuidor(PGconn *conn, const TTamanhoAnoDistribuidor &t)
{
    // Only the two sizes that must agree with the year are set here; the other fields, if there
    // are more, keep the defaults of their type.
    TTamanhoProdutos produtos;
    // Invoice lines draw a product code from 1 to Produtos and use the same number as the unit
    // code. They reach the price through an inner join on price list 1, so a drawn code without a
    // price there would lose its line with no error. That is why both generators take the same
    // count.
    produtos.Produtos = t.Produtos;
    // Invoices and payables are dealt out with 1 + g % Empresas, which gives codes 1 to Empresas:
    // with 5 companies, row 4 goes to company 5 and row 5 to company 1. The companies therefore
    // have to be numbered from 1 without gaps.
    produtos.Empresas = t.Empresas;
    // These three calls come first because the list below reads emp, preco and est without filling
    // them. They also run before its "begin", so the transaction of the list does not cover their
    // rows.
    GeraProdutos(conn, produtos);
    PreparaVendas(conn, produtos);
    // Invoices of series '2' have to be in place before the list starts. The year's codes are
    // numbered from the highest of them, and one added later would shift the starting point that
    // later statements compute again.
    PreparaFaturamento(conn, 0, 1);

    // Each size becomes text once, as several statements repeat it. The subquery in base is also
    // repeated as text and evaluated anew in each statement; it gives the same value throughout
    // because the list adds no invoice of series '2', which lets "cprnfcod > base" pick out the
    // year's receivables. The instalment split uses pa: each part is truncated to cents and the
    // first takes the remainder. For 100.00 in 3 parts, parts two and three are 33.33 and the
    // first is 100.00 - 2 * 33.33 = 33.34, so the sum stays exact.
    const QByteArray e = N(t.Empresas), s = N(t.Supervisores), r = N(t.Representantes),
                     c = N(t.Clientes), n = N(t.Notas), i = N(t.ItensNota), pa = N(t.Parcelas),
                     f = N(t.Fornecedores), cp = N(t.ContasPagar), p = N(t.Produtos);
    // The year's invoices take codes above the billing history's.
    const QByteArray base = "(select coalesce(max(nfcod), 0) from nf where nfserie = '2')";
    // The order matters. Invoices start with value 0 and get the sum of their lines before the
    // receivables copy it; documents need the instalments, and cash movements need the settled
    // documents, whose doccxmvcod is filled last. Instalment 2 of account 123 becomes document
    // 1232; payable accounts start at 1000001, so invoice codes must stay below that for the
    // document codes not to meet. A receivable counts as settled from six days past due and is
    // paid between three days early and three days late (account 123: 123 % 7 - 3 = 1 day late),
    // so no payment date lies in the future.
    for (
        const QByteArray &sql : std::initializer_list<QByteArray>{
            "begin",
            "select setseed(" + QByteArray::number(t.Semente) + ")",
            "select f_criar_series_empresa(g) from generate_series(2, " + e + ") g",
            "insert into conf (confempparcod, conf_tx_juros, conf_mora) select empparcod, 2, 1 "
            "from emp on conflict (confempparcod) do update set conf_tx_juros = 2, conf_mora = 1",
            // the sales force
            "insert into par (parcod, pardes, parmuncod) select 30000 + g, 'SUPERVISOR ' || g, "
            "3550308 from generate_series(1, " +
                s + ") g",
            "insert into supervisor (sup_parcod) select 30000 + g from generate_series(1, " + s +
                ") g",
            "insert into par (parcod, pardes, parmuncod) select 31000 + g, 'REPRESENTANTE ' || "
            "g, 3550308 from generate_series(1, " +
                r + ") g",
            "insert into rca (rcaparcod, rcacrcod, rcasupparcod) select 31000 + g, 1, 30001 + g "
            "% " +
                s + " from generate_series(1, " + r + ") g",
            // groups, localities and portfolios of the clients
            "insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) select g, 'GRUPO ' || "
            "g, 'G' || g from generate_series(1, 10) g",
            "insert into prac (praccod, pracdes) select g, 'PRACA ' || g from "
            "generate_series(1, 20) g on conflict do nothing",
            "insert into rota (rotacod, rotades) select g, 'ROTA ' || g from generate_series(1, "
            "20) g on conflict do nothing",
            "insert into loc (loccod, locdes, loclpcod, locmuncod, locpraccod, locrotacod) "
            "select g, 'LOCALIDADE ' || g, 1, 3550308, g, g from generate_series(1, 20) g",
            "insert into clicart (clicartcod, clicartdes) select g, 'CARTEIRA ' || g from "
            "generate_series(1, 3) g",
            // the clients: one in twenty inactive, one in ten without a locality
            "insert into par (parcod, pardes, parfan, parmuncod, parsit) select 40000 + g, "
            "'CLIENTE ' || g, 'LOJA ' || g, 3550308, case when g % 20 = 0 then 'I' else 'A' end "
            "from generate_series(1, " +
                c + ") g",
            "insert into cli (cliparcod, clilpcod, clircaparcod, cliloccod, cli_cg_codigo, "
            "cliclicartcod, climuncodent, clicontricms) select 40000 + g, 1, 31001 + g % " +
                r +
                ", case when g % 10 = 0 then null else 1 + g % 20 end, 1 + g % 10, 1 + g % 3, "
                "3550308, 'S' from generate_series(1, " +
                c + ") g",
            "insert into tc (tccod, tcdes, tctdoc, tcantecipavel) values (2, 'BOLETO', 'BO', "
            "'S'), (3, 'DUPLICATA', 'DH', 'N')",
            // a year of invoices, spread over the companies, clients and days; one in a hundred
            // cancelled
            "insert into nf (nfcod, nfempparcod, nfparcod, nfrcaparcod, nfnum, nfserie, "
            "nfopnfcod, nfsta, nftipoemissao, nfmodelo, nfdtemi, nfcadhorario, nfvl, nftccod) "
            "select " +
                base + " + g, 1 + g % " + e +
                ", x.cli, cli.clircaparcod, g, '1', 1, case when g "
                "% 100 = 0 then 'EX' else 'FT' end, 'P', '55', current_date - 1 - g % 365, "
                "current_date - 1 - g % 365 + time '08:00' + (g % 600) * interval '1 minute', 0, "
                "2 + g % 2 from generate_series(1, " +
                n + ") g cross join lateral (select 40001 + (g * 7919) % " + c +
                " as cli) x join cli on cli.cliparcod = x.cli",
            "select setval('nf_nfcod_seq', (select max(nfcod) from nf))",
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, "
            "nfivlunit, nfivl) select y.nfcod, y.s, y.p, y.p, y.q, 1, pr.precovlvendaatual, "
            "round(pr.precovlvendaatual * y.q, 2) from (select nf.nfcod, s, 1 + floor(random() "
            "* " +
                p +
                ")::integer as p, 1 + floor(random() * 10)::integer as q from nf cross join "
                "generate_series(1, " +
                i +
                ") s where nf.nfserie = '1') y join preco pr on pr.precolpcod = 1 and "
                "pr.precoprocod = y.p",
            // the planner has no figures for the tables filled in this transaction: each join
            // of them is preceded by their analyze (without it the lines' totals were summed
            // again for every invoice)
            "analyze nf, nfi",
            "update nf set nfvl = t.v, nfvlpro = t.v from (select nfinfcod, sum(nfivl) as v from "
            "nfi group by nfinfcod) t where nf.nfcod = t.nfinfcod and nf.nfserie = '1'",
            // the stock exits of the invoices
            "insert into estmv (estmvempparcod, estmvprocod, estmvcadhorario, estmvnatcod, "
            "estmvesp, estmvdoccod, estmvopnfcod, estmvparcod, estmvuvecod, estmvuvemult, "
            "estmvqtde, estmvestqtde, estmvrotina) select nf.nfempparcod, nfi.nfiprocod, "
            "nf.nfcadhorario, 'S', 'GC', nf.nfcod, nf.nfopnfcod, nf.nfparcod, nfi.nfiuvecod, 1, "
            "nfi.nfiqtde, 0, 'FATURAMENTO' from nf join nfi on nfi.nfinfcod = nf.nfcod where "
            "nf.nfserie = '1' and nf.nfsta = 'FT'",
            // the cash registers (one per company, its code the company's) and their movement
            // types
            "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (901, 'RECEBIMENTO', "
            "'RC'), (902, 'PAGAMENTO', 'PG') on conflict do nothing",
            "insert into cx (cxcod, cxempparcod, cxdes) select empparcod, empparcod, 'CAIXA ' || "
            "empparcod from emp on conflict do nothing",
            // receivables: an account per invoice, its instalments at 30, 60, 90 days
            "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cprdocnum, "
            "cprdocserie, cprdemi, cprdlan, cprvt, cprvtpg, cprnfcod, cprrcaparcod, cprsta) "
            "select nfempparcod, nfcod, 'CRC', nfparcod, nfparcod, nfnum, nfserie, nfdtemi, "
            "nfdtemi, nfvl, 0, nfcod, nfrcaparcod, 'A' from nf where nfserie = '1' and nfsta = "
            "'FT'",
            "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, "
            "cprpgdvenco, cprpgv, cprpgtccod, cprpgsta) select cprempparcod, cprcod, k, "
            "cprdemi::date + 30 * k, cprdemi::date + 30 * k, case when k = 1 then cprvt - (" +
                pa + " - 1) * trunc(cprvt / " + pa + ", 2) else trunc(cprvt / " + pa +
                ", 2) end, 2 + cprcod % 2, 'E' from cpr cross join generate_series(1, " + pa +
                ") k where cprtipo = 'CRC' and cprnfcod > " + base,
            "analyze cpr, cprpg",
            // their documents: due more than five days ago settled a few days around the due
            // date (one in 37 still open, overdue), the rest open; in the company's own
            // portfolio (1), as the billing writes them
            "insert into doc (doccod, docempparcod, doctipo, docsta, docdlan, docdemi, docdvenc, "
            "docdvenco, docv, doctccod, docnum, doc_notafiscal, docdevparcod, docrcaparcod, "
            "docdpag, docdbai, docfunparcod, docdonocxcod, docparc, doc_cart_codigo) select 10 * "
            "cprpgcprcod + "
            "cprpgcod, cprpgcprempparcod, 'CRC', case when q.quitado then 'BA' else 'LA' end, "
            "c.cprdemi, c.cprdemi, cprpgdvenc, cprpgdvenc, cprpgv, cprpgtccod, c.cprdocnum || "
            "'/' || cprpgcod, c.cprdocnum, c.cprdevparcod, c.cprrcaparcod, case when q.quitado "
            "then cprpgdvenc + (cprpgcprcod % 7 - 3) end, case when q.quitado then cprpgdvenc + "
            "(cprpgcprcod % 7 - 3) end, case when q.quitado then 10 end, case when q.quitado then "
            "cprpgcprempparcod end, cprpgcod || '/' || " +
                pa +
                ", 1 from cprpg join cpr c on c.cprempparcod = cprpgcprempparcod and c.cprcod = "
                "cprpgcprcod cross join lateral (select cprpgdvenc < current_date - 5 and "
                "cprpgcprcod % 37 <> 0 as quitado) q where c.cprtipo = 'CRC' and c.cprnfcod > " +
                base,
            "insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) "
            "select cprpgcprempparcod, cprpgcprcod, cprpgcod, 10 * cprpgcprcod + cprpgcod from "
            "cprpg join cpr c on c.cprempparcod = cprpgcprempparcod and c.cprcod = cprpgcprcod "
            "where c.cprtipo = 'CRC' and c.cprnfcod > " +
                base,
            // payables to suppliers: accounts of two instalments over the year, in ten
            // managerial accounts and five cost centres, one in ten split 60/40
            "insert into par (parcod, pardes, parmuncod) select 60000 + g, 'FORNECEDOR ' || g, "
            "3550308 from generate_series(1, " +
                f + ") g",
            "insert into forn (forparcod) select 60000 + g from generate_series(1, " + f + ") g",
            "insert into grupo_conta (gc_id, gc_codigo, gc_descricao) select g, 'G' || g, "
            "'GRUPO DE CONTAS ' || g from generate_series(1, 3) g",
            "insert into conta (conta_id, conta_codigo, conta_descricao, conta_tipo, conta_gc_id) "
            "select g, '2.' || g, 'DESPESA ' || g, 'D', 1 + g % 3 from generate_series(1, 10) g",
            "insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel, cc_pai_id) "
            "values (1, '1', 'ADMINISTRACAO', 1, null), (2, '1.1', 'FINANCEIRO', 2, 1), (3, "
            "'1.2', 'COMPRAS', 2, 1), (4, '2', 'OPERACAO', 1, null), (5, '2.1', 'EXPEDICAO', 2, "
            "4)",
            "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cprdocnum, "
            "cprdemi, cprdlan, cprvt, cprvtpg, cpr_conta_id, cpr_cc_id, cprsta, cprnfcod) select "
            "1 + g % " +
                e + ", 1000000 + g, 'CPF', 60001 + g % " + f + ", 60001 + g % " + f +
                ", g, current_date - 1 - g % 365, current_date - 1 - g % 365, round((50 + random() "
                "* 4950)::numeric, 2), 0, 1 + g % 10, 1 + g % 5, case when g % 50 = 0 then 'P' "
                "else 'A' end, 0 from generate_series(1, " +
                cp + ") g",
            "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, "
            "cprpgdvenco, cprpgv, cprpgtccod, cprpgsta) select cprempparcod, cprcod, k, "
            "cprdemi::date + 28 * k, cprdemi::date + 28 * k, case when k = 1 then cprvt - "
            "trunc(cprvt / 2, 2) else trunc(cprvt / 2, 2) end, 2, case when cprsta = 'P' then "
            "'P' else 'E' end from cpr cross join generate_series(1, 2) k where cprtipo = 'CPF'",
            "analyze cpr, cprpg",
            "insert into doc (doccod, docempparcod, doctipo, docsta, docdlan, docdemi, docdvenc, "
            "docdvenco, docv, doctccod, docnum, docdevparcod, docdpag, docdbai, docfunparcod, "
            "docdonocxcod, doc_conta_id, doc_cc_id, docparc) select 10 * cprpgcprcod + "
            "cprpgcod, cprpgcprempparcod, 'CPF', case when q.quitado then 'BA' else 'LA' end, "
            "c.cprdemi, c.cprdemi, cprpgdvenc, cprpgdvenc, cprpgv, 2, c.cprdocnum || '/' || "
            "cprpgcod, c.cprdevparcod, case when q.quitado then cprpgdvenc end, case when "
            "q.quitado then cprpgdvenc end, case when q.quitado then 10 end, case when q.quitado "
            "then cprpgcprempparcod end, c.cpr_conta_id, c.cpr_cc_id, cprpgcod || '/2' from cprpg "
            "join cpr c on c.cprempparcod = cprpgcprempparcod and c.cprcod = cprpgcprcod cross "
            "join lateral (select cprpgdvenc < current_date and c.cprsta <> 'P' as quitado) q "
            "where c.cprtipo = 'CPF' and c.cprsta <> 'P'",
            "insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) "
            "select cprpgcprempparcod, cprpgcprcod, cprpgcod, 10 * cprpgcprcod + cprpgcod from "
            "cprpg join cpr c on c.cprempparcod = cprpgcprempparcod and c.cprcod = cprpgcprcod "
            "where c.cprtipo = 'CPF' and c.cprsta <> 'P'",
            "insert into rateio_conta (rc_cprcod, rc_cprempparcod, rc_conta_id, rc_cc_id, "
            "rc_perc, rc_vl) select cprcod, cprempparcod, cpr_conta_id, x.cc, x.perc, "
            "round(cprvt * x.perc / 100, 2) from cpr cross join (values (2, 60), (3, 40)) "
            "x(cc, perc) where cprtipo = 'CPF' and cprcod % 10 = 0",
            "select setval('seq_doc', (select max(doccod) from doc))",
            // the movements of every settlement
            "insert into cxmv (cxmvempparcod, cxmvtcxmvcod, cxmvnumdoc, cxmvsta, cxmvtipo, "
            "cxmvcxcod, cxmvdlanc, cxmvdsis, cxmv_d_conc, cxmvv, cxmvfunparcod, cxmvdoccod, "
            "cxmv_conta_id, cxmvtccod) select docempparcod, case when doctipo = 'CRC' then 901 "
            "else 902 end, docnum, 'A', case when doctipo = 'CRC' then 'C' else 'D' end, "
            "docdonocxcod, docdbai, docdbai, docdbai::date, docv, 10, doccod, doc_conta_id, "
            "doctccod from doc where docsta = 'BA' and docdonocxcod is not null",
            "analyze doc, cxmv",
            "update doc set doccxmvcod = m.cxmvcod from cxmv m where m.cxmvdoccod = doc.doccod",
            // a year of purchases: invoices of the suppliers (a tenth of the sales), each of ten
            // lines bought at seven tenths of the book's price; one in a hundred cancelled
            "insert into topnf (topnfcod, topnfdes) values ('CO', 'COMPRA') on conflict do "
            "nothing",
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp, "
            "opnftipoemissaonf) values (901, 'COMPRA', 'E', 'CO', 'GC', 'NF', 'T')",
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
            "nftipoemissao, nfmodelo, nfdtemi, nfdtsai, nfcadhorario, nfvl, nftccod) select "
            "(select max(nfcod) from nf) + g, 1 + g % " +
                e + ", 60001 + (g * 7) % " + f +
                ", g, '3', 901, case when g % 100 = 0 then 'EX' else 'FT' end, 'T', '55', "
                "current_date - 1 - g % 365, current_date - 1 - g % 365, current_date - 1 - g % "
                "365 + time '10:00', 0, 3 from generate_series(1, " +
                N(t.NotasCompra) + ") g",
            "select setval('nf_nfcod_seq', (select max(nfcod) from nf))",
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, "
            "nfivlunit, nfivl) select y.nfcod, y.s, y.p, y.p, y.q, 1, round(pr.precovlvendaatual "
            "* 0.7, 2), round(pr.precovlvendaatual * 0.7, 2) * y.q from (select nf.nfcod, s, 1 + "
            "floor(random() * " +
                p +
                ")::integer as p, 10 * (1 + floor(random() * 10)::integer) as q from nf cross "
                "join generate_series(1, " +
                i +
                ") s where nf.nfserie = '3') y join preco pr on pr.precolpcod = 1 and "
                "pr.precoprocod = y.p",
            "analyze nf, nfi",
            "update nf set nfvl = t.v, nfvlpro = t.v from (select nfinfcod, sum(nfivl) as v from "
            "nfi group by nfinfcod) t where nf.nfcod = t.nfinfcod and nf.nfserie = '3'",
            // the month-end stock snapshots of every company
            "insert into estfech (estfechempparcod, estfechdt, estfechacao, estfechsta, "
            "estfechcadhorario) select empparcod, (date_trunc('month', current_date) - k * "
            "interval '1 month' - interval '1 day')::date, 'FECHAMENTO MENSAL', 'FN', "
            "localtimestamp from emp cross join generate_series(0, 11) k",
            // the daily snapshots the first login of each day takes, over the last weeks: none
            // on Sundays, when nobody logs in, nor on a day the month's closing already holds
            "insert into estfech (estfechempparcod, estfechdt, estfechacao, estfechsta, "
            "estfechcadhorario, estfechcadusuparcod) select empparcod, d, 'INSERT DIARIO', 'AA', "
            "d + time '07:30', 10 from emp cross join generate_series(1, " +
                N(t.DiasFechamentoDiario) +
                ") k cross join lateral (select current_date - k as d) y where extract(dow from d) "
                "<> 0 and not exists (select 1 from estfech x where x.estfechempparcod = empparcod "
                "and "
                "x.estfechdt = d)",
            "analyze estfech, est",
            "insert into estfechi select f.estfechcod, est.estprocod, est.estqtde + floor(random() "
            "* 50), est.estqtde, est.estcustocompra, est.estcustoreal from estfech f join est on "
            "est.estempparcod = f.estfechempparcod",
            "commit",
            "analyze",
        })
        ExecutaBench(conn, sql);
}

// Needs the year already generated, and runs once per database because each order takes its
// invoice's code. CriaBancoAnoDistribuidor does not call it, so a benchmark whose report reads
// orders has to do so itself. It opens and commits its own transaction, hence the connection must
// not be inside one. The orders copy the invoice totals as they stand, so later changes to nfvl do
// not reach them.
void GeraPedidosAnoDistribuidor(PGconn *conn)
{
    // Shared tail of two statements, with a leading space so that it can follow a column name
    // directly. It leaves out the cancelled invoices ('EX') as well as series '2' and '3'. The
    // insert into pvs writes the same condition out in full, because its cross join sits between
    // the table and the where; a change here has to be made there too, or orders and status
    // entries stop matching.
    const QByteArray vendas = " from nf where nfserie = '1' and nfsta = 'FT'";
    // Disabling the trigger is part of the transaction, so a rollback brings it back. The setval
    // statement then does its work for pv_pvcod_seq and the seq_pv sequences ending in digits: it
    // raises those below the highest order code, counts a sequence never used as 0, and lowers
    // none. With no orders the comparison is null and nothing is set. The lead time is 1 + nfcod %
    // 3 days, so invoice 7 has its order two days earlier. The order's own time and its 'AP' and
    // 'AA' entries repeat that expression and must change together.
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             // the order-code sequences raised once after the insert rather than by the
             // trigger on each of its rows (a scan of the sequences each)
             "alter table pv disable trigger pv_pvcod_sincronizar",
             "insert into pv (pvempparcod, pvcod, pvnumped, pvopnfcod, pvsta, pvcliparcod, "
             "pvrcaparcod, pvtccod, pvcadhorario, pvvltotal, pvvltotalate) select nfempparcod, "
             "nfcod, nfcod, nfopnfcod, 'FT', nfparcod, nfrcaparcod, nftccod, nfcadhorario - (1 + "
             "nfcod % 3) * interval '1 day', nfvl, nfvl" +
                 vendas,
             "alter table pv enable trigger pv_pvcod_sincronizar",
             "select setval(format('%I.%I', schemaname, sequencename), (select max(pvcod) from "
             "pv)) from pg_sequences where schemaname = current_schema() and (sequencename = "
             "'pv_pvcod_seq' or sequencename ~ '^seq_pv[0-9]+$') and coalesce(last_value, 0) < "
             "(select max(pvcod) from pv)",
             "insert into pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi, pvsdhf) "
             "select nfempparcod, nfcod, 10, s.sta, s.dhi, s.dhi from nf cross join lateral "
             "(values ('AP', nfcadhorario - (1 + nfcod % 3) * interval '1 day'), ('AA', "
             "nfcadhorario - (1 + nfcod % 3) * interval '1 day' + interval '2 hours'), ('FT', "
             "nfcadhorario)) s(sta, dhi) where nfserie = '1' and nfsta = 'FT'",
             "update nfi set nfippcod = nfinfcod where nfinfcod in (select nfcod" + vendas + ")",
             "commit",
             "analyze pv, pvs, nfi",
         })
        ExecutaBench(conn, sql);
}

// The caller owns the returned connection and has to close it with PQfinish. ListagemContraPiso
// does so at once, as it wants just the filled database and opens connections of its own for the
// measured rounds.
PGconn *CriaBancoAnoDistribuidor(const QByteArray &banco, const TTamanhoAnoDistribuidor &tamanho)
{
    PGconn *conn = CriaBancoBench(banco);
    // The filling uses the connection just opened from start to end. This matters for
    // repeatability, since setseed affects random() in its own session alone.
    GeraAnoDistribuidor(conn, tamanho);
    // The list ends with "commit" and a plain "analyze", so the connection comes back outside a
    // transaction, with fresh planner statistics, ready for GeraPedidosAnoDistribuidor or the
    // caller's own statements.
    return conn;
}
