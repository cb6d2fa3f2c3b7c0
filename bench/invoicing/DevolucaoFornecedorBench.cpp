// A supplier return by loading through TServicoDevolucaoFornecedor: a loading map of 1,999
// products allocated to 1,000 entry invoices of the supplier (Distribui: the entry lines and
// the return taxes of the whole list, then the staging) against one set-based allocation
// statement reading the same rows through bare libpq; and the staging saved as 1,000 return
// invoices in one transaction (Grava: the entry invoices locked and what remains read again,
// numbers, headers, items, NF-e rows, stock in one call per invoice) against a bare libpq
// transaction writing the same rows by statements prepared once, one pipeline sync per
// invoice, rolled back. The sides alternate round by round (which goes first too); goals: each
// within 3× of its floor, medians of the rounds.
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_devolucao_fornecedor") is made from the
// product generator (2,000 products, one company) with the billing setting of PreparaFaturamento
// (no orders), a supplier selling every product under its own code, an entry operation and
// 1,000 entry invoices of two products each (the last of one), ten units at 100.00 a line; each
// round runs on a fresh copy; three rounds (ORVALEK_BENCH_ROUNDS).
//     taskset -c 6,7 scripts/pg-local run
//     build/bench/invoicing/invoicing_devolucao_fornecedor_bench

#include "GeradorProdutos.h"
#include "ProgramaBench.h"

#include "invoicing/returns/ServicoDevolucaoFornecedor.h"

#include <QElapsedTimer>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace faturamento_bench;

namespace {

// The SQL texts below repeat these figures as literals (limit 1999, generate_series up to 1000,
// supplier 3001, operations 9 and 8), so changing a constant alone makes the checks in Rodada
// throw or the two sides work on different data. The first two are tied: two products an invoice
// over 1,000 invoices would be 2,000 lines, and 1,999 leaves the last invoice with one.
constexpr int Produtos = 1999;
constexpr int Notas = 1000;
constexpr int Fornecedor = 3001;
constexpr int Compra = 9;
// The exit operation of type DF that the program is given in Rodada. The floor's statements name
// it as 8, and take its return CFOP and taxation from the same opnf row.
constexpr int DevolucaoForn = 8;

// Builds the database from which the rounds get their copies, so nothing here is timed. The
// generator must run first: the supplier codes and the entry lines are selected from the products
// and packagings it made.
void PreparaBase(const QByteArray &base)
{
    PGconn *conn = CriaBancoBench(base);
    TTamanhoProdutos tamanho;
    tamanho.Produtos = 2000;
    tamanho.Empresas = 1;
    GeraProdutos(conn, tamanho);
    PreparaVendas(conn, tamanho);
    PreparaFaturamento(conn, 0, 1);
    for (const char *sql : {
             "insert into par (parcod, pardes) values (3001, 'FORNECEDOR DO CARREGAMENTO')",
             "insert into forn (forparcod) values (3001)",
             "insert into cfop (cfopcod, cfopnat, cfopdes) values (1102, 'E', 'COMPRA'), (5202, "
             "'S', 'DEVOLUCAO'), (6202, 'S', 'DEVOLUCAO') on conflict do nothing",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) values "
             "(9, 'COMPRA', 'E', 'AR', 'GC', 'NF'), (8, 'DEVOLUCAO FORNECEDOR', 'S', 'DF', 'GC', "
             "'NF')",
             "update opnf set opnfcfopcode = 5202, opnfcfopcodi = 6202 where opnfcod = 8",
             "insert into lay (laycod, laydes, laymodelo) values (4, 'NF-E DEVOLUCAO FORN', '55')",
             "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (1, 4, 5000, '4')",
             "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 8, 4)",
             "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpecodproforn) select 1, "
             "3001, procod, procod::text from (select procod from pro order by procod limit "
             "1999) p",
             "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfdtemi, "
             "nfvl, nfvlpro) select 1, 3001, g, '1', 9, 'FT', now() - (1000 - g) * interval '1 "
             "hour', 2000, 2000 from generate_series(1, 1000) g",
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, "
             "nfiuvemult, nfiqtde, nfivl, nfivlunit, nfivltabunit, nfibcicms, nfialiqicms, "
             "nfivlicms, nficfopcod, nficstcod) select n.nfcod, 1 + (p.k - 1) % 2, p.procod, "
             "u.uvecod, u.uvedes, u.uveun, u.uvemult, 10, 100, 10, 10, 100, 12, 12, 1102, '00' "
             "from (select procod, row_number() over (order by procod) as k from pro order by "
             "procod limit 1999) p join uve u on u.uveprocod = p.procod and u.uvetipo = 'P' join "
             "nf n on n.nfparcod = 3001 and n.nfnum = (p.k + 1) / 2",
             "vacuum analyze",
         })
        PQclear(Executa(conn, sql));
    PQfinish(conn);
}

