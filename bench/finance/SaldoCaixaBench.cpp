// The cash balances the statement reads, against the bare statements they stand for, alternated
// round by round in one run over 2,000,000 movements of 20 cash registers (two years, 5 %
// reversed), every cell read on both sides; the counters give each side's median and the ratios:
// - "f_retornar_saldo_anterior" for a date after every movement, against one bare aggregate of
//   every register's movements (the same balances, checked equal before the rounds);
// - the statement's daily opening balances (the window over sd.vw_fech_caixa) for one register
//   and one month, against the same window over a bare aggregate of cxmv.
// Each side reads on a connection of its own, opened after the database is filled (a backend
// that ran the bulk insert and the vacuum plans and runs faster afterwards).
// The server is the one libpq finds through the environment; the database
// "orvalek_bench_saldo_caixa" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_saldo_bench

#include "../common/ConexaoNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Caixas = 20;
constexpr int Movimentos = 2000000;

// Each side's own connection, opened fresh after the database is filled.
PGconn *ConexaoFuncao = nullptr;
PGconn *ConexaoNua = nullptr;

void Prepara()
{
    if (ConexaoFuncao)
        return;
    PGconn *carga = CriaBancoBench(NomeBancoBench("orvalek_bench_saldo_caixa"));
    ExecutaBench(carga, "insert into par (parcod, pardes) values (1, 'EMPRESA')");
    ExecutaBench(carga, "insert into emp (empparcod) values (1)");
    ExecutaBench(carga, "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (1, "
                        "'MANUAL', 'MN')");
    ExecutaBench(carga, "insert into cx (cxcod, cxempparcod, cxdes, cxsta) select g, 1, "
                        "'CAIXA ' || g, 'A' from generate_series(1, 20) g");
    ExecutaBench(carga,
                 QByteArray("insert into cxmv (cxmvempparcod, cxmvtcxmvcod, cxmvsta, cxmvtipo, "
                            "cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv) select 1, 1, case when g "
                            "% 19 = 7 then 'X' else 'B' end, case when g % 3 = 0 then 'D' else "
                            "'C' end, 1 + (g / 730) % ") +
                     QByteArray::number(Caixas) +
                     " , date '2024-01-01' + (g % 730), date '2024-01-01' + (g % 730), "
                     "round((1 + g % 997)::numeric / 7, 2) from generate_series(1, " +
                     QByteArray::number(Movimentos) + ") g");
    ExecutaBench(carga, "vacuum analyze cxmv");
    ConexaoFuncao = ConexaoFrescaNoLugar(carga);
    ConexaoNua = ConectaNuaOuFalha("dbname=" + QByteArray(PQdb(ConexaoFuncao)));
}

PGresult *Executa(PGconn *conexao, const char *sql, std::initializer_list<std::string> valores)
{
    std::vector<const char *> parametros;
    for (const std::string &v : valores)
        parametros.push_back(v.c_str());
    PGresult *r = PQexecParams(conexao, sql, int(parametros.size()), nullptr, parametros.data(),
                               nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro);
    }
    return r;
}

// One statement, every cell read: its rows.
int LeConsulta(PGconn *conexao, const char *sql, std::initializer_list<std::string> valores)
{
    PGresult *r = Executa(conexao, sql, valores);
    const int linhas = PQntuples(r);
    benchmark::DoNotOptimize(LeTodasCelulas(r));
    PQclear(r);
    return linhas;
}

// f_retornar_saldo_anterior for a date after every movement, against the same balances summed
// by one bare statement: every register's movements before the date in one aggregate, the
// registers without any given 0.
constexpr const char *SqlSaldoFuncao = "select fretsaldocxcod, fretsaldovlsaldo from "
                                       "f_retornar_saldo_anterior($1::date) where "
                                       "fretsaldocxcod <= 20";
constexpr const char *SqlSaldoNu =
    "select c.cxcod, coalesce(s.saldo, 0) from cx c left join (select cxmvcxcod, sum(case "
    "cxmvtipo when 'C' then cxmvv when 'D' then -cxmvv end) as saldo from cxmv where "
    "coalesce(cxmv_d_conc, cxmvdlanc::date) < $1::date and cxmvsta is distinct from 'X' group by "
    "cxmvcxcod) s on s.cxmvcxcod = c.cxcod where c.cxcod <= 20";

