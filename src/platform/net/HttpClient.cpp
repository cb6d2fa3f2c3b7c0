/*
 * Sends HTTP requests through libcurl and gathers the answer into a THttpResponse. The setters
 * only store certificates, keys, proxy and headers; Execute, which Get and Post also use, applies
 * them to a new transfer on each call. It then loops over redirects, judging each answer before
 * going on, while WriteHeader and WriteBody fill the same response object, emptied at each step.
 * The loop ends with a final answer or an ENetError, and one time limit covers all its steps.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/CurlTransfer.h"
#include "platform/net/NetError.h"
#include "platform/rtl/StrUtils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

namespace {

// Where WriteBody stores the answer and the limit it keeps; a max of zero or less means no limit.
// The exceeded flag lets Execute tell a stop made here from a real failure.
struct TBodySink
{
    QByteArray *body;
    qint64 max;
    bool exceeded = false;
};

size_t WriteBody(char *data, size_t size, size_t count, void *target)
{
    auto *sink = static_cast<TBodySink *>(target);
    // The limit is checked before appending, so body never passes max. With max 1000 and 900 bytes
    // stored, a block of 100 is taken and one of 200 ends the transfer.
    if (sink->max > 0 && sink->body->size() + qint64(size * count) > sink->max) {
        sink->exceeded = true;
        return 0; // ends the transfer
    }
    sink->body->append(data, qsizetype(size * count));
    return size * count;
}

// libcurl calls this once per header line, the status line included. The blank line that closes
// the headers has no colon and is skipped.
size_t WriteHeader(char *data, size_t size, size_t count, void *target)
{
    auto *response = static_cast<THttpResponse *>(target);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer (after a redirect or an interim "100 Continue"): start over.
        response->Headers.clear();
        // The reason is what follows the second space: in "HTTP/1.1 404 Not Found" the spaces are
        // at 8 and 12, so it starts at 13. "HTTP/2 200" has no second space and leaves it empty.
        const int first = line.indexOf(' ');
        const int second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        response->ReasonPhrase = second < 0 ? QByteArray() : line.mid(second + 1);
    } else if (const int colon = line.indexOf(':'); colon > 0) {
        response->Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Any other count would make libcurl end the transfer, so lines that are ignored are still
    // reported as consumed.
    return size * count;
}

// The type names libcurl expects; a format other than Pkcs12 is passed as PEM.
QByteArray CertType(TCertificateFormat format)
{
    return format == TCertificateFormat::Pkcs12 ? "P12" : "PEM";
}

} // namespace

// Returns the first header of that name, in any letter case. A missing header and one with an
// empty value both give an empty result.
QByteArray THttpResponse::Header(const QByteArray &name) const
{
    for (const auto &header : Headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

// Decodes by the charset of Content-Type, and as UTF-8 when none or another one is named. Since
// the type was put in lower case, "text/xml; charset=ISO-8859-1; a=b" is cut after the 8
// characters of "charset=" and before the next semicolon, giving "iso-8859-1".
QString THttpResponse::Text() const
{
    const QByteArray type = Header("Content-Type").toLower();
    const int at = type.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = type.mid(at + 8);
        if (const int end = charset.indexOf(';'); end >= 0)
            charset.truncate(end);
        charset = charset.trimmed().replace('"', "");
        // ISO-8859-1 is read as Windows-1252, which has the same printable characters and adds
        // others in the 0x80 to 0x9F range.
        if (charset == "iso-8859-1" || charset == "windows-1252" || charset == "latin1")
            return FromWindows1252(Body);
    }
    return QString::fromUtf8(Body);
}

THttpClient::THttpClient() : TNetClient(10000, 30000) {}

// Replaces the value when the name is already there in any letter case, so the stored list holds
// one entry per name and keeps its order.
void THttpClient::SetHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers_) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers_.append({name, value});
}

// Clears the in-memory certificate so that the last source given is the one used. The password is
// shared with the private key and is overwritten even by an empty one, so a key with its own
// password has to be set after the certificate.
void THttpClient::SetClientCertificate(const QString &fileName, TCertificateFormat format,
                                       const QString &password)
{
    certFile_ = fileName;
    certData_.clear();
    certFormat_ = format;
    password_ = password;
}

void THttpClient::SetClientCertificateData(const QByteArray &data, TCertificateFormat format,
                                           const QString &password)
{
    certFile_.clear();
    certData_ = data;
    certFormat_ = format;
    password_ = password;
}

void THttpClient::SetClientKey(const QString &fileName, const QString &password)
{
    keyFile_ = fileName;
    // An empty password keeps the one that came with the certificate.
    if (!password.isEmpty())
        password_ = password;
}

void THttpClient::SetClientKeyData(const QByteArray &pem, const QString &password)
{
    // Execute prefers a key file over key data, so a file left from before would hide this key.
    keyFile_.clear();
    keyData_ = pem;
    if (!password.isEmpty())
        password_ = password;
}

void THttpClient::SetProxy(const QString &host, int port, const QString &user,
                           const QString &password)
{
    // An empty host turns the proxy off, and a port of zero or less leaves it out, so libcurl's
    // default applies. Host "proxy" with 3128 gives "proxy:3128".
    proxy_ = host.trimmed();
    if (!proxy_.isEmpty() && port > 0)
        proxy_ += QLatin1Char(':') + QString::number(port);
    proxyUser_ = user;
    proxyPassword_ = password;
}

void THttpClient::ClearClientCertificate()
{
    certFile_.clear();
    certData_.clear();
    keyFile_.clear();
    keyData_.clear();
    // Certificate and key share this password, so it goes with them.
    password_.clear();
}

THttpResponse THttpClient::Get(const QString &url, const THttpHeaders &headers)
{
    return Execute("GET", url, QByteArray(), headers);
}

THttpResponse THttpClient::Post(const QString &url, const QByteArray &body,
                                const QByteArray &contentType, const THttpHeaders &headers)
{
    THttpHeaders all;
    // Without a content type here or in the headers, libcurl labels a POST body as a web form.
    if (!contentType.isEmpty())
        all.append({"Content-Type", contentType});
    all.append(headers);
    return Execute("POST", url, body, all);
}

// Raises ENetError for an invalid address, a failed transfer, a refused redirect and, if so
// configured, a status of 400 or more. The body is handed to libcurl by pointer, so it must stay
// unchanged until this returns.
THttpResponse THttpClient::Execute(const QByteArray &method, const QString &url,
                                   const QByteArray &body, const THttpHeaders &headers)
{
    ClearCancel();
    // Tolerant parsing accepts small faults in typed addresses, such as a space, which toEncoded
    // then sends as %20.
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (url.trimmed().isEmpty() || !parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        throw ENetError(QStringLiteral("Endereço inválido: %1.").arg(url),
                        ENetError::TKind::Invalid);
    }

    // The label keeps the first server's name, so messages raised after a redirect still name the
    // server that was asked.
    TCurlTransfer transfer(*this, CurlServerLabel(parsed.host(), parsed.port()));
    CURL *curl = transfer.Handle();
    transfer.SetText(CURLOPT_URL, parsed.toEncoded());
    transfer.SetText(CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one answer at a time, so that each is judged first.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    transfer.SetText(CURLOPT_ACCEPT_ENCODING, "");

    QByteArray upperMethod = method.toUpper();
    // Used for the first request and again when a redirect changes the method. Methods without an
    // option of their own are sent as a POST under another name, which lets PUT or DELETE carry a
    // body. A body given with GET or HEAD is not sent.
    auto setMethod = [&] {
        if (upperMethod == "GET") {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        } else if (upperMethod == "POST") {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
        } else if (upperMethod == "HEAD") {
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        } else {
            transfer.SetText(CURLOPT_CUSTOMREQUEST, upperMethod);
        }
        if (upperMethod != "GET" && upperMethod != "HEAD") {
            // The explicit size lets a body contain zero bytes; without it libcurl would stop at
            // the first one.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        }
    };
    setMethod();

    // The headers: all of them, or — once a redirect leads to another server — all but the
    // credentials (as libcurl does when it follows by itself).
    auto setHeaders = [&](bool otherServer) {
        QList<QByteArray> lines;
        auto addHeader = [&lines, otherServer](const QByteArray &name, const QByteArray &value) {
            // A line break would end this header and start another one in the request.
            if (name.contains('\n') || name.contains('\r') || value.contains('\n') ||
                value.contains('\r')) {
                throw ENetError(
                    QStringLiteral("Cabeçalho HTTP inválido: %1.").arg(QString::fromUtf8(name)),
                    ENetError::TKind::Invalid);
            }
            if (otherServer && (name.trimmed().compare("Authorization", Qt::CaseInsensitive) == 0 ||
                                name.trimmed().compare("Cookie", Qt::CaseInsensitive) == 0))
                return;
            // "Name;" sends a header with an empty value; "Name:" alone would remove it.
            lines.append(value.isEmpty() ? name + ';' : name + ": " + value);
        };
        // The client's own headers come first, then those of this call. A name present in both is
        // sent twice.
        for (const auto &h : headers_)
            addHeader(h.first, h.second);
        for (const auto &h : headers)
            addHeader(h.first, h.second);
        // No "Expect: 100-continue" pause before bodies.
        lines.append("Expect:");
        transfer.SetList(CURLOPT_HTTPHEADER, lines);
    };
    setHeaders(false);

    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, verifyPeer_ ? 1L : 0L);
    // The value 2 makes libcurl require the certificate to match the host name. This is separate
    // from the check of the issuer chain above.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, verifyHost_ ? 2L : 0L);
    if (!caFile_.isEmpty())
        transfer.SetText(CURLOPT_CAINFO, QFile::encodeName(caFile_));
    if (!certFile_.isEmpty()) {
        transfer.SetText(CURLOPT_SSLCERT, QFile::encodeName(certFile_));
        transfer.SetText(CURLOPT_SSLCERTTYPE, CertType(certFormat_));
    } else if (!certData_.isEmpty()) {
        // CURL_BLOB_COPY makes libcurl take its own copy, so the local blob may go out of scope
        // and the const_cast leads to no write.
        curl_blob blob{const_cast<char *>(certData_.constData()), size_t(certData_.size()),
                       CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_SSLCERT_BLOB, &blob);
        // Has to accompany the certificate, because libcurl assumes PEM when no type is given.
        transfer.SetText(CURLOPT_SSLCERTTYPE, CertType(certFormat_));
    }
    if (!caFolder_.isEmpty())
        transfer.SetText(CURLOPT_CAPATH, QFile::encodeName(caFolder_));
    // These constants set the lowest version accepted, not the exact one: Tls1_2 still allows 1.3.
    // Default leaves the choice to libcurl.
    switch (minTls_) {
    case TTlsVersion::Default:
        break;
    case TTlsVersion::Tls1_0:
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_0));
        break;
    case TTlsVersion::Tls1_1:
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_1));
        break;
    case TTlsVersion::Tls1_2:
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        break;
    case TTlsVersion::Tls1_3:
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_3));
        break;
    }
    if (!proxy_.isEmpty()) {
        transfer.SetText(CURLOPT_PROXY, proxy_.toUtf8());
        if (!proxyUser_.isEmpty()) {
            // User and password go in separate options, so a colon inside the user name is not
            // taken as the separator.
            transfer.SetText(CURLOPT_PROXYUSERNAME, proxyUser_.toUtf8());
            transfer.SetText(CURLOPT_PROXYPASSWORD, proxyPassword_.toUtf8());
        }
    }
    if (!keyFile_.isEmpty()) {
        transfer.SetText(CURLOPT_SSLKEY, QFile::encodeName(keyFile_));
    } else if (!keyData_.isEmpty()) {
        curl_blob blob{const_cast<char *>(keyData_.constData()), size_t(keyData_.size()),
                       CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_SSLKEY_BLOB, &blob);
        transfer.SetText(CURLOPT_SSLKEYTYPE, "PEM");
    }
    // One option serves both an encrypted private key and a PKCS#12 file.
    if (!password_.isEmpty())
        transfer.SetText(CURLOPT_KEYPASSWD, password_.toUtf8());

    THttpResponse response;
    // The sink points to the Body member, not to its bytes, so it remains valid when the loop
    // assigns a new response to the same variable.
    TBodySink sink{&response.Body, maxResponse_};
    // Lets libcurl refuse an answer whose announced size is already too large. WriteBody covers
    // those that announce none.
    if (maxResponse_ > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxResponse_));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &WriteHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response);

    // The whole exchange, redirects included, keeps within the client's time-out.
    QElapsedTimer clock;
    clock.start();
    QUrl current = parsed;
    bool otherServer = false;
    for (int redirects = 0;; ++redirects) {
        // Drops what the previous redirect answer brought; otherwise its page would stand in front
        // of the final body.
        response = THttpResponse();
        sink.exceeded = false;
        try {
            transfer.Perform();
        } catch (const ENetError &e) {
            // A stop by WriteBody reaches here as a write error, which Raise would describe as a
            // general failure. It and libcurl's own size error are replaced by a message with the
            // limit; other errors pass unchanged.
            if (!sink.exceeded && e.Code() != CURLE_FILESIZE_EXCEEDED)
                throw;
            throw ENetError(QStringLiteral("A resposta do servidor %1 excede o limite de %2 bytes.")
                                .arg(transfer.Server())
                                .arg(maxResponse_),
                            ENetError::TKind::Other);
        }
        const long status = transfer.ResponseCode();
        char *location = nullptr;
        // libcurl gives the Location already resolved to an absolute URL. The text belongs to the
        // handle, so it is used before the next Perform.
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        // A 3xx answer without a target, such as 304, ends the loop and is returned like any
        // other.
        if (status < 300 || status > 399 || location == nullptr || *location == '\0')
            break;
        const QUrl next(QString::fromUtf8(location), QUrl::StrictMode);
        const QString nextScheme = next.scheme().toLower();
        const QString currentScheme = current.scheme().toLower();
        // Used in messages, so a user and password inside the URL are left out.
        const QString target = next.toDisplayString(QUrl::RemoveUserInfo);
        // The counter starts at 0, so five redirects are followed and the sixth such answer
        // raises.
        if (redirects == 5) {
            throw ENetError(QStringLiteral("O servidor %1 redirecionou a requisição mais de "
                                           "5 vezes.")
                                .arg(transfer.Server()),
                            ENetError::TKind::Refused, int(status));
        }
        if (!next.isValid() || next.host().isEmpty() ||
            (nextScheme != QLatin1String("http") && nextScheme != QLatin1String("https"))) {
            throw ENetError(QStringLiteral("O servidor %1 redirecionou para um endereço "
                                           "inválido: %2.")
                                .arg(transfer.Server(), QString::fromUtf8(location)),
                            ENetError::TKind::Refused, int(status));
        }
        // A secure exchange never goes on in clear.
        if (currentScheme == QLatin1String("https") && nextScheme == QLatin1String("http")) {
            throw ENetError(QStringLiteral("O servidor %1 redirecionou para um endereço sem "
                                           "criptografia (%2); o redirecionamento foi recusado.")
                                .arg(transfer.Server(), target),
                            ENetError::TKind::Refused, int(status));
        }
        // 301, 302 and 303 go on as a GET without body (as browsers do); 307 and 308 repeat the
        // request, body included, and a body is sent only to the server it was meant for.
        const bool keepsMethod = status == 307 || status == 308;
        const bool sameServer =
            nextScheme == currentScheme &&
            next.host().compare(current.host(), Qt::CaseInsensitive) == 0 &&
            next.port(nextScheme == QLatin1String("https") ? 443 : 80) ==
                current.port(currentScheme == QLatin1String("https") ? 443 : 80);
        if (keepsMethod && !body.isEmpty() && !sameServer) {
            throw ENetError(QStringLiteral("O servidor %1 redirecionou o envio para outro "
                                           "servidor (%2); os dados não foram reenviados.")
                                .arg(transfer.Server(), target),
                            ENetError::TKind::Refused, int(status));
        }
        // HEAD is left as it is, so a redirected HEAD still asks for no body.
        if (!keepsMethod && upperMethod != "GET" && upperMethod != "HEAD") {
            upperMethod = "GET";
            // The old name must be removed or it would override GET. The body is cleared before
            // setMethod because setting POSTFIELDS, even to null, selects POST, which HTTPGET then
            // undoes.
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
            setMethod();
        }
        // Once set, the flag stays, so the credentials are not sent again even if a later redirect
        // returns to the first server.
        if (!sameServer && !otherServer) {
            otherServer = true;
            setHeaders(true);
        }
        const qint64 left = Timeout() - clock.elapsed();
        // Checked before setting the option, because libcurl reads a time-out of 0 as no limit.
        // With 30000 ms allowed and 12000 used, the next step gets 18000.
        if (left < 1)
            transfer.Raise(CURLE_OPERATION_TIMEDOUT);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(left));
        transfer.SetText(CURLOPT_URL, next.toEncoded());
        // The next redirect is compared with the server that sends it, not with the first one.
        current = next;
    }
    response.StatusCode = int(transfer.ResponseCode());
    // With the option off, an error status is returned like a success, body included, and the
    // caller has to look at StatusCode. When raised, the error carries the status as its code but
    // not the body.
    if (raiseOnHttpError_ && response.StatusCode >= 400) {
        QString message = QStringLiteral("O servidor %1 respondeu com o erro HTTP %2")
                              .arg(transfer.Server())
                              .arg(response.StatusCode);
        if (!response.ReasonPhrase.isEmpty())
            message += QStringLiteral(" (%1)").arg(QString::fromLatin1(response.ReasonPhrase));
        throw ENetError(message + QLatin1Char('.'), ENetError::TKind::HttpStatus,
                        response.StatusCode);
    }
    return response;
}
