#pragma once

#include "platform/rtl/Variant.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FieldDataLink.h"

#include <memory>
#include <vector>

class TDataSource;
class TField;

// A drop-down list of the rows of another dataset (ListSource): each row shows its ListField
// and stands for its KeyField value. The item whose key equals the DataField of the current
// row is selected (none when no row has it). Choosing an item puts the dataset in edit (when
// AutoEdit allows) and writes the key into the field at once; when the edit is refused the
// field's value comes back. The list follows the list dataset (reopened, rows changed).
class TDBLookupComboBox : public TComboBox
{
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);
    ~TDBLookupComboBox() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    TField *Field() const { return link_.Field(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }

    TDataSource *ListSource() const;
    void SetListSource(TDataSource *source);
    QString KeyField() const { return keyField_; }
    void SetKeyField(const QString &name);
    QString ListField() const { return listField_; }
    void SetListField(const QString &name);

    // The key of the selected item (Null when none).
    Variant KeyValue() const;
    void SetKeyValue(const Variant &value);

    void Click() override;

private:
    class ListLink;
    void RebuildList();
    void DataChange();
    bool EditSelf();
    void SelectKey(const Variant &value);

    TFieldDataLink link_;
    std::unique_ptr<ListLink> listLink_;
    QString keyField_;
    QString listField_;
    std::vector<Variant> keys_;
    int loading_ = 0;
    int selfEdit_ = 0; // asking for the edit: the row shown again is this one
};
