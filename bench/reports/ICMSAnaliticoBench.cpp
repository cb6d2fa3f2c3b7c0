// "ov_apuracao_icms_analitico" over a distributor's year (GeraAnoDistribuidor: 200,000 invoices
// of ten lines), the whole year of one company by product, to a PDF in memory through the
// request path against its floor (ListagemContraPiso.h), the two sides alternating round by
// round. The year's lines get an ICMS base and value once (the generator leaves them empty). The
// database is $ORVALEK_BENCH_DB (default "orvalek_bench_ano"); ORVALEK_BENCH_NOTAS makes a
// smaller year, ORVALEK_BENCH_MANTEM keeps one already made.
//     scripts/pg-local run build/bench/reports/reports_icms_analitico_bench

#include "ListagemContraPiso.h"
#include "reports/RelatoriosFiscais.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

void BM_ICMSAnaliticoPDF(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    PQclear(ExecutaComandoNua(ano.Conn,
                              "update nfi set nfibcicms = nfivl, nfivlicms = round(nfivl * 0.18, "
                              "2) where nfibcicms is null",
                              {}));
    // As the screen sends it: by issue date, the year, company 1, by product.
    const TParametrosRelatorio pedido(
        QStringLiteral("ov_apuracao_icms_analitico"),
        {QStringLiteral("P_DTQD=N"), QStringLiteral("P_TPDT=1"),
         QStringLiteral("P_DTDE=") + ano.De.toString(QStringLiteral("yyyy-MM-dd")),
         QStringLiteral("P_DTATE=") + ano.Ate.toString(QStringLiteral("yyyy-MM-dd")),
         QStringLiteral("P_EMP=1"), QStringLiteral("P_APR=1")});
    MedeListagemContraPiso(state, *ListagemApuracaoICMSAnalitico(), pedido, ano.Conn);
}
BENCHMARK(BM_ICMSAnaliticoPDF)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
