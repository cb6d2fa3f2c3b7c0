// The NF-e writer on the reference note against the document core's test writer, which writes
// the same document straight on TFisXmlWriter: build + serialise, and build + sign in place.

#include "../dfe/AssinaturaBench.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/tests/NFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "documents/nfe/xml/reader/NFeXmlReader.h"
#include "documents/nfe/xml/writer/NFeXmlWriter.h"
#include "testsupport/TestPki.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// GerarXml + serialisation of the reference note of N items.
void BM_GerarXml(benchmark::State &state)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe, int(state.range(0)));
    for (auto _ : state) {
        TNFeXmlWriter w(nfe);
        w.GerarXml();
        QString xml = w.Document().SaveToString();
        benchmark::DoNotOptimize(xml);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GerarXml)->Arg(50)->Arg(990)->Unit(benchmark::kMicrosecond);

// The same document written straight on TFisXmlWriter.
void BM_GerarNFeTeste(benchmark::State &state)
{
    for (auto _ : state) {
        QString xml = GerarNFeTeste(int(state.range(0)));
        benchmark::DoNotOptimize(xml);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GerarNFeTeste)->Arg(50)->Arg(990)->Unit(benchmark::kMicrosecond);

// Build + sign in place (serialised once, by the signer).
void BM_GerarAssinar(benchmark::State &state)
{
    TDFeSSL &ssl = SslAssinaturaBench();
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe, int(state.range(0)));
    for (auto _ : state) {
        TNFeXmlWriter w(nfe);
        w.GerarXml();
        QString assinado =
            ssl.AssinarXml(w.Document(), QStringLiteral("NFe"), QStringLiteral("infNFe"));
        benchmark::DoNotOptimize(assinado);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GerarAssinar)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_GerarAssinarNFeTeste(benchmark::State &state)
{
    TDFeSSL &ssl = SslAssinaturaBench();
    for (auto _ : state) {
        QString assinado = GerarAssinarNFeTeste(ssl, int(state.range(0)));
        benchmark::DoNotOptimize(assinado);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GerarAssinarNFeTeste)->Arg(50)->Unit(benchmark::kMicrosecond);

// The authorised reference note of N items as text (nfeProc).
QString NotaProcessada(int itens)
{
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe, itens);
    nfe.procNFe.nProt = QStringLiteral("135240000000001");
    nfe.procNFe.cStat = 100;
    nfe.procNFe.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
    TNFeXmlWriter w(nfe);
    w.GerarXml();
    return w.Document().SaveToString();
}

// The reader: parse + every group into a new model.
void BM_LerXml(benchmark::State &state)
{
    const QString xml = NotaProcessada(int(state.range(0)));
    for (auto _ : state) {
        TNFe nfe;
        TNFeXmlReader r(&nfe);
        r.Arquivo = xml;
        r.LerXml();
        benchmark::DoNotOptimize(nfe.det.Count());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LerXml)->Arg(50)->Arg(990)->Unit(benchmark::kMicrosecond);

// The bare baseline: the safe parse of the same text alone.
void BM_LoadFromString(benchmark::State &state)
{
    const QString xml = NotaProcessada(int(state.range(0)));
    for (auto _ : state) {
        TFisXmlDocument doc;
        doc.LoadFromString(xml);
        benchmark::DoNotOptimize(doc.Root());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadFromString)->Arg(50)->Arg(990)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
