/*
 * Runs small HTTP, SMTP, FTP and line-based servers on the loopback address, so that network
 * clients can be tested without outside services. Each server connects its accept handler, listens
 * on a port the system picks and reports that port afterwards. Incoming bytes collect in a buffer
 * until a whole request or line is there, which is then recorded in public fields and answered.
 * All of this happens in Qt signal handlers, so the event loop of the server's thread must run
 * while the client waits.
 */
#include "testsupport/TestServers.h"

#include "testsupport/TestCertificates.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// One signal may stand for several queued connections, so the queue is drained. With QSslServer a
// connection is queued only after its handshake, so accept sees an encrypted socket.
void WhenConnectionPending(QTcpServer *server, QObject *context,
                           const std::function<void(QTcpSocket *)> &accept)
{
    QObject::connect(server, &QTcpServer::pendingConnectionAvailable, context, [server, accept] {
        while (QTcpSocket *socket = server->nextPendingConnection())
            accept(socket);
    });
}

} // namespace

// Returns the error so a test can examine its fields. If the call succeeds, the test is marked as
// failed and an empty error returned, which lets the test continue; exceptions of other types pass
// through.
ENetError NetErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ENetError &e) {
        return e;
    }
    ADD_FAILURE() << "no ENetError was raised";
    return ENetError(QString());
}

// Port 0 lets the system choose a free port. Closing the probe releases it, which leaves a port
// where a connection should be refused.
quint16 UnusedLocalPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// ---- HTTP -------------------------------------------------------------------------------

QByteArray TTestHttpRequest::Header(const QByteArray &name) const
{
    // The first match wins and case is ignored. A missing header gives an empty value, which Read
    // turns into a body length of 0.
    for (const auto &h : Headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

TTestHttpServer::TTestHttpServer(THandler handler) : handler_(std::move(handler)) {}

// The sockets (children of the servers) go first, while the maps their handlers touch live.
TTestHttpServer::~TTestHttpServer()
{
    server_.reset();
}

bool TTestHttpServer::Listen()
{
    server_ = std::make_unique<QTcpServer>();
    WhenConnectionPending(server_.get(), this, [this](QTcpSocket *s) { Accept(s); });
    return server_->listen(QHostAddress::LocalHost, 0);
}

// Shorthand using the stock server certificate; an empty clientCa means that clients are not asked
// for one.
bool TTestHttpServer::ListenTls(const QList<QSslCertificate> &clientCa)
{
    TTestTlsConfig tls;
    tls.CertificatePem = TestCertificates::ServerCertificate;
    tls.KeyPem = TestCertificates::ServerKey;
    tls.ClientCa = clientCa;
    return ListenTls(tls);
}

bool TTestHttpServer::ListenTls(const TTestTlsConfig &tls)
{
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(tls.CertificatePem));
    config.setPrivateKey(QSslKey(tls.KeyPem, QSsl::Rsa));
    config.setProtocol(tls.Protocol);
    // On a server, VerifyPeer requires a client certificate that chains to one of these
    // authorities, or the handshake fails and the request never reaches the handler.
    if (!tls.ClientCa.isEmpty()) {
        config.setCaCertificates(tls.ClientCa);
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    } else {
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    server->setSslConfiguration(config);
    // Makes Url produce https addresses.
    tls_ = true;
    server_ = std::move(server);
    WhenConnectionPending(server_.get(), this, [this](QTcpSocket *s) { Accept(s); });
    return server_->listen(QHostAddress::LocalHost, 0);
}

// Valid only after Listen or ListenTls, because server_ is null before that; Url depends on it
// too.
quint16 TTestHttpServer::Port() const
{
    return server_->serverPort();
}

QString TTestHttpServer::Url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(Port())
        .arg(path);
}

void TTestHttpServer::Accept(QTcpSocket *socket)
{
    // Kept before any request is read, so a test can see who connected even if no request follows.
    if (auto *ssl = qobject_cast<QSslSocket *>(socket)) {
        const QSslCertificate peer = ssl->peerCertificate();
        if (!peer.isNull())
            ClientCertificates.append(peer);
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Buffers are keyed by socket address, and a later socket may get the same address; removing
    // the entry keeps it from inheriting old bytes.
    connect(socket, &QObject::destroyed, this, [this, socket] { buffers_.remove(socket); });
    // Data may have arrived before readyRead was connected, and no further signal would announce
    // it.
    Read(socket);
}

// Called for each arriving chunk, and returns until headers and body are complete. With the blank
// line found at byte 50 and a Content-Length of 10, it waits for 50 + 4 + 10 = 64 bytes.
void TTestHttpServer::Read(QTcpSocket *socket)
{
    QByteArray &buffer = buffers_[socket];
    buffer += socket->readAll();
    const int headerEnd = int(buffer.indexOf("\r\n\r\n"));
    if (headerEnd < 0)
        return;
    TTestHttpRequest request;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.Method = first.value(0);
    request.Path = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = int(line.indexOf(':'));
        if (colon > 0)
            request.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const int length = request.Header("Content-Length").toInt();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.Body = buffer.mid(headerEnd + 4, length);
    // Anything after the body is dropped with it, which fits the one request per connection
    // announced by "Connection: close".
    buffer.clear();
    // Recorded before the handler runs, so requests that are left hanging or answered late still
    // appear in the list.
    Requests.append(request);
    const TTestHttpAnswer answer = handler_(request);
    // The connection stays open and silent, which leaves the client to its own timeout.
    if (answer.Hang)
        return;
    if (answer.DelayMs > 0) {
        // The client may disconnect during the delay and the socket be deleted; the guard then
        // turns null and nothing is written.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(answer.DelayMs, this, [this, guard, answer] {
            if (guard)
                Write(guard, answer);
        });
        return;
    }
    Write(socket, answer);
}

