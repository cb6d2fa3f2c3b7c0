// The customer-service screen's order entry over a distributor's year with a 50,000-product
// book (GeraAnoDistribuidor, ORVALEK_BENCH_PRODUTOS): the product listing of layout 1 (the
// price column of the telemarketing channel) for the first client, as the item line asks it,
// against the same statement with the same bound value through bare libpq on a fresh
// connection of its own, every cell read on both sides, alternated round by round (medians).
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_pedido_apoio"), made once.
//     scripts/pg-local run build/bench/crm/crm_pedido_apoio_bench

#include "../common/CelulasQuery.h"
#include "../common/ConexaoBench.h"
#include "../common/ConexaoNua.h"
#include "../common/RodadasAlternadas.h"
#include "../reports/GeradorAnoDistribuidor.h"
#include "../reports/ListagemContraPiso.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TQuery.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/ItemPVVarejo.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <stdexcept>

namespace {

struct TBancoPedido
{
    QByteArray Banco;
    int Cliente = 0;
    int Plano = 0;
};

TBancoPedido &Banco()
{
    static TBancoPedido b = [] {
        TTamanhoAnoDistribuidor tamanho;
        tamanho.Produtos = qEnvironmentVariableIntValue("ORVALEK_BENCH_PRODUTOS");
        if (tamanho.Produtos <= 0)
            tamanho.Produtos = 50000;
        tamanho.Clientes = 2000;
        tamanho.Notas = 2000;
        tamanho.NotasCompra = 200;
        tamanho.ContasPagar = 200;
        TBancoPedido r;
        r.Banco = NomeBancoBench("orvalek_bench_pedido_apoio");
        PGconn *gerador = CriaBancoAnoDistribuidor(r.Banco, tamanho);
        PQclear(PQexec(gerador, "update conf set conf_lay_col_disp_pvi = 1"));
        PQclear(PQexec(gerador, "analyze"));
        PQfinish(gerador);
        AbreConexaoBench(r.Banco);
        Sessao.CodigoUsuario = 10;
        r.Cliente = PrimeiroCliente;
        r.Plano = RetornaValorSQL(QStringLiteral("select coalesce(cli_plano_pagamento, 1) from cli "
                                                 "where cliparcod = :0"),
                                  r.Cliente)
                      .AsInteger();
        return r;
    }();
    return b;
}

void BM_ListaProdutosLayout1(benchmark::State &state)
{
    TBancoPedido &b = Banco();
    TContextoVarejo c;
    c.Canal = QStringLiteral("TL");
    c.Empresa = 1;
    c.Cliente = b.Cliente;
    c.Plano = b.Plano;
    c.Livro =
        RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0)"), b.Cliente).AsInteger();
    c.LivroCliente = c.Livro;
    c.ColunaPreco = RetornaColunaPrecoPlano(b.Cliente, b.Plano);
    c.Layout = 1;
    const QString sql = SQLBuscaVarejo(TLookupVarejo::Produtos, 2, c);
    const QByteArray padrao = "%";
    // ORVALEK_BENCH_MOSTRA_SQL=1 prints the statement (to explain it with the same value).
    if (qEnvironmentVariableIntValue("ORVALEK_BENCH_MOSTRA_SQL") > 0)
        fprintf(stderr, "%s\n", sql.toUtf8().constData());
    // The floor: the same text with the bound value as $1, on a fresh connection.
    QByteArray nua = sql.toUtf8();
    nua.replace(":0", "$1");
    PGconn *piso = ConectaNua("dbname=" + b.Banco);
    if (PQstatus(piso) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(piso));
    // The session's company, as the login sets it (the packaging views read it).
    PQclear(PQexec(piso, "select set_config('orvalek.empresa', '1', false)"));
    TQuery lista(&dbvux());
    int linhas = 0;
    qint64 celulasTela = 0;
    size_t celulasPiso = 0;
    TRodadasAlternadas rodadas("tela", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                lista.Close();
                lista.SQL().SetText(sql);
                lista.Params().Items(0).SetAsString(QString::fromLatin1(padrao));
                lista.Open();
                celulasTela = LeCelulasQuery(&lista);
            },
            [&] {
                const char *valores[] = {padrao.constData()};
                PGresult *r =
                    PQexecParams(piso, nua.constData(), 1, nullptr, valores, nullptr, nullptr, 0);
                linhas = PQntuples(r);
                celulasPiso = LeTodasCelulas(r);
                PQclear(r);
            });
    }
    rodadas.Registra(state);
    state.counters["produtos"] = linhas;
    state.counters["produtos_tela"] = lista.RecordCount();
    benchmark::DoNotOptimize(celulasTela);
    benchmark::DoNotOptimize(celulasPiso);
    if (lista.RecordCount() != linhas || linhas == 0) {
        fprintf(stderr, "screen %d rows, bare %d rows\n", lista.RecordCount(), linhas);
        state.SkipWithError("the screen and the bare statement read different rows");
    }
    PQfinish(piso);
}
BENCHMARK(BM_ListaProdutosLayout1)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

} // namespace
