#pragma once

#include "platform/rtl/Exceptions.h"

// A network operation that failed: the message is a Portuguese text for the user, naming the
// server and what went wrong; Kind() tells callers what happened without parsing the text and
// Code() carries the HTTP status (HttpStatus) or the transfer library's error number.
class ENetError : public Exception
{
public:
    enum class TKind {
        Connection,     // name not found, connection refused or dropped
        Timeout,        // connect or answer time-out
        Canceled,       // Cancel() was called while the operation waited
        Tls,            // secure connection, server or client certificate
        Authentication, // user or password refused
        HttpStatus,     // the server answered with an HTTP error status (Code() = status)
        Refused,        // the server refused a command (a recipient, a file upload ...)
        File,           // a local file could not be read
        Invalid,        // incomplete or invalid arguments (no host, no recipient ...)
        Other
    };

    explicit ENetError(const QString &message, TKind kind = TKind::Other, int code = 0);

    TKind Kind() const { return kind_; }
    int Code() const { return code_; }
    QString ClassName() const override;

private:
    TKind kind_;
    int code_;
};

// Raises ENetError of kind Invalid (an argument missing or malformed).
[[noreturn]] void ThrowInvalidArgument(const QString &message);
