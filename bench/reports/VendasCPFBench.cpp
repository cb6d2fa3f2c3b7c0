// "Vendas X CNPJ/CPF" (TFrmRelVenCPF) in its summary for the last whole month of the
// distributor's year drawn to a PDF in memory: the selection of the month's items sold to
// individuals (a quarter of the clients given an 11-digit CPF, the items an ICMS base and rate,
// the purchases' items theirs), each product's latest entry and the pages written as PDF,
// against its floor (ImpressaoContraPiso.h: the statements it sent, the selection, the entries
// and the header's town, bare through libpq in one pipeline, every cell read, plus the plain band
// report of the same page count), alternated round by round.
// The database is $ORVALEK_BENCH_DB, by default a year of its own ("orvalek_bench_cpf"), since the
// preparation writes documents and ICMS figures into it; ORVALEK_BENCH_NOTAS makes a smaller
// year, ORVALEK_BENCH_MANTEM keeps one already made.
//     ORVALEK_BENCH_NOTAS=20000 scripts/pg-local run build/bench/reports/reports_vendas_cpf_bench

#include "ImpressaoContraPiso.h"
#include "ListagemContraPiso.h"
#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/RadioGroup.h"
#include "reports/FrmRelVenCPF.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// The individuals and the ICMS figures the report reads, added to the year once.
TAnoBench &AnoVendasCPF()
{
    if (qEnvironmentVariableIsEmpty("ORVALEK_BENCH_DB"))
        qputenv("ORVALEK_BENCH_DB", "orvalek_bench_cpf");
    TAnoBench &ano = AnoBench();
    AcrescentaAoAno(
        "select 1 from par where parcod between 40001 and 49999 and length(parcnpjcpf) = 11 "
        "limit 1",
        {"update par set parcnpjcpf = lpad((10000000000 + parcod)::text, 11, '0') where parcod "
         "in (select cliparcod from cli) and parcod % 4 = 0",
         "update nfi set nfibcicms = nfivl, nfialiqicms = case when nfinfcod % 3 = 0 then 12 "
         "else 18 end where coalesce(nfibcicms, 0) = 0",
         "analyze par, nfi"});
    Sessao.CodigoEmpresa = 1;
    return ano;
}

void BM_VendasCPFSinteticoMes(benchmark::State &state)
{
    TAnoBench &ano = AnoVendasCPF();
    auto tela = std::make_unique<TFrmRelVenCPF>();
    tela->RadioGroup1->SetItemIndex(1);
    tela->CheckQqData->SetChecked(false);
    // the last whole month of the year
    const QDate inicio = QDate(ano.Ate.year(), ano.Ate.month(), 1).addMonths(-1);
    tela->DtmI->SetDate(inicio);
    tela->DtmF->SetDate(inicio.addMonths(1).addDays(-1));
    const int paginas = ImpressaoContraPiso(state, ano.Conn, [&] { tela->BitBtn2Click(nullptr); });
    state.counters["itens"] = double(tela->QSaida->RecordCount());
    if (paginas < 2)
        state.SkipWithError("o relatório não tem páginas do mês");
}
BENCHMARK(BM_VendasCPFSinteticoMes)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace
