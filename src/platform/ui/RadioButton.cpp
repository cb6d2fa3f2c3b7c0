/*
 * Runs Click when the button becomes checked, by the user or by code.
 */
#include "platform/ui/RadioButton.h"

TRadioButton::TRadioButton(QWidget *parent) : TQtControl<QRadioButton>(parent)
{
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked && !settingChecked_)
            UserEvent([this] { Click(); });
    });
}

TRadioButton::TRadioButton(const QString &caption, QWidget *parent) : TRadioButton(parent)
{
    setText(caption);
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == isChecked())
        return;
    // Silences the toggled handler, so Click runs just once, from the call below.
    settingChecked_ = true;
    setChecked(checked);
    settingChecked_ = false;
    if (checked)
        Click();
}
