// "Clientes X Produtos" of the sales screen by client and product (TFrmRelCliCompPro, type 0)
// for the distributor's year drawn to a PDF in memory: the clients' statement, the final
// figures and, as the project walks the clients, each client's products (one statement per
// client), then the pages drawn by the band engine and written as PDF. Against a floor doing the
// same work bare, alternated round by round: the statements the print sent, recorded once by the
// data layer's statement trace with their bound values, sent again through bare libpq in one
// pipeline (every cell of every answer read), plus the plain band report of the same page count
// (RelatorioBandasSimples.h). The database is $ORVALEK_BENCH_DB (default "orvalek_bench_ano");
// ORVALEK_BENCH_NOTAS makes a smaller year, ORVALEK_BENCH_MANTEM keeps one already made.
//     ORVALEK_BENCH_NOTAS=2000 scripts/pg-local run
//     build-bench/bench/reports/reports_clientes_produtos_bench

#include "ImpressaoContraPiso.h"
#include "ListagemContraPiso.h"
#include "core/printing/DMImpressao.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/RadioGroup.h"
#include "reports/FormRelCliCompPro.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

void BM_ClientesXProdutosAno(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    RegistrarProjetosCliCompPro();
    auto tela = std::make_unique<TFrmRelCliCompPro>();
    tela->RadioGroup1->SetItemIndex(0);
    tela->Dti->SetDate(ano.De);
    tela->Dtf->SetDate(ano.Ate);
    if (ImpressaoContraPiso(state, ano.Conn, [&] { tela->ToolButton1Click(nullptr); }) < 2)
        state.SkipWithError("o relatório não tem páginas do ano");
}
BENCHMARK(BM_ClientesXProdutosAno)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace
