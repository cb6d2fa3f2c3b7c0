#pragma once

#include "platform/net/NetClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// Uploads files to an FTP server on libcurl: binary transfer, stream mode, the file stored
// under the given name in the user's login folder (a name with folders goes into them),
// replacing a file of that name. Passive data connections unless SetActiveMode(true).
// Failures raise ENetError (connection, time-out, login refused, upload refused, a local file
// that cannot be read).
class TFtpClient : public TNetClient
{
public:
    TFtpClient(); // port 21, connect time-out 15 s, total time-out 120 s

    QString Host() const { return host_; }
    void SetHost(const QString &host) { host_ = host; }
    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }
    QString User() const { return user_; }
    void SetUser(const QString &user) { user_ = user; }
    void SetPassword(const QString &password) { password_ = password; }
    bool ActiveMode() const { return activeMode_; }
    void SetActiveMode(bool value) { activeMode_ = value; }
    // Commands sent after the login, just before each transfer, whose refusal is tolerated: the
    // transfer goes on whatever the server answers ("MODE S" for a server that may not know
    // it). A command holding a line break is refused with ENetError.
    QStringList PreTransferCommands() const { return preTransfer_; }
    void SetPreTransferCommands(const QStringList &commands) { preTransfer_ = commands; }

    // Stores the local file as remoteName (the local file's own name when empty).
    void Upload(const QString &localFile, const QString &remoteName = QString());
    void UploadData(const QByteArray &data, const QString &remoteName);

private:
    void Store(QIODevice &source, const QString &remoteName);

    QString host_;
    int port_ = 21;
    QString user_;
    QString password_;
    bool activeMode_ = false;
    QStringList preTransfer_;
};
