// "ov_venda_acumulada" over a distributor's year (GeraAnoDistribuidor: 200,000 invoices of ten
// items), every company, by product, two measures, each side alternating round by round:
// - the report to a PDF in memory through the request path (the request's parameters read, the
//   statement over sd.vw_fat run with its bound values, the listing drawn on the band engine and
//   written) against its floor: the same statement with the same values through bare libpq,
//   every cell read, plus a plain band report of as many pages;
// - the statement over sd.vw_fat against the same aggregate written by hand over nf, nfi, opnf
//   and pro, both through bare libpq; the two give the same rows (checked before the rounds).
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_ano"), dropped and created again
// once; ORVALEK_BENCH_NOTAS makes a smaller year.
//     scripts/pg-local run build/bench/reports/reports_venda_acumulada_bench

#include "ListagemContraPiso.h"
#include "reports/RelatoriosVenda.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

// The aggregate of the report by product, written by hand: the sold lines of the year read
// from the invoices themselves. $1 and $2 the period.
const QByteArray kAgregadoNf =
    "select chave, descricao, ordem, qtde, vltab, vlliq, vltab - vlliq as vldesc,\n"
    "  round(100.0 * vlliq / nullif(sum(vlliq) over (), 0), 2) as perc\n"
    "from (select cast(i.nfiprocod as text) as chave, cast(p.prodes as text) as descricao,\n"
    "    cast(p.prodes as text) as ordem,\n"
    "    sum(coalesce(i.nfiqtde * i.nfiuvemult, 0)) as qtde,\n"
    "    sum(coalesce(round(cast(coalesce(i.nfivltabunit, 0) * coalesce(i.nfiqtde, 0) as\n"
    "      numeric), 2), 0)) as vltab,\n"
    "    sum(coalesce(i.nfivl, 0)) as vlliq\n"
    "  from nf n join opnf o on o.opnfcod = n.nfopnfcod\n"
    "  join nfi i on i.nfinfcod = n.nfcod\n"
    "  left join pro p on p.procod = i.nfiprocod\n"
    "  where n.nfcod > 0 and coalesce(n.nfsta, '') <> 'EX'\n"
    "    and o.opnftopnfcod in ('VE', 'VV', 'VI')\n"
    "    and n.nfdtemi >= cast($1 as date) and n.nfdtemi < cast($2 as date) + 1\n"
    "  group by 1, 2, 3) x\n"
    "order by ordem, chave";

// Every cell of a result, row by row.
QList<QByteArray> Celulas(PGresult *r)
{
    QList<QByteArray> c;
    for (int i = 0; i < PQntuples(r); ++i)
        for (int j = 0; j < PQnfields(r); ++j)
            c << QByteArray(PQgetvalue(r, i, j));
    return c;
}

TParametrosRelatorio Pedido(const TAnoBench &ano)
{
    return TParametrosRelatorio(
        QStringLiteral("ov_venda_acumulada"),
        {QStringLiteral("P_DTDE=") + ano.De.toString(QStringLiteral("dd/MM/yyyy")),
         QStringLiteral("P_DTATE=") + ano.Ate.toString(QStringLiteral("dd/MM/yyyy")),
         QStringLiteral("P_EMP=0"), QStringLiteral("P_RCA=0"), QStringLiteral("P_APR=14"),
         QStringLiteral("P_CLASSIF=1"), QStringLiteral("P_PDV=0"), QStringLiteral("P_USU=10")});
}

void BM_VendaAcumuladaPDF(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    MedeListagemContraPiso(state, *ListagemVendaAcumulada(), Pedido(ano), ano.Conn);
}
BENCHMARK(BM_VendaAcumuladaPDF)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

void BM_VendaAcumuladaVisao(benchmark::State &state)
{
    TAnoBench &ano = AnoBench();
    const TSqlNua nua = SqlNua(*ListagemVendaAcumulada(), Pedido(ano));
    const QList<QByteArray> periodo = {ano.De.toString(Qt::ISODate).toUtf8(),
                                       ano.Ate.toString(Qt::ISODate).toUtf8()};

    // The same rows first, cell by cell.
    PGresult *a = ExecutaComandoNua(ano.Conn, nua.Sql, nua.Valores);
    PGresult *b = ExecutaComandoNua(ano.Conn, kAgregadoNf, periodo);
    const qsizetype linhas = PQntuples(a);
    const bool iguais = Celulas(a) == Celulas(b);
    PQclear(a);
    PQclear(b);
    if (!iguais || linhas == 0) {
        state.SkipWithError("the statement over sd.vw_fat and the aggregate over nf differ");
        return;
    }
    TRodadasAlternadas rodadas("visao", "nf");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                PGresult *r = ExecutaComandoNua(ano.Conn, nua.Sql, nua.Valores);
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                PQclear(r);
            },
            [&] {
                PGresult *r = ExecutaComandoNua(ano.Conn, kAgregadoNf, periodo);
                benchmark::DoNotOptimize(LeTodasCelulas(r));
                PQclear(r);
            });
    }
    rodadas.Registra(state);
    state.counters["linhas"] = double(linhas);
}
BENCHMARK(BM_VendaAcumuladaVisao)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace
