#pragma once

#include "platform/ui/Control.h"

#include <QObject>

class QTimer;

// A timer: OnTimer every Interval milliseconds while Enabled (on by default, 1000 ms), run as a
// user event (an exception reaches the application handler).
class TTimer : public QObject, public TComponent
{
    Q_OBJECT
public:
    explicit TTimer(QObject *owner = nullptr);

    TNotifyEvent OnTimer;

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

private:
    void Update();
    QTimer *timer_;
    int interval_ = 1000;
    bool enabled_ = true;
};
