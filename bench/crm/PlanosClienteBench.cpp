// The clients' special payment plans and the support sellers' goal grid over the distributor's
// year (GeraAnoDistribuidor: 20,000 clients, 5,000 invoices), with a price book of ten columns,
// forty plans, 5,000 clients with three special plans each and 2,300 representatives with their
// support goals, each side alternating round by round with its floor (medians):
// - "&Gravar" of 40 plans typed into the cache for one client (TFormCliPP: one transaction, the
//   client's plans read again and every row's names read as the grid shows them), against the same
//   40 inserts and the read of the plans with their names sent bare through libpq in one pipelined
//   transaction;
// - "&Selecionar" of the clients with special plans, every filter empty (the client list and the
//   first client's plans), against the same two statements with the same values bare, every
//   cell read;
// - F10 (+10 %) on "Mt.Valor.Ativo" of every representative (TFormMetaVendedorApoio: the rows
//   readjusted and saved in one transaction), against the same upserts bare in one pipelined
//   transaction.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_clipp").
//     scripts/pg-local run build/bench/crm/crm_clipp_bench

#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/InstrucaoNua.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "../common/SQLParametrizadoNua.h"
#include "GeradorAnoDistribuidor.h"
#include "ListagemContraPiso.h"
#include "core/data/FiltrosConsulta.h"
#include "crm/FormCliPP.h"
#include "crm/FormMetaVendedorApoio.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/ui/Edit.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <initializer_list>
#include <vector>

namespace {

constexpr int ClienteGravacao = 40002; // a client with a locality and no special plan
constexpr int PlanosGravados = 40;

void Executa(PGconn *conn, const QByteArray &sql)
{
    PQclear(ExecutaComandoNua(conn, sql));
}

PGconn *Ano()
{
    static PGconn *conn = [] {
        TTamanhoAnoDistribuidor tamanho;
        tamanho.Notas = 5000;
        tamanho.ContasPagar = 500;
        tamanho.NotasCompra = 500;
        const QByteArray banco = NomeBancoBench("orvalek_bench_clipp");
        PGconn *c = CriaBancoAnoDistribuidor(banco, tamanho);
        for (const char *sql : {
                 "insert into lpclp (lpclplpcod, lpclpclpcod) select 1, g from "
                 "generate_series(1, 10) g on conflict do nothing",
                 "insert into plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, "
                 "plpgcol, plpgtipo, plpgpercfin, plpgdisp) select 100 + g, 'PLANO ' || g, "
                 "'30', 1, 30, 1 + g % 10, 'P', 1, 'S' from generate_series(1, 40) g",
                 "insert into ra (racod, rades) select g, 'RAMO ' || g from generate_series(1, 5) "
                 "g on conflict do nothing",
                 "update cli set cliracod = 1 + cliparcod % 5, cliducomp = current_date - "
                 "cliparcod % 200, clilim = 1000 + cliparcod % 700",
                 "insert into clipp (clippcliparcod, clippppcod, clippclpcod, clipppercfin, "
                 "clippdesc, clippprorrog, clipptipo, clippparc, clipp_pp_pz_medio) select "
                 "cliparcod, 100 + k, 1 + k, 0, k, 0, '1', '30;60;90', 60 from cli cross join "
                 "generate_series(1, 3) k where cliparcod % 4 = 1 and cliloccod is not null",
                 "insert into par (parcod, pardes, parmuncod, parsit) select 33000 + g, "
                 "'APOIO ' || g, 3550308, 'A' from generate_series(1, 2000) g",
                 "insert into rca (rcaparcod, rcacrcod, rcasupparcod) select 33000 + g, 1, 30001 "
                 "from generate_series(1, 2000) g",
                 "insert into meta_vendedor_apoio (mva_rcaparcod, mva_valor_ativo, "
                 "mva_valor_passivo, mva_mix_ativo, mva_mix_passivo, mva_bonus_valor_ativo, "
                 "mva_bonus_valor_passivo, mva_bonus_mix_ativo, mva_bonus_mix_passivo) select "
                 "rcaparcod, 1000 + rcaparcod % 300, 500, 10, 5, 50, 25, 10, 5 from rca",
                 "vacuum analyze",
             })
            Executa(c, sql);
        PQfinish(c);
        AbreConexaoBench(banco);
        return ConectaNua("dbname=" + banco);
    }();
    return conn;
}

QByteArray N(int n)
{
    return QByteArray::number(n);
}

// The plans of the client written bare: the same inserts and the read of his plans with their
// names, in one pipelined transaction.
std::vector<TInstrucaoNua> PlanosNus()
{
    std::vector<TInstrucaoNua> s;
    s.push_back({"begin", {}});
    for (int i = 1; i <= PlanosGravados; ++i)
        s.push_back({"insert into clipp (clippcliparcod, clippppcod, clippclpcod, clipppercfin, "
                     "clippdesc, clippprorrog, clipptipo, clippparc, clipp_pp_pz_medio) values "
                     "($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                     {N(ClienteGravacao), N(100 + i), N(1 + i % 10), "0", "0", "0", "1", "30;60;90",
                      "60"}});
    s.push_back({"commit", {}});
    s.push_back({"select clipp.*, ppdes, clpdes, clpqtdedias from clipp join pp on ppcod = "
                 "clippppcod join clp on clpcod = clippclpcod where clippcliparcod = $1",
                 {N(ClienteGravacao)}});
    return s;
}

