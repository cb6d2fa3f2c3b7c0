#pragma once

// The certificate, signing and transport layer of the electronic documents: TDFeSSL and its
// three back ends (crypto, HTTP, XML signature). Our back ends: OpenSSL 3 for certificates and
// digests (platform/crypto), libcurl for HTTPS (platform/net THttpClient) and our XML-DSig signer
// on libxml2's canonicalisation; the Windows-only choices raise.

#include "documents/core/FisDFeConfiguracoes.h"
#include "documents/core/FisDFeException.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/fis/FisObjectList.h"
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

struct _xmlDoc;
class TFisXmlDocument;

class QIODevice;
class TCertificadoDigital;
class TDFeSSL;

enum class TSSLStoreLocation : std::uint8_t { slCurrentUser, slLocalMachine };

// The data of the loaded certificate.
class TDadosCertificado
{
public:
    QString ThumbPrint() const { return thumbPrint_; }
    void SetThumbPrint(const QString &v) { thumbPrint_ = v; }
    QString Certificadora() const { return certificadora_; }
    QString CNPJ() const { return cnpj_; }
    QDateTime DataVenc() const { return dataVenc_; }
    void SetDataVenc(const QDateTime &v) { dataVenc_ = v; }
    QString IssuerName() const { return issuerName_; }
    void SetIssuerName(const QString &v); // derives Certificadora
    QString NumeroSerie() const { return numeroSerie_; }
    void SetNumeroSerie(const QString &v) { numeroSerie_ = v.toUpper(); }
    QString RazaoSocial() const { return razaoSocial_; }
    QString SubjectName() const { return subjectName_; }
    void SetSubjectName(const QString &v); // derives RazaoSocial and CNPJ
    // 0 unset, 1 private key held in software, 2 private key on a hardware device.
    std::uint8_t Tipo() const { return tipo_; }
    void SetTipo(std::uint8_t v) { tipo_ = v; }
    QString DERBase64() const { return derBase64_; }
    void SetDERBase64(const QString &v) { derBase64_ = v; }
    QDateTime DataInicioValidade() const { return dataInicioValidade_; }
    void SetDataInicioValidade(const QDateTime &v) { dataInicioValidade_ = v; }

    void Clear();

private:
    QString thumbPrint_, certificadora_, cnpj_;
    QDateTime dataVenc_;
    QString issuerName_, numeroSerie_, razaoSocial_, subjectName_;
    std::uint8_t tipo_ = 0;
    QString derBase64_;
    QDateTime dataInicioValidade_;
};

using TListaCertificados = TFisObjectList<TDadosCertificado>;

// Crypto back end: the certificate and the digests.
class TDFeSSLCryptClass
{
public:
    explicit TDFeSSLCryptClass(TDFeSSL *ssl);
    virtual ~TDFeSSLCryptClass();
    TDFeSSLCryptClass(const TDFeSSLCryptClass &) = delete;
    TDFeSSLCryptClass &operator=(const TDFeSSLCryptClass &) = delete;

    virtual QString ClassName() const { return QStringLiteral("TDFeSSLCryptClass"); }

    virtual quintptr CertificadoHandle() const { return 0; }
    // The PFX of the loaded certificate (the TDFeSSL's DadosPFX before a load).
    virtual QByteArray DadosPFX() const;
    virtual void CarregarCertificadoDeArquivoPFX();
    virtual void CarregarCertificadoDeURLPFX();
    virtual void CarregarCertificadoDeDadosPFX();
    virtual void CarregarCertificadoDeNumeroSerie();
    virtual void LerInfoCertificadoCarregado() {}
    virtual void Clear();
    virtual QString TextoCertificado() const { return QString(); }
    // The digest of the data, signed with the certificate's key when assinar (raw bytes).
    virtual QByteArray CalcHash(const QByteArray &dados, TSSLDgst digest, bool assinar);
    virtual bool ValidarHash(const QByteArray &dados, TSSLDgst digest, const QByteArray &hash,
                             bool assinado);
    virtual void DescarregarCertificado();
    virtual void SelecionarCertificado();
    virtual void LerCertificadosStore();
    virtual void CarregarCertificadoPublico(const QString &dados);

    // The first source that is set, then the certificate data; marks it loaded.
    void CarregarCertificado();
    bool CertificadoLido() const { return carregado_; }
    TDadosCertificado &DadosCertificado() { return dados_; }
    TListaCertificados &ListaCertificados() { return lista_; }

protected:
    TDFeSSL *ssl_;
    TDadosCertificado dados_;
    TListaCertificados lista_;
    bool carregado_ = false;
    QByteArray pfx_; // the PFX being loaded or loaded

