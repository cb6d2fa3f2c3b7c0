/*
 * Fills a benchmark database with one company's fiscal month by sending fixed SQL to the server,
 * one statement at a time. The creation function makes the database, seeds products and sales
 * tables and then adds the month; the two preparation functions later rewrite rows of that month
 * for readers that need more columns. The statements fit together through shared key ranges: party
 * codes from 30001, operations 8001 to 8004, product codes from 1, negative codes for work copies.
 * Order matters, since later statements read what earlier ones wrote.
 */
#include "GeradorMesFiscal.h"

#include <initializer_list>

namespace {

// The states of the parties and a municipality of each (IBGE codes of the seed's list); the first
// is the company's.
constexpr const char *MunicipiosMesFiscal =
    "(values (0, 3550308), (1, 3304557), (2, 3106200), (3, 4106902), (4, 4205407), (5, 5300108), "
    "(6, 2927408), (7, 4314902)) as m(i, muncod)";

} // namespace

// The steps must keep their order: the month updates party, company and stock rows that have to be
// there already, and derives its tax rules from the products. The connection is returned open and
// is the caller's to close.
PGconn *CriaBancoMesFiscal(const QByteArray &banco, const TTamanhoMesFiscal &tamanho)
{
    PGconn *conn = CriaBancoBench(banco);
    TTamanhoProdutos produtos;
    // Both generators get the same count because the month draws product codes from 1 up to it;
    // the 75 rows join pro, so a code without a product would drop out of them.
    produtos.Produtos = tamanho.Produtos;
    produtos.Empresas = 1;
    GeraProdutos(conn, produtos);
    PreparaVendas(conn, produtos);
    GeraMesFiscal(conn, tamanho);
    return conn;
}

// The drawn values depend on Semente, which PostgreSQL wants between -1 and 1, and on the
// statement order: a new statement using random() shifts the draws after it. Factors such as g *
// interval '0' and s * 0 change no value; they tie a lateral subquery to the outer row, without
// which the server could draw once and repeat the result. The final analyze gives the planner
// statistics of the filled tables.
void GeraMesFiscal(PGconn *conn, const TTamanhoMesFiscal &t)
{
    // With 20000 notes, last digits 0 to 6 give 14000 sales. Of the 6000 entries, g % 100 = 7
    // gives 200 imports and is tested before g % 20 = 7, which matches them too and so leaves 800
    // returns; 5000 are purchases. A multiple of 50 ends in 0, so the 400 cancelled notes are all
    // sales, and 13600 titles are written.
    const QByteArray notas = QByteArray::number(t.Notas);
    // Taxes follow the product code. Product 35 at 100.00, sold inside the state, is a multiple of
    // 5 and of 7: CFOP 5000 + 0 + 403 = 5403, ICMS 18.00, IPI 5.00, substitution base 140.00 and
    // tax 140 * 0.18 - 18 = 7.20. On a note whose number is no multiple of 3 or 4, the line adds
    // 112.20 to nfvl; nfivldesprat stays out of that sum.
    const QByteArray itens = QByteArray::number(t.Itens);
    // Codes end at 30000 + Parceiros and must stop short of 39999, which the foreign supplier
    // takes. The freight bills count back over the last 100 codes, so they stay among the
    // suppliers only if there are at least 100 of these.
    const QByteArray parceiros = QByteArray::number(t.Parceiros);
    const QByteArray clientes = QByteArray::number(t.Parceiros * 2 / 3);
    // Taken as the remainder because the integer division cuts the clients down: 3001 parties give
    // 2000 clients and 1001 suppliers. Both counts serve as a modulus in the notes, so neither may
    // be 0.
    const QByteArray fornecedores = QByteArray::number(t.Parceiros - t.Parceiros * 2 / 3);
    const QByteArray produtos = QByteArray::number(t.Produtos);
    // Spliced into two statements: it places the parties and, through mun, yields the states that
    // get a trib rule. Row g % 8 is 0 again for g = 8, so the home state ends slightly above 70 %.
    // For the items, a client's delivery municipality wins over its own, and a party with neither,
    // such as 39999, counts as 'EX'.
    const QByteArray municipios = MunicipiosMesFiscal;
    // Each printer has a row per day in dias_ecf, 5 * 31 = 155 by default, from which the 60M,
    // 60A, 60D and 60I rows are expanded. 'BENCHECF001' has 11 characters, so even printers get
    // three trailing blanks and odd ones none. The table is temporary, so the whole list must run
    // in one session.
    const QByteArray impressoras = QByteArray::number(t.Impressoras);
    // The coupon items reuse the product formula of the 60D rows with 1 + k % ProdutosDiaECF for
    // k, so coupons sell only products of that day's list. Printer 1 on day 1 starts at 1 + 112679
    // % 8000 = 680. As a modulus the value must not be 0.
    const QByteArray produtosDia = QByteArray::number(t.ProdutosDiaECF);
    // Five items make a coupon numbered z * 100 + k / 5, so 200 items fill coupons 100 to 139 on
    // the first day. Up to 500 items stay within the range the 60M row states; more would run into
    // the next day's numbers.
    const QByteArray itensDia = QByteArray::number(t.ItensDiaECF);
    // Note totals are summed once the items exist. The work copies, codes -40001 to -40010, come
    // after both steps, so they keep just the one line written for them. The titles copy nfvl and
    // therefore follow the totals.
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             "select setseed(" + QByteArray::number(t.Semente) + ")",
             // the company
             "update par set pardes = 'DISTRIBUIDORA MODELO LTDA', parcnpjcpf = "
             "'12345678000195', parierg = '123456789110', parrua = 'AV. DAS NACOES 1000', "
             "parbai = 'CENTRO', parcep = '01001-000', parfax = '1132320000' where parcod = 1",
             "update emp set empcontdes = 'ESCRITORIO CONTABIL MODELO', empconttel = "
             "'1132321111' where empparcod = 1",
             "insert into conf (confempparcod) values (1) on conflict do nothing",
             "select f_criar_series_empresa(1)",
             // parties 30001 on: clients first, then suppliers; 70 % in the company's state, a
             // person every 25th, an exempt registration every 40th, a client without delivery
             // municipality every 50th
             "insert into par (parcod, pardes, parcnpjcpf, parierg, parmuncod) select 30000 + g, "
             "'PARCEIRO ' || g, case when g % 25 = 0 then lpad(g::text, 11, '0') else "
             "lpad(g::text, 8, '0') || '000195' end, case when g % 40 = 0 or g % 25 = 0 then "
             "'ISENTO' else lpad((g * 7)::text, 12, '0') end, m.muncod from "
             "generate_series(1, " +
                 parceiros + ") g join " + municipios +
                 " on m.i = case when g % 10 < 7 then 0 else g % 8 end",
             "insert into cli (cliparcod, climuncodent, cli_ie_ent) select parcod, case when "
             "parcod % 50 <> 0 then parmuncod end, parierg from par where parcod between 30001 "
             "and 30000 + " +
                 clientes,
             "insert into forn (forparcod) select parcod from par where parcod > 30000 + " +
                 clientes,
             "insert into par (parcod, pardes, parcnpjcpf, parierg) values (39999, 'GLOBAL "
             "TRADING CO', '*', '')",
             "insert into forn (forparcod) values (39999)",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnforigem) "
             "values (8001, 'VENDA', 'S', 'VE', 'NF', 'N'), (8002, 'COMPRA', 'E', 'CO', 'NF', "
             "'N'), (8003, 'DEVOLUCAO DE CLIENTE', 'E', 'DC', 'NF', 'N'), (8004, 'IMPORTACAO', "
             "'E', 'CO', 'NF', 'E')",
             "insert into cfop (cfopcod, cfopnat, cfopdes) values (3102, 'E', 'IMPORTACAO'), "
             "(1353, 'E', 'FRETE'), (2353, 'E', 'FRETE') on conflict do nothing",
             // the groups and rules of every NCM: inside the state (group 2), to other states
             // (group 3); the stock rows name both
             "insert into gt (gtcod, gtdes, gtaliqicms, gtcfopcod, gtcst) values (2, 'INTERNA', "
             "18, 5102, '000'), (3, 'INTERESTADUAL', 12, 6102, '000') on conflict do nothing",
             "update est set estgtcode = 2, estgtcodi = 3",
             "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) "
             "select distinct 1, 'SP', u.munufsigla, proncm, 3 from pro cross join (select "
             "distinct munufsigla from " +
                 municipios +
                 " join mun using (muncod) where munufsigla <> 'SP') u on conflict do nothing",
             // the notes: exits (70 %) to the clients, entries from the suppliers, every 20th
             // entry a client's return, every 100th an import; every 50th cancelled
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
             "nfopnfesp, nfsta, nfdtemi, nfdtsai, nfcadhorario) select g, 1, case when g % 10 < "
             "7 then 30001 + (g * 7919) % " +
                 clientes + " when g % 100 = 7 then 39999 when g % 20 = 7 then 30001 + g % " +
                 clientes + " else 30001 + " + clientes + " + g % " + fornecedores +
                 " end, g, '1', case when g % 10 < 7 then 8001 when g % 100 = 7 then 8004 when g "
                 "% 20 = 7 then 8003 else 8002 end, 'NF', case when g % 50 = 0 then 'EX' else "
                 "'FT' end, h, h, h from generate_series(1, " +
                 notas +
                 ") g cross join lateral (select timestamp '2024-03-01' + (g % 31) * interval '1 "
                 "day' + floor(random() * 86000) * interval '1 second' + g * interval '0' as h) d",
             "select setval('nf_nfcod_seq', (select max(nfcod) from nf))",
             // their items: CFOP by direction and state, 18 % inside the state, 12 % between
             // states; substitution tax on every 5th product, IPI on every 7th, freight on every
             // 3rd note, a discount on every 4th, apportioned expenses on every 5th exit
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nficfopcod, "
             "nficstcod, nfivl, nfialiqicms, nfibcicms, nfivlicms, nfivlipi, nfivlfrete, "
             "nfivlseguro, nfivldesc, nfivldesprat, nfibcicmsst, nfivlicmsst, nfivlisento, "
             "nfivloutros) select n.nfcod, s, x.p, x.p, x.q, case when o.opnforigem = 'E' then "
             "3102 when o.opnftopnfcod = 'DC' then case when u.uf = 'SP' then 1202 else 2202 "
             "end else (case when o.opnfnat = 'S' then 5000 else 1000 end) + (case when u.uf = "
             "'SP' then 0 else 1000 end) + (case when x.p % 5 = 0 then 403 else 102 end) end, "
             "case when x.p % 5 = 0 then '010' else '000' end, x.v, a.aliq, x.v, round(x.v * "
             "a.aliq / 100, 2), case when x.p % 7 = 0 then round(x.v * 0.05, 2) else 0 end, case "
             "when n.nfcod % 3 = 0 then round(x.v * 0.02, 2) else 0 end, 0, case when n.nfcod % "
             "4 = 0 then round(x.v * 0.01, 2) else 0 end, case when o.opnfnat = 'S' and n.nfcod "
             "% 5 = 0 then 1.5 else 0 end, case when x.p % 5 = 0 then round(x.v * 1.4, 2) else 0 "
             "end, case when x.p % 5 = 0 then round(x.v * 1.4 * 0.18 - x.v * a.aliq / 100, 2) "
             "else 0 end, 0, 0 from nf n join opnf o on o.opnfcod = n.nfopnfcod join par p on "
             "p.parcod = n.nfparcod left join cli c on c.cliparcod = p.parcod left join mun m on "
             "m.muncod = coalesce(c.climuncodent, p.parmuncod) cross join lateral (select "
             "coalesce(m.munufsigla, 'EX') as uf) u cross join lateral (select case when u.uf = "
             "'SP' or o.opnforigem = 'E' then 18 else 12 end as aliq) a cross join "
             "generate_series(1, " +
                 itens +
                 ") s cross join lateral (select p2, q, round((q * (1 + random() * 199))::numeric, "
                 "2) as v, p2 as p from (select 1 + floor(random() * " +
                 produtos + ")::int + s * 0 as p2, 1 + floor(random() * 20)::int as q) r) x",
             "update nf set nfvl = t.vl, nfvlicmsst = t.st, nfvlipi = t.ipi, nfvlfrete = t.fr "
             "from (select nfinfcod, sum(nfivl + nfivlipi + nfivlicmsst + nfivlfrete - "
             "nfivldesc) as vl, sum(nfivlicmsst) as st, sum(nfivlipi) as ipi, sum(nfivlfrete) as "
             "fr from nfi group by nfinfcod) t where nfcod = t.nfinfcod",
             // ten users' work copies of sales (no writer lists them)
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
             "nfdtemi, nfcadhorario) select -(40000 + g), 1, 30001, 0, '', 8001, 'FT', "
             "timestamp '2024-03-10', timestamp '2024-03-10' from generate_series(1, 10) g",
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nficfopcod, "
             "nfivl) select -(40000 + g), 1, 1, 1, 1, 5102, 10 from generate_series(1, 10) g",
             // freight bills of the carriers (the last 100 suppliers)
             "insert into cfrete (cfrete_empparcod, cfrete_conhecimento, cfrete_serie, "
             "cfrete_modelo, cfrete_demi, cfrete_dlan, cfrete_situacao, cfrete_frete, "
             "cfrete_fornecedor_cod, cfrete_cfop, cfrete_comp_totalserv, cfrete_comp_bcicms, "
             "cfrete_comp_aliqicms, cfrete_comp_vicms, cfrete_comp_isento, cfrete_comp_outros) "
             "select 1, g, '1', '57', d, d, 'N', '0', 30000 + " +
                 parceiros +
                 " - g % 100, case when g % 3 = 0 then '2353' else '1353' end, v, v, "
                 "12, round(v * 0.12, 2), 0, 0 from generate_series(1, " +
                 QByteArray::number(t.Fretes) +
                 ") g cross join lateral (select date '2024-03-01' + g % 31 as d, round((50 + "
                 "random() * 950)::numeric, 2) + g * 0 as v) x",
             // the company's fiscal printers ("BENCHECF" and its number; the rows of every
             // other one keep trailing blanks), one import per printer and a Z reduction every
             // day: partial totals at 18 % and 12 %, an exempt one and a cancelled one; the day's
             // products (60D) and coupon items (60I, every 40th cancelled), codes of the month's
             // products; the products each printer sold (75) of its import
             "insert into maq_ecf (maq_ecf_id, maq_ecf_mod, maq_ecf_fab, maq_ecf_cx, "
             "maq_empparcod) select nextval('seq_maq_ecf'), 'MP-4000', 'BENCHECF' || lpad(i::text, "
             "3, '0'), i::text, 1 from generate_series(1, " +
                 impressoras + ") i",
             "create temporary table dias_ecf as select i, 9000 + i as arqid, rpad('BENCHECF' || "
             "lpad(i::text, 3, '0'), case when i % 2 = 0 then 14 else 11 end) as serie, date "
             "'2024-03-01' + d as dia, d + 1 as z from generate_series(1, " +
                 impressoras + ") i cross join generate_series(0, 30) d",
             "insert into sint60m (sint60m_id, sint60m_arqid, sint60m_tip, sint60m_subtip, "
             "sint60m_dtemi, sint60m_numserie, sint60m_numordem, sint60m_modelodocfiscal, "
             "sint60m_contadoridia, sint60m_contadorfdia, sint60m_contadorz, "
             "sint60m_contadorreinicio, sint60m_valorvendabruta, sint60m_totalgeral) select "
             "nextval('seq_sint60m'), arqid, 60, 'M', dia, serie, i, '2D', z * 100, z * 100 + 99, "
             "z, 0, round((1000 + random() * 9000)::numeric, 2), 100000 + z * 10000 from dias_ecf "
             "order by i, dia",
             "insert into sint60a (sint60a_id, sint60a_arqid, sint60a_tip, sint60a_subtip, "
             "sint60a_dtemi, sint60a_numserie, sint60a_staliq, sint60a_totalparcial, "
             "sint60a_excluido, sint60a_isento) select nextval('seq_sint60a'), arqid, 60, 'A', "
             "dia, serie, a.aliq, round((10 + random() * 5000)::numeric, 2), a.exc, a.ise from "
             "dias_ecf cross join (values (18.00, 'N', 'N'), (12.00, 'N', 'N'), (12.00, 'N', "
             "'S'), (18.00, 'S', 'N')) a(aliq, exc, ise) order by i, dia",
             "insert into sint60d (sint60d_id, sint60d_arqid, sint60d_tip, sint60d_subtip, "
             "sint60d_dtemi, sint60d_numserie, sint60d_codpro, sint60d_qtde, sint60d_valor, "
             "sint60d_bcicms, sint60d_staliq, sint60d_vicms) select nextval('seq_sint60d'), "
             "arqid, 60, 'D', dia, serie, x.p::text, x.q, x.v, x.v, x.aliq, round(x.v * x.aliq / "
             "100, 2) from dias_ecf cross join generate_series(1, " +
                 produtosDia +
                 ") k cross join lateral (select 1 + (i * 7919 + z * 104729 + k * 31) % " +
                 produtos +
                 " as p, round((1 + random() * 30)::numeric, 3) as q, round((5 + random() * "
                 "500)::numeric, 2) as v, case when k % 3 = 0 then 12.00 else 18.00 end + z * 0 "
                 "as aliq) x order by i, dia, k",
             "insert into sint60i (sint60i_id, sint60i_arqid, sint60i_tip, sint60i_subtip, "
             "sint60i_dtemi, sint60i_numserie, sint60i_modelodocfiscal, sint60i_numordem, "
             "sint60i_numitem, sint60i_codpro, sint60i_qtde, sint60i_valor, sint60i_bcicms, "
             "sint60i_staliq, sint60i_vicms, sint60i_excluido) select nextval('seq_sint60i'), "
             "arqid, 60, 'I', dia, serie, '2D', z * 100 + k / 5, 1 + k % 5, x.p::text, x.q, x.v, "
             "x.v, x.aliq, round(x.v * x.aliq / 100, 2), case when k % 40 = 0 then 'S' else 'N' "
             "end from dias_ecf cross join generate_series(0, " +
                 itensDia +
                 " - 1) k cross join lateral (select 1 + (i * 7919 + z * 104729 + (1 + k % " +
                 produtosDia + ") * 31) % " + produtos +
                 " as p, 1 + k % 4 as q, round((1 + random() * 99)::numeric, 2) as v, case when "
                 "k % 3 = 0 then 12.00 else 18.00 end + z * 0 as aliq) x order by i, dia, k",
             "insert into sint75 (sint75_id, sint75_arqid, sint75_tip, sint75_dti, sint75_dtf, "
             "sint75_codpro, sint75_codncm, sint75_desc, sint75_un, sint75_aliqipi, "
             "sint75_aliqicms, sint75_percredbcicms, sint75_bcicmsst) select "
             "nextval('seq_sint75'), "
             "d.sint60d_arqid, 75, date '2024-03-01', date '2024-03-31', d.sint60d_codpro, "
             "left(pro.proncm, 8), left(pro.prodes, 53), 'UN', 0, 18.00, 0, 0 from (select "
             "distinct sint60d_arqid, sint60d_codpro from sint60d where sint60d_arqid > 9000) d "
             "join pro on pro.procod = cast(d.sint60d_codpro as integer) order by "
             "d.sint60d_arqid, d.sint60d_codpro",
             "drop table dias_ecf",
             // the sales' titles
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod, cprdocnum, "
             "cprdocserie, cprvt, cprnfcod) select 1, nextval('seq_cpr1'), 'CRC', nfparcod, "
             "nfparcod, nfnum, nfserie, nfvl, nfcod from nf where nfopnfcod = 8001 and nfcod > 0 "
             "and nfsta <> 'EX' order by nfcod",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
}

