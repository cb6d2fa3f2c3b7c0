#pragma once

// A tax authority of our own for the transport tests: HTTPS (TLS 1.2) on 127.0.0.1 at an
// ephemeral port, a client certificate of the test authority demanded, every request logged.
// GET serves the files of Arquivos (404 for others); POST goes to the service registered for the
// path. Switches make it answer 500, answer 200 with nothing, stay silent or cut its answers.
// Lives on the test's thread (the clients keep the event loop running while they wait).

#include "testsupport/TestPki.h"
#include "testsupport/TestServers.h"

#include <QMap>
#include <QSet>
#include <QStringList>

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
    // SOAP answers: the envelope's prefix ("soap12", "env" … as other authorities write it) and
    // a latency, served from the event loop (the mock never blocks the test's thread).
    QString PrefixoEnvelope = QStringLiteral("soap");
    int AtrasoMs = 0;

    // SOAP 1.2 services ---------------------------------------------------------------------------
    // The envelope is parsed with the program's safe parser; the header (cUF, versaoDados) and the
    // body (nfeDadosMsg, or nfeDadosMsgZip: Base64 of a gzip stream; nfeDadosMsg also inside the
    // service's own body element, as distribution and MT's register query send it) are read, the
    // message inside nfeDadosMsg is validated against the service's official schema (a SOAP Fault
    // when it is malformed or invalid), and the answer is wrapped in nfeResultMsg in the namespace
    // of the request's nfeDadosMsg. CT-e requests (cteCabecMsg, cteDadosMsg) are read the same
    // way and answered inside the operation's result element (the action's last part + "Result",
    // "cteStatusServicoCTResult" …).
    struct TRequisicaoSoap
    {
        QByteArray Caminho;
        QByteArray Acao; // the action of the Content-Type; empty when none was sent
        QString CUF;
        QString VersaoDados;
        QString NamespaceDados;
        QString Dados;            // the message inside nfeDadosMsg
        QString ErroSchema;       // empty when the message is valid
        bool Zipado = false;      // sent in nfeDadosMsgZip, or packed as text in cteDadosMsg
        QString DadosCompactados; // the packed text as received
    };
    struct TRespostaSoap
    {
        QString Conteudo; // inside nfeResultMsg
        QByteArray Corpo; // when not empty: sent as it is, instead of the envelope
        // When above 0: this many blanks follow the envelope (an answer larger than a client
        // takes, still well formed), written as the client reads them.
        qint64 Preenchimento = 0;
    };
    using TServicoSoap = std::function<TRespostaSoap(const TRequisicaoSoap &)>;
    void RegistrarServicoSoap(const QByteArray &caminho, const QString &arquivoSchema,
                              TServicoSoap servico);
    QList<TRequisicaoSoap> RequisicoesSoap;

    // The status service: retConsStatServ 4.00, cStat 107, dhRecbto with offset and tMed. A CT-e
    // request is answered in its form: retConsStatServCTe 4.00, or retConsStatServCte 3.00 (SP's
    // spelling, cUF 35), both with tMed 3.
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
// signature 297; a detail refused by its schema 215 with the schema's message. With ordemInversa
// the retEvento entries come in the reverse order of the events.
TTaxAuthorityMock::TServicoSoap ServicoEventoNFe(const QString &pastaSchemas,
                                                 const QStringList &chavesPendentes = {},
                                                 bool ordemInversa = false);

// Query and document services of the mock (TaxAuthorityMockConsultas.cpp) ------------------------

// Rule-driven answers, in the NF-e namespace, of the authorisation (enviNFe), receipt
// (consReciNFe), situation (consSitNFe), voiding (inutNFe), register (ConsCad), CSC (admCscNFCe)
// and distribution (distDFeInt) services. One object holds the rules and the state the services
// share (batches received, notes authorised, polls answered); Registrar puts each service on the
// mock at its path, checked against its official schema where the package has one.
class TFiscoConsultasMock
{
public:
    // pastaSchemas: the folder of the official schemas.
    explicit TFiscoConsultasMock(const QString &pastaSchemas);
    // prefixo: the path of another authority ("/svc-rs") before each service's path.
    void Registrar(TTaxAuthorityMock &mock, const QByteArray &prefixo = QByteArray());

    static inline const QByteArray CaminhoAutorizacao = "/ws/NFeAutorizacao4";
    static inline const QByteArray CaminhoRetAutorizacao = "/ws/NFeRetAutorizacao4";
    static inline const QByteArray CaminhoConsultaProtocolo = "/ws/NFeConsultaProtocolo4";
    static inline const QByteArray CaminhoInutilizacao = "/ws/NFeInutilizacao4";
    static inline const QByteArray CaminhoConsultaCadastro = "/ws/CadConsultaCadastro4";
    static inline const QByteArray CaminhoCsc = "/ws/CscNFCe";
    static inline const QByteArray CaminhoDistribuicao = "/ws/NFeDistribuicaoDFe";

