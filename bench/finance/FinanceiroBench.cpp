// Effectivation by collection type (TServicoEfetivacaoComContas, mode 1) over the instalments
// of 25 and 300 invoices (3 instalments each, 75 and 900 in all), every one settled with a
// cash movement: the document with its history, the "EF" movement with its history, the link
// and the origin's mark, in one transaction. The database holds 10,000 older invoices with
// three instalments each, the last one still open, so that a scan of cpr or cprpg would show.
// Before measuring, the plan of the origin's open-instalment count is printed and must use indexes
// only. BM_EfetivarAlternado then measures both sizes round by round, alternated. The server is
// the one libpq finds through the environment; the database
// "orvalek_bench_financeiro" is dropped and rebuilt from the compiled schema.
//     scripts/pg-local run build/bench/finance/finance_bench

#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const QByteArray kBanco = "orvalek_bench_financeiro";
constexpr int Empresa = 1;
constexpr int Cliente = 2;
constexpr int Caixa = 1;

PGconn *Conexao = nullptr;

void Prepara()
{
    if (Conexao)
        return;
    Conexao = CriaBancoBench(kBanco);
    for (const char *sql : {
             "insert into par (parcod, pardes) values (1, 'EMPRESA'), (2, 'CLIENTE')",
             "insert into emp (empparcod) values (1)",
             "insert into conf (confempparcod) values (1)",
             "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (1, 1, 'CAIXA', 'A')",
             "insert into tc (tccod, tcdes, tcbaidoc, tccancdoc, tclancx) values (1, "
             "'DINHEIRO', 'S', 'N', 'S')",
             "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (1, 'EFETIVACAO', 'EF')",
             "create sequence seq_cpr1",
         })
        ExecutaBench(Conexao, sql);
    dbvux().SetConnectionString("dbname=" + kBanco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Cliente;
}

// `notas` new invoices, each with an account of three open instalments; returns the first
// account's code.
int GeraNotas(int notas, const char *status)
{
    const int primeira =
        RetornaValorSQL(QStringLiteral("select case when is_called then last_value + 1 else "
                                       "last_value end from seq_cpr1"))
            .AsInteger();
    ExecutaSQL(QStringLiteral(
                   "with n as (insert into nf (nfempparcod, nfparcod) select 1, 2 from "
                   "generate_series(1, :0) returning nfcod) insert into cpr (cprempparcod, "
                   "cprcod, cprtipo, cprparcod, cprdevparcod, cprnfcod, cprdocnum, cprvt, "
                   "cprdemi) select 1, nextval('seq_cpr1'), 'CRC', 2, 2, nfcod, nfcod, 90, now() "
                   "from n order by nfcod"),
               Variant(notas));
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgv, cprpgsta, cprpgtccod, cprpgdvenc, cprpgparc) select 1, "
                              "cprcod, g, 30, :0, 1, current_date + 30 * g, g::text from cpr, "
                              "generate_series(1, 3) g where cprempparcod = 1 and cprcod >= :1"),
               VarArrayOf({Variant(QString::fromLatin1(status)), Variant(primeira)}));
    return primeira;
}

// The instalments of the accounts from `primeira` on, ticked, as the callers' grids hold them.
void Grade(TMemTable &g, int primeira)
{
    g.AddField(QStringLiteral("check"), ftString, 1);
    g.AddField(QStringLiteral("cprpgcprempparcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgcprcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgcod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgtccod"), ftInteger, 0);
    g.AddField(QStringLiteral("cprpgv"), ftFloat, 0);
    g.Open();
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select cprpgcprcod, cprpgcod, cprpgv from cprpg where cprpgcprempparcod "
                       "= 1 and cprpgcprcod >= :0 order by cprpgcprcod, cprpgcod"),
        Variant(primeira));
    for (q->First(); !q->Eof(); q->Next()) {
        g.Append();
        g.FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
        g.FieldByName(QStringLiteral("cprpgcprempparcod")).SetAsInteger(Empresa);
        g.FieldByName(QStringLiteral("cprpgcprcod"))
            .SetValue(q->FieldByName(QStringLiteral("cprpgcprcod")).Value());
        g.FieldByName(QStringLiteral("cprpgcod"))
            .SetValue(q->FieldByName(QStringLiteral("cprpgcod")).Value());
        g.FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(1);
        g.FieldByName(QStringLiteral("cprpgv"))
            .SetValue(q->FieldByName(QStringLiteral("cprpgv")).Value());
        g.Post();
    }
}

void PlanoContagemAbertas()
{
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(QStringLiteral(
        "explain select count(*) from cpr join cprpg on cprpgcprcod = cprcod and "
        "cprpgcprempparcod = cprempparcod where cprpg.cprpgsta = 'A' and cpr.cprnfcod = 5000 and "
        "cpr.cprempparcod = 1"));
    QString plano;
    for (q->First(); !q->Eof(); q->Next())
        plano += q->Fields(0).AsString() + QLatin1Char('\n');
    std::fprintf(stderr, "%s", plano.toUtf8().constData());
    if (plano.contains(QStringLiteral("Seq Scan")))
        throw std::runtime_error("the open-instalment count scans a table");
}