// The floor of the allocation: the same entry lines, returned sums, supplier codes, purchase
// units, PIS/COFINS return codes and return taxes, each line's share by a running sum.
const char *const SQLAlocacaoNua =
    "with lista(p, q, ord) as (select * from unnest($1::int[], $2::numeric[]) with ordinality), "
    "linhas as (select l.ord, l.q, n.nfcod, n.nfnum, n.nfserie, n.nfdtemi, i.*, "
    "coalesce(dev.qtde, 0) as devolvido, fp.fpecodproforn, p.proref, p.prodes, p.prouvenf, "
    "pu.uvecod as pucod, pu.uvedes as pudes, pu.uveun as puun, pu.uvemult as pumult, (select "
    "cp.cstpiscofins_cstdevol from cstpiscofins cp join emp em on em.empregtribcod = "
    "cp.cstpiscofins_regtribcod where em.empparcod = 1 and cp.cstpiscofinscod = "
    "i.nficstpiscofinscod) as cstpcdevol, case when me.munufsigla = mf.munufsigla then "
    "o2.opnfcfopcode else o2.opnfcfopcodi end as cfopcod, g.gtcod, g.gtisento, g.gtcst, "
    "g.gtaliqicms, g.gtpercredbc, e.estvlpautaicms from lista l join nfi i on i.nfiprocod = l.p "
    "join nf n on n.nfcod = i.nfinfcod join opnf o on o.opnfcod = n.nfopnfcod and o.opnfnat = "
    "'E' and o.opnftopnfcod in ('AR', 'CO', 'SR') join pro p on p.procod = i.nfiprocod left join "
    "fpe fp on fp.fpeprocod = i.nfiprocod and fp.fpeforparcod = n.nfparcod and fp.fpeempparcod "
    "= n.nfempparcod left join lateral (select u.uvecod, u.uvedes, u.uveun, u.uvemult from uve "
    "u where u.uveprocod = p.procod and u.uvetipo = 'P' order by u.uvecod limit 1) pu on true "
    "left join lateral (select sum(ri.nfiqtde) as qtde from nf r join opnf ro on ro.opnfcod = "
    "r.nfopnfcod and ro.opnfnat = 'S' join nfi ri on ri.nfinfcod = r.nfcod where "
    "r.nfdevolnfcod = n.nfcod and r.nfsta <> 'EX' and ri.nfiprocod = i.nfiprocod and "
    "ri.nfiuvecod = i.nfiuvecod) dev on true cross join opnf o2 left join par pe on pe.parcod = "
    "1 left join mun me on me.muncod = pe.parmuncod left join par pf on pf.parcod = 3001 left "
    "join mun mf on mf.muncod = pf.parmuncod left join gt g on g.gtcod = case when "
    "me.munufsigla = mf.munufsigla then o2.opnfgtcode else o2.opnfgtcodi end left join est e on "
    "e.estempparcod = 1 and e.estprocod = i.nfiprocod where o2.opnfcod = 8 and n.nfparcod = "
    "3001 and n.nfempparcod = 1 and n.nfsta <> 'EX' and coalesce(dev.qtde, 0) < i.nfiqtde), "
    "acumulado as (select *, sum(nfiqtde - devolvido) over (partition by ord order by "
    "cast(nfdtemi as date), nfcod, nfiseq) as ate from linhas) select *, least(nfiqtde - "
    "devolvido, greatest(0, q - (ate - (nfiqtde - devolvido)))) as parte from acumulado order "
    "by ord, cast(nfdtemi as date), nfcod, nfiseq";