    // Authorisation and receipt. A note's protocol has the status of its key in StatusPorChave
    // (100 "Autorizado o uso da NF-e" when absent; a denial 110, 301 or 302 carries its protocol
    // number; any other is a rejection without one) and the reason of MotivoPorChave when given
    // (XML text, written as it stands: "&amp;" reaches the client as sent); a batch is refused
    // whole with StatusLote when it is not 0. Synchronous batches (indSinc 1) get 104 with the
    // protocols at once; the others 103 with a 15-digit receipt, whose first
    // PollsEmProcessamento queries get 105 and the next ones 104, with the protocols in the
    // batch's order or, with ProtocolosEmOrdemInversa, the other way round. A batch is
    // processed (its protocols decided, its authorised notes known to the situation query) when
    // the request arrives, synchronous or not, also when its answer comes after the client gave
    // up (TTaxAuthorityMock::AtrasoMs) or its receipt is never queried.
    QMap<QString, int> StatusPorChave;
    QMap<QString, QString> MotivoPorChave;
    int StatusLote = 0;
    int PollsEmProcessamento = 1;
    bool ProtocolosEmOrdemInversa = false;

    // Situation by key: 100 with the protocol of an authorised note, 101 with protNFe and
    // retCancNFe when the key is in Canceladas, 217 for an unknown key; the processed events of
    // EventosPorChave follow (texts of procEventoNFe elements, see ProcEventoNFe).
    QSet<QString> Canceladas;
    QMap<QString, QStringList> EventosPorChave;

    // Voiding: 102 with a protocol number, or the status StatusInutilizacao when not 0.
    int StatusInutilizacao = 0;

    // Register: by the queried IE, CNPJ or CPF, the number of establishments (1 or 2); 259 for
    // any other. The CNPJ of each establishment is written without its leading zero.
    QMap<QString, int> Cadastros;

    // Distribution: the documents in NSU order. Xml is packed (gzip + Base64) when the request
    // asks for it; Zip, when not empty, is sent instead, packed only in Base64.
    struct TDocumentoDistribuido
    {
        qint64 NSU = 0;
        QString Schema; // "resNFe_v1.01.xsd", ...
        QByteArray Xml;
        QByteArray Zip;
    };
    QList<TDocumentoDistribuido> Documentos;
    int DocumentosPorLote = 50;

    // Documents of the test notes.
    static QString ProtNFe(const QString &chave, int cStat, const QString &digVal,
                           const QString &nProt, const QString &xMotivoXml = QString());
    static QString ResNFe(const QString &chave, const QString &cnpj, const QString &xNome,
                          int cSitNFe);
    static QString ResEvento(const QString &chave, const QString &tpEvento, int nSeqEvento);
    // A processed event (cancellation 110111 or correction letter 110110), its signature a
    // stand-in: valid for the schema, not for a verifier.
    static QString ProcEventoNFe(const QString &chave, const QString &tpEvento, int nSeqEvento,
                                 const QString &nProt);

    // The services themselves (Registrar puts them on the mock; the schema test calls them).
    TTaxAuthorityMock::TRespostaSoap Autorizacao(const TTaxAuthorityMock::TRequisicaoSoap &r);
    TTaxAuthorityMock::TRespostaSoap RetAutorizacao(const TTaxAuthorityMock::TRequisicaoSoap &r);
    TTaxAuthorityMock::TRespostaSoap Situacao(const TTaxAuthorityMock::TRequisicaoSoap &r);
    TTaxAuthorityMock::TRespostaSoap Inutilizacao(const TTaxAuthorityMock::TRequisicaoSoap &r);
    TTaxAuthorityMock::TRespostaSoap Cadastro(const TTaxAuthorityMock::TRequisicaoSoap &r);
    TTaxAuthorityMock::TRespostaSoap Csc(const TTaxAuthorityMock::TRequisicaoSoap &r);
    TTaxAuthorityMock::TRespostaSoap Distribuicao(const TTaxAuthorityMock::TRequisicaoSoap &r);

private:
    QString Protocolo(const QString &chave, const QString &digVal);

    struct TNotaRecebida
    {
        QString Chave;
        QString DigVal;
    };
    struct TLote
    {
        QList<TNotaRecebida> Notas;
        int Polls = 0;
        QStringList Protocolos; // decided when the batch arrived, in the batch's order
    };
    QString pastaSchemas_;
    QMap<QString, TLote> lotes_;         // by receipt number
    QMap<QString, QString> autorizadas_; // protNFe by key
    qint64 sequencia_ = 0;
};

