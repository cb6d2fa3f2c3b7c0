/*
 * Adapts a spin box so that changes by the user reach Change() through UserEvent, while setting_
 * silences the signal during changes made by code; SetValue then calls Change() itself.
 */
#include "platform/ui/SpinEdit.h"

#include <climits>

TSpinEdit::TSpinEdit(QWidget *parent) : TQtControl<QSpinBox>(parent)
{
    ApplyRange();
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (!setting_)
            UserEvent([this] { Change(); });
    });
}

void TSpinEdit::ApplyRange()
{
    setting_ = true;
    if (minValue_ == 0 && maxValue_ == 0)
        setRange(INT_MIN, INT_MAX);
    else
        setRange(minValue_, qMax(minValue_, maxValue_));
    setting_ = false;
}

void TSpinEdit::SetValue(int v)
{
    if (v == value())
        return;
    setting_ = true;
    setValue(v);
    setting_ = false;
    Change();
}

void TSpinEdit::SetMinValue(int v)
{
    minValue_ = v;
    ApplyRange();
}

void TSpinEdit::SetMaxValue(int v)
{
    maxValue_ = v;
    ApplyRange();
}
