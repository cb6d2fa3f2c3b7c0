// Stock reservation benchmarks on a generated database (GeradorProdutos): 5,000 products with a
// stock row in one company, and 500 orders of 20 lines each (random products, packagings of 1
// or 12, statuses and operations of every kind the recompute tells apart).
//   - f_tratar_reserva(1): the recompute with its row locks, writing only changed rows;
//   - its floor: the bare set-based update of est from the same aggregate, writing the same rows
//     (only the changed ones), without locks.
// The two alternate round by round (medians of each side and of the rounds' ratios); before each
// side the reservation is zeroed (not timed), so each writes the reserved rows.
// The server is the one libpq finds through the environment (PGHOST, PGPORT, PGUSER); the
// database $ORVALEK_BENCH_DB (default "orvalek_bench_vendas") is dropped and recreated.
//     scripts/pg-local run build/bench/sales/sales_bench

#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <libpq-fe.h>

namespace {

struct Fixture
{
    PGconn *conn = nullptr;

    Fixture()
    {
        conn = CriaBancoBench(NomeBancoBench("orvalek_bench_vendas"));
        TTamanhoProdutos tamanho;
        tamanho.Produtos = 5000;
        tamanho.Empresas = 1;
        GeraProdutos(conn, tamanho);
        ExecutaBench(conn, "begin");
        ExecutaBench(conn, "select setseed(0.17)");
        ExecutaBench(conn, "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta) "
                           "values (1, 'VENDA', 'S', 'VE', 'G'), (2, 'VENDA C', 'S', 'VE', 'C')");
        // Statuses weighted towards reserving ones; one order in ten on a "C" operation.
        ExecutaBench(conn, "insert into pv (pvempparcod, pvcod, pvsta, pvsit, pvopnfcod) "
                           "select 1, g, (array['AA','AA','AA','AB','MP','MT','FN','AP','FT',"
                           "'EX'])[1 + floor(random() * 10)::int], 'APROVADO', "
                           "case when g % 10 = 0 then 2 else 1 end "
                           "from generate_series(1, 500) g");
        ExecutaBench(conn, "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                           "pviuvecod, pviuvemult, pviqtde, pviqtdeate) "
                           "select 1, o, s, u.uveprocod, u.uvecod, u.uvemult, x.q, x.q "
                           "from (select o, s, 1 + floor(random() * 5000)::int as p, "
                           "1 + floor(random() * 10) as q, random() < 0.3 as caixa "
                           "from generate_series(1, 500) o, generate_series(1, 20) s) x "
                           "join uve_base u on u.uveprocod = x.p "
                           "and u.uvetipo = case when x.caixa and x.p % 2 = 0 then 'A' "
                           "else 'P' end");
        ExecutaBench(conn, "commit");
        ExecutaBench(conn, "analyze");
    }
    ~Fixture() { PQfinish(conn); }

    static Fixture &Get()
    {
        static Fixture f;
        return f;
    }
};

// The floor: the statement f_tratar_reserva stands for, without its locks: the same aggregate
// and the same rows written (only those whose value changes).
const char *const kAtualizacaoDireta =
    "with reserva as (select i.pviprocod as procod, "
    "sum(case when p.pvsit = 'DIGITANDO' then coalesce(i.pviqtderes, 0) "
    "else coalesce(i.pviqtdeate, 0) end * coalesce(i.pviuvemult, 1)) as qtde "
    "from pv p join pvi i on i.pvipvempparcod = p.pvempparcod and i.pvipvcod = p.pvcod "
    "left join opnf o on o.opnfcod = p.pvopnfcod "
    "where p.pvempparcod = 1 and case when p.pvsit = 'DIGITANDO' then coalesce(p.pvsta, '') not "
    "in ('EX', 'FT') else p.pvsta in ('AA', 'AB', 'MP', 'MT', 'FN') and coalesce(o.opnfsta, '') "
    "<> 'C' end group by i.pviprocod) "
    "update est e set estqtderes = coalesce(r.qtde, 0) from est e2 "
    "left join reserva r on r.procod = e2.estprocod "
    "where e2.estempparcod = e.estempparcod and e2.estprocod = e.estprocod "
    "and e.estempparcod = 1 and e.estqtderes is distinct from coalesce(r.qtde, 0)";

// The recompute alternated round by round with its floor, the reservation zeroed untimed
// before each side so that each writes the reserved rows.
void BM_TratarReservaContraDireta(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    TRodadasAlternadas rodadas("funcao", "direta");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { ExecutaBench(f.conn, "select f_tratar_reserva(1)"); },
            [&] { ExecutaBench(f.conn, kAtualizacaoDireta); },
            [&] {
                ExecutaBench(f.conn, "update est set estqtderes = 0 where estempparcod = 1");
                ExecutaBench(f.conn, "vacuum est");
            });
    rodadas.Registra(state);
}

} // namespace

BENCHMARK(BM_TratarReservaContraDireta)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();

BENCHMARK_MAIN();
