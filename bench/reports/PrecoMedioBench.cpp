// The average price by product and packaging and the accumulated daily sales over a
// distributor's year (GeraAnoDistribuidor), three measures, each side alternating round by round:
// - "&Selecionar" of TFrmRelNFI: the year's outgoing invoices by emission date, every company,
//   ordered by product (its statement and its totals' statement), from the click to every cell of
//   the grid's query read as the grid paints it, against the same two statements with the same
//   values through bare libpq in one pipeline, every value read;
// - "&Selecionar" of TFormVenAcumulada for company 1 and the last 30 days of the year, the same
//   way against its statement bare;
// - that statement bare against the six partial results (sales with cost and profit, ordered and
//   cut, served and not invoiced, bonus, cancelled, returned) written by hand over the physical
//   columns, sent in one pipeline and summed by day in the client; both compared cell by cell
//   before the rounds.
// The year has no product tree below the department, nor orders, bonus or return invoices, so
// the benchmark adds them once: ten sections, twenty categories and fifty subcategories with
// every product in one; for the measured month (company 1) an order for each sale invoice (one
// in five still "AA", a line in three ordered one more than it served), the cost of every line,
// a bonus invoice for one sale in twenty and a client return for one in fifty. The database is
// $ORVALEK_BENCH_DB (default "orvalek_bench_ano"); ORVALEK_BENCH_NOTAS makes a smaller year,
// ORVALEK_BENCH_MANTEM keeps one already made.
//     ORVALEK_BENCH_NOTAS=20000 scripts/pg-local run
//     build-bench/bench/reports/reports_preco_medio_bench

#include "ListagemContraPiso.h"
#include "SelecaoContraPiso.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/RadioGroup.h"
#include "reports/FormVenAcumulada.h"
#include "reports/FrmRelPrecMedio.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QMap>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// The measured month: the year's last 30 days.
QDate InicioMes()
{
    return AnoBench().Ate.addDays(-29);
}

// The year with the month's orders, costs, bonuses and returns, and a bare connection opened as
// the program opens its own.
PGconn *ConexaoNuaMes()
{
    static PGconn *conn = [] {
        const QByteArray de = InicioMes().toString(Qt::ISODate).toUtf8();
        const QByteArray mes = "nfempparcod = 1 and nfserie = '1' and nfdtemi >= '" + de + "'";
        AcrescentaAoAno(
            "select 1 from opnf where opnfcod = 9702",
            {"begin",
             "insert into topnf (topnfcod, topnfdes) values ('BO', 'BONIFICACAO'), "
             "('DC', 'DEVOLUCAO') on conflict do nothing",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta) values "
             "(9701, 'BONIFICACAO', 'S', 'BO', 'G'), (9702, 'DEVOLUCAO CLIENTE', 'E', "
             "'DC', 'G')",
             // the product tree the average price joins: 10 sections, 20 categories,
             // 50 subcategories
             "insert into depp (deppcod, deppdes) values (1, 'GERAL') on conflict do "
             "nothing",
             "insert into secp (secpcod, secpdes, secpdeppcod) select g, 'SECAO ' || g, "
             "1 from generate_series(1, 10) g on conflict do nothing",
             "insert into cat (catcod, catdes, catsecpcod) select g, 'CATEGORIA ' || g, "
             "1 + g % 10 from generate_series(1, 20) g on conflict do nothing",
             "insert into scat (scatcod, scatdes, scatcatcod) select g, 'SUBCATEGORIA ' "
             "|| g, 1 + g % 20 from generate_series(1, 50) g on conflict do nothing",
             "update pro set proscatcod = 1 + procod % 50 where proscatcod is null",
             "update nfi set nficustoreal = round(nfivlunit * 0.7, 4) from nf where "
             "nfcod = nfinfcod and " +
                 mes,
             "insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, pvcliparcod, "
             "pvrcaparcod, pvcadhorario) select nfempparcod, nfcod, case when nfcod % 5 = "
             "0 then 'AA' else 'FT' end, nfopnfcod, nfparcod, nfrcaparcod, nfcadhorario "
             "from nf where " +
                 mes,
             "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
             "pviuvemult, pviqtde, pviqtdeate, pvivlven) select nfempparcod, nfcod, "
             "nfiseq, nfiprocod, nfiuvecod, 1, nfiqtde + case when nfiseq % 3 = 0 then 1 "
             "else 0 end, nfiqtde, nfivlunit from nf join nfi on nfinfcod = nfcod where " +
                 mes,
             "insert into nf (nfcod, nfempparcod, nfparcod, nfrcaparcod, nfnum, nfserie, "
             "nfopnfcod, nfsta, nftipoemissao, nfmodelo, nfdtemi, nfcadhorario, nfvl, "
             "nftccod) select 9000000 + nfcod, nfempparcod, nfparcod, nfrcaparcod, nfnum, "
             "'9', case when nfcod % 20 = 0 then 9701 else 9702 end, 'FT', 'P', '55', "
             "nfdtemi, nfcadhorario, nfvl, nftccod from nf where " +
                 mes + " and (nfcod % 20 = 0 or nfcod % 50 = 1)",
             "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, "
             "nfiuvemult, nfivlunit, nfivl, nficustoreal) select 9000000 + nfinfcod, "
             "nfiseq, nfiprocod, nfiuvecod, nfiqtde, nfiuvemult, nfivlunit, nfivl, "
             "nficustoreal from nfi join nf on nfcod = nfinfcod where " +
                 mes + " and (nfcod % 20 = 0 or nfcod % 50 = 1)",
             "commit", "analyze"});
        return ConectaNuaAno();
    }();
    return conn;
}

