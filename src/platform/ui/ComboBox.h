#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Strings.h"

#include <QComboBox>

enum TComboBoxStyle { csDropDown, csDropDownList, csSimple };

// The combo box. A choice made by the user raises OnClick, then OnSelect (or OnChange when
// OnSelect is not assigned); typing into the editable style raises OnChange. Setting ItemIndex
// or Text by code raises nothing, as in the original.
class TComboBox : public TQtControl<QComboBox>
{
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent = nullptr);
    ~TComboBox() override;

    TNotifyEvent OnSelect;

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    TStrings &Items();
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    QString Text() const;
    void SetText(const QString &text);
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int count) { setMaxVisibleItems(count); }
    void Clear();

    virtual void Select();
    TColor DefaultColor() const override { return clWindow; }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole ForegroundRole() const override { return QPalette::Text; }
    bool ClicksOnMouseRelease() const override { return false; }

private:
    class ComboItems;
    std::unique_ptr<TStrings> items_;
    TComboBoxStyle style_ = csDropDown;
};
