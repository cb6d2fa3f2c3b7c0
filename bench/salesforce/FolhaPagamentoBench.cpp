// The simple payroll on a distributor's year (GeraAnoDistribuidor), with 2,000 employees of
// company 1 (a cost centre, a salary), one in four with a salary advance due in each of the
// payrolls' months, and three open payrolls of 50, 500 and 2,000 marked employees. Two measures,
// each side alternating round by round (medians):
// - the generation (TServicoGerarFolhaPagamento::Gerar: the payroll's lock, the list, the
//   advances' locks and tie-up, one title "CPO" with its instalment and one document "LA" with its
//   history and link per employee) against the statements the run sends, recorded once by the
//   data layer's statement trace with their bound values, sent again through bare libpq in one
//   pipeline, BEGIN and COMMIT included, each distinct statement prepared once beforehand (as the
//   data layer keeps the statements it sends again); what a side wrote is undone, untimed,
//   before each side;
// - the employee list of the 2,000 (TDMFolhaPagamento::CarregarFuncionarios, every cell read)
//   against the same statement with the same values through bare libpq, every cell read.
// The database is the year's ($ORVALEK_BENCH_DB, default "orvalek_bench_ano"); ORVALEK_BENCH_NOTAS
// makes a smaller year.
//     ORVALEK_BENCH_NOTAS=2000 scripts/pg-local run build/bench/salesforce/salesforce_folha_bench

#include "../common/CelulasQuery.h"
#include "../common/ComandoNuaBench.h"
#include "../common/RodadasAlternadas.h"
#include "../fiscal/ComandosGravados.h"
#include "ListagemContraPiso.h"
#include "salesforce/DMFolhaPagamento.h"
#include "salesforce/ServicoGerarFolhaPagamento.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int Funcionarios = 2000;
constexpr int PrimeiroFuncionario = 9100001;
constexpr int AnoFolha = 2031;

void Executa(PGconn *conn, const QByteArray &sql)
{
    PQclear(ExecutaComandoNua(conn, sql));
}

// The payroll of `tamanho` employees (month 1 for 50, 2 for 500, 3 for 2,000).
int MesDaFolha(int tamanho)
{
    return tamanho <= 50 ? 1 : tamanho <= 500 ? 2 : 3;
}

// The data is made, and each side's writes undone, on a connection of its own: the floor's
// connection starts as fresh as the program's (a backend that did bulk writes runs the next
// statements faster).
struct TFolhas
{
    PGconn *Conn = nullptr;   // the floor's
    PGconn *Carga = nullptr;  // the data's and the undoing's
    std::map<int, int> Folha; // by size
};

TFolhas &Folhas()
{
    static TFolhas f = [] {
        TFolhas d;
        d.Conn = AnoBench().Conn;
        d.Carga = ConectaNuaAno();
        const QByteArray n = QByteArray::number(Funcionarios);
        const QByteArray p = QByteArray::number(PrimeiroFuncionario);
        for (const QByteArray &sql : std::initializer_list<QByteArray>{
                 "delete from folha",
                 "create sequence if not exists seq_cpr1",
                 // Past every title the year holds, so neither the advances below nor the
                 // payroll's titles meet one.
                 "select setval('seq_cpr1', greatest(coalesce((select max(cprcod) from cpr), 0), "
                 "(select last_value from seq_cpr1)) + 1)",
                 "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (9901, "
                 "'FOLHA', 1) on conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo) values (9901, "
                 "'SALARIOS', 'D') on conflict do nothing",
                 "insert into tc (tccod, tcdes) values (9901, 'FOLHA') on conflict do nothing",
                 "insert into confconta (confcontacod, confcontafolhacontacod) values (1, 9901) "
                 "on conflict (confcontacod) do update set confcontafolhacontacod = 9901",
                 "insert into par (parcod, pardes, parsit) select " + p +
                     " + g, 'FUNCIONARIO FOLHA ' || lpad(g::text, 5, '0'), 'A' from "
                     "generate_series(0, " +
                     n + " - 1) g on conflict do nothing",
                 "insert into fun (funparcod, funempparcod, funcentrocustocod, funfolhasalario) "
                 "select " +
                     p + " + g, 1, 9901, 1000 + g % 500 from generate_series(0, " + n +
                     " - 1) g on conflict do nothing",
             })
            Executa(d.Carga, sql);
        // One advance in four, due on the 10th of each payroll month: a title "CRV" of one
        // instalment with its document and link.
        for (int mes = 1; mes <= 3; ++mes) {
            const QByteArray vencimento = QDate(AnoFolha, mes, 10).toString(Qt::ISODate).toLatin1();
            Executa(
                d.Carga,
                "with f as (select " + p +
                    " + g as fun, nextval('seq_cpr1') as cpr from "
                    "generate_series(0, " +
                    n +
                    " - 1, 4) g), c as (insert into cpr "
                    "(cprempparcod, cprcod, cprtipo, cprparcod, cprdevparcod) select 1, cpr, "
                    "'CRV', fun, fun from f returning cprcod, cprparcod), pg as (insert into "
                    "cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv, cprpgsta, "
                    "cprpgtccod) select 1, cprcod, 1, 100, 'E', 9901 from c returning "
                    "cprpgcprcod), dd as (insert into doc (doccod, docempparcod, doctipo, docsta, "
                    "docdvenc, docv, docdevparcod, doctccod) select nextval('seq_doc'), 1, 'CRV', "
                    "'LA', '" +
                    vencimento +
                    "', 100, cprparcod, 9901 from c returning doccod, "
                    "docdevparcod) insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                    "cdecprpgcod, cdedoccod) select 1, c.cprcod, 1, dd.doccod from c join dd on "
                    "dd.docdevparcod = c.cprparcod");
        }
        for (int tamanho : {50, 500, 2000}) {
            const QByteArray mes = QByteArray::number(MesDaFolha(tamanho));
            PGresult *r = ExecutaComandoNua(
                d.Carga, "insert into folha (folhades, folhames, folhaano, folhacontacod, "
                         "folhatccod, folhadtvenc, folhatipo) values ('FOLHA BENCH', " +
                             mes + ", " + QByteArray::number(AnoFolha) +
                             ", 9901, 9901, '2031-05-08', 'S') returning folhacod");
            const int folha = QByteArray(PQgetvalue(r, 0, 0)).toInt();
            PQclear(r);
            d.Folha[tamanho] = folha;
            Executa(d.Carga,
                    "insert into folhai (folhaifolhacod, folhaifunparcod, folhaicentrocustocod, "
                    "folhaisalario, folhaiadicional, folhaiajudacusto, folhaidesconto, "
                    "folhaiadiantsalario, folhaisalarioliq, folhaivalida) select " +
                        QByteArray::number(folha) + ", " + p +
                        " + g, 9901, 1000 + g % 500, 0, "
                        "0, 0, case when g % 4 = 0 then 100 else 0 end, 1000 + g % 500 - case "
                        "when g % 4 = 0 then 100 else 0 end, 'S' from generate_series(0, " +
                        QByteArray::number(tamanho) + " - 1) g");
        }
        Executa(d.Carga, "analyze");
        return d;
    }();
    return f;
}