void BM_RelNFIAnoPorProduto(benchmark::State &state)
{
    PGconn *conn = ConexaoNuaMes();
    auto tela = std::make_unique<TFrmRelNFI>();
    tela->rdNatureza->SetItemIndex(1);
    tela->ComboData->SetItemIndex(1);
    tela->CheckQData->SetChecked(false);
    tela->Dti->SetDate(AnoBench().De);
    tela->Dtf->SetDate(AnoBench().Ate);
    tela->ComboOrdem->SetItemIndex(0);
    MedeSelecaoContraPiso(state, conn,
                          {InstrucaoNua(tela->MontaSQL(false)), InstrucaoNua(tela->MontaSQL(true))},
                          [&] {
                              tela->Selecionar();
                              return tela->QRelEst;
                          });
}
BENCHMARK(BM_RelNFIAnoPorProduto)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// The accumulated daily sales screen on the measured month.
std::unique_ptr<TFormVenAcumulada> TelaVenAcumuladaMes()
{
    auto tela = std::make_unique<TFormVenAcumulada>();
    tela->Dti->SetDate(InicioMes());
    tela->Dtf->SetDate(AnoBench().Ate);
    return tela;
}

void BM_VendaAcumuladaMes(benchmark::State &state)
{
    PGconn *conn = ConexaoNuaMes();
    auto tela = TelaVenAcumuladaMes();
    MedeSelecaoContraPiso(state, conn, {InstrucaoNua(tela->MontaSQL())}, [&] {
        tela->Selecionar();
        return tela->QueryPai;
    });
}
BENCHMARK(BM_VendaAcumuladaMes)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// The six partial results written by hand over the physical columns, each per day ("yyyy-mm-dd"
// first): $1 the company, $2 and $3 the period's bounds.
const char *const kParciais[] = {
    // sales: invoiced, cost, profit
    "select cast(nfdtemi as date), sum(round(nfivl, 2)), sum(round(cast(nficustoreal * nfiqtde * "
    "nfiuvemult as numeric), 2)), sum(round(cast(nfivl - nficustoreal * nfiqtde * nfiuvemult as "
    "numeric), 2)) from nf join opnf on opnfcod = nfopnfcod join nfi on nfinfcod = nfcod where "
    "opnftopnfcod = 'VE' and opnfsta <> 'C' and nfsta <> 'EX' and nfcod > 0 and nfempparcod = $1 "
    "and nfdtemi >= $2 and nfdtemi < $3 group by 1",
    // orders: cut, served
    "select cast(pvcadhorario as date), sum(round(cast(pviqtde * pvivlven as numeric), 2)) - "
    "sum(round(cast(pviqtdeate * pvivlven as numeric), 2)), sum(round(cast(pviqtdeate * pvivlven "
    "as numeric), 2)) from pv join opnf on opnfcod = pvopnfcod join pvi on pvipvempparcod = "
    "pvempparcod and pvipvcod = pvcod where opnftopnfcod = 'VE' and opnfsta <> 'C' and pvsta in "
    "('AA', 'MP', 'MT', 'FN', 'FT') and pvempparcod = $1 and pvcadhorario >= $2 and pvcadhorario "
    "< $3 group by 1",
    // served, not invoiced
    "select cast(pvcadhorario as date), sum(round(cast(pviqtdeate * pvivlven as numeric), 2)) "
    "from pv join opnf on opnfcod = pvopnfcod join pvi on pvipvempparcod = pvempparcod and "
    "pvipvcod = pvcod where opnftopnfcod = 'VE' and opnfsta <> 'C' and pvsta in ('AA', 'MP', "
    "'MT') and pvempparcod = $1 and pvcadhorario >= $2 and pvcadhorario < $3 group by 1",
    // bonus, cancelled, returned
    "select cast(nfdtemi as date), sum(round(nfivl, 2)) from nf join opnf on opnfcod = nfopnfcod "
    "join nfi on nfinfcod = nfcod where opnftopnfcod = 'BO' and opnfnat = 'S' and opnfsta <> 'C' "
    "and nfsta <> 'EX' and nfcod > 0 and nfempparcod = $1 and nfdtemi >= $2 and nfdtemi < $3 "
    "group by 1",
    "select cast(nfdtemi as date), sum(round(nfivl, 2)) from nf join opnf on opnfcod = nfopnfcod "
    "join nfi on nfinfcod = nfcod where opnftopnfcod = 'VE' and opnfsta <> 'C' and nfsta = 'EX' "
    "and nfcod > 0 and nfempparcod = $1 and nfdtemi >= $2 and nfdtemi < $3 group by 1",
    "select cast(nfdtemi as date), sum(round(nfivl, 2)) from nf join opnf on opnfcod = nfopnfcod "
    "join nfi on nfinfcod = nfcod where opnftopnfcod = 'DC' and opnfsta <> 'C' and nfsta <> 'EX' "
    "and nfcod > 0 and nfempparcod = $1 and nfdtemi >= $2 and nfdtemi < $3 group by 1",
};

