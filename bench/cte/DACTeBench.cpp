// The DACTE to PDF in memory, alternated round by round with the floor it is held to: 10 NF-e
// keys against the band engine drawing a plain band report of the same page count, and 2,000
// keys against the 10 keys (the pagination of the documents carried stays linear).
//     QT_QPA_PLATFORM=offscreen build/bench/cte/dacte_bench

#include "documents/cte/dacte/FisCTeDACTeRL.h"
#include "documents/cte/dacte/frlDACTeRLRetrato.h"
#include "documents/cte/model/CTeClasses.h"
#include "documents/cte/tests/CTeReferencia.h"

#include "../common/RelatorioBandasSimples.h"
#include "../common/RodadasAlternadas.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

using namespace fiscte;

namespace {

void PrepararBench(TCTe &cte, int chaves)
{
    PrepararCTeRodoviario400(cte);
    cte.infCte.Id = QStringLiteral("CTe35241212345678000195570010000010011123456780");
    cte.ide.tpAmb = TFisTipoAmbiente::taProducao;
    cte.procCTe.cStat = 100;
    cte.procCTe.nProt = QStringLiteral("135240000054321");
    cte.infCTeNorm.infDoc.infNFe.Clear();
    for (int i = 1; i <= chaves; ++i)
        cte.infCTeNorm.infDoc.infNFe.New()->chave = QStringLiteral("352412112223330001815500100") +
                                                    QString::number(i).rightJustified(9, u'0') +
                                                    QStringLiteral("10000123");
}

// One DACTE to a PDF in memory; its page count.
int DACTePDF(TFisCTeDACTeRL &dacte, const TCTe &cte)
{
    auto form = dacte.CriarFormulario(cte);
    const TReportDocument documento = form->RLCTe.Prepare();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    form->RLPDFFilter1.Save(documento, &buffer);
    benchmark::DoNotOptimize(buffer.data().size());
    return documento.PageCount();
}

void BM_DACTe10ChavesContraRelatorioSimples(benchmark::State &state)
{
    TCTe cte;
    PrepararBench(cte, 10);
    TFisCTeDACTeRL dacte;
    dacte.MostraStatus = false;
    int paginas = 0;
    TRodadasAlternadas rodadas("dacte10", "simples");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { paginas = DACTePDF(dacte, cte); },
            [&] { RelatorioBandasSimplesPDF(paginas > 0 ? paginas : 1); });
    state.counters["paginas"] = paginas;
    rodadas.Registra(state);
}

void BM_DACTe2000ChavesContra10(benchmark::State &state)
{
    TCTe grande, pequeno;
    PrepararBench(grande, 2000);
    PrepararBench(pequeno, 10);
    TFisCTeDACTeRL dacte;
    dacte.MostraStatus = false;
    int paginas = 0;
    TRodadasAlternadas rodadas("dacte2000", "dacte10");
    for (auto _ : state)
        rodadas.Rodada(
            state, [&] { paginas = DACTePDF(dacte, grande); }, [&] { DACTePDF(dacte, pequeno); });
    state.counters["paginas"] = paginas;
    rodadas.Registra(state);
}

} // namespace

BENCHMARK(BM_DACTe10ChavesContraRelatorioSimples)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DACTe2000ChavesContra10)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
