#pragma once

#include "platform/ui/Control.h"

#include <QDateTimeEdit>

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateMode { dmComboBox, dmUpDown };
enum TDTDateFormat { dfShort, dfLong };

// The date (with a calendar drop-down) or time picker. Values are naive date-times (carrying
// Qt::UTC, no zone arithmetic). It starts on the current date and time. OnChange runs when the
// user changes the value; setting it by code raises nothing.
class TDateTimePicker : public TQtControl<QDateTimeEdit>
{
    Q_OBJECT
public:
    explicit TDateTimePicker(QWidget *parent = nullptr);

    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind kind);
    TDTDateMode DateMode() const { return dateMode_; }
    void SetDateMode(TDTDateMode mode);
    TDTDateFormat DateFormat() const { return dateFormat_; }
    void SetDateFormat(TDTDateFormat format);
    // A display format of Qt's syntax ("dd/MM/yyyy HH:mm"); empty: the kind's own.
    QString Format() const { return format_; }
    void SetFormat(const QString &format);

    QDate Date() const { return date(); }
    void SetDate(const QDate &date);
    QTime Time() const { return time(); }
    void SetTime(const QTime &time);
    QDateTime DateTime() const;
    void SetDateTime(const QDateTime &value);
    QDate MinDate() const { return minimumDate(); }
    void SetMinDate(const QDate &date) { setMinimumDate(date); }
    QDate MaxDate() const { return maximumDate(); }
    void SetMaxDate(const QDate &date) { setMaximumDate(date); }

    TColor DefaultColor() const override { return clWindow; }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole ForegroundRole() const override { return QPalette::Text; }

private:
    void ApplyFormat();
    TDateTimeKind kind_ = dtkDate;
    TDTDateMode dateMode_ = dmComboBox;
    TDTDateFormat dateFormat_ = dfShort;
    QString format_;
    bool setting_ = false;
};
