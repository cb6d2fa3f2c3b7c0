// The price grid screen (TFormPreco) on the product generator's 50,000 products, company 1
// with its two books (the derived one linked to the base one), so 100,000 price rows:
//  - BM_Preco_AbreGrade: "&Selecionar" (both statements built and opened) and every price row's
//    calculated columns computed through the cost and pricing policies;
//  - BM_Preco_SQLPuro: the same two statements with the same parameters through bare libpq,
//    every value of every row read;
//  - BM_Preco_RolagemProduto: one move in the products grid (the price rows filtered to the
//    product and its linked book read again);
//  - BM_Preco_SQLPuroRefresco: the bare refresh statement of one product's linked book.
// The server is the one libpq finds through the environment; the database is
// $ORVALEK_BENCH_DB (default "orvalek_bench_preco"), dropped and created again.
//     scripts/pg-local run build/bench/products/preco_bench

#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "products/FormPreco.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_preco");
}

// The generator's rows made fit for the grid: a tax regime, an address and a PIS/COFINS code
// for the companies, both books in company 1, a tax rule per NCM.
void PreparaBanco()
{
    static bool pronto = false;
    if (pronto)
        return;
    PGconn *conn = CriaBancoBench(Banco());
    TTamanhoProdutos tamanho;
    GeraProdutos(conn, tamanho);
    for (const char *sql :
         {"begin",
          "insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', 'SP') on "
          "conflict do nothing",
          "insert into regtrib (regtribcod, regtribdes) values (1, 'NORMAL')",
          "update par set parmuncod = 3550308",
          "update emp set empregtribcod = 1, emppercirpj = 1.2, empperccsll = 1.08, "
          "emppercdespfixa = 3, empaprovcredpiscofins = 'S'",
          "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_aliq_pis, "
          "cstpiscofins_aliq_cofins) values ('01', 1.65, 7.6)",
          "update est set estcstpiscofinscod = '01', estforalinha = 'N', estvlnfultentr = "
          "estcustocompra, estvlfreteultentr = round(estcustocompra * 0.02, 4), "
          "estvlcredicmsultentr = round(estcustocompra * 0.12, 4), estaprovcredicms = 'S', "
          "estvlcredpiscofinsultentr = round(estcustocompra * 0.0925, 4)",
          "update lp set lpempparcod = 1, lppercfrete = 2",
          "insert into gt (gtcod, gtdes, gtaliqicms, gtaliqefet) values (1, 'ICMS 18', 18, 18)",
          "insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod) select "
          "distinct 1, 'SP', 'SP', proncm, 1 from pro",
          "insert into conf (confempparcod, confnumcasadecpreco) values (1, 4)", "commit",
          "analyze"})
        ExecutaBench(conn, sql);
    PQfinish(conn);
    dbvux().SetConnectionString("dbname=" + Banco());
    dbvux().Open();
    Sessao.CodigoEmpresa = 1;
    dbvux().Execute(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
    pronto = true;
}

TFormPreco *Tela()
{
    static TFormPreco *tela = nullptr;
    if (!tela) {
        PreparaBanco();
        tela = new TFormPreco;
    }
    return tela;
}

// Reads every price row with its calculated columns.
double CalculaTodas(TFormPreco &f)
{
    TQuery &q = *f.QueryPreco;
    const QString filtro = q.Filter();
    q.SetFiltered(false);
    double soma = 0;
    TField &ideal = q.FieldByName(QStringLiteral("vlvendaideal"));
    TField &margem = q.FieldByName(QStringLiteral("margatual"));
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next())
        soma += ideal.AsFloat() + margem.AsFloat();
    q.EnableControls();
    q.SetFiltered(true);
    return soma;
}

void BM_Preco_AbreGrade(benchmark::State &state)
{
    TFormPreco &f = *Tela();
    for (auto _ : state) {
        f.bbSelClick(nullptr);
        benchmark::DoNotOptimize(CalculaTodas(f));
    }
    state.counters["linhas"] = f.QueryPreco->RecordCount() == 0 ? 0 : 100000;
}
BENCHMARK(BM_Preco_AbreGrade)->Unit(benchmark::kMillisecond)->Iterations(3);

// One statement with its parameters, through libpq alone; every cell read.
int ExecutaPuro(PGconn *conn, const TSQLParametrizado &sql)
{
    const TParsedSql parsed = ParseSqlParams(sql.Texto());
    std::vector<QByteArray> valores;
    for (const QString &nome : parsed.Names) {
        QByteArray v;
        for (const auto &p : sql.Parametros)
            if (p.first.compare(nome, Qt::CaseInsensitive) == 0)
                v = p.second.AsString().toUtf8();
        valores.push_back(v);
    }
    std::vector<const char *> ponteiros;
    for (const QByteArray &v : valores)
        ponteiros.push_back(v.constData());
    PGresult *r = PQexecParams(conn, parsed.Text.constData(), int(ponteiros.size()), nullptr,
                               ponteiros.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro);
    }
    const int linhas = PQntuples(r);
    const int colunas = PQnfields(r);
    size_t total = 0;
    for (int i = 0; i < linhas; ++i)
        for (int j = 0; j < colunas; ++j)
            total += size_t(PQgetlength(r, i, j)) + (PQgetisnull(r, i, j) ? 1 : 0);
    benchmark::DoNotOptimize(total);
    PQclear(r);
    return linhas;
}

PGconn *ConexaoPura()
{
    static PGconn *conn = nullptr;
    if (!conn) {
        conn = PQconnectdb(("dbname=" + Banco()).constData());
        if (PQstatus(conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn));
        PQexec(conn, "select set_config('orvalek.empresa', '1', false)");
    }
    return conn;
}

void BM_Preco_SQLPuro(benchmark::State &state)
{
    TFormPreco &f = *Tela();
    if (!f.QueryPreco->Active())
        f.bbSelClick(nullptr);
    PGconn *conn = ConexaoPura();
    int linhas = 0;
    for (auto _ : state) {
        ExecutaPuro(conn, f.SQLProdutos());
        linhas = ExecutaPuro(conn, f.SQLPrecos());
    }
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_Preco_SQLPuro)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Preco_RolagemProduto(benchmark::State &state)
{
    TFormPreco &f = *Tela();
    if (!f.QueryPreco->Active())
        f.bbSelClick(nullptr);
    f.QueryPro->First();
    bool avanca = true;
    for (auto _ : state) {
        if (avanca)
            f.QueryPro->Next();
        else
            f.QueryPro->Prior();
        avanca = !avanca;
        if (f.QueryPreco->RecordCount() != 2)
            state.SkipWithError("expected two price rows per product");
    }
}
BENCHMARK(BM_Preco_RolagemProduto)->Unit(benchmark::kMicrosecond);

void BM_Preco_SQLPuroRefresco(benchmark::State &state)
{
    PreparaBanco();
    PGconn *conn = ConexaoPura();
    const QByteArray sql = "select precolpcod, precovlvendaatual, precovlvendafuturo, "
                           "precomargideal, precodesc, precoaum, precoperccom from preco where "
                           "precoprocod = $1 and precolpcod = any(cast($2 as integer[]))";
    int produto = 1;
    for (auto _ : state) {
        const QByteArray p = QByteArray::number(produto);
        const char *valores[] = {p.constData(), "{2}"};
        PGresult *r = PQexecParams(conn, sql.constData(), 2, nullptr, valores, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(PQntuples(r));
        PQclear(r);
        produto = produto == 1 ? 2 : 1;
    }
}
BENCHMARK(BM_Preco_SQLPuroRefresco)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
