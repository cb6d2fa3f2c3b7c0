#pragma once

#include "platform/ui/Control.h"

#include <QSpinBox>

// A number with up and down arrows. MinValue and MaxValue both 0 mean no limits, as in the
// original. OnChange runs whenever the value changes (typed, arrows or SetValue).
class TSpinEdit : public TQtControl<QSpinBox>
{
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    int Value() const { return value(); }
    void SetValue(int value);
    int MinValue() const { return minValue_; }
    void SetMinValue(int value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value);
    int Increment() const { return singleStep(); }
    void SetIncrement(int step) { setSingleStep(step); }
    QString Text() const { return text(); }

    TColor DefaultColor() const override { return clWindow; }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole ForegroundRole() const override { return QPalette::Text; }

private:
    void ApplyRange();
    int minValue_ = 0;
    int maxValue_ = 0;
    bool setting_ = false;
};
