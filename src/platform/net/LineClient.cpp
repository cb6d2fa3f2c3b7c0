/*
 * Runs a line-by-line TCP conversation in which each call looks synchronous while an event loop
 * turns underneath. Connect() makes a fresh socket and an empty buffer_; SendLine() encodes and
 * waits for the bytes to drain; ReadLine() moves arriving bytes into buffer_ and cuts one line off
 * its front, leaving the rest for the next call. These three wait in WaitUntil(), which watches
 * the socket signals, the time-out and the cancel mark. Connect() must succeed before lines can be
 * exchanged, and it alone clears the mark, so after Cancel() further waits raise until the next
 * Connect().
 */
#include "platform/net/LineClient.h"

#include "platform/net/NetError.h"
#include "platform/rtl/StrUtils.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace {

// How often a wait looks at the cancel mark.
constexpr int kCancelPollMs = 50;

} // namespace

TLineClient::TLineClient() : TNetClient(10000, 30000) {}

TLineClient::~TLineClient()
{
    // abort() closes at once; bytes not yet sent are dropped rather than waited for.
    if (socket_)
        socket_->abort();
}

QString TLineClient::Server() const
{
    return QStringLiteral("%1:%2").arg(host_).arg(port_);
}

QString TLineClient::Decode(const QByteArray &bytes) const
{
    return encoding_ == TLineEncoding::Utf8 ? QString::fromUtf8(bytes) : FromWindows1252(bytes);
}

bool TLineClient::Connected() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void TLineClient::Connect(const QString &host, int port)
{
    // Host and port are kept even when the attempt fails, so a later Connect() without arguments
    // tries the same server.
    host_ = host;
    port_ = port;
    Connect();
}

