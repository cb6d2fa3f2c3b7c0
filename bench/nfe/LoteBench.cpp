// A batch of 50 signed NF-e against the tax-authority mock (TLS, no latency): the component's
// services (TNFeRecepcao, then TNFeRetRecepcao applying the protocols to the notes), plain and
// zipped, alternated round by round with the bare exchange of the same notes: one enviNFe
// posted through TDFeSSL, one consReciNFe poll, each protocol joined to its note by
// TProcNFe::GerarNFeProc.

#include "../dfe/LoteDFeBench.h"
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "documents/nfe/webservices/NFeWebServices.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QTemporaryDir>

namespace {

const QString kSchemas = QStringLiteral(ORV_PASTA_SCHEMAS_LOTE);
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
constexpr int kNotas = 50;

// The mock, the component and the 50 signed notes, made once.
struct TAmbienteLote
{
    TAmbienteLote()
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        consultas.PollsEmProcessamento = 0;
        consultas.Registrar(fisco);
        TConfiguracoesNFe &conf = nfe.Configuracoes();
        conf.WebServices().Params = TabelaServicosNFeTeste(fisco.Url(QString()));
        conf.Arquivos().SetPathSchemas(kSchemas);
        conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
        conf.WebServices().SetUF(QStringLiteral("SP"));
        conf.WebServices().SetTimeOut(30000);
        conf.Arquivos().Salvar = false;
        conf.Geral().Salvar = false;
        nfe.SSL().SetPastaCA(PkiTeste().PastaCA);
        for (int i = 1; i <= kNotas; ++i) {
            NotaFiscal &nota = *nfe.NotasFiscais().Add();
            PrepararNFeRegimeNormal(nota.NFe(), 1);
            nota.NFe().emit.CNPJCPF = QString::fromLatin1(TTestPki::Cnpj);
            nota.NFe().ide.nNF = i;
            nota.Assinar();
            Assinadas.append(nota.XMLDocumento());
        }
    }

    // The list holds the 50 signed notes again (not measured).
    void RecarregarNotas()
    {
        nfe.NotasFiscais().Clear();
        nfe.NotasFiscais().LoadFromString(Assinadas.join(QString()), false);
    }

    QTemporaryDir pasta;
    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{kSchemas};
    TFisNFe nfe;
    QStringList Assinadas;
};

QString EnvelopeSoap(const QString &servico, const QString &dados)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
                          "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                          "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/") +
           servico + QStringLiteral("\">") + dados +
           QStringLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
}

// The bare exchange of the same notes.
const char *LoteDireto(TAmbienteLote &a)
{
    TDFeSSL &ssl = a.nfe.SSL();
    static const QString url =
        a.fisco.Url(QString::fromLatin1(TFiscoConsultasMock::CaminhoAutorizacao));
    static const TConsultaReciboDireta recibo{
        QStringLiteral("4.00"),
        kNs,
        QStringLiteral("NFe"),
        [](const QString &dados) {
            return EnvelopeSoap(QStringLiteral("NFeRetAutorizacao4"), dados);
        },
        a.fisco.Url(QString::fromLatin1(TFiscoConsultasMock::CaminhoRetAutorizacao)),
        QString(),
        QRegularExpression(QStringLiteral("<nfeResultMsg[^>]*>(.*)</nfeResultMsg>"),
                           QRegularExpression::DotMatchesEverythingOption)};
    QString notas;
    for (const QString &n : a.Assinadas)
        notas += n.mid(n.indexOf(QStringLiteral("<NFe")));
    QString envio = EnvelopeSoap(QStringLiteral("NFeAutorizacao4"),
                                 QStringLiteral("<enviNFe xmlns=\"") + kNs +
                                     QStringLiteral("\" versao=\"4.00\"><idLote>1</idLote>"
                                                    "<indSinc>0</indSinc>") +
                                     notas + QStringLiteral("</enviNFe>"));
    QString resposta;
    ssl.Enviar(envio, url, QString(), QString(), QString(), true, resposta);
    const QStringList protocolos = ConsultarReciboDireto(ssl, recibo, resposta);
    for (int i = 0; i < protocolos.size(); ++i) {
        TProcNFe proc;
        proc.XmlNFe = a.Assinadas.at(i);
        proc.XmlProt = protocolos.at(i);
        proc.Versao = QStringLiteral("4.00");
        proc.GerarNFeProc();
        benchmark::DoNotOptimize(proc.Gerador.ArquivoFormatoXML);
    }
    return protocolos.size() != kNotas ? "protocolos ausentes" : nullptr;
}

// The component (batch assembly, plain or zipped, sending, one receipt query, protocols
// applied) alternated round by round with the bare exchange.
void BM_LoteServicosContraDireto(benchmark::State &state)
{
    TAmbienteLote &a = AmbienteLote<TAmbienteLote>();
    TNFeRecepcao &enviar = a.nfe.WebServices().Enviar();
    TNFeRetRecepcao &retorno = a.nfe.WebServices().Retorno();
    enviar.Zipado = state.range(0) != 0;
    enviar.Lote = QStringLiteral("1");
    MedirLoteAlternado(
        state, kNotas, [&] { a.RecarregarNotas(); },
        [&]() -> const char * {
            if (!enviar.Executar())
                return "envio recusado";
            retorno.Recibo = enviar.Recibo;
            if (!retorno.Executar())
                return "recibo sem notas autorizadas";
            return nullptr;
        },
        [&] { return LoteDireto(a); });
}
BENCHMARK(BM_LoteServicosContraDireto)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();

} // namespace
