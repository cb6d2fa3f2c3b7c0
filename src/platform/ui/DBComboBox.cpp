/*
 * Ties a combo box to one field through a field data link. DataChange shows the field, by item
 * index or by text; Click and Change first ask for the edit through EditSelf and then mark the
 * link modified, and UpdateData stores the choice. Two counters guard this loop: loading_ marks
 * changes made by DataChange itself, and selfEdit_ stops DataChange while the control is asking
 * for the edit.
 */
#include "platform/ui/DBComboBox.h"

#include "platform/db/TField.h"
#include "platform/ui/Application.h"

#include <QLineEdit>

TDBComboBox::TDBComboBox(QWidget *parent) : TComboBox(parent), link_(this)
{
    link_.OnDataChange = {this, [this] { DataChange(); }};
    link_.OnEditingChange = {this, [this] { UpdateReadOnly(); }};
    link_.OnUpdateData = {this, [this] { UpdateData(); }};
    UpdateReadOnly();
}

TDBComboBox::~TDBComboBox() = default;

void TDBComboBox::SetDataSource(TDataSource *source)
{
    link_.SetDataSource(source);
    DataChange();
}

void TDBComboBox::UpdateReadOnly()
{
    if (QLineEdit *edit = lineEdit())
        edit->setReadOnly(!link_.CanModify() || !link_.Editing());
}

void TDBComboBox::DataChange()
{
    if (selfEdit_ > 0)
        return;
    ++loading_;
    TField *field = link_.Field();
    const QString text = field ? field->Text() : QString();
    // A text that no stored value equals gives index -1, which selects no item.
    if (!values_.isEmpty())
        SetItemIndex(static_cast<int>(values_.indexOf(text)));
    else if (Style() == csDropDownList)
        SetItemIndex(findText(text, Qt::MatchFixedString));
    else
        SetText(text);
    --loading_;
    UpdateReadOnly();
}

void TDBComboBox::Click()
{
    if (loading_ == 0) {
        if (!EditSelf()) {
            DataChange(); // the choice is refused: the field's value again
            return;
        }
        link_.SetModified();
    }
    TComboBox::Click();
}

void TDBComboBox::Change()
{
    if (loading_ == 0) {
        if (!EditSelf()) {
            DataChange();
            return;
        }
        link_.SetModified();
    }
    TComboBox::Change();
}

void TDBComboBox::KeyDown(int &key, TShiftState shift)
{
    TComboBox::KeyDown(key, shift);
    if (key == VK_ESCAPE && link_.Modified()) {
        link_.Reset();
        key = 0;
        return;
    }
    // Runs after the base handler: Delete changes the text without passing through KeyPress, so
    // the edit is asked for here.
    if (key == VK_DELETE && !EditSelf())
        key = 0;
}

void TDBComboBox::KeyPress(QChar &key)
{
    TComboBox::KeyPress(key);
    if (key.isNull())
        return;
    TField *field = link_.Field();
    if (field && !FieldAcceptsChar(*field, key)) {
        Beep();
        key = QChar();
        return;
    }
    const char16_t c = key.unicode();
    // Backspace (8), Ctrl+V (22), Ctrl+X (24) and printable characters change the text, so they
    // need the edit; Ctrl+C (3) passes without it.
    if ((c == 8 || c == 22 || c == 24 || c >= 32) && !EditSelf())
        key = QChar();
}

void TDBComboBox::UpdateData()
{
    TField *field = link_.Field();
    if (!field || (!link_.Editing() && !EditSelf()))
        return;
    if (!values_.isEmpty()) {
        const int index = ItemIndex();
        // With the values "S" and "N", item 1 stores "N"; no selection, or an item beyond the
        // values, stores an empty text.
        field->SetText(index >= 0 && index < values_.size() ? values_.at(index) : QString());
        return;
    }
    field->SetText(Text());
}

void TDBComboBox::SetValues(const QStringList &values)
{
    values_ = values;
    DataChange();
}

void TDBComboBox::DoExit()
{
    link_.UpdateRecord();
    TComboBox::DoExit();
}

bool TDBComboBox::EditSelf()
{
    // The edit shows the row again; what the user just chose must not be replaced by it.
    ++selfEdit_;
    try {
        const bool editing = link_.Edit();
        --selfEdit_;
        return editing;
    } catch (...) {
        // Lowered on failure too, as DataChange would otherwise ignore the field from then on.
        --selfEdit_;
        throw;
    }
}
