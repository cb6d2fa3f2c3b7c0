// "ov_creceb_aberto" over a distributor's year (GeraAnoDistribuidor: 200,000 invoices with three
// instalments each), one company, grouped by client, to a PDF in memory through the request
// path (the request's parameters read, the statement run with its bound values, the listing
// drawn on the band engine and written) against its floor: the same statement with the same
// values through bare libpq, every cell read, plus a plain band report of as many pages to a PDF
// in memory. The two sides alternate round by round; the counters give each side's median and
// the ratios. The database is $ORVALEK_BENCH_DB (default "orvalek_bench_ano"), dropped and
// created again.
//     scripts/pg-local run build/bench/reports/reports_creceb_aberto_bench

#include "ListagemContraPiso.h"
#include "reports/RelatoriosReceber.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

void BM_CRecebAbertoPDF(benchmark::State &state)
{
    const auto listagem = ListagemCRecebAberto(false, false);
    const TParametrosRelatorio pedido(
        QStringLiteral("ov_creceb_aberto"),
        {"P_USU=10", "P_DTQD1=S", "P_DTDE1=2000-01-01", "P_DTATE1=2000-01-01", "P_DTQD2=S",
         "P_DTDE2=2000-01-01", "P_DTATE2=2000-01-01", "P_EMP=1", "P_CLI=0", "P_TCTDOC=Todos",
         "P_CRFORN=CRO", "P_CRVALE=CRV", "P_CRCLI=CRC", "P_SIT=0", "P_AGRUP=2", "P_CLASSIF=0"});
    MedeListagemContraPiso(state, *listagem, pedido, AnoBench().Conn);
}
BENCHMARK(BM_CRecebAbertoPDF)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
