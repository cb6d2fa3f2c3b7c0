/*
 * Wraps a QTimer whose timeout runs OnTimer through SafeCall; both setters end in Update, so
 * setting either property starts the wait anew.
 */
#include "platform/ui/Timer.h"

#include "platform/ui/Application.h"

#include <QTimer>

TTimer::TTimer(QObject *owner) : QObject(owner), TComponent(this), timer_(new QTimer(this))
{
    Application();
    connect(timer_, &QTimer::timeout, this, [this] {
        if (OnTimer)
            SafeCall(this, [this] { OnTimer(this); });
    });
    Update();
}

void TTimer::SetInterval(int ms)
{
    interval_ = ms;
    Update();
}

void TTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Update();
}

void TTimer::Update()
{
    timer_->stop();
    // Zero or less leaves the timer stopped.
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
}
