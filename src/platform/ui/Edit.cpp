#include "platform/ui/Edit.h"

#include <QApplication>
#include <QValidator>

namespace {

// No text the program keeps can hold a NUL character (the database refuses it): one typed,
// pasted or dropped into an edit is dropped there, as an edit mask refuses what it does not
// take. Everything else is accepted as it stands.
class TValidadorSemNul : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        for (qsizetype i = input.indexOf(QChar(0)); i >= 0; i = input.indexOf(QChar(0), i)) {
            input.remove(i, 1);
            if (i < pos)
                --pos;
        }
        return Acceptable;
    }
};

// Set when the user types in the edit, spent by the next text the program sets.
constexpr const char *kDigitado = "orvalekDigitado";

} // namespace

TCustomEdit::TCustomEdit(QWidget *parent) : TQtControl<QLineEdit>(parent)
{
    setMaxLength(32767);
    setValidator(new TValidadorSemNul(this));
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!settingText_)
            UserEvent([this] { Change(); });
    });
    connect(this, &QLineEdit::textEdited, this, [this] { setProperty(kDigitado, true); });
}

QString TCustomEdit::Text() const
{
    return text();
}

void TCustomEdit::SetText(const QString &text)
{
    QString value = text;
    if (charCase_ == ecUpperCase)
        value = value.toUpper();
    else if (charCase_ == ecLowerCase)
        value = value.toLower();
    SetWidgetText(value);
}

void TCustomEdit::SetWidgetText(const QString &text)
{
    const QString before = displayText();
    settingText_ = true;
    setText(text);
    // A text set while the user is elsewhere shows from its start (the line edit would show its
    // end); in the edit being typed in the cursor stays at the end, also where the program
    // rewrites what was just typed (a field echoing its value back at each key).
    const bool digitado = property(kDigitado).toBool();
    setProperty(kDigitado, false);
    if (!hasFocus() && !digitado)
        setCursorPosition(0);
    settingText_ = false;
    if (displayText() != before)
        Change();
}

int TCustomEdit::MaxLength() const
{
    return maxLength() >= 32767 ? 0 : maxLength();
}

void TCustomEdit::SetMaxLength(int length)
{
    setMaxLength(length <= 0 ? 32767 : length);
}

void TCustomEdit::SetCharCase(TEditCharCase charCase)
{
    charCase_ = charCase;
    if (charCase != ecNormal)
        SetText(text());
}

void TCustomEdit::SetPasswordChar(QChar ch)
{
    passwordChar_ = ch;
    setEchoMode(ch.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

TAlignment TCustomEdit::Alignment() const
{
    const Qt::Alignment a = alignment();
    if (a & Qt::AlignRight)
        return taRightJustify;
    if (a & Qt::AlignHCenter)
        return taCenter;
    return taLeftJustify;
}

void TCustomEdit::SetAlignment(TAlignment a)
{
    setAlignment((a == taRightJustify ? Qt::AlignRight
                                      : (a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft)) |
                 Qt::AlignVCenter);
}

int TCustomEdit::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TCustomEdit::SetSelStart(int start)
{
    setCursorPosition(start);
}

int TCustomEdit::SelLength() const
{
    return hasSelectedText() ? selectionLength() : 0;
}

void TCustomEdit::SetSelLength(int length)
{
    setSelection(SelStart(), length);
}

void TCustomEdit::KeyPress(QChar &key)
{
    TControl::KeyPress(key);
    if (key.isNull())
        return;
    if (charCase_ == ecUpperCase)
        key = key.toUpper();
    else if (charCase_ == ecLowerCase)
        key = key.toLower();
}

void TCustomEdit::DoEnter()
{
    if (autoSelect_ && !(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
    TControl::DoEnter();
}

TEdit::TEdit(QWidget *parent) : TCustomEdit(parent) {}
