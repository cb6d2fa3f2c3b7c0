// Two benchmarks of the purchase order screens, side by side in one run.
//
// The purchase order's suggestion list on the product generator's 50,000 products (ten
// suppliers of 5,000 products each) and a year of sales (one million invoice items): the
// statement the screen builds (MontaSQLSugestaoCompra over the stock and invoicing views), opened
// through the program's query with every cell read, against one hand-written aggregate over
// est, fpe, forn, nf and nfi that returns the same figures, sent through bare libpq.
//
// The purchase order query over 100,000 orders: "Selecionar" of TFormConsultaPC (every date,
// open and received orders: the statement built, opened, the first order's items and
// instalments loaded) against its own statement through bare libpq with every cell read.
//
// ORVALEK_BENCH_EXPLICA=1 prints both statements' plans (explain analyze) first.
//
// A GoogleTest program (never registered with ctest) on the server libpq finds
// through the environment; the database is $ORVALEK_BENCH_DB (default
// "orvalek_bench_sugestao"), dropped and created again:
//     scripts/pg-local run build/bench/stock/stock_sugestao_compra_bench

#include "../common/ConexaoNua.h"
#include "GeradorProdutos.h"
#include "MedidasBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "stock/FormConsultaPC.h"
#include "stock/SugestaoCompra.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int Empresa = 1;
constexpr int Fornecedor = 1001; // 5,000 of the products
const TTamanhoProdutos Tamanho;
// Keeps the cells read from being optimised away.
volatile size_t Lidos = 0;

// The same rows and figures written by hand: stock, turnover over 90 days, sales of the three
// previous months and of the current one, minimum, ideal, suggestion and excess in units and in
// supplier packages.
const char *const SugestaoNua = R"(
with v as (
  select i.nfiprocod as pro,
         sum(i.nfiqtde * i.nfiuvemult) filter (where n.nfdtemi >= current_date - 90) / 90.0 as giro,
         sum(i.nfiqtde * i.nfiuvemult) filter (where n.nfdtemi >= date_trunc('month', current_date) - interval '3 month' and n.nfdtemi < date_trunc('month', current_date) - interval '2 month') as q3,
         sum(i.nfiqtde * i.nfiuvemult) filter (where n.nfdtemi >= date_trunc('month', current_date) - interval '2 month' and n.nfdtemi < date_trunc('month', current_date) - interval '1 month') as q2,
         sum(i.nfiqtde * i.nfiuvemult) filter (where n.nfdtemi >= date_trunc('month', current_date) - interval '1 month' and n.nfdtemi < date_trunc('month', current_date)) as q1,
         sum(i.nfiqtde * i.nfiuvemult) filter (where n.nfdtemi >= date_trunc('month', current_date)) as q0
  from nf n join nfi i on i.nfinfcod = n.nfcod join opnf o on o.opnfcod = n.nfopnfcod
  where n.nfempparcod = $1 and n.nfsta <> 'EX' and o.opnftopnfcod in ('VE','VI','VV')
    and n.nfdtemi >= date_trunc('month', current_date) - interval '4 month'
    and i.nfiprocod in (select fpeprocod from fpe where fpeforparcod = $2 and fpeempparcod = $1)
  group by i.nfiprocod),
b as (
  select e.estprocod, p.prodes, e.estqtde, coalesce(e.estqtde,0) - coalesce(e.estqtderes,0) - coalesce(e.estqtdebloq,0) - coalesce(e.estqtdepend,0) - coalesce(e.estqtdediverg,0) as disp,
         coalesce(e.estqtdecompra, 0) as compra, coalesce(v.giro, 0) as giro,
         case when e.estqtdemin > 0 then e.estqtdemin else coalesce(fo.forpze * coalesce(v.giro, 0), 0) end as qtmin,
         coalesce(fo.formargsegest, 0) as margem, coalesce(nullif(f.fpemult, 0), 1) as mult,
         coalesce(v.q3, 0) as q3, coalesce(v.q2, 0) as q2, coalesce(v.q1, 0) as q1, coalesce(v.q0, 0) as q0,
         e.estvlnfultentr, e.estcustocompra, f.fpecodproforn
  from est e join pro p on p.procod = e.estprocod
  join fpe f on f.fpeprocod = e.estprocod and f.fpeempparcod = e.estempparcod and f.fpeforparcod = $2
  left join forn fo on fo.forparcod = $2
  left join v on v.pro = e.estprocod
  where e.estempparcod = $1 and e.estforalinha = 'N')
