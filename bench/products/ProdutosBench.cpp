// Product and price benchmarks on a generated database (GeradorProdutos): 50,000 products,
// their packagings and stock rows, and a base price book with one price per product.
//   - f_copiar_livro copying the base book into the derived book, first as inserts (the derived
//     book emptied before each run) and then as updates of the rows already there;
//   - the bare "insert … select … on conflict do update" doing the same copy, for comparison.
// The server is the one libpq finds through the environment (PGHOST, PGPORT, PGUSER); the
// database $ORVALEK_BENCH_DB (default "orvalek_bench_produtos") is dropped and recreated.
//     scripts/pg-local run build/bench/products/products_bench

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
        conn = CriaBancoBench(NomeBancoBench("orvalek_bench_produtos"));
        GeraProdutos(conn, TTamanhoProdutos());
    }
    ~Fixture() { PQfinish(conn); }

    static Fixture &Get()
    {
        static Fixture f;
        return f;
    }
};

// The statement f_copiar_livro stands for, written out for books 2 (from 1) with 10 % and every
// flag on.
const char *const kCopiaDireta =
    "insert into preco as p (precolpcod, precoprocod, precodisp, precoperccom, "
    "precoperccomercial, precopercoutrasdespvenda, precopercncontr, precopercdespfixa, "
    "precomargideal, precomarkupideal, precodesc, precoaum, precovlvendaatual, "
    "precovlvendafuturo, acao, precocadhorario) "
    "select 2, b.precoprocod, b.precodisp, b.precoperccom, b.precoperccomercial, "
    "b.precopercoutrasdespvenda, b.precopercncontr, b.precopercdespfixa, b.precomargideal, "
    "b.precomarkupideal, b.precodesc, b.precoaum, b.precovlvendaatual * 1.1, "
    "b.precovlvendafuturo * 1.1, 'COPIA DO LIVRO 1', localtimestamp from preco b "
    "where b.precolpcod = 1 "
    "on conflict (precolpcod, precoprocod) do update set "
    "precovlvendaatual = excluded.precovlvendaatual, "
    "precovlvendafuturo = excluded.precovlvendafuturo, "
    "precomargideal = excluded.precomargideal, precomarkupideal = excluded.precomarkupideal, "
    "precodesc = excluded.precodesc, precoaum = excluded.precoaum, acao = excluded.acao, "
    "precoalthorario = localtimestamp";

void Copia(benchmark::State &state, const QByteArray &sql, bool esvazia)
{
    Fixture &f = Fixture::Get();
    if (!esvazia)
        ExecutaBench(f.conn, sql); // the rows exist: every run updates
    for (auto _ : state) {
        if (esvazia) {
            state.PauseTiming();
            ExecutaBench(f.conn, "delete from preco where precolpcod = 2");
            ExecutaBench(f.conn, "vacuum preco");
            state.ResumeTiming();
        }
        ExecutaBench(f.conn, sql);
    }
    state.SetItemsProcessed(state.iterations() * 50000);
}

void BM_CopiarLivroInsere(benchmark::State &state)
{
    Copia(state, "select f_copiar_livro(2)", true);
}
void BM_CopiaDiretaInsere(benchmark::State &state)
{
    Copia(state, kCopiaDireta, true);
}
void BM_CopiarLivroAtualiza(benchmark::State &state)
{
    Copia(state, "select f_copiar_livro(2)", false);
}
void BM_CopiaDiretaAtualiza(benchmark::State &state)
{
    Copia(state, kCopiaDireta, false);
}

BENCHMARK(BM_CopiarLivroInsere)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CopiaDiretaInsere)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CopiarLivroAtualiza)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CopiaDiretaAtualiza)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