// CT-e synchronous reception (layout 4.00) -------------------------------------------------------
// cteDadosMsg carries one document (CTe, CTeOS, GTVe or CTeSimp) gzipped and Base64-encoded, or
// the element itself (CT-e OS before 4.00); the text unpacked from what was received is kept in
// Documentos. The answer is ret<root> 4.00 holding
// protCTe: the status of the key in StatusPorChave (100 when absent; 100, 150 and the denial 110
// carry a protocol number), digVal the document's DigestValue unless DigestPorChave gives another,
// and the reason of MotivoPorChave written as XML text as it stands ("&amp;" reaches the client as
// sent). A body that is not Base64 of a gzip stream gets cStat 244.
struct TRegrasRecepcaoCTe
{
    QMap<QString, int> StatusPorChave;
    QMap<QString, QString> MotivoPorChave;
    QMap<QString, QString> DigestPorChave;
    QStringList Documentos;
    // The 3.00 batch (enviCTe) is answered 103 with a 15-digit receipt; its first
    // PollsEmProcessamento receipt queries get 105, the next ones 104 with one protCTe per
    // document, in the batch's order (the same rules as above).
    int PollsEmProcessamento = 1;
    struct TLoteCTe
    {
        QStringList Protocolos;
        int Consultas = 0;
    };
    QMap<QString, TLoteCTe> Lotes; // by receipt
    // When above 0, the synchronous answer (its protocol decided as above) is padded past this
    // many bytes (TRespostaSoap::Preenchimento).
    qint64 TamanhoMinimoResposta = 0;
};
TTaxAuthorityMock::TServicoSoap ServicoRecepcaoSincronaCTe(TRegrasRecepcaoCTe &regras);
TTaxAuthorityMock::TServicoSoap ServicoRecepcaoLoteCTe(TRegrasRecepcaoCTe &regras);
TTaxAuthorityMock::TServicoSoap ServicoRetRecepcaoCTe(TRegrasRecepcaoCTe &regras);

// CT-e situation query (consSitCTe) and number voiding (inutCTe 3.00) --------------------------
// (TaxAuthorityMockCTeConsultas.cpp). Requests are kept as received in Pedidos.
struct TRegrasConsultaCTe
{
    // Situation: a key of Autorizadas (its digVal as value) is answered 100 with its protCTe; a
    // key of Canceladas too, but 101 with protCTe (status 101) and retCancCTe; the processed
    // events of EventosPorChave follow (see ProcEventoCTeConsulta); any other key 217 without
    // protocol. The answer's cUF is CUF (51 answers as Mato Grosso does); versao is VersaoResposta.
    QMap<QString, QString> Autorizadas;
    QSet<QString> Canceladas;
    QMap<QString, QStringList> EventosPorChave;
    int CUF = 35;
    QString VersaoResposta = QStringLiteral("3.00");
    // Voiding: the request's signature is verified first (297 when it does not hold); then 102
    // with a protocol number, or StatusInutilizacao when not 0 (682: the range was voided
    // before), with MotivoInutilizacao written as XML text as it stands when given.
    int StatusInutilizacao = 0;
    QString MotivoInutilizacao;
    QStringList Pedidos;
    QString ErroAssinatura; // the last verification's failure
};
TTaxAuthorityMock::TServicoSoap ServicoConsultaCTe(TRegrasConsultaCTe &regras);
TTaxAuthorityMock::TServicoSoap ServicoInutilizacaoCTe(TRegrasConsultaCTe &regras);
// A processed CT-e event (3.00): eventoCTe (Id "ID" + type + key + sequence, or id when given;
// author CNPJ 12345678000195, no signature) and its retEventoCTe 135 with nProt.
QString ProcEventoCTeConsulta(const QString &chave, const QString &tpEvento, int nSeqEvento,
                              const QString &nProt, const QString &id = QString());
// CT-e events (layout 4.00) -----------------------------------------------------------------------
// cteDadosMsg carries one eventoCTe; the answer is retEventoCTe 4.00 with one infEvento for it:
// 135 with the protocol "1352500000000" + two digits of the call count, or the status of
// StatusPorChave for its key (a rejection, without protocol), with the reason of MotivoPorChave
// written as XML text as it stands. An event without Signature gets 297. With
// OutroEventoDaChave an entry for the same key and type with the next sequence number (and
// another protocol) comes first, as an authority answering two events of one key. The events
// received are kept in Eventos.
struct TRegrasEventoCTe
{
    QMap<QString, int> StatusPorChave;
    QMap<QString, QString> MotivoPorChave;
    bool OutroEventoDaChave = false;
    QStringList Eventos;
};
TTaxAuthorityMock::TServicoSoap ServicoEventoCTe(TRegrasEventoCTe &regras);
