#pragma once

// A listing of the program over the distributor's year against its floor, for the report
// benchmarks: the listing drawn to a PDF in memory through the request path (the request's
// parameters read, the statement run with its bound values through the data layer, the band
// engine, the PDF written) against the same statement with the same values through bare libpq,
// every cell read, plus a plain band report of as many pages to a PDF in memory. The sides
// alternate round by round; the counters give each side's median, the ratios, the pages and the
// PDF's size.

#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/RelatorioBandasSimples.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorAnoDistribuidor.h"
#include "GeradorProdutos.h"
#include "core/data/Sessao.h"
#include "core/printing/ListagemRelatorio.h"
#include "platform/db/SqlParams.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <stdexcept>

// The year's sizes: the default, or a smaller year with ORVALEK_BENCH_NOTAS invoices (the
// clients and the payables a tenth of them).
inline TTamanhoAnoDistribuidor TamanhoAnoBench()
{
    TTamanhoAnoDistribuidor tamanho;
    if (const QByteArray notas = qgetenv("ORVALEK_BENCH_NOTAS"); notas.toInt() > 0) {
        tamanho.Notas = notas.toInt();
        tamanho.Clientes = std::max(100, tamanho.Notas / 10);
        tamanho.ContasPagar = std::max(100, tamanho.Notas / 10);
    }
    return tamanho;
}

// Bound values as libpq's text parameters (dates yyyy-mm-dd).
inline QList<QByteArray> TextosParametrosBench(const QList<Variant> &parametros)
{
    QList<QByteArray> valores;
    for (const Variant &v : parametros)
        valores << (v.IsDateKind() ? v.AsDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8()
                                   : v.AsString().toUtf8());
    return valores;
}

// The year generated into $ORVALEK_BENCH_DB (default "orvalek_bench_ano", dropped and created
// again), then the rounds of `listagem` for `pedido` against the floor.
inline void ListagemContraPiso(benchmark::State &state, const TListagemRelatorio &listagem,
                               const TParametrosRelatorio &pedido)
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_ano");
    PQfinish(CriaBancoAnoDistribuidor(banco, TamanhoAnoBench()));
    AbreConexaoBench(banco);
    Sessao.CodigoUsuario = 10;
    PGconn *conn = PQconnectdb(("dbname=" + banco).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));

    QList<Variant> parametros;
    const QByteArray sql = ParseSqlParams(listagem.Sql(pedido, parametros)).Text;
    const QList<QByteArray> valores = TextosParametrosBench(parametros);

    int paginas = 0;
    qsizetype bytes = 0;
    TRodadasAlternadas rodadas("relatorio", "piso");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                const TReportDocument documento = listagem.Documento(pedido);
                paginas = documento.PageCount();
                bytes = documento.ToPdf().size();
                benchmark::DoNotOptimize(bytes);
            },
            [&] {
                PGresult *r = ExecutaComandoNua(conn, sql, valores);
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                PQclear(r);
                RelatorioBandasSimplesPDF(paginas > 0 ? paginas : 1);
            });
    }
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["paginas"] = paginas;
    state.counters["kb_pdf"] = double(bytes) / 1024;
}
