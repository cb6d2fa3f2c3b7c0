/*
 * Builds the exception of network failures from message, kind and code, with a shortcut for
 * invalid arguments.
 */
#include "platform/net/NetError.h"

ENetError::ENetError(const QString &message, TKind kind, int code)
    : Exception(message), kind_(kind), code_(code)
{
}

QString ENetError::ClassName() const
{
    return QStringLiteral("ENetError");
}

void ThrowInvalidArgument(const QString &message)
{
    throw ENetError(message, ENetError::TKind::Invalid);
}
