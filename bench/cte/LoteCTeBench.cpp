// A 3.00 batch of 50 signed CT-e against the tax-authority mock (TLS, no latency): the
// component's services (TCTeRecepcao, then TCTeRetRecepcao applying the protocols to the
// documents) against the bare exchange of the same documents: one enviCTe posted through
// TDFeSSL, one consReciCTe poll, each protocol joined to its document by TProcCTe.

#include "documents/core/nfe_model/ConsReciDFe.h"
#include "documents/cte/model/CTeProc.h"
#include "documents/cte/webservices/CTeWebServices.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace fiscte;

namespace {

const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/cte");
constexpr int kDocumentos = 50;

// A signed document of about 6 KB (the signature's values stand in for real ones: the mock
// checks none of them).
QString Documento(int n)
{
    const QString chave =
        QStringLiteral("3526011234567800019557001%1").arg(n, 9, 10, QLatin1Char('0')) +
        QStringLiteral("1000000010");
    return QStringLiteral("<CTe xmlns=\"%1\"><infCte Id=\"CTe%2\" versao=\"3.00\"><ide><nCT>%3"
                          "</nCT></ide><compl><xObs>%4</xObs></compl></infCte>"
                          "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                          "<Reference URI=\"#CTe%2\"><DigestValue>dg%3=</DigestValue></Reference>"
                          "</SignedInfo><SignatureValue>%5</SignatureValue></Signature></CTe>")
        .arg(kNs, chave, QString::number(n), QString(4000, QLatin1Char('x')),
             QString(256, QLatin1Char('A')));
}

struct TAmbienteLoteCTe
{
    TAmbienteLoteCTe()
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        regras.PollsEmProcessamento = 0;
        fisco.RegistrarServicoSoap("/ws/CteRecepcao", QString(), ServicoRecepcaoLoteCTe(regras));
        fisco.RegistrarServicoSoap("/ws/CteRetRecepcao", QString(), ServicoRetRecepcaoCTe(regras));
        TConfiguracoesCTe &conf = cte.Configuracoes();
        conf.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        conf.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
        conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
        conf.WebServices().SetUF(QStringLiteral("SP"));
        conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.WebServices().SetTimeOut(30000);
        conf.WebServices().Params = QStringList{
            QStringLiteral("[CTe_SP_H]"),
            QStringLiteral("CTeRecepcao_3.00=") + fisco.Url(QStringLiteral("/ws/CteRecepcao")),
            QStringLiteral("CTeRetRecepcao_3.00=") +
                fisco.Url(QStringLiteral("/ws/CteRetRecepcao")),
        };
        conf.Arquivos().SetPathSalvar(pasta.path());
        // The address lookup reads the schema folder for the version; none of its schemas matter.
        QDir(pasta.path()).mkdir(QStringLiteral("schemas"));
        QFile vazio(pasta.filePath(QStringLiteral("schemas/outro_v1.00.xsd")));
        vazio.open(QIODevice::WriteOnly);
        conf.Arquivos().SetPathSchemas(pasta.filePath(QStringLiteral("schemas")));
        conf.Arquivos().Salvar = false;
        conf.Geral().Salvar = false;
        cte.SSL().SetPastaCA(PkiTeste().PastaCA);
        for (int i = 1; i <= kDocumentos; ++i)
            Assinados.append(Documento(i));
    }

    void Recarregar()
    {
        cte.Conhecimentos().Clear();
        for (int i = 0; i < kDocumentos; ++i) {
            Conhecimento &doc = *cte.Conhecimentos().Add();
            doc.DefinirTextoXml(Assinados.at(i));
            doc.CTe().infCte.Id = Assinados.at(i).mid(Assinados.at(i).indexOf(u"CTe3"), 47);
        }
    }

    QTemporaryDir pasta;
    TTaxAuthorityMock fisco;
    TRegrasRecepcaoCTe regras;
    TFisCTe cte;
    QStringList Assinados;
};

TAmbienteLoteCTe &Ambiente()
{
    static TAmbienteLoteCTe *a = new TAmbienteLoteCTe;
    return *a;
}