// Where each partial result's columns go in the screen's row (demi, atendido, nao_faturado,
// faturado, custo, lucro, bonificado, cancelado, devolvido, corte).
const std::vector<std::vector<int>> kColunasParciais = {{3, 4, 5}, {9, 1}, {2}, {6}, {7}, {8}};

// A null cell.
const QByteArray kNulo = QByteArrayLiteral("<null>");

// The six partial results in one pipeline, summed by day into the screen's rows.
QList<QList<QByteArray>> ParciaisPorDia(PGconn *conn, const QList<QByteArray> &valores)
{
    std::vector<TInstrucaoNua> consultas;
    for (const char *sql : kParciais)
        consultas.push_back({QByteArray(sql), valores});
    EnviaEmPipelineNua(conn, consultas);
    QMap<QByteArray, QList<QByteArray>> dias;
    RecebePipelineNua(conn, consultas.size(), false, [&](size_t i, const PGresult *r) {
        for (int l = 0; l < PQntuples(r); ++l) {
            QList<QByteArray> &dia = dias[QByteArray(PQgetvalue(r, l, 0))];
            if (dia.isEmpty())
                dia = QList<QByteArray>(10, kNulo);
            for (int c = 1; c < PQnfields(r); ++c)
                dia[kColunasParciais[i][c - 1]] =
                    PQgetisnull(r, l, c) ? kNulo : QByteArray(PQgetvalue(r, l, c));
        }
    });
    QList<QList<QByteArray>> linhas;
    for (auto d = dias.begin(); d != dias.end(); ++d) {
        QList<QByteArray> linha = d.value();
        const QByteArray &iso = d.key(); // yyyy-mm-dd
        linha[0] = iso.mid(8, 2) + '/' + iso.mid(5, 2) + '/' + iso.left(4);
        for (int c : {3, 5}) // faturado and lucro 0 on a day without sales
            if (linha[c] == kNulo)
                linha[c] = "0";
        linhas << linha;
    }
    return linhas;
}

QList<QList<QByteArray>> LinhasNua(PGresult *r)
{
    QList<QList<QByteArray>> linhas;
    for (int l = 0; l < PQntuples(r); ++l) {
        QList<QByteArray> linha;
        for (int c = 0; c < PQnfields(r); ++c)
            linha << (PQgetisnull(r, l, c) ? kNulo : QByteArray(PQgetvalue(r, l, c)));
        linhas << linha;
    }
    return linhas;
}

void BM_VendaAcumuladaMesContraParciais(benchmark::State &state)
{
    PGconn *conn = ConexaoNuaMes();
    const TInstrucaoNua nua = InstrucaoNua(TelaVenAcumuladaMes()->MontaSQL());
    const QList<QByteArray> valores = {
        QByteArrayLiteral("1"), InicioMes().toString(Qt::ISODate).toUtf8() + " 00:00:00",
        AnoBench().Ate.addDays(1).toString(Qt::ISODate).toUtf8() + " 00:00:00"};
    PGresult *r = ExecutaComandoNua(conn, nua.first, nua.second);
    const QList<QList<QByteArray>> tela = LinhasNua(r);
    PQclear(r);
    const QList<QList<QByteArray>> parciais = ParciaisPorDia(conn, valores);
    if (tela.isEmpty() || tela != parciais) {
        std::fprintf(stderr, "instrução %lld dias, parciais %lld dias\n",
                     static_cast<long long>(tela.size()), static_cast<long long>(parciais.size()));
        for (qsizetype i = 0; i < std::min(tela.size(), parciais.size()); ++i)
            if (tela[i] != parciais[i]) {
                std::fprintf(stderr, "%s\n%s\n", tela[i].join(' ').constData(),
                             parciais[i].join(' ').constData());
                break;
            }
        state.SkipWithError("a instrução e as parciais não dão os mesmos números");
        return;
    }
    TRodadasAlternadas rodadas("instrucao", "parciais");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                PGresult *res = ExecutaComandoNua(conn, nua.first, nua.second);
                benchmark::DoNotOptimize(LeTodasCelulas(res));
                PQclear(res);
            },
            [&] { benchmark::DoNotOptimize(ParciaisPorDia(conn, valores).size()); });
    rodadas.Registra(state);
    state.counters["dias"] = double(tela.size());
}
BENCHMARK(BM_VendaAcumuladaMesContraParciais)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseManualTime();

} // namespace