    [[noreturn]] void NaoSuportado(const QString &operacao) const;
};

// The OpenSSL 3 crypto back end.
class TDFeSSLCryptOpenSSL : public TDFeSSLCryptClass
{
public:
    explicit TDFeSSLCryptOpenSSL(TDFeSSL *ssl);
    ~TDFeSSLCryptOpenSSL() override;

    QString ClassName() const override { return QStringLiteral("TDFeSSLCryptOpenSSL"); }
    quintptr CertificadoHandle() const override;
    void CarregarCertificadoDeDadosPFX() override;
    void CarregarCertificadoDeNumeroSerie() override;
    void LerInfoCertificadoCarregado() override;
    void Clear() override;
    QString TextoCertificado() const override;
    QByteArray CalcHash(const QByteArray &dados, TSSLDgst digest, bool assinar) override;
    bool ValidarHash(const QByteArray &dados, TSSLDgst digest, const QByteArray &hash,
                     bool assinado) override;
    void LerCertificadosStore() override;
    void CarregarCertificadoPublico(const QString &dados) override;

    // The loaded certificate (null when none).
    const TCertificadoDigital *Certificado() const { return cert_.get(); }

private:
    std::unique_ptr<TCertificadoDigital> cert_;
};

// What one HTTP exchange needs from its TDFeSSL, copied so that a send thread never reads the
// TDFeSSL.
struct TParametrosHttpDFe
{
    QString ProxyHost, ProxyPort, ProxyUser, ProxyPass;
    int TimeOut = 5000; // ms
    TSSLType SSLType = TSSLType::LT_TLSv1_2;
    QString PastaCA;
    QString ArquivoCA;
    bool UsarCertificado = false;
    QByteArray CertificadoPem, ChavePem; // the client certificate (OpenSSL back end)
    QByteArray DadosPFX;                 // or the PFX with its password
    QString Senha;
};

// HTTP back end.
class TDFeSSLHttpClass
{
public:
    explicit TDFeSSLHttpClass(TDFeSSL *ssl);
    virtual ~TDFeSSLHttpClass();
    TDFeSSLHttpClass(const TDFeSSLHttpClass &) = delete;
    TDFeSSLHttpClass &operator=(const TDFeSSLHttpClass &) = delete;

    virtual QString ClassName() const { return QStringLiteral("TDFeSSLHttpClass"); }
    // A new back end of the same class, with no TDFeSSL (a send thread's own).
    virtual std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const;

    virtual void LimparResposta();
    virtual QString DescricaoErro() const { return QString(); }
    virtual void Execute() { LimparResposta(); }
    // Ends a running Execute from another thread.
    virtual void Abortar() {}

    // Steps of the exchange: body, method, headers; the status check; errors as
    // EFisDFeException with the internal and HTTP codes, the URL and the body.
    QByteArray Enviar(const QByteArray &dados, const QString &url, const QString &soapAction,
                      const QString &mimeType, const QString &autorizacao, bool verificarStatus);

    QByteArray DadosEnvio, DadosResposta;
    THttpHeaders HeaderReq, HeaderResp;
    QString URL, Method, MimeType, SoapAction;
    int HTTPResultCode = 0;
    int InternalErrorCode = 0;
    TParametrosHttpDFe Parametros;

protected:
    TDFeSSL *ssl_;
};

// The HTTP back end on libcurl (THttpClient).
class TDFeSSLHttpCurl : public TDFeSSLHttpClass
{
public:
    explicit TDFeSSLHttpCurl(TDFeSSL *ssl);
    ~TDFeSSLHttpCurl() override;

    QString ClassName() const override { return QStringLiteral("TDFeSSLHttpCurl"); }
    std::unique_ptr<TDFeSSLHttpClass> NovaInstancia() const override;
    void LimparResposta() override;
    QString DescricaoErro() const override { return erro_; }
    void Execute() override;
    void Abortar() override;

    // The largest answer accepted (64 MiB).
    static constexpr qint64 LimiteResposta = 64 * 1024 * 1024;

private:
    std::mutex mutex_;
    THttpClient *cliente_ = nullptr; // the running exchange's client (for Abortar)
    bool abortado_ = false;
    QString erro_;
};

