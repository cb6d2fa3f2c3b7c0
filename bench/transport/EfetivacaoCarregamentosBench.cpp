// The effectivation screen's list of loadings over 2,000 loadings of 20 invoices each (40,000
// invoices, each with a title of two instalments), through the data layer (every row fetched and
// every value read) against the same statement through bare libpq, the two sides alternated
// round by round. The database "orvalek_bench_efetivacao" is dropped and rebuilt from the
// compiled schema.
//     scripts/pg-local run build/bench/transport/transport_efetivacao_bench

#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "../common/SelecaoNua.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "transport/effectivation/SelecaoEfetivacao.h"

#include <QRegularExpression>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

// The figure is repeated as a literal in the car insert below and checked against both sides after
// each round, so changing it here alone makes the benchmark skip with an error.
constexpr int Carregamentos = 2000;

// Doubles as the mark that the database is already built: Prepara returns at once when it is set.
PGconn *ConexaoNua = nullptr;

void Prepara()
{
    if (ConexaoNua)
        return;
    const QByteArray banco = NomeBancoBench("orvalek_bench_efetivacao");
    ConexaoNua = CriaBancoBench(banco);
    // Parents come before the rows that carry their codes. The integer division (g - 1) / 20 + 1
    // puts invoices 1 to 20 on loading 1 and 39,981 to 40,000 on loading 2,000. Only the second
    // instalment of titles divisible by 3 gets 'A': title 3 has 'E' then 'A', title 4 has 'E'
    // twice. The closing analyze gives the planner statistics before anything is timed.
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA'), (2, 'CLIENTE')",
             "insert into emp (empparcod) values (1)",
             "insert into cli (cliparcod) values (2)",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (1, 'VENDA', "
             "'S', 'VE')",
             "insert into car (carcod, carempparcod, carsta, carobs) select g, 1, 'AT', "
             "'CARREGAMENTO ' || g from generate_series(1, 2000) g",
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfopnfcod, nfsta, nfvl, "
             "nfcarcod) select g, 1, 2, g, 1, 'FT', 100, (g - 1) / 20 + 1 from "
             "generate_series(1, 40000) g",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, cprnfcod) select 1, g, "
             "'CRC', 2, g from generate_series(1, 40000) g",
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta) "
             "select 1, g, p, 50, case when p = 2 and g % 3 = 0 then 'A' else 'E' end from "
             "generate_series(1, 40000) g, generate_series(1, 2) p",
             "analyze",
         })
        ExecutaBench(ConexaoNua, sql);
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
}

void BM_CarregamentosAlternado(benchmark::State &state)
{
    // The bare side passes the same 2 as text in its value list, so a change of filter has to be
    // made in both places.
    TFiltroCarregamentosEfetivacao filtro;
    filtro.Situacao = 2;
    const QString sql = SqlCarregamentosEfetivacao();
    QString nuaTexto = sql;
    // Only a colon followed by a digit is rewritten, so a cast such as ::text stays as it is.
    // Names must have a single digit, :0 to :3.
    nuaTexto.replace(QRegularExpression(QStringLiteral(":(\\d)")), QStringLiteral("$\\1"));
    // libpq counts parameters from $1, so each number goes up by one. Going down from 3 matters:
    // going up, $0 would become $1, then $2, and all four would end as $4.
    for (int i = 3; i >= 0; --i)
        nuaTexto.replace(QStringLiteral("$") + QString::number(i),
                         QStringLiteral("$") + QString::number(i + 1));
    const QByteArray nuaSql = nuaTexto.toUtf8();
    TSelecaoNua nua;
    TRodadasAlternadas rodadas("dados", "nua");
    int linhas = 0;
    qint64 caracteres = 0;
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                // The query is created, opened and destroyed within the round, so its whole life
                // counts as the data layer's work.
                const std::unique_ptr<TQuery> q =
                    AbreConsultaSQL(sql, ParametrosCarregamentosEfetivacao(filtro));
                linhas = 0;
                caracteres = 0;
                for (q->First(); !q->Eof(); q->Next()) {
                    ++linhas;
                    for (int c = 0; c < q->FieldCount(); ++c)
                        caracteres += q->Fields(c).AsString().size();
                }
            },
            [&] {
                nua.Executa(ConexaoNua, nuaSql.constData(), {"0", "0", "0", "2"});
            });
        // Checked outside the two sides' work; timings are comparable only when both read the full
        // list.
        if (linhas != Carregamentos || nua.Linhas != Carregamentos)
            state.SkipWithError("as duas seleções não leram os 2.000 carregamentos");
    }
    state.counters["linhas"] = linhas;
    rodadas.Registra(state);
}
BENCHMARK(BM_CarregamentosAlternado)
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return ExecutaBenchmarks(argc, argv, Prepara);
}
