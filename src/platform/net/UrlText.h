#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Addresses of web services built from their parts, and the URL-encoded answers some of them
// give.

using TUrlQuery = QList<QPair<QString, QString>>;

// The base address of a service (an installation setting: "http://host:port", possibly with a
// path prefix) joined with a path and a query. Each path segment and each query name and value
// is percent-encoded (UTF-8), so nothing typed can add segments, parameters or a host. A base
// without the scheme http or https, or without a host, raises ENetError (kind Invalid).
QString JoinUrl(const QString &baseUrl, const QString &path, const TUrlQuery &query = {});

// A URL-encoded text decoded: "+" becomes a blank and "%" followed by two hexadecimal digits
// the byte of that code when it is 1 to 255 (anything else stays as it is). The bytes are read
// as UTF-8 when they are valid UTF-8, as Windows-1252 otherwise.
QString UrlDecode(const QByteArray &text);

// Lines of name=value pairs; names are compared without regard to case, the first line of a
// name wins, a line without "=" has an empty value.
class TNameValueList
{
public:
    TNameValueList() = default;
    explicit TNameValueList(const QString &lines);

    // A URL-encoded answer (name=value pairs joined by "&"): decoded as a whole first, then
    // every "&" taken as a line break.
    static TNameValueList FromUrlEncoded(const QByteArray &answer);

    bool Contains(const QString &name) const;
    // The value of the name; empty when absent.
    QString Value(const QString &name) const;
    int Count() const { return int(pairs_.size()); }

private:
    QList<QPair<QString, QString>> pairs_;
};
