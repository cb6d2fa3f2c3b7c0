#include "testsupport/TaxAuthorityMock.h"

#include <stdexcept>

TTaxAuthorityMock::TTaxAuthorityMock(TServidor servidor, bool exigirCertificado)
{
    const TTestPki &pki = PkiTeste();
    TTestTlsConfig tls;
    switch (servidor) {
    case TServidor::Valido:
        tls.CertificatePem = TTestPki::Ler(pki.ServidorCert);
        tls.KeyPem = TTestPki::Ler(pki.ServidorChave);
        break;
    case TServidor::OutroHost:
        tls.CertificatePem = TTestPki::Ler(pki.ServidorOutroCert);
        tls.KeyPem = TTestPki::Ler(pki.ServidorOutroChave);
        break;
    case TServidor::AcEstranha:
        tls.CertificatePem = TTestPki::Ler(pki.ServidorEstranhoCert);
        tls.KeyPem = TTestPki::Ler(pki.ServidorEstranhoChave);
        break;
    }
    if (exigirCertificado)
        tls.ClientCa = QSslCertificate::fromData(TTestPki::Ler(pki.CaPem));
    tls.Protocol = QSsl::TlsV1_2;
    servidor_ = std::make_unique<TTestHttpServer>(
        [this](const TTestHttpRequest &req) { return Responder(req); });
    if (!servidor_->ListenTls(tls))
        throw std::runtime_error("TTaxAuthorityMock: não foi possível escutar em 127.0.0.1");
}

TTaxAuthorityMock::~TTaxAuthorityMock() = default;

QString TTaxAuthorityMock::Url(const QString &caminho) const
{
    return servidor_->Url(caminho);
}

quint16 TTaxAuthorityMock::Porta() const
{
    return servidor_->Port();
}

const QList<TTestHttpRequest> &TTaxAuthorityMock::Requisicoes() const
{
    return servidor_->Requests;
}

const QList<QSslCertificate> &TTaxAuthorityMock::CertificadosCliente() const
{
    return servidor_->ClientCertificates;
}

TTestHttpAnswer TTaxAuthorityMock::Responder(const TTestHttpRequest &req)
{
    TTestHttpAnswer resposta;
    switch (Modo) {
    case TModo::Erro500:
        resposta.Status = 500;
        resposta.Reason = "Internal Server Error";
        resposta.Body = "<erro>falha interna</erro>";
        return resposta;
    case TModo::Vazio200:
        return resposta;
    case TModo::Silencio:
        resposta.Hang = true;
        return resposta;
    case TModo::Cortada:
        resposta.Cut = true;
        break;
    case TModo::Normal:
        break;
    }
    QByteArray caminho = req.Path;
    if (const qsizetype q = caminho.indexOf('?'); q >= 0)
        caminho.truncate(q);
    if (req.Method == "GET") {
        if (!Arquivos.contains(caminho)) {
            resposta.Status = 404;
            resposta.Reason = "Not Found";
            return resposta;
        }
        resposta.Headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/x-pkcs12")));
        resposta.Body = Arquivos.value(caminho);
        return resposta;
    }
    if (const auto servico = Servicos.find(caminho); servico != Servicos.end()) {
        TTestHttpAnswer r = servico.value()(req);
        r.Cut = r.Cut || resposta.Cut;
        return r;
    }
    resposta.Status = 404;
    resposta.Reason = "Not Found";
    return resposta;
}