// XML signature back end.
class TDFeSSLXmlSignClass
{
public:
    explicit TDFeSSLXmlSignClass(TDFeSSL *ssl);
    virtual ~TDFeSSLXmlSignClass();
    TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass &) = delete;
    TDFeSSLXmlSignClass &operator=(const TDFeSSLXmlSignClass &) = delete;

    virtual QString ClassName() const { return QStringLiteral("TDFeSSLXmlSignClass"); }
    virtual QString Assinar(const QString &conteudoXML, const QString &docElement,
                            const QString &infElement, const QString &signatureNode,
                            const QString &selectionNamespaces, const QString &idSignature,
                            const QString &idAttr, const QString &idSignatureValue);
    // Signs a document held in memory: the signature is added to the document itself and the
    // root is returned serialised, without declaration. The base serialises it and signs the
    // text.
    virtual QString AssinarDocumento(_xmlDoc *doc, const QString &docElement,
                                     const QString &infElement, const QString &signatureNode,
                                     const QString &selectionNamespaces, const QString &idSignature,
                                     const QString &idAttr, const QString &idSignatureValue);
    virtual bool Validar(const QString &conteudoXML, const QString &arquivoXSD, QString &msgErro);
    // Whether the text's signatures hold and prove what a reader of it relies on: every
    // infElement of the text is the element its own signature names (when infElement is
    // given), each signer's certificate chains to the authorities of the TDFeSSL's PastaCA
    // and ArquivoCA and was valid at dataAssinatura (now when not given), and — when cnpj is
    // given — the certificate of infElement's signature belongs to that company (the same
    // eight-digit root, as the authorities accept a branch's certificate). False with a
    // Portuguese reason in msgErro.
    virtual bool ValidarAssinatura(
        const QString &conteudoXML, QString &msgErro, const QString &infElement = QString(),
        const QString &signatureNode = QString(), const QString &selectionNamespaces = QString(),
        const QString &idSignature = QString(), const QString &idAttr = QString(),
        const QString &cnpj = QString(), const QDateTime &dataAssinatura = QDateTime());
    // The digest of the SignatureMethod of a signed text.
    TSSLDgst ObterDigestDoXml(const QString &conteudoXML) const;

protected:
    TDFeSSL *ssl_;
};

// Our signer: libxml2 canonicalisation, digests and RSA through the TDFeSSL's crypto back end.
class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass
{
public:
    using TDFeSSLXmlSignClass::TDFeSSLXmlSignClass;
    QString ClassName() const override { return QStringLiteral("TDFeSSLXmlSignLibXml2"); }
    QString Assinar(const QString &conteudoXML, const QString &docElement,
                    const QString &infElement, const QString &signatureNode,
                    const QString &selectionNamespaces, const QString &idSignature,
                    const QString &idAttr, const QString &idSignatureValue) override;
    QString AssinarDocumento(_xmlDoc *doc, const QString &docElement, const QString &infElement,
                             const QString &signatureNode, const QString &selectionNamespaces,
                             const QString &idSignature, const QString &idAttr,
                             const QString &idSignatureValue) override;
    bool Validar(const QString &conteudoXML, const QString &arquivoXSD, QString &msgErro) override;
    bool ValidarAssinatura(const QString &conteudoXML, QString &msgErro,
                           const QString &infElement = QString(),
                           const QString &signatureNode = QString(),
                           const QString &selectionNamespaces = QString(),
                           const QString &idSignature = QString(),
                           const QString &idAttr = QString(), const QString &cnpj = QString(),
                           const QDateTime &dataAssinatura = QDateTime()) override;
};

// Called before signing with a copy of the text; a handler that changes the text gives the
// result itself.
using TDFeSSLAntesDeAssinar = std::function<void(
    QString &conteudoXML, const QString &docElement, const QString &infElement,
    const QString &signatureNode, const QString &selectionNamespaces, const QString &idSignature)>;

class TDFeSSL
{
public:
    TDFeSSL();
    ~TDFeSSL();
    TDFeSSL(const TDFeSSL &) = delete;
    TDFeSSL &operator=(const TDFeSSL &) = delete;

    // Back ends ---------------------------------------------------------------------------------
    TSSLCryptLib SSLCryptLib() const { return cryptLib_; }
    void SetSSLCryptLib(TSSLCryptLib v);
    TSSLHttpLib SSLHttpLib() const { return httpLib_; }
    void SetSSLHttpLib(TSSLHttpLib v);
    TSSLXmlSignLib SSLXmlSignLib() const { return xmlSignLib_; }
    void SetSSLXmlSignLib(TSSLXmlSignLib v);
    TDFeSSLCryptClass &SSLCryptClass();
    TDFeSSLHttpClass &SSLHttpClass();
    TDFeSSLXmlSignClass &SSLXmlSignClass();

