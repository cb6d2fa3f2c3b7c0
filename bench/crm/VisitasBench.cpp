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

#include "../common/ComandoNuaBench.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "../common/SQLParametrizadoNua.h"
#include "ListagemContraPiso.h"
#include "crm/visitas/AgendamentoVisitas.h"
#include "crm/visitas/ConsultaVisitas.h"
#include "crm/visitas/FrmManVisitas.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TQuery.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QDateTime>

#include <algorithm>

#include <vector>

namespace {

void Executa(PGconn *conn, const QByteArray &sql)
{
    PQclear(ExecutaComandoNua(conn, sql, {}));
}

// The distributor's year with its 20,000 clients (ORVALEK_BENCH_CLIENTES changes them) and a
// lighter year of invoices than the report benchmarks' (ORVALEK_BENCH_NOTAS, default 5,000: the
// visits' lists read the invoices only through each client's sum), made once per program in
// $ORVALEK_BENCH_DB (default "orvalek_bench_visitas"), then the year of visits; the program's
// connection opened on it for company 1 and user 10, a bare libpq connection beside it.
TAnoBench &AnoComVisitas()
{
    static TAnoBench ano = [] {
        TTamanhoAnoDistribuidor tamanho;
        tamanho.Clientes = qEnvironmentVariableIntValue("ORVALEK_BENCH_CLIENTES");
        if (tamanho.Clientes <= 0)
            tamanho.Clientes = 20000;
        tamanho.Notas = qEnvironmentVariableIntValue("ORVALEK_BENCH_NOTAS");
        if (tamanho.Notas <= 0)
            tamanho.Notas = 5000;
        tamanho.ContasPagar = std::max(100, tamanho.Notas / 10);
        tamanho.NotasCompra = std::max(100, tamanho.Notas / 10);
        const QByteArray banco = NomeBancoBench("orvalek_bench_visitas");
        TAnoBench a;
        a.Conn = CriaBancoAnoDistribuidor(banco, tamanho);
        Executa(a.Conn,
                "insert into visitas (visitas_cliparcod, visitas_dlan, visitas_data_agendamento, "
                "visitas_data_realizacao, visitas_cod_vendedor, visitas_cod_vendedor_realizou, "
                "visitas_tipo, visitas_atend, visitas_nat, visitas_obs, visitas_funparcod) "
                "select c.cliparcod, x.d - interval '7 days', x.d, x.d + interval '2 hours', "
                "c.clircaparcod, c.clircaparcod, (array['N','R','P'])[1 + (c.cliparcod + m) % 3], "
                "'A', case when m % 2 = 0 then 'I' else 'E' end, 'VISITA DO MES ' || m, "
                "c.clircaparcod from cli c cross join generate_series(1, 12) m cross join lateral "
                "(select current_date - 365 + m * 30 + c.cliparcod % 25 + time '09:00' as d) x "
                "where c.cliparcod >= 40001");
        Executa(a.Conn,
                "insert into visitas (visitas_cliparcod, visitas_data_agendamento, "
                "visitas_cod_vendedor, visitas_tipo, visitas_nat, visitas_funparcod) select "
                "cliparcod, current_date + 1 + cliparcod % 30 + time '10:00', clircaparcod, 'N', "
                "'I', clircaparcod from cli where cliparcod >= 40001 and cliparcod % 2 = 0");
        Executa(a.Conn, "analyze");
        AbreConexaoBench(banco);
        Sessao.CodigoUsuario = 10;
        return a;
    }();
    return ano;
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
    const TInstrucaoNua nuaVisitas = NuaParametrizada(visitas),
                        nuaClientes = NuaParametrizada(clientes);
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
