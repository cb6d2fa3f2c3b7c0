// The CT-e document list. LoadFromString of 50 and of 500 road CT-e in one text (the larger
// within 12x the smaller: the text is walked once), and the 500 against the safe parse of the
// same 500 document texts alone (the reader's own first step). Then a list of 50 documents
// generated, signed and validated (GerarCTe, Assinar, Validar) against the same 50 documents
// written once by the writer, signed by TDFeSSL::AssinarXml and validated (modal part and
// document) by ValidarSchemaXml. Each pair alternates round by round.

#include "../common/RodadasAlternadas.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/cte/component/FisCTe.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "documents/cte/validacao/CTeValidacao.h"
#include "documents/cte/xml/writer/CTeXmlWriter.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace fiscte;

namespace {

// The written road CT-e numbered 1 .. n, one text each.
QStringList TextosRodoviarios(int n)
{
    // Every document gets its own number and code: for n = 500, nCT runs from 1 to 500 and cCT
    // from 10000001 to 10000500, so no two texts are equal. The model is built afresh on each
    // turn, so nothing carries over from the previous document.
    QStringList textos;
    for (int i = 1; i <= n; ++i) {
        TCTe cte;
        PrepararCTeRodoviario400(cte);
        cte.ide.nCT = i;
        cte.ide.cCT = 10000000 + i;
        textos << EscreverCTe(cte).xml;
    }
    return textos;
}

// Only the signing benchmark calls this. The two loading benchmarks work on a component left at
// its defaults, since they neither sign nor validate.
void ConfigurarComponente(TFisCTe &cte)
{
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.Arquivos().SetPathSchemas(PastaSchemasCTeTeste());
    conf.Arquivos().Salvar = false;
    // The parameters are lines of a table in ini style: the section in brackets comes first and
    // its keys follow it.
    conf.WebServices().Params = {QStringLiteral("[CTe_SP_H]"),
                                 QStringLiteral("URL-QRCode=https://qr.teste/cte")};
    conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    conf.Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
    conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
}

void BM_LoadFromString500Contra50(benchmark::State &state)
{
    // The texts are written and joined before the loop, so the writer's cost stays out of the
    // times. The small text is the first 50 of the same 500 documents, so the two sides differ in
    // count and not in kind.
    const QStringList textos = TextosRodoviarios(500);
    const QString texto50 = textos.mid(0, 50).join(u'\n');
    const QString texto500 = textos.join(u'\n');
    TFisCTe cte;
    int lidos[2] = {0, 0};
    TRodadasAlternadas rodadas("lista500", "lista50");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                // The list is emptied inside the measured lambda so that the count read after the
                // load belongs to this load alone. Both sides do the same, because they share one
                // component and each finds what an earlier load left.
                cte.Conhecimentos().Clear();
                cte.Conhecimentos().LoadFromString(texto500);
                lidos[0] = cte.Conhecimentos().Count();
            },
            [&] {
                cte.Conhecimentos().Clear();
                cte.Conhecimentos().LoadFromString(texto50);
                lidos[1] = cte.Conhecimentos().Count();
            });
    }
    // The counts are overwritten in each round, so this checks the last load of each side. A short
    // count turns the run into an error instead of a misleadingly fast time.
    if (lidos[0] != 500 || lidos[1] != 50)
        state.SkipWithError("a lista não leu todos os documentos");
    rodadas.Registra(state);
}
// One iteration is one round holding both sides, so the loop's own clock would add them together.
// Manual time makes the library use the time set for the iteration instead.
BENCHMARK(BM_LoadFromString500Contra50)
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LoadFromString500ContraParse(benchmark::State &state)
{
    const QStringList textos = TextosRodoviarios(500);
    const QString texto = textos.join(u'\n');
    TFisCTe cte;
    int lidos = 0;
    TRodadasAlternadas rodadas("lista", "parse");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                cte.Conhecimentos().Clear();
                cte.Conhecimentos().LoadFromString(texto);
                lidos = cte.Conhecimentos().Count();
            },
            [&] {
                // Each text is parsed into a document that is dropped before the next one, so the
                // floor keeps no models and does no splitting of the joined text. What the list
                // costs beyond this is its own work.
                for (const QString &t : textos) {
                    TFisXmlDocument doc;
                    doc.LoadFromString(t);
                }
            });
    }
    if (lidos != 500)
        state.SkipWithError("a lista não leu todos os documentos");
    rodadas.Registra(state);
}
BENCHMARK(BM_LoadFromString500ContraParse)
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_GerarAssinarValidar50ContraPiso(benchmark::State &state)
{
    constexpr int kDocumentos = 50;
    TFisCTe cte;
    ConfigurarComponente(cte);
    TDFeSSL &ssl = cte.SSL();
    // The certificate is loaded here, before the loop, so that the first round does not pay for
    // it. The component has to be configured first, as the file and its password come from there.
    ssl.CarregarCertificadoSeNecessario();
    const QString pastaSchemas = cte.Configuracoes().Arquivos().PathSchemas();
    const QString schemaDocumento = cte.ObterArquivoSchema(TServicoWebCTe::swRecepcao, 4);
    // Each flag starts true and, once false, stays false, so one failure in any round is still
    // seen after the loop.
    bool valido[2] = {true, true};
    QString erro;
    TRodadasAlternadas rodadas("lista", "piso");
    for (auto _ : state) {
        // Both sides start from filled models (the caller's part, not timed).
        TConhecimentos &lista = cte.Conhecimentos();
        lista.Clear();
        std::vector<std::unique_ptr<TCTe>> modelos;
        for (int i = 1; i <= kDocumentos; ++i) {
            // The list's own model is filled in place and a twin is filled in the same way with
            // the same nCT, so both sides write equal documents. They are rebuilt in each round
            // because generating and signing must not start from the results of the round before.
            TCTe &c = lista.Add()->CTe();
            PrepararCTeRodoviario400(c);
            c.ide.nCT = i;
            modelos.push_back(std::make_unique<TCTe>());
            PrepararCTeRodoviario400(*modelos.back());
            modelos.back()->ide.nCT = i;
        }
        rodadas.Rodada(
            state,
            [&] {
                // An exception from any of the three steps becomes a flag, so the round ends
                // normally and the failure is reported after the loop. The order matters: signing
                // needs the generated document, and validation needs the signed one.
                try {
                    lista.GerarCTe();
                    lista.Assinar();
                    lista.Validar();
                } catch (const std::exception &) {
                    valido[0] = false;
                }
            },
            [&] {
                for (const auto &m : modelos) {
                    TCTeXmlWriter w(*m);
                    w.GerarXml();
                    // The signature is made from the writer's document in memory, with the names
                    // of the root element and of the element to be signed. The text returned is
                    // what both validations below read.
                    const QString xml = ssl.AssinarXml(w.Document(), QStringLiteral("CTe"),
                                                       QStringLiteral("infCte"));
                    const QString modal = ExtrairModalCTe(xml);
                    // The modal part is checked against a schema chosen from the document itself,
                    // and then the whole CTe element against the one resolved before the loop. The
                    // chain of && stops at the first failure, and later documents then skip
                    // validation, so the times count only when the flag is still true.
                    valido[1] =
                        valido[1] &&
                        ssl.ValidarSchemaXml(modal, ObterArquivoSchemaModal(pastaSchemas, xml, 4),
                                             erro) &&
                        ssl.ValidarSchemaXml(
                            ExtrairGrupoComNamespace(xml, QStringLiteral("CTe"), NamespaceCTe()),
                            schemaDocumento, erro);
                }
            });
    }
    if (!valido[0] || !valido[1])
        state.SkipWithError(("um documento não é válido: " + erro.toStdString()).c_str());
    rodadas.Registra(state);
}
BENCHMARK(BM_GerarAssinarValidar50ContraPiso)
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
