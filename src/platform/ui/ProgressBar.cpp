/*
 * Keeps the position within its range: StepIt wraps, StepBy stops at the ends.
 */
#include "platform/ui/ProgressBar.h"

TProgressBar::TProgressBar(QWidget *parent) : TQtControl<QProgressBar>(parent)
{
    setRange(0, 100);
    setValue(0);
}

void TProgressBar::StepIt()
{
    int next = value() + step_;
    // From 95, a step of 10 gives 5.
    if (next > maximum())
        next = minimum() + (next - maximum());
    setValue(qBound(minimum(), next, maximum()));
}

void TProgressBar::StepBy(int delta)
{
    SetPosition(value() + delta);
}
