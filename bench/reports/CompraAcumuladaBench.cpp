// "ov_compra_acumulada" over a distributor's year (GeraAnoDistribuidor: 20,000 purchase
// invoices of ten lines from 200 suppliers), the whole year, every company, by supplier, to a
// PDF in memory through the request path against its floor (ListagemContraPiso.h), the two sides
// alternating round by round. The database is $ORVALEK_BENCH_DB (default "orvalek_bench_ano"),
// dropped and created again once; ORVALEK_BENCH_NOTAS makes a smaller year.
//     scripts/pg-local run build/bench/reports/reports_compra_acumulada_bench

#include "ListagemContraPiso.h"
#include "reports/RelatoriosCompra.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

void BM_CompraAcumuladaPDF(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    // As the screen sends it: the year, every company, by supplier ("Fornecedor"), by date.
    const TParametrosRelatorio pedido(
        QStringLiteral("ov_compra_acumulada"),
        {QStringLiteral("P_DTDE=") + ano.De.toString(QStringLiteral("yyyy-MM-dd")),
         QStringLiteral("P_DTATE=") + ano.Ate.toString(QStringLiteral("yyyy-MM-dd")),
         QStringLiteral("P_EMP=0"), QStringLiteral("P_FORN=0"), QStringLiteral("P_DEPP=0"),
         QStringLiteral("P_SECP=0"), QStringLiteral("P_CAT=0"), QStringLiteral("P_SCAT=0"),
         QStringLiteral("P_MARCA=0"), QStringLiteral("P_FAM=0"), QStringLiteral("P_PRO=0"),
         QStringLiteral("P_APP=0"), QStringLiteral("P_APR=1"), QStringLiteral("P_CLASSIF=0")});
    MedeListagemContraPiso(state, *ListagemCompraAcumulada(), pedido, ano.Conn);
}
BENCHMARK(BM_CompraAcumuladaPDF)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
