// The synchronous 4.00 sending of one road CT-e of about 480 KB (2,000 NF-e carried, each with a
// unit of cargo and its seal), signed with the test PKI, against the tax-authority mock over TLS
// with no latency: the component's sending (TWebServices::EnviarLote: the document element cut
// from the signed text, gzip and Base64, the answer read and its protocol applied, the cteProc
// built into the document) against the bare exchange of the same document (the element cut,
// gzip and Base64, posted through TDFeSSL::Enviar, the protocol found and its digest compared,
// the cteProc joined by TProcCTe). The two sides alternate round by round; the client and the
// mock share the thread, so the times are wall-clock.

#include "../common/RodadasAlternadas.h"
#include "CTeGrandeBench.h"
#include "FiscoCTeBench.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/model/CTeProc.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "documents/cte/webservices/CTeWebServices.h"
#include "documents/nfe/webservices/RespostaSoap.h"
#include "platform/files/Compactacao.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace fiscte;

namespace {

const QString kNsWsdl = QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoSincV4");

struct TAmbienteRecepcaoSincrona
{
    TAmbienteRecepcaoSincrona()
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        fisco.RegistrarServicoSoap("/ws/CTeRecepcaoSincV4", QString(),
                                   ServicoRecepcaoSincronaCTe(regras));
        ConfigurarCTeContraFisco(
            cte, pasta.path(), TVersaoCTe::ve400,
            {QStringLiteral("[CTe_SP_H]"), QStringLiteral("CTeRecepcaoSinc_4.00=") + Url()});
        TCTe modelo;
        PrepararCTeGrande(modelo, true);
        Assinado = EscreverCTeAssinado(modelo);
        Id = modelo.infCte.Id;
    }

    QString Url() const { return fisco.Url(QStringLiteral("/ws/CTeRecepcaoSincV4")); }

    // The list holds the signed document again, without protocol.
    void Recarregar()
    {
        regras.Documentos.clear();
        cte.Conhecimentos().Clear();
        Conhecimento &doc = *cte.Conhecimentos().Add();
        doc.DefinirTextoXml(Assinado);
        doc.CTe().infCte.Id = Id;
    }

    QTemporaryDir pasta;
    TTaxAuthorityMock fisco;
    TRegrasRecepcaoCTe regras;
    TFisCTe cte;
    QString Assinado;
    QString Id;
};

// The text between the first "<" + name and the end of its closing tag.
QString Elemento(const QString &xml, const QString &nome)
{
    const qsizetype inicio = xml.indexOf(u'<' + nome);
    const QString fim = QStringLiteral("</") + nome + u'>';
    const qsizetype final = xml.lastIndexOf(fim);
    if (inicio < 0 || final < inicio)
        return QString();
    return xml.mid(inicio, final + fim.size() - inicio);
}

QString Conteudo(const QString &xml, const QString &nome)
{
    const QString abre = u'<' + nome + u'>';
    const qsizetype inicio = xml.indexOf(abre);
    const qsizetype fim = xml.indexOf(QStringLiteral("</") + nome + u'>', inicio);
    return inicio < 0 || fim < 0 ? QString()
                                 : xml.mid(inicio + abre.size(), fim - inicio - abre.size());
}

void BM_RecepcaoSincrona480KBContraTrocaDireta(benchmark::State &state)
{
    TAmbienteRecepcaoSincrona a;
    TDFeSSL &ssl = a.cte.SSL();
    const QString url = a.Url();
    const QString acao = kNsWsdl + QStringLiteral("/cteRecepcao");
    bool ok[2] = {true, true};
    qsizetype tamanhos[2] = {0, 0};
    TRodadasAlternadas rodadas("servicos", "direto");
    for (auto _ : state) {
        a.Recarregar();
        rodadas.Rodada(
            state,
            [&] {
                a.cte.WebServices().EnviarLote(QStringLiteral("1"));
                const Conhecimento &doc = *a.cte.Conhecimentos().Items(0);
                ok[0] = ok[0] && doc.CTe().procCTe.cStat == 100;
                tamanhos[0] = doc.TextoXml().size();
            },
            [&] {
                const QString documento = Elemento(a.Assinado, QStringLiteral("CTe"));
                const QString dados =
                    QString::fromLatin1(CompactarGzip(documento.toUtf8()).toBase64());
                QString envelope =
                    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
                                   "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                                   "<soap12:Body><cteDadosMsg xmlns=\"") +
                    kNsWsdl + QStringLiteral("\">") + dados +
                    QStringLiteral("</cteDadosMsg></soap12:Body></soap12:Envelope>");
                QString resposta;
                ssl.Enviar(envelope, url, acao, QString(), QString(), true, resposta);
                const QString protocolo = Elemento(resposta, QStringLiteral("protCTe"));
                ok[1] = ok[1] && Conteudo(protocolo, QStringLiteral("cStat")) == u"100" &&
                        Conteudo(protocolo, QStringLiteral("digVal")) ==
                            Conteudo(documento, QStringLiteral("DigestValue"));
                TProcCTe proc;
                proc.XMLCTe = SemDeclaracaoXml(a.Assinado);
                proc.XMLProt = protocolo;
                proc.Versao = QStringLiteral("4.00");
                proc.GerarCTeProc();
                tamanhos[1] = proc.Gerador.ArquivoFormatoXML.size();
            });
    }
    if (!ok[0] || !ok[1])
        state.SkipWithError("documento não autorizado");
    // Both sides end with the same processed document (its protocol's number and time apart).
    if (qAbs(tamanhos[0] - tamanhos[1]) > 100)
        state.SkipWithError("os dois lados não montaram o mesmo cteProc");
    state.counters["bytes"] = double(a.Assinado.toUtf8().size());
    state.counters["cteProc"] = double(tamanhos[0]);
    rodadas.Registra(state);
}
BENCHMARK(BM_RecepcaoSincrona480KBContraTrocaDireta)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
