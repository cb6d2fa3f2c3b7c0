/*
 * Adds a date mask and a pop-up calendar to the data-aware edit. The button, F4 or Alt+Down lead
 * to DropDown, and a day picked there goes to SelectDate, which treats it as typed text. The
 * inherited link then writes it to the field like other typing.
 */
#include "platform/ui/DBDateEdit.h"

#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>

namespace {

const QString kDateMask = QStringLiteral("!99/99/0000;1;_");

} // namespace

TDBDateEdit::TDBDateEdit(QWidget *parent) : TDBEdit(parent)
{
    button_ = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    button_->setToolTip(QStringLiteral("Calendário (F4)"));
    connect(button_, &QAction::triggered, this, [this] { SafeCall(this, [this] { DropDown(); }); });
}

QString TDBDateEdit::FieldEditMask(const TField &field) const
{
    const QString own = field.EditMask();
    if (!own.isEmpty())
        return own;
    // Of the fields without a mask, only plain date fields get the date mask; other types stay
    // unmasked.
    return field.DataType() == ftDate ? kDateMask : QString();
}

bool TDBDateEdit::DroppedDown() const
{
    return calendar_ && calendar_->isVisible();
}

void TDBDateEdit::DropDown()
{
    // Built on first use and then kept, so its signals are connected once.
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate &date) {
            calendar_->hide();
            SafeCall(this, [this, date] { SelectDate(date); });
        });
        connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate &date) {
            calendar_->hide();
            SafeCall(this, [this, date] { SelectDate(date); });
        });
    }
    QDate shown;
    if (!TryStrToDate(Text().trimmed(), shown) || !shown.isValid())
        shown = QDate::currentDate();
    calendar_->setSelectedDate(shown);
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus();
}

void TDBDateEdit::SelectDate(const QDate &date)
{
    // The edit is asked for before the text changes, so a refusal leaves the shown value as it
    // was.
    if (!date.isValid() || !link_.Edit())
        return;
    SetText(DateToStr(date));
    setModified(true);
    link_.SetModified();
}

void TDBDateEdit::KeyDown(int &key, TShiftState shift)
{
    if (key == VK_F4 || (key == VK_DOWN && (shift & ssAlt))) {
        // Bypasses TDBEdit for these keys; a handler that sets the key to zero keeps the calendar
        // closed.
        TControl::KeyDown(key, shift);
        if (key != 0) {
            DropDown();
            key = 0;
        }
        return;
    }
    TDBEdit::KeyDown(key, shift);
}
