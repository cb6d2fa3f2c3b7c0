/*
 * Uploads a local file or a block of bytes to an FTP server. Both public methods wrap their data
 * in a QIODevice and pass it to Store, which checks the settings, builds the URL and options, and
 * runs a TCurlTransfer that pulls the data through ReadSource. Invalid settings raise before
 * anything is sent, and the device has to stay open until Store returns.
 */
#include "platform/net/FtpClient.h"

#include "platform/net/CurlTransfer.h"
#include "platform/net/NetError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Returns 0 at the end of the data, which libcurl takes as the end of the upload. A negative
// result needs its own branch, since as a size_t it would become a huge count.
size_t ReadSource(char *buffer, size_t size, size_t count, void *source)
{
    const qint64 read = static_cast<QIODevice *>(source)->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

} // namespace

TFtpClient::TFtpClient() : TNetClient(15000, 120000) {}

void TFtpClient::Upload(const QString &localFile, const QString &remoteName)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ENetError(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                            .arg(localFile, file.errorString()),
                        ENetError::TKind::File);
    }
    // QFileInfo drops the folders, so "/dados/nota.txt" is stored as "nota.txt" when no remote
    // name is given.
    Store(file, remoteName.isEmpty() ? QFileInfo(localFile).fileName() : remoteName);
}

void TFtpClient::UploadData(const QByteArray &data, const QString &remoteName)
{
    QBuffer buffer;
    // The data must be set before opening, because QBuffer ignores setData while it is open.
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    Store(buffer, remoteName);
}

void TFtpClient::Store(QIODevice &source, const QString &remoteName)
{
    // Comes before the transfer because Perform raises at once while a cancel is requested.
    ClearCancel();
    const QString host = host_.trimmed();
    if (host.isEmpty())
        ThrowInvalidArgument(QStringLiteral("Informe o servidor FTP."));
    if (port_ < 1 || port_ > 65535)
        ThrowInvalidArgument(QStringLiteral("Porta do servidor FTP inválida: %1.").arg(port_));
    QString name = remoteName.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name ending in a slash names no file, and a line break would split the FTP command that
    // carries the name.
    if (name.isEmpty() || name.endsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\r')) ||
        name.contains(QLatin1Char('\n'))) {
        ThrowInvalidArgument(
            QStringLiteral("Nome de arquivo inválido para o envio: %1.").arg(remoteName));
    }

    TCurlTransfer transfer(*this, CurlServerLabel(host, port_));
    CURL *curl = transfer.Handle();
    QByteArray path;
    // Each piece is encoded by itself so the slashes remain separators: "notas/a #1.xml" becomes
    // "notas/a%20%231.xml". A leading slash disappears, as path is still empty after the first
    // piece, so "/x/a" gives "x/a".
    for (const QString &piece : name.split(QLatin1Char('/'))) {
        if (!path.isEmpty())
            path += '/';
        path += QUrl::toPercentEncoding(piece);
    }
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(host);
    url.setPort(port_);
    transfer.SetText(CURLOPT_URL, url.toEncoded() + '/' + path);
    transfer.SetText(CURLOPT_PROTOCOLS_STR, "ftp");
    transfer.SetText(CURLOPT_USERNAME,
                     (user_.isEmpty() ? QStringLiteral("anonymous") : user_).toUtf8());
    transfer.SetText(CURLOPT_PASSWORD, password_.toUtf8());
    // With "-" libcurl takes this machine's own address for the server to connect back to.
    if (activeMode_)
        transfer.SetText(CURLOPT_FTPPORT, "-");
    if (!preTransfer_.isEmpty()) {
        QList<QByteArray> commands;
        for (const QString &command : preTransfer_) {
            // A line break would turn one entry into two FTP commands.
            if (command.contains(QLatin1Char('\r')) || command.contains(QLatin1Char('\n')))
                ThrowInvalidArgument(
                    QStringLiteral("Comando FTP inválido antes do envio: %1.").arg(command));
            commands.append('*' + command.toUtf8()); // "*": a refusal does not stop the transfer
        }
        transfer.SetList(CURLOPT_PREQUOTE, commands);
    }
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadSource);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    // The size is taken once, before the transfer starts, so the source must not change while it
    // is sent.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(source.size()));
    transfer.Perform();
}