void BM_EfetivarPorTipoCobranca(benchmark::State &state)
{
    Prepara();
    const int notas = int(state.range(0)) / 3;
    for (auto _ : state) {
        state.PauseTiming();
        TMemTable grade;
        Grade(grade, GeraNotas(notas, "A"));
        state.ResumeTiming();
        TServicoEfetivacaoComContas(0).EfetivarPorTipoCobranca(Caixa, 0, grade);
    }
    state.counters["parcela"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_EfetivarPorTipoCobranca)
    ->Arg(75)
    ->Arg(900)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The two sizes side by side: each round effectivates 75, then 900 instalments (the other way
// round on every second round), each timed alone with the process's processor time, and keeps
// the round's ratio, so that a change of the machine's load between the two sizes weighs on
// one round, not on every figure of one size. Reported: the medians of both sizes and of the
// ratio, and the ratio's least and greatest; each round on stderr.
void BM_EfetivarAlternado(benchmark::State &state)
{
    Prepara();
    constexpr int Tamanhos[2] = {75, 900};
    std::vector<double> tempos[2];
    std::vector<double> razoes;
    int rodada = 0;
    for (auto _ : state) {
        double tempo[2] = {0, 0};
        double processador[2] = {0, 0};
        for (int passo = 0; passo < 2; ++passo) {
            const int k = rodada % 2 == 0 ? passo : 1 - passo;
            TMemTable grade;
            Grade(grade, GeraNotas(Tamanhos[k] / 3, "A"));
            const std::clock_t c0 = std::clock();
            const auto t0 = std::chrono::steady_clock::now();
            TServicoEfetivacaoComContas(0).EfetivarPorTipoCobranca(Caixa, 0, grade);
            tempo[k] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            processador[k] = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
        }
        for (int k = 0; k < 2; ++k)
            tempos[k].push_back(tempo[k]);
        razoes.push_back(tempo[1] / tempo[0]);
        std::fprintf(stderr,
                     "rodada %d: 75 parcelas %.0f ms (processador %.0f ms), 900 parcelas %.0f ms "
                     "(processador %.0f ms), 900 / 75 = %.2f\n",
                     rodada + 1, tempo[0], processador[0], tempo[1], processador[1], razoes.back());
        state.SetIterationTime((tempo[0] + tempo[1]) / 1000.0);
        ++rodada;
    }
    RegistraRodadasAlternadas(state, "t75_ms", tempos[0], "t900_ms", tempos[1], razoes);
}
BENCHMARK(BM_EfetivarAlternado)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return ExecutaBenchmarks(argc, argv, [] {
        Prepara();
        // Older invoices: the last instalment of each still open, as a live receivables book.
        GeraNotas(10000, "E");
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'A' where cprpgcod = 3"));
        // ... and the settled ones as effectivation left them, a month ago: the document ("BA",
        // with its movement) and its history ("LA", then "BA"), the link, the "EF" movement
        // and its history. Every table effectivation writes holds rows when the database is
        // analysed, so no plan is chosen on the statistics of an empty table.
        ExecutaSQL(QStringLiteral(
            "with p as (select cprpgcprempparcod as e, cprpgcprcod as c, cprpgcod as g, cprpgv "
            "as v, nextval('seq_doc') as d, nextval('seq_cxmv') as m, now() - interval '30 "
            "days' as t from cprpg where cprpgsta = 'E'), "
            "mv as (insert into cxmv (cxmvempparcod, cxmvcod, cxmvtcxmvcod, cxmvtipo, cxmvcxcod, "
            "cxmvdlanc, cxmvv, cxmvfunparcod, cxmvdsis, cxmvsta, cxmvdoccod, cxmv_d_conc, "
            "cxmvcarcod) select e, m, 1, 'C', 1, t, v, 2, t, 'B', d, t::date, 0 from p), "
            "mvs as (insert into cxmvs (cxmvscxmvempparcod, cxmvscxmvcod, cxmvscxmvsta, "
            "cxmvsdhi, cxmvsdhf, cxmvsobs, cxmvsparcod) select e, m, 'B', t, t, 'Movimento "
            "referente a Efetivacao de Titulo.', 2 from p), "
            "i as (insert into doc (doccod, docempparcod, doctipo, docdevparcod, docv, docsta, "
            "doctccod, docdlan, docdsta, docdbai, docdpag, docefetcxcod, docefetdt, doccxmvcod) "
            "select d, e, 'CRC', 2, v, 'BA', 1, t, t, t, t, 1, t, m from p), "
            "h as (insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, "
            "docsfunparcod) select e, d, s, t, 2 from p cross join (values ('LA'), ('BA')) "
            "as x(s)) "
            "insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod) "
            "select e, c, g, d from p"));
        ExecutaSQL(QStringLiteral("analyze"));
        PlanoContagemAbertas();
    });
}