    // Settings ----------------------------------------------------------------------------------
    TSSLType SSLType() const { return sslType_; }
    void SetSSLType(TSSLType v) { sslType_ = v; }
    TSSLDgst SSLDgst() const { return sslDgst_; }
    void SetSSLDgst(TSSLDgst v) { sslDgst_ = v; }
    TSSLC14NMode SSLC14NMode() const { return c14nMode_; }
    void SetSSLC14NMode(TSSLC14NMode v) { c14nMode_ = v; }
    TSSLStoreLocation StoreLocation() const { return storeLocation_; }
    void SetStoreLocation(TSSLStoreLocation v) { storeLocation_ = v; }
    QString StoreName() const { return storeName_; }
    void SetStoreName(const QString &v) { storeName_ = v; }

    QString ArquivoPFX() const { return arquivoPFX_; }
    void SetArquivoPFX(const QString &v);
    QByteArray DadosPFX() const { return dadosPFX_; }
    void SetDadosPFX(const QByteArray &v);
    QString URLPFX() const { return urlPFX_; }
    void SetURLPFX(const QString &v);
    QString NumeroSerie() const { return numeroSerie_; }
    void SetNumeroSerie(const QString &v);
    QString Senha() const; // held scrambled with a key taken from the clock
    void SetSenha(const QString &v);

    QString ProxyHost() const { return proxyHost_; }
    void SetProxyHost(const QString &v) { proxyHost_ = v; }
    QString ProxyPort() const { return proxyPort_; }
    void SetProxyPort(const QString &v) { proxyPort_ = v; }
    QString ProxyUser() const { return proxyUser_; }
    void SetProxyUser(const QString &v) { proxyUser_ = v; }
    QString ProxyPass() const { return proxyPass_; }
    void SetProxyPass(const QString &v) { proxyPass_ = v; }
    int TimeOut() const { return timeOut_; } // ms
    void SetTimeOut(int v) { timeOut_ = v; }
    bool TimeOutPorThread() const { return timeOutPorThread_; }
    void SetTimeOutPorThread(bool v) { timeOutPorThread_ = v; }
    QString NameSpaceURI() const { return nameSpaceURI_; }
    void SetNameSpaceURI(const QString &v) { nameSpaceURI_ = v; }
    bool UseCertificateHTTP() const { return useCertificateHTTP_; }
    void SetUseCertificateHTTP(bool v) { useCertificateHTTP_ = v; }
    // The authorities trusted besides the system's: PEM files named by subject hash in this
    // folder (the program folder + "CA" by default), and optionally one more file.
    QString PastaCA() const { return pastaCA_; }
    void SetPastaCA(const QString &v) { pastaCA_ = v; }
    QString ArquivoCA() const { return arquivoCA_; }
    void SetArquivoCA(const QString &v) { arquivoCA_ = v; }

    TDFeSSLAntesDeAssinar AntesDeAssinar;

    // Certificate -------------------------------------------------------------------------------
    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();
    void DescarregarCertificado();
    void CarregarCertificadoPublico(const QString &dados);
    bool CertificadoLido();
    TDadosCertificado &DadosCertificado();
    QDateTime DataVencimento();
    QString CNPJCertificado();
    quintptr ObterContextoCertificado();
    void ConferirCNPJCertificado(const QString &cnpj);

    // Signing and validation --------------------------------------------------------------------
    QString AssinarXml(const QString &conteudoXML, const QString &docElement,
                       const QString &infElement, const QString &signatureNode = QString(),
                       const QString &selectionNamespaces = QString(),
                       const QString &idSignature = QString(), const QString &idAttr = QString(),
                       const QString &idSignatureValue = QString());
    // The same for a document built in memory (the XML writers'): gives what signing its text
    // would give, without serialising and parsing it again; the signature is added to the
    // document. A formatted document, one with an AntesDeAssinar handler, or one its text would
    // not read back as (names with a prefix of their own, characters XML refuses, a signature
    // already there) is signed through its text and left as it is.
    QString AssinarXml(TFisXmlDocument &documento, const QString &docElement,
                       const QString &infElement, const QString &signatureNode = QString(),
                       const QString &selectionNamespaces = QString(),
                       const QString &idSignature = QString(), const QString &idAttr = QString(),
                       const QString &idSignatureValue = QString());
    bool ValidarSchemaXml(const QString &conteudoXML, const QString &arquivoXSD, QString &msgErro);
    // See TDFeSSLXmlSignClass::ValidarAssinatura: a document read from another company is
    // verified with its signed element, the issuer's CNPJ and its emission time.
    bool ValidarAssinaturaXml(const QString &conteudoXML, QString &msgErro,
                              const QString &infElement = QString(),
                              const QString &idAttr = QString(), const QString &cnpj = QString(),
                              const QDateTime &dataAssinatura = QDateTime());

