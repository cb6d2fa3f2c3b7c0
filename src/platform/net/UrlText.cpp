/*
 * Builds request addresses from a base, a path and a query, and turns URL-encoded answers back
 * into name=value pairs. JoinUrl stands alone. An answer passes through FromUrlEncoded, which
 * decodes the bytes with UrlDecode, makes line breaks of the separators and leaves the splitting
 * to the list's constructor. Contains and Value then scan the stored pairs from the front, so the
 * order of arrival decides between equal names.
 */
#include "platform/net/UrlText.h"

#include "platform/net/NetError.h"
#include "platform/rtl/StrUtils.h"

#include <QStringDecoder>
#include <QUrl>

#include <cctype>

QString JoinUrl(const QString &baseUrl, const QString &path, const TUrlQuery &query)
{
    const QString base = baseUrl.trimmed();
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        throw ENetError(QStringLiteral("Endereço de serviço inválido: \"%1\".").arg(base),
                        ENetError::TKind::Invalid);

    QString result = base;
    while (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty())
            continue;
        // "." and ".." would move up the base's path: coded, they are plain text.
        const bool pontos = segment == QLatin1String(".") || segment == QLatin1String("..");
        result += QLatin1Char('/') +
                  QString::fromLatin1(QUrl::toPercentEncoding(segment, {}, pontos ? "." : ""));
    }
    // The loop drops the empty last segment, so a final slash in the path is put back here; a path
    // of just "/" adds one slash.
    if (path.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    for (qsizetype i = 0; i < query.size(); ++i) {
        result += QLatin1Char(i == 0 ? '?' : '&');
        result += QString::fromLatin1(QUrl::toPercentEncoding(query[i].first)) + QLatin1Char('=') +
                  QString::fromLatin1(QUrl::toPercentEncoding(query[i].second));
    }
    return result;
}

QString UrlDecode(const QByteArray &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            bytes += ' ';
            continue;
        }
        // A "%" too near the end, as in "%4", fails the length test and is copied as it stands.
        // The uchar casts keep bytes above 127 from reaching isxdigit as negative numbers, which
        // is undefined.
        if (c == '%' && i + 2 < text.size() && std::isxdigit(uchar(text[i + 1])) &&
            std::isxdigit(uchar(text[i + 2]))) {
            const QByteArray code = QByteArray::fromHex(text.mid(i + 1, 2));
            // "%00" falls through, so its three characters are kept as text.
            if (code.at(0) != 0) {
                bytes += code;
                i += 2;
                continue;
            }
        }
        bytes += c;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // input: "%E7" alone gives the byte E7, which is incomplete UTF-8 and is therefore read as
    // Windows-1252, "ç".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    return utf8.hasError() ? FromWindows1252(bytes) : decoded;
}

TNameValueList::TNameValueList(const QString &lines)
{
    QString text = lines;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        // The first "=" separates, so "a=b=c" is the name "a" with the value "b=c".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            pairs_.append({line, QString()});
        else
            pairs_.append({line.left(equals), line.mid(equals + 1)});
    }
}

TNameValueList TNameValueList::FromUrlEncoded(const QByteArray &answer)
{
    QString text = UrlDecode(answer);
    text.replace(QLatin1Char('&'), QLatin1Char('\n'));
    return TNameValueList(text);
}

bool TNameValueList::Contains(const QString &name) const
{
    for (const auto &pair : pairs_)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An empty result also comes from a name stored with an empty value; Contains tells the two apart.
QString TNameValueList::Value(const QString &name) const
{
    for (const auto &pair : pairs_)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    return QString();
}
