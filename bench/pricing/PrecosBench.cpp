// Order pricing on the product generator's database (GeradorProdutos): 50,000 products, each
// with three sellable packagings (1, 6 at −2 %, 12 at −5 %), stock in company 1, a price in
// book 1, a seller, a client of book 1, plans in price columns 1 and 3, a tax group with
// substitution tax for every NCM, a general promotion and a by-product promotion of 1,000
// products.
//   - the order's product search (100 rows) with its lateral "f_preco", alternated round by
//     round with the same statement reading the price straight from preco (medians of each side
//     and of the rounds' ratios);
//   - one "f_retornar_st" call (product and value varying), with its 95th percentile.
// The server is the one libpq finds through the environment; the database $ORVALEK_BENCH_DB
// (default "orvalek_bench_precos") is dropped and recreated.
//     scripts/pg-local run build/bench/pricing/pricing_bench

#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Fixture
{
    PGconn *conn = nullptr;

    Fixture()
    {
        conn = CriaBancoBench(NomeBancoBench("orvalek_bench_precos"));
        TTamanhoProdutos tamanho;
        GeraProdutos(conn, tamanho);
        PreparaVendas(conn, tamanho);
    }
    ~Fixture() { PQfinish(conn); }

    static Fixture &Get()
    {
        static Fixture f;
        return f;
    }
};

// The order's product search as the order screen builds it (company 1, book 1, seller 10,
// client 20, plan 2, collection type 1), with the price lateral given.
QByteArray Busca(const QByteArray &lateral)
{
    return "select  p.procod, cast(p.prodes as varchar(100)) as prodes, u.uvedes, u.uveun, "
           "u.uvecod, p.proembmaster,p.proref,u.uvecodbar,\n"
           "        trunc((e.estqtde-e.estqtderes-e.estqtdebloq-e.estqtdepend-e.estqtdediverg)/"
           "u.uvemult) as estdisp,e.estqtdecont,\n"
           "        round(preco.fprvlven,2) as vlven, round(preco.fprvlven,2)/cast(u.uvedivunit "
           "as numeric) as vlvenunit,\n"
           "        preco.fprpercdesc as percdesc, preco.fprpromcod as promocao,\n"
           "        campanha.brindeibrindecod as campanha,\n"
           "        0 as brinde \n"
           "from pro p\n"
           "join est e on p.procod = e.estprocod and e.estempparcod=1\n"
           "             and coalesce(e.estdispven,'S') <> 'N'\n"
           "             and coalesce(e.estforalinha,'N') <> 'S'\n"
           "join uve u on p.procod = u.uveprocod and u.uvedispven='S'\n\n"
           "left join lateral (\n" +
           lateral +
           ") as preco on true\n"
           "left join lateral (\n"
           "     select bi.brindeibrindecod\n"
           "     from brinde b2\n"
           "     join brindei bi on b2.brindecod = bi.brindeibrindecod\n"
           "     where now() between b2.brindedtini and b2.brindedtfim\n"
           "       and bi.brindeiprocod = p.procod\n"
           "     limit 1\n"
           ") campanha on true\n"
           "where 1 = 1\n"
           " and cast(p.prodes as varchar(30)) like $2 \n\n"
           "and trunc((e.estqtde-e.estqtderes-e.estqtdebloq-e.estqtdepend-e.estqtdediverg)/"
           "u.uvemult) > 0\n\n"
           "order by p.prodes , u.uvemult\n"
           "limit 100 ";
}

const QByteArray kLateralFPreco = "     select fprprocod, fprembcod, fprvltab, fprpercdesctab,\n"
                                  "            fprpercaumtab, fprvlven, fprpercdesc, fprpromcod, "
                                  "fprmens\n"
                                  "     from f_preco(\n1\n,10\n,20\n,2\n,1\n"
                                  "     ,$1\n"
                                  "     ,1\n"
                                  "     ) fp\n"
                                  "     where fp.fprprocod = p.procod\n"
                                  "       and fp.fprembcod = u.uvecod\n"
                                  "     limit 1\n";

// The same columns read straight from the book's row (no column, promotion or discount rule);
// $1 is kept so that both statements take the same parameters.
const QByteArray kLateralDireto = "     select precoprocod as fprprocod, u.uvecod as fprembcod,\n"
                                  "            precovlvendaatual * u.uvemult::numeric as fprvltab, "
                                  "precodesc as fprpercdesctab,\n"
                                  "            precoaum as fprpercaumtab, precovlvendaatual * "
                                  "u.uvemult::numeric as fprvlven,\n"
                                  "            precodesc as fprpercdesc, 0 as fprpromcod, "
                                  "$1::text as fprmens\n"
                                  "     from preco where precolpcod = 1 and precoprocod = "
                                  "p.procod\n"
                                  "     limit 1\n";

int Consulta(PGconn *conn, const QByteArray &sql, const std::vector<std::string> &params)
{
    std::vector<const char *> valores;
    for (const std::string &p : params)
        valores.push_back(p.c_str());
    PGresult *r = PQexecParams(conn, sql.constData(), int(valores.size()), nullptr, valores.data(),
                               nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro);
    }
    const int linhas = PQntuples(r);
    PQclear(r);
    return linhas;
}

// The search with f_preco alternated round by round with the one reading preco directly.
void BM_BuscaPedidoFPrecoContraDireto(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    const QByteArray fpreco = Busca(kLateralFPreco);
    const QByteArray direto = Busca(kLateralDireto);
    int linhas[2] = {0, 0};
    TRodadasAlternadas rodadas("f_preco", "direto");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                linhas[0] = Consulta(f.conn, fpreco, {"%", "%"});
            },
            [&] {
                linhas[1] = Consulta(f.conn, direto, {"%", "%"});
            });
    if (linhas[0] != 100 || linhas[1] != 100)
        state.SkipWithError("the search did not return 100 rows");
    rodadas.Registra(state);
}

// One f_retornar_st call per iteration, product and value varying; the 95th percentile of the
// calls is reported as a counter (milliseconds).
void BM_RetornarST(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    std::vector<double> tempos;
    int i = 0;
    for (auto _ : state) {
        const std::string produto = std::to_string(1 + (i * 7919) % 50000);
        const std::string valor = std::to_string(10 + i % 500) + ".2500";
        ++i;
        const auto inicio = std::chrono::steady_clock::now();
        Consulta(f.conn, "select frrstvlst from f_retornar_st(1, 1, $1::integer, $2::numeric, 1)",
                 {produto, valor});
        tempos.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
                .count());
    }
    std::sort(tempos.begin(), tempos.end());
    if (!tempos.empty())
        state.counters["p95_ms"] = tempos[size_t(double(tempos.size() - 1) * 0.95)];
}

} // namespace

BENCHMARK(BM_BuscaPedidoFPrecoContraDireto)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->UseManualTime();
BENCHMARK(BM_RetornarST)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseRealTime();

BENCHMARK_MAIN();
