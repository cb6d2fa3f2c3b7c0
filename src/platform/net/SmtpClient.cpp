/*
 * Turns an e-mail message into one libcurl SMTP transfer. Send() first checks the settings, parses
 * the main addresses and looks for the attached files, so that most mistakes surface before a
 * transfer is set up. It then fills the curl handle with server, security and login, builds the
 * envelope recipients and the header lines from the same parsed addresses, and assembles the body
 * and attachments as a MIME tree. The exchange with the server starts only at the closing
 * Perform().
 */
#include "platform/net/SmtpClient.h"

#include "platform/net/CurlTransfer.h"
#include "platform/net/NetError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace {

// Name is the display name without its surrounding quotes, empty when none was given; Address is
// bare, and whoever writes it adds the angle brackets.
struct TAddress
{
    QString Name;
    QByteArray Address;
};

// Accepts a bare address or a name followed by one in angle brackets: "Sales" <a@b> gives Name
// Sales and Address a@b. The last '<' is the one that counts, so an earlier one stays in the name.
TAddress ParseAddress(const QString &text)
{
    TAddress result;
    QString address = text.trimmed();
    const int open = address.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && address.endsWith(QLatin1Char('>'))) {
        result.Name = address.left(open).trimmed();
        if (result.Name.size() >= 2 && result.Name.startsWith(QLatin1Char('"')) &&
            result.Name.endsWith(QLatin1Char('"'))) {
            result.Name = result.Name.mid(1, result.Name.size() - 2);
        }
        address = address.mid(open + 1, address.size() - open - 2).trimmed();
    }
    // Checks the shape only: one @ with text on both sides. Spaces, commas, semicolons and
    // brackets are refused, so one entry cannot hold two addresses and the result fits between
    // angle brackets.
    static const QRegularExpression valid(QStringLiteral("^[^@\\s<>\"(),;:]+@[^@\\s<>\"(),;:]+$"));
    if (!valid.match(address).hasMatch())
        ThrowInvalidArgument(QStringLiteral("Endereço de e-mail inválido: %1").arg(text.trimmed()));
    // HeaderText() would encode such a name; it is refused as malformed instead.
    if (result.Name.contains(QLatin1Char('\r')) || result.Name.contains(QLatin1Char('\n')))
        ThrowInvalidArgument(QStringLiteral("Endereço de e-mail inválido: %1").arg(text.trimmed()));
    result.Address = address.toUtf8();
    return result;
}

// True for printable characters only, codes 32 to 126. Tabs and line breaks count as not ASCII,
// which makes HeaderText() encode them; an empty text passes.
bool IsAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 126 || c.unicode() < 32)
            return false;
    }
    return true;
}

// A header text: as it is when plain ASCII, else an encoded word (RFC 2047).
QByteArray HeaderText(const QString &text)
{
    if (IsAscii(text))
        return text.toLatin1();
    // For example "é" is C3 A9 in UTF-8 and becomes =?UTF-8?B?w6k=?=.
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray HeaderAddress(const TAddress &address)
{
    if (address.Name.isEmpty())
        return '<' + address.Address + '>';
    QByteArray name = HeaderText(address.Name);
    // A plain name is quoted so that a comma in it does not split the address list. An encoded
    // word stays outside quotes, where mail readers would not decode it.
    if (IsAscii(address.Name)) {
        QString quoted = address.Name;
        // Backslashes go first; in the other order the ones added before quotes would be doubled
        // too.
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""));
        name = '"' + quoted.toLatin1() + '"';
    }
    return name + " <" + address.Address + '>';
}

QByteArray DateHeader()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Minutes east of UTC. An offset of -210 gives "-0330": the sign apart, then 210 / 60 = 3 and
    // 210 % 60 = 30, each padded to two digits.
    const int offset = now.offsetFromUtc() / 60;
    const QByteArray zone = QByteArray(offset < 0 ? "-" : "+") +
                            QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0') +
                            QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0');
    // The C locale keeps day and month names in English, as mail headers require, whatever the
    // user's language.
    return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
           ' ' + zone;
}

QByteArray CrLf(const QString &text)
{
    QString t = text;
    // All line ends become LF first and CR LF only afterwards; replacing LF directly would turn an
    // existing CR LF into CR CR LF.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t.toUtf8();
}

