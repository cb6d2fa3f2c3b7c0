// Product and price benchmarks on a generated database (GeradorProdutos): 50,000 products,
// their packagings and stock rows, and a base price book with one price per product.
//   - f_copiar_livro copying the base book into the derived book, first as inserts (the derived
//     book emptied before each run) and then as updates of the rows already there;
//   - the bare "insert … select … on conflict do update" doing the same copy, alternated with
//     it round by round (medians of each side and of the rounds' ratios).
// The server is the one libpq finds through the environment (PGHOST, PGPORT, PGUSER); the
// database $ORVALEK_BENCH_DB (default "orvalek_bench_produtos") is dropped and recreated.
//     scripts/pg-local run build/bench/products/products_bench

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

const QByteArray kCopiarLivro = "select f_copiar_livro(2)";

// The function alternated round by round with the bare statement; with `esvazia` the derived
// book is emptied before each side (not timed), so every side inserts.
void Copia(benchmark::State &state, bool esvazia)
{
    Fixture &f = Fixture::Get();
    if (!esvazia)
        ExecutaBench(f.conn, kCopiaDireta); // the rows exist: every side updates
    TRodadasAlternadas rodadas("funcao", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { ExecutaBench(f.conn, kCopiarLivro); },
            [&] { ExecutaBench(f.conn, kCopiaDireta); },
            [&] {
                if (esvazia) {
                    ExecutaBench(f.conn, "delete from preco where precolpcod = 2");
                    ExecutaBench(f.conn, "vacuum preco");
                }
            });
    rodadas.Registra(state);
    state.SetItemsProcessed(state.iterations() * 2 * 50000);
}

void BM_CopiaInsere(benchmark::State &state)
{
    Copia(state, true);
}
void BM_CopiaAtualiza(benchmark::State &state)
{
    Copia(state, false);
}

BENCHMARK(BM_CopiaInsere)->Unit(benchmark::kMillisecond)->Iterations(8)->UseManualTime();
BENCHMARK(BM_CopiaAtualiza)->Unit(benchmark::kMillisecond)->Iterations(8)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
