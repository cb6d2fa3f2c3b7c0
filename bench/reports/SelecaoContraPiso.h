#pragma once

// A screen's selection over the distributor's year against its floor: the click to every cell of
// the grid's query read as the grid paints it (its display text), against the same statements
// with the same values through bare libpq in one pipeline, every value read; sides alternated
// round by round, both must list the same number of rows.

#include "../common/CelulasQuery.h"
#include "../common/InstrucaoNua.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "platform/db/TQuery.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <vector>

// The screen's selection and its statements bare, alternated round by round; `selecao` clicks
// and gives the grid's query.
template <class Selecao>
void MedeSelecaoContraPiso(benchmark::State &state, PGconn *conn,
                           const std::vector<TInstrucaoNua> &nuas, Selecao &&selecao)
{
    int linhas = 0;
    std::vector<int> linhasNua;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                TQuery *q = selecao();
                linhas = q->RecordCount();
                benchmark::DoNotOptimize(LeTextosGradeQuery(q));
            },
            [&] {
                size_t celulas = 0;
                linhasNua = ConsultasEmPipelineNua(conn, nuas, celulas);
                benchmark::DoNotOptimize(celulas);
            });
    rodadas.Registra(state);
    state.counters["linhas"] = linhas;
    state.counters["linhas_libpq"] = linhasNua.empty() ? 0 : linhasNua.front();
    if (linhas == 0 || linhasNua.empty() || linhasNua.front() != linhas) {
        std::fprintf(stderr, "tela %d linhas, libpq %d\n", linhas,
                     linhasNua.empty() ? -1 : linhasNua.front());
        state.SkipWithError("a tela e a instrução não listam as mesmas linhas");
    }
}
