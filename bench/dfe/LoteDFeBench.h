#pragma once

// What the NF-e and CT-e batch benchmarks against the tax-authority mock share: the environment
// made once, the component's side alternated round by round with the bare exchange (the
// documents reloaded untimed), and the bare receipt query of a batch the mock received.

#include "../common/RodadasAlternadas.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/nfe_model/ConsReciDFe.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <functional>

// The environment of a benchmark program, made at its first use and never destroyed (the mock's
// thread must outlive every benchmark).
template <class TAmbiente> TAmbiente &AmbienteLote()
{
    static TAmbiente *a = new TAmbiente;
    return *a;
}

// The component's side alternated round by round with the bare exchange: before each of its
// sides the component gets the signed documents again (not measured); enviar and direto give
// the failure that ends the benchmark (nullptr when none).
template <class TRecarregar, class TEnviar, class TDireto>
void MedirLoteAlternado(benchmark::State &state, int documentos, TRecarregar recarregar,
                        TEnviar enviar, TDireto direto)
{
    const char *falha = nullptr;
    TRodadasAlternadas rodadas("componente", "direto");
    for (auto _ : state)
        rodadas.Rodada(
            state,
            [&] {
                if (const char *f = enviar())
                    falha = f;
            },
            [&] {
                if (const char *f = direto())
                    falha = f;
            },
            recarregar, [] {});
    if (falha)
        state.SkipWithError(falha);
    rodadas.Registra(state);
    state.counters["documentos"] = documentos;
}

// The bare receipt query of a batch: consReci of the layout with the receipt of the sending's
// answer, in the envelope that `envelope` makes, posted to url with acao.
struct TConsultaReciboDireta
{
    QString versao;
    QString namespaceDFe;
    QString modelo; // "NFe" or "CTe"
    std::function<QString(const QString &dados)> envelope;
    QString url;
    QString acao;
    QRegularExpression resultado; // the answer's result element; its first group the content
};

// Posts the query and gives each protocol of its answer as received (XmlProt), in order.
inline QStringList ConsultarReciboDireto(TDFeSSL &ssl, const TConsultaReciboDireta &c,
                                         const QString &respostaEnvio)
{
    static const QRegularExpression nRec(QStringLiteral("<nRec>(\\d+)</nRec>"));
    TConsReciDFe cons(c.versao, QStringLiteral("xmlns=\"") + c.namespaceDFe + u'"', c.modelo);
    cons.tpAmb = TFisTipoAmbiente::taHomologacao;
    cons.nRec = nRec.match(respostaEnvio).captured(1);
    cons.GerarXml();
    QString consulta = c.envelope(cons.Gerador.ArquivoFormatoXML);
    QString resposta;
    ssl.Enviar(consulta, c.url, c.acao, QString(), QString(), true, resposta);
    TRetConsReciDFe ret(c.modelo);
    ret.Leitor.Arquivo = c.resultado.match(resposta).captured(1);
    ret.LerXml();
    QStringList protocolos;
    for (int i = 0; i < ret.ProtDFe.Count(); ++i)
        protocolos.append(ret.ProtDFe.GetItem(i)->XmlProt);
    return protocolos;
}