select b.*, round(qtmin) + margem * giro as qtideal,
       greatest(round(round(qtmin) + margem * giro - disp - compra), 0) as qtsug,
       greatest(-(round(qtmin) + margem * giro - disp - compra), 0) as qtexesso,
       greatest(round(round((qtmin + margem * giro) / mult) - disp / mult - compra / mult), 0) as for_qtsug,
       q3 / mult, q2 / mult, q1 / mult, q0 / mult, estvlnfultentr * mult, estcustocompra * mult
from b order by giro desc)";

} // namespace

TEST(SugestaoCompraBench, SugestaoDeUmFornecedor)
{
    const QByteArray banco = NomeBancoBench("orvalek_bench_sugestao");
    PGconn *conn = CriaBancoBench(banco);
    GeraProdutos(conn, Tamanho);
    GeraFornecedoresProdutos(conn, Tamanho, 10);
    GeraVendasAno(conn, Tamanho);
    ExecutaBench(conn, "update est set estforalinha = 'N'");
    ExecutaBench(conn, "update forn set forpze = 10, formargsegest = 2");
    ExecutaBench(conn, "analyze");
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    Sessao.CodigoEmpresa = Empresa;
    const int rodadas = RodadasBench(5);
    // As the program's connection: no JIT compilation (its cost, not the statement's, would be
    // timed on the bare side of the screen's statement).
    ExecutaBench(conn, "set jit = off");

    TFiltroSugestaoCompra filtro;
    filtro.Empresa = Empresa;
    filtro.Fornecedor = Fornecedor;
    filtro.ProdutosDoPedido = {QStringLiteral("0")};
    QList<Variant> valores;
    const QString sql = MontaSQLSugestaoCompra(filtro, valores);
    const QByteArray empresa = QByteArray::number(Empresa);
    const QByteArray fornecedor = QByteArray::number(Fornecedor);
    const char *parametros[] = {empresa.constData(), fornecedor.constData()};

    // The screen's statement through bare libpq too: how much is the statement, how much the
    // program's query.
    QString textoNosso = sql;
    for (int i = int(valores.size()) - 1; i >= 0; --i)
        textoNosso.replace(QStringLiteral(":%1").arg(i), QStringLiteral("$%1").arg(i + 1));
    const QByteArray sqlNosso = textoNosso.toUtf8();
    QList<QByteArray> textos;
    for (const Variant &v : valores)
        textos << v.AsString().toUtf8();
    std::vector<const char *> parametrosNossos;
    for (const QByteArray &t : textos)
        parametrosNossos.push_back(t.constData());

    if (qEnvironmentVariableIsSet("ORVALEK_BENCH_EXPLICA"))
        for (int lado = 0; lado < 2; ++lado) {
            const QByteArray e =
                "explain (analyze, buffers) " + (lado ? QByteArray(SugestaoNua) : sqlNosso);
            PGresult *r =
                PQexecParams(conn, e.constData(), lado ? 2 : int(parametrosNossos.size()), nullptr,
                             lado ? parametros : parametrosNossos.data(), nullptr, nullptr, 0);
            for (int i = 0; i < PQntuples(r); ++i)
                std::printf("%s\n", PQgetvalue(r, i, 0));
            PQclear(r);
        }
    std::vector<double> nossa, nua, nossaNua;
    int linhas = 0, linhasNuas = 0;
    double sugestao = 0, sugestaoNua = 0;
    for (int r = 0; r < rodadas; ++r) {
        QElapsedTimer t;
        t.start();
        TQuery q(&dbvux());
        q.SQL().SetText(sql);
        q.Params().SetValues(VarArrayOf(valores));
        AbreTabela(q);
        size_t lidos = 0;
        double soma = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i)
                lidos += q.Fields(i).AsString().size();
            soma += q.FieldByName(QStringLiteral("qtsug")).AsFloat();
        }
        nossa.push_back(t.nsecsElapsed() / 1e6);
        Lidos = Lidos + lidos;
        linhas = q.RecordCount();
        sugestao = soma;

        t.restart();
        PGresult *nosso = PQexecParams(conn, sqlNosso.constData(), int(parametrosNossos.size()),
                                       nullptr, parametrosNossos.data(), nullptr, nullptr, 0);
        ASSERT_EQ(PQresultStatus(nosso), PGRES_TUPLES_OK) << PQerrorMessage(conn);
        Lidos = Lidos + LeTodasCelulas(nosso);
        nossaNua.push_back(t.nsecsElapsed() / 1e6);
        PQclear(nosso);

        t.restart();
        PGresult *res =
            PQexecParams(conn, SugestaoNua, 2, nullptr, parametros, nullptr, nullptr, 0);
        ASSERT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQerrorMessage(conn);
        Lidos = Lidos + LeTodasCelulas(res);
        nua.push_back(t.nsecsElapsed() / 1e6);
        linhasNuas = PQntuples(res);
        const int coluna = PQfnumber(res, "qtsug");
        sugestaoNua = 0;
        for (int i = 0; i < linhasNuas; ++i)
            sugestaoNua += std::atof(PQgetvalue(res, i, coluna));
        PQclear(res);
    }
    PQfinish(conn);

    const double m = Mediana(nossa), b = Mediana(nua);
    std::printf("Suggestion for a supplier of %d products: %.1f ms (its statement alone through "
                "libpq %.1f ms); hand-written aggregate %.1f ms; %.2fx\n",
                linhas, m, Mediana(nossaNua), b, m / b);
    EXPECT_EQ(linhas, 5000);
    EXPECT_EQ(linhas, linhasNuas);
    EXPECT_NEAR(sugestao, sugestaoNua, 1e-6 * std::max(1.0, sugestaoNua));
    EXPECT_LE(m, 2 * b);
}

