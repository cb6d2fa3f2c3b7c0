// Saving (Gravar) an other outgoing invoice of 990 items, each of a lot-controlled product:
// GravaOutrasNFEs on the user's work copy (the invoice's row locked, its number drawn by
// f_seqnf, the items read, the stock rows locked, the lots taken by f_apontar_lote, the header
// copied under the new key with its NF-e row, the items moved under it, one stock movement and
// one lot movement per item through the stock functions, the invoice's lot rows, the blocked
// stock recounted), against its floor: the same rows written by bare libpq in one transaction,
// statements prepared once and sent in one pipeline with one sync — the number's sequence row,
// the header, its NF-e row, per item the item, its stock row, the movement with the balance
// before, the lot stock, the lot's stock over the companies, the lot movement with the lot's
// balance before and the invoice's lot row. The work copy is written before the timing (one
// statement per table, on a connection of its own), so is the bare side's reading of the balances;
// which side goes first alternates round by round, medians. Goal: the program within 3× of the
// floor. The database (ORVALEK_BENCH_DB, default "orvalek_bench_outras_nfes_gravacao") is made from
// the product generator (2,000 products, one company) with the billing setting, an operation of its
// own that moves stock and one lot of 1,000 units for each of the 990 products; five rounds
// (ORVALEK_BENCH_ROUNDS) on one copy.
//     taskset -c 6,7 scripts/pg-local run
//     build/bench/invoicing/invoicing_outras_nfes_gravacao_bench

#include "../common/ConexaoNua.h"
#include "FaturamentoNua.h"

#include "core/data/Conexao.h"
#include "invoicing/other/GravacaoOutrasNFEs.h"
#include "invoicing/other/NotaOutrasNFEs.h"
#include "platform/db/TDatabase.h"

#include <QElapsedTimer>

#include <cstdio>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace faturamento_bench;

