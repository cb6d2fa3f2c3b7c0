// The stock reports over a distributor's year (GeraAnoDistribuidor: 10,000 products stocked in
// five companies, a year of invoices' stock exits, the daily stock snapshots of the last weeks),
// each to a PDF in memory through the request path against its floor (ListagemContraPiso.h),
// the two sides alternating round by round:
// - "ov_posicao_estoque" of company 1 on a past day (read from that day's snapshot), grouped by
//   department, as the screen's print buttons send it;
// - "ov_giro_estoque" of every company (sd.vw_est: stock, sales per day of the last 90 days,
//   days of cover, suggestion or excess).
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_ano"), dropped and created again
// once; ORVALEK_BENCH_NOTAS makes a smaller year.
//     scripts/pg-local run build/bench/reports/reports_estoque_bench

#include "ListagemContraPiso.h"
#include "reports/RelatoriosEstoque.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

// The product filters every stock request sends, blank.
const QStringList kProdutoEmBranco = {"P_FORN=0",  "P_DEPP=0", "P_SECP=0", "P_CAT=0", "P_SCAT=0",
                                      "P_MARCA=0", "P_FAM=0",  "P_APP=0",  "P_PRO=0"};

void BM_PosicaoEstoquePDF(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    // Three days ago: the snapshot of that day (the Saturday's if it was a Sunday).
    const QString dia = ano.Ate.addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    const TParametrosRelatorio pedido(
        QStringLiteral("ov_posicao_estoque"),
        QStringList{QStringLiteral("P_DTDE=") + dia, QStringLiteral("P_EMP=1")} + kProdutoEmBranco +
            QStringList{"P_AGRUP=2", "P_ORDEM=1", "P_TIPOFORN=1", "P_FORADELINHA=0", "P_SITEST=0"});
    MedeListagemContraPiso(state, *ListagemPosicaoEstoque(TFormaPosicaoEstoque::Produto), pedido,
                           ano.Conn);
}
BENCHMARK(BM_PosicaoEstoquePDF)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_GiroEstoquePDF(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    const TParametrosRelatorio pedido(QStringLiteral("ov_giro_estoque"),
                                      QStringList{"P_EMP=1,2,3,4,5"} + kProdutoEmBranco +
                                          QStringList{"P_CONDICAO=0", "P_ORDEM=0"});
    MedeListagemContraPiso(state, *ListagemGiroEstoque(), pedido, ano.Conn);
}
BENCHMARK(BM_GiroEstoquePDF)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
