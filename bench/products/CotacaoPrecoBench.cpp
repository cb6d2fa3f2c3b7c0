// The price quotation on the order benchmarks' pricing data (GeradorProdutos, PreparaVendas:
// 50,000 products, three sellable packagings each), for a book of five price columns:
//   - TFormLLP's statement over the telemarketing channel view (tp_tl, its columns computed by
//     the view from preco and the plans' factors), 100 rows, every cell read;
//   - the same statement with the view replaced by the prices computed straight from preco
//     (the five factors written in as numbers);
// alternated round by round, medians of each side and of the rounds' ratios.
// The server is the one libpq finds through the environment; the database $ORVALEK_BENCH_DB
// (default "orvalek_bench_cotacao") is dropped and recreated.
//     scripts/pg-local run build-rel/bench/products/products_cotacao_preco_bench

#include "../common/RodadasAlternadas.h"
#include "ConsultaNomeadaBench.h"
#include "GeradorProdutos.h"

#include "platform/db/SqlParams.h"
#include "products/FormLLP.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const QList<int> ColunasBench = {1, 2, 3, 4, 5};

void MostraPlanos(PGconn *conn);
void ConfereResultados(PGconn *conn);

struct Fixture
{
    PGconn *conn = nullptr;

    Fixture()
    {
        conn = CriaBancoBench(NomeBancoBench("orvalek_bench_cotacao"));
        TTamanhoProdutos tamanho;
        GeraProdutos(conn, tamanho);
        PreparaVendas(conn, tamanho);
        ExecutaBench(conn, "insert into lpclp (lpclplpcod, lpclpclpcod) select 1, g from "
                           "generate_series(1, 5) g");
        ExecutaBench(conn, "analyze");
        ExecutaBench(conn, "select set_config('orvalek.empresa', '1', false)");
        MostraPlanos(conn);
        ConfereResultados(conn);
    }
    ~Fixture() { PQfinish(conn); }

    static Fixture &Get()
    {
        static Fixture f;
        return f;
    }
};

// Runs a statement written with named parameters, every cell read; returns the row count.
int Consulta(PGconn *conn, const QString &sql, const QHash<QString, QByteArray> &valores)
{
    PGresult *r = ExecutaNomeadaBench(conn, sql, valores);
    benchmark::DoNotOptimize(LeTodasCelulas(r));
    const int linhas = PQntuples(r);
    PQclear(r);
    return linhas;
}

// The factor of a column as the channel views take it (its first principal plan's, else 1).
QString FatorColuna(PGconn *conn, int coluna)
{
    const QByteArray sql = "select coalesce((select case when plpgpercfin > 0 then plpgpercfin "
                           "else 1 end from plpg where plpgtipo = 'P' and plpgcol = " +
                           QByteArray::number(coluna) + " order by plpgcod limit 1), 1)::text";
    PGresult *r = PQexec(conn, sql.constData());
    const QString fator = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return fator;
}

// The quotation's statement with the channel view replaced by the prices computed from the
// book's price row the statement already reads (tabelas_preco is preco).
QString SemVisao(PGconn *conn)
{
    QString sql = TFormLLP::MontaSQL(ColunasBench, 0, true, false, false);
    for (int coluna : ColunasBench) {
        const QString subconsulta = QStringLiteral("(select c.tp_cl_") + QString::number(coluna) +
                                    QStringLiteral(" from tp_tl c where c.tp_cl_lpcod=tp_lp_codigo "
                                                   "and c.tp_cl_ssegcod = ssegcod)");
        if (!sql.contains(subconsulta))
            throw std::runtime_error("the channel price is not in the statement");
        sql.replace(subconsulta,
                    QStringLiteral("round(round(tp_preco_venda * uvemult::numeric * (1 + "
                                   "coalesce(uvepercdifpreco, 0)::numeric / 100), 4) * ") +
                        FatorColuna(conn, coluna) + QStringLiteral(", 4)"));
    }
    return sql;
}

QString SemVisao(PGconn *conn);
void MostraPlano(PGconn *conn, const QString &sql);
const QHash<QString, QByteArray> &ValoresCotacaoBench();

// Every cell of a statement's 100 rows, in order.
QStringList Celulas(PGconn *conn, const QString &sql)
{
    PGresult *r = ExecutaNomeadaBench(conn, sql, ValoresCotacaoBench());
    QStringList celulas;
    for (int i = 0; i < PQntuples(r); ++i)
        for (int j = 0; j < PQnfields(r); ++j)
            celulas << QString::fromUtf8(PQgetvalue(r, i, j));
    PQclear(r);
    return celulas;
}

// Both statements give the same rows and prices, cell by cell, before anything is measured.
void ConfereResultados(PGconn *conn)
{
    const QStringList tela = Celulas(conn, TFormLLP::MontaSQL(ColunasBench, 0, true, false, false));
    const QStringList direto = Celulas(conn, SemVisao(conn));
    if (tela.isEmpty() || tela != direto)
        throw std::runtime_error("the two statements give different rows");
}

void MostraPlanos(PGconn *conn)
{
    if (qEnvironmentVariableIsEmpty("ORVALEK_BENCH_EXPLAIN"))
        return;
    MostraPlano(conn, TFormLLP::MontaSQL(ColunasBench, 0, true, false, false));
    MostraPlano(conn, SemVisao(conn));
    std::exit(0);
}

const QHash<QString, QByteArray> ValoresCotacao = {{"empresa", "1"}, {"livro", "1"}, {"0", "%"}};

const QHash<QString, QByteArray> &ValoresCotacaoBench()
{
    return ValoresCotacao;
}

// With ORVALEK_BENCH_EXPLAIN set, the plans of both statements on stderr first.
void MostraPlano(PGconn *conn, const QString &sql)
{
    if (qEnvironmentVariableIsEmpty("ORVALEK_BENCH_EXPLAIN"))
        return;
    QString texto = QStringLiteral("explain (analyze, buffers) ") + sql;
    texto.replace(QStringLiteral(":empresa"), QStringLiteral("1"))
        .replace(QStringLiteral(":livro"), QStringLiteral("1"))
        .replace(QStringLiteral(":0"), QStringLiteral("'%'"));
    PGresult *r = PQexec(conn, texto.toUtf8().constData());
    for (int i = 0; i < PQntuples(r); ++i)
        fprintf(stderr, "%s\n", PQgetvalue(r, i, 0));
    fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    PQclear(r);
}

// The quotation's statement alternated round by round with the one computed from preco.
void BM_CotacaoContraPreco(benchmark::State &state)
{
    Fixture &f = Fixture::Get();
    const QString visao = TFormLLP::MontaSQL(ColunasBench, 0, true, false, false);
    const QString preco = SemVisao(f.conn);
    TRodadasAlternadas rodadas("visao", "preco");
    int linhas[2] = {0, 0};
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { linhas[0] = Consulta(f.conn, visao, ValoresCotacao); },
            [&] { linhas[1] = Consulta(f.conn, preco, ValoresCotacao); });
    if (linhas[0] != 100 || linhas[1] != 100)
        state.SkipWithError("a statement did not give 100 rows");
    rodadas.Registra(state);
}

} // namespace

BENCHMARK(BM_CotacaoContraPreco)->Unit(benchmark::kMillisecond)->Iterations(40)->UseManualTime();

BENCHMARK_MAIN();
