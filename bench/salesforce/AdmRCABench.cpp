// The bulk administration of representatives on a distributor's year (GeraAnoDistribuidor, 300
// representatives): four settings (sales force, routing, bonus and exchange in the debit/credit,
// debit/credit with its start date) applied to all 300 marked ones by AplicaAlteracoesRCA,
// against the same statements (the rows locked in code order, then one update per setting) sent
// bare through libpq in one pipeline and transaction. Each round flips the values, so both sides
// write every row; the sides alternate round by round (medians).
//     ORVALEK_BENCH_NOTAS=2000 scripts/pg-local run build/bench/salesforce/salesforce_admrca_bench

#include "../common/ComandoNuaBench.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorAnoDistribuidor.h"
#include "ListagemContraPiso.h"
#include "salesforce/AdmRCA.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QStringList>

namespace {

void BM_AplicaQuatroAjustes(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    QList<int> representantes;
    QStringList textos;
    for (int i = 0; i < 300; ++i) {
        representantes << PrimeiroRepresentante + i;
        textos << QString::number(PrimeiroRepresentante + i);
    }
    const QByteArray lista = (QLatin1Char('{') + textos.join(u',') + QLatin1Char('}')).toUtf8();
    const QDateTime inicio(QDate(2026, 1, 1), QTime(0, 0));
    const auto piso = [&](const QByteArray &sn) {
        const QByteArray onde = " where rcaparcod = any(cast($2 as integer[]))";
        std::vector<TInstrucaoNua> instrucoes = {
            {"begin", {}},
            {"select rcaparcod from rca where rcaparcod = any(cast($1 as integer[])) order by "
             "rcaparcod for update",
             {lista}}};
        for (const char *coluna : {"rcaav", "rca_usa_roterizacao", "rca_usa_bonif_troca_dc"})
            instrucoes.push_back(
                {"update rca set " + QByteArray(coluna) + " = $1" + onde, {sn, lista}});
        instrucoes.push_back({"update rca set rcausadebcred = $1" + onde, {"S", lista}});
        instrucoes.push_back(
            {"update rca set rca_d_debcred = $1" + onde, {"2026-01-01 00:00:00", lista}});
        instrucoes.push_back({"commit", {}});
        PipelineNua(ano.Conn, instrucoes);
    };
    TRodadasAlternadas rodadas("tela", "nua");
    int vez = 0;
    for (auto _ : state) {
        // Both sides write the same values in a round; the next round the other ones.
        const bool sim = ++vez % 2 == 0;
        TAlteracaoAdmRCA a;
        a.UsaForcaVendas = a.UsaRoterizacao = a.UsaBonifTroca = sim ? oarSim : oarNao;
        a.UsaDebCred = oarSim;
        a.DataDebCred = inicio;
        rodadas.Rodada(
            state, [&] { benchmark::DoNotOptimize(AplicaAlteracoesRCA(representantes, a)); },
            [&] { piso(sim ? "S" : "N"); });
    }
    rodadas.Registra(state);
}
BENCHMARK(BM_AplicaQuatroAjustes)->Unit(benchmark::kMillisecond)->Iterations(41)->UseManualTime();

} // namespace
