#pragma once

#include "platform/ui/Control.h"

#include <QProgressBar>

// A progress bar from Min to Max (0 to 100 by default); StepIt wraps to Min past Max.
class TProgressBar : public TQtControl<QProgressBar>
{
    Q_OBJECT
public:
    explicit TProgressBar(QWidget *parent = nullptr);

    int Position() const { return value(); }
    void SetPosition(int position) { setValue(qBound(minimum(), position, maximum())); }
    int Min() const { return minimum(); }
    void SetMin(int min) { setMinimum(min); }
    int Max() const { return maximum(); }
    void SetMax(int max) { setMaximum(max); }
    int Step() const { return step_; }
    void SetStep(int step) { step_ = step; }
    void StepIt();
    void StepBy(int delta);

private:
    int step_ = 10;
};
