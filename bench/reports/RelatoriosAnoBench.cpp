// Every report the program registers (RegistrarRelatoriosPrograma: the listings drawn by the
// program in place of the report server's), over a distributor's year (GeraAnoDistribuidor),
// each to a PDF in memory through the request path against its floor (ListagemContraPiso.h: the
// same statement with the same bound values through bare libpq, every cell read, plus a plain
// band report of as many pages), sides alternated round by round, medians. The request: every
// period of the listing over the whole year, company 1 where the listing filters by company
// ("P_EMP"), every other filter left out (all) but the two a report cannot go without (the
// price book of the product relation, the year of the price evolution). One benchmark per report,
// named after it, with the counters linhas, paginas, relatorio_ms, piso_ms and razao; a report that
// refuses its request is marked as an error with the refusal. The bare connection has the program's
// session settings and the company of its session ("orvalek.empresa" 1).
//     ORVALEK_BENCH_NOTAS=20000 scripts/pg-local run
//     build-bench/bench/reports/reports_relatorios_ano_bench
// --benchmark_filter=ov_venda picks reports by name; --benchmark_format=csv gives the table's
// figures. The cash statement ("ov_extrato_caixa") is measured twice: every register, as the loop
// requests it, and one register ("ov_extrato_caixa/caixa_1", "P_CX=1"), each over the year's
// movements of every settlement; the year's movements get an observation first (once, on a
// connection of their own), so that the statement's column of observations prints as a register's
// does.

#include "../common/ExecutaBenchmarks.h"
#include "ListagemContraPiso.h"
#include "core/printing/RelatorioPrograma.h"
#include "reports/RegistroRelatorios.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The year's request of a listing.
TParametrosRelatorio PedidoAno(const QString &nome, const TListagemRelatorio &listagem,
                               const QStringList &acrescimos = {})
{
    const TAnoBench &ano = AnoBench();
    QStringList pecas;
    for (const TPeriodoRelatorio &p : listagem.Periodos) {
        if (!p.Qualquer.isEmpty())
            pecas << p.Qualquer + QStringLiteral("=N");
        pecas << p.De + QLatin1Char('=') + ano.De.toString(Qt::ISODate)
              << p.Ate + QLatin1Char('=') + ano.Ate.toString(Qt::ISODate);
    }
    for (const TFiltroRelatorio &f : listagem.Filtros)
        if (f.Parametro.compare(QLatin1String("P_EMP"), Qt::CaseInsensitive) == 0)
            pecas << f.Parametro + QStringLiteral("=1");
    // What a report refuses to go without: the price book, the year of the price evolution.
    if (nome == QLatin1String("ov_relacao_produto"))
        pecas << QStringLiteral("P_LP=1");
    if (nome == QLatin1String("ov_evolucao_preco_venda"))
        pecas << QStringLiteral("P_ANO=") + QString::number(ano.Ate.year());
    return TParametrosRelatorio(nome, pecas + acrescimos);
}

// The year's cash movements with the observation a settlement writes, added once (a kept year
// keeps it) on a connection of its own, then vacuumed and analysed there.
void ObservacoesMovimentosCaixa()
{
    static const bool feito = [] {
        AcrescentaAoAno("select 1 from cxmv where cxmvobs is not null limit 1",
                        {"update cxmv set cxmvobs = 'BAIXA DO DOCUMENTO ' || cxmvdoccod || ' - ' "
                         "|| case cxmvtipo when 'C' then 'RECEBIMENTO' else 'PAGAMENTO' end "
                         "where cxmvdoccod is not null",
                         "vacuum analyze cxmv"});
        return true;
    }();
    benchmark::DoNotOptimize(feito);
}

void MedeRelatorio(benchmark::State &state, const QString &nome,
                   const std::shared_ptr<const TListagemRelatorio> &listagem,
                   const QStringList &acrescimos = {})
{
    static const bool empresa = [] {
        PQclear(ExecutaComandoNua(AnoBench().Conn,
                                  "select set_config('orvalek.empresa', '1', false)", {}));
        return true;
    }();
    benchmark::DoNotOptimize(empresa);
    try {
        if (nome.startsWith(QLatin1String("ov_extrato_caixa")))
            ObservacoesMovimentosCaixa();
        MedeListagemContraPiso(state, *listagem, PedidoAno(nome, *listagem, acrescimos),
                               AnoBench().Conn);
    } catch (const Exception &e) {
        state.SkipWithError(e.Message().toUtf8().constData());
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return ExecutaBenchmarks<std::function<void()>, QApplication>(argc, argv, [] {
        RegistrarRelatoriosPrograma();
        for (const QString &nome : RelatoriosJasperRegistrados()) {
            auto listagem = std::dynamic_pointer_cast<const TListagemRelatorio>(
                RelatorioJasperRegistrado(nome));
            if (!listagem) {
                std::fprintf(stderr, "%s: não é uma listagem, fora da medida\n",
                             nome.toUtf8().constData());
                continue;
            }
            benchmark::RegisterBenchmark(
                nome.toStdString().c_str(),
                [nome, listagem](benchmark::State &state) { MedeRelatorio(state, nome, listagem); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5)
                ->UseManualTime();
        }
        // The cash statement of one register over the year (the loop's is every register's).
        const QString extrato = QStringLiteral("ov_extrato_caixa");
        if (auto listagem = std::dynamic_pointer_cast<const TListagemRelatorio>(
                RelatorioJasperRegistrado(extrato)))
            benchmark::RegisterBenchmark("ov_extrato_caixa/caixa_1",
                                         [extrato, listagem](benchmark::State &state) {
                                             MedeRelatorio(state, extrato, listagem,
                                                           {QStringLiteral("P_CX=1")});
                                         })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5)
                ->UseManualTime();
    });
}
