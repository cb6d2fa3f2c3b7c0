// One type-ahead key in the receivable titles' search (TFormCRecebBusca, built offscreen and
// never shown) over 500,000 live instalments of 100,000 titles of 2,000 parties, side by side in
// one run with the bare select of the same rows: the same joins, the same pattern on the name
// column, the same order and limit of 200, through the data layer (every row fetched). The key
// is typed in "Razão" with no date filter ("Qualquer Data"): the pattern "%A%" matches most
// names, the worst case of a first letter.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_busca_titulo" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_busca_titulo_bench

#include "../common/ConexaoBench.h"
#include "../common/ExecutaBenchmarks.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/SQLListagem.h"
#include "finance/receivables/FormCRecebBusca.h"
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
    AbreConexaoBench(banco);
}

int LinhasTela = 0;

void BM_TeclaNaBusca(benchmark::State &state)
{
    ColunaBuscaAtual = 0;
    TFormCRecebBusca tela;
    tela.CheckQData->SetChecked(true);
    tela.Selecionar();
    tela.DBGridB->SetSelectedIndex(5); // "Razão"
    tela.DBGridBColEnter(tela.DBGridB);
    for (auto _ : state) {
        tela.DefineTextoBusca(QString());
        QChar tecla = QLatin1Char('a');
        tela.DBGridBKeyPress(tela.DBGridB, tecla);
        LinhasTela = tela.QueryLoc->RecordCount();
    }
    if (tela.QueryLoc->Params()[0].AsString() != QStringLiteral("%A%") || LinhasTela != 200)
        state.SkipWithError("a busca não digitou o padrão esperado");
    state.counters["linhas"] = LinhasTela;
}
BENCHMARK(BM_TeclaNaBusca)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();

void BM_SelecaoNua(benchmark::State &state)
{
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral(
        "select cprcod, cprempparcod, cprdocnum, cprpgparc, pardes, cprpgv, cprpgdvenc from cpr "
        "join par on parcod = cprparcod join cprpg on cprpgcprcod = cprcod and "
        "cprpgcprempparcod = cprempparcod where cprtipo in ('CRC','CRO','CRV') and cprpgsta <> "
        "'X' and upper(cast(pardes as varchar(254))) like :0 order by pardes limit 200"));
    int linhas = 0;
    for (auto _ : state) {
        q.Params()[0].SetAsString(QStringLiteral("%A%"));
        q.Open();
        linhas = q.RecordCount();
        q.Close();
    }
    if (LinhasTela && linhas != LinhasTela)
        state.SkipWithError("a busca e a seleção nua diferem no número de linhas");
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_SelecaoNua)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<void (*)(), QApplication>(argc, argv, Prepara);
}
