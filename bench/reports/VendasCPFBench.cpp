// "Vendas X CNPJ/CPF" (TFrmRelVenCPF) in its summary for the last month of the distributor's
// year drawn to a PDF in memory: the selection of the month's items sold to individuals (a
// quarter of the clients given an 11-digit CPF, the items an ICMS base and rate, the purchases'
// items theirs), each product's latest entry and the pages written as PDF. Against a floor doing
// the same work bare, alternated round by round: the statements the print sent (the selection,
// the entries, the header's town), recorded once by the data layer's statement trace with their
// bound values, sent again through bare libpq in one pipeline (every cell of every answer read),
// plus the plain band report of the same page count (RelatorioBandasSimples.h).
// The database is $ORVALEK_BENCH_DB, by default a year of its own ("orvalek_bench_cpf"), since the
// preparation writes documents and ICMS figures into it; ORVALEK_BENCH_NOTAS makes a smaller
// year, ORVALEK_BENCH_MANTEM keeps one already made.
//     ORVALEK_BENCH_NOTAS=20000 scripts/pg-local run build/bench/reports/reports_vendas_cpf_bench

#include "../fiscal/ComandosGravados.h"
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
    tela->DtmI->SetDate(QDate(ano.Ate.year(), ano.Ate.month(), 1));
    tela->DtmF->SetDate(ano.Ate);
    int paginas = 0;
    qsizetype bytes = 0;
    const auto anterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &documento) {
        paginas = documento.PageCount();
        bytes = documento.ToPdf().size();
        benchmark::DoNotOptimize(bytes);
    };
    const auto imprime = [&] { tela->BitBtn2Click(nullptr); };

    // The statements of one print, with their values, for the floor.
    std::vector<TComandoGravado> comandos;
    GravaComandos(comandos);
    imprime();
    SetStatementTrace({});

    std::vector<double> sql, bandas;
    const auto ms = [](auto inicio) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
            .count();
    };
    TRodadasAlternadas rodadas("relatorio", "piso");
    for (auto _ : state)
        rodadas.Rodada(state, imprime, [&] {
            auto inicio = std::chrono::steady_clock::now();
            size_t celulas = 0;
            for (PGresult *r : PipelineGravados(ano.Conn, comandos, celulas))
                PQclear(r);
            benchmark::DoNotOptimize(celulas);
            sql.push_back(ms(inicio));
            inicio = std::chrono::steady_clock::now();
            RelatorioBandasSimplesPDF(paginas > 0 ? paginas : 1);
            bandas.push_back(ms(inicio));
        });
    rodadas.Registra(state);
    state.counters["piso_sql_ms"] = MedianaRodadas(sql);
    state.counters["piso_bandas_ms"] = MedianaRodadas(bandas);
    TDMImpressao::MostraRelatorio = anterior;
    state.counters["paginas"] = paginas;
    state.counters["kb_pdf"] = double(bytes) / 1024;
    state.counters["instrucoes"] = double(comandos.size());
    state.counters["itens"] = double(tela->QSaida->RecordCount());
    if (paginas < 2)
        state.SkipWithError("o relatório não tem páginas do mês");
}
BENCHMARK(BM_VendasCPFSinteticoMes)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace
