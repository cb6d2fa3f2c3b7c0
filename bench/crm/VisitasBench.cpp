// The client visits over a distributor's year (GeraAnoDistribuidor: 20,000 clients) with a year
// of visits added here (each client visited once a month by its seller, every second client
// with a pending visit), two measures, each side alternating round by round (medians):
// - "Selecionar" of the visits management screen with every filter empty (the visit list with
//   its totals, then the client list), against the same two statements with the same bound
//   values through bare libpq, every cell read;
// - scheduling 500 marked clients (TAgendamentoVisitas, one transaction) against the same 500
//   upserts with the same values sent bare through libpq in one pipeline and transaction.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_visitas"), dropped and created again
// once; ORVALEK_BENCH_CLIENTES (default 20,000) and ORVALEK_BENCH_NOTAS (default 5,000) size it.
//     scripts/pg-local run build/bench/crm/crm_visitas_bench

#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "AnoVisitasBench.h"
#include "crm/visitas/AgendamentoVisitas.h"
#include "crm/visitas/ConsultaVisitas.h"
#include "crm/visitas/FrmManVisitas.h"
#include "platform/db/TQuery.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QDateTime>

#include <algorithm>

#include <vector>

namespace {

using namespace BenchCRM;

// The year of this program's database.
TAnoBench &AnoComVisitas()
{
    return BenchCRM::AnoComVisitas("orvalek_bench_visitas");
}

void BM_SelecionarVisitas(benchmark::State &state)
{
    TAnoBench &ano = AnoComVisitas();
    // The bare session as the program's (TDatabase turns JIT off): otherwise the floor pays the
    // server's JIT compilation of this large statement on every round.
    Executa(ano.Conn, "set jit = off");
    TFrmManVisitas tela;
    const TFiltrosVisitas filtros = tela.FiltrosDaTela();
    TSQLParametrizado visitas, clientes;
    TConsultaVisitas::MontaSQLVisitas(filtros, Sessao.CodigoEmpresa, visitas);
    TConsultaVisitas::MontaSQLClientes(filtros, clientes);
    const TInstrucaoNua nuaVisitas = InstrucaoNua(visitas), nuaClientes = InstrucaoNua(clientes);
    int linhasVisitas = 0, linhasClientes = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { tela.tbSelecionarClick(nullptr); },
            [&] {
                benchmark::DoNotOptimize(LeNua(ano.Conn, nuaVisitas, linhasVisitas));
                benchmark::DoNotOptimize(LeNua(ano.Conn, nuaClientes, linhasClientes));
            });
    }
    rodadas.Registra(state);
    if (tela.QVisitas->RecordCount() != linhasVisitas ||
        tela.QCliSV->RecordCount() != linhasClientes)
        state.SkipWithError("the screen and the bare statements read different rows");
    state.counters["visitas"] = linhasVisitas;
    state.counters["clientes"] = linhasClientes;
}
BENCHMARK(BM_SelecionarVisitas)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_Agendar500(benchmark::State &state)
{
    TAnoBench &ano = AnoComVisitas();
    PGresult *r = ExecutaComandoNua(
        ano.Conn, "select cliparcod from cli where cliparcod >= 40001 order by cliparcod", {});
    QList<int> clientes;
    const int total = PQntuples(r);
    for (int i = 0; i < total && clientes.size() < 500; i += std::max(1, total / 500))
        clientes << QByteArray(PQgetvalue(r, i, 0)).toInt();
    PQclear(r);
    TAgendamentoVisitas agendamento;
    agendamento.Data = QDateTime(QDate::currentDate().addDays(10), QTime(14, 30));
    agendamento.Vendedor = PrimeiroRepresentante;
    agendamento.Usuario = 10;
    agendamento.Observacao = QStringLiteral("APRESENTAR A LINHA NOVA");
    agendamento.Natureza = QStringLiteral("E");
    const QByteArray sql = ParseSqlParams(TAgendamentoVisitas::Instrucao()).Text;
    std::vector<TInstrucaoNua> instrucoes{{"begin", {}}};
    for (const int cliente : clientes)
        instrucoes.push_back(
            {sql,
             {QByteArray::number(cliente), agendamento.Data.toString(Qt::ISODate).toUtf8(),
              QByteArray::number(agendamento.Vendedor), agendamento.Observacao.toUtf8(),
              agendamento.Natureza.toUtf8(), QByteArray::number(agendamento.Usuario)}});
    instrucoes.push_back({"commit", {}});
    TRodadasAlternadas rodadas("servico", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { agendamento.Agenda(clientes); },
            [&] { PipelineNua(ano.Conn, instrucoes); });
    }
    rodadas.Registra(state);
    state.counters["clientes"] = double(clientes.size());
}
BENCHMARK(BM_Agendar500)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
