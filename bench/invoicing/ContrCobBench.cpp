// The invoice query with collection contracts on 100,000 invoices of 10 items (the year of
// sales of GeraVendasAno; the invoices numbered, spread over 100 clients, valued):
//  - BM_ContrCob_Selecao: "&Selecionar" of the exit invoices of any date (every cell of the
//    list read) against the same statement with the same bound values through bare libpq;
//  - BM_ContrCob_Contrato: a contract code written to the 1,000 marked invoices of one client
//    through "&Gravar" against one set-based update of the 1,000 invoices of the next client
//    through bare libpq (the screen's own rows would be refused by its changed-column guard).
// The two sides alternate round by round; the counters give each side's median and the ratios.
// The server is the one libpq finds through the environment; the database is
// $ORVALEK_BENCH_DB (default "orvalek_bench_contr_cob"), dropped and created again.
//     scripts/pg-local run build/bench/invoicing/invoicing_contr_cob_bench

#include "../common/ConexaoNua.h"
#include "../common/RodadasAlternadas.h"
#include "../sales_queries/ComandoPuro.h"
#include "GeradorProdutos.h"
#include "core/data/ControleTransacao.h"
#include "invoicing/other/FormContrCob.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <stdexcept>

namespace {

constexpr int Itens = 1000000; // ten an invoice

QByteArray Banco()
{
    return NomeBancoBench("orvalek_bench_contr_cob");
}

void EspalhaNotas(PGconn *conn)
{
    for (const QByteArray &sql : std::initializer_list<QByteArray>{
             "begin",
             "insert into par (parcod, pardes, parfan) select 2000 + g, 'CLIENTE ' || g, 'C' || "
             "g from generate_series(1, 100) g",
             "update opnf set opnfnat = 'S', opnfesp = 'NF', opnftopnfcod = 'VE' where opnfcod "
             "in (select distinct nfopnfcod from nf)",
             "update nf set nfparcod = 2001 + nfcod % 100, nfnum = nfcod, nfserie = '1', nfsta "
             "= 'FT', nfvl = 100 + nfcod % 50, nfvlpro = 90 + nfcod % 50",
             "commit",
             "vacuum analyze nf",
         })
        ExecutaBench(conn, sql);
}

PGconn *ConexaoPura()
{
    PGconn *conn = ConectaNua(("dbname=" + Banco()).constData());
    if (PQstatus(conn) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    return conn;
}

TFormContrCob *Tela()
{
    static TFormContrCob *tela = nullptr;
    if (!tela) {
        CriaBancoVendasAno(Banco(), Itens, EspalhaNotas);
        ConectaTelaBench(Banco());
        TControleTransacao::DefinirBanco(&dbvux());
        tela = new TFormContrCob;
        tela->rdNatureza->SetItemIndex(1);
        tela->CheckQData->SetChecked(true);
    }
    return tela;
}

void BM_ContrCob_Selecao(benchmark::State &state)
{
    TFormContrCob &f = *Tela();
    f.Editpar->Clear();
    TSQLParametrizado sql;
    f.MontaSQLSelecao(sql);
    const TComandoPuro puro = ComandoPuro(sql.Texto(), sql);
    PGconn *conn = ConexaoPura();
    TRodadasAlternadas rodadas("tela", "libpq");
    int linhas = 0;
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                f.tbSelecionarClick(f.tbSelecionar);
                TQuery &q = *f.QueryNF;
                size_t celulas = 0;
                for (q.First(); !q.Eof(); q.Next())
                    for (int i = 0; i < q.FieldCount(); ++i)
                        celulas += size_t(q.Fields(i).AsString().size());
                benchmark::DoNotOptimize(celulas);
                linhas = q.RecordCount();
            },
            [&] { LeTudo(conn, puro, state); });
    PQfinish(conn);
    rodadas.Registra(state);
    state.counters["notas"] = linhas;
}
BENCHMARK(BM_ContrCob_Selecao)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_ContrCob_Contrato(benchmark::State &state)
{
    TFormContrCob &f = *Tela();
    f.Editpar->SetText(QStringLiteral("2011"));
    PGconn *conn = ConexaoPura();
    TScriptedDialogs dialogos;
    TRodadasAlternadas rodadas("tela", "libpq");
    int rodada = 0;
    for (auto _ : state) {
        const QByteArray codigo = "CT-" + QByteArray::number(++rodada);
        f.tbSelecionarClick(f.tbSelecionar);
        // The title toggles: back to unmarked first, so that the click marks every row.
        f.DBGrid2->Columns()[0]->Title().SetCaption(QStringLiteral(" "));
        f.DBGrid2TitleClick(f.DBGrid2->Columns()[0]);
        rodadas.Rodada(
            state,
            [&] {
                f.EditContrato->SetText(QString::fromLatin1(codigo) + QStringLiteral("T"));
                dialogos.AnswerForm("TFormMens", mrYes);
                f.tbGravarClick(f.tbGravar);
            },
            [&] {
                const char *valores[] = {codigo.constData(), "2012"};
                PGresult *r = PQexecParams(
                    conn,
                    "update nf set nf_numcontrato = $1 from opnf where opnfcod = nfopnfcod and "
                    "opnfnat = 'S' and opnftopnfcod <> 'AJ' and opnfesp = 'NF' and nfcod > 0 "
                    "and nfsta <> 'EX' and nfparcod = $2::integer",
                    2, nullptr, valores, nullptr, nullptr, 0);
                if (PQresultStatus(r) != PGRES_COMMAND_OK)
                    state.SkipWithError(PQresultErrorMessage(r));
                PQclear(r);
            });
        if (f.QueryNF->RecordCount() != 1000)
            state.SkipWithError("a seleção não tem 1.000 notas");
    }
    PQfinish(conn);
    rodadas.Registra(state);
}
BENCHMARK(BM_ContrCob_Contrato)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace
