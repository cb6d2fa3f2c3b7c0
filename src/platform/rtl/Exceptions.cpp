/*
 * Stores each exception's message both as a QString and as UTF-8 bytes, and gives database errors
 * their extra diagnostics.
 */
#include "platform/rtl/Exceptions.h"

Exception::Exception(const QString &message) : message_(message), utf8_(message.toUtf8()) {}

void Exception::SetMessage(const QString &m)
{
    message_ = m;
    // Both copies must change together, or what() and Message() would disagree.
    utf8_ = m.toUtf8();
}

QString Exception::ClassName() const
{
    return QStringLiteral("Exception");
}

const char *Exception::what() const noexcept
{
    // Points into the stored bytes, so it is valid only until the message changes or the exception
    // is destroyed.
    return utf8_.constData();
}

void Abort()
{
    throw EAbort(QStringLiteral("Operation aborted"));
}

EDatabaseError::EDatabaseError(const QString &message, const QString &sqlState, bool connectionLost)
    : Exception(message), sqlState_(sqlState), connectionLost_(connectionLost)
{
}

void EDatabaseError::SetDiagnostics(const QString &table, const QString &constraint,
                                    const QString &column, const QString &detail,
                                    const QString &command)
{
    tableName_ = table;
    constraintName_ = constraint;
    columnName_ = column;
    detail_ = detail;
    command_ = command;
}

QString EDatabaseError::ClassName() const
{
    return QStringLiteral("EDatabaseError");
}

QString MensagemExcecao(const std::exception &e)
{
    // Takes the QString directly when it can; other exceptions have their what() read as UTF-8.
    if (const auto *ex = dynamic_cast<const Exception *>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}
