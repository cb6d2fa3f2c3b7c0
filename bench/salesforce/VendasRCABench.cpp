// The sales force's two bulk screens on a distributor's year (GeraAnoDistribuidor), each side
// alternating round by round (medians):
// - the move of sales between representatives: a month's invoiced sales orders of company 1
//   (one order per sale invoice of the company, added here) selected by MontaSQLSelecaoVendasRCA
//   into a TQuery with every cell read, against the same statement with the same values through
//   bare libpq, every cell read;
// - the product restrictions: 2,000 products marked for two representatives and saved by
//   GravaRestricoesRCAPro, against the statements of the restrictions screen sent bare through
//   libpq in one pipeline and transaction (the representatives locked in code order, then for
//   each representative a delete of every changed row and an insert of every marked one, one
//   statement a row). Both sides rewrite the same 4,000 rows each round.
//     ORVALEK_BENCH_NOTAS=10000 scripts/pg-local run
//     build/bench/salesforce/salesforce_vendasrca_bench

#include "../common/CelulasQuery.h"
#include "../common/ComandoNuaBench.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "../common/SelecaoNua.h"
#include "GeradorAnoDistribuidor.h"
#include "ListagemContraPiso.h"
#include "core/data/Conexao.h"
#include "core/data/FiltrosConsulta.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TQuery.h"
#include "salesforce/RCAPro.h"
#include "salesforce/VendasRCA.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QStringList>

namespace {

// The year with its sale invoices of company 1 billing orders of their own, once per program.
// They are added through a connection of their own: a backend that has run a bulk insert and a
// vacuum plans the month's selection several times faster afterwards (its allocator keeps the
// memory it once needed), so the floor's connection must start as fresh as the program's.
TAnoBench &AnoComPedidos()
{
    static bool feito = false;
    TAnoBench &ano = AnoBench();
    if (!feito) {
        feito = true;
        PGconn *carga = ConectaNuaAno();
        PQclear(ExecutaComandoNua(
            carga,
            "insert into pv (pvempparcod, pvcod, pvnumped, pvopnfcod, pvsta, pvparcod, "
            "pvcliparcod, pvcadhorario, pvvltotal) select nfempparcod, nfcod, nfcod, nfopnfcod, "
            "'FT', nfrcaparcod, nfparcod, nfdtemi + time '09:00', nfvl from nf where nfempparcod "
            "= 1 and nfserie = '1' and nfpvcod is null on conflict do nothing",
            {}));
        PQclear(ExecutaComandoNua(carga,
                                  "update nf set nfpvcod = nfcod where nfempparcod = 1 and "
                                  "nfserie = '1' and nfpvcod is null",
                                  {}));
        PQclear(ExecutaComandoNua(carga, "vacuum analyze pv", {}));
        PQclear(ExecutaComandoNua(carga, "vacuum analyze nf", {}));
        PQfinish(carga);
    }
    return ano;
}

void BM_SelecaoVendasDoMes(benchmark::State &state)
{
    TAnoBench &ano = AnoComPedidos();
    TFiltroVendasRCA filtro;
    filtro.Empresa = 1;
    filtro.Inicio = ano.Ate.addDays(-30);
    filtro.Fim = ano.Ate;
    TSQLParametrizado sql;
    MontaSQLSelecaoVendasRCA(filtro, sql);
    TQuery q(&dbvux());
    q.SQL().SetText(sql.Texto());
    // The bare side: the same statement with the same values as text.
    const TParsedSql texto = ParseSqlParams(sql.Texto());
    QList<QByteArray> valores;
    for (const QString &nome : texto.Names)
        for (const auto &[n, v] : sql.Parametros)
            if (n.compare(nome, Qt::CaseInsensitive) == 0)
                valores << (v.IsDateKind() ? v.AsDate().toString(Qt::ISODate).toUtf8()
                                           : v.AsString().toUtf8());
    std::vector<const char *> ponteiros;
    for (const QByteArray &v : valores)
        ponteiros.push_back(v.constData());
    const QByteArray textoNu = texto.Text;
    TSelecaoNua nua;
    int linhas = 0;
    // Each connection plans and runs the statement once before the rounds.
    q.Close();
    sql.AtribuiParametros(q);
    q.Open();
    nua.Executa(ano.Conn, textoNu.constData(), ponteiros);
    TRodadasAlternadas rodadas("tela", "nua");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                q.Close();
                sql.AtribuiParametros(q);
                q.Open();
                benchmark::DoNotOptimize(LeCelulasQuery(&q));
                linhas = q.RecordCount();
            },
            [&] {
                nua.Executa(ano.Conn, textoNu.constData(), ponteiros);
                benchmark::DoNotOptimize(nua.Caracteres);
            });
    }
    if (linhas != nua.Linhas)
        state.SkipWithError("the two sides read different rows");
    state.counters["linhas"] = linhas;
    rodadas.Registra(state);
}
BENCHMARK(BM_SelecaoVendasDoMes)->Unit(benchmark::kMillisecond)->Iterations(41)->UseManualTime();

void BM_GravaRestricoes(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    constexpr int produtos = 2000;
    const QList<int> representantes = {PrimeiroRepresentante, PrimeiroRepresentante + 1};
    QList<TLinhaRCAPro> linhas;
    for (int p = 1; p <= produtos; ++p)
        linhas << TLinhaRCAPro{p, true};
    const auto piso = [&] {
        const QByteArray lista = "{" + QByteArray::number(representantes[0]) + "," +
                                 QByteArray::number(representantes[1]) + "}";
        std::vector<TInstrucaoNua> instrucoes = {
            {"begin", {}},
            {"select rcaparcod from rca where rcaparcod = any(cast($1 as integer[])) order by "
             "rcaparcod for update",
             {lista}}};
        for (int rca : representantes) {
            const QByteArray r = QByteArray::number(rca);
            for (const TLinhaRCAPro &l : linhas)
                instrucoes.push_back({"delete from rcapro where rcaprorcaparcod = $1 and "
                                      "rcaproprocod = $2",
                                      {r, QByteArray::number(l.Produto)}});
            for (const TLinhaRCAPro &l : linhas)
                instrucoes.push_back(
                    {"insert into rcapro (rcaprousuparcod, rcaprohorario, "
                     "rcaprorcaparcod, rcaproprocod) values ($1, $2, $3, $4)",
                     {"10", "2026-01-01 10:00:00", r, QByteArray::number(l.Produto)}});
        }
        instrucoes.push_back({"commit", {}});
        PipelineNua(ano.Conn, instrucoes);
    };
    TRodadasAlternadas rodadas("tela", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] { benchmark::DoNotOptimize(GravaRestricoesRCAPro(representantes, linhas, 10)); },
            piso);
    state.counters["linhas"] = double(produtos) * representantes.size();
    rodadas.Registra(state);
}
BENCHMARK(BM_GravaRestricoes)->Unit(benchmark::kMillisecond)->Iterations(41)->UseManualTime();

} // namespace