// Each register's balance as a statement gives it (code and value, in cents), by code.
std::map<long, long long> Saldos(PGconn *conexao, const char *sql)
{
    PGresult *r = Executa(conexao, sql, {"2026-01-01"});
    std::map<long, long long> saldos;
    for (int i = 0; i < PQntuples(r); ++i)
        saldos[std::atol(PQgetvalue(r, i, 0))] = std::llround(std::atof(PQgetvalue(r, i, 1)) * 100);
    PQclear(r);
    return saldos;
}

void BM_SaldoAnterior_FuncaoContraAgregadoNu(benchmark::State &state)
{
    Prepara();
    if (Saldos(ConexaoFuncao, SqlSaldoFuncao) != Saldos(ConexaoNua, SqlSaldoNu)) {
        state.SkipWithError("os saldos dos dois lados diferem");
        return;
    }
    TRodadasAlternadas rodadas("funcao", "libpq");
    for (auto _ : state) {
        int linhasFuncao = 0;
        int linhasNuas = 0;
        rodadas.Rodada(
            state,
            [&] { linhasFuncao = LeConsulta(ConexaoFuncao, SqlSaldoFuncao, {"2026-01-01"}); },
            [&] { linhasNuas = LeConsulta(ConexaoNua, SqlSaldoNu, {"2026-01-01"}); });
        if (linhasFuncao != Caixas || linhasNuas != Caixas)
            state.SkipWithError("uma linha por caixa de cada lado");
    }
    rodadas.Registra(state);
}
BENCHMARK(BM_SaldoAnterior_FuncaoContraAgregadoNu)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The inner part of the cash statement, as it reads the view, for register 5 and one month,
// against the same window over a bare aggregate of the register's movements.
void BM_JanelaDiaria_ViewContraAgregadoNu(benchmark::State &state)
{
    Prepara();
    TRodadasAlternadas rodadas("view", "libpq");
    for (auto _ : state) {
        int linhasView = 0;
        int linhasNuas = 0;
        rodadas.Rodada(
            state,
            [&] {
                linhasView = LeConsulta(
                    ConexaoFuncao,
                    "select * from (select filial_id, dtmov, caixa_id, SUM(sum(coalesce(vlmov,0))) "
                    "OVER (PARTITION BY caixa_id ORDER BY dtmov rows between unbounded preceding "
                    "and current row) -sum(coalesce(vlmov,0)) as vlsaldoinicial, sum(vlentrada) as "
                    "vlentrada, sum(vlsaida) as vlsaida, sum(vlmov) as vlmov from "
                    "sd.vw_fech_caixa group by cliente_id, filial_id, filial, fantasiafilial, "
                    "dtmov, caixa_id) as fech where fech.caixa_id = $1::int and fech.dtmov "
                    "between $2::date and $3::date",
                    {"5", "2025-06-01", "2025-06-30"});
            },
            [&] {
                linhasNuas = LeConsulta(
                    ConexaoNua,
                    "select * from (select cxmvcxcod as caixa_id, d as dtmov, sum(sum(v)) over "
                    "(order by d) - sum(v) as vlsaldoinicial, sum(sum(v)) over (order by d) as "
                    "vlsaldo from (select cxmvcxcod, coalesce(cxmv_d_conc, cxmvdlanc::date) as d, "
                    "case cxmvtipo when 'C' then cxmvv when 'D' then -cxmvv end as v from cxmv "
                    "where cxmvcxcod = $1::int and cxmvsta is distinct from 'X') m group by 1, 2) "
                    "x where dtmov between $2::date and $3::date",
                    {"5", "2025-06-01", "2025-06-30"});
            });
        if (linhasView != 30 || linhasNuas != 30)
            state.SkipWithError("um dia por linha de cada lado");
    }
    rodadas.Registra(state);
}
BENCHMARK(BM_JanelaDiaria_ViewContraAgregadoNu)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