    // Digests: Formato 0 hexadecimal, 1 Base64, anything else raw ----------------------------
    QString CalcularHash(QIODevice *stream, TSSLDgst digest, int formato = 0, bool assinar = false);
    QString CalcularHashTexto(const QString &texto, TSSLDgst digest, int formato = 0,
                              bool assinar = false);
    bool ValidarHash(QIODevice *stream, TSSLDgst digest, const QString &hash,
                     bool assinado = false);
    bool ValidarHashTexto(const QString &texto, TSSLDgst digest, const QString &hash,
                          bool assinado = false);
    // The bytes behind CalcularHash (raw digest, or signature).
    QByteArray CalcularHashDados(const QByteArray &dados, TSSLDgst digest, bool assinar);

    // Transport ---------------------------------------------------------------------------------
    void Enviar(QString &conteudoXML, const QString &url, const QString &soapAction,
                QString mimeType, const QString &autorizacao, bool verificarStatus,
                QString &resposta);
    // The body of a GET (no status check; see CodigoRetornoHTTP).
    QByteArray HTTPGet(const QString &url);
    int CodigoRetornoHTTP();
    int CodigoErroInterno();

    // The settings of an exchange (certificate loaded first when it is used).
    TParametrosHttpDFe ParametrosHttp();

private:
    void Descarregar();
    // The file or the address of the PFX: a new one drops the serial number and the data.
    void DefineFontePFX(QString &fonte, const QString &v);

    TSSLCryptLib cryptLib_ = TSSLCryptLib::cryNone;
    TSSLHttpLib httpLib_ = TSSLHttpLib::httpNone;
    TSSLXmlSignLib xmlSignLib_ = TSSLXmlSignLib::xsNone;
    TSSLType sslType_ = TSSLType::LT_TLSv1_2;
    TSSLDgst sslDgst_ = TSSLDgst::dgstSHA1;
    TSSLC14NMode c14nMode_ = TSSLC14NMode::cmC14N_1_0;
    TSSLStoreLocation storeLocation_ = TSSLStoreLocation::slCurrentUser;
    QString storeName_ = QStringLiteral("My");
    QString arquivoPFX_, urlPFX_, numeroSerie_;
    QByteArray dadosPFX_;
    QByteArray senha_, chaveSenha_;
    QString proxyHost_, proxyPort_, proxyUser_, proxyPass_;
    int timeOut_ = 5000;
    bool timeOutPorThread_ = false;
    QString nameSpaceURI_;
    bool useCertificateHTTP_ = true;
    QString pastaCA_, arquivoCA_;

    std::unique_ptr<TDFeSSLCryptClass> crypt_;
    std::unique_ptr<TDFeSSLHttpClass> http_;
    std::unique_ptr<TDFeSSLXmlSignClass> xmlSign_;
    // Serialises the HTTP exchanges; shared with the send threads, which may outlive us.
    std::shared_ptr<std::mutex> trava_;
};

// A send that runs on a thread of its own so that the caller can give up at TimeOut. The thread
// owns its back end and its copy of the request; the caller polls it every 50 ms.
// Waits up to ms in steps of 50 ms and ends early, true, as soon as pronto() holds. On the
// application's thread the window repaints meanwhile (the user's input is held back); on another
// thread each step blocks in esperarPasso (a plain sleep when none is given).
bool AguardarEmPassos(int ms, const std::function<bool()> &pronto,
                      const std::function<void(int)> &esperarPasso = {});

class TDFeSendThread
{
public:
    struct TEstado;
    // Starts the thread; raises "TDFeSendThread, parâmetros inválidos" when ssl is null or the
    // URL or the request is empty.
    TDFeSendThread(TDFeSSL *ssl, const QByteArray &dados, const QString &url,
                   const QString &soapAction, const QString &mimeType,
                   std::shared_ptr<std::mutex> trava, int timeOutMs);
    // An unfinished thread is detached: its exchange is aborted and it ends on its own.
    ~TDFeSendThread();
    TDFeSendThread(const TDFeSendThread &) = delete;
    TDFeSendThread &operator=(const TDFeSendThread &) = delete;

    // Waits up to ms (in steps of 50 ms, letting the window repaint on the GUI thread); true
    // when the thread has ended.
    bool Aguardar(int ms);
    bool Terminou() const;
    QByteArray Resposta() const;
    QString Erro() const;

    // Send threads of the process that have not ended yet (detached ones included).
    static int EmAndamento();

private:
    std::shared_ptr<TEstado> estado_;
};
