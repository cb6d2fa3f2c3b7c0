// The price consultations on the order benchmarks' pricing data (GeradorProdutos, PreparaVendas:
// 50,000 products, three sellable packagings each, book 1 the default book of company 1), each
// statement alternated round by round with its floor in one entry, every cell read, all through
// bare libpq (the counters give each side's median and the ratios):
//   - the price checker's lookup of one scanned barcode (TFormConsultaPrecoProduto's statement
//     over "f_preco_base") against the same statement computing the price straight from preco;
//   - the price checker's lookup of a description (no exact match: the partial statement);
//   - the price list's search (TFormListaPrecoProduto's statement over "f_preco", 200 rows)
//     against "f_preco" alone returning the same rows.
// The server is the one libpq finds through the environment; the database $ORVALEK_BENCH_DB
// (default "orvalek_bench_consulta_preco") is dropped and recreated.
//     scripts/pg-local run build/bench/products/products_consulta_preco_bench

#include "../common/RodadasAlternadas.h"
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
// the number of rows. Every cell is read.
int Consulta(PGconn *conn, const QString &sql, const QHash<QString, QByteArray> &valores)
{
    PGresult *r = ExecutaNomeadaBench(conn, sql, valores);
    const int linhas = PQntuples(r);
    benchmark::DoNotOptimize(LeTodasCelulas(r));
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

// Twenty scanned barcodes a round (the same products on both sides), the checker's statement
// against the same statement reading preco straight, alternated round by round.
void BM_ConsultaPrecoCodigoBarras_TelaContraDireto(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    const QString tela = TFormConsultaPrecoProduto::SQLExato();
    const QString direto = SemFuncao(tela);
    const auto lookups = [&f, &state](const QString &sql, int rodada) {
        for (int i = 0; i < 20; ++i) {
            const int produto = 1 + ((rodada * 20 + i) * 7919) % 50000;
            const QByteArray barras = "789" + QByteArray::number(produto).rightJustified(9, '0');
            if (Consulta(f.conn, sql,
                         {{"empresa", "1"}, {"texto", barras}, {"codigo", QByteArray()}}) != 1)
                state.SkipWithError("the barcode did not give one row");
        }
    };
    TRodadasAlternadas rodadas("tela", "direto");
    int rodada = 0;
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { lookups(tela, rodada); }, [&] { lookups(direto, rodada); });
        ++rodada;
    }
    rodadas.Registra(state);
}

// A description (no exact match: the partial statement), the checker's statement against the
// same statement reading preco straight, alternated round by round.
void BM_ConsultaPrecoDescricao_TelaContraDireto(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    const QString tela = TFormConsultaPrecoProduto::SQLParcial();
    const QString direto = SemFuncao(tela);
    int linhasTela = 0;
    int linhasDireto = 0;
    TRodadasAlternadas rodadas("tela", "direto");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                linhasTela =
                    Consulta(f.conn, tela, {{"empresa", "1"}, {"padrao", "%PRODUTO 4999%"}});
            },
            [&] {
                linhasDireto =
                    Consulta(f.conn, direto, {{"empresa", "1"}, {"padrao", "%PRODUTO 4999%"}});
            });
        if (linhasTela == 0 || linhasTela != linhasDireto)
            state.SkipWithError("the description did not find the same rows on both sides");
    }
    rodadas.Registra(state);
    state.counters["linhas"] = linhasTela;
}

// The list's search for a text (its statement, "Todos") against f_preco alone, alternated round
// by round.
void BM_ListaPreco_TelaContraFPreco(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    const QString tela = TFormListaPrecoProduto::MontaSQL(0);
    const QString fpreco = QStringLiteral(
        "select * from f_preco((select conflpcod from conf where confempparcod=:empresa), null, "
        "null, null, null, cast(:texto as text), 200)");
    int linhasTela = 0;
    int linhasFPreco = 0;
    TRodadasAlternadas rodadas("tela", "f_preco");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                linhasTela = Consulta(f.conn, tela,
                                      {{"empresa", "1"}, {"texto", "%PRODUTO 4%"}, {"0", "%"}});
            },
            [&] {
                linhasFPreco =
                    Consulta(f.conn, fpreco, {{"empresa", "1"}, {"texto", "%PRODUTO 4%"}});
            });
        if (linhasTela != 200 || linhasFPreco != 200)
            state.SkipWithError("the list or f_preco did not give 200 rows");
    }
    rodadas.Registra(state);
}

} // namespace

BENCHMARK(BM_ConsultaPrecoCodigoBarras_TelaContraDireto)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();
BENCHMARK(BM_ConsultaPrecoDescricao_TelaContraDireto)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11)
    ->UseManualTime();
BENCHMARK(BM_ListaPreco_TelaContraFPreco)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11)
    ->UseManualTime();

BENCHMARK_MAIN();
