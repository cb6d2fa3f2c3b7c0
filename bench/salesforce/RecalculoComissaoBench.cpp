// The commissions of a distributor's year (GeraAnoDistribuidor: 200,000 invoices of ten items,
// with 250,000 orders of ten lines added here), with ten representative categories, a hundred
// product commission categories (every product in every company has one), the rules of each
// pair in each company (5,000, kept in crce by their trigger) and the collection-type rates;
// every order line and invoice item carries its copies. Two measures, each side alternating
// round by round (medians):
// - the year's recalculation, every company, in one transaction: f_recalcular_comissao against
//   its floor, the same locks and updates sent bare through libpq in one pipeline and
//   transaction (the function's own statements, read from the server, with the values bound).
//   Before each side a fifth of the lines get stale copies again (outside the time, on a
//   connection of its own), so both write the same rows with the same values; each side on a
//   connection of its own;
// - the 500 rules of one category opened in TDMComissao (the rules with their four
//   descriptions, one joined statement) and every cell read, against the same select bare.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_comissao"), dropped and created
// again once; ORVALEK_BENCH_NOTAS makes a smaller year (the orders then as many lines as its
// invoices' items, times 1.25).
//     scripts/pg-local run build/bench/salesforce/salesforce_comissao_bench

#include "../common/CelulasQuery.h"
#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorAnoDistribuidor.h"
#include "GeradorProdutos.h"
#include "ListagemContraPiso.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TQuery.h"
#include "salesforce/DMComissao.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int Empresas = 5;

void Executa(PGconn *conn, const QByteArray &sql, const QList<QByteArray> &valores = {})
{
    PQclear(ExecutaComandoNua(conn, sql, valores));
}

QByteArray N(qint64 n)
{
    return QByteArray::number(n);
}

// Categories, rules, rates, orders and the copies of every line, on top of the year.
void GeraComissoes(PGconn *conn, const TTamanhoAnoDistribuidor &t)
{
    const qint64 pedidos = qint64(t.Notas) * t.ItensNota * 5 / 4 / 10;
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "insert into cr (crcod, crdes, crsigla) select g, 'CATEGORIA RCA ' || g, 'C' || g % "
             "10 "
             "from generate_series(1, 10) g on conflict (crcod) do nothing",
             "update rca set rcacrcod = 1 + rcaparcod % 10",
             "insert into ce (cecod, cedes, cesigla) select g, 'LINHA ' || g, 'L' from "
             "generate_series(1, 100) g on conflict (cecod) do nothing",
             "insert into est (estempparcod, estprocod, estcecod) select empparcod, procod, 1 + "
             "procod % 100 from emp, pro on conflict (estempparcod, estprocod) do update set "
             "estcecod = excluded.estcecod",
             "insert into comissao (comisssta, comisstipo, comisscatcomcod, comisscecod, "
             "comissempparcod, comissperccom, comisspercdesc, comisspercded, comisspercinter, "
             "comisspercmin, comisspercmax) select 'A', 'RCA', c, e, empparcod, 1 + (c * e) % 7, "
             "0.5, 0.25, 1, 0, 10 from generate_series(1, 10) c, generate_series(1, 100) e, emp "
             "where empparcod <= " +
                 N(Empresas),
             "insert into crtc (crtcempparcod, crtccrcod, crtctccod, crtcperccom, crtcpercdesc, "
             "crtcpercded) select empparcod, c, tccod, 1 + c % 3, 0.5, 0.25 from emp, "
             "generate_series(1, 10) c, tc on conflict do nothing",
             // The orders of the year: ten lines each, every company, one in four with an
             // alternative representative, one in a hundred cancelled.
             "insert into pv (pvempparcod, pvcod, pvopnfcod, pvsta, pvparcod, pvrcaaltparcod, "
             "pvtccod, pvcadhorario) select 1 + g % " +
                 N(Empresas) + ", g, 1, case when g % 100 = 0 then 'EX' else 'FT' end, " +
                 N(PrimeiroRepresentante) + " + g % " + N(t.Representantes) +
                 ", case when g % 4 = 0 then " + N(PrimeiroRepresentante) + " + (g + 7) % " +
                 N(t.Representantes) +
                 " end, 2 + g % 2, current_date - 1 - (g % 364) + time '10:00' from "
                 "generate_series(1, " +
                 N(pedidos) + ") g",
             "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviqtde) "
             "select 1 + g % " +
                 N(Empresas) + ", g, s, 1 + (g * 10 + s) % " + N(t.Produtos) +
                 ", 1 + (g * 10 + s) % " + N(t.Produtos) + ", 1 from generate_series(1, " +
                 N(pedidos) + ") g, generate_series(1, 10) s",
             "update nf set nfrcaaltparcod = " + N(PrimeiroRepresentante) + " + (nfcod + 7) % " +
                 N(t.Representantes) + " where nfcod % 4 = 0",
             "vacuum analyze pv",
             "vacuum analyze pvi",
             "vacuum analyze nf",
             "vacuum analyze nfi",
         })
        Executa(conn, sql);
    // Every line's copies from the rules, once.
    for (int e = 1; e <= Empresas; ++e)
        Executa(conn, "select f_recalcular_comissao($1, current_date - 400, current_date)", {N(e)});
    Executa(conn, "vacuum analyze pvi");
    Executa(conn, "vacuum analyze nfi");
}

