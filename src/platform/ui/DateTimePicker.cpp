/*
 * Adapts Qt's date-time editor to the program's change event. Kind, date mode, date format and
 * explicit format all feed ApplyFormat, which works out the display afresh. SetDate, SetTime,
 * SetDateTime and ApplyFormat raise setting_ around their Qt calls, and the signal handler stays
 * silent while it is up.
 */
#include "platform/ui/DateTimePicker.h"

#include "platform/rtl/DateUtils.h"

TDateTimePicker::TDateTimePicker(QWidget *parent) : TQtControl<QDateTimeEdit>(parent)
{
    setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    setTimeSpec(Qt::UTC);
    setMinimumDate(QDate(100, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    SetDateTime(Now());
    ApplyFormat();
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!setting_)
            UserEvent([this] { Change(); });
    });
}

void TDateTimePicker::SetKind(TDateTimeKind kind)
{
    kind_ = kind;
    ApplyFormat();
}

void TDateTimePicker::SetDateMode(TDTDateMode mode)
{
    dateMode_ = mode;
    ApplyFormat();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat format)
{
    dateFormat_ = format;
    ApplyFormat();
}

void TDateTimePicker::SetFormat(const QString &format)
{
    format_ = format;
    ApplyFormat();
}

void TDateTimePicker::ApplyFormat()
{
    QString display = format_;
    // An explicit format wins over kind and date format, but the calendar still depends on kind
    // and mode.
    if (display.isEmpty()) {
        if (kind_ == dtkTime)
            display = QStringLiteral("HH:mm:ss");
        else
            display = dateFormat_ == dfLong ? QStringLiteral("dddd, d 'de' MMMM 'de' yyyy")
                                            : QStringLiteral("dd/MM/yyyy");
    }
    setting_ = true;
    setDisplayFormat(display);
    setCalendarPopup(kind_ == dtkDate && dateMode_ == dmComboBox);
    setting_ = false;
}

void TDateTimePicker::SetDate(const QDate &value)
{
    setting_ = true;
    setDate(value);
    setting_ = false;
}

void TDateTimePicker::SetTime(const QTime &value)
{
    setting_ = true;
    setTime(value);
    setting_ = false;
}

QDateTime TDateTimePicker::DateTime() const
{
    return MakeDateTime(date(), time());
}

void TDateTimePicker::SetDateTime(const QDateTime &value)
{
    setting_ = true;
    // Only the date and time parts are taken, so 10:00 in local time stays 10:00 instead of being
    // converted.
    setDateTime(MakeDateTime(value.date(), value.time()));
    setting_ = false;
}