void TTestHttpServer::Write(QTcpSocket *socket, const TTestHttpAnswer &answer)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.Status) + ' ' + answer.Reason + "\r\n";
    for (const auto &h : answer.Headers)
        out += h.first + ": " + h.second + "\r\n";
    // Counts the full body and the padding even when Cut is set, so the client sees the connection
    // end short of the announced length: for a 10-byte body, 10 are promised and 5 are queued.
    out += "Content-Length: " + QByteArray::number(answer.Body.size() + answer.Padding) +
           "\r\nConnection: close\r\n\r\n";
    out += answer.Cut ? answer.Body.left(answer.Body.size() / 2) : answer.Body;
    socket->write(out);
    if (answer.Padding > 0 && !answer.Cut) {
        // A few blocks ahead of the peer; the rest as it reads (a client that gives up closes
        // the connection, and the socket goes with its pending blocks).
        auto restante = std::make_shared<qint64>(answer.Padding);
        // Tops up the output to about 4 MiB in blocks of 1 MiB, so a huge answer never sits in
        // memory whole. For 10 MiB of padding, the first call queues four blocks and bytesWritten
        // brings the other six.
        const auto escrever = [socket, restante] {
            static const QByteArray bloco(1 << 20, ' ');
            while (*restante > 0 && socket->bytesToWrite() < 4 * bloco.size()) {
                const qint64 n = std::min<qint64>(*restante, bloco.size());
                socket->write(bloco.constData(), n);
                *restante -= n;
            }
            // Closes only when nothing is left to produce or to send.
            if (*restante == 0 && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QIODevice::bytesWritten, socket, escrever);
        escrever();
        return;
    }
    if (answer.Cut)
        socket->abort();
    else
        socket->disconnectFromHost();
}

// ---- SMTP -------------------------------------------------------------------------------

TTestSmtpServer::TTestSmtpServer() = default;
// As in the HTTP server, the sockets die first, because their destroyed handlers still use
// buffers_ and states_.
TTestSmtpServer::~TTestSmtpServer()
{
    server_.reset();
}

// In SMTP the server speaks first, so the greeting is sent on connection, before any command is
// read.
bool TTestSmtpServer::Listen()
{
    server_ = std::make_unique<QTcpServer>();
    WhenConnectionPending(server_.get(), this, [this](QTcpSocket *socket) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] {
            buffers_.remove(socket);
            states_.remove(socket);
        });
        socket->write("220 teste ESMTP pronto\r\n");
    });
    return server_->listen(QHostAddress::LocalHost, 0);
}

quint16 TTestSmtpServer::Port() const
{
    return server_->serverPort();
}

