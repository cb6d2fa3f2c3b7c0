// "&Selecionar" of the invoice query screen on 200,000 invoices of 10 items (the year of sales
// of GeraVendasAno, grown to two million items; the invoices numbered, spread over 100 clients,
// every fifth one selling product 7 on its first line):
// the screen's selection with an issue period (March to May), a party and a product, as the user
// clicks it (the invoice statement fetched into QueryNF, the current invoice's detail tabs open
// with it, the totals line; every cell of the list read), against the same two statements with
// the same bound values through bare libpq in one pipeline, every cell read. The two sides
// alternate round by round; the counters give each side's median and the ratios.
// The server is the one libpq finds through the environment; the database is
// $ORVALEK_BENCH_DB (default "orvalek_bench_consulta_nf"), dropped and created again.
//     scripts/pg-local run build/bench/sales_queries/sales_queries_consulta_nf_bench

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
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"
#include "sales_queries/FormConsultaNF.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int Itens = 2000000; // ten an invoice

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_consulta_nf");
}

// The year's invoices numbered (series "1"), issued, out and entered on their day, for the
// clients 2001 to 2100 in turn, with their values; product 7 on the first line of every fifth.
void EspalhaNotas(PGconn *conn)
{
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             "insert into par (parcod, pardes, parfan) select 2000 + g, 'CLIENTE ' || g, 'C' || "
             "g from generate_series(1, 100) g",
             "update nf set nfparcod = 2001 + nfcod % 100, nfnum = nfcod, nfserie = '1', "
             "nfdtemi = timestamp '2026-01-01' + (nfcod % 365) * interval '1 day', nfdtsai = "
             "timestamp '2026-01-01 10:00' + (nfcod % 365) * interval '1 day', nfcadhorario = "
             "timestamp '2026-01-01 08:00' + (nfcod % 365) * interval '1 day', nfvl = 100 + "
             "nfcod % 50, nfvlpro = 90 + nfcod % 50",
             "update nfi set nfiprocod = 7, nfiuvecod = 7 where nfiseq = 1 and nfinfcod % 5 = 0",
             "commit",
             "vacuum analyze nf",
             "vacuum analyze nfi",
         })
        ExecutaBench(conn, sql);
}

TFormConsultaNF *Tela()
{
    static TFormConsultaNF *tela = nullptr;
    if (!tela) {
        CriaBancoVendasAno(Banco(), Itens, EspalhaNotas);
        ConectaTelaBench(Banco());
        tela = new TFormConsultaNF;
        // Client 2011 (every invoice of it sells product 7), issued March to May.
        tela->EditEmp->SetText(QStringLiteral("1"));
        tela->Editpar->SetText(QStringLiteral("2011"));
        tela->EditProCod->SetText(QStringLiteral("7"));
        tela->CheckQData->SetChecked(false);
        tela->ComboData->SetItemIndex(1);
        tela->Dti->SetDate(QDate(2026, 3, 1));
        tela->Dtf->SetDate(QDate(2026, 5, 31));
    }
    return tela;
}

// The screen's selection and its two statements bare in one pipeline, alternated round by round.
void BM_ConsultaNF_TelaContraSQLPuro(benchmark::State &state)
{
    TFormConsultaNF &f = *Tela();
    TSQLParametrizado notas;
    MontaSQLConsultaNF(f.Filtros(), notas);
    const TComandoPuro cNotas = ComandoPuro(notas.Texto(), notas);
    const TComandoPuro cTotais = ComandoPuro(SQLTotaisConsultaNF(notas), notas);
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
                benchmark::DoNotOptimize(LeCelulasQuery(f.QueryNF));
                if (f.QueryNF->IsEmpty())
                    state.SkipWithError("nada encontrado");
            },
            [&] {
                linhas = LeTudoEmPipeline(conn, {&cNotas, &cTotais});
                if (linhas[0] <= 0 || linhas[1] != 1)
                    state.SkipWithError("nada encontrado pelas instruções");
            });
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["notas"] = f.QueryNF->RecordCount();
    state.counters["notas_libpq"] = linhas.empty() ? 0 : linhas[0];
    std::printf("%s\n", qPrintable(f.StatusBar1->Panels()[2].Text()));
}
BENCHMARK(BM_ConsultaNF_TelaContraSQLPuro)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

} // namespace
