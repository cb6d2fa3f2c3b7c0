#pragma once

#include "platform/db/TDataSource.h"

#include <QChar>
#include <QString>

#include <functional>

class QWidget;
class TEditMask;

// The link between a data-aware control and one field of a data source's dataset.
//
// The control names the field (FieldName); the link finds it whenever the dataset opens or
// changes its field list, and tells the control through the callbacks:
//   OnDataChange     show the field's value again (another row, the value changed, the field
//                    was found or lost): Modified() is false afterwards;
//   OnEditingChange  the dataset entered or left edit/insert;
//   OnUpdateData     write what the user typed into the field; runs only when the control
//                    said Modified() (SetModified) since its last data change, when the
//                    control is left and before the dataset posts or moves. An exception here
//                    stops the post.
//   OnActiveChange   the dataset opened or closed.
// Edit() puts the dataset in edit when the field can be changed and the data source's
// AutoEdit allows it, and answers whether it is editing. FocusControl(field) from the data
// layer (a required field left empty, a validation naming its field) focuses the control.
class TFieldDataLink : public TDataLink
{
public:
    explicit TFieldDataLink(QWidget *control);

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString &name);
    TField *Field() const { return field_; }

    // The control may change the field: not read-only itself, a field that is neither
    // read-only nor calculated, and a dataset that accepts changes.
    bool CanModify() const;
    bool Edit();
    bool Modified() const { return modified_; }
    void SetModified();
    // Back to the field's value, throwing away what was typed.
    void Reset();

    TEvent<void()> OnDataChange;
    TEvent<void()> OnEditingChange;
    TEvent<void()> OnUpdateData;
    TEvent<void()> OnActiveChange;

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void DataSetChanged() override;
    void RecordChanged(TField *field) override;
    void EditingChanged() override;
    void UpdateData() override;
    bool FocusControl(TField &field) override;

private:
    void UpdateField();

    QWidget *control_;
    QString fieldName_;
    TField *field_ = nullptr;
    bool modified_ = false;
};

// Whether a typed character can be part of the field's text (the original's valid characters):
// integers take digits and signs; float kinds digits, signs, the decimal separator and the
// exponent letter; other kinds anything. Control characters are always let through.
bool FieldAcceptsChar(const TField &field, QChar ch);

// Writes a text typed in a control into the field: with an edit mask, a text whose every
// editable position is blank clears the field (instead of failing on "  /  /    ").
void SetFieldTextFromEdit(TField &field, const QString &text, const TEditMask *mask,
                          const QString &editText);
// True when no editable position of the mask's edit text holds a character.
bool EditMaskIsBlank(const TEditMask &mask, const QString &editText);