void TTestSmtpServer::Read(QTcpSocket *socket)
{
    QByteArray &buffer = buffers_[socket];
    // A new socket starts at 0, reading commands; 1 means it is sending message text and 2 that
    // the next line holds the credentials. The loop below handles as many complete lines as have
    // arrived and leaves a partial one in the buffer.
    int &state = states_[socket];
    buffer += socket->readAll();
    while (true) {
        if (state == 1) {
            const int end = int(buffer.indexOf("\r\n.\r\n"));
            if (end < 0)
                return;
            // Keeps the line break of the last text line but removes the whole terminator: for
            // "Hi\r\n.\r\n" the end is 2, the message is "Hi\r\n" and 7 bytes leave the buffer.
            QByteArray data = buffer.left(end + 2);
            buffer.remove(0, end + 5);
            // Undo dot-stuffing.
            if (data.startsWith(".."))
                data.remove(0, 1);
            // Covers lines after the first; the opening line has no line break before it, hence
            // the separate test above.
            data.replace("\r\n..", "\r\n.");
            Message = data;
            state = 0;
            socket->write("250 mensagem aceita\r\n");
            continue;
        }
        const int end = int(buffer.indexOf("\r\n"));
        if (end < 0)
            return;
        const QByteArray line = buffer.left(end);
        buffer.remove(0, end + 2);
        if (state == 2) {
            AuthPlain = QByteArray::fromBase64(line);
            state = 0;
            // PLAIN credentials are a NUL, the user, another NUL and the password, so a client
            // that sends an authorization identity in front is refused.
            socket->write(AuthPlain == '\0' + User + '\0' + Password
                              ? "235 autenticado\r\n"
                              : "535 credenciais recusadas\r\n");
            continue;
        }
        Commands.append(QString::fromUtf8(line));
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "EHLO") {
            // A hyphen after the code means more lines follow and a space marks the last one, so
            // AUTH must stay on the final line here.
            socket->write(OfferAuth ? "250-teste\r\n250 AUTH PLAIN\r\n" : "250 teste\r\n");
        } else if (verb == "HELO") {
            socket->write("250 teste\r\n");
        } else if (verb == "AUTH") {
            const QList<QByteArray> parts = line.split(' ');
            // Clients may send the credentials on the AUTH line, giving three parts, or wait for
            // the empty 334 challenge and send them on a line of their own.
            if (parts.size() >= 3) {
                AuthPlain = QByteArray::fromBase64(parts[2]);
                socket->write(AuthPlain == '\0' + User + '\0' + Password
                                  ? "235 autenticado\r\n"
                                  : "535 credenciais recusadas\r\n");
            } else {
                state = 2;
                socket->write("334 \r\n");
            }
        } else if (verb == "MAIL") {
            MailFrom = line.mid(line.indexOf(':') + 1).trimmed();
            socket->write("250 ok\r\n");
        } else if (verb == "RCPT") {
            // Takes all text after the first colon, angle brackets and parameters included, so
            // RefusedRecipient has to be given in the same form to match.
            const QByteArray to = line.mid(line.indexOf(':') + 1).trimmed();
            if (!RefusedRecipient.isEmpty() && to == RefusedRecipient) {
                socket->write("550 destinatario desconhecido\r\n");
            } else {
                Recipients.append(to);
                socket->write("250 ok\r\n");
            }
        } else if (verb == "DATA") {
            state = 1;
            socket->write("354 envie a mensagem\r\n");
        } else if (verb == "QUIT") {
            socket->write("221 ate logo\r\n");
            socket->disconnectFromHost();
            // Commands already buffered after QUIT are ignored, since the connection is closing.
            return;
        } else if (verb == "RSET" || verb == "NOOP") {
            socket->write("250 ok\r\n");
        } else {
            socket->write("502 comando nao implementado\r\n");
        }
    }
}

// ---- FTP --------------------------------------------------------------------------------

TTestFtpServer::TTestFtpServer() = default;
// The data listener and the control server both own sockets with handlers on this object, so they
// are destroyed here while its members still exist.
TTestFtpServer::~TTestFtpServer()
{
    data_.reset();
    server_.reset();
}

bool TTestFtpServer::Listen()
{
    server_ = std::make_unique<QTcpServer>();
    WhenConnectionPending(server_.get(), this, [this](QTcpSocket *socket) {
        // One control connection is served at a time: a newer one takes over replies and buffer,
        // and the handler below clears the pointer only if it still refers to its own socket.
        control_ = socket;
        controlBuffer_.clear();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] {
            if (control_ == socket)
                control_ = nullptr;
        });
        Reply("220 FTP de teste");
    });
    return server_->listen(QHostAddress::LocalHost, 0);
}

quint16 TTestFtpServer::Port() const
{
    return server_->serverPort();
}

// With no control connection the reply is dropped, which can happen when an upload ends after the
// client has left.
void TTestFtpServer::Reply(const QByteArray &line)
{
    if (control_)
        control_->write(line + "\r\n");
}

