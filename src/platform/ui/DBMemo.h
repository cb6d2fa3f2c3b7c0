#pragma once

#include "platform/ui/FieldDataLink.h"
#include "platform/ui/Memo.h"

class TDataSource;
class TField;

// The data-aware memo: a long text field of the current row, with the data-aware edit's rules
// (follows the dataset, typing puts it in edit when AutoEdit allows, the text goes back to
// the field on exit and before a post, Esc gives back the field's value). Lines are joined
// with CR LF in the field, as the memo's Text.
class TDBMemo : public TCustomMemo
{
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);
    ~TDBMemo() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    TField *Field() const { return link_.Field(); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    TFieldDataLink &DataLink() { return link_; }

    void Change() override;
    void KeyDown(int &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void DoExit() override;

private:
    void DataChange();
    void UpdateData();
    void UpdateReadOnly();

    TFieldDataLink link_;
    bool readOnly_ = false;
    int loading_ = 0;
};
