#include "platform/ui/FieldDataLink.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/MaskEdit.h"

#include <QTimer>
#include <QWidget>

TFieldDataLink::TFieldDataLink(QWidget *control) : control_(control) {}

void TFieldDataLink::SetFieldName(const QString &name)
{
    if (name == fieldName_)
        return;
    fieldName_ = name;
    UpdateField();
}

bool TFieldDataLink::CanModify() const
{
    if (ReadOnly() || !field_ || field_->ReadOnly() || field_->Calculated())
        return false;
    TDataSet *ds = DataSet();
    return ds && ds->CanModify();
}

bool TFieldDataLink::Edit()
{
    if (CanModify())
        TDataLink::Edit();
    return Editing();
}

void TFieldDataLink::SetModified()
{
    modified_ = true;
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateField()
{
    TDataSet *ds = DataSet();
    field_ = (Active() && ds && !fieldName_.isEmpty()) ? ds->FindField(fieldName_) : nullptr;
    modified_ = false;
    if (!OnDataChange)
        return;
    if (ds || !control_) {
        OnDataChange();
        return;
    }
    // The dataset or the data source went away, maybe because the form that holds them and the
    // control is being destroyed: the control shows it once the current event is over (never,
    // when it goes away too) instead of touching widgets that may be half gone.
    QTimer::singleShot(0, control_, [this] {
        if (OnDataChange)
            OnDataChange();
    });
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange();
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TFieldDataLink::DataSetChanged()
{
    // The data source may have been given another open dataset: find the field in it.
    if ((field_ && field_->DataSet() != DataSet()) || (!field_ && !fieldName_.isEmpty()))
        UpdateField();
    else
        RecordChanged(nullptr);
}

void TFieldDataLink::RecordChanged(TField *field)
{
    if (field && field != field_)
        return;
    if (OnDataChange)
        OnDataChange();
    modified_ = false;
}

void TFieldDataLink::EditingChanged()
{
    if (OnEditingChange)
        OnEditingChange();
}

void TFieldDataLink::UpdateData()
{
    if (!modified_)
        return;
    if (field_ && OnUpdateData)
        OnUpdateData();
    modified_ = false;
}

bool TFieldDataLink::FocusControl(TField &field)
{
    if (&field != field_ || !control_)
        return false;
    if (!control_->isVisible() || !control_->isEnabled())
        return false;
    control_->setFocus(Qt::OtherFocusReason);
    return true;
}

bool FieldAcceptsChar(const TField &field, QChar ch)
{
    if (ch.unicode() < 32)
        return true;
    const TFieldType type = field.DataType();
    const bool digitOrSign = ch.isDigit() || ch == QLatin1Char('+') || ch == QLatin1Char('-');
    if (IsIntegerFieldType(type))
        return digitOrSign;
    if (IsFloatFieldType(type)) {
        return digitOrSign || ch == DefaultFormatSettings().DecimalSeparator ||
               ch == QLatin1Char('E') || ch == QLatin1Char('e');
    }
    return true;
}

namespace {

bool AllBlank(const TEditMask &mask, const QString &editText)
{
    const QList<TEditMask::Position> &positions = mask.Positions();
    for (int i = 0; i < positions.size(); ++i) {
        if (positions[i].Literal)
            continue;
        const QChar c = i < editText.size() ? editText[i] : mask.Blank();
        if (c != mask.Blank() && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

} // namespace

void SetFieldTextFromEdit(TField &field, const QString &text, const TEditMask *mask,
                          const QString &editText)
{
    if (mask && !mask->IsEmpty() && AllBlank(*mask, editText)) {
        if (!field.IsNull())
            field.Clear();
        return;
    }
    field.SetText(text);
}

bool EditMaskIsBlank(const TEditMask &mask, const QString &editText)
{
    return AllBlank(mask, editText);
}