void BM_GravarPlanosCliente(benchmark::State &state)
{
    PGconn *conn = Ano();
    TFormCliPP tela;
    const auto apaga = [conn] {
        Executa(conn, "delete from clipp where clippcliparcod = " + N(ClienteGravacao));
    };
    // The 40 plans typed into the cache, untimed.
    const auto digita = [&] {
        apaga();
        tela.EscolheCliente(ClienteGravacao);
        tela.tbAlterarClick(nullptr);
        for (int i = 1; i <= PlanosGravados; ++i) {
            tela.EditPPCod->SetText(QString::number(100 + i));
            tela.EditCLPCod->SetText(QString::number(1 + i % 10));
            tela.EditParc->SetText(QStringLiteral("90;30;60"));
            tela.GravaPlano();
        }
        if (tela.QueryCliPP->RecordCount() != PlanosGravados)
            state.SkipWithError("the plans were not all taken into the cache");
    };
    const std::vector<TInstrucaoNua> nuas = PlanosNus();
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                tela.tbGravarClick(nullptr);
                // Every row as the grid shows it, its names included.
                TQuery *q = tela.QueryCliPP;
                for (q->First(); !q->Eof(); q->Next())
                    for (const char *campo : {"CliPPPPDes", "CliPPCLPDes", "CliPPCLPQtdeDias"})
                        benchmark::DoNotOptimize(
                            q->FieldByName(QLatin1String(campo)).AsString().size());
            },
            [&] {
                EnviaEmPipelineNua(conn, nuas);
                RecebePipelineNua(conn, nuas.size(), true, [](size_t, const PGresult *r) {
                    benchmark::DoNotOptimize(LeTodasCelulas(r));
                });
            },
            digita, apaga);
    rodadas.Registra(state);
    if (tela.EmEdicao() || tela.QueryCliPP->RecordCount() != PlanosGravados)
        state.SkipWithError("the screen did not save the plans");
    state.counters["planos"] = PlanosGravados;
}
BENCHMARK(BM_GravarPlanosCliente)->Unit(benchmark::kMillisecond)->Iterations(21)->UseManualTime();