// The floor of the save, per entry invoice $1 (the whole of it returned).
std::vector<std::string> ComandosGravacao()
{
    // The order is binding. The counter in el is raised before the header reads it, so 5000 gives
    // 5001. The header draws the code with nextval, and the later statements find the new invoice
    // through currval, which belongs to the session. The estmv rows take the stock before the last
    // statement lowers it, and lock est in product order. GravacaoNua passes one value to every
    // statement, so those that don't need the entry code still mention $1 in a condition that
    // holds for any positive code.
    return {
        "select 1 from nf where nfcod = $1 for update",
        "update el set elnfnum = elnfnum + 1 where elempparcod = 1 and ellaycod = 4 and $1::int > "
        "0",
        "insert into nf (nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfopnfcod, nftranspcod, "
        "nfveicod, nfobs, nfsta, nfcadusuparcod, nfcadhorario, nfdtemi, nfdtsai, nfhrsai, "
        "nftipofrete, nfmodelo, nftipoemissao, nfespecie, nfdevolnfcod, nfdevolnum, "
        "nfdevolserie, nfpvcod, nfmotivdevolnfcod, nfvl, nfvlpro, nfbcicms, nfvlicms, "
        "nfbcicmsst, nfvlicmsst, nfvlfrete, nfvlseguro, nfvloutrasdesp, nfvldesc, nfvlipi, "
        "nfvlisento, nfvloutros, nfpesobruto, nfpesoliq, nfvol) select nextval('nf_nfcod_seq'), "
        "l.elnfnum, l.elnfserie, 1, 3001, 8, 0, 0, E'\\r\\nRetorno referente à Nota: ' || v.nfnum "
        "|| '  Serie:' || v.nfserie || '  De : ' || to_char(v.nfdtemi, 'DD/MM/YYYY'), 'FT', 10, "
        "now(), now(), now(), localtime, '0', '55', 'P', 'NF', v.nfcod, v.nfnum, v.nfserie, "
        "v.nfcod, null, t.vl, t.vl, t.bc, t.icms, 0, 0, 0, 0, 0, 0, 0, 0, 0, t.pb, t.pl, t.vol "
        "from nf v join el l on l.elempparcod = 1 and l.ellaycod = 4 cross join lateral (select "
        "sum(i.nfivl) as vl, sum(i.nfibcicms) as bc, sum(i.nfivlicms) as icms, "
        "sum(coalesce(u.uvepesobruto, 0) * i.nfiqtde) as pb, sum(coalesce(u.uvepesoliq, 0) * "
        "i.nfiqtde) as pl, sum(coalesce(u.uvevolume, 0) * i.nfiqtde) as vol from nfi i left join "
        "uve u on u.uveprocod = i.nfiprocod and u.uvecod = i.nfiuvecod where i.nfinfcod = $1) t "
        "where v.nfcod = $1",
        "insert into nfi (nfinfcod, nfinfnum, nfinfserie, nfinfparcod, nfinfempparcod, "
        "nfiprocod, nfiseq, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, nfipuvecod, nfipuvedes, "
        "nfipuveun, nfipuvemult, nfiuvenf, nfipqtde, nficustoreal, nficstcod, nfipercredbcicms, "
        "nfialiqicms, nfivlpautaicms, nfipercredbcicmsst, nfialiqicmsst, nfivlpautaicmsst, "
        "nfialiqpis, nfivlpis, nfivlpautapis, nfialiqcofins, nfivlcofins, nfivlpautacofins, "
        "nficsosncod, nfialiqcredsn, nfivlcredicmssn, nfivltabunit, nfipvltabunit, nfipvlunit, "
        "nfiqtde, nfivlunit, nfivl, nfibcicms, nfivlicms, nfibcicmsst, nfivlicmsst, nfivlisento, "
        "nfivloutros, nfivlipi, nficstipicod, nficstpiscofinscod, nficfopcod) select r.nfcod, "
        "r.nfnum, r.nfserie, 3001, 1, i.nfiprocod, row_number() over (order by i.nfiseq), "
        "i.nfiuvecod, i.nfiuvedes, i.nfiuveun, round(i.nfiuvemult), pu.uvecod, pu.uvedes, "
        "pu.uveun, pu.uvemult, p.prouvenf, i.nfiqtde / round(i.nfiuvemult) * pu.uvemult, "
        "i.nficustoreal, i.nficstcod, i.nfipercredbcicms, i.nfialiqicms, i.nfivlpautaicms, "
        "i.nfipercredbcicmsst, i.nfialiqicmsst, i.nfivlpautaicmsst, i.nfialiqpis, i.nfivlpis, "
        "i.nfivlpautapis, i.nfialiqcofins, i.nfivlcofins, i.nfivlpautacofins, i.nficsosncod, "
        "i.nfialiqcredsn, i.nfivlcredicmssn, i.nfivltabunit, i.nfivltabunit, i.nfivlunit, "
        "i.nfiqtde, round(cast(i.nfivl / i.nfiqtde as numeric), 4), i.nfivl, i.nfibcicms, "
        "i.nfivlicms, "
        "i.nfibcicmsst, i.nfivlicmsst, i.nfivlisento, i.nfivloutros, i.nfivlipi, null, null, 5202 "
        "from nfi i join nf r on r.nfcod = currval('nf_nfcod_seq') join pro p on p.procod = "
        "i.nfiprocod left join lateral (select u.uvecod, u.uvedes, u.uveun, u.uvemult from uve u "
        "where u.uveprocod = p.procod and u.uvetipo = 'P' order by u.uvecod limit 1) pu on true "
        "where i.nfinfcod = $1",
        "insert into nfe (nfenfcod, nfenfempparcod, nfenfnum, nfenfserie, nfenfparcod, "
        "nfecadhorario, nfecadusuparcod) select nfcod, nfempparcod, nfnum, nfserie, nfparcod, "
        "now(), 10 from nf where nfcod = currval('nf_nfcod_seq') and $1 > 0",
        "insert into estmv (estmvempparcod, estmvprocod, estmvcadhorario, estmvcadusuparcod, "
        "estmvnatcod, estmvesp, estmvdoccod, estmvopnfcod, estmvparcod, estmvuvecod, "
        "estmvuvedes, estmvuveun, estmvuvemult, estmvqtde, estmvestqtde, estmvrotina, "
        "estmvhistorico, estmvtipo) select 1, i.nfiprocod, now(), 10, 'S', 'GC', i.nfinfcod, 8, "
        "3001, i.nfiuvecod, i.nfiuvedes, i.nfiuveun, i.nfiuvemult, i.nfiqtde, e.estqtde, "
        "'DEVOLUÇÃO FORNECEDOR CARREGAMENTO [v23.08.23.01]', 'DEVOLUÇÃO PARA FORNECEDOR POR "
        "CARREGAMENTO', 'DEVOLUCAO FORNECEDOR' from nfi i join est e on e.estempparcod = 1 and "
        "e.estprocod = i.nfiprocod where i.nfinfcod = currval('nf_nfcod_seq') and $1 > 0 order by "
        "i.nfiprocod for update of e",
        "update est e set estqtde = e.estqtde - t.q, estqtdecont = e.estqtdecont - t.q from "
        "(select i.nfiprocod, sum(i.nfiqtde * coalesce(i.nfiuvemult, 1)) as q from nfi i where "
        "i.nfinfcod = currval('nf_nfcod_seq') and $1 > 0 group by i.nfiprocod) t where "
        "e.estempparcod = 1 and e.estprocod = t.nfiprocod",
    };
}

