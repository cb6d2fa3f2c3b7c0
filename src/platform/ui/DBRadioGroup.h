#pragma once

#include "platform/ui/FieldDataLink.h"
#include "platform/ui/RadioGroup.h"

#include <memory>

class TDataSource;
class TField;

// The data-aware radio group: Items are the captions, Values the field's values ("CIF"/"FOB"
// shown, "C"/"F" stored); an item without a value stores its caption. The item whose value
// equals the field's text is checked (none when no item matches). Choosing an item puts the
// dataset in edit (refused when AutoEdit is off and it is browsing); the value goes to the
// field on exit and before a post.
class TDBRadioGroup : public TRadioGroup
{
    Q_OBJECT
public:
    explicit TDBRadioGroup(QWidget *parent = nullptr);
    ~TDBRadioGroup() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    TField *Field() const { return link_.Field(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
    TStrings &Values();
    // The value of the checked item ('' when none).
    QString Value() const { return value_; }
    void SetValue(const QString &value);
    TFieldDataLink &DataLink() { return link_; }

    bool CanModify() const override;
    void Click() override;
    void DoExit() override;

private:
    class ValueList;
    QString ButtonValue(int index) const;
    void DataChange();
    bool EditSelf() const;
    void UpdateData();

    mutable TFieldDataLink link_;
    std::unique_ptr<TStrings> values_;
    QString value_;
    int loading_ = 0;
    mutable int selfEdit_ = 0; // asking for the edit: the row shown again is this one
};
