#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Edit.h"

#include <QList>

// Raised when a masked edit is left with a required position blank.
ORV_DECLARE_EXCEPTION(EDBEditError, EConvertError)

// The original's edit mask, "mask;save-literals;blank":
//   0 digit required, 9 digit optional, # digit or sign optional, L letter required,
//   l letter optional, A letter or digit required, a optional, C any character required,
//   c optional; > upper case from here on, < lower case, <> no conversion; \ makes the next
//   character a literal; ! optional positions left blank come first in Text; _ a literal blank;
//   any other character is a literal.
// The second field "0" keeps the literals out of Text (any other value, or none, keeps them);
// the third is the character shown in blank positions ('_' by default).
// Examples: "00.000\-000;0;_" (postal code), "!99/99/0000;1;_" (date), "(99)9999-9999;0;_".
class TEditMask
{
public:
    struct Position
    {
        bool Literal = false;
        QChar Char; // the literal, or the mask character
        bool Required = false;
    };

    explicit TEditMask(const QString &mask = QString());

    const QString &Mask() const { return mask_; }
    bool IsEmpty() const { return positions_.isEmpty(); }
    bool SaveLiterals() const { return saveLiterals_; }
    QChar Blank() const { return blank_; }
    bool LeadingBlanks() const { return leadingBlanks_; }
    const QList<Position> &Positions() const { return positions_; }

    // The mask in Qt's input-mask syntax.
    QString QtInputMask() const;
    // The edit text for a value, given with or without literals (blanks as spaces or as the
    // blank character).
    QString EditTextFor(const QString &value) const;
    // The value of an edit text: blanks become spaces, literals kept when they are saved.
    QString TextFrom(const QString &editText) const;
    // The first required position left blank, or -1.
    int FirstBlankRequired(const QString &editText) const;
    // Whether a typed character may go into the input position.
    bool Accepts(int position, QChar ch) const;

private:
    QString mask_;
    QList<Position> positions_;
    QList<int> caseAt_; // 1 upper, -1 lower, 0 none, per position
    bool saveLiterals_ = true;
    bool leadingBlanks_ = false;
    QChar blank_ = QLatin1Char('_');
};

// The original's FormatMaskText: the value laid over the mask, with its literals.
QString FormatMaskText(const QString &mask, const QString &value);

// An edit with an edit mask. Typing follows the mask (wrong characters are refused, literals
// skipped); Text is the value (with or without literals, as the mask says), EditText what is
// shown. Leaving the control after a change with a required position blank raises EDBEditError
// "Invalid input value. Use escape key to abandon changes" and keeps the focus; Esc restores
// the text the control had when it was entered. Without a mask it is a plain edit.
class TCustomMaskEdit : public TCustomEdit
{
    Q_OBJECT
public:
    explicit TCustomMaskEdit(QWidget *parent = nullptr);

    QString EditMask() const { return mask_.Mask(); }
    void SetEditMask(const QString &mask);
    bool IsMasked() const { return !mask_.IsEmpty(); }
    const TEditMask &Mask() const { return mask_; }

    QString Text() const override;
    void SetText(const QString &text) override;
    QString EditText() const;
    void SetEditText(const QString &editText);

    // Raises EDBEditError when the text was changed and a required position is blank.
    virtual void ValidateEdit();
    // Back to the text the control had when it was entered.
    void Reset();

    void DoEnter() override;
    void DoExit() override;
    void KeyDown(int &key, TShiftState shift) override;
    // Refuses a character that the next input position does not take.
    void KeyPress(QChar &key) override;

private:
    TEditMask mask_;
    QString resetText_;
};

class TMaskEdit : public TCustomMaskEdit
{
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget *parent = nullptr);
};
