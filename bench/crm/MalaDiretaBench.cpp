// The direct-mail selection over the distributor's year with its year of visits
// (BenchCRM::AnoComVisitas: 20,000 clients) and three orders a client added here (the newest a
// deleted one for every third client, so the valid order's value is looked for past it), every
// client with a street, a district, a postal code and a birth date: "Selecionar" of the
// direct-mail screen with every filter empty (its three sub-selects per client: the seller's
// name, the area's, the last performed visit's note, and the newest valid order's value),
// against the same statement with the same bound values through bare libpq, every cell read,
// each side alternating round by round (medians). A second case selects one birthday month.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_maladireta").
//     scripts/pg-local run build/bench/crm/crm_maladireta_bench

#include "../common/RodadasAlternadas.h"
#include "AnoVisitasBench.h"
#include "crm/maladireta/ConsultaMalaDireta.h"
#include "crm/maladireta/FrmMalaDireta.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

using namespace BenchCRM;

TAnoBench &AnoMalaDireta()
{
    return AnoComVisitas("orvalek_bench_maladireta", [](PGconn *conn) {
        Executa(conn,
                "update par set parrua = 'RUA ' || parcod, parbai = 'BAIRRO ' || parcod % 90, "
                "parcep = lpad((parcod % 99999)::text, 5, '0') || '-000' where parcod >= 40001 "
                "and parcod in (select cliparcod from cli)");
        Executa(conn, "update cli set clidnasc = date '1960-01-01' + (cliparcod * 37) % 15000, "
                      "cliducomp = current_date - cliparcod % 300 where cliparcod >= 40001");
        Executa(conn, "insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvt, pvdlanc) "
                      "select 1, 900000 + (c.cliparcod - 40000) * 3 + k, c.cliparcod, "
                      "case when k = 2 and c.cliparcod % 3 = 0 then 'EX' when k = 1 then 'FT' "
                      "else 'AA' end, 100 + (c.cliparcod % 500) + k, "
                      "current_date - 90 + k * 30 + time '10:00' from cli c cross join "
                      "generate_series(0, 2) k where c.cliparcod >= 40001");
    });
}

void SelecionaContraPiso(benchmark::State &state, const TFiltrosMalaDireta &filtros)
{
    TAnoBench &ano = AnoMalaDireta();
    // The bare session as the program's (TDatabase turns JIT off).
    Executa(ano.Conn, "set jit = off");
    TFrmMalaDireta tela;
    tela.ComboMes->SetItemIndex(filtros.Mes);
    TSQLParametrizado sql;
    TConsultaMalaDireta::MontaSQL(tela.Filtros(), sql);
    const TInstrucaoNua nua = InstrucaoNua(sql);
    int linhas = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { tela.ToolButton1Click(nullptr); },
            [&] { benchmark::DoNotOptimize(LeNua(ano.Conn, nua, linhas)); });
    }
    rodadas.Registra(state);
    if (tela.QMala->RecordCount() != linhas)
        state.SkipWithError("the screen and the bare statement read different rows");
    state.counters["clientes"] = linhas;
}

void BM_SelecionarMalaDireta(benchmark::State &state)
{
    SelecionaContraPiso(state, TFiltrosMalaDireta());
}
BENCHMARK(BM_SelecionarMalaDireta)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

void BM_SelecionarAniversariantesDoMes(benchmark::State &state)
{
    TFiltrosMalaDireta filtros;
    filtros.Mes = 3;
    SelecionaContraPiso(state, filtros);
}
BENCHMARK(BM_SelecionarAniversariantesDoMes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

} // namespace
