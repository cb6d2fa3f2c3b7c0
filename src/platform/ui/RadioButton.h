#pragma once

#include "platform/ui/Control.h"

#include <QRadioButton>

// The radio button: OnClick runs when it becomes checked, by the user or by SetChecked.
class TRadioButton : public TQtControl<QRadioButton>
{
    Q_OBJECT
public:
    explicit TRadioButton(QWidget *parent = nullptr);
    TRadioButton(const QString &caption, QWidget *parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked);

protected:
    bool ClicksOnMouseRelease() const override { return false; }

private:
    bool settingChecked_ = false;
};
