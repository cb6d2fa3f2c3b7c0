#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Strings.h"

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

// A group of radio buttons built from Items, laid out in Columns (filled top to bottom).
// ItemIndex is the checked item (-1: none). OnClick runs when ItemIndex changes, by the user or
// by SetItemIndex. Descendants refuse a user's change by overriding CanModify.
class TRadioGroup : public TQtControl<QGroupBox>
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr);
    ~TRadioGroup() override;

    QString Caption() const { return title(); }
    void SetCaption(const QString &caption) { setTitle(caption); }
    TStrings &Items();
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns);
    int ButtonCount() const { return int(buttons_.size()); }
    QRadioButton *Buttons(int index) const { return buttons_.value(index); }

    virtual bool CanModify() const { return true; }

protected:
    bool ClicksOnMouseRelease() const override { return false; }
    void Rebuild(const QStringList &items);
    void ShowIndex(int index);

private:
    class GroupItems;
    std::unique_ptr<TStrings> items_;
    QStringList texts_;
    QList<QRadioButton *> buttons_;
    QButtonGroup *group_;
    QGridLayout *layout_;
    int itemIndex_ = -1;
    int columns_ = 1;
};