// Frees the MIME tree on every way out of Send(), exceptions included.
struct TMime
{
    curl_mime *mime = nullptr;
    ~TMime()
    {
        if (mime)
            curl_mime_free(mime);
    }
};

} // namespace

TSmtpClient::TSmtpClient() : TNetClient(10000, 60000) {}

void TSmtpClient::Send(const TEmailMessage &message)
{
    ClearCancel();
    if (host_.trimmed().isEmpty())
        ThrowInvalidArgument(QStringLiteral("Informe o servidor de e-mail (SMTP)."));
    if (port_ < 1 || port_ > 65535)
        ThrowInvalidArgument(
            QStringLiteral("Porta do servidor de e-mail inválida: %1.").arg(port_));
    if (message.From.trimmed().isEmpty())
        ThrowInvalidArgument(QStringLiteral("Informe o remetente do e-mail."));
    const TAddress from = ParseAddress(message.From);
    // Blank entries are skipped and a malformed one raises. A To list of blanks alone therefore
    // counts as empty below, and Cc or Bcc cannot stand in for it.
    auto parseList = [](const QStringList &list) {
        QList<TAddress> result;
        for (const QString &text : list) {
            if (!text.trimmed().isEmpty())
                result.append(ParseAddress(text));
        }
        return result;
    };
    const QList<TAddress> to = parseList(message.To);
    const QList<TAddress> cc = parseList(message.Cc);
    const QList<TAddress> bcc = parseList(message.Bcc);
    const QList<TAddress> replyTo = parseList(message.ReplyTo);
    if (to.isEmpty())
        ThrowInvalidArgument(QStringLiteral("Informe ao menos um destinatário do e-mail."));
    for (const TEmailAttachment &attachment : message.Attachments) {
        if (!attachment.FileName.isEmpty() && !QFileInfo(attachment.FileName).isFile()) {
            throw ENetError(
                QStringLiteral("Arquivo anexo não encontrado: %1").arg(attachment.FileName),
                ENetError::TKind::File);
        }
    }

    const QString host = host_.trimmed();
    TCurlTransfer transfer(*this, CurlServerLabel(host, port_));
    CURL *curl = transfer.Handle();
    // smtps speaks TLS from the first byte. StartTls begins in plain text, and CURLUSESSL_ALL
    // makes the transfer fail if the server does not upgrade, instead of going on unencrypted.
    const QByteArray scheme = security_ == TSmtpSecurity::SslTls ? "smtps" : "smtp";
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme));
    url.setHost(host);
    url.setPort(port_);
    transfer.SetText(CURLOPT_URL, url.toEncoded());
    transfer.SetText(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    if (security_ == TSmtpSecurity::StartTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, verifyPeer_ ? 1L : 0L);
    // The value 2 asks libcurl to match the certificate against the host name; one switch governs
    // both checks.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, verifyPeer_ ? 2L : 0L);
    if (!user_.isEmpty()) {
        transfer.SetText(CURLOPT_USERNAME, user_.toUtf8());
        transfer.SetText(CURLOPT_PASSWORD, password_.toUtf8());
    }

    transfer.SetText(CURLOPT_MAIL_FROM, '<' + from.Address + '>');
    QList<QByteArray> recipients;
    // Does two jobs: returns the addresses joined for a header and, with envelope set, adds them
    // to recipients, which decides who gets the mail. Reply-To passes false because its addresses
    // receive nothing.
    auto headerList = [&recipients](const QList<TAddress> &list, bool envelope) {
        QByteArray header;
        for (const TAddress &address : list) {
            if (envelope)
                recipients.append('<' + address.Address + '>');
            if (!header.isEmpty())
                header += ", ";
            header += HeaderAddress(address);
        }
        return header;
    };
    const QByteArray toHeader = headerList(to, true);
    const QByteArray ccHeader = headerList(cc, true);
    headerList(bcc, true); // envelope only: never in a header
    const QByteArray replyToHeader = headerList(replyTo, false);
    transfer.SetList(CURLOPT_MAIL_RCPT, recipients);

    QString subject = message.Subject;
    // Each CR and each LF becomes a space, so a CR LF leaves two.
    subject.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    // ParseAddress() guarantees exactly one @, so this is the part after it: a@b gives b.
    const QByteArray domain = from.Address.mid(from.Address.indexOf('@') + 1);
    QList<QByteArray> headers = {"Date: " + DateHeader(), "From: " + HeaderAddress(from),
                                 "To: " + toHeader, "Subject: " + HeaderText(subject),
                                 "Message-ID: <" +
                                     QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
                                     domain + '>'};
    if (!ccHeader.isEmpty())
        headers.append("Cc: " + ccHeader);
    if (!replyToHeader.isEmpty())
        headers.append("Reply-To: " + replyToHeader);
    // This address is parsed only here, so a malformed one still raises before anything is sent.
    if (!message.ReadReceiptTo.trimmed().isEmpty())
        headers.append("Disposition-Notification-To: " +
                       HeaderAddress(ParseAddress(message.ReadReceiptTo)));
    // For mail, libcurl writes this list as the header lines at the top of the message.
    transfer.SetList(CURLOPT_HTTPHEADER, headers);

    // Declared after transfer and so destroyed before it, but still alive during Perform().
    TMime mime;
    mime.mime = curl_mime_init(curl);
    const QByteArray body = CrLf(message.Body);
    // AltBody counts only beside an HTML body; otherwise the message has a single text part.
    if (message.Html && !message.AltBody.isEmpty()) {
        // multipart/alternative: the plain text first, the HTML last (the preferred one).
        curl_mime *alternative = curl_mime_init(curl);
        curl_mimepart *plainPart = curl_mime_addpart(alternative);
        const QByteArray plain = CrLf(message.AltBody);
        // libcurl copies the data here, so plain may go out of scope before the transfer runs.
        curl_mime_data(plainPart, plain.constData(), size_t(plain.size()));
        curl_mime_type(plainPart, "text/plain; charset=UTF-8");
        curl_mime_encoder(plainPart, "quoted-printable");
        curl_mimepart *htmlPart = curl_mime_addpart(alternative);
        curl_mime_data(htmlPart, body.constData(), size_t(body.size()));
        curl_mime_type(htmlPart, "text/html; charset=UTF-8");
        curl_mime_encoder(htmlPart, "quoted-printable");
        curl_mimepart *bodyPart = curl_mime_addpart(mime.mime);
        curl_mime_subparts(bodyPart, alternative); // the part owns it from here
        curl_mime_type(bodyPart, "multipart/alternative");
    } else {
        curl_mimepart *bodyPart = curl_mime_addpart(mime.mime);
        curl_mime_data(bodyPart, body.constData(), size_t(body.size()));
        curl_mime_type(bodyPart,
                       message.Html ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8");
        curl_mime_encoder(bodyPart, "quoted-printable");
    }

    QMimeDatabase types;
    for (const TEmailAttachment &attachment : message.Attachments) {
        curl_mimepart *part = curl_mime_addpart(mime.mime);
        QString name = attachment.Name;
        if (!attachment.FileName.isEmpty()) {
            // Also gives the part the file's own name, so the curl_mime_filename() below must come
            // later to replace it.
            const CURLcode code =
                curl_mime_filedata(part, QFile::encodeName(attachment.FileName).constData());
            if (code != CURLE_OK) {
                throw ENetError(
                    QStringLiteral("Arquivo anexo não encontrado: %1").arg(attachment.FileName),
                    ENetError::TKind::File, code);
            }
            if (name.isEmpty())
                name = QFileInfo(attachment.FileName).fileName();
        } else {
            curl_mime_data(part, attachment.Data.constData(), size_t(attachment.Data.size()));
        }
        if (name.isEmpty())
            name = QStringLiteral("anexo");
        // The name ends up in a quoted header parameter, which a quote or a line break would cut
        // short.
        name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('"'));
        curl_mime_filename(part, name.toUtf8().constData());
        QByteArray type = attachment.ContentType;
        // Goes by the extension alone, without opening the file, so it also works for attachments
        // held in memory; an unknown extension gives application/octet-stream.
        if (type.isEmpty())
            type = types.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toLatin1();
        curl_mime_type(part, type.constData());
        curl_mime_encoder(part, "base64");
    }
    // The handle only refers to the tree; TMime remains its owner.
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.mime);

    transfer.Perform();
}
