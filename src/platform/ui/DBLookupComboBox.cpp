/*
 * Fills a combo box from the rows of one dataset and ties the selected item to a field of another.
 * The list link triggers RebuildList, which reads texts and keys together and ends in DataChange,
 * where the field's value picks the item. In the other direction Click writes the chosen key to
 * the field. Two counters keep these paths apart: loading_ marks selections made by code, and
 * selfEdit_ marks an edit begun by the user's choice.
 */
#include "platform/ui/DBLookupComboBox.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

class TDBLookupComboBox::ListLink : public TDataLink
{
public:
    explicit ListLink(TDBLookupComboBox *owner) : owner_(owner) {}

protected:
    void ActiveChanged() override { owner_->RebuildList(); }
    void DataSetChanged() override { owner_->RebuildList(); }
    void DataSetScrolled(int) override {}    // moving the list's cursor changes no item
    void RecordChanged(TField *) override {} // the row being edited counts once posted

private:
    TDBLookupComboBox *owner_;
};

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent)
    : TComboBox(parent), link_(this), listLink_(std::make_unique<ListLink>(this))
{
    SetStyle(csDropDownList);
    link_.OnDataChange = {this, [this] { DataChange(); }};
}

TDBLookupComboBox::~TDBLookupComboBox()
{
    // Dropped here because members die in reverse order: keys_ would be gone before the link,
    // whose notifications call RebuildList.
    listLink_.reset();
}

void TDBLookupComboBox::SetDataSource(TDataSource *source)
{
    link_.SetDataSource(source);
    DataChange();
}

TDataSource *TDBLookupComboBox::ListSource() const
{
    return listLink_->DataSource();
}

void TDBLookupComboBox::SetListSource(TDataSource *source)
{
    listLink_->SetDataSource(source);
    RebuildList();
}

void TDBLookupComboBox::SetKeyField(const QString &name)
{
    keyField_ = name;
    RebuildList();
}

void TDBLookupComboBox::SetListField(const QString &name)
{
    listField_ = name;
    RebuildList();
}

void TDBLookupComboBox::RebuildList()
{
    ++loading_;
    // keys_[i] belongs to item i, so both lists are refilled together.
    keys_.clear();
    QStringList texts;
    TDataSet *ds = listLink_->DataSet();
    if (listLink_->Active() && ds) {
        TField *key = ds->FindField(keyField_);
        // Only the first name of a semicolon list is shown: "NAME;CITY" gives NAME. If it is not
        // found, the key itself is shown.
        TField *shown = ds->FindField(listField_.section(QLatin1Char(';'), 0, 0));
        if (!shown)
            shown = key;
        if (key) {
            for (int row = 0, n = ds->DisplayRowCount(); row < n; ++row) {
                TDataSetRowScope scope(*ds, row);
                keys_.push_back(key->Value());
                texts << shown->DisplayText();
            }
        }
    }
    Items().Assign(texts);
    --loading_;
    DataChange();
}

void TDBLookupComboBox::SelectKey(const Variant &value)
{
    int index = -1;
    if (!value.IsNull() && !value.IsEmpty()) {
        for (size_t i = 0; i < keys_.size(); ++i) {
            // The text comparison lets a number 5 match a key held as "5". The first match wins
            // when keys repeat.
            if (SameFieldValue(keys_[i], value) || VarToStr(keys_[i]) == VarToStr(value)) {
                index = int(i);
                break;
            }
        }
    }
    // While raised, a Click caused by this selection does not write to the field.
    ++loading_;
    SetItemIndex(index);
    --loading_;
}

void TDBLookupComboBox::DataChange()
{
    if (selfEdit_ > 0)
        return;
    TField *field = link_.Field();
    SelectKey(field ? field->Value() : Variant::Null());
}

Variant TDBLookupComboBox::KeyValue() const
{
    const int index = ItemIndex();
    if (index < 0 || index >= int(keys_.size()))
        return Variant::Null();
    return keys_[size_t(index)];
}

void TDBLookupComboBox::SetKeyValue(const Variant &value)
{
    SelectKey(value);
}

void TDBLookupComboBox::Click()
{
    if (loading_ == 0) {
        TField *field = link_.Field();
        if (field) {
            const Variant key = KeyValue(); // before the edit shows the field's value again
            // When the edit is refused the field's item is selected again and the inherited Click
            // does not run.
            if (!EditSelf()) {
                DataChange();
                return;
            }
            try {
                field->SetValue(key);
            } catch (...) {
                DataChange();
                throw;
            }
        }
    }
    TComboBox::Click();
}

bool TDBLookupComboBox::EditSelf()
{
    // The edit shows the row again; what the user just chose must not be replaced by it.
    ++selfEdit_;
    // The count must drop on both paths, or DataChange would ignore the field from then on.
    try {
        const bool editing = link_.Edit();
        --selfEdit_;
        return editing;
    } catch (...) {
        --selfEdit_;
        throw;
    }
}
