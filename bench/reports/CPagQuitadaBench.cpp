// "ov_conta_pag_quitada" over a distributor's year (GeraAnoDistribuidor: 20,000 payables of two
// instalments, settled as their months went by), one company, every date, grouped by supplier,
// to a PDF in memory through the request path against its floor (ListagemContraPiso.h). The
// database is $ORVALEK_BENCH_DB (default "orvalek_bench_ano"), dropped and created again.
//     scripts/pg-local run build/bench/reports/reports_cpag_quitada_bench

#include "ListagemContraPiso.h"
#include "reports/RelatoriosPagar.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

void BM_CPagQuitadaPDF(benchmark::State &state)
{
    const auto listagem = ListagemCPagQuitada();
    // As the screen sends it: every date, company 1, by supplier, by invoice number.
    const TParametrosRelatorio pedido(QStringLiteral("ov_conta_pag_quitada"),
                                      {"P_USU=10",
                                       "P_DTQD1=S",
                                       "P_TPDT1=0",
                                       "P_DTDE1=2000-01-01",
                                       "P_DTATE1=2000-01-01",
                                       "P_DTQD2=S",
                                       "P_TPDT2=1",
                                       "P_DTDE2=2000-01-01",
                                       "P_DTATE2=2000-01-01",
                                       "P_EMP=1",
                                       "P_PAR=0",
                                       "P_TC=0",
                                       "P_FUNCBAI=0",
                                       "P_CXB=0",
                                       "P_AGRUP=5",
                                       "P_CONTA=0",
                                       "P_NF=0",
                                       "P_DOCNUM=0",
                                       "P_VL=0",
                                       "P_OBS=0",
                                       "P_CLASSIF=0",
                                       "P_CLASSIFORDEM=A",
                                       "P_CC=0",
                                       "P_NOTAINI=0",
                                       "P_NOTAFIM=0",
                                       "P_GRUPOCLI=0",
                                       "P_GRUPOCONTA=0"});
    MedeListagemContraPiso(state, *listagem, pedido, AnoBench().Conn);
}
BENCHMARK(BM_CPagQuitadaPDF)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
