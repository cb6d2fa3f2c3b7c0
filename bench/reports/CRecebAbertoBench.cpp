// "ov_creceb_aberto" over a distributor's year (GeraAnoDistribuidor: 200,000 invoices with three
// instalments each), one company, grouped by client, to a PDF in memory through the request
// path against its floor (ListagemBench.h).
//     scripts/pg-local run build/bench/reports/reports_creceb_aberto_bench

#include "ListagemBench.h"
#include "reports/RelatoriosReceber.h"

namespace {

void BM_CRecebAbertoPDF(benchmark::State &state)
{
    const auto listagem = ListagemCRecebAberto(false, false);
    const TParametrosRelatorio pedido(
        QStringLiteral("ov_creceb_aberto"),
        {"P_USU=10", "P_DTQD1=S", "P_DTDE1=2000-01-01", "P_DTATE1=2000-01-01", "P_DTQD2=S",
         "P_DTDE2=2000-01-01", "P_DTATE2=2000-01-01", "P_EMP=1", "P_CLI=0", "P_TCTDOC=Todos",
         "P_CRFORN=CRO", "P_CRVALE=CRV", "P_CRCLI=CRC", "P_SIT=0", "P_AGRUP=2", "P_CLASSIF=0"});
    ListagemContraPiso(state, *listagem, pedido);
}
BENCHMARK(BM_CRecebAbertoPDF)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
