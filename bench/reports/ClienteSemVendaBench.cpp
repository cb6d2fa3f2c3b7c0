// "ov_cliente_sem_venda" over a distributor's year (GeraAnoDistribuidor: 20,000 clients, 200,000
// invoices of ten items), every client, no sale in the last 30 days, to a PDF in memory through
// the request path (the request's parameters read, the statement over the clients and sd.vw_fat
// run with its bound values, the listing drawn on the band engine and written) against its floor:
// the same statement with the same values through bare libpq, every cell read, plus a plain band
// report of as many pages; the two sides alternate round by round.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_ano"), dropped and created again
// once; ORVALEK_BENCH_NOTAS makes a smaller year.
//     scripts/pg-local run build-bench/bench/reports/reports_cliente_sem_venda_bench

#include "ListagemContraPiso.h"
#include "reports/RelatoriosSolicitacoes.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ClienteSemVendaPDF(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    const TParametrosRelatorio pedido(
        QStringLiteral("ov_cliente_sem_venda"),
        {QStringLiteral("P_EMP=0"), QStringLiteral("P_SUP=0"), QStringLiteral("P_RCA=0"),
         QStringLiteral("P_CATRCA=0"), QStringLiteral("P_FORN=0"), QStringLiteral("P_DEPP=0"),
         QStringLiteral("P_SECP=0"), QStringLiteral("P_CAT=0"), QStringLiteral("P_SCAT=0"),
         QStringLiteral("P_MARCA=0"), QStringLiteral("P_FAM=0"), QStringLiteral("P_GRUPOCLI=0"),
         QStringLiteral("P_LOC=0"), QStringLiteral("P_AV=0"), QStringLiteral("P_DIA=30"),
         QStringLiteral("P_USU=10")});
    MedeListagemContraPiso(state, *ListagemClienteSemVenda(), pedido, ano.Conn);
}
BENCHMARK(BM_ClienteSemVendaPDF)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
