// "&Selecionar" of the sales-order query screen on 100,000 orders of 20 lines (the billing
// generator's approved orders, grown: ten sellers, entry dates over a year, three in four
// invoiced with their invoice, one in forty with a second live invoice):
// the screen's selection with a representative, a period and two statuses, as the user clicks
// it (the order statement fetched into QueryPV, the totals line and QueryAgrupPro; the current
// order's detail tabs open with it), against the same three statements with the same bound
// values through bare libpq in one pipeline, every cell read; alternated round by round, medians.
// The server is the one libpq finds through the environment; the database is
// $ORVALEK_BENCH_DB (default "orvalek_bench_consulta_pv"), dropped and created again.
//     scripts/pg-local run build/bench/sales_queries/sales_queries_consulta_pv_bench

#include "../common/ConexaoNua.h"
#include "../common/RodadasAlternadas.h"
#include "ComandoPuro.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"
#include "sales_queries/FormConsultaPV.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>
#include <vector>

namespace {

constexpr int Pedidos = 100000;
constexpr int Itens = 20;

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_consulta_pv");
}

// The billing generator's orders spread over sellers 10 to 19 and a year of entry dates (their
// clients placed in localities, one in ten in none); the orders whose code is not a multiple of
// 4 invoiced ("FT", one live invoice each), every 40th of them with a second one.
void EspalhaPedidos(PGconn *conn)
{
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             // The clients' localities (the grouped lines show them): nine localities over
             // the orders' clients, one client in ten without one, client 20 in the first.
             "insert into prac (praccod, pracdes) values (1, 'PRACA')",
             "insert into rota (rotacod, rotades) values (1, 'ROTA')",
             "insert into loc (loccod, locdes, loclpcod, locmuncod, locpraccod, locrotacod) "
             "select g, 'LOCALIDADE ' || g, 1, 3550308, 1, 1 from generate_series(1, 9) g",
             "update cli set cliloccod = case when cliparcod = 20 then 1 else nullif(cliparcod "
             "% 10, 0) end where cliparcod = 20 or cliparcod > 20000",
             "insert into par (parcod, pardes, parfan, parmuncod) select 10 + g, 'VENDEDOR ' || "
             "g, 'V' || g, 3550308 from generate_series(1, 9) g",
             "insert into rca (rcaparcod, rcacrcod, rcausadebcred) select 10 + g, 1, 'N' from "
             "generate_series(1, 9) g",
             "update pv set pvrcaparcod = 10 + pvcod % 10, pvcadhorario = timestamp '2026-01-01 "
             "08:00' + (pvcod % 365) * interval '1 day' + (pvcod % 600) * interval '1 minute', "
             "pvsta = case when pvcod % 4 = 0 then 'AA' else 'FT' end",
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
             "nftipoemissao, nfrcaparcod, nfplpgcod, nftccod, nfpvcod) select 2000000 + pvcod, 1, "
             "20, pvcod, '1', 1, 'FT', 'P', pvrcaparcod, 2, 1, pvcod from pv where pvsta = 'FT'",
             "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
             "nftipoemissao, nfrcaparcod, nfplpgcod, nftccod, nfpvcod) select 1000000 + pvcod, "
             "1, 20, 1000000 + pvcod, '1', 1, 'FT', 'P', pvrcaparcod, 2, 1, pvcod from pv where "
             "pvsta = 'FT' and pvcod % 40 = 1",
             "commit",
             "analyze",
         })
        ExecutaBench(conn, sql);
}

TFormConsultaPV *Tela()
{
    static TFormConsultaPV *tela = nullptr;
    if (!tela) {
        PGconn *conn = CriaBancoBench(Banco());
        TTamanhoProdutos tamanho;
        tamanho.Produtos = 5000;
        tamanho.Empresas = 1;
        GeraProdutos(conn, tamanho);
        PreparaVendas(conn, tamanho);
        PreparaFaturamento(conn, Pedidos, Itens);
        EspalhaPedidos(conn);
        PQfinish(conn);
        ConectaTelaBench(Banco());
        tela = new TFormConsultaPV;
        // Seller 13, March to May, approved and invoiced.
        tela->EditRcaCod->SetText(QStringLiteral("13"));
        tela->CheckQData->SetChecked(false);
        tela->Dti->SetDate(QDate(2026, 3, 1));
        tela->Dtf->SetDate(QDate(2026, 5, 31));
        for (TCheckBox *c :
             {tela->chkPVAP, tela->chkPVAB, tela->chkPVMP, tela->chkPVMT, tela->chkPVEX})
            c->SetChecked(false);
    }
    return tela;
}

// The screen's selection and its three statements bare, alternated round by round.
void BM_ConsultaPV_TelaContraSQLPuro(benchmark::State &state)
{
    TFormConsultaPV &f = *Tela();
    const TFiltrosConsultaPV filtros = f.Filtros();
    TSQLParametrizado pedidos, agrupado;
    MontaSQLConsultaPV(filtros, Sessao.CodigoEmpresa, pedidos);
    MontaSQLAgrupProConsultaPV(filtros, Sessao.CodigoEmpresa, agrupado);
    const TComandoPuro cPedidos = ComandoPuro(pedidos.Texto(), pedidos);
    const TComandoPuro cTotais = ComandoPuro(SQLTotaisConsultaPV(pedidos), pedidos);
    const TComandoPuro cAgrupado = ComandoPuro(agrupado.Texto(), agrupado);
    PGconn *conn = ConectaNua(("dbname=" + Banco()).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    std::vector<int> linhas;
    TRodadasAlternadas rodadas("tela", "libpq");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                f.Selecionar();
                if (f.QueryPV->IsEmpty() || f.QueryAgrupPro->IsEmpty())
                    state.SkipWithError("nada encontrado");
            },
            [&] {
                linhas = LeTudoEmPipeline(conn, {&cPedidos, &cTotais, &cAgrupado});
                if (linhas[0] <= 0 || linhas[2] <= 0)
                    state.SkipWithError("nada encontrado pelas instruções");
            });
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["pedidos"] = f.QueryPV->RecordCount();
    state.counters["produtos"] = f.QueryAgrupPro->RecordCount();
    state.counters["pedidos_libpq"] = linhas.empty() ? 0 : linhas[0];
    state.counters["produtos_libpq"] = linhas.empty() ? 0 : linhas[2];
    std::printf("%s\n", qPrintable(f.StatusBar1->Panels()[2].Text()));
}
BENCHMARK(BM_ConsultaPV_TelaContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

} // namespace
