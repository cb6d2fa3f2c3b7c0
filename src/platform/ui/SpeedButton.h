#pragma once

#include "platform/ui/Control.h"

#include <QIcon>
#include <QToolButton>

// A flat button that never takes the focus. Buttons of one GroupIndex (>0) under the same
// parent stay down one at a time; AllowAllUp lets the down one be raised again.
class TSpeedButton : public TQtControl<QToolButton>
{
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    QIcon Glyph() const { return icon(); }
    void SetGlyph(const QIcon &glyph);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool Down() const { return isChecked(); }
    void SetDown(bool down);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool flat) { setAutoRaise(flat); }

protected:
    bool ClicksOnMouseRelease() const override { return false; }
    void nextCheckState() override;

private:
    void UpdateStyle();
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
};
