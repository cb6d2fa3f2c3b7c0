#pragma once

#include "platform/net/NetClient.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;

enum class TLineEncoding { Windows1252, Utf8 };

// A client of plain TCP line protocols (Qt Network): lines go out ended by CR LF and come in
// ended by LF, a CR before it dropped; text is Windows-1252 on the wire unless SetEncoding says
// UTF-8. Timeout() is the time allowed to each read (and to each write to drain). Every wait
// keeps the event loop running as TNetClient describes; the object must live on the thread
// that uses it, and a QCoreApplication must exist.
//
// Failures raise ENetError: name not found or connection refused (Connection), connect or read
// time-out (Timeout), the server closing the connection (Connection), a line longer than
// MaxLineLength() (Other), Cancel() (Canceled).
class TLineClient : public TNetClient
{
public:
    TLineClient(); // connect time-out 10 s, read time-out 30 s
    ~TLineClient() override;

    QString Host() const { return host_; }
    void SetHost(const QString &host) { host_ = host; }
    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }
    TLineEncoding Encoding() const { return encoding_; }
    void SetEncoding(TLineEncoding encoding) { encoding_ = encoding; }
    int MaxLineLength() const { return maxLineLength_; }
    void SetMaxLineLength(int value) { maxLineLength_ = value; }

    // Opens the connection (closing one that is open). Clears a pending cancel.
    void Connect();
    void Connect(const QString &host, int port);
    bool Connected() const;
    void Disconnect();

    void SendLine(const QString &line);
    // The next line. When the server closes the connection after a last line without a line
    // feed, that text is the last line returned.
    QString ReadLine();
    // Reads lines until one equal to endMarker, handing every other line to onLine.
    void ReadLinesUntil(const QString &endMarker,
                        const std::function<void(const QString &)> &onLine);

private:
    enum class TWaitResult { Done, TimedOut };
    // Runs the event loop until done() is true or the time-out passes; raises on Cancel().
    TWaitResult WaitUntil(const std::function<bool()> &done, int timeoutMs);
    QString Server() const;
    QString Decode(const QByteArray &bytes) const;
    [[noreturn]] void RaiseConnectError();

    QString host_;
    int port_ = 0;
    TLineEncoding encoding_ = TLineEncoding::Windows1252;
    int maxLineLength_ = 16384;
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray buffer_;
};
