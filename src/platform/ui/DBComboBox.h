#pragma once

#include "platform/ui/ComboBox.h"
#include "platform/ui/FieldDataLink.h"

#include <QStringList>

class TDataSource;
class TField;

// The data-aware combo box: the field's text is shown (in the drop-down-list style, the item
// with that text is selected, none when no item has it). Choosing an item or typing puts the
// dataset in edit; when that is refused (AutoEdit off while browsing, a read-only field) the
// field's value comes back. The text goes to the field on exit and before a post.
// With Values set (drop-down-list style), Items are the captions and Values what the field
// stores ("Sim" shown, "S" stored): the item whose value equals the field's text is selected.
class TDBComboBox : public TComboBox
{
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget *parent = nullptr);
    ~TDBComboBox() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    TField *Field() const { return link_.Field(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
    TFieldDataLink &DataLink() { return link_; }
    // The stored value of each item, in Items' order (empty: the item's text is stored).
    const QStringList &Values() const { return values_; }
    void SetValues(const QStringList &values);

    void Click() override;
    void Change() override;
    void KeyDown(int &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void DoExit() override;

private:
    void DataChange();
    bool EditSelf();
    void UpdateData();
    void UpdateReadOnly();

    TFieldDataLink link_;
    QStringList values_;
    int loading_ = 0;
    int selfEdit_ = 0; // asking for the edit: the row shown again is this one
};
