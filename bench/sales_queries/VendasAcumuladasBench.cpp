// "Vendas Acumuladas" of the proposal screen grouped by client, on one month of 100,000 invoice
// items (GeraVendasAno's sales moved into March, ten items an invoice, spread over 200 clients
// with trade names, the items valued and costed, one invoice in twenty a return "DC"):
//  - BM_VendasAcumuladas_TelaContraSQLPuro: "&Selecionar" of the tab as the user clicks it (the
//    statement over sd.vw_fat built and fetched into QueryVenAcum, every cell read) against the
//    same statement with the same bound values through bare libpq, every cell read;
//  - BM_VendasAcumuladas_SQLPuroContraAgregado: that statement bare against a hand-written
//    aggregate over nf, nfi, opnf and par giving the same rows and figures (checked once, before
//    measuring), through bare libpq.
// Each pair alternates round by round; the counters give each side's median and the ratios.
// The server is the one libpq finds through the environment; the database is
// $ORVALEK_BENCH_DB (default "orvalek_bench_vendas_acumuladas"), dropped and created again.
//     scripts/pg-local run build/bench/sales_queries/sales_queries_vendas_acumuladas_bench

#include "../common/CelulasQuery.h"
#include "../common/ConexaoNua.h"
#include "../common/RodadasAlternadas.h"
#include "ComandoPuro.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "products/FrameFormPrecoFiltros.h"
#include "sales_queries/basket/AbasConsultaCestaProp.h"
#include "sales_queries/basket/ConsultasCestaProp.h"
#include "sales_queries/basket/FormCestaProp.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Itens = 100000;
constexpr int Cliente = 5; // "Cliente" in the groupings' list

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_vendas_acumuladas");
}

void EspalhaVendas(PGconn *conn)
{
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             "insert into topnf (topnfcod, topnfdes) values ('VE', 'VENDA'), ('DC', "
             "'DEVOLUCAO') on conflict do nothing",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) values "
             "(91, 'DEVOLUCAO', 'E', 'DC', 'G', 'A') on conflict do nothing",
             "insert into par (parcod, pardes, parfan) select 2000 + g, 'CLIENTE ' || g, "
             "'FANTASIA ' || lpad(g::text, 3, '0') from generate_series(1, 200) g",
             "update nf set nfparcod = 2001 + nfcod % 200, nfnum = nfcod, nfserie = '1', "
             "nfdtemi = timestamp '2026-03-01' + (nfcod % 31) * interval '1 day', nfvl = 100 + "
             "nfcod % 50, nfopnfcod = case when nfcod % 20 = 0 then 91 else 90 end",
             "update nfi set nfivl = nfiqtde * 2.5, nficustoreal = nfiqtde * 1.7",
             "commit",
             "vacuum analyze nf",
             "vacuum analyze nfi",
         })
        ExecutaBench(conn, sql);
}

// The same rows as the tab's statement grouped by client, straight from the tables: an
// invoice's items share out its total, so by client the sales are the invoices' totals.
const char *const Agregado = R"(
with n as (
  select n.nfcod, n.nfparcod, n.nfvl, n.nfsta, o.opnftopnfcod as tipo,
         coalesce(p.parfan, p.pardes) as nome,
         (select sum(round(coalesce(i.nficustoreal, 0), 2)) from nfi i where i.nfinfcod = n.nfcod) as custo
  from nf n left join opnf o on o.opnfcod = n.nfopnfcod left join par p on p.parcod = n.nfparcod
  where n.nfempparcod = $1 and n.nfdtemi between cast($2 as date) and cast($3 as date)
    and (n.nfsta <> 'EX' or o.opnftopnfcod in ('VE','VV'))),
