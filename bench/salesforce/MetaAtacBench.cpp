// The goals and campaigns screen on a distributor's year (GeraAnoDistribuidor: 300
// representatives, 200 suppliers spread here over 20 distributions and made each product's
// principal supplier in every company, 200,000 invoices of ten items), with every client holding
// the price book in every company, one alternative representative per client, and a "RCA /
// Distribuição" goal with a target on every representative and distribution. Two measures, each
// side alternating round by round (medians):
// - the goal's item rows loaded by the screen (every representative crossed with every
//   distribution, left-joined to the targets) and every cell read, against the same statement
//   with the same values bare through libpq;
// - the indicators of one item (the representative and distribution that sold most in the month
//   before the goal; the month before, the quarter and the six months' bases) opened and read,
//   against the same statement bare.
// The database is $ORVALEK_BENCH_DB (default "orvalek_bench_metas"), dropped and created again
// once; ORVALEK_BENCH_NOTAS makes a smaller year.
//     scripts/pg-local run build/bench/salesforce/salesforce_metas_bench

#include "../common/CelulasQuery.h"
#include "../common/ComandoNuaBench.h"
#include "../common/ConexaoBench.h"
#include "../common/RodadasAlternadas.h"
#include "../common/SelecaoNua.h"
#include "GeradorAnoDistribuidor.h"
#include "GeradorProdutos.h"
#include "ListagemContraPiso.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "salesforce/FormMetaAtac.h"
#include "salesforce/IndicadoresMeta.h"
#include "salesforce/TiposMeta.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QDate>
#include <QString>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Distribuicoes = 20;
constexpr int TipoDistribuicao = 1; // "RCA / Distribuição" in the screen's list

void Executa(PGconn *conn, const QByteArray &sql)
{
    PQclear(ExecutaComandoNua(conn, sql));
}

struct TAnoMetas
{
    PGconn *Conn = nullptr;
    int Meta = 0;
    QDate Inicio, Fim;
    // The representative and distribution that sold most in the month before the goal.
    int Representante = 0, Distribuicao = 0;
};

