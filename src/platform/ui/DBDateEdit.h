#pragma once

#include "platform/ui/DBEdit.h"

class QAction;
class QCalendarWidget;

// The data-aware date edit: a data-aware edit whose date field is typed as dd/mm/yyyy (the
// field's own edit mask when it has one, "!99/99/0000;1;_" otherwise) and that also offers a
// calendar (the button at its right, F4 or Alt+Down). An impossible date is refused with
// the conversion message and the focus stays; clearing every position clears the field.
class TDBDateEdit : public TDBEdit
{
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget *parent = nullptr);

    // Opens the calendar on the date shown (today when none).
    void DropDown();
    bool DroppedDown() const;
    // Puts a date chosen in the calendar: the dataset goes to edit (when it may) and the date
    // is shown as typed text, written to the field with the rest on exit or post.
    void SelectDate(const QDate &date);

    void KeyDown(int &key, TShiftState shift) override;

protected:
    QString FieldEditMask(const TField &field) const override;

private:
    QAction *button_;
    QCalendarWidget *calendar_ = nullptr;
};
