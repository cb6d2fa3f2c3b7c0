#pragma once

#include "platform/net/NetClient.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TEmailAttachment
{
    QString FileName;       // a file to attach, or empty when Data holds the content
    QByteArray Data;        // content when there is no file
    QString Name;           // name the recipient sees; the file's own name when empty
    QByteArray ContentType; // guessed from the name when empty
};

struct TEmailMessage
{
    QString From;        // "address" or "Name <address>"
    QStringList To;      // each "address" or "Name <address>"
    QStringList Cc;      // copies: in the header and the envelope
    QStringList Bcc;     // blind copies: in the envelope only
    QStringList ReplyTo; // Reply-To addresses
    QString Subject;
    QString Body;          // sent as UTF-8, line ends as CR LF
    bool Html = false;     // body type text/html instead of text/plain
    QString AltBody;       // with Html: the plain alternative (multipart/alternative)
    QString ReadReceiptTo; // "address" asked for a reading confirmation; none when empty
    QList<TEmailAttachment> Attachments;
};

enum class TSmtpSecurity {
    None,     // plain connection
    StartTls, // plain connection turned secure by STARTTLS; refused when the server lacks it
    SslTls    // secure from the start (smtps, usually port 465)
};

// Sends e-mail through an SMTP server on libcurl, as one MIME message (body and attachments).
// Failures raise ENetError: connection and time-outs as every client, a server that refuses
// the login (Authentication), the sender or a recipient (Refused), a missing attachment (File),
// an incomplete message (Invalid).
class TSmtpClient : public TNetClient
{
public:
    TSmtpClient(); // port 25, connect time-out 10 s, total time-out 60 s

    QString Host() const { return host_; }
    void SetHost(const QString &host) { host_ = host; }
    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }
    QString User() const { return user_; }
    void SetUser(const QString &user) { user_ = user; }
    void SetPassword(const QString &password) { password_ = password; }
    TSmtpSecurity Security() const { return security_; }
    void SetSecurity(TSmtpSecurity security) { security_ = security; }
    bool VerifyPeer() const { return verifyPeer_; }
    void SetVerifyPeer(bool value) { verifyPeer_ = value; }

    void Send(const TEmailMessage &message);

private:
    QString host_;
    int port_ = 25;
    QString user_;
    QString password_;
    TSmtpSecurity security_ = TSmtpSecurity::None;
    bool verifyPeer_ = true;
};
