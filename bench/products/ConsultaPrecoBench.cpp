// The price consultations on the order benchmarks' pricing data (GeradorProdutos, PreparaVendas:
// 50,000 products, three sellable packagings each, book 1 the default book of company 1):
//   - the price checker's lookup of one scanned barcode (TFormConsultaPrecoProduto's statement
//     over "f_preco_base") against the same statement computing the price straight from preco;
//   - the price checker's lookup of a description (no exact match: the partial statement);
//   - the price list's search (TFormListaPrecoProduto's statement over "f_preco", 200 rows)
//     against "f_preco" alone returning the same rows.
// The server is the one libpq finds through the environment; the database $ORVALEK_BENCH_DB
// (default "orvalek_bench_consulta_preco") is dropped and recreated.
//     scripts/pg-local run build/bench/products/products_consulta_preco_bench

#include "ConsultaNomeadaBench.h"
#include "GeradorProdutos.h"

#include "platform/db/SqlParams.h"
#include "products/FormConsultaPrecoProduto.h"
#include "products/FormListaPrecoProduto.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <libpq-fe.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Fixture
{
    PGconn *conn = nullptr;

    Fixture()
    {
        conn = CriaBancoBench(NomeBancoBench("orvalek_bench_consulta_preco"));
        TTamanhoProdutos tamanho;
        GeraProdutos(conn, tamanho);
        PreparaVendas(conn, tamanho);
        ExecutaBench(conn, "insert into conf (confempparcod, conflpcod) values (1, 1)");
        ExecutaBench(conn, "update pro set prodesreduzida = left(prodes, 30)");
        ExecutaBench(conn, "analyze");
        ExecutaBench(conn, "select set_config('orvalek.empresa', '1', false)");
    }
    ~Fixture() { PQfinish(conn); }

    static Fixture &Get()
    {
        static Fixture f;
        return f;
    }
};

// Runs a statement written with named parameters (":name"), the values given by name; returns
// the number of rows.
int Consulta(PGconn *conn, const QString &sql, const QHash<QString, QByteArray> &valores)
{
    PGresult *r = ExecutaNomeadaBench(conn, sql, valores);
    const int linhas = PQntuples(r);
    PQclear(r);
    return linhas;
}

// The checker's statement with the base price read straight from the book's row.
QString SemFuncao(QString sql)
{
    const QString funcao = QStringLiteral("from f_preco_base() ");
    if (!sql.contains(funcao))
        throw std::runtime_error("f_preco_base not in the statement");
    return sql.replace(funcao,
                       QStringLiteral("from (select precolpcod as fprbaselpcod, precoprocod as "
                                      "fprbaseprocod, b.uvecod as fprbaseembcod, "
                                      "precovlvendaatual * b.uvemult::numeric as fprbasevl1 "
                                      "from preco join uve_base b on b.uveprocod = precoprocod "
                                      "and b.uvedispven = 'S') pb "));
}

void ConsultaCodigoBarras(benchmark::State &state, const QString &sql)
{
    Fixture &f = Fixture::Get();
    int i = 0;
    for (auto _ : state) {
        const int produto = 1 + (i++ * 7919) % 50000;
        const QByteArray barras = "789" + QByteArray::number(produto).rightJustified(9, '0');
        if (Consulta(f.conn, sql,
                     {{"empresa", "1"}, {"texto", barras}, {"codigo", QByteArray()}}) != 1) {
            state.SkipWithError("the barcode did not give one row");
            return;
        }
    }
}

void BM_ConsultaPrecoCodigoBarras(benchmark::State &state)
{
    ConsultaCodigoBarras(state, TFormConsultaPrecoProduto::SQLExato());
}

void BM_ConsultaPrecoCodigoBarrasDireto(benchmark::State &state)
{
    ConsultaCodigoBarras(state, SemFuncao(TFormConsultaPrecoProduto::SQLExato()));
}

void ConsultaDescricao(benchmark::State &state, const QString &sql)
{
    Fixture &f = Fixture::Get();
    for (auto _ : state)
        if (Consulta(f.conn, sql, {{"empresa", "1"}, {"padrao", "%PRODUTO 4999%"}}) == 0) {
            state.SkipWithError("the description found nothing");
            return;
        }
}

void BM_ConsultaPrecoDescricao(benchmark::State &state)
{
    ConsultaDescricao(state, TFormConsultaPrecoProduto::SQLParcial());
}

void BM_ConsultaPrecoDescricaoDireto(benchmark::State &state)
{
    ConsultaDescricao(state, SemFuncao(TFormConsultaPrecoProduto::SQLParcial()));
}

// The list's search for a text (its statement, "Todos") and f_preco alone.
void BM_ListaPreco(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    const QString sql = TFormListaPrecoProduto::MontaSQL(0);
    for (auto _ : state)
        if (Consulta(f.conn, sql, {{"empresa", "1"}, {"texto", "%PRODUTO 4%"}, {"0", "%"}}) !=
            200) {
            state.SkipWithError("the list did not give 200 rows");
            return;
        }
}

void BM_ListaPrecoFPreco(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    const QString sql = QStringLiteral(
        "select * from f_preco((select conflpcod from conf where confempparcod=:empresa), null, "
        "null, null, null, cast(:texto as text), 200)");
    for (auto _ : state)
        if (Consulta(f.conn, sql, {{"empresa", "1"}, {"texto", "%PRODUTO 4%"}}) != 200) {
            state.SkipWithError("f_preco did not give 200 rows");
            return;
        }
}

} // namespace

BENCHMARK(BM_ConsultaPrecoCodigoBarras)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();
BENCHMARK(BM_ConsultaPrecoCodigoBarrasDireto)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();
BENCHMARK(BM_ConsultaPrecoDescricao)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_ConsultaPrecoDescricaoDireto)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK(BM_ListaPreco)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_ListaPrecoFPreco)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

BENCHMARK_MAIN();