// Runs after the suggestion, on its database: 100,000 orders of the ten suppliers.
TEST(SugestaoCompraBench, ConsultaDePedidos)
{
    ASSERT_TRUE(dbvux().Connected());
    const QByteArray banco = NomeBancoBench("orvalek_bench_sugestao");
    PGconn *conn = ConectaNua(("dbname=" + banco).constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    ExecutaBench(conn, "insert into pc (pcempparcod, pcsta, pcforparcod, pccadhorario, pcdtprog, "
                       "pcvltotal) select 1, case when g % 3 = 0 then 'FT' else 'AA' end, 1001 + "
                       "g % 10, now() - g * interval '5 minutes', current_date + g % 30, g % "
                       "1000 + 0.5 from generate_series(1, 100000) g");
    ExecutaBench(conn, "analyze");
    const int rodadas = RodadasBench(5);
    TFormConsultaPC tela;
    tela.CheckQData->SetChecked(true);
    tela.cbStaAA->SetChecked(true);
    tela.cbStaFT->SetChecked(true);
    tela.cbStaEX->SetChecked(false);
    std::vector<double> nossa, nua;
    int linhas = 0, linhasNuas = 0;
    for (int r = 0; r < rodadas; ++r) {
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(tela.Selecionar());
        // Every cell read as the grid paints it: without moving the screen's current order
        // (each move loads that order's items and instalments).
        const auto aoRolar = tela.QPC->AfterScroll;
        tela.QPC->AfterScroll = {};
        size_t lidos = 0;
        for (tela.QPC->First(); !tela.QPC->Eof(); tela.QPC->Next())
            for (int i = 0; i < tela.QPC->FieldCount(); ++i)
                lidos += tela.QPC->Fields(i).AsString().size();
        tela.QPC->AfterScroll = aoRolar;
        nossa.push_back(t.nsecsElapsed() / 1e6);
        Lidos = Lidos + lidos;
        linhas = tela.QPC->RecordCount();

        // The same statement, its one parameter (the statuses) sent as text.
        QString texto = tela.QPC->SQL().Text();
        texto.replace(QStringLiteral(":sta"), QStringLiteral("$1"));
        const QByteArray sql = texto.toUtf8();
        const char *status[] = {"{AA,FT}"};
        t.restart();
        PGresult *res =
            PQexecParams(conn, sql.constData(), 1, nullptr, status, nullptr, nullptr, 0);
        ASSERT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQerrorMessage(conn);
        Lidos = Lidos + LeTodasCelulas(res);
        nua.push_back(t.nsecsElapsed() / 1e6);
        linhasNuas = PQntuples(res);
        PQclear(res);
    }
    PQfinish(conn);
    const double m = Mediana(nossa), b = Mediana(nua);
    std::printf("Purchase order query over %d orders: %.1f ms; bare statement %.1f ms; %.2fx\n",
                linhas, m, b, m / b);
    EXPECT_EQ(linhas, 100000);
    EXPECT_EQ(linhas, linhasNuas);
    EXPECT_LE(m, 2 * b);
}
