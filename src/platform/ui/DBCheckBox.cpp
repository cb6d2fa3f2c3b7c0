/*
 * Ties a check box to one field through a field data link. Changes of the field arrive in
 * DataChange, which shows the state FieldState works out; a click marks the link modified, and
 * UpdateData writes the state back when the link asks for it. The loading_ counter keeps the two
 * directions apart.
 */
#include "platform/ui/DBCheckBox.h"

#include "platform/db/TField.h"

namespace {

bool ValueMatch(const QString &list, const QString &text)
{
    // The entries are not trimmed: "S; s" has the entries "S" and " s", and a field text of "s"
    // matches the first only because case is ignored.
    const QStringList values = list.split(QLatin1Char(';'));
    for (const QString &v : values) {
        if (v.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString FirstValue(const QString &list)
{
    return list.section(QLatin1Char(';'), 0, 0);
}

} // namespace

TDBCheckBox::TDBCheckBox(QWidget *parent) : TCheckBox(parent), link_(this)
{
    link_.OnDataChange = {this, [this] { DataChange(); }};
    link_.OnUpdateData = {this, [this] { UpdateData(); }};
}

TDBCheckBox::~TDBCheckBox() = default;

void TDBCheckBox::SetDataSource(TDataSource *source)
{
    link_.SetDataSource(source);
    DataChange();
}

void TDBCheckBox::SetValueChecked(const QString &value)
{
    valueChecked_ = value;
    DataChange();
}

void TDBCheckBox::SetValueUnchecked(const QString &value)
{
    valueUnchecked_ = value;
    DataChange();
}

TCheckBoxState TDBCheckBox::FieldState() const
{
    TField *field = link_.Field();
    if (!field)
        return cbUnchecked;
    const TCheckBoxState unknown = AllowGrayed() ? cbGrayed : cbUnchecked;
    if (field->IsNull())
        return unknown;
    if (field->DataType() == ftBoolean)
        return field->AsBoolean() ? cbChecked : cbUnchecked;
    const QString text = field->Text();
    // The checked list is asked first, so a text found in both lists shows as checked.
    if (ValueMatch(valueChecked_, text))
        return cbChecked;
    if (ValueMatch(valueUnchecked_, text))
        return cbUnchecked;
    return unknown;
}

void TDBCheckBox::DataChange()
{
    ++loading_;
    try {
        SetState(FieldState());
    } catch (...) {
        // Lowered on failure too; a counter left raised would keep Click from marking later clicks
        // as modified.
        --loading_;
        throw;
    }
    --loading_;
}

bool TDBCheckBox::CanModify() const
{
    return link_.Edit();
}

void TDBCheckBox::Click()
{
    if (loading_ == 0)
        link_.SetModified();
    TCheckBox::Click();
}

void TDBCheckBox::KeyPress(QChar &key)
{
    TCheckBox::KeyPress(key);
    if (key == QChar(27) && link_.Modified()) {
        link_.Reset();
        key = QChar();
    }
}

void TDBCheckBox::UpdateData()
{
    TField *field = link_.Field();
    if (!field || (!link_.Editing() && !link_.Edit()))
        return;
    // The grayed state has no text of its own, so it is stored as NULL for Boolean and other
    // fields alike.
    if (State() == cbGrayed)
        field->Clear();
    else if (field->DataType() == ftBoolean)
        field->SetAsBoolean(Checked());
    else
        field->SetText(FirstValue(Checked() ? valueChecked_ : valueUnchecked_));
}

void TDBCheckBox::DoExit()
{
    link_.UpdateRecord();
    TCheckBox::DoExit();
}
