// One type-ahead key in the receivable titles' search (TFormCRecebBusca, built offscreen and
// never shown) over 500,000 live instalments of 100,000 titles of 2,000 parties, alternated round
// by round in one run with the statement the key opens, with the same bound values, through bare
// libpq; every cell of the 200 rows read on both sides. The key
// is typed in "Razão" with no date filter ("Qualquer Data"): the pattern "%A%" matches most
// names, the worst case of a first letter.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_busca_titulo" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_busca_titulo_bench

#include "../common/CelulasQuery.h"
#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/SQLListagem.h"
#include "finance/receivables/FormCRecebBusca.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

PGconn *Conexao = nullptr;

void Prepara()
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_busca_titulo");
    Conexao = CriaBancoBench(banco);
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA') on conflict do nothing",
             "insert into par (parcod, pardes, parfan) select 1000 + g, 'PARCEIRO ' || chr(65 + "
             "g % 26) || ' ' || g, 'FANTASIA ' || g from generate_series(1, 2000) g",
             "insert into emp (empparcod) values (1)",
             "insert into conf (confempparcod) values (1)",
             "insert into tc (tccod, tcdes) values (1, 'BOLETO')",
             "create sequence if not exists seq_cpr1",
             "insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdevparcod, "
             "cprdocnum, cprdocserie, cprdemi, cprdlan, cprvt) select 1, g, 'CRC', 'MA', 1001 + g "
             "% 2000, 1001 + g % 2000, g, '1', date '2024-01-01' + g % 700, date '2024-01-01' + g "
             "% "
             "700, 500 from generate_series(1, 100000) g",
             "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgtccod, "
             "cprpgsta, cprpgdvenc, cprpgparc, cprpgnn) select 1, t, p, 100, 1, 'E', date "
             "'2024-02-01' + t % 700, p || ' / 5', 'NN' || t || p from generate_series(1, "
             "100000) t, generate_series(1, 5) p",
             "vacuum analyze",
         })
        ExecutaBench(Conexao, sql);
    Conexao = ConexaoFrescaNoLugar(Conexao); // the floor reads on a fresh backend
    AbreConexaoBench(banco);
}

// The key typed on the screen against the statement it opens, with the same bound values,
// through bare libpq; alternated round by round.
void BM_TeclaNaBusca_TelaContraSQLPuro(benchmark::State &state)
{
    ColunaBuscaAtual = 0;
    TFormCRecebBusca tela;
    tela.CheckQData->SetChecked(true);
    tela.Selecionar();
    tela.DBGridB->SetSelectedIndex(5); // "Razão"
    tela.DBGridBColEnter(tela.DBGridB);
    const auto tecla = [&tela] {
        tela.DefineTextoBusca(QString());
        QChar a = QLatin1Char('a');
        tela.DBGridBKeyPress(tela.DBGridB, a);
    };
    tecla();
    if (tela.QueryLoc->Params()[0].AsString() != QStringLiteral("%A%")) {
        state.SkipWithError("a busca não digitou o padrão esperado");
        return;
    }
    // The statement the key opened, with its values as text.
    const TParsedSql sql = ParseSqlParams(tela.QueryLoc->SQL().Text());
    QList<QByteArray> valores;
    for (const QString &nome : sql.Names)
        valores << tela.QueryLoc->ParamByName(nome).AsString().toUtf8();
    int linhasTela = 0;
    int linhasNuas = 0;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                tecla();
                benchmark::DoNotOptimize(LeCelulasQuery(tela.QueryLoc));
                linhasTela = tela.QueryLoc->RecordCount();
            },
            [&] {
                PGresult *r = ExecutaComandoNua(Conexao, sql.Text, valores);
                linhasNuas = PQntuples(r);
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                PQclear(r);
            });
        if (linhasTela != 200 || linhasNuas != 200)
            state.SkipWithError("as 200 linhas da busca não vieram dos dois lados");
    }
    rodadas.Registra(state);
    state.counters["linhas"] = linhasTela;
}
BENCHMARK(BM_TeclaNaBusca_TelaContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<void (*)(), QApplication>(argc, argv, Prepara);
}
