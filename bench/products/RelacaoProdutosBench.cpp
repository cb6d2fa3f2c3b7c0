// "Relação" of the product screens' consultation page on the product generator's 50,000
// products (with their department and, in each company, a principal supplier):
//  - "&Selecionar" without filters, as the user opens it: the statement
//    built, every row fetched into QRelPro and the count caption "Qtde Total: 50000";
//  - alternated round by round with the same statement with the same parameters through bare
//    libpq, every value of every row read (medians of each side and of the rounds' ratios).
// The server is the one libpq finds through the environment; the database is
// $ORVALEK_BENCH_DB (default "orvalek_bench_relacao"), dropped and created again.
//     scripts/pg-local run build/bench/products/products_relacao_bench

#include "../common/ConexaoNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "products/FrameConsultaProduto.h"
#include "products/RegistroProdutos.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>
#include <vector>

namespace {

const TTamanhoProdutos Tamanho;

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_relacao");
}

TFrameConsultaProduto *Frame()
{
    static TFrameConsultaProduto *frame = nullptr;
    if (!frame) {
        PGconn *conn = CriaBancoBench(Banco());
        GeraProdutos(conn, Tamanho);
        GeraFornecedoresProdutos(conn, Tamanho);
        PQfinish(conn);
        dbvux().SetConnectionString("dbname=" + Banco());
        dbvux().Open();
        RegistrarParesColunasProdutos();
        Sessao.CodigoEmpresa = 1;
        dbvux().Execute(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
        frame = new TFrameConsultaProduto;
    }
    return frame;
}

const QString &Legenda()
{
    static const QString legenda =
        QStringLiteral("Qtde Total: ") + QString::number(Tamanho.Produtos);
    return legenda;
}

// The screen's "&Selecionar" alternated round by round with the statement as the screen built
// it, with its parameters' values, through libpq alone (every cell read).
void BM_Relacao_TelaContraSQLPuro(benchmark::State &state)
{
    TFrameConsultaProduto &f = *Frame();
    f.bbSelVend->Click();
    const TParsedSql sql = ParseSqlParams(f.QRelPro->SQL().Text());
    std::vector<QByteArray> valores;
    for (const QString &nome : sql.Names)
        valores.push_back(f.QRelPro->Params().ParamByName(nome).AsString().toUtf8());
    std::vector<const char *> ponteiros;
    for (const QByteArray &v : valores)
        ponteiros.push_back(v.constData());
    PGconn *conn = ConectaNua(("dbname=" + Banco()).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    PQclear(PQexec(conn, "select set_config('orvalek.empresa', '1', false)"));
    int linhas = 0;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { f.bbSelVend->Click(); },
            [&] {
                PGresult *r = PQexecParams(conn, sql.Text.constData(), int(ponteiros.size()),
                                           nullptr, ponteiros.data(), nullptr, nullptr, 0);
                linhas = PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : -1;
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                PQclear(r);
            });
    PQfinish(conn);
    if (f.Panel20->Caption() != Legenda() || linhas != f.QRelPro->RecordCount())
        state.SkipWithError(qPrintable(f.Panel20->Caption()));
    rodadas.Registra(state);
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_Relacao_TelaContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();

} // namespace
