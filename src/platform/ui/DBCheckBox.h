#pragma once

#include "platform/ui/CheckBox.h"
#include "platform/ui/FieldDataLink.h"

class TDataSource;
class TField;

// The data-aware check box. A Boolean field shows as it is; any other field is checked when
// its text is one of ValueChecked ("S", or a list "S;s"), unchecked when it is one of
// ValueUnchecked, and grayed (or unchecked, when AllowGrayed is off) otherwise and when NULL.
// A click puts the dataset in edit (refused when AutoEdit is off and it is browsing); the
// first value of the list goes to the field on exit and before a post (grayed clears it).
class TDBCheckBox : public TCheckBox
{
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    ~TDBCheckBox() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    TField *Field() const { return link_.Field(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
    QString ValueChecked() const { return valueChecked_; }
    void SetValueChecked(const QString &value);
    QString ValueUnchecked() const { return valueUnchecked_; }
    void SetValueUnchecked(const QString &value);
    TFieldDataLink &DataLink() { return link_; }

    bool CanModify() const override;
    void Click() override;
    void KeyPress(QChar &key) override;
    void DoExit() override;

private:
    TCheckBoxState FieldState() const;
    void DataChange();
    void UpdateData();

    mutable TFieldDataLink link_;
    QString valueChecked_ = QStringLiteral("True");
    QString valueUnchecked_ = QStringLiteral("False");
    int loading_ = 0;
};
