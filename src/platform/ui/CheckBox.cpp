/*
 * Runs Click when the check state really changes, whether the user or SetState changes it.
 * lastState_ holds the last state reported and filters out clicks that changed nothing, as when
 * CanModify refuses.
 */
#include "platform/ui/CheckBox.h"

TCheckBox::TCheckBox(QWidget *parent) : TQtControl<QCheckBox>(parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (State() == lastState_)
            return;
        lastState_ = State();
        UserEvent([this] { Click(); });
    });
}

TCheckBox::TCheckBox(const QString &caption, QWidget *parent) : TCheckBox(parent)
{
    setText(caption);
}

TCheckBoxState TCheckBox::State() const
{
    switch (checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    default:
        return cbUnchecked;
    }
}

void TCheckBox::SetState(TCheckBoxState state)
{
    if (state == State())
        return;
    setCheckState(state == cbChecked ? Qt::Checked
                                     : (state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked));
    // setCheckState emits no clicked, so this is updated by hand; otherwise unchecking after
    // SetChecked(true) would match the old value and be dropped.
    lastState_ = state;
    Click();
}

void TCheckBox::nextCheckState()
{
    if (CanModify())
        QCheckBox::nextCheckState();
}
