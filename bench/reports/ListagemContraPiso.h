#pragma once

// What the report benchmarks share: the year's size (ORVALEK_BENCH_NOTAS makes a smaller one,
// the clients and payables a tenth of the invoices), a listing's statement as bare libpq runs it,
// and the rounds of a listing drawn to a PDF in memory through the request path against its
// floor: the same statement with the same values through bare libpq, every cell read, plus a
// plain band report of as many pages.

#include "../common/ComandoNuaBench.h"
#include "../common/RelatorioBandasSimples.h"
#include "../common/RodadasAlternadas.h"
#include "GeradorAnoDistribuidor.h"
#include "GeradorProdutos.h"
#include "core/printing/ListagemRelatorio.h"
#include "platform/db/SqlParams.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>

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

// A listing's statement for a request, with its values as text, as bare libpq takes them.
struct TSqlNua
{
    QByteArray Sql;
    QList<QByteArray> Valores;
};

inline TSqlNua SqlNua(const TListagemRelatorio &listagem, const TParametrosRelatorio &pedido)
{
    QList<Variant> parametros;
    TSqlNua s;
    s.Sql = ParseSqlParams(listagem.Sql(pedido, parametros)).Text;
    for (const Variant &v : parametros)
        s.Valores << (v.IsDateKind() ? v.AsDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8()
                                     : v.AsString().toUtf8());
    return s;
}

inline void MedeListagemContraPiso(benchmark::State &state, const TListagemRelatorio &listagem,
                                   const TParametrosRelatorio &pedido, PGconn *conn)
{
    const TSqlNua nua = SqlNua(listagem, pedido);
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
                PGresult *r = ExecutaComandoNua(conn, nua.Sql, nua.Valores);
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                PQclear(r);
                RelatorioBandasSimplesPDF(paginas > 0 ? paginas : 1);
            });
    }
    rodadas.Registra(state);
    state.counters["paginas"] = paginas;
    state.counters["kb_pdf"] = double(bytes) / 1024;
}
