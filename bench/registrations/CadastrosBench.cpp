// The "in use?" checks of the sales registers over 100,000 clients: the read each screen makes
// before deleting a register row ("select … from cli where <column> = :0 limit 1") for a code
// no client has (the whole column searched) and for one every tenth client has, and the server's
// own refusal of a delete through the foreign key. Every reference column the checks read has
// an index; "SemIndice" repeats the locality check with that index dropped, for comparison.
// The server is the one libpq finds through the environment (PGHOST, PGPORT, PGUSER); the
// database $ORVALEK_BENCH_DB (default "orvalek_bench_cadastros") is dropped and recreated.
//     scripts/pg-local run build/bench/registrations/registrations_bench

#include "GeradorProdutos.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>

namespace {

struct Fixture
{
    PGconn *conn = nullptr;

    Fixture()
    {
        conn = CriaBancoBench(NomeBancoBench("orvalek_bench_cadastros"));
        // Ten of each register; clients spread over them (every tenth on code 1), code 11 of
        // each used by nobody.
        for (const char *sql :
             {"insert into mun values (5300108, 'BRASILIA', 'DF') on conflict do nothing",
              "insert into prac select g, 'PRACA ' || g from generate_series(1, 11) g",
              "insert into rota select g, 'ROTA ' || g from generate_series(1, 11) g",
              "insert into ra select g, 'RAMO ' || g from generate_series(1, 11) g",
              "insert into lp (lpcod, lpdes, lpuf) select g, 'LIVRO ' || g, 'DF' from "
              "generate_series(1, 11) g",
              "insert into loc select g, 'LOCAL ' || g, g, 5300108, g, g, null, 0 from "
              "generate_series(1, 11) g",
              "insert into cliente_grupo select g, 'GRUPO ' || g, 'G' || g from "
              "generate_series(1, 11) g",
              "insert into area_venda select g, 'AREA ' || g from generate_series(1, 11) g",
              "insert into ban select g, 'BANCO ' || g from generate_series(1, 11) g",
              "insert into par (parcod, pardes) select 100000 + g, 'CLIENTE ' || g from "
              "generate_series(1, 100000) g",
              "insert into cli (cliparcod, cliracod, cliloccod, clilpcod, cli_cg_codigo, "
              "cli_av_codigo) select 100000 + g, 1 + g % 10, 1 + g % 10, 1 + g % 10, "
              "1 + g % 10, 1 + g % 10 from generate_series(1, 100000) g",
              "insert into cliban (clibanid, clibancliparcod, clibanbancod) select g, "
              "100000 + g, 1 + g % 10 from generate_series(1, 100000) g",
              "analyze"})
            ExecutaBench(conn, sql);
    }
    ~Fixture() { PQfinish(conn); }

    static Fixture &Get()
    {
        static Fixture f;
        return f;
    }
};

// One check, its code bound as the screens bind it.
void Verifica(benchmark::State &state, const char *sql, const char *codigo)
{
    Fixture &f = Fixture::Get();
    const char *valores[] = {codigo};
    for (auto _ : state) {
        PGresult *r = PQexecParams(f.conn, sql, 1, nullptr, valores, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string erro = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(erro);
        }
        benchmark::DoNotOptimize(PQntuples(r));
        PQclear(r);
    }
}

const char *const kChecagens[][2] = {
    {"Localidade", "select cliparcod from cli where cliloccod = $1 limit 1"},
    {"RamoAtividade", "select cliparcod from cli where cliracod = $1 limit 1"},
    {"LivroPrecos", "select cliparcod from cli where clilpcod = $1 limit 1"},
    {"GrupoCliente", "select cli_cg_codigo from cli where cli_cg_codigo = $1 limit 1"},
    {"AreaVenda", "select cliparcod from cli where cli_av_codigo = $1 limit 1"},
    {"Banco", "select clibanid from cliban where clibanbancod = $1 limit 1"},
};

// The server's own check: a delete of a used branch refused by the key, rolled back.
void BM_ExclusaoRecusadaPelaChave(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    for (auto _ : state) {
        PGresult *r = PQexec(f.conn, "delete from ra where racod = 1");
        benchmark::DoNotOptimize(PQresultStatus(r));
        PQclear(r);
    }
}

void BM_LocalidadeSemIndice(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    ExecutaBench(f.conn, "begin");
    ExecutaBench(f.conn, "drop index cli_cliloccod_idx");
    Verifica(state, "select cliparcod from cli where cliloccod = $1 limit 1", "11");
    ExecutaBench(f.conn, "rollback");
}

} // namespace

int main(int argc, char **argv)
{
    for (const auto &checagem : kChecagens) {
        const std::string nome = checagem[0];
        const char *sql = checagem[1];
        benchmark::RegisterBenchmark(("BM_" + nome + "_Livre").c_str(),
                                     [sql](benchmark::State &s) { Verifica(s, sql, "11"); });
        benchmark::RegisterBenchmark(("BM_" + nome + "_EmUso").c_str(),
                                     [sql](benchmark::State &s) { Verifica(s, sql, "1"); });
    }
    benchmark::RegisterBenchmark("BM_ExclusaoRecusadaPelaChave", BM_ExclusaoRecusadaPelaChave);
    benchmark::RegisterBenchmark("BM_LocalidadeSemIndice", BM_LocalidadeSemIndice);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