// Undoes a generation of the payroll: its titles, their documents and links, the advances' tie
// and the status.
void Desfaz(PGconn *conn, int folha)
{
    const QByteArray f = QByteArray::number(folha);
    const QByteArray titulos = "select cprcod from cpr where cprempparcod = 1 and cprtipo = 'CPO' "
                               "and cprfolhacod = " +
                               f;
    const QByteArray docs = "select cdedoccod from cde where cdecprpgcprempparcod = 1 and "
                            "cdecprpgcprcod in (" +
                            titulos + ")";
    Executa(conn, "begin");
    Executa(conn, "create temporary table if not exists desfaz_doc (doccod integer)");
    Executa(conn, "truncate desfaz_doc");
    Executa(conn, "insert into desfaz_doc " + docs);
    Executa(conn, "delete from cde where cdedoccod in (select doccod from desfaz_doc)");
    Executa(conn, "delete from docs where docsdocempparcod = 1 and docsdoccod in (select doccod "
                  "from desfaz_doc)");
    Executa(conn, "delete from doc where docempparcod = 1 and doccod in (select doccod from "
                  "desfaz_doc)");
    Executa(conn,
            "delete from cprpg where cprpgcprempparcod = 1 and cprpgcprcod in (" + titulos + ")");
    Executa(conn,
            "delete from cpr where cprempparcod = 1 and cprtipo = 'CPO' and cprfolhacod = " + f);
    Executa(conn, "update cpr set cprfolhacod = null where cprfolhacod = " + f);
    Executa(conn, "update folha set folhasta = 'A' where folhacod = " + f);
    Executa(conn, "commit");
}

void BM_GerarFolha(benchmark::State &state)
{
    TFolhas &d = Folhas();
    const int tamanho = int(state.range(0));
    const int folha = d.Folha[tamanho];
    Desfaz(d.Carga, folha);
    // The run's statements, recorded once.
    std::vector<TComandoGravado> comandos;
    GravaComandos(comandos);
    TServicoGerarFolhaPagamento(folha).Gerar();
    SetStatementTrace({});
    state.counters["comandos"] = double(comandos.size());
    state.counters["titulos"] = double(tamanho);
    const auto preparado = PreparaComandosGravados(d.Conn, comandos, "folha_nua_");
    const auto desfaz = [&] { Desfaz(d.Carga, folha); };
    TRodadasAlternadas rodadas("servico", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { TServicoGerarFolhaPagamento(folha).Gerar(); },
            [&] {
                size_t celulas = 0;
                for (PGresult *r : PipelineGravados(d.Conn, comandos, celulas, preparado))
                    PQclear(r);
                benchmark::DoNotOptimize(celulas);
            },
            desfaz);
    rodadas.Registra(state);
    Desfaz(d.Carga, folha);
    PQclear(PQexec(d.Conn, "deallocate all"));
}
BENCHMARK(BM_GerarFolha)
    ->Arg(50)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseManualTime();

void BM_CarregarFuncionarios(benchmark::State &state)
{
    TFolhas &d = Folhas();
    const int folha = d.Folha[2000];
    TDMFolhaPagamento dm;
    dm.AbrirFolha(folha);
    std::vector<TComandoGravado> comandos;
    GravaComandos(comandos);
    dm.CarregarFuncionarios(MesDaFolha(2000), AnoFolha);
    SetStatementTrace({});
    state.counters["linhas"] = double(dm.QIFolha->RecordCount());
    state.counters["comandos"] = double(comandos.size());
    TRodadasAlternadas rodadas("tela", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                dm.CarregarFuncionarios(MesDaFolha(2000), AnoFolha);
                benchmark::DoNotOptimize(LeCelulasQuery(dm.QIFolha));
            },
            [&] {
                size_t celulas = 0;
                for (PGresult *r : PipelineGravados(d.Conn, comandos, celulas))
                    PQclear(r);
                benchmark::DoNotOptimize(celulas);
            });
    rodadas.Registra(state);
}
BENCHMARK(BM_CarregarFuncionarios)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

} // namespace