// The function's own statements (those of f_aplicar_regras_comissao, which it runs for the
// period) as plain ones: its row locks (as a count, so the rows are not sent) and its updates,
// with the arguments bound as $1 (company), $2 and $3 (the period), no order or invoice of its
// own.
QList<QByteArray> InstrucoesDaFuncao(PGconn *conn)
{
    PGresult *r = ExecutaComandoNua(
        conn, "select prosrc from pg_proc where proname = 'f_aplicar_regras_comissao'");
    const QString corpo = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    QList<QByteArray> instrucoes;
    for (QString s : corpo.split(u';')) {
        s = s.trimmed();
        if (s.startsWith(QLatin1String("BEGIN")))
            s = s.mid(5).trimmed();
        if (!s.startsWith(QLatin1String("PERFORM")) && !s.startsWith(QLatin1String("UPDATE")))
            continue;
        s.replace(QRegularExpression(QStringLiteral("\\bp_empresa\\b")),
                  QStringLiteral("$1::integer"));
        s.replace(QRegularExpression(QStringLiteral("\\bp_inicio\\b")), QStringLiteral("$2::date"));
        s.replace(QRegularExpression(QStringLiteral("\\bp_fim\\b")), QStringLiteral("$3::date"));
        s.replace(QRegularExpression(QStringLiteral("\\bp_(pvcod|nfcod)\\b")),
                  QStringLiteral("null::integer"));
        if (s.startsWith(QLatin1String("PERFORM")))
            s = QStringLiteral("select count(*) from (select") + s.mid(7) + QStringLiteral(") x");
        instrucoes << s.toUtf8();
    }
    if (instrucoes.size() != 4)
        throw std::runtime_error("f_aplicar_regras_comissao: four statements expected");
    return instrucoes;
}

// A fifth of the lines with stale copies (the representative's and the collection type's rates
// one point above the rules), then the tables vacuumed: what each side finds before it runs. Run
// on a connection of its own (EnvelheceAno), never on a side's.
void EnvelheceCopias(PGconn *conn)
{
    Executa(conn, "update pvi set pvicrceperccom = pvicrceperccom + 1, pvicrtcperccom = "
                  "pvicrtcperccom + 1 where pvipvcod % 5 = 0");
    Executa(conn, "update nfi set nfipcrceperccom = nfipcrceperccom + 1, nfipcrtcperccom = "
                  "nfipcrtcperccom + 1 where nfinfcod % 5 = 0");
    Executa(conn, "vacuum pvi");
    Executa(conn, "vacuum nfi");
}

// The year's database with the recalculation's two bare connections (the floor's, the
// function's), both opened after the year was generated.
struct TAnoComissoes
{
    QByteArray Banco;
    PGconn *Conn = nullptr;
    PGconn *ConnFuncao = nullptr;
    QByteArray De, Ate;
};

TAnoComissoes &Ano()
{
    static TAnoComissoes ano = [] {
        const QByteArray banco = NomeBancoBench("orvalek_bench_comissao");
        const TTamanhoAnoDistribuidor tamanho = TamanhoAnoBench();
        PGconn *gerador = CriaBancoAnoDistribuidor(banco, tamanho);
        GeraComissoes(gerador, tamanho);
        PQfinish(gerador);
        AbreConexaoBench(banco);
        TAnoComissoes a;
        a.Banco = banco;
        a.Conn = ConectaNuaOuFalha("dbname=" + banco);
        a.ConnFuncao = ConectaNuaOuFalha("dbname=" + banco);
        PGresult *r = ExecutaComandoNua(a.Conn, "select current_date - 400, current_date");
        a.De = PQgetvalue(r, 0, 0);
        a.Ate = PQgetvalue(r, 0, 1);
        PQclear(r);
        return a;
    }();
    return ano;
}

