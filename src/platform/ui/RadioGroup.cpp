/*
 * Builds a column layout of radio buttons from a list of texts and tracks the checked one by its
 * index. The list edits a copy of texts_ and hands it to Rebuild, which makes all the buttons
 * anew. A user's click arrives through idClicked and may be refused by CanModify; SetItemIndex
 * does not ask it. ShowIndex then brings the marks in line with itemIndex_.
 */
#include "platform/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

class TRadioGroup::GroupItems : public TStrings
{
public:
    explicit GroupItems(TRadioGroup *group) : group_(group) {}
    int Count() const override { return int(group_->texts_.size()); }
    QString Get(int index) const override { return group_->texts_.value(index); }
    void Put(int index, const QString &s) override
    {
        if (index < 0 || index >= Count())
            return;
        QStringList items = group_->texts_;
        items[index] = s;
        group_->Rebuild(items);
    }
    void Insert(int index, const QString &s) override
    {
        QStringList items = group_->texts_;
        items.insert(qBound(0, index, int(items.size())), s);
        group_->Rebuild(items);
    }
    void Delete(int index) override
    {
        if (index < 0 || index >= Count())
            return;
        QStringList items = group_->texts_;
        items.removeAt(index);
        group_->Rebuild(items);
    }
    void Clear() override { group_->Rebuild({}); }

private:
    TRadioGroup *group_;
};

TRadioGroup::TRadioGroup(QWidget *parent)
    : TQtControl<QGroupBox>(parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this))
{
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        // A click on the button already checked also arrives here and is no change.
        if (id == itemIndex_)
            return;
        if (!CanModify()) {
            // The clicked button is already checked by now, so the mark is put back.
            ShowIndex(itemIndex_);
            return;
        }
        itemIndex_ = id;
        UserEvent([this] { Click(); });
    });
}

TRadioGroup::~TRadioGroup() = default;

TStrings &TRadioGroup::Items()
{
    if (!items_)
        items_ = std::make_unique<GroupItems>(this);
    return *items_;
}

void TRadioGroup::Rebuild(const QStringList &items)
{
    for (QRadioButton *button : std::as_const(buttons_)) {
        group_->removeButton(button);
        delete button;
    }
    buttons_.clear();
    texts_ = items;
    const int count = int(items.size());
    const int columns = qMax(1, columns_);
    // Rounds up: 5 items in 2 columns make 3 rows, and item 3 goes to row 0 of column 1.
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        auto *button = new QRadioButton(items[i], this);
        buttons_ << button;
        // The id is the item's index, which the idClicked handler relies on.
        group_->addButton(button, i);
        layout_->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    // The choice is kept by position, not by text. When it falls off the end it is cleared without
    // running Click.
    if (itemIndex_ >= count)
        itemIndex_ = -1;
    ShowIndex(itemIndex_);
}

void TRadioGroup::ShowIndex(int index)
{
    // An exclusive group does not let its checked button be unchecked, so index -1 could not be
    // shown. setChecked emits no idClicked, so the user's handler stays out of this.
    group_->setExclusive(false);
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(i == index);
    group_->setExclusive(true);
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index < -1 || index >= buttons_.size())
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    ShowIndex(index);
    Click();
}

void TRadioGroup::SetColumns(int columns)
{
    columns_ = qMax(1, columns);
    // Each button's cell depends on the number of columns, so they are laid out again from the
    // same texts.
    Rebuild(texts_);
}
