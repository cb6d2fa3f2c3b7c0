// The price quotation and the two stock listings shown in grids over a distributor's year
// (GeraAnoDistribuidor: 10,000 products, 5 companies), three measures, each side alternating
// round by round:
// - "Selecionar" of the price quotation (book 1 of company 1, every sellable main packaging with
//   the eight payment-plan columns);
// - "&Selecionar" of the stock relation (company 1, the screen's other filters as it opens);
// - "&Selecionar" of the stock-and-price report, per product (book 1 of company 1), its
//   selection and then its totals line;
// each from the click to every cell of the grid's query read as the grid paints it (its display
// text), against the same statements with the same values through bare libpq, every value read,
// the two statements of the stock-and-price report in one pipeline. The bare connection has the
// program's session settings (no JIT compilation).
// The year lacks what these screens join, so it is added once before the rounds: ten
// departments, a PIS/COFINS code on every stock row and its last entry date, a master packaging
// of 12 on every other product, a principal supplier per product and company, and main payment
// plans for columns 2 and 4 to 8 (the year has 1 and 3). The database is $ORVALEK_BENCH_DB
// (default "orvalek_bench_ano"); ORVALEK_BENCH_NOTAS makes a smaller year (these screens read no
// invoices), ORVALEK_BENCH_MANTEM keeps one already made.
//     ORVALEK_BENCH_NOTAS=2000 scripts/pg-local run
//     build/bench/reports/reports_cotacao_estoque_bench

#include "ListagemContraPiso.h"
#include "SelecaoContraPiso.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "reports/FormConsultaPreco.h"
#include "reports/FrmRelEst.h"
#include "reports/FrmRelEstPreco.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// The year with what the three screens join, and a bare connection opened as the program opens
// its own (no JIT compilation).
PGconn *ConexaoNuaAno()
{
    static PGconn *conn = [] {
        AcrescentaAoAno(
            "select 1 from cstpiscofins where cstpiscofinscod = '01'",
            {"begin",
             "insert into depp (deppcod, deppdes) select g, 'DEPARTAMENTO ' || g from "
             "generate_series(1, 10) g on conflict do nothing",
             "update pro set prodeppcod = 1 + procod % 10, proembmaster = case when "
             "procod % 2 = 0 then 12 end",
             "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, "
             "cstpiscofins_regtribcod) values ('01', 'TRIBUTAVEL', 1)",
             "update est set estcstpiscofinscod = '01', estdtultentr = current_date - "
             "estprocod % 120",
             "insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, "
             "fpecodproforn, fpeqtmaster) select e.empparcod, p.procod, 60001 + "
             "p.procod % 200, 'P', 1, 'F' || p.procod, 1 from emp e cross join pro p "
             "on conflict do nothing",
             "update plpg set plpgpzmedio = case plpgcol when 1 then 0 else 30 end where "
             "plpgpzmedio is null",
             "insert into plpg (plpgcod, plpgdes, plpgcol, plpgtipo, plpgpercfin, "
             "plpgpzmedio) values (901, '15 DIAS', 2, 'P', 1.02, 15), (902, '30/60', 4, "
             "'P', 1.05, 45), (903, '60 DIAS', 5, 'P', 1.07, 60), (904, '30/60/90', 6, "
             "'P', 1.08, 60), (905, '90 DIAS', 7, 'P', 1.1, 90), (906, '120 DIAS', 8, "
             "'P', 1.14, 120)",
             "commit", "analyze"});
        return ConectaNuaAno();
    }();
    return conn;
}

// The screen's selection against its statements bare, on the year's bare connection.
template <class Selecao>
void MedeSelecao(benchmark::State &state, const std::vector<TInstrucaoNua> &nuas, Selecao &&selecao)
{
    MedeSelecaoContraPiso(state, ConexaoNuaAno(), nuas, selecao);
}

void BM_CotacaoPrecoSelecionar(benchmark::State &state)
{
    ConexaoNuaAno();
    auto tela = std::make_unique<TFormConsultaPreco>();
    tela->EditLP->SetText(QStringLiteral("1"));
    const TSQLParametrizado sql = tela->MontaSQL();
    MedeSelecao(state, {InstrucaoNua(sql)}, [&] {
        if (!tela->Selecionar())
            throw std::runtime_error("cotação recusada");
        return tela->QContacao;
    });
}
BENCHMARK(BM_CotacaoPrecoSelecionar)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

void BM_RelacaoEstoqueSelecionar(benchmark::State &state)
{
    ConexaoNuaAno();
    auto tela = std::make_unique<TFrmRelEst>();
    tela->EditEmp->SetText(QStringLiteral("1"));
    const TSQLParametrizado sql = tela->SQLSelecao();
    MedeSelecao(state, {InstrucaoNua(sql)}, [&] {
        if (!tela->Selecionar())
            throw std::runtime_error("relação recusada");
        return tela->QRelEst;
    });
}
BENCHMARK(BM_RelacaoEstoqueSelecionar)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

void BM_EstoquePrecoSelecionarProduto(benchmark::State &state)
{
    ConexaoNuaAno();
    auto tela = std::make_unique<TFrmRelEstPreco>();
    tela->PageControl1->SetActivePage(tela->TabProduto);
    tela->EditLP->SetText(QStringLiteral("1"));
    const TSQLParametrizado sql = tela->SQLProduto();
    MedeSelecao(state, {InstrucaoNua(sql), InstrucaoNua(TFrmRelEstPreco::SQLTotais(sql), sql)},
                [&] {
                    if (!tela->Selecionar())
                        throw std::runtime_error("relatório recusado");
                    return tela->QRelEstPro;
                });
    std::printf("%s\n", qPrintable(tela->Panel2->Caption()));
}
BENCHMARK(BM_EstoquePrecoSelecionarProduto)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

} // namespace
