#pragma once

// Small servers of our own for the network tests, all on 127.0.0.1 and living on the test's
// thread: the clients keep the event loop running while they wait, so these answer meanwhile.

#include "platform/net/NetError.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

struct TTestHttpRequest
{
    QByteArray Method;
    QByteArray Path;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    QByteArray Header(const QByteArray &name) const;
};

struct TTestHttpAnswer
{
    int Status = 200;
    QByteArray Reason = "OK";
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    bool Hang = false; // never answer (time-out tests)
    bool Cut = false;  // the head and half the body, then the connection is closed
    int DelayMs = 0;   // answered this long later, from the event loop (the server never blocks)
    // Blanks counted in Content-Length after the body, written a block at a time as the peer
    // reads them: an answer larger than a client takes, without the server holding it whole.
    qint64 Padding = 0;
};

// The TLS side of a test server: its certificate and key (PEM), the authorities whose client
// certificates it demands (none: no client certificate asked) and the protocol it speaks.
struct TTestTlsConfig
{
    QByteArray CertificatePem;
    QByteArray KeyPem;
    QList<QSslCertificate> ClientCa;
    QSsl::SslProtocol Protocol = QSsl::TlsV1_2OrLater;
};

// HTTP/1.1, one request per connection, answered by the handler.
class TTestHttpServer : public QObject
{
public:
    using THandler = std::function<TTestHttpAnswer(const TTestHttpRequest &)>;
    explicit TTestHttpServer(THandler handler);
    ~TTestHttpServer() override;

    // Plain HTTP, or HTTPS with the test server certificate; with clientCa the server asks
    // for a client certificate signed by it and refuses connections without one.
    bool Listen();
    bool ListenTls(const QList<QSslCertificate> &clientCa = {});
    bool ListenTls(const TTestTlsConfig &config);

    quint16 Port() const;
    QString Url(const QString &path) const;

    QList<TTestHttpRequest> Requests;
    QList<QSslCertificate> ClientCertificates; // presented by TLS clients

private:
    void Accept(QTcpSocket *socket);
    void Read(QTcpSocket *socket);
    void Write(QTcpSocket *socket, const TTestHttpAnswer &answer);

    THandler handler_;
    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    QMap<QTcpSocket *, QByteArray> buffers_;
};

// Speaks enough SMTP for libcurl and records the envelope and the message.
class TTestSmtpServer : public QObject
{
public:
    TTestSmtpServer();
    ~TTestSmtpServer() override;
    bool Listen();
    quint16 Port() const;

    QByteArray User = "usuario";
    QByteArray Password = "senha";
    bool OfferAuth = false;      // advertise AUTH PLAIN
    QByteArray RefusedRecipient; // "<address>" answered with 550

    QStringList Commands; // every command line received
    QByteArray MailFrom;
    QList<QByteArray> Recipients;
    QByteArray Message;   // the DATA, dot-stuffing undone, without the final dot
    QByteArray AuthPlain; // decoded "\0user\0password"

private:
    void Read(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> server_;
    QMap<QTcpSocket *, QByteArray> buffers_;
    QMap<QTcpSocket *, int> states_; // 0 commands, 1 data, 2 auth answer expected
};

// Speaks enough FTP for libcurl's passive uploads and records what was stored.
class TTestFtpServer : public QObject
{
public:
    TTestFtpServer();
    ~TTestFtpServer() override;
    bool Listen();
    quint16 Port() const;

    QByteArray User = "fiscal";
    QByteArray Password = "senha";
    bool RefuseStore = false;

    QStringList Commands;
    QMap<QString, QByteArray> Files; // by the name given to STOR

private:
    void Read(QTcpSocket *socket);
    void Reply(const QByteArray &line);

    std::unique_ptr<QTcpServer> server_;
    std::unique_ptr<QTcpServer> data_;
    QTcpSocket *control_ = nullptr;
    QTcpSocket *dataSocket_ = nullptr;
    QByteArray controlBuffer_;
    QByteArray dataBuffer_;
    QString storing_;
    bool dataClosed_ = false;
    bool storeStarted_ = false;
};

// A line service: on each connection it sends the pieces of Greeting (raw bytes, PieceDelayMs
// apart) and answers each received line with Answers[line] when present; closes the
// connection after the greeting when CloseAfterGreeting.
class TTestLineServer : public QObject
{
public:
    TTestLineServer();
    ~TTestLineServer() override;
    bool Listen();
    quint16 Port() const;

    QList<QByteArray> Greeting;
    int PieceDelayMs = 10;
    QMap<QByteArray, QByteArray> Answers;
    bool CloseAfterGreeting = false;
    QList<QByteArray> Received; // lines as received, CR LF removed
    int Connections = 0;

private:
    void SendGreeting(QTcpSocket *socket, int index);

    std::unique_ptr<QTcpServer> server_;
    QMap<QTcpSocket *, QByteArray> buffers_;
};

// A port of 127.0.0.1 where nothing listens.
quint16 UnusedLocalPort();

// The ENetError that call raises; a failed expectation when it raises none.
ENetError NetErrorOf(const std::function<void()> &call);
