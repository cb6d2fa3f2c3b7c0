#pragma once

#include "platform/net/NetClient.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

using THttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct THttpResponse
{
    int StatusCode = 0;
    QByteArray ReasonPhrase; // "OK", "Not Found" ...
    THttpHeaders Headers;    // of the final answer (after redirects)
    QByteArray Body;

    // The first header of that name (compared without regard to case); empty when absent.
    QByteArray Header(const QByteArray &name) const;
    // The body as text: Windows-1252 when the Content-Type names ISO-8859-1 or Windows-1252,
    // UTF-8 otherwise.
    QString Text() const;
};

enum class TCertificateFormat { Pem, Pkcs12 };

// The oldest TLS version a client accepts (Default: the library's choice).
enum class TTlsVersion { Default, Tls1_0, Tls1_1, Tls1_2, Tls1_3 };

// HTTP and HTTPS requests on libcurl (see TNetClient for time-outs, waiting and Cancel()).
// Redirects are followed (up to five, HTTP and HTTPS only, within the one time-out), each judged
// first: never from HTTPS to plain HTTP; 301/302/303 go on as a GET without body, 307/308 repeat
// the request with its body only on the same server (scheme, host and port) — to another server
// they are refused (ENetError kind Refused, Code() the status) — and the credential headers
// (Authorization, Cookie) never follow to another server. A failure raises ENetError: no
// connection, time-out, TLS, and — unless SetRaiseOnHttpError(false) — an answer with a status
// of 400 or more (kind HttpStatus, Code() the status).
//
// TLS: the server's certificate and name are verified against the system's authorities (or
// the file of SetCaFile) unless switched off; a client certificate is optional (PEM with its key
// in the same or a separate file, or PKCS#12 — file or data — with its password).
class THttpClient : public TNetClient
{
public:
    THttpClient(); // connect time-out 10 s, total time-out 30 s

    // Headers sent with every request of this client (a request's own headers come after).
    void SetHeader(const QByteArray &name, const QByteArray &value);
    const THttpHeaders &Headers() const { return headers_; }

    bool RaiseOnHttpError() const { return raiseOnHttpError_; }
    void SetRaiseOnHttpError(bool value) { raiseOnHttpError_ = value; }

    bool VerifyPeer() const { return verifyPeer_; }
    void SetVerifyPeer(bool value) { verifyPeer_ = value; }
    bool VerifyHost() const { return verifyHost_; }
    void SetVerifyHost(bool value) { verifyHost_ = value; }
    // A PEM file of the authorities to trust instead of the system's.
    void SetCaFile(const QString &fileName) { caFile_ = fileName; }
    // A folder of further authorities (PEM files named by subject hash, as "openssl rehash"
    // names them), trusted besides the file.
    void SetCaFolder(const QString &folder) { caFolder_ = folder; }
    void SetMinTlsVersion(TTlsVersion version) { minTls_ = version; }

    // An HTTP proxy ("host:port" or host and port apart); user and password when it asks.
    void SetProxy(const QString &host, int port = 0, const QString &user = QString(),
                  const QString &password = QString());

    // A longer answer ends the call with ENetError (kind Other); 0 takes any size.
    void SetMaxResponseSize(qint64 bytes) { maxResponse_ = bytes; }

    void SetClientCertificate(const QString &fileName,
                              TCertificateFormat format = TCertificateFormat::Pem,
                              const QString &password = QString());
    void SetClientCertificateData(const QByteArray &data,
                                  TCertificateFormat format = TCertificateFormat::Pkcs12,
                                  const QString &password = QString());
    // The private key of a PEM certificate kept in a file of its own.
    void SetClientKey(const QString &fileName, const QString &password = QString());
    // The private key of a PEM certificate given in memory (never written to a file).
    void SetClientKeyData(const QByteArray &pem, const QString &password = QString());
    void ClearClientCertificate();

    THttpResponse Get(const QString &url, const THttpHeaders &headers = THttpHeaders());
    THttpResponse Post(const QString &url, const QByteArray &body, const QByteArray &contentType,
                       const THttpHeaders &headers = THttpHeaders());
    // Any method ("PUT", "DELETE" ...); a body is sent when it is not empty.
    THttpResponse Execute(const QByteArray &method, const QString &url, const QByteArray &body,
                          const THttpHeaders &headers = THttpHeaders());

private:
    THttpHeaders headers_;
    bool raiseOnHttpError_ = true;
    bool verifyPeer_ = true;
    bool verifyHost_ = true;
    QString caFile_;
    QString caFolder_;
    TTlsVersion minTls_ = TTlsVersion::Default;
    QString proxy_, proxyUser_, proxyPassword_;
    qint64 maxResponse_ = 0;
    QByteArray keyData_;
    QString certFile_;
    QByteArray certData_;
    TCertificateFormat certFormat_ = TCertificateFormat::Pem;
    QString keyFile_;
    QString password_;
};