TAnoMetas &Ano()
{
    static TAnoMetas ano = [] {
        const QByteArray banco = NomeBancoBench("orvalek_bench_metas");
        PGconn *conn = CriaBancoAnoDistribuidor(banco, TamanhoAnoBench());
        const QByteArray d = QByteArray::number(Distribuicoes);
        for (const QByteArray &sql : std::initializer_list<QByteArray>{
                 "insert into distri (distri_cod, distri_des) select g, 'DISTRIBUICAO ' || g "
                 "from generate_series(1, " +
                     d + ") g",
                 "update forn set forn_distri_cod = 1 + forparcod % " + d,
                 // Every product a principal supplier in every company, sold there.
                 "with f as (select forparcod, row_number() over (order by forparcod) - 1 as i, "
                 "count(*) over () as n from forn) insert into fpe (fpeempparcod, fpeprocod, "
                 "fpeforparcod, fpetipo) select empparcod, procod, forparcod, 'P' from emp, pro, "
                 "f where f.i = pro.procod % f.n on conflict do nothing",
                 "update est set estdispven = 'S' where estdispven is null",
                 // The invoice items as the invoice writers stamp them.
                 "update nfi set nficadhorario = nf.nfcadhorario from nf where nf.nfcod = "
                 "nfi.nfinfcod",
                 "insert into clilp (clilpcliparcod, clilpempparcod, clilplpcod) select "
                 "cliparcod, empparcod, 1 from cli, emp on conflict do nothing",
                 "insert into clirca (clircacliparcod, clircarcaparcod) select cliparcod, "
                 "31001 + (cliparcod * 13) % 300 from cli on conflict do nothing",
                 "insert into meta (metacod, metades, metasta, metadtini, metadtfim, metagrupo, "
                 "metaitem) values (1, 'META DISTRIBUICAO', 'A', date_trunc('month', current_date "
                 "- 30), current_date - 1, 'VENDEDOR', 'DISTRIBUICAO')",
                 "insert into metai (metaimetacod, metaigrupocod, metaiitemcod, metaiobjvltipo, "
                 "metaiobjvl) select 1, rcaparcod, distri_cod, 'V', 1000 + rcaparcod % 97 from "
                 "rca, distri",
                 "vacuum analyze",
             })
            Executa(conn, sql);
        PQfinish(conn);
        AbreConexaoBench(banco);
        TAnoMetas a;
        a.Conn = PQconnectdb(("dbname=" + banco).constData());
        if (PQstatus(a.Conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(a.Conn));
        // The session as the program's connection sets it (no JIT compiling of the plans).
        for (const char *sql :
             {"SET DateStyle TO 'ISO, YMD'", "SET IntervalStyle TO 'postgres'", "SET jit = off"})
            Executa(a.Conn, sql);
        PGresult *r = ExecutaComandoNua(a.Conn, "select metadtini, metadtfim from meta");
        a.Meta = 1;
        a.Inicio = QDate::fromString(QString::fromLatin1(PQgetvalue(r, 0, 0)), Qt::ISODate);
        a.Fim = QDate::fromString(QString::fromLatin1(PQgetvalue(r, 0, 1)), Qt::ISODate);
        PQclear(r);
        r = ExecutaComandoNua(
            a.Conn,
            "select fat_rca_cod, forn_distri_cod from sd.vw_fat join forn on fat_forn_cod "
            "= forparcod, meta where fat_emp_cod = 1 and fat_rca_cod is not null and fat_nf_sta <> "
            "'EX' and fat_opnftipo_cod = 'VE' and fat_nf_dtemi >= metadtini - "
            "interval '1 month' and fat_nf_dtemi < metadtfim - interval '1 month' + "
            "interval '1 day' "
            "group by 1, 2 order by count(*) desc limit 1");
        a.Representante = QByteArray(PQgetvalue(r, 0, 0)).toInt();
        a.Distribuicao = QByteArray(PQgetvalue(r, 0, 1)).toInt();
        PQclear(r);
        return a;
    }();
    return ano;
}

// The statement's text for libpq and its values as text, in the order of its parameters.
struct TNua
{
    QByteArray Texto;
    std::vector<QByteArray> Valores;
    // Run bare on the connection, every cell read; the rows.
    int Le(PGconn *conn) const
    {
        std::vector<const char *> p;
        for (const QByteArray &v : Valores)
            p.push_back(v.constData());
        TSelecaoNua s;
        s.Executa(conn, Texto.constData(), p);
        benchmark::DoNotOptimize(s.Caracteres);
        return s.Linhas;
    }
};

TNua Nua(const QString &sql, const TParams &params)
{
    const TParsedSql parsed = ParseSqlParams(sql);
    TNua n;
    n.Texto = parsed.Text;
    for (const QString &nome : parsed.Names) {
        const Variant v = const_cast<TParams &>(params).ParamByName(nome).Value();
        n.Valores.push_back(v.IsDateKind() ? v.AsDate().toString(Qt::ISODate).toLatin1()
                                           : v.AsString().toLatin1());
    }
    return n;
}

void BM_ItensRCADistribuicao(benchmark::State &state)
{
    TAnoMetas &ano = Ano();
    TFormMetaAtac tela;
    tela.cbTipo->SetItemIndex(TipoDistribuicao);
    tela.AbreMeta(ano.Meta);
    if (tela.TipoCarregado() != TipoDistribuicao) {
        state.SkipWithError("the goal did not open as \"RCA / Distribuição\"");
        return;
    }
    const TNua nua = Nua(TFormMetaAtac::SQLItens(TipoDistribuicao, true), tela.QItem->Params());
    tela.QItem->SetFiltered(false);
    state.counters["linhas"] = double(tela.QItem->RecordCount());
    TRodadasAlternadas rodadas("tela", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                tela.CarregaItens(true);
                // Every row read: the group's filter off, without the row's indicators.
                const auto rolagem = tela.QItem->AfterScroll;
                tela.QItem->AfterScroll = nullptr;
                tela.QItem->SetFiltered(false);
                benchmark::DoNotOptimize(LeCelulasQuery(tela.QItem));
                tela.QItem->AfterScroll = rolagem;
            },
            [&] { benchmark::DoNotOptimize(nua.Le(ano.Conn)); });
    rodadas.Registra(state);
}
BENCHMARK(BM_ItensRCADistribuicao)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

void BM_IndicadoresItem(benchmark::State &state)
{
    TAnoMetas &ano = Ano();
    TIndicadoresMeta ind;
    ind.Tipo = TipoDistribuicao;
    ind.Representante = ano.Representante;
    ind.Distribuicao = ano.Distribuicao;
    ind.Empresa = 1;
    ind.TipoItem = TipoItemMetaParaTexto(timDistribuicao);
    ind.Inicio = ano.Inicio;
    ind.Fim = ano.Fim;
    TQuery q(&dbvux());
    ind.Prepara(q);
    const TNua nua = Nua(ind.SQL(), q.Params());
    q.Open();
    state.counters["linhas"] = double(q.RecordCount());
    state.counters["linhas_nua"] = double(nua.Le(ano.Conn));
    std::fprintf(stderr, "representante %d, distribuicao %d, %s a %s\n", ind.Representante,
                 ind.Distribuicao, qPrintable(ind.Inicio.toString(Qt::ISODate)),
                 qPrintable(ind.Fim.toString(Qt::ISODate)));
    TRodadasAlternadas rodadas("tela", "nua");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                ind.Prepara(q);
                q.Open();
                benchmark::DoNotOptimize(LeCelulasQuery(&q));
            },
            [&] { benchmark::DoNotOptimize(nua.Le(ano.Conn)); });
    rodadas.Registra(state);
}
BENCHMARK(BM_IndicadoresItem)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

} // namespace