// Needs the filled month. A return takes the number and series of its client's sale with the
// lowest nfcod, picked by distinct on through its order by: by default note 27, from party 30028,
// names note 1333, as 1333 * 7919 % 2000 = 27. A return whose client has no sale is left alone.
void PreparaMesROI(PGconn *conn)
{
    // Group 4 goes to stock rows whose product is a multiple of 5, the same test that gives an
    // item its substitution tax, so stock and notes agree. Product 35 gets class 1 + 35 % 3 = 3.
    for (const char *sql : {
             "begin",
             "update opnf set opnfsta = 'GC' where opnfcod between 8001 and 8004",
             "update nf r set nfdevolnum = s.nfnum, nfdevolserie = s.nfserie, nfdevpar = "
             "s.nfparcod from (select distinct on (nfparcod) nfparcod, nfnum, nfserie from nf "
             "where nfopnfcod = 8001 and nfcod > 0 order by nfparcod, nfcod) s where "
             "r.nfopnfcod = 8003 and r.nfcod > 0 and s.nfparcod = r.nfparcod",
             "insert into gt (gtcod, gtdes, gtaliqicms, gtaliqicmsret, gtpercrbcicms, gtcfopcod, "
             "gtcst) values (4, 'SUBSTITUICAO TRIBUTARIA', 18, 18, 0, 5403, '010') on conflict do "
             "nothing",
             "update est set estgtcode = case when estprocod % 5 = 0 then 4 else 2 end, estitem = "
             "1 + estprocod % 3 where estempparcod = 1",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
}

// Also needs the filled month. It writes the same estitem column as the ROI preparation, so on one
// database the later call decides the classes.
void PreparaMesREA(PGconn *conn)
{
    for (const char *sql : {
             "begin",
             "update est set estitem = 1 + estprocod % 40 where estempparcod = 1",
             // the class an item was sold under, by note and line (the month's lines draw few
             // products), and the TARE rate of that class
             "update nfi set nfiitem = c.item, nfialiqtare = case c.item % 4 when 0 then 0 when 1 "
             "then 1 when 2 then 2 else 3.5 end from (select nfinfcod as nf, nfiseq as seq, 1 + "
             "(nfinfcod * 7 + nfiseq) % 40 as item from nfi where nfinfcod > 0) c where "
             "nfi.nfinfcod = c.nf and nfi.nfiseq = c.seq",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
}
