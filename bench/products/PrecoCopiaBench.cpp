// The price grid's book copy and simulation panel on the product generator's database
// (50,000 products with three sellable packagings each, prices in book 1, plans in price
// columns 1 and 3):
//  - CopiaLivroPreco of book 1 onto three books for every product, as "Copiar Livro" runs it
//    (its transaction, the arrays bound; the targets already hold every row, so each run
//    updates 150,000 rows), alternated round by round with the bare insert … on conflict do
//    update writing the same rows, sent with its transaction through libpq in one pipeline;
//  - one refresh of the grid's simulation panel (AbreQuerySimulacao on a TQuery, the column
//    titles set), product varying, alternated with its statement through bare libpq, every
//    value read.
// Medians of each side and of the rounds' ratios.
// The server is the one libpq finds through the environment; the database is
// $ORVALEK_BENCH_DB (default "orvalek_bench_preco_copia"), dropped and created again.
//     scripts/pg-local run build/bench/products/preco_copia_bench

#include "../common/ComandoNuaBench.h"
#include "../common/PipelineNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "products/FormPrecoCopiaLivro.h"
#include "products/SimulacaoPreco.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int Produtos = 50000;
const QList<int> Alvos{11, 12, 13};

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_preco_copia");
}

PGconn *Conexao()
{
    static PGconn *conn = nullptr;
    if (conn)
        return conn;
    conn = CriaBancoBench(Banco());
    TTamanhoProdutos tamanho;
    tamanho.Produtos = Produtos;
    GeraProdutos(conn, tamanho);
    PreparaVendas(conn, tamanho);
    for (const char *sql :
         {"insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (11, 'ALVO 1', 'SP', 1), "
          "(12, 'ALVO 2', 'SP', 1), (13, 'ALVO 3', 'SP', 1)",
          "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual) select "
          "l, precoprocod, 'S', 1 from preco, generate_series(11, 13) l where precolpcod = 1",
          "analyze"})
        ExecutaBench(conn, sql);
    dbvux().SetConnectionString("dbname=" + Banco());
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    Sessao.CodigoEmpresa = 1;
    Sessao.CodigoUsuario = 0;
    dbvux().Execute(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
    return conn;
}

QList<int> TodosProdutos()
{
    QList<int> produtos;
    for (int i = 1; i <= Produtos; ++i)
        produtos << i;
    return produtos;
}

const char *const CopiaNua =
    "insert into preco as p (precolpcod, precoprocod, precodisp, precoperccom, "
    "precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum, "
    "precocadusuparcod, precocadhorario, acao) select a.lpcod, b.precoprocod, b.precodisp, "
    "b.precoperccom, b.precomargideal, b.precovlvendafuturo, b.precovlvendaatual, "
    "b.precodesc, b.precoaum, 0, localtimestamp, 'COPIA' from preco b join lp a on a.lpcod "
    "= any($1::integer[]) where b.precolpcod = 1 and b.precoprocod = any($2::integer[]) "
    "on conflict (precolpcod, precoprocod) do update set precodisp = excluded.precodisp, "
    "precoperccom = excluded.precoperccom, precomargideal = excluded.precomargideal, "
    "precovlvendafuturo = excluded.precovlvendafuturo, precovlvendaatual = "
    "excluded.precovlvendaatual, precodesc = excluded.precodesc, precoaum = "
    "excluded.precoaum, precoaltusuparcod = excluded.precocadusuparcod, precoalthorario = "
    "excluded.precocadhorario, acao = excluded.acao";

// "Copiar Livro" alternated round by round with the bare insert of the same rows, sent with its
// transaction in one pipeline.
void BM_CopiaLivroTelaContraSQLPuro(benchmark::State &state)
{
    PGconn *conn = Conexao();
    const QList<int> produtos = TodosProdutos();
    QByteArray lista = "{";
    for (int i = 1; i <= Produtos; ++i)
        lista += (i > 1 ? "," : "") + QByteArray::number(i);
    lista += "}";
    const std::vector<TInstrucaoNua> nua{
        {"begin", {}}, {CopiaNua, {"{11,12,13}", lista}}, {"commit", {}}};
    int linhas = 0;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { linhas = CopiaLivroPreco(1, Alvos, produtos); },
            [&] { PipelineNua(conn, nua); });
    if (linhas != 3 * Produtos)
        state.SkipWithError("the copy did not write every row");
    rodadas.Registra(state);
}

// One refresh of the simulation panel alternated round by round with its statement through
// bare libpq (every value read), the product varying from round to round.
void BM_PainelSimulacaoContraSQLPuro(benchmark::State &state)
{
    PGconn *conn = Conexao();
    TQuery query(&dbvux());
    TDBGrid grid;
    for (int i = 0; i < 13; ++i)
        grid.Columns().Add();
    TSQLParametrizado sql;
    MontaSQLSimulacao(sql, 12.5, 1, 1, true);
    // The same statement with libpq's numbered parameters.
    QString texto = sql.Texto();
    texto.replace(QStringLiteral(":sim_base"), QStringLiteral("$1"))
        .replace(QStringLiteral(":sim_livro"), QStringLiteral("$2"))
        .replace(QStringLiteral(":sim_produto"), QStringLiteral("$3"));
    const QByteArray comando = texto.toUtf8();
    int produto = 1;
    int soma = 0;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { AbreQuerySimulacao(query, grid, 5, 12.5, 1, produto, true); },
            [&] {
                const QByteArray p = QByteArray::number(produto);
                PGresult *r = ExecutaComandoNua(conn, comando, {"12.5", "1", p});
                for (int l = 0; l < PQntuples(r); ++l)
                    for (int c = 0; c < PQnfields(r); ++c)
                        soma += int(PQgetlength(r, l, c));
                PQclear(r);
            });
        produto = produto % Produtos + 7;
    }
    benchmark::DoNotOptimize(soma);
    if (query.RecordCount() != 3)
        state.SkipWithError("the panel did not show three packagings");
    rodadas.Registra(state);
}

} // namespace

BENCHMARK(BM_CopiaLivroTelaContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->UseManualTime();
BENCHMARK(BM_PainelSimulacaoContraSQLPuro)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->UseManualTime();
