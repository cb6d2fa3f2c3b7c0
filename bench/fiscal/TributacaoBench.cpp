// The tax rules by NCM (TFormTrib) over 2,000 NCMs (4,000 products) stocked by three companies
// in the Federal District, one of each tax regime, each with a price list for each of the 27
// states: 2,000 × 3 regimes × 27 state pairs = 162,000 rule rows. Rules exist for all but the
// first 25,000 combinations (in the screen's order), group 2 for the next 25,000 and group 1
// for the rest.
//  - BM_SelecionarAlternado: "&Selecionar" (the rule rows, their keys, the NCM list, the first
//    NCM's rows filtered) against the same statements (recorded from the screen by the data
//    layer's statement trace) sent by bare libpq in one pipeline, every cell read; alternated
//    round by round, medians. Goal 2×.
//  - BM_RolagemAlternada: a scroll over every NCM (each scroll filtering the rule rows to the
//    NCM's 81) with the integer key the screen filters by (binary search: the rows tested are
//    the rows shown and a few more) against the same filter without the key (every one of the
//    162,000 rows tested per scroll), alternated.
//  - BM_GravarAlternado: Ctrl+F7 from a row of group 1 (every NCM's rows set to group 1: the
//    50,000 combinations without rule or with group 2 change) then "&Gravar" (the 50,000
//    changed rows written as delete-and-insert pairs in one transaction, then the selection
//    again), against the same pairs (recorded from the screen's save) sent by bare libpq,
//    prepared, in one pipelined transaction, then the statements the save's reload sent after
//    its commit (recorded with their bound values) in one pipeline, every cell read; the floor's
//    two parts timed apart, so the screen is also set against the bare writes alone. The rules
//    put back untimed before each side. Alternated, medians. Goal 2×.
// The database (ORVALEK_BENCH_DB, default "orvalek_bench_tributacao") is dropped and made by
// the product generator.
//     scripts/pg-local run build/bench/fiscal/fiscal_tributacao_bench

#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/ExecutaBenchmarks.h"
#include "../common/RodadasAlternadas.h"
#include "ComandosGravados.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "fiscal/rules/FormTributacao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"

#include <libpq-fe.h>

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int NCMs = 2000;
constexpr int SemRegra = 25000;  // combinations without a rule
constexpr int Alterados = 50000; // without a rule or with group 2

PGconn *Conexao = nullptr;
TFormTrib *Tela = nullptr;
std::unique_ptr<TScriptedDialogs> Dialogos;

std::vector<TComandoGravado> ConsultasSelecao; // the selection's statements
std::vector<TComandoGravado> ParesGravacao;    // the save's deletes and inserts
std::vector<TComandoGravado> RecargaGravacao;  // what the save sends after its commit

bool Consulta(const QByteArray &sql)
{
    return sql.trimmed().toLower().startsWith("select");
}

bool DeleteOuInsert(const QByteArray &sql)
{
    return sql.startsWith("delete from trib ") || sql.startsWith("insert into trib ");
}

double Ms(std::chrono::steady_clock::time_point desde)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - desde)
        .count();
}

void Responde(TModalResult resultado)
{
    Dialogos->AnswerForm(QStringLiteral("TFormMens"), resultado);
}

// The rules as the preparation left them (untimed before each side of a save), rewritten on a
// connection of its own: neither side's connection is the one that bulk-wrote and vacuumed.
void RestauraRegras()
{
    CarregaEmConexaoPropria("dbname=" + QByteArray(PQdb(Conexao)), [](PGconn *carga) {
        for (const char *sql : {"begin", "delete from trib",
                                "insert into trib select * from "
                                "trib_inicial",
                                "commit", "vacuum trib"})
            ExecutaBench(carga, sql);
    });
}

// The screen selected again, in editing mode, on a row of group 1 (the last NCM's first).
void PreparaTela()
{
    Tela->tbBuscar->Click();
    Tela->QMestre->Last();
    Tela->QTribUF->First();
    if (Tela->QTribUF->FieldByName(QStringLiteral("gtcod")).AsInteger() != 1)
        throw std::runtime_error("a última linha não tem o grupo 1");
    Tela->tbAlterar->Click();
}

// The milliseconds of Ctrl+F7 and of "&Gravar", and the parts of the save: from the click to
// its first write (the changed rows found and bound), the writes to the commit, and from the
// commit to the end (the selection again).
struct TTemposGravacao
{
    double Repete = 0, Grava = 0, Preparo = 0, Escrita = 0, Recarga = 0;
};

// Ctrl+F7 then "&Gravar", the questions answered; with `partes`, the save's parts timed by the
// statement trace.
TTemposGravacao RepeteEGrava(bool partes)
{
    using Relogio = std::chrono::steady_clock;
    TTemposGravacao t;
    Responde(mrYes);
    const auto t0 = Relogio::now();
    int tecla = VK_F7;
    Tela->DBGridTribUFKeyDown(Tela->DBGridTribUF, tecla, ssCtrl);
    t.Repete = Ms(t0);
    Responde(mrYes);
    Responde(mrOk);
    Relogio::time_point primeira{}, commit{};
    if (partes)
        SetStatementTrace([&](const TDatabase &, const QByteArray &sql, const TPgParams &) {
            if (primeira == Relogio::time_point{} && DeleteOuInsert(sql))
                primeira = Relogio::now();
            else if (commit == Relogio::time_point{} && sql.toUpper().startsWith("COMMIT"))
                commit = Relogio::now();
        });
    const auto t1 = Relogio::now();
    Tela->tbGravar->Click();
    const auto t2 = Relogio::now();
    if (partes)
        SetStatementTrace({});
    t.Grava = std::chrono::duration<double, std::milli>(t2 - t1).count();
    if (partes && primeira != Relogio::time_point{} && commit != Relogio::time_point{}) {
        t.Preparo = std::chrono::duration<double, std::milli>(primeira - t1).count();
        t.Escrita = std::chrono::duration<double, std::milli>(commit - primeira).count();
        t.Recarga = std::chrono::duration<double, std::milli>(t2 - commit).count();
    }
    if (Dialogos->PendingAnswers() != 0 || Tela->EmEdicao())
        throw std::runtime_error("a gravação não terminou: " + Dialogos->LastShown().toStdString());
    return t;
}

void GravacaoNua();
void RecargaNua();

// The rule rows loaded (every NCM's).
int LinhasRegras()
{
    Tela->QTribUF->SetFiltered(false);
    const int linhas = Tela->QTribUF->RecordCount();
    Tela->QTribUF->SetFiltered(true);
    return linhas;
}

void Prepara()
{
    Conexao = CriaBancoBench(NomeBancoBench("orvalek_bench_tributacao"));
    TTamanhoProdutos tamanho;
    tamanho.Produtos = 2 * NCMs;
    tamanho.Empresas = 3;
    GeraProdutos(Conexao, tamanho);
    const QByteArray ncms = QByteArray::number(NCMs);
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             "insert into mun (muncod, mundes, munufsigla) values (5300108, 'BRASILIA', 'DF') on "
             "conflict do nothing",
             "update par set parmuncod = 5300108 where parcod between 1 and 3",
             "insert into regtrib (regtribcod, regtribdes) values (1, 'LUCRO REAL'), (2, 'LUCRO "
             "PRESUMIDO'), (3, 'SIMPLES NACIONAL') on conflict do nothing",
             // Only the three companies stock the goods.
             "delete from est where estempparcod not between 1 and 3",
             "update emp set empregtribcod = empparcod where empparcod between 1 and 3",
             "insert into depp (deppcod, deppdes) values (1, 'GERAL') on conflict do nothing",
             "update pro set prodeppcod = 1, proncm = '1006' || lpad(cast(procod % " + ncms +
                 " as text), 4, '0')",
             "insert into ncm (ncmnum, ncmdes) select distinct proncm, 'NCM ' || proncm from pro "
             "on conflict do nothing",
             "insert into lp (lpdes, lpuf, lpempparcod) select 'LISTA ' || ufsigla, ufsigla, e "
             "from uf cross join generate_series(1, 3) e where ufsigla <> 'EX'",
             "insert into gt (gtcod, gtdes) values (1, 'TRIBUTADO'), (2, 'REDUZIDO') on conflict "
             "do nothing",
             // The combinations numbered in the screen's order.
             "create table trib_inicial as select r as tribregtribcod, "
             "cast('DF' as varchar(2)) as tribuforig, cast(ufsigla as varchar(2)) as tribufdest, "
             "cast(ncmnum as varchar(254)) as tribncm, case when n < " +
                 QByteArray::number(Alterados) +
                 " then 2 else 1 end as tribgtcod from (select ncmnum, ufsigla, row_number() "
                 "over (order by ncmdes, ncmnum, r, ufsigla) - 1 as n, r from ncm join (select "
                 "distinct proncm from pro) p on p.proncm = ncmnum cross join generate_series(1, "
                 "3) r cross join (select distinct lpuf as ufsigla from lp where lpempparcod = 1) "
                 "u) x where n >= " +
                 QByteArray::number(SemRegra),
             "insert into trib select * from trib_inicial", "commit", "analyze"})
        ExecutaBench(Conexao, sql);
    Conexao = ConexaoFrescaNoLugar(Conexao); // the floor's, fresh (JIT off, as the program's)
    AbreConexaoBench(PQdb(Conexao));
    Dialogos = std::make_unique<TScriptedDialogs>();
    Dialogos->OnFailure = [](const QString &falha) {
        throw std::runtime_error("diálogo inesperado: " + falha.toStdString());
    };
    Tela = new TFormTrib;
    Tela->show();
    GravaComandos(ConsultasSelecao, Consulta);
    Tela->tbBuscar->Click();
    SetStatementTrace({});
    std::fprintf(stderr, "seleção: %d linhas de regras, %lld NCMs, %zu consultas\n", LinhasRegras(),
                 qlonglong(Tela->QMestre->RecordCount()), ConsultasSelecao.size());
    PreparaTela();
    std::vector<TComandoGravado> gravacao;
    GravaComandos(gravacao);
    RepeteEGrava(false);
    SetStatementTrace({});
    const auto commit = std::find_if(gravacao.begin(), gravacao.end(), [](const auto &c) {
        return c.Sql.trimmed().toUpper().startsWith("COMMIT");
    });
    if (commit == gravacao.end())
        throw std::runtime_error("a gravação não terminou com um commit");
    std::copy_if(gravacao.begin(), commit, std::back_inserter(ParesGravacao),
                 [](const TComandoGravado &c) { return DeleteOuInsert(c.Sql); });
    RecargaGravacao.assign(commit + 1, gravacao.end());
    std::fprintf(stderr, "gravação: %zu comandos; depois do commit %zu:\n", ParesGravacao.size(),
                 RecargaGravacao.size());
    for (const TComandoGravado &c : RecargaGravacao)
        std::fprintf(stderr, "  %.100s (%zu valores)\n", c.Sql.simplified().constData(),
                     c.Valores.size());
    if (RecargaGravacao.empty() ||
        !std::all_of(RecargaGravacao.begin(), RecargaGravacao.end(),
                     [](const TComandoGravado &c) { return Consulta(c.Sql); }))
        throw std::runtime_error("a recarga da gravação não é só de consultas");
    PGresult *r = PQexec(Conexao, "select count(*) from trib where tribgtcod = 1");
    const int mudadas = std::atoi(PQgetvalue(r, 0, 0));
    PQclear(r);
    if (ParesGravacao.size() != 2 * Alterados || mudadas != 3 * 27 * NCMs)
        throw std::runtime_error("a gravação não escreveu os pares esperados");
    // The floor's first save too before the rounds (its statements prepared, its pages warm).
    RestauraRegras();
    GravacaoNua();
    RecargaNua();
}

// ---- The floors.

// The recorded statements through bare libpq, every answer read.
void PipelineNua(const std::vector<TComandoGravado> &comandos, bool preparados)
{
    size_t celulas = 0;
    std::vector<PGresult *> respostas = PipelineGravados(
        Conexao, comandos, celulas,
        preparados ? [](const TComandoGravado &c) { return c.Sql.startsWith("delete") ? "d" : "i"; }
                   : std::function<const char *(const TComandoGravado &)>());
    for (PGresult *r : respostas)
        PQclear(r);
    benchmark::DoNotOptimize(celulas);
}

void SelecaoNua()
{
    PipelineNua(ConsultasSelecao, false);
}

// The save's pairs, prepared once, in one transaction.
void GravacaoNua()
{
    static bool preparados = false;
    if (!preparados) {
        for (const TComandoGravado &c : ParesGravacao) {
            const char *nome = c.Sql.startsWith("delete") ? "d" : "i";
            PGresult *r =
                PQprepare(Conexao, nome, c.Sql.constData(), int(c.Tipos.size()), c.Tipos.data());
            PQclear(r);
        }
        preparados = true;
    }
    ExecutaBench(Conexao, "begin");
    PipelineNua(ParesGravacao, true);
    ExecutaBench(Conexao, "commit");
}

// The statements the save sent after its commit (the selection again), same bound values.
void RecargaNua()
{
    PipelineNua(RecargaGravacao, false);
}

