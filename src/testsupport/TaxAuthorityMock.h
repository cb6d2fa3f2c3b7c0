#pragma once

// A tax authority of our own for the transport tests: HTTPS (TLS 1.2) on 127.0.0.1 at an
// ephemeral port, a client certificate of the test authority demanded, every request logged.
// GET serves the files of Arquivos (404 for others); POST goes to the service registered for the
// path. Switches make it answer 500, answer 200 with nothing, stay silent or cut its answers.
// Lives on the test's thread (the clients keep the event loop running while they wait).

#include "testsupport/TestPki.h"
#include "testsupport/TestServers.h"

#include <QMap>

#include <functional>
#include <memory>

class TTaxAuthorityMock
{
public:
    enum class TModo { Normal, Erro500, Vazio200, Silencio, Cortada };
    enum class TServidor {
        Valido,    // 127.0.0.1 by "AC TESTE LOCAL"
        OutroHost, // a name other than 127.0.0.1, by "AC TESTE LOCAL"
        AcEstranha // 127.0.0.1 by an authority the client does not know
    };
    using TServico = std::function<TTestHttpAnswer(const TTestHttpRequest &)>;

    // exigirCertificado false: no client certificate asked (the PFX download site).
    explicit TTaxAuthorityMock(TServidor servidor = TServidor::Valido,
                               bool exigirCertificado = true);
    ~TTaxAuthorityMock();

    QString Url(const QString &caminho) const;
    quint16 Porta() const;

    TModo Modo = TModo::Normal;
    QMap<QByteArray, QByteArray> Arquivos; // by path ("/cert/a1.pfx")
    QMap<QByteArray, TServico> Servicos;   // by path

    const QList<TTestHttpRequest> &Requisicoes() const;
    const QList<QSslCertificate> &CertificadosCliente() const;

private:
    TTestHttpAnswer Responder(const TTestHttpRequest &req);

    std::unique_ptr<TTestHttpServer> servidor_;
};
