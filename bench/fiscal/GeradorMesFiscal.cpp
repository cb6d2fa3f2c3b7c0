#include "GeradorMesFiscal.h"

#include <initializer_list>

namespace {

// The states of the parties and a municipality of each (IBGE codes of the seed's list); the first
// is the company's.
constexpr const char *MunicipiosMesFiscal =
    "(values (0, 3550308), (1, 3304557), (2, 3106200), (3, 4106902), (4, 4205407), (5, 5300108), "
    "(6, 2927408), (7, 4314902)) as m(i, muncod)";

} // namespace

PGconn *CriaBancoMesFiscal(const QByteArray &banco, const TTamanhoMesFiscal &tamanho)
{
    PGconn *conn = CriaBancoBench(banco);
    TTamanhoProdutos produtos;
    produtos.Produtos = tamanho.Produtos;
    produtos.Empresas = 1;
    GeraProdutos(conn, produtos);
    PreparaVendas(conn, produtos);
    GeraMesFiscal(conn, tamanho);
    return conn;
}

void GeraMesFiscal(PGconn *conn, const TTamanhoMesFiscal &t)
{
    const QByteArray notas = QByteArray::number(t.Notas);
    const QByteArray itens = QByteArray::number(t.Itens);
    const QByteArray parceiros = QByteArray::number(t.Parceiros);
    const QByteArray clientes = QByteArray::number(t.Parceiros * 2 / 3);
    const QByteArray fornecedores = QByteArray::number(t.Parceiros - t.Parceiros * 2 / 3);
    const QByteArray produtos = QByteArray::number(t.Produtos);
    const QByteArray municipios = MunicipiosMesFiscal;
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
