#pragma once

#include "platform/ui/Control.h"

#include <QCheckBox>

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// The check box. OnClick runs when the state changes, by the user or by SetChecked/SetState
// (as in the original). Descendants refuse a user's change by overriding CanModify.
class TCheckBox : public TQtControl<QCheckBox>
{
    Q_OBJECT
public:
    explicit TCheckBox(QWidget *parent = nullptr);
    TCheckBox(const QString &caption, QWidget *parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption) { setText(caption); }
    bool Checked() const { return checkState() == Qt::Checked; }
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const;
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return isTristate(); }
    void SetAllowGrayed(bool allow) { setTristate(allow); }

    virtual bool CanModify() const { return true; }

protected:
    bool ClicksOnMouseRelease() const override { return false; }
    void nextCheckState() override;

private:
    TCheckBoxState lastState_ = cbUnchecked;
};