g as (
  select 'D'::varchar(1) as tipo, 'Cliente'::varchar(20) as aprtitulo, nfparcod::varchar(20) as aprcod,
         substr(nome, 1, 25)::varchar(200) as aprdes,
         coalesce(sum(case when tipo in ('VE','VV') and nfsta <> 'EX' then nfvl end), 0) as vl_fat,
         coalesce(sum(case when tipo in ('VE','VV') and nfsta <> 'EX' then custo end), 0) as custo_fat,
         coalesce(sum(case when tipo = 'DC' and nfsta <> 'EX' then nfvl end), 0) as vl_dc,
         coalesce(sum(case when tipo = 'BO' and nfsta <> 'EX' then nfvl end), 0) as vl_bo,
         coalesce(sum(case when tipo = 'TR' and nfsta <> 'EX' then nfvl end), 0) as vl_tr,
         coalesce(sum(case when tipo in ('VE','VV') and nfsta = 'EX' then nfvl end), 0) as vl_canc
  from n group by nfparcod, nome),
t as (select sum(vl_fat) as total from g)
select g.tipo, g.aprtitulo, g.aprcod, g.aprdes,
       coalesce(round(vl_fat / nullif(total, 0) * 100, 2), 0) as part,
       coalesce(round(vl_fat / nullif(total, 0) * 100, 2), 0) as part_classif,
       vl_fat, custo_fat, 0.0000 as cmv, 0.0000 as marg, vl_dc, vl_fat - vl_dc as vl_ven_apurada,
       0.0000 as marg_apurada, vl_bo, vl_tr, vl_canc
from g, t
union all
select 'T', 'Total', '0', 'Total', case when sum(vl_fat) > 0 then 100 else 0 end,
       case when sum(vl_fat) > 0 then 100 else 0 end, sum(vl_fat), sum(custo_fat), 0, 0,
       sum(vl_dc), sum(vl_fat) - sum(vl_dc), 0, sum(vl_bo), sum(vl_tr), sum(vl_canc)
from g
order by 1, 4)";

TFormCestaProp *Tela()
{
    static TFormCestaProp *tela = nullptr;
    if (!tela) {
        CriaBancoVendasAno(Banco(), Itens, EspalhaVendas);
        ConectaTelaBench(Banco());
        tela = new TFormCestaProp;
        TAbasConsultaCestaProp &c = *tela->Consultas;
        c.EditVenAcumEmp->SetText(QStringLiteral("1"));
        c.DtiVenAcum->SetDate(QDate(2026, 3, 1));
        c.DtfVenAcum->SetDate(QDate(2026, 3, 31));
        c.cbApresentacao->SetItemIndex(Cliente);
        c.cbClass->SetItemIndex(0);
    }
    return tela;
}

PGresult *Executa(PGconn *conn, const QByteArray &texto, const std::vector<const char *> &valores)
{
    PGresult *r = PQexecParams(conn, texto.constData(), int(valores.size()), nullptr,
                               valores.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r));
    return r;
}

