// "&Selecionar" of the cash statement (TFrmExtrMovCx::Selecionar: the movements with their daily
// opening balances and running sums, the four summaries, the OFX check) for one register and one
// month, over 2,000,000 movements of 20 registers (two years, 5 % reversed), side by side in one
// run with the bare statements it stands for: that month's movements of the register and one
// indexed balance sum before the month, both through the data layer (every row fetched), 12
// rounds each: the data layer prepares each statement once per connection, so the later rounds
// show what a user pressing "&Selecionar" again meets. BM_ExtratoAlternado then times both sides
// round by round, alternated, and reports the rounds' ratios.
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_extrato_caixa" is dropped and rebuilt from the compiled schema. The screen is
// built offscreen and never shown. With ORVALEK_BENCH_REUSAR set, a database of that name that
// already holds the 2,000,000 movements is kept (for profiling the same data again).
//     scripts/pg-local run build/bench/finance/finance_extrato_caixa_bench

#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/cash/FrmExtrMovCx.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int Movimentos = 2000000;
const QDate Inicio(2025, 6, 1);
const QDate Fim(2025, 6, 30);

PGconn *Conexao = nullptr;
int LinhasMes = 0;

// The database left by an earlier run, when asked for and complete; else null.
PGconn *BancoExtratoExistente(const QByteArray &banco)
{
    if (qEnvironmentVariableIsEmpty("ORVALEK_BENCH_REUSAR"))
        return nullptr;
    PGconn *conn = ConectaNua(("dbname=" + banco).constData());
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult *r = PQexec(conn, "select count(*) from cxmv");
        const bool completo = PQresultStatus(r) == PGRES_TUPLES_OK &&
                              QByteArray(PQgetvalue(r, 0, 0)).toInt() == Movimentos;
        PQclear(r);
        if (completo)
            return conn;
    }
    PQfinish(conn);
    return nullptr;
}

void GeraBancoExtrato(const QByteArray &banco)
{
    Conexao = CriaBancoBench(banco);
    ExecutaBench(Conexao, "insert into par (parcod, pardes) values (1, 'EMPRESA')");
    ExecutaBench(Conexao, "insert into emp (empparcod) values (1)");
    ExecutaBench(Conexao, "insert into conf (confempparcod) values (1)");
    ExecutaBench(Conexao, "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (1, "
                          "'MANUAL', 'MN')");
    ExecutaBench(Conexao, "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) select g, 1, "
                          "'CAIXA ' || g, 'A', 'CAIXA' from generate_series(1, 20) g");
    ExecutaBench(Conexao,
                 QByteArray("insert into cxmv (cxmvempparcod, cxmvtcxmvcod, cxmvsta, cxmvtipo, "
                            "cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv) select 1, 1, case when g "
                            "% 19 = 7 then 'X' else 'B' end, case when g % 3 = 0 then 'D' else "
                            "'C' end, 1 + (g / 730) % 20, date '2024-01-01' + (g % 730), date "
                            "'2024-01-01' + (g % 730), round((1 + g % 997)::numeric / 7, 2) from "
                            "generate_series(1, ") +
                     QByteArray::number(Movimentos) + ") g");
    ExecutaBench(Conexao, "vacuum analyze");
}

void Prepara()
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_extrato_caixa");
    Conexao = BancoExtratoExistente(banco);
    if (!Conexao)
        GeraBancoExtrato(banco);
    PQfinish(Conexao); // both sides read through the program's connection, opened fresh
    Conexao = nullptr;
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
}

void BM_SelecionarExtrato(benchmark::State &state)
{
    TFrmExtrMovCx tela;
    tela.Dti->SetDate(Inicio);
    tela.Dtf->SetDate(Fim);
    tela.EditCxCod->SetText(QStringLiteral("5"));
    for (auto _ : state) {
        tela.Selecionar();
        LinhasMes = tela.QCxmv->RecordCount();
        if (LinhasMes == 0)
            state.SkipWithError("o extrato não trouxe movimentos");
    }
    state.counters["linhas"] = LinhasMes;
}
BENCHMARK(BM_SelecionarExtrato)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();

// The bare statements: the register's movements of the month ("select *", value date, not
// reversed, ordered) and one indexed balance sum before the month, every row fetched.
struct TSelecaoNuaExtrato
{
    TQuery Movimentos{&dbvux()};
    TQuery Saldo{&dbvux()};
    int Linhas = 0;

    TSelecaoNuaExtrato()
    {
        Movimentos.SQL().SetText(QStringLiteral(
            "select * from cxmv where cxmvcxcod = :0 and coalesce(cxmv_d_conc, cxmvdlanc::date) "
            "between :1 and :2 and cxmvsta is distinct from 'X' order by cxmv_d_conc, cxmvcod"));
        Saldo.SQL().SetText(QStringLiteral(
            "select sum(case cxmvtipo when 'C' then cxmvv when 'D' then -cxmvv end) from cxmv "
            "where cxmvcxcod = :0 and coalesce(cxmv_d_conc, cxmvdlanc::date) < :1 and cxmvsta "
            "is distinct from 'X'"));
    }
    void Executa()
    {
        Movimentos.Params()[0].SetAsInteger(5);
        Movimentos.Params()[1].SetAsDate(Inicio);
        Movimentos.Params()[2].SetAsDate(Fim);
        Movimentos.Open();
        Linhas = Movimentos.RecordCount();
        Movimentos.Close();
        Saldo.Params()[0].SetAsInteger(5);
        Saldo.Params()[1].SetAsDate(Inicio);
        Saldo.Open();
        Saldo.Close();
    }
};

void BM_MovimentosMesNus(benchmark::State &state)
{
    TSelecaoNuaExtrato nua;
    for (auto _ : state)
        nua.Executa();
    if (LinhasMes && nua.Linhas != LinhasMes)
        state.SkipWithError("o extrato e a seleção nua diferem no número de linhas");
    state.counters["linhas"] = nua.Linhas;
}
BENCHMARK(BM_MovimentosMesNus)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();

// Both sides alternated round by round (the screen first on odd rounds, the bare statements
// first on even ones), each press timed alone: a change of the machine's load weighs on one
// round's pair, not on every figure of one side. Reported: each side's median, the median of
// the rounds' ratios and their least and greatest; each round on stderr.
void BM_ExtratoAlternado(benchmark::State &state)
{
    TFrmExtrMovCx tela;
    tela.Dti->SetDate(Inicio);
    tela.Dtf->SetDate(Fim);
    tela.EditCxCod->SetText(QStringLiteral("5"));
    TSelecaoNuaExtrato nua;
    TRodadasAlternadas rodadas("tela", "nua");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                tela.Selecionar();
                LinhasMes = tela.QCxmv->RecordCount();
            },
            [&] { nua.Executa(); });
        if (LinhasMes == 0 || nua.Linhas != LinhasMes)
            state.SkipWithError("o extrato e a seleção nua diferem no número de linhas");
    }
    rodadas.Registra(state);
}
BENCHMARK(BM_ExtratoAlternado)->Iterations(24)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<void (*)(), QApplication>(argc, argv, Prepara);
}
