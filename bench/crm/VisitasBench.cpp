// The client visits over a distributor's year (GeraAnoDistribuidor: 20,000 clients) with a year
// of visits added here (each client visited once a month by its seller, every second client
// with a pending visit), two measures, each side alternating round by round (medians):
// - "Selecionar" of the visits management screen with every filter empty (the visit list with
//   its totals, then the client list), against the same two statements with the same bound
//   values through bare libpq, every cell read;
// - scheduling 500 marked clients (TAgendamentoVisitas, one transaction) against the same 500
//   upserts with the same values sent bare through libpq in one pipeline and transaction;
// - "Selecionar" of the prospect administration with its default filters (every client of sales
//   area 1 tested against the invoices, orders, purchase orders, titles and documents; the
//   screen's 1,000-row limit) against the same statement and bound values through bare libpq,
//   every cell read;
// - loading the visit sheet of the client with the most invoices (the visit, the client's pages
//   and history, the order page, the comments) against the statements the sheet sent, recorded
//   by the data layer's statement trace and sent again through bare libpq in one pipeline,
//   every cell read.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_visitas"), dropped and created again
// once; ORVALEK_BENCH_CLIENTES (default 20,000) and ORVALEK_BENCH_NOTAS (default 5,000) size it.
//     scripts/pg-local run build/bench/crm/crm_visitas_bench

#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "../fiscal/ComandosGravados.h"
#include "AnoVisitasBench.h"
#include "crm/prospects/FormAdmProspect.h"
#include "crm/visitas/AgendamentoVisitas.h"
#include "crm/visitas/ConsultaVisitas.h"
#include "crm/visitas/FrmManVisitas.h"
#include "crm/visitas/FrmManVisitasVisu.h"
#include "crm/visitas/PainelHistoricoCliente.h"
#include "platform/db/TDataSource.h"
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
    return BenchCRM::AnoComVisitas("orvalek_bench_visitas", [](PGconn *conn) {
        // Every client in sales area 1, so the prospect rule is tested on all of them.
        Executa(conn, "insert into area_venda (av_codigo, av_descricao) values (1, "
                      "'PROSPECCAO') on conflict do nothing");
        Executa(conn, "update cli set cli_av_codigo = 1");
        // 2,000 prospects: copies of generated clients under new codes, without any business.
        Executa(conn, "create temp table p_par as select * from par where parcod in (select "
                      "cliparcod from cli where cliparcod >= 40001 order by cliparcod limit "
                      "2000)");
        Executa(conn, "create temp table p_cli as select * from cli where cliparcod in "
                      "(select parcod from p_par)");
        Executa(conn, "update p_par set parcod = parcod + 500000, parcnpjcpf = ''");
        Executa(conn, "insert into ra (racod, rades) values (1, 'AGROPECUARIA') on conflict "
                      "do nothing");
        Executa(conn, "update p_cli set cliparcod = cliparcod + 500000, cli_id_ult_visita = "
                      "null, cliracod = 1");
        // Every column but the generated ones.
        for (const char *t : {"par", "cli"})
            Executa(conn,
                    QByteArray("do $$ declare c text; begin select string_agg(quote_ident("
                               "column_name), ',' order by ordinal_position) into c from "
                               "information_schema.columns where table_schema = 'public' and "
                               "table_name = '") +
                        t +
                        "' and is_generated = 'NEVER'; execute format('insert into %1$s (%2$s) "
                        "select %2$s from p_%1$s', '" +
                        t + "', c); end $$");
    });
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

void BM_SelecionarProspects(benchmark::State &state)
{
    TAnoBench &ano = AnoComVisitas();
    Executa(ano.Conn, "set jit = off");
    TFormAdmProspect tela;
    TSQLParametrizado sql;
    TConsultaProspects::MontaSQL(tela.FiltrosDaTela(), sql);
    const TInstrucaoNua nua = InstrucaoNua(sql);
    int linhas = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { tela.tbSelecionarClick(nullptr); },
            [&] { benchmark::DoNotOptimize(LeNua(ano.Conn, nua, linhas)); });
    }
    rodadas.Registra(state);
    if (tela.QueryCli->RecordCount() != linhas)
        state.SkipWithError("the screen and the bare statement read different rows");
    state.counters["prospects"] = linhas;
}
BENCHMARK(BM_SelecionarProspects)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_CarregaFolhaVisita(benchmark::State &state)
{
    TAnoBench &ano = AnoComVisitas();
    Executa(ano.Conn, "set jit = off");
    // A performed visit, with one of his orders, of the client with the most invoices.
    Executa(ano.Conn,
            "insert into visitas (visitas_cliparcod, visitas_dlan, visitas_data_agendamento, "
            "visitas_data_realizacao, visitas_cod_vendedor, visitas_cod_vendedor_realizou, "
            "visitas_tipo, visitas_nat, visitas_obs, visitas_cod_pedido) select nfparcod, now(), "
            "now(), now(), clircaparcod, clircaparcod, 'N', 'E', 'VISITA MEDIDA', (select "
            "max(pvcod) from pv where pvcliparcod = nfparcod and pvempparcod = 1) from nf join "
            "cli on cliparcod = nfparcod group by nfparcod, clircaparcod order by count(*) desc "
            "limit 1");
    PGresult *r = ExecutaComandoNua(
        ano.Conn,
        "select visitas_cod, (select count(*) from nf where nfparcod = visitas_cliparcod) from "
        "visitas where visitas_obs = 'VISITA MEDIDA' order by visitas_cod desc limit 1",
        {});
    if (PQntuples(r) != 1) {
        PQclear(r);
        state.SkipWithError("no visit of an invoiced client");
        return;
    }
    const int visita = QByteArray(PQgetvalue(r, 0, 0)).toInt();
    const int notas = QByteArray(PQgetvalue(r, 0, 1)).toInt();
    PQclear(r);
    TFrmManVisitasVisu folha;
    std::vector<TComandoGravado> comandos;
    GravaComandos(comandos);
    folha.Carrega(visita, QStringLiteral("G"));
    SetStatementTrace({});
    size_t celulas = 0;
    TRodadasAlternadas rodadas("folha", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { folha.Carrega(visita, QStringLiteral("G")); },
            [&] {
                for (PGresult *resposta : PipelineGravados(ano.Conn, comandos, celulas))
                    PQclear(resposta);
            });
    }
    rodadas.Registra(state);
    state.counters["instrucoes"] = double(comandos.size());
    state.counters["notas"] = notas;
    state.counters["notas_lidas"] = folha.PainelHistorico->QueryNF->RecordCount();
}
BENCHMARK(BM_CarregaFolhaVisita)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