PGconn *Conexao()
{
    PGconn *conn = ConectaNua(("dbname=" + Banco()).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    // No JIT, as on the program's connection: the same work on both sides.
    PQclear(PQexec(conn, "set jit = off"));
    return conn;
}

TComandoPuro ComandoDaTela()
{
    Tela();
    TSQLParametrizado sql;
    MontaSQLVendasAcumuladas(Cliente, 1, QDate(2026, 3, 1), QDate(2026, 3, 31), false, sql);
    return ComandoPuro(sql.Texto(), sql);
}

const std::vector<const char *> ValoresAgregado{"1", "2026-03-01", "2026-03-31"};

// Both results cell by cell as numbers where they are numbers (the view's sums keep four
// decimals, the aggregate's two).
void ConfereIguais()
{
    static bool conferido = false;
    if (conferido)
        return;
    const TComandoPuro c = ComandoDaTela();
    // A connection of its own, closed before the rounds: neither side measures on the one that
    // ran the comparison.
    PGconn *conn = Conexao();
    PGresult *a = Executa(conn, c.Texto, c.Ponteiros);
    PGresult *b = Executa(conn, Agregado, ValoresAgregado);
    if (PQntuples(a) != PQntuples(b) || PQnfields(a) != PQnfields(b))
        throw std::runtime_error("o agregado não dá as mesmas linhas");
    for (int l = 0; l < PQntuples(a); ++l)
        for (int col = 0; col < PQnfields(a); ++col) {
            const QString x = QString::fromUtf8(PQgetvalue(a, l, col));
            const QString y = QString::fromUtf8(PQgetvalue(b, l, col));
            bool nx = false, ny = false;
            const double dx = x.toDouble(&nx), dy = y.toDouble(&ny);
            if (nx && ny ? std::abs(dx - dy) > 1e-6 : x != y)
                throw std::runtime_error(QStringLiteral("linha %1 coluna %2: %3 / %4")
                                             .arg(l)
                                             .arg(col)
                                             .arg(x, y)
                                             .toStdString());
        }
    std::printf("mesmas %d linhas; total %s\n", PQntuples(a),
                PQgetvalue(a, PQntuples(a) - 1, PQfnumber(a, "vl_fat")));
    PQclear(a);
    PQclear(b);
    PQfinish(conn);
    conferido = true;
}

// One statement bare, every cell read: its rows.
int LeNua(PGconn *conn, const QByteArray &texto, const std::vector<const char *> &valores)
{
    PGresult *r = Executa(conn, texto, valores);
    const int linhas = PQntuples(r);
    benchmark::DoNotOptimize(LeTodasCelulas(r));
    PQclear(r);
    return linhas;
}

// The tab's "&Selecionar" (every cell of QueryVenAcum read) against its statement with the
// same bound values through bare libpq, alternated round by round.
void BM_VendasAcumuladas_TelaContraSQLPuro(benchmark::State &state)
{
    TAbasConsultaCestaProp &c = *Tela()->Consultas;
    const TComandoPuro comando = ComandoDaTela();
    ConfereIguais();
    PGconn *conn = Conexao();
    int linhasNuas = 0;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                c.bbSelecionarClick();
                benchmark::DoNotOptimize(LeCelulasQuery(c.QueryVenAcum));
            },
            [&] { linhasNuas = LeNua(conn, comando.Texto, comando.Ponteiros); });
        if (c.QueryVenAcum->IsEmpty() || c.QueryVenAcum->RecordCount() != linhasNuas)
            state.SkipWithError("os dois lados não trouxeram as mesmas linhas");
    }
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["linhas"] = linhasNuas;
}
BENCHMARK(BM_VendasAcumuladas_TelaContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

// The tab's statement bare against the hand-written aggregate giving the same rows, both through
// bare libpq, alternated round by round.
void BM_VendasAcumuladas_SQLPuroContraAgregado(benchmark::State &state)
{
    const TComandoPuro comando = ComandoDaTela();
    ConfereIguais();
    // Each side on a fresh connection of its own: a backend's plans and caches never favour the
    // other side.
    PGconn *connInstrucao = Conexao();
    PGconn *connAgregado = Conexao();
    int linhas = 0;
    int linhasAgregado = 0;
    TRodadasAlternadas rodadas("instrucao", "agregado");
    for (auto _ : state) {
        rodadas.Rodada(
            state, [&] { linhas = LeNua(connInstrucao, comando.Texto, comando.Ponteiros); },
            [&] { linhasAgregado = LeNua(connAgregado, Agregado, ValoresAgregado); });
        if (linhas == 0 || linhas != linhasAgregado)
            state.SkipWithError("o agregado não deu as mesmas linhas");
    }
    PQfinish(connInstrucao);
    PQfinish(connAgregado);
    rodadas.Registra(state);
    state.counters["linhas"] = linhas;
}
BENCHMARK(BM_VendasAcumuladas_SQLPuroContraAgregado)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

} // namespace