void EnvelheceAno(const TAnoComissoes &ano)
{
    CarregaEmConexaoPropria("dbname=" + ano.Banco, EnvelheceCopias);
}

qint64 Contagem(PGconn *conn, const QByteArray &sql)
{
    PGresult *r = ExecutaComandoNua(conn, sql);
    const qint64 n = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
    PQclear(r);
    return n;
}

void BM_RecalculoAno(benchmark::State &state)
{
    TAnoComissoes &ano = Ano();
    const QList<QByteArray> instrucoes = InstrucoesDaFuncao(ano.Conn);
    state.counters["linhas_pedidos"] = double(Contagem(ano.Conn, "select count(*) from pvi"));
    state.counters["linhas_notas"] = double(Contagem(ano.Conn, "select count(*) from nfi"));
    std::vector<TInstrucaoNua> funcao = {{"begin", {}}};
    std::vector<TInstrucaoNua> piso = {{"begin", {}}};
    for (int e = 1; e <= Empresas; ++e) {
        funcao.push_back({"select codigo, mens from f_recalcular_comissao($1::integer, $2::date, "
                          "$3::date)",
                          {N(e), ano.De, ano.Ate}});
        for (const QByteArray &sql : instrucoes)
            piso.push_back({sql, {N(e), ano.De, ano.Ate}});
    }
    funcao.push_back({"commit", {}});
    piso.push_back({"commit", {}});
    // The floor leaves the lines as the function does: after it, the function finds nothing.
    EnvelheceAno(ano);
    PipelineNua(ano.Conn, piso);
    for (int e = 1; e <= Empresas; ++e) {
        PGresult *r = ExecutaComandoNua(
            ano.ConnFuncao,
            "select mens from f_recalcular_comissao($1::integer, $2::date, $3::date)",
            {N(e), ano.De, ano.Ate});
        const QByteArray mens = PQgetvalue(r, 0, 0);
        PQclear(r);
        if (!mens.contains(": 0 itens de pedidos e 0 itens")) {
            state.SkipWithError("the floor and the function leave different lines");
            return;
        }
    }
    // The rounds alternate which side goes first; each side runs on freshly staled copies
    // (the reset is not timed).
    std::vector<double> temposFuncao, temposPiso, razoes;
    int rodada = 0;
    for (auto _ : state) {
        double tempo[2] = {0, 0};
        for (int passo = 0; passo < 2; ++passo) {
            const int lado = rodada % 2 == 0 ? passo : 1 - passo;
            EnvelheceAno(ano);
            const auto t0 = std::chrono::steady_clock::now();
            if (lado == 0)
                PipelineNua(ano.ConnFuncao, funcao);
            else
                PipelineNua(ano.Conn, piso);
            tempo[lado] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        }
        temposFuncao.push_back(tempo[0]);
        temposPiso.push_back(tempo[1]);
        razoes.push_back(tempo[0] / tempo[1]);
        std::fprintf(stderr, "rodada %d: funcao %.1f ms, piso %.1f ms, %.2fx\n", rodada + 1,
                     tempo[0], tempo[1], razoes.back());
        state.SetIterationTime((tempo[0] + tempo[1]) / 1000.0);
        ++rodada;
    }
    RegistraRodadasAlternadas(state, "funcao_ms", temposFuncao, "piso_ms", temposPiso, razoes);
}
BENCHMARK(BM_RecalculoAno)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_AbreRegrasCategoria(benchmark::State &state)
{
    TAnoComissoes &ano = Ano();
    TDMComissao dm;
    const QByteArray sql = ParseSqlParams(dm.QComissao->SQL().Text()).Text;
    dm.AbreComissoes(1);
    state.counters["regras"] = double(dm.QComissao->RecordCount());
    // The bare side on a fresh connection, as the data module's: the recalculation's wrote.
    PGconn *nua = ConectaNuaOuFalha("dbname=" + ano.Banco);
    PQclear(ExecutaComandoNua(nua, sql, {"1"}));
    TRodadasAlternadas rodadas("dm", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                dm.AbreComissoes(1);
                benchmark::DoNotOptimize(LeCelulasQuery(dm.QComissao));
            },
            [&] {
                PGresult *r = ExecutaComandoNua(nua, sql, {"1"});
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                PQclear(r);
            });
    PQfinish(nua);
    rodadas.Registra(state);
}
BENCHMARK(BM_AbreRegrasCategoria)->Unit(benchmark::kMillisecond)->Iterations(31)->UseManualTime();

} // namespace
