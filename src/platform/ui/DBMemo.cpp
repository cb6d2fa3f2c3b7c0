/*
 * Shows a field's text in a memo and writes it back through a field link. DataChange loads the
 * text, typing asks the link for an edit and marks it modified, and UpdateData stores the text
 * when the link asks for it. The memo is read-only to Qt until the dataset is being edited.
 */
#include "platform/ui/DBMemo.h"

#include "platform/db/TField.h"

TDBMemo::TDBMemo(QWidget *parent) : TCustomMemo(parent), link_(this)
{
    link_.OnDataChange = {this, [this] { DataChange(); }};
    link_.OnEditingChange = {this, [this] { UpdateReadOnly(); }};
    link_.OnUpdateData = {this, [this] { UpdateData(); }};
    UpdateReadOnly();
}

TDBMemo::~TDBMemo() = default;

void TDBMemo::SetDataSource(TDataSource *source)
{
    link_.SetDataSource(source);
    DataChange();
}

void TDBMemo::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    link_.SetReadOnly(readOnly);
    UpdateReadOnly();
}

void TDBMemo::UpdateReadOnly()
{
    setReadOnly(readOnly_ || !link_.CanModify() || !link_.Editing());
}

void TDBMemo::DataChange()
{
    // Keeps Change from taking the loaded text for the user's typing.
    ++loading_;
    TField *field = link_.Field();
    const QString text = field ? field->AsString() : QString();
    try {
        SetText(text);
        SetModified(false);
    } catch (...) {
        --loading_;
        throw;
    }
    --loading_;
    UpdateReadOnly();
}

void TDBMemo::UpdateData()
{
    TField *field = link_.Field();
    if (!field)
        return;
    try {
        if (!link_.Editing() && !link_.Edit())
            return;
        field->SetAsString(Text());
    } catch (...) {
        // Focus returns to the memo when the field refuses the text, and the error still reaches
        // the caller.
        if (CanFocus() && !hasFocus())
            SetFocus();
        throw;
    }
}

void TDBMemo::Change()
{
    if (loading_ == 0)
        link_.SetModified();
    TCustomMemo::Change();
}

void TDBMemo::KeyDown(int &key, TShiftState shift)
{
    TCustomMemo::KeyDown(key, shift);
    if (key == 0)
        return;
    // Only a modified memo uses up Esc; otherwise the key passes on.
    if (key == VK_ESCAPE && link_.Modified()) {
        link_.Reset();
        key = 0;
        return;
    }
    if (key == VK_DELETE || (key == VK_INSERT && (shift & ssShift))) {
        if (!link_.Edit())
            key = 0;
    }
}

void TDBMemo::KeyPress(QChar &key)
{
    TCustomMemo::KeyPress(key);
    if (key.isNull())
        return;
    const char16_t c = key.unicode();
    // Other control characters, such as Ctrl+C (3), pass without starting an edit.
    if (c == 8 || c == 9 || c == 10 || c == 13 || c == 22 || c == 24 || c >= 32) {
        if (!link_.Edit())
            key = QChar();
    }
}

void TDBMemo::DoExit()
{
    // Comes first, so if it throws, the inherited exit does not run.
    link_.UpdateRecord();
    TCustomMemo::DoExit();
}
