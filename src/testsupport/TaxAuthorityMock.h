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

    // SOAP 1.2 services ---------------------------------------------------------------------------
    // The envelope is parsed with the program's safe parser; the header (cUF, versaoDados) and the
    // body (nfeDadosMsg) are read, the message inside nfeDadosMsg is validated against the
    // service's official schema (a SOAP Fault when it is malformed or invalid), and the answer is
    // wrapped in nfeResultMsg in the namespace of the request's nfeDadosMsg.
    struct TRequisicaoSoap
    {
        QByteArray Caminho;
        QByteArray Acao; // the action of the Content-Type; empty when none was sent
        QString CUF;
        QString VersaoDados;
        QString NamespaceDados;
        QString Dados;      // the message inside nfeDadosMsg
        QString ErroSchema; // empty when the message is valid
    };
    struct TRespostaSoap
    {
        QString Conteudo; // inside nfeResultMsg
        QByteArray Corpo; // when not empty: sent as it is, instead of the envelope
    };
    using TServicoSoap = std::function<TRespostaSoap(const TRequisicaoSoap &)>;
    void RegistrarServicoSoap(const QByteArray &caminho, const QString &arquivoSchema,
                              TServicoSoap servico);
    QList<TRequisicaoSoap> RequisicoesSoap;

    // The status service: retConsStatServ 4.00, cStat 107, dhRecbto with offset and tMed.
    enum class TVarianteStatus {
        Normal,
        TpAmbInvalido, // tpAmb garbled
        ComDoctype,    // the answer carries a DOCTYPE
        Malformada     // the answer is not well formed
    };
    static TServicoSoap ServicoStatus(TVarianteStatus variante = TVarianteStatus::Normal);

    const QList<TTestHttpRequest> &Requisicoes() const;
    const QList<QSslCertificate> &CertificadosCliente() const;

private:
    TTestHttpAnswer Responder(const TTestHttpRequest &req);

    std::unique_ptr<TTestHttpServer> servidor_;
};

// NF-e event reception (envEvento 1.00), for RegistrarServicoSoap with envEvento_v1.00.xsd -------
// One retEvento per evento, in order, inside a retEnvEvento with cStat 128. Each evento is checked
// on its own: its signature (a copy of the evento as a document) and its detEvento against the
// type's schema "e<tpEvento>_v1.00.xsd" of pastaSchemas when the package has one (110140 by
// model: "e110140NFe" / "e110140NFCe"). A good event gets 135 with nProt and dhRegEvento (and
// chavesPendentes as chNFePend); the same key, type and sequence a second time 573; a bad
// signature 297; a detail refused by its schema 215 with the schema's message.
TTaxAuthorityMock::TServicoSoap ServicoEventoNFe(const QString &pastaSchemas,
                                                 const QStringList &chavesPendentes = {});
