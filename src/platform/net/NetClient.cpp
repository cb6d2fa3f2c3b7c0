/*
 * Keeps the time-outs and gives derived clients their common means of waiting: event flags, a
 * thread test and the exception for a canceled call. A setter that rejects its value leaves the
 * former time-out in force.
 */
#include "platform/net/NetClient.h"

#include "platform/net/NetError.h"

#include <QCoreApplication>
#include <QThread>

TNetClient::TNetClient(int connectTimeoutMs, int timeoutMs)
    : connectTimeoutMs_(connectTimeoutMs), timeoutMs_(timeoutMs)
{
}

TNetClient::~TNetClient() = default;

void TNetClient::SetConnectTimeout(int ms)
{
    if (ms < 1) {
        throw ENetError(QStringLiteral("O tempo limite de conexão deve ser maior que zero."),
                        ENetError::TKind::Invalid);
    }
    connectTimeoutMs_ = ms;
}

void TNetClient::SetTimeout(int ms)
{
    if (ms < 1) {
        throw ENetError(QStringLiteral("O tempo limite deve ser maior que zero."),
                        ENetError::TKind::Invalid);
    }
    timeoutMs_ = ms;
}

void TNetClient::RaiseCanceled()
{
    throw ENetError(QStringLiteral("Operação cancelada."), ENetError::TKind::Canceled);
}

QEventLoop::ProcessEventsFlags TNetClient::WaitFlags() const
{
    return processUserInput_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

bool TNetClient::OnApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // False as well when no application object exists.
    return app && QThread::currentThread() == app->thread();
}

QString NetSeconds(int ms)
{
    // Whole seconds show no decimals: 30000 gives "30". Others are rounded to one decimal with a
    // comma, so 1540 gives "1,5".
    if (ms % 1000 == 0)
        return QString::number(ms / 1000);
    return QString::number(ms / 1000.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}
