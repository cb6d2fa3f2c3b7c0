// The synchronous 4.00 sending of one road CT-e of about 480 KB (2,000 NF-e carried, each with a
// unit of cargo and its seal), signed with the test PKI, against the tax-authority mock over TLS
// with no latency: the component's sending (TWebServices::EnviarLote: the document element cut
// from the signed text, gzip and Base64, the answer read and its protocol applied, the cteProc
// built into the document) against the bare exchange of the same document (the element cut,
// gzip and Base64, posted through TDFeSSL::Enviar, the protocol found and its digest compared,
// the cteProc joined by TProcCTe). The two sides alternate round by round; the client and the
// mock share the thread, so the times are wall-clock.

#include "../common/RodadasAlternadas.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/cte/model/CTeProc.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "documents/cte/webservices/CTeWebServices.h"
#include "documents/nfe/webservices/RespostaSoap.h"
#include "platform/files/Compactacao.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace fiscte;

namespace {

const QString kNsWsdl = QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/CTeRecepcaoSincV4");

// The road CT-e of the test kit carrying 2,000 NF-e, each with one unit of cargo sealed.
void PrepararGrande(TCTe &cte)
{
    PrepararCTeRodoviario400(cte);
    TInfNFeCollection &nfe = cte.infCTeNorm.infDoc.infNFe;
    nfe.Clear();
    for (int i = 0; i < 2000; ++i) {
        // The number goes in by its own arg: "%1" followed by digits would read as "%11".
        const QString chave43 = QStringLiteral("3524121122233300018155001%1%2")
                                    .arg(i + 1, 9, 10, QLatin1Char('0'))
                                    .arg(QStringLiteral("100001234"));
        int digito = 0;
        CalcularDigitoChave(digito, chave43);
        TInfNFeCollectionItem *item = nfe.New();
        item->chave = chave43 + QString::number(digito);
        TinfUnidCargaCollectionItem *carga = item->infUnidCarga.New();
        carga->tpUnidCarga = TUnidCarga::tpUnidCarga2;
        carga->idUnidCarga = QStringLiteral("P%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        carga->lacUnidCarga.New()->nLacre =
            QStringLiteral("L%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        carga->qtdRat = 1;
    }
}

struct TAmbienteRecepcaoSincrona
{
    TAmbienteRecepcaoSincrona()
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        fisco.RegistrarServicoSoap("/ws/CTeRecepcaoSincV4", QString(),
                                   ServicoRecepcaoSincronaCTe(regras));
        TConfiguracoesCTe &conf = cte.Configuracoes();
        conf.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        conf.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        conf.Geral().SetVersaoDF(TVersaoCTe::ve400);
        conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
        conf.WebServices().SetUF(QStringLiteral("SP"));
        conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.WebServices().SetTimeOut(30000);
        conf.WebServices().Params = QStringList{
            QStringLiteral("[CTe_SP_H]"),
            QStringLiteral("CTeRecepcaoSinc_4.00=") + Url(),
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
        TCTe modelo;
        PrepararGrande(modelo);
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
