#pragma once

#include "platform/ui/FieldDataLink.h"
#include "platform/ui/MaskEdit.h"

class TDataSource;
class TField;

// The data-aware edit: shows one field of the current row of a data source's dataset.
//
// It follows the dataset: another row, a changed value or a reopened dataset shows again;
// while it has the focus it shows the field's edit text (EditFormat), otherwise its display
// text (DisplayFormat). The field's edit mask becomes the control's, and a string field's
// size its maximum length. Typing puts the dataset in edit when the data source's AutoEdit
// allows it (nothing can be typed otherwise, nor into a read-only field or control); a
// character the field's kind cannot hold (a letter in an integer field) is refused. What was
// typed is written into the field when the control is left and before the dataset posts or
// moves; a value the field refuses ("'31/02/2024' is not a valid date") keeps the focus in
// the control, and the post does not happen. Esc gives back the field's value. With an edit
// mask, clearing every position clears the field.
class TDBEdit : public TCustomMaskEdit
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    ~TDBEdit() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source);
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    TField *Field() const { return link_.Field(); }
    // The control's own read-only flag (the field's and the dataset's count too).
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    TFieldDataLink &DataLink() { return link_; }

    void ValidateEdit() override;
    void Change() override;
    void KeyDown(int &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void DoEnter() override;
    void DoExit() override;

protected:
    // The mask the control takes from the field.
    virtual QString FieldEditMask(const TField &field) const;
    virtual void DataChange();
    virtual void UpdateData();
    void UpdateReadOnly();
    bool Loading() const { return loading_ > 0; }

    TFieldDataLink link_;

private:
    bool focused_ = false;
    bool readOnly_ = false;
    int loading_ = 0;
};
