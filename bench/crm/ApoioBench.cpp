// The customer-service screen over a distributor's year (GeraAnoDistribuidor: 20,000 clients)
// with a year of visits (AnoVisitasBench.h), one client given a year of invoices and orders
// (365 invoices of other clients moved to him, an order for each), two measures, each side
// alternating round by round (medians):
// - the client's history as the screen shows it (TPainelHistoricoCliente with the screen's
//   conditions: summary, open titles, invoices with the first one's items, finished and pending
//   orders with their first one's items, management grids, visits) against the statements it
//   sent, recorded by the data layer's statement trace and sent again through bare libpq in one
//   pipeline, every cell read;
// - the agenda of a month ("Visitas", pending, of the seller with the most pending visits) opened
// as
//   the screen opens it against the same statement with the same bound values through bare
//   libpq, every cell read.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_apoio"), dropped and created again
// once; ORVALEK_BENCH_CLIENTES (default 20,000) and ORVALEK_BENCH_NOTAS (default 5,000) size it.
//     scripts/pg-local run build/bench/crm/crm_apoio_bench

#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "../fiscal/ComandosGravados.h"
#include "AnoVisitasBench.h"
#include "core/data/Conexao.h"
#include "crm/apoio/AgendaApoio.h"
#include "crm/apoio/FrmApoio.h"
#include "crm/visitas/PainelHistoricoCliente.h"
#include "platform/db/TQuery.h"
#include "platform/ui/PageControl.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QDate>

#include <cstdio>

namespace {

using namespace BenchCRM;

// The first generated client, who receives the year of invoices and orders.
constexpr int ClienteMedido = 40001;

TAnoBench &AnoApoio()
{
    return BenchCRM::AnoComVisitas("orvalek_bench_apoio", [](PGconn *conn) {
        // Invoice items follow their invoice (the key cascades).
        Executa(conn, "update nf set nfparcod = 40001 where nfcod in (select nfcod from nf "
                      "where nfparcod <> 40001 order by nfcod limit 365)");
        // The year makes no orders: one for each of his invoices, every fifth still pending.
        Executa(conn, "insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvt, pvdlanc, "
                      "pvparcod, pvobs) select nfempparcod, 900000 + row_number() over (order by "
                      "nfcod), 40001, case when nfcod % 5 = 0 then 'AB' else 'FT' end, nfvc, "
                      "nfdlan, nfrcaparcod, 'PEDIDO DO ANO' from nf where nfparcod = 40001");
    });
}

int Conta(PGconn *conn, const char *sql)
{
    PGresult *r = ExecutaComandoNua(conn, sql, {});
    const int n = PQntuples(r) == 1 ? QByteArray(PQgetvalue(r, 0, 0)).toInt() : 0;
    PQclear(r);
    return n;
}

void BM_ExtratoCliente(benchmark::State &state)
{
    TAnoBench &ano = AnoApoio();
    Executa(ano.Conn, "set jit = off");
    TPageControl paginas;
    TPainelHistoricoCliente painel(TFrmApoio::CondicoesHistorico(), &paginas, nullptr);
    std::vector<TComandoGravado> comandos;
    GravaComandos(comandos);
    painel.Carrega(ClienteMedido, 1);
    SetStatementTrace({});
    size_t celulas = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { painel.Carrega(ClienteMedido, 1); },
            [&] {
                for (PGresult *resposta : PipelineGravados(ano.Conn, comandos, celulas))
                    PQclear(resposta);
            });
    }
    rodadas.Registra(state);
    state.counters["instrucoes"] = double(comandos.size());
    state.counters["notas"] = painel.QueryNF->RecordCount();
    state.counters["pedidos"] = painel.QHistPV->RecordCount() + painel.QiPV->RecordCount();
    if (painel.QueryNF->RecordCount() !=
        Conta(ano.Conn, "select count(*) from nf where nfparcod = 40001"))
        state.SkipWithError("the panel read another number of invoices");
}
BENCHMARK(BM_ExtratoCliente)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

void BM_AgendaDoMes(benchmark::State &state)
{
    TAnoBench &ano = AnoApoio();
    Executa(ano.Conn, "set jit = off");
    TFiltroAgendaApoio filtro;
    // The seller with the most pending visits.
    filtro.Usuario = Conta(ano.Conn, "select visitas_cod_vendedor from visitas where "
                                     "visitas_data_realizacao is null group by 1 order by "
                                     "count(*) desc limit 1");
    filtro.Inicio = QDate::currentDate().addDays(1);
    filtro.Fim = filtro.Inicio.addDays(30);
    const TSQLParametrizado sql = SQLAgendaApoio(filtro);
    const TInstrucaoNua nua = InstrucaoNua(sql);
    TQuery lista(&dbvux());
    int linhas = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                lista.Close();
                lista.SQL().SetText(sql.Texto());
                sql.AtribuiParametros(lista);
                lista.Open();
            },
            [&] { benchmark::DoNotOptimize(LeNua(ano.Conn, nua, linhas)); });
    }
    rodadas.Registra(state);
    state.counters["visitas"] = linhas;
    state.counters["visitas_tela"] = lista.RecordCount();
    state.counters["vendedor"] = filtro.Usuario;
    if (lista.RecordCount() != linhas || linhas == 0) {
        fprintf(stderr, "seller %d: screen %d rows, bare %d rows\n", filtro.Usuario,
                lista.RecordCount(), linhas);
        state.SkipWithError("the screen and the bare statement read different rows");
    }
}
BENCHMARK(BM_AgendaDoMes)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace
