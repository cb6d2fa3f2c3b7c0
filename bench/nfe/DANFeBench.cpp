// The portrait DANFE to PDF, side by side with the band engine drawing a plain band report of
// the same page count (the bandreport_bench shape: header, 50 detail rows of four labels a page,
// footer with "fl. n/last"), and the cut of the complementary text against one measure of the
// whole text.
//     QT_QPA_PLATFORM=offscreen build-rel/bench/nfe/danfe_bench

#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/nfe/danfe/frlDANFeRLRetrato.h"
#include "documents/nfe/tests/NotasReferencia.h"

#include "../common/RelatorioBandasSimples.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

namespace {

void NotaBench(TNFe &n, int itens)
{
    PrepararNFeRegimeNormal(n, itens);
    n.ide.nNF = 123;
    n.infNFe.Id = QStringLiteral("NFe35241212345678000195550010000001231123456780");
    n.procNFe.cStat = 100;
    n.procNFe.nProt = QStringLiteral("135240000012345");
}

int PaginasDANFe(benchmark::State &state, int itens)
{
    TNFe n;
    NotaBench(n, itens);
    TFisNFeDANFeRL danfe;
    int paginas = 0;
    for (auto _ : state) {
        TfrlDANFeRLRetrato form;
        form.NotaImpressa = &n;
        form.DANFeComponente = &danfe;
        form.AjusteLarguraPDF = 10;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const TReportDocument documento = form.RLNFe.Prepare();
        paginas = documento.PageCount();
        form.RLPDFFilter1.Save(documento, &buffer);
        benchmark::DoNotOptimize(buffer.data().size());
    }
    return paginas;
}

void BM_DANFeRetratoPDF(benchmark::State &state)
{
    state.counters["paginas"] = PaginasDANFe(state, int(state.range(0)));
}

// A plain band report of `paginas` pages, 50 rows a page.
void BM_RelatorioBandasPDF(benchmark::State &state)
{
    for (auto _ : state)
        RelatorioBandasSimplesPDF(int(state.range(0)));
}

QString TextoComplementar()
{
    QString texto;
    for (int i = 1; texto.size() < 5000; ++i)
        texto += QStringLiteral("Frase %1 das informações complementares da nota. ").arg(i);
    return texto.left(5000);
}

TRLMemo MemoDadosAdicionais()
{
    TRLMemo memo;
    QFont fonte(QStringLiteral("Times New Roman"));
    fonte.setPointSizeF(8);
    memo.Font = fonte;
    memo.Width = 458;
    return memo;
}

void BM_CorteDadosAdicionais(benchmark::State &state)
{
    const QString texto = TextoComplementar();
    const TRLMemo memo = MemoDadosAdicionais();
    for (auto _ : state)
        benchmark::DoNotOptimize(TfrlDANFeRLRetrato::PosicaoCorteDadosAdicionais(memo, texto, 120));
}

void BM_MedirTextoInteiro(benchmark::State &state)
{
    TRLMemo memo = MemoDadosAdicionais();
    memo.Lines = {TextoComplementar()};
    for (auto _ : state)
        benchmark::DoNotOptimize(memo.MeasureHeight(memo.Width));
}

} // namespace

BENCHMARK(BM_DANFeRetratoPDF)->Arg(50)->Arg(990)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelatorioBandasPDF)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorteDadosAdicionais)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedirTextoInteiro)->Unit(benchmark::kMillisecond);