void TTestFtpServer::Read(QTcpSocket *socket)
{
    controlBuffer_ += socket->readAll();
    while (true) {
        const int end = int(controlBuffer_.indexOf("\r\n"));
        if (end < 0)
            return;
        const QByteArray line = controlBuffer_.left(end);
        controlBuffer_.remove(0, end + 2);
        Commands.append(QString::fromUtf8(line));
        const int space = int(line.indexOf(' '));
        // The verb ends at the first space and the rest is the argument, so file names with spaces
        // survive.
        const QByteArray verb = (space < 0 ? line : line.left(space)).toUpper();
        const QByteArray arg = space < 0 ? QByteArray() : line.mid(space + 1);
        if (verb == "USER") {
            Reply("331 informe a senha");
        } else if (verb == "PASS") {
            Reply(arg == Password ? "230 bem-vindo" : "530 login incorreto");
        } else if (verb == "PWD") {
            Reply("257 \"/\" pasta atual");
        } else if (verb == "CWD") {
            Reply("250 ok");
        } else if (verb == "TYPE" || verb == "MODE") {
            Reply("200 ok");
        } else if (verb == "EPSV" || verb == "PASV") {
            // A fresh listener for each transfer, replacing the previous one; the buffer and flags
            // are reset with it so that no bytes from an earlier upload leak into this one.
            data_ = std::make_unique<QTcpServer>();
            data_->listen(QHostAddress::LocalHost, 0);
            dataBuffer_.clear();
            dataClosed_ = false;
            storeStarted_ = false;
            WhenConnectionPending(data_.get(), this, [this](QTcpSocket *data) {
                dataSocket_ = data;
                connect(data, &QTcpSocket::readyRead, this,
                        [this, data] { dataBuffer_ += data->readAll(); });
                connect(data, &QTcpSocket::disconnected, this, [this, data] {
                    // Picks up bytes that arrived together with the close, before the socket is
                    // deleted.
                    dataBuffer_ += data->readAll();
                    dataClosed_ = true;
                    data->deleteLater();
                    dataSocket_ = nullptr;
                    // The upload ended after STOR, so it is stored here. If it ended before STOR
                    // was read, dataClosed_ stays set and the STOR branch stores it instead.
                    if (storeStarted_) {
                        Files[storing_] = dataBuffer_;
                        Reply("226 transferencia concluida");
                        storeStarted_ = false;
                    }
                });
            });
            const quint16 port = data_->serverPort();
            if (verb == "EPSV") {
                Reply("229 modo passivo (|||" + QByteArray::number(port) + "|)");
            } else {
                // PASV gives the port as two bytes: 50000 becomes 195,80, because 195 * 256 + 80 =
                // 50000.
                Reply("227 modo passivo (127,0,0,1," + QByteArray::number(port / 256) + ',' +
                      QByteArray::number(port % 256) + ')');
            }
        } else if (verb == "STOR") {
            if (RefuseStore) {
                Reply("553 nome de arquivo nao permitido");
                // Closes the client's data connection along with the refusal; storeStarted_ is not
                // set by this command, so its bytes are not filed.
                if (dataSocket_)
                    dataSocket_->abort();
                continue;
            }
            storing_ = QString::fromUtf8(arg);
            storeStarted_ = true;
            Reply("150 pode enviar");
            // A small file can be sent and closed before this command is handled; the disconnect
            // handler has already run then, so the file is completed here.
            if (dataClosed_) {
                Files[storing_] = dataBuffer_;
                Reply("226 transferencia concluida");
                storeStarted_ = false;
            }
        } else if (verb == "QUIT") {
            Reply("221 ate logo");
            socket->disconnectFromHost();
            return;
        } else {
            Reply("502 comando nao implementado");
        }
    }
}

// ---- Line service -----------------------------------------------------------------------

TTestLineServer::TTestLineServer() = default;
// Destroys the sockets while buffers_ still exists for their handlers.
TTestLineServer::~TTestLineServer()
{
    server_.reset();
}

bool TTestLineServer::Listen()
{
    server_ = std::make_unique<QTcpServer>();
    WhenConnectionPending(server_.get(), this, [this](QTcpSocket *socket) {
        ++Connections;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { buffers_.remove(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray &buffer = buffers_[socket];
            buffer += socket->readAll();
            int end;
            // One read may bring several lines or part of one; the remainder waits in the buffer
            // for the next signal.
            while ((end = int(buffer.indexOf("\r\n"))) >= 0) {
                const QByteArray line = buffer.left(end);
                buffer.remove(0, end + 2);
                Received.append(line);
                // A line without an entry is recorded but gets no reply. Answers go out exactly as
                // stored, so they must bring their own line endings.
                if (Answers.contains(line))
                    socket->write(Answers.value(line));
            }
        });
        SendGreeting(socket, 0);
    });
    return server_->listen(QHostAddress::LocalHost, 0);
}

// Sends one piece and schedules the next, so the event loop keeps running in between. The end is
// noticed one delay after the last piece, or at once for an empty greeting.
void TTestLineServer::SendGreeting(QTcpSocket *socket, int index)
{
    if (index >= Greeting.size()) {
        if (CloseAfterGreeting)
            socket->disconnectFromHost();
        return;
    }
    socket->write(Greeting[index]);
    // Pushes the piece out now, so that it is not joined with the next one in the socket's buffer.
    socket->flush();
    // The pieces go out apart, so the client sees lines cut anywhere.
    QPointer<QTcpSocket> guard(socket);
    // If the client has gone by then, the guard is null and the remaining pieces are dropped.
    QTimer::singleShot(PieceDelayMs, this, [this, guard, index] {
        if (guard)
            SendGreeting(guard, index + 1);
    });
}

quint16 TTestLineServer::Port() const
{
    return server_->serverPort();
}