// Each pair alternated in one run: the component's services, then the bare exchange.
void BM_LoteCTeServicos(benchmark::State &state)
{
    TAmbienteLoteCTe &a = Ambiente();
    for (auto _ : state) {
        state.PauseTiming();
        a.Recarregar();
        state.ResumeTiming();
        if (!a.cte.WebServices().EnviarLote(QStringLiteral("1")))
            state.SkipWithError("lote recusado");
        if (!a.cte.Conhecimentos().Items(kDocumentos - 1)->Confirmado())
            state.SkipWithError("protocolos ausentes");
    }
    state.SetItemsProcessed(state.iterations() * kDocumentos);
}
BENCHMARK(BM_LoteCTeServicos)->Unit(benchmark::kMillisecond)->UseRealTime();

QString EnvelopeSoap(const QString &servico, const QString &dados)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
                          "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Header>"
                          "<cteCabecMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/") +
           servico +
           QStringLiteral("\"><cUF>35</cUF><versaoDados>3.00</versaoDados></cteCabecMsg>"
                          "</soap12:Header><soap12:Body><cteDadosMsg xmlns=\""
                          "http://www.portalfiscal.inf.br/cte/wsdl/") +
           servico + QStringLiteral("\">") + dados +
           QStringLiteral("</cteDadosMsg></soap12:Body></soap12:Envelope>");
}

void BM_LoteCTeDireto(benchmark::State &state)
{
    TAmbienteLoteCTe &a = Ambiente();
    TDFeSSL &ssl = a.cte.SSL();
    const QString url = a.fisco.Url(QStringLiteral("/ws/CteRecepcao"));
    const QString urlRecibo = a.fisco.Url(QStringLiteral("/ws/CteRetRecepcao"));
    static const QRegularExpression nRec(QStringLiteral("<nRec>(\\d+)</nRec>"));
    static const QRegularExpression resultado(
        QStringLiteral("<cteRetRecepcaoResult[^>]*>(.*)</cteRetRecepcaoResult>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto _ : state) {
        QString envio =
            EnvelopeSoap(QStringLiteral("CteRecepcao"),
                         QStringLiteral("<enviCTe xmlns=\"") + kNs +
                             QStringLiteral("\" versao=\"3.00\"><idLote>1</idLote>") +
                             a.Assinados.join(QString()) + QStringLiteral("</enviCTe>"));
        QString resposta;
        ssl.Enviar(
            envio, url,
            QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/CteRecepcao/cteRecepcaoLote"),
            QString(), QString(), true, resposta);
        TConsReciDFe cons(QStringLiteral("3.00"), QStringLiteral("xmlns=\"") + kNs + u'"',
                          QStringLiteral("CTe"));
        cons.tpAmb = TFisTipoAmbiente::taHomologacao;
        cons.nRec = nRec.match(resposta).captured(1);
        cons.GerarXml();
        QString consulta =
            EnvelopeSoap(QStringLiteral("CteRetRecepcao"), cons.Gerador.ArquivoFormatoXML);
        ssl.Enviar(
            consulta, urlRecibo,
            QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/CteRetRecepcao/cteRetRecepcao"),
            QString(), QString(), true, resposta);
        TRetConsReciDFe ret(QStringLiteral("CTe"));
        ret.Leitor.Arquivo = resultado.match(resposta).captured(1);
        ret.LerXml();
        if (ret.ProtDFe.Count() != kDocumentos)
            state.SkipWithError("protocolos ausentes");
        for (int i = 0; i < ret.ProtDFe.Count(); ++i) {
            TProcCTe proc;
            proc.XMLCTe = a.Assinados.at(i);
            proc.XMLProt = ret.ProtDFe.GetItem(i)->XmlProt;
            proc.Versao = QStringLiteral("3.00");
            proc.GerarCTeProc();
            benchmark::DoNotOptimize(proc.Gerador.ArquivoFormatoXML);
        }
    }
    state.SetItemsProcessed(state.iterations() * kDocumentos);
}
BENCHMARK(BM_LoteCTeDireto)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