// Each turn of the loop ends on a socket signal or after at most 50 ms, and then everything is
// tested again. With 120 ms left and a silent socket the timer runs for 50, 50 and about 20 ms.
// The socket must exist before the call.
TLineClient::TWaitResult TLineClient::WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer wake;
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(socket_.get(), &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(socket_.get(), &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(socket_.get(), &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(socket_.get(), &QTcpSocket::bytesWritten, &loop, &QEventLoop::quit);
    QObject::connect(socket_.get(), &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    while (true) {
        // Cancel comes before done(), so a canceled call raises even when its data has already
        // arrived. done() in turn comes before the deadline, so it is tested at least once.
        if (CancelRequested())
            RaiseCanceled();
        if (done())
            return TWaitResult::Done;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return TWaitResult::TimedOut;
        wake.start(int(qMin<qint64>(left, kCancelPollMs)));
        loop.exec(WaitFlags());
        wake.stop();
    }
}

void TLineClient::RaiseConnectError()
{
    // Both are read before abort(), because closing the device can reset the error text.
    const QAbstractSocket::SocketError error = socket_->error();
    const QString detail = socket_->errorString();
    socket_->abort();
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        throw ENetError(QStringLiteral("Servidor não encontrado: %1.").arg(host_),
                        ENetError::TKind::Connection, int(error));
    case QAbstractSocket::ConnectionRefusedError:
        throw ENetError(
            QStringLiteral("Não foi possível conectar a %1: conexão recusada.").arg(Server()),
            ENetError::TKind::Connection, int(error));
    default:
        throw ENetError(
            QStringLiteral("Não foi possível conectar a %1.\nDetalhe: %2").arg(Server(), detail),
            ENetError::TKind::Connection, int(error));
    }
}

void TLineClient::Connect()
{
    ClearCancel();
    if (host_.trimmed().isEmpty()) {
        throw ENetError(QStringLiteral("Informe o servidor da conexão."),
                        ENetError::TKind::Invalid);
    }
    // The range must hold before the cast to quint16 below, which would turn 65536 into port 0.
    if (port_ < 1 || port_ > 65535) {
        throw ENetError(QStringLiteral("Porta inválida: %1.").arg(port_),
                        ENetError::TKind::Invalid);
    }
    if (socket_)
        socket_->abort();
    socket_ = std::make_unique<QTcpSocket>();
    // An unfinished line of the previous connection must not become the start of the first line of
    // this one.
    buffer_.clear();
    // Lets an error end the wait at once; testing the connected state alone would make a refused
    // connection last the whole ConnectTimeout().
    bool failed = false;
    const QMetaObject::Connection watch = QObject::connect(
        socket_.get(), &QTcpSocket::errorOccurred, socket_.get(), [&failed] { failed = true; });
    socket_->connectToHost(host_.trimmed(), quint16(port_));
    const TWaitResult result =
        WaitUntil([&] { return failed || socket_->state() == QAbstractSocket::ConnectedState; },
                  ConnectTimeout());
    QObject::disconnect(watch);
    if (socket_->state() == QAbstractSocket::ConnectedState)
        return;
    if (result == TWaitResult::TimedOut) {
        socket_->abort();
        throw ENetError(QStringLiteral("Não foi possível conectar a %1 em %2 segundos.")
                            .arg(Server(), NetSeconds(ConnectTimeout())),
                        ENetError::TKind::Timeout);
    }
    RaiseConnectError();
}

void TLineClient::Disconnect()
{
    if (!socket_)
        return;
    // With bytes still unsent the socket stays in its closing state after this call; the abort
    // below then drops them instead of waiting.
    socket_->disconnectFromHost();
    if (socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->abort();
    buffer_.clear();
}

void TLineClient::SendLine(const QString &line)
{
    if (!Connected()) {
        throw ENetError(QStringLiteral("Não há conexão com %1.").arg(Server()),
                        ENetError::TKind::Connection);
    }
    const QByteArray bytes =
        (encoding_ == TLineEncoding::Utf8 ? line.toUtf8() : ToWindows1252(line)) + "\r\n";
    socket_->write(bytes);
    // An empty write buffer means the system has taken the bytes, not that the server has read
    // them.
    const TWaitResult result =
        WaitUntil([&] { return socket_->bytesToWrite() == 0 || !Connected(); }, Timeout());
    if (socket_->bytesToWrite() == 0)
        return;
    if (result == TWaitResult::TimedOut) {
        throw ENetError(QStringLiteral("O servidor %1 não recebeu os dados em %2 segundos.")
                            .arg(Server(), NetSeconds(Timeout())),
                        ENetError::TKind::Timeout);
    }
    throw ENetError(QStringLiteral("A conexão com %1 foi encerrada pelo servidor.").arg(Server()),
                    ENetError::TKind::Connection);
}

QString TLineClient::ReadLine()
{
    if (!socket_) {
        throw ENetError(QStringLiteral("Não há conexão com %1.").arg(Server()),
                        ENetError::TKind::Connection);
    }
    int end = -1;
    // Bytes are collected before the state is tested, so text that arrived just ahead of the close
    // is not lost. end is set here and used after the wait.
    auto lineReady = [&] {
        buffer_ += socket_->readAll();
        end = int(buffer_.indexOf('\n'));
        return end >= 0 || buffer_.size() > maxLineLength_ ||
               socket_->state() != QAbstractSocket::ConnectedState;
    };
    const TWaitResult result = WaitUntil(lineReady, Timeout());
    // A complete line wins over a closed connection, so lines already buffered are still handed
    // out one per call. The limit counts bytes before the LF, a CR included. For "OK\r\nNEXT" end
    // is 3: "OK\r" is taken, four bytes are removed and "NEXT" stays.
    if (end >= 0 && end <= maxLineLength_) {
        QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        return Decode(line);
    }
    if (buffer_.size() > maxLineLength_) {
        throw ENetError(QStringLiteral("A linha recebida de %1 passa de %2 caracteres.")
                            .arg(Server())
                            .arg(maxLineLength_),
                        ENetError::TKind::Other);
    }
    // Partial text stays in buffer_, so a later ReadLine() can complete the line.
    if (result == TWaitResult::TimedOut) {
        throw ENetError(QStringLiteral("O servidor %1 não respondeu em %2 segundos.")
                            .arg(Server(), NetSeconds(Timeout())),
                        ENetError::TKind::Timeout);
    }
    // The connection is closed and no LF is left: the remainder is returned once, and the next
    // call finds an empty buffer and raises.
    if (!buffer_.isEmpty()) {
        QByteArray line = buffer_;
        buffer_.clear();
        if (line.endsWith('\r'))
            line.chop(1);
        return Decode(line);
    }
    throw ENetError(QStringLiteral("A conexão com %1 foi encerrada pelo servidor.").arg(Server()),
                    ENetError::TKind::Connection);
}

void TLineClient::ReadLinesUntil(const QString &endMarker,
                                 const std::function<void(const QString &)> &onLine)
{
    while (true) {
        // Timeout() starts anew for each line, so the whole loop has no limit of its own. The
        // marker is compared after decoding and without its line ending; if the connection closes
        // before it arrives, ReadLine() raises and ends the loop.
        const QString line = ReadLine();
        if (line == endMarker)
            return;
        if (onLine)
            onLine(line);
    }
}
