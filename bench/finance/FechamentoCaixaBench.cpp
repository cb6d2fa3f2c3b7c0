// The cash closing (TFormFechCX::Fechar, what "&Fechar" runs once its questions are answered:
// the register's lock, the start day and the unreconciled movements read again under it, and the
// rows of every day) closing 365 days of one register with 100,000 movements, side by side in one
// run with the bare set-based insert of the same rows (the same statement without lock or
// checks). Each round first deletes what the previous one wrote (not timed).
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_fechamento_caixa" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build-rel/bench/finance/finance_fechamento_caixa_bench

#include "../common/ExecutaBenchmarks.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/FormFechCX.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

constexpr int Movimentos = 100000;
constexpr int Caixa = 1;
const QDate Inicio(2025, 1, 1); // the last closed day
const QDate Fim = Inicio.addDays(365);

PGconn *Conexao = nullptr;

void Prepara()
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_fechamento_caixa");
    Conexao = CriaBancoBench(banco);
    ExecutaBench(Conexao, "insert into par (parcod, pardes) values (1, 'EMPRESA')");
    ExecutaBench(Conexao, "insert into emp (empparcod) values (1)");
    ExecutaBench(Conexao, "insert into conf (confempparcod) values (1)");
    ExecutaBench(Conexao, "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (1, "
                          "'MANUAL', 'MN')");
    ExecutaBench(Conexao, "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) select g, 1, "
                          "'CAIXA ' || g, 'A', 'CAIXA' from generate_series(1, 3) g");
    // One register's year (every day, 5 % reversed, all reconciled) among two others.
    ExecutaBench(Conexao,
                 QByteArray("insert into cxmv (cxmvempparcod, cxmvtcxmvcod, cxmvsta, cxmvtipo, "
                            "cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, cxmvcheckdt) select 1, 1, "
                            "case when g % 19 = 7 then 'X' else 'B' end, case when g % 5 < 2 "
                            "then 'D' else 'C' end, 1 + g % 3, date '2025-01-02' + (g % 365), "
                            "date '2025-01-02' + (g % 365), round((1 + g % 997)::numeric / 7, "
                            "2), now() from generate_series(1, ") +
                     QByteArray::number(Movimentos * 3) + ") g");
    ExecutaBench(Conexao, "insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfsaldo) "
                          "values (1, 1, '2025-01-01', 1000)");
    ExecutaBench(Conexao, "vacuum analyze");
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
}

void Reabre(benchmark::State &state)
{
    state.PauseTiming();
    ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = :0 and cxfdfech > :1"),
               VarArrayOf({Variant(Caixa), Variant(Inicio)}));
    state.ResumeTiming();
}

QString Ultimo()
{
    return RetornaValorSQL(QStringLiteral("select max(cxfdfech) || ' ' || count(*) || ' ' || "
                                          "sum(cxfsaldo) from cxf where cxfcxcod = 1"))
        .AsString();
}

QString UltimoFechar;

void BM_GeraFechamentos(benchmark::State &state)
{
    int linhas = 0;
    const int dono = 0;
    for (auto _ : state) {
        Reabre(state);
        linhas = TFormFechCX::Fechar(&dono, 1, Caixa, 1, Fim);
    }
    if (linhas != 365)
        state.SkipWithError("um dia por linha");
    UltimoFechar = Ultimo();
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_GeraFechamentos)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();

void BM_InsercaoNua(benchmark::State &state)
{
    TQuery q(&dbvux());
    q.SQL().SetText(TFormFechCX::SQLGravaFechamentos());
    int linhas = 0;
    for (auto _ : state) {
        Reabre(state);
        q.ParamByName(QStringLiteral("empresa")).SetAsInteger(1);
        q.ParamByName(QStringLiteral("caixa")).SetAsInteger(Caixa);
        q.ParamByName(QStringLiteral("inicio")).SetAsDate(Inicio);
        q.ParamByName(QStringLiteral("fim")).SetAsDate(Fim);
        q.ParamByName(QStringLiteral("usuario")).SetAsInteger(1);
        q.Open();
        linhas = q.Fields(0).AsInteger();
        q.Close();
    }
    if (linhas != 365 || (!UltimoFechar.isEmpty() && Ultimo() != UltimoFechar))
        state.SkipWithError("o fechamento e a inserção nua diferem");
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_InsercaoNua)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<void (*)(), QApplication>(argc, argv, Prepara);
}
