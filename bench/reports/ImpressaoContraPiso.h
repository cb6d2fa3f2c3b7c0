#pragma once

// A report drawn by a screen to the preview (the pages taken from TDMImpressao::MostraRelatorio
// and written as a PDF in memory) against a floor doing the same work bare, alternated round by
// round: the statements the print sent, recorded once by the data layer's statement trace with
// their bound values, sent again through bare libpq in one pipeline (every cell of every answer
// read), plus the plain band report of the same page count (RelatorioBandasSimples.h).

#include "../common/RelatorioBandasSimples.h"
#include "../common/RodadasAlternadas.h"
#include "../fiscal/ComandosGravados.h"
#include "core/printing/DMImpressao.h"
#include "platform/print/TReportDocument.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <functional>
#include <vector>

// Runs the rounds of `imprime` against its floor on `conexao`, with the counters of both sides,
// the floor's two parts, the pages, the PDF's size and the statements; the page count.
inline int ImpressaoContraPiso(benchmark::State &state, PGconn *conexao,
                               const std::function<void()> &imprime)
{
    int paginas = 0;
    qsizetype bytes = 0;
    const auto anterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &documento) {
        paginas = documento.PageCount();
        bytes = documento.ToPdf().size();
        benchmark::DoNotOptimize(bytes);
    };

    // The statements of one print, with their values, for the floor.
    std::vector<TComandoGravado> comandos;
    GravaComandos(comandos);
    imprime();
    SetStatementTrace({});

    // The floor's two parts apart: the statements, the band report.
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
            for (PGresult *r : PipelineGravados(conexao, comandos, celulas))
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
    return paginas;
}
