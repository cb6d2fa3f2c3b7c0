/*
 * Ties a masked edit to one field through a field data link. DataChange brings mask, alignment and
 * text from the field; keys ask the link for the edit before the widget handles them, Change marks
 * the link modified, and UpdateData validates and stores the text. On exit the link is told to
 * write first, and the display text returns only when that succeeds. Changes made while loading_
 * is raised don't count as typing.
 */
#include "platform/ui/DBEdit.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/Application.h"

TDBEdit::TDBEdit(QWidget *parent) : TCustomMaskEdit(parent), link_(this)
{
    link_.OnDataChange = {this, [this] { DataChange(); }};
    link_.OnEditingChange = {this, [this] { UpdateReadOnly(); }};
    link_.OnUpdateData = {this, [this] { UpdateData(); }};
    UpdateReadOnly();
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::SetDataSource(TDataSource *source)
{
    link_.SetDataSource(source);
    DataChange();
}

void TDBEdit::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    link_.SetReadOnly(readOnly);
    UpdateReadOnly();
}

QString TDBEdit::FieldEditMask(const TField &field) const
{
    return field.EditMask();
}

void TDBEdit::UpdateReadOnly()
{
    // Typing is possible only while the dataset edits this field; a key that may start the
    // edit asks for it first (KeyPress, KeyDown), before the widget sees the key.
    setReadOnly(readOnly_ || !link_.CanModify() || !link_.Editing());
}

void TDBEdit::DataChange()
{
    ++loading_;
    try {
        TField *field = link_.Field();
        if (field) {
            const QString mask = FieldEditMask(*field);
            // The mask is set before the text, because the comparison and SetText below work with
            // the mask in force.
            if (mask != EditMask())
                SetEditMask(mask);
            SetAlignment(field->Alignment());
            // A maximum already set on the control is kept; only a value of 0 is replaced.
            if (IsTextFieldType(field->DataType()) && field->Size() > 0 && MaxLength() == 0)
                SetMaxLength(field->EditLimit());
            const QString value =
                focused_ && link_.CanModify() ? field->Text() : field->DisplayText();
            if (Text() != value || (IsMasked() && EditText() != Mask().EditTextFor(value)))
                SetText(value); // the same text is left alone: the selection stays for typing
        } else {
            if (!EditMask().isEmpty())
                SetEditMask(QString());
            SetText(QString());
        }
        setModified(false);
    } catch (...) {
        --loading_;
        throw;
    }
    --loading_;
    UpdateReadOnly();
}

void TDBEdit::ValidateEdit()
{
    // A fully blank mask passes, since the base validation could refuse the empty required
    // positions and the field could then not be cleared.
    if (IsMasked() && EditMaskIsBlank(Mask(), EditText()))
        return;
    TCustomMaskEdit::ValidateEdit();
}

void TDBEdit::UpdateData()
{
    TField *field = link_.Field();
    if (!field)
        return;
    try {
        // Validation comes before the edit is requested, so an incomplete text throws without
        // putting the dataset in edit.
        ValidateEdit();
        if (!link_.Editing() && !link_.Edit())
            return;
        SetFieldTextFromEdit(*field, Text(), IsMasked() ? &Mask() : nullptr, EditText());
    } catch (...) {
        // The value stays for the user to mend: the focus comes back here.
        if (CanFocus() && !hasFocus())
            SetFocus();
        selectAll();
        throw;
    }
}

void TDBEdit::Change()
{
    if (!Loading())
        link_.SetModified();
    TCustomMaskEdit::Change();
}

void TDBEdit::KeyDown(int &key, TShiftState shift)
{
    // Calls TControl directly, so a handler can use the key up by setting it to zero before the
    // edit is asked for.
    TControl::KeyDown(key, shift);
    if (key == 0)
        return;
    if (key == VK_ESCAPE) {
        if (link_.Modified() || isModified()) {
            link_.Reset();
            selectAll();
            key = 0;
        }
        return;
    }
    if (key == VK_DELETE || (key == VK_INSERT && (shift & ssShift))) {
        if (!link_.Edit())
            key = 0;
    }
}

void TDBEdit::KeyPress(QChar &key)
{
    TCustomMaskEdit::KeyPress(key);
    if (key.isNull())
        return;
    TField *field = link_.Field();
    if (field && !FieldAcceptsChar(*field, key)) {
        Beep();
        key = QChar();
        return;
    }
    const char16_t c = key.unicode();
    // Only keys that change text ask for the edit: backspace (8), Ctrl+V (22), Ctrl+X (24) and
    // printable characters.
    if (c == 8 || c == 22 || c == 24 || c >= 32) {
        if (!link_.Edit())
            key = QChar();
    }
}

void TDBEdit::DoEnter()
{
    // Set before DataChange, which picks the edit text instead of the display text by this flag.
    focused_ = true;
    DataChange();
    TCustomMaskEdit::DoEnter();
}

void TDBEdit::DoExit()
{
    try {
        link_.UpdateRecord();
    } catch (...) {
        selectAll();
        throw;
    }
    // Reached only when the write succeeded; after an exception focused_ stays set and the typed
    // text stays shown.
    focused_ = false;
    DataChange();
    TControl::DoExit();
}