void BM_SelecionarAlternado(benchmark::State &state)
{
    TRodadasAlternadas rodadas("selecionar", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state, [] { Tela->tbBuscar->Click(); }, SelecaoNua);
    rodadas.Registra(state);
    state.counters["linhas_regras"] = LinhasRegras();
}
BENCHMARK(BM_SelecionarAlternado)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every NCM made current from the first, as a user's scroll does; with `contar`, the rule rows
// shown after each scroll summed.
qint64 Rola(bool contar = false)
{
    qint64 mostradas = 0;
    for (Tela->QMestre->First(); !Tela->QMestre->Eof(); Tela->QMestre->Next())
        if (contar)
            mostradas += Tela->QTribUF->RecordCount();
    return mostradas;
}

void BM_RolagemAlternada(benchmark::State &state)
{
    Tela->tbBuscar->Click();
    TRodadasAlternadas rodadas("chave", "sem_chave");
    for (auto _ : state)
        rodadas.Rodada(
            state, [] { Rola(); },
            [] {
                Tela->QTribUF->SetFilterKeyField(QString());
                Rola();
                Tela->QTribUF->SetFilterKeyField(QStringLiteral("ncmordem"));
            });
    rodadas.Registra(state);
    const double ncms = double(Tela->QMestre->RecordCount());
    state.counters["rolagens"] = ncms;
    state.counters["linhas_por_rolagem"] = double(Rola(true)) / ncms;
}
BENCHMARK(BM_RolagemAlternada)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GravarAlternado(benchmark::State &state)
{
    std::vector<double> tela, nua, razoes, repete, grava, preparo, escrita, recarga, razoesEscrita,
        nuaEscrita, nuaRecarga, razoesSoEscrita;
    int rodada = 0;
    for (auto _ : state) {
        double tempo[2] = {0, 0};
        for (int passo = 0; passo < 2; ++passo) {
            const int lado = rodada % 2 == 0 ? passo : 1 - passo;
            RestauraRegras();
            if (lado == 0) {
                PreparaTela();
                const TTemposGravacao t = RepeteEGrava(true);
                repete.push_back(t.Repete);
                grava.push_back(t.Grava);
                preparo.push_back(t.Preparo);
                escrita.push_back(t.Escrita);
                recarga.push_back(t.Recarga);
                tempo[0] = t.Repete + t.Grava;
            } else {
                const auto t0 = std::chrono::steady_clock::now();
                GravacaoNua();
                nuaEscrita.push_back(Ms(t0));
                const auto t1 = std::chrono::steady_clock::now();
                RecargaNua();
                nuaRecarga.push_back(Ms(t1));
                tempo[1] = nuaEscrita.back() + nuaRecarga.back();
            }
        }
        tela.push_back(tempo[0]);
        nua.push_back(tempo[1]);
        razoes.push_back(tempo[0] / tempo[1]);
        razoesEscrita.push_back(escrita.back() / nuaEscrita.back());
        razoesSoEscrita.push_back(tempo[0] / nuaEscrita.back());
        std::fprintf(stderr,
                     "rodada %d: tela %.1f ms (Ctrl+F7 %.1f, gravar %.1f: até a escrita %.1f, "
                     "escrita %.1f, recarga %.1f), nua %.1f ms (escrita %.1f, recarga %.1f), "
                     "%.2fx (escrita %.2fx; tela contra só a escrita nua %.2fx)\n",
                     rodada + 1, tempo[0], repete.back(), grava.back(), preparo.back(),
                     escrita.back(), recarga.back(), tempo[1], nuaEscrita.back(), nuaRecarga.back(),
                     razoes.back(), razoesEscrita.back(), razoesSoEscrita.back());
        state.SetIterationTime((tempo[0] + tempo[1]) / 1000.0);
        ++rodada;
    }
    RegistraRodadasAlternadas(state, "tela_ms", tela, "nua_ms", nua, razoes);
    state.counters["ctrl_f7_ms"] = MedianaRodadas(repete);
    state.counters["gravar_ms"] = MedianaRodadas(grava);
    state.counters["ate_escrita_ms"] = MedianaRodadas(preparo);
    state.counters["escrita_ms"] = MedianaRodadas(escrita);
    state.counters["recarga_ms"] = MedianaRodadas(recarga);
    state.counters["razao_escrita"] = MedianaRodadas(razoesEscrita);
    state.counters["nua_escrita_ms"] = MedianaRodadas(nuaEscrita);
    state.counters["nua_recarga_ms"] = MedianaRodadas(nuaRecarga);
    state.counters["razao_so_escrita"] = MedianaRodadas(razoesSoEscrita);
}
BENCHMARK(BM_GravarAlternado)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ExecutaBenchmarks<decltype(&Prepara), QApplication>(argc, argv, &Prepara);
}
