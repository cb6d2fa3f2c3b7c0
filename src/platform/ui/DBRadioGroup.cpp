/*
 * Keeps a radio group and a dataset field in step through a data link. When the link reports new
 * data, DataChange passes the field's text to SetValue, which checks the button standing for it. A
 * click goes the other way: it stores the button's value in value_, and UpdateData writes that to
 * the field when the link asks. The counters loading_ and selfEdit_ keep one direction from
 * setting off the other.
 */
#include "platform/ui/DBRadioGroup.h"

#include "platform/db/TField.h"

// Values: a plain list; a change shows the field's value again.
class TDBRadioGroup::ValueList : public TStrings
{
public:
    explicit ValueList(TDBRadioGroup *owner) : owner_(owner) {}
    int Count() const override { return int(lines_.size()); }
    QString Get(int index) const override { return lines_.value(index); }
    void Put(int index, const QString &s) override
    {
        if (index >= 0 && index < lines_.size())
            lines_[index] = s;
        owner_->DataChange();
    }
    void Insert(int index, const QString &s) override
    {
        // The index is clamped: with two lines, Insert(9, s) appends and Insert(-1, s) goes to the
        // front.
        lines_.insert(qBound(0, index, int(lines_.size())), s);
        owner_->DataChange();
    }
    void Delete(int index) override
    {
        if (index >= 0 && index < lines_.size())
            lines_.removeAt(index);
        owner_->DataChange();
    }
    void Clear() override
    {
        lines_.clear();
        owner_->DataChange();
    }

private:
    TDBRadioGroup *owner_;
    QStringList lines_;
};

TDBRadioGroup::TDBRadioGroup(QWidget *parent) : TRadioGroup(parent), link_(this)
{
    link_.OnDataChange = {this, [this] { DataChange(); }};
    link_.OnUpdateData = {this, [this] { UpdateData(); }};
}

TDBRadioGroup::~TDBRadioGroup() = default;

TStrings &TDBRadioGroup::Values()
{
    if (!values_)
        values_ = std::make_unique<ValueList>(this);
    return *values_;
}

void TDBRadioGroup::SetDataSource(TDataSource *source)
{
    link_.SetDataSource(source);
    DataChange();
}

QString TDBRadioGroup::ButtonValue(int index) const
{
    // An empty value counts as missing, so a blank line in Values falls back to the item's
    // caption.
    if (values_ && index >= 0 && index < values_->Count() && !values_->Get(index).isEmpty())
        return values_->Get(index);
    if (index >= 0 && index < const_cast<TDBRadioGroup *>(this)->Items().Count())
        return const_cast<TDBRadioGroup *>(this)->Items().Get(index);
    return QString();
}

void TDBRadioGroup::SetValue(const QString &value)
{
    value_ = value;
    int index = -1;
    // The first match wins when buttons share a value; without one the index stays -1, though
    // value_ keeps the text.
    for (int i = 0; i < ButtonCount(); ++i) {
        if (ButtonValue(i) == value) {
            index = i;
            break;
        }
    }
    // While this is raised, Click leaves value_ and the link alone, so showing a row cannot mark
    // it modified.
    ++loading_;
    try {
        SetItemIndex(index);
    } catch (...) {
        --loading_;
        throw;
    }
    --loading_;
}

void TDBRadioGroup::DataChange()
{
    if (selfEdit_ > 0)
        return;
    TField *field = link_.Field();
    SetValue(field ? field->Text() : QString());
}

bool TDBRadioGroup::CanModify() const
{
    return EditSelf();
}

void TDBRadioGroup::Click()
{
    if (loading_ == 0) {
        value_ = ButtonValue(ItemIndex());
        if (link_.Editing())
            link_.SetModified();
    }
    TRadioGroup::Click();
}

void TDBRadioGroup::UpdateData()
{
    TField *field = link_.Field();
    if (!field || (!link_.Editing() && !EditSelf()))
        return;
    field->SetText(value_);
}

void TDBRadioGroup::DoExit()
{
    link_.UpdateRecord();
    TRadioGroup::DoExit();
}

bool TDBRadioGroup::EditSelf() const
{
    // The edit shows the row again; what the user just chose must not be replaced by it.
    ++selfEdit_;
    // Both paths must lower the counter, or DataChange would ignore the rows that follow.
    try {
        const bool editing = link_.Edit();
        --selfEdit_;
        return editing;
    } catch (...) {
        --selfEdit_;
        throw;
    }
}
