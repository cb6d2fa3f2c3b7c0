#pragma once

// The fixture of the NF-e service tests: a component configured for the tax-authority mock
// (TLS with the test PKI's client certificate; every address of the test table on it; the
// query services of TFiscoConsultasMock at the authority's paths and at SVC-RS's), signed
// reference notes, and a receipt service whose waits are only recorded.

#include "documents/nfe/tests/NotasReferencia.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "documents/nfe/webservices/NFeWebServices.h"
#include "platform/files/XmlSchema.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline const QString kPastaSchemasServicos = PastaSchemasNFeTeste();

// A SOAP 1.2 reply holding conteudo in nfeResultMsg.
inline QString EnvelopeRespostaNFe(const QString &conteudo)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                          "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                          "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/X\">") +
           conteudo + QStringLiteral("</nfeResultMsg></soap:Body></soap:Envelope>");
}

// The receipt query without its waits: each wait is recorded and returns at once.
class TRetRecepcaoSemEspera : public TNFeRetRecepcao
{
public:
    using TNFeRetRecepcao::TNFeRetRecepcao;
    QList<int> Esperas;

protected:
    bool Aguardar(int ms) override
    {
        Esperas.append(ms);
        return true;
    }
};

class ServicosNFeTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        consultas.Registrar(fisco);
        consultas.Registrar(fisco, "/svc-rs");
        fisco.RegistrarServicoSoap("/ws/NFeStatusServico4",
                                   kPastaSchemasServicos +
                                       QStringLiteral("/consStatServ_v4.00.xsd"),
                                   TTaxAuthorityMock::ServicoStatus());
        TConfiguracoesNFe &conf = nfe.Configuracoes();
        conf.WebServices().Params = TabelaServicosNFeTeste(fisco.Url(QString()));
        conf.Arquivos().SetPathSchemas(kPastaSchemasServicos);
        conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
        conf.WebServices().SetUF(QStringLiteral("SP"));
        conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.WebServices().SetTimeOut(5000);
        conf.Arquivos().PathNFe = pasta.path() + QStringLiteral("/notas");
        conf.Arquivos().PathEvento = pasta.path() + QStringLiteral("/eventos");
        conf.Arquivos().SetPathSalvar(pasta.path() + QStringLiteral("/docs"));
        conf.Arquivos().Salvar = false;
        conf.Geral().Salvar = false;
        nfe.SSL().SetPastaCA(PkiTeste().PastaCA);
    }

    // A signed reference note numbered numero (an NF-e of the normal regime or an NFC-e).
    NotaFiscal &NovaNota(int numero, bool nfce = false)
    {
        if (nfce) {
            nfe.Configuracoes().Geral().SetModeloDF(TfisModeloDF::moNFCe);
            nfe.Configuracoes().Geral().SetIdCSC(QStringLiteral("000001"));
            nfe.Configuracoes().Geral().SetCSC(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        }
        NotaFiscal &nota = *nfe.NotasFiscais().Add();
        (nfce ? PrepararNFCe : PrepararNFeRegimeNormal)(nota.NFe(), 1);
        nota.NFe().emit.CNPJCPF = QString::fromLatin1(TTestPki::Cnpj);
        nota.NFe().ide.nNF = numero;
        nota.Assinar();
        return nota;
    }

    // Every call answered with Resposta; the envelope and address sent are kept.
    void Enlatar()
    {
        nfe.OnTransmit = [this](const QString &dados, const QString &url, const QString &acao,
                                const QString &, QString &resposta, int &http, int &erro) {
            Enviados.append(dados);
            Urls.append(url);
            Acoes.append(acao);
            resposta = Resposta;
            http = 200;
            erro = 0;
        };
    }

    // The log handler takes every line.
    void TomarLog()
    {
        nfe.OnGerarLog = [this](const QString &linha, bool &tratado) {
            Log.append(linha);
            tratado = true;
        };
    }

    // The files under a folder, by path relative to it.
    QStringList Arquivos(const QString &pasta) const
    {
        QStringList r;
        for (QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            r << QDir(pasta).relativeFilePath(it.next());
        r.sort();
        return r;
    }

    // The requests the mock received at a path.
    QList<TTaxAuthorityMock::TRequisicaoSoap> Pedidos(const QByteArray &caminho) const
    {
        QList<TTaxAuthorityMock::TRequisicaoSoap> r;
        for (const auto &p : fisco.RequisicoesSoap) {
            if (p.Caminho == caminho)
                r.append(p);
        }
        return r;
    }

    static QString ErrosSchemaProc(const QString &xml)
    {
        RegistrarPastaSchemas(kPastaSchemasServicos);
        return DescreverErrosSchema(
            ValidarXmlSchema(xml, kPastaSchemasServicos + QStringLiteral("/procNFe_v4.00.xsd")));
    }

    // Sends the list asynchronously and queries the receipt (waits recorded, not waited).
    bool EnviarERetornar(TRetRecepcaoSemEspera &retorno)
    {
        TNFeRecepcao &enviar = nfe.WebServices().Enviar();
        enviar.Lote = QStringLiteral("1");
        EXPECT_TRUE(enviar.Executar()) << enviar.MensagemServico.toStdString();
        retorno.Recibo = enviar.Recibo;
        return retorno.Executar();
    }

    QTemporaryDir pasta;
    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{kPastaSchemasServicos};
    TFisNFe nfe;
    QString Resposta;
    QStringList Enviados, Urls, Acoes, Log;
};