void BM_SelecionarClientesPP(benchmark::State &state)
{
    PGconn *conn = Ano();
    TFormCliPP tela;
    TSQLParametrizado sql;
    TFormCliPP::MontaSQLClientes(TFiltrosCliPP(), sql);
    const TInstrucaoNua nua = InstrucaoNua(sql);
    // The first client's plans, as the screen shows them.
    PGresult *primeiro = ExecutaComandoNua(conn, nua.first, nua.second);
    const TInstrucaoNua planos{
        "select clpdes,ppdes,clpqtdedias,Clipptipo,clippparc,clipppercfin,clippdesc,clippprorrog "
        "from clipp join clp on clpcod = clippclpcod join pp on ppcod = clippppcod where "
        "clippcliparcod=$1 order by ppdes",
        {QByteArray(PQgetvalue(primeiro, 0, 0))}};
    PQclear(primeiro);
    int linhas = 0;
    int linhasPlanos = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { tela.btSelecionarClick(nullptr); },
            [&] {
                benchmark::DoNotOptimize(LeNua(conn, nua, linhas));
                benchmark::DoNotOptimize(LeNua(conn, planos, linhasPlanos));
            });
    rodadas.Registra(state);
    if (tela.QCli->RecordCount() != linhas || tela.QPP->RecordCount() != linhasPlanos)
        state.SkipWithError("the screen and the bare statement read different rows");
    state.counters["clientes"] = linhas;
}
BENCHMARK(BM_SelecionarClientesPP)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

// The same upserts F10 sends, one per representative, in one bare pipelined transaction.
std::vector<TInstrucaoNua> ReajusteNu(TQuery *linhas)
{
    std::vector<TInstrucaoNua> r;
    r.push_back({"begin", {}});
    const QByteArray sql =
        "insert into meta_vendedor_apoio (mva_rcaparcod, mva_valor_ativo, mva_valor_passivo, "
        "mva_mix_ativo, mva_mix_passivo, mva_bonus_valor_ativo, mva_bonus_valor_passivo, "
        "mva_bonus_mix_ativo, mva_bonus_mix_passivo) values ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
        "on conflict (mva_rcaparcod) do update set mva_valor_ativo = excluded.mva_valor_ativo, "
        "mva_valor_passivo = excluded.mva_valor_passivo, mva_mix_ativo = excluded.mva_mix_ativo, "
        "mva_mix_passivo = excluded.mva_mix_passivo, mva_bonus_valor_ativo = "
        "excluded.mva_bonus_valor_ativo, mva_bonus_valor_passivo = "
        "excluded.mva_bonus_valor_passivo, mva_bonus_mix_ativo = excluded.mva_bonus_mix_ativo, "
        "mva_bonus_mix_passivo = excluded.mva_bonus_mix_passivo";
    const auto v = [linhas](const char *campo) {
        return QByteArray::number(linhas->FieldByName(QLatin1String(campo)).AsFloat(), 'f', 2);
    };
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        r.push_back(
            {sql,
             {N(linhas->FieldByName(QStringLiteral("rcaparcod")).AsInteger()),
              QByteArray::number(
                  RoundTo(linhas->FieldByName(QStringLiteral("mva_valor_ativo")).AsFloat() * 1.1,
                          -2),
                  'f', 2),
              v("mva_valor_passivo"),
              N(linhas->FieldByName(QStringLiteral("mva_mix_ativo")).AsInteger()),
              N(linhas->FieldByName(QStringLiteral("mva_mix_passivo")).AsInteger()),
              v("mva_bonus_valor_ativo"), v("mva_bonus_valor_passivo"), v("mva_bonus_mix_ativo"),
              v("mva_bonus_mix_passivo")}});
    r.push_back({"commit", {}});
    return r;
}

void BM_ReajusteMetaVendedorApoio(benchmark::State &state)
{
    PGconn *conn = Ano();
    TFormMetaVendedorApoio tela;
    tela.Seleciona();
    state.counters["linhas"] = double(tela.QMCLI->RecordCount());
    TRodadasAlternadas rodadas("tela", "piso");
    std::vector<TInstrucaoNua> nuas;
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { tela.AplicaReajuste(10); }, [&] { PipelineNua(conn, nuas); }, [] {},
            [&] { nuas = ReajusteNu(tela.QMCLI); });
    rodadas.Registra(state);
}
BENCHMARK(BM_ReajusteMetaVendedorApoio)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->UseManualTime();

} // namespace