namespace {

constexpr int Itens = 990;
constexpr int Usuario = 10;

void PreparaBase(const QByteArray &base)
{
    PGconn *conn = PreparaBaseOutrasNFEs(base);
    for (const char *sql : {
             "update opnf set opnf_nao_mov_est = 'N' where opnfcod = 5",
             // the 990 products of the invoice: lot-controlled, one lot of 1,000 units each
             "create temporary table itens as select procod from pro join est on estprocod = "
             "procod and estempparcod = 1 where exists (select 1 from uve where uveprocod = "
             "procod and uvetipo = 'P') order by procod limit 990",
             "update est set estusacontrolelote = 'S', estqtde = 100000, estqtdecont = 100000 "
             "where estempparcod = 1 and estprocod in (select procod from itens)",
             "insert into lote (lotecod, loteprocod, lotedes, lotedtvenc) select procod, procod, "
             "'L' || procod, current_date + 365 from itens",
             "insert into estlote (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde, "
             "estloteqtdepend) select 1, procod, procod, 1000, 0 from itens",
             "update lote set ltestoque = 1000 where lotecod in (select procod from itens)",
             "vacuum analyze",
         })
        PQclear(Executa(conn, sql));
    PQfinish(conn);
}

// The user's work copy of the 990 items (one unit of the product's 'P' packaging each), as
// confirming them item by item leaves it.
void EscreveRascunho(PGconn *conn)
{
    const QByteArray chave = QByteArray::number(TNotaOutrasNFEs::ChaveRascunho(Usuario));
    for (const char *sql : {
             "delete from nf where nfcod = $1::integer",
             "insert into nf (nfcod, nfempparcod, nfparcod, nfopnfcod, nfsta, nfnum, nfserie, "
             "nfcadusuparcod, nfcadhorario, nfdtemi, nfdtsai, nfhrsai, nfespecie, nftipoemissao, "
             "nfmodelo, nftipofrete) values ($1::integer, 1, 20001, 5, 'FT', 0, '', 10, now(), "
             "current_date, now(), localtime, 'NF', 'P', '55', 'C')",
             "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nficadusuparcod, nficadhorario, "
             "nfialtusuparcod, nfialthorario, nfiforparcod, nfiprocod, nfiuvecod, nfiuvedes, "
             "nfiuveun, nfiqtde, nfiuvemult, nficustoreal, nficustocompra, nficfopcod, "
             "nficstipicod, nficstcod, nfialiqicms, nfibcicms, nfivlicms, nfibcfcp, nfiinfadprod, "
             "nfipuvecod, nfipuvedes, nfipuveun, nfipuvemult, nfiuvenf, nfipqtde, nfivl, "
             "nfivlunit, nfivltabunit, nfipvlunit, nfipvltabunit, nfivldesc, nfivldespnrat) select "
             "$1::integer, row_number() over (order by procod), 1, 10, now(), 10, now(), 20001, "
             "procod, uvecod, uvedes, uveun, 1, uvemult, c, c, 5102, '53', '000', 18, c * "
             "uvemult, round((c * uvemult * 0.18)::numeric, 2), c * uvemult, 'ITEM', uvecod, "
             "uvedes, uveun, uvemult, prouvenf, uvemult, c * uvemult, c * uvemult, c * uvemult, c, "
             "c, 0, 0 from (select procod, prouvenf, greatest(round(estcustoreal::numeric, 2), 1) "
             "as c from pro join est on estprocod = procod and estempparcod = 1 where "
             "estusacontrolelote = 'S') p cross join lateral (select uvecod, uvedes, uveun, "
             "uvemult from uve where uveprocod = procod and uvetipo = 'P' order by uvecod limit "
             "1) u",
             "update nf set (nfvlpro, nfbcicms, nfvlicms, nfvl) = (select sum(nfivl), "
             "sum(nfibcicms), sum(nfivlicms), sum(nfivl) from nfi where nfinfcod = nfcod) where "
             "nfcod = $1::integer",
         })
        PQclear(Executa(conn, sql, {chave}));
}

// The floor's statements: every column the save writes on these rows, values given.
const char *const ComandosNua[][2] = {
    {"el", "update el set elnfnum = $1 where elempparcod = 1 and ellaycod = 1"},
    {"nf", "insert into nf (nfcod, nfempparcod, nfparcod, nfopnfcod, nfsta, nfnum, nfserie, "
           "nfcadusuparcod, nfcadhorario, nfdtemi, nfdtsai, nfhrsai, nfespecie, nftipoemissao, "
           "nfmodelo, nftipofrete, nfvlpro, nfbcicms, nfvlicms, nfvl, nfobs, nfalthorario, "
           "nfaltusuparcod) values (nextval('nf_nfcod_seq'), 1, 20001, 5, 'FT', $1, $2, 10, now(), "
           "current_date, now(), localtime, 'NF', 'P', '55', 'C', $3, $4, $5, $3, '', now(), 10)"},
    {"nfe", "insert into nfe (nfenfcod, nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie, "
            "nfecadusuparcod, nfecadhorario) values (currval('nf_nfcod_seq'), 1, 20001, $1, $2, "
            "10, now())"},
    {"nfi",
     "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfnum, nfinfserie, nficadusuparcod, "
     "nficadhorario, nfialtusuparcod, nfialthorario, nfiforparcod, nfiprocod, nfiuvecod, "
     "nfiuvedes, nfiuveun, nfiqtde, nfiuvemult, nficustoreal, nficustocompra, nficfopcod, "
     "nficstipicod, nficstcod, nfialiqicms, nfibcicms, nfivlicms, nfibcfcp, nfiinfadprod, "
     "nfipuvecod, nfipuvedes, nfipuveun, nfipuvemult, nfiuvenf, nfipqtde, nfivl, nfivlunit, "
     "nfivltabunit, nfipvlunit, nfipvltabunit, nfivldesc, nfivldespnrat) values "
     "(currval('nf_nfcod_seq'), $1, 1, $2, $3, 10, now(), 10, now(), 20001, $4, $5, $6, $7, 1, "
     "$8, $9, $9, 5102, '53', '000', 18, $10, $11, $10, 'ITEM', $5, $6, $7, $8, $12, $8, $10, "
     "$10, $10, $9, $9, 0, 0)"},
    {"est", "update est set estqtde = estqtde - $1::float8, estqtdecont = estqtdecont - "
            "$1::float8 where estempparcod = 1 and estprocod = $2"},
    {"estmv", "insert into estmv (estmvempparcod, estmvprocod, estmvcadhorario, "
              "estmvcadusuparcod, estmvnatcod, estmvesp, estmvdoccod, estmvopnfcod, estmvparcod, "
              "estmvuvecod, estmvuvedes, estmvuveun, estmvuvemult, estmvqtde, estmvestqtde, "
              "estmvrotina, estmvhistorico, estmvtipo) values (1, $1, now(), 10, 'S', 'GC', "
              "currval('nf_nfcod_seq'), 5, 20001, $2, $3, $4, $5, 1, $6, 'BENCH', 'SAIDA DE "
              "OUTRAS NFES', 'SAIDA DE OUTRAS NFES')"},
    {"estlote", "update estlote set estloteqtde = estloteqtde - $1::float8 where "
                "estloteempparcod = 1 and estloteprocod = $2 and estlotelotecod = $3"},
    {"lote", "update lote set ltestoque = ltestoque - $1::float8 where lotecod = $2"},
    {"estlotemv",
     "insert into estlotemv (estlotemvempparcod, estlotemvprocod, estlotemvlotecod, "
     "estlotemvcadhorario, estlotemvcadusuparcod, estlotemvnatcod, estlotemvesp, "
     "estlotemvdoccod, estlotemvuvecod, estlotemvuvedes, estlotemvuveun, estlotemvuvemult, "
     "estlotemvqtde, estlotemvqtdelote, estlotemvrotina, estlotemvhistorico) values (1, $1, $2, "
     "now(), 10, 'S', 'GC', currval('nf_nfcod_seq'), $3, $4, $5, $6, 1, $7, 'BENCH', 'SAIDA DE "
     "MERCADORIA EM LANCAMENTO DE OUTRAS NFES')"},
    {"nfilote",
     "insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, nfilotecadusuparcod, "
     "nfilotecadhorario, nfilotenfempparcod, nfilotenfparcod, nfilotenfnum, nfilotenfserie, "
     "nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult, nfiloteqtde, "
     "nfilotepqtde, nfilotepuvecod, nfilotepuvedes, nfilotepuveun, nfilotepuvemult, "
     "nfiloteuvenf) values (currval('nf_nfcod_seq'), $1, $2, 10, now(), 1, 20001, $3, $4, $5, "
     "$6, $7, $8, $9, 1, 1, $6, $7, $8, $9, $10)"},
};

// An item of the work copy with the balances before its movements.
struct TItemNua
{
    QByteArray seq, procod, uvecod, uvedes, uveun, mult, custo, vl, icms, uvenf;
    QByteArray estqtde, loteqtde;
};

// The work copy's items, as the floor writes them again.
std::vector<TItemNua> LeItensNua(PGconn *conn)
{
    PGresult *r = Executa(conn,
                          "select nfiseq, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun, nfiuvemult, "
                          "nficustoreal, nfivl, nfivlicms, nfiuvenf from nfi where nfinfcod = "
                          "$1::integer order by nfiseq",
                          {QByteArray::number(TNotaOutrasNFEs::ChaveRascunho(Usuario))});
    std::vector<TItemNua> itens;
    for (int i = 0; i < PQntuples(r); ++i) {
        TItemNua it;
        QByteArray *campos[] = {&it.seq,  &it.procod, &it.uvecod, &it.uvedes, &it.uveun,
                                &it.mult, &it.custo,  &it.vl,     &it.icms,   &it.uvenf};
        for (int c = 0; c < 10; ++c)
            *campos[c] = QByteArray(PQgetvalue(r, i, c), PQgetlength(r, i, c));
        itens.push_back(it);
    }
    PQclear(r);
    if (itens.size() != size_t(Itens))
        throw std::runtime_error("itens: " + std::to_string(itens.size()));
    return itens;
}

// Just before the floor writes: its number and series, and the balances its movements record
// (the stock and the lot's) as they stand.
void LeSaldosNua(PGconn *conn, std::vector<TItemNua> &itens, QByteArray &numero, QByteArray &serie)
{
    PGresult *el = Executa(conn, "select elnfnum + 1, elnfserie from el where elempparcod = 1 "
                                 "and ellaycod = 1");
    numero = PQgetvalue(el, 0, 0);
    serie = PQgetvalue(el, 0, 1);
    PQclear(el);
    PGresult *r = Executa(conn, "select estprocod, estqtde, estloteqtde from est join estlote on "
                                "estloteempparcod = 1 and estloteprocod = estprocod and "
                                "estlotelotecod = estprocod where estempparcod = 1");
    std::map<QByteArray, std::pair<QByteArray, QByteArray>> saldos;
    for (int i = 0; i < PQntuples(r); ++i)
        saldos[PQgetvalue(r, i, 0)] = {PQgetvalue(r, i, 1), PQgetvalue(r, i, 2)};
    PQclear(r);
    for (TItemNua &i : itens) {
        i.estqtde = saldos[i.procod].first;
        i.loteqtde = saldos[i.procod].second;
    }
}

TTempo PelaNua(PGconn *conn, const std::vector<TItemNua> &itens, const QByteArray &numero,
               const QByteArray &serie)
{
    double vl = 0, icms = 0;
    for (const TItemNua &i : itens) {
        vl += i.vl.toDouble();
        icms += i.icms.toDouble();
    }
    const QByteArray total = QByteArray::number(vl, 'f', 4);
    const QByteArray totalIcms = QByteArray::number(icms, 'f', 4);
    QElapsedTimer relogio;
    relogio.start();
    const double cpu = CpuServidor(conn);
    if (PQenterPipelineMode(conn) != 1)
        throw std::runtime_error(std::string("pipeline: ") + PQerrorMessage(conn));
    const auto envia = [conn](const char *nome, std::initializer_list<const QByteArray *> v) {
        std::vector<const char *> p;
        for (const QByteArray *x : v)
            p.push_back(x->isNull() ? nullptr : x->constData());
        PQsendQueryPrepared(conn, nome, int(p.size()), p.data(), nullptr, nullptr, 0);
    };
    PQsendQueryParams(conn, "begin", 0, nullptr, nullptr, nullptr, nullptr, 0);
    envia("el", {&numero});
    envia("nf", {&numero, &serie, &total, &total, &totalIcms});
    envia("nfe", {&numero, &serie});
    for (const TItemNua &i : itens) {
        // the stock leaves in base units: one package of `mult` units
        const QByteArray base = i.mult;
        envia("nfi", {&i.seq, &numero, &serie, &i.procod, &i.uvecod, &i.uvedes, &i.uveun, &i.mult,
                      &i.custo, &i.vl, &i.icms, &i.uvenf});
        envia("est", {&base, &i.procod});
        envia("estmv", {&i.procod, &i.uvecod, &i.uvedes, &i.uveun, &i.mult, &i.estqtde});
        envia("estlote", {&base, &i.procod, &i.procod});
        envia("lote", {&base, &i.procod});
        envia("estlotemv",
              {&i.procod, &i.procod, &i.uvecod, &i.uvedes, &i.uveun, &i.mult, &i.loteqtde});
        envia("nfilote", {&i.seq, &i.procod, &numero, &serie, &i.procod, &i.uvecod, &i.uvedes,
                          &i.uveun, &i.mult, &i.uvenf});
    }
    PQsendQueryParams(conn, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQpipelineSync(conn);
    LeAteSincronia(conn);
    PQexitPipelineMode(conn);
    return {relogio.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
}

TTempo PeloPrograma(PGconn *conn, QByteArray &numero)
{
    TDadosGravacaoOutrasNFEs d;
    d.Nota = TNotaOutrasNFEs::ChaveRascunho(Usuario);
    d.Empresa = 1;
    d.Usuario = Usuario;
    d.Rotina = QStringLiteral("BENCH");
    QElapsedTimer relogio;
    relogio.start();
    const double cpu = CpuServidor(conn);
    const TOutrasNFEsGravada g = GravaOutrasNFEs(d, nullptr);
    const TTempo t{relogio.nsecsElapsed() / 1e6, CpuServidor(conn) - cpu};
    numero = QByteArray::number(g.Numero);
    return t;
}

// The rows an invoice's save left: items, lot rows, stock and lot movements, stock given.
QByteArray Linhas(PGconn *conn, const QByteArray &nfnum)
{
    PGresult *r = Executa(
        conn,
        "select (select count(*) from nfi where nfinfcod = n.nfcod) || ' itens, ' || (select "
        "count(*) from nfilote where nfilotenfcod = n.nfcod) || ' lotes, ' || (select count(*) "
        "from estmv where estmvdoccod = n.nfcod) || ' mov., ' || (select count(*) from estlotemv "
        "where estlotemvdoccod = n.nfcod) || ' mov. de lote, NF-e ' || (select count(*) from nfe "
        "where nfenfcod = n.nfcod) || ', valor ' || n.nfvl from nf n where n.nfnum = "
        "$1::integer and n.nfempparcod = 1 and n.nfopnfcod = 5",
        {nfnum});
    const QByteArray s = PQntuples(r) ? PQgetvalue(r, 0, 0) : "nenhuma";
    PQclear(r);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    return ProgramaBenchFaturamento(
        argc, argv, "orvalek_bench_outras_nfes_gravacao", 5, PreparaBase,
        [](const QByteArray &base, int rodadas) {
            const QByteArray copia = CopiaBancoRodada(base, 1);
            PGconn *nua = ConectaBancoBench(copia);
            PreparaComandos(nua, ComandosNua, std::size(ComandosNua));
            ConectaProgramaBench(copia);
            PGconn *programa = dbvux().Handle();
            std::vector<TTempo> ps, ns;
            for (int rodada = 0; rodada < rodadas; ++rodada) {
                // On a connection of its own: the floor's must not be the one that bulk-wrote.
                CarregaEmConexaoPropria("dbname=" + copia, EscreveRascunho);
                std::vector<TItemNua> itens = LeItensNua(nua);
                QByteArray numeros[2];
                for (int vez = 0; vez < 2; ++vez) {
                    if ((vez == 0) == (rodada % 2 == 0)) {
                        ps.push_back(PeloPrograma(programa, numeros[0]));
                    } else {
                        QByteArray serie;
                        LeSaldosNua(nua, itens, numeros[1], serie);
                        ns.push_back(PelaNua(nua, itens, numeros[1], serie));
                    }
                }
                std::printf("rodada %d: programa %.0f ms (CPU do servidor %.0f ms), nua %.0f ms "
                            "(%.0f ms), razão %.2f; programa: %s; nua: %s\n",
                            rodada + 1, ps.back().ms, ps.back().cpu, ns.back().ms, ns.back().cpu,
                            ps.back().ms / ns.back().ms, Linhas(nua, numeros[0]).constData(),
                            Linhas(nua, numeros[1]).constData());
                std::fflush(stdout);
            }
            const TTempo p = Mediana(ps), n = Mediana(ns);
            std::printf("gravação de %d itens com lote (medianas de %d rodadas): programa %.0f "
                        "ms, nua %.0f ms, razão %.2f (meta 3); CPU do servidor %.0f e %.0f ms\n",
                        Itens, rodadas, p.ms, n.ms, p.ms / n.ms, p.cpu, n.cpu);
            PQfinish(nua);
            dbvux().Close();
            ApagaBancoBench(copia);
        });
}