// Must get the connection on which Rodada prepared the statements, because prepared statements
// belong to a session, and exactly as many commands as were prepared there under the prefix "g".
TTempo GravacaoNua(PGconn *conn, const std::vector<int> &entradas, size_t comandos)
{
    QElapsedTimer t;
    t.start();
    // Read after the clock starts, so the cost of this reading is part of the measured time. The
    // closing reading is not: a braced list is evaluated left to right, and the elapsed time comes
    // first.
    const double cpu = CpuServidor(conn);
    // An explicit transaction block is not ended by a pipeline sync, so the 1,000 syncs below all
    // stay inside this one transaction and a single rollback undoes them.
    PQclear(Executa(conn, "begin"));
    for (int entrada : entradas) {
        const QByteArray valor = QByteArray::number(entrada);
        // A text parameter that points into valor, which therefore has to live until the sends of
        // this invoice are done.
        const char *valores[1] = {valor.constData()};
        if (PQenterPipelineMode(conn) != 1)
            throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
        // Queues g0 to g6 for one entry invoice without waiting for any answer, so the seven
        // statements cost one round trip instead of seven.
        for (size_t i = 0; i < comandos; ++i) {
            const std::string nome = "g" + std::to_string(i);
            PQsendQueryPrepared(conn, nome.c_str(), 1, valores, nullptr, nullptr, 0);
        }
        PQpipelineSync(conn);
        // The results have to be consumed up to the sync before the next line, since libpq refuses
        // to leave pipeline mode while results are still pending.
        LeAteSincronia(conn);
        PQexitPipelineMode(conn);
    }
    // Inside the measured time, where a real save would have its commit. It also puts back the el
    // counter and the stock and releases their row locks, so when the floor goes first the program
    // still finds every entry invoice unreturned. Only the sequence keeps its advance, which
    // leaves gaps in the invoice codes.
    PQclear(Executa(conn, "rollback"));
    return {t.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
}

// Takes the whole list as two PostgreSQL array literals of equal length, which the statement
// unnests side by side into product, quantity and position.
TTempo AlocacaoNua(PGconn *conn, const QByteArray &produtos, const QByteArray &qtdes, int esperadas)
{
    QElapsedTimer t;
    t.start();
    const double cpu = CpuServidor(conn);
    // A line's share is what the quantity still covers after the earlier lines of the same
    // product, cut to what the line has left. With 10 asked and one line of 10 with nothing
    // returned, the running sum is 10, so the share is least(10, greatest(0, 10 - (10 - 10))) =
    // 10.
    PGresult *r = Executa(conn, SQLAlocacaoNua, {produtos, qtdes});
    const int linhas = PQntuples(r);
    PQclear(r);
    // The statement returns every line that still has something to return, even one whose share is
    // zero. With one entry line per product that is 1,999 rows. Lines returned in full drop out,
    // so the count would fail if this ran after the program's save on the same copy.
    if (linhas != esperadas)
        throw std::runtime_error("alocação nua: " + std::to_string(linhas) + " linhas");
    return {t.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
}

// One round on its own copy of the database, giving one sample per side for the allocation and one
// for the save. The allocation comes first for both sides: Distribui fills the d that Grava then
// saves, and a stored return would change what the allocation finds.
std::vector<TParRodada> Rodada(const QByteArray &banco, int numero)
{
    PGconn *nua = ConectaBancoBench(banco);
    // Prepared before any clock starts, so parsing is left out of the floor's time. The program
    // works through its own connection to the same copy. Both sides lock the same el and est rows,
    // so neither may leave a transaction open when the other's turn comes.
    PreparaLista(nua, "g", ComandosGravacao());
    ConectaProgramaBench(banco);
    std::vector<TItemCarregamento> lista;
    std::vector<int> entradas;
    QByteArray produtos = "{", qtdes = "{";
    {
        // The same order and limit as in PreparaBase, so the list holds exactly the products that
        // have an entry line; the 2,000th product has none and would add a list item with nothing
        // to allocate.
        PGresult *r = Executa(nua, "select procod from pro order by procod limit 1999");
        for (int i = 0; i < PQntuples(r); ++i) {
            TItemCarregamento item;
            item.Produto = QByteArray(PQgetvalue(r, i, 0)).toInt();
            // The full quantity of the product's single entry line, so every line is returned
            // whole. The floor's save relies on this, as it copies entire entry invoices.
            item.Qtde = 10;
            lista.push_back(item);
            produtos += (i ? "," : "") + QByteArray(PQgetvalue(r, i, 0));
            // Grows in step with produtos, because the two arrays are matched by position.
            qtdes += (i ? ",10" : "10");
        }
        PQclear(r);
        // The codes were drawn by the database when the invoices were inserted, so they are read
        // back here; the order is oldest first, as in the allocation.
        r = Executa(nua, "select nfcod from nf where nfparcod = 3001 order by nfdtemi, nfcod");
        for (int i = 0; i < PQntuples(r); ++i)
            entradas.push_back(QByteArray(PQgetvalue(r, i, 0)).toInt());
        PQclear(r);
    }
    produtos += "}";
    qtdes += "}";
    // Stops before anything is measured if the copy lacks rows, since a smaller load would give
    // times that can't be compared.
    if (int(lista.size()) != Produtos || int(entradas.size()) != Notas)
        throw std::runtime_error("base incompleta");
    TParRodada aloca{"alocação", {}, {}}, grava{"gravação", {}, {}};
    TServicoDevolucaoFornecedor servico;
    TDevolucaoFornecedor d;
    d.Operacao = DevolucaoForn;
    d.Fornecedor = Fornecedor;
    d.Titulo = QStringLiteral("DEVOLUÇÃO FORNECEDOR CARREGAMENTO [v23.08.23.01]");
    // Shifts the advantage of a warmed cache from one side to the other between rounds.
    const bool programaPrimeiro = numero % 2 == 0;
    for (int vez = 0; vez < 2; ++vez) {
        // True once in each pair of turns. With numero 0 the program runs at vez 0 and the floor
        // at vez 1; with numero 1 the comparison fails at vez 0, so the floor runs first.
        if ((vez == 0) == programaPrimeiro)
            aloca.programa.push_back(PeloServico([&] {
                // Distribui gets a copy, so whatever it does to the items leaves lista as it was
                // loaded.
                auto copia = lista;
                servico.Distribui(d, copia);
                // Each product must end as one item and each entry invoice as one header, which
                // shows that the program allocated the same lines as the floor.
                if (int(d.Itens.size()) != Produtos || int(d.Cabecalhos.size()) != Notas)
                    throw std::runtime_error("alocação: " + std::to_string(d.Itens.size()));
            }));
        else
            aloca.nua.push_back(AlocacaoNua(nua, produtos, qtdes, Produtos));
    }
    // Counted from the list that was prepared above, so a statement added there is also sent by
    // GravacaoNua.
    const size_t comandos = ComandosGravacao().size();
    // In even rounds the floor runs after the program has already returned these entries. It still
    // writes the same rows, because its statements copy the entry lines without looking at what
    // remains.
    for (int vez = 0; vez < 2; ++vez) {
        if ((vez == 0) == programaPrimeiro)
            grava.programa.push_back(PeloServico([&] {
                if (int(servico.Grava(d).size()) != Notas)
                    throw std::runtime_error("gravação incompleta");
            }));
        else
            grava.nua.push_back(GravacaoNua(nua, entradas, comandos));
    }
    // Both sessions on this copy end here, and the next call connects the program to a copy of its
    // own. An exception thrown earlier skips these lines and leaves the round unfinished.
    PQfinish(nua);
    dbvux().Close();
    return {aloca, grava};
}

} // namespace

int main(int argc, char **argv)
{
    return ProgramaBenchFaturamento(
        argc, argv, "orvalek_bench_devolucao_fornecedor", 3, PreparaBase,
        [](const QByteArray &base, int rodadas) {
            // Counts the calls from zero, and its parity picks the side that goes first. Over
            // three calls the program leads in the first and third and the floor in the second. It
            // is held by reference, so it has to outlive the call below.
            int numero = 0;
            RodadasEmCopias(base, rodadas,
                            "1 mapa de 1999 produtos em 1000 notas de entrada por lado", 3,
                            [&](const QByteArray &copia) { return Rodada(copia, numero++); });
        });
}
