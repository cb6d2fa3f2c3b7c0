// The free-invoice list of the assembly by invoices over 10,000 invoices of 5 items (company 1,
// each invoice on its own order): the screen's query opened on the list's statement against the
// same statement through bare libpq with every value read. The two sides alternate round by
// round; the counters give each side's median and the ratios. The server is the one libpq finds
// through the environment; the database is $ORVALEK_BENCH_DB (default
// "orvalek_bench_notas_car"), dropped and created again.
//     scripts/pg-local run build/bench/transport/transport_notas_carregamento_bench

#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TQuery.h"
#include "transport/loadings/NotasCarregamento.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>

namespace {

constexpr int Notas = 10000;

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_notas_car");
}

void PreparaBanco()
{
    PGconn *conn = CriaBancoFaturamento(Banco(), 2000, Notas, 5);
    for (const char *sql : {
             "begin",
             "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
             "nftipoemissao, nfmodelo, nfdtemi, nfvl, nfpesob, nfvol) select 1, pvcliparcod, "
             "pvcod, '3', 1, 'FT', 'P', '55', current_date, pvvltotal, 10, 1 from pv",
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, "
             "nfippcod) select nfcod, pviseq, pviprocod, pviuvecod, pviqtde, pviuvemult, pvipvcod "
             "from nf join pvi on pvipvempparcod = 1 and pvipvcod = nfnum where nfserie = '3'",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
    PQfinish(conn);
}

void BM_ListaNotasLivres(benchmark::State &state)
{
    PreparaBanco();
    AbreConexaoBench(Banco());
    PGconn *conn = ConectaNua(("dbname=" + Banco()).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    const TConsultaNotasCarregamento consulta =
        ConsultaNotasCarregamento(TListaNotasCarregamento::Livres, 0, 1, {});
    const TParsedSql nua = ParseSqlParams(consulta.Sql);
    const QList<QByteArray> valores{QByteArray("1")};
    TQuery lista(&dbvux());
    lista.SQL().SetText(consulta.Sql);
    TRodadasAlternadas rodadas("tela", "libpq");
    int linhasTela = 0;
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                lista.Close();
                lista.Params().SetValues(consulta.Parametros);
                lista.Open();
                linhasTela = lista.RecordCount();
            },
            [&] {
                PGresult *r = ExecutaComandoNua(conn, nua.Text, valores);
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                PQclear(r);
            });
        if (linhasTela != Notas)
            state.SkipWithError("a lista não trouxe as 10.000 notas livres");
    }
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["notas"] = linhasTela;
}
BENCHMARK(BM_ListaNotasLivres)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
