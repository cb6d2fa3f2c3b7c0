/*
 * Parses an edit mask into a list of positions, and uses that list to restrict and convert what is
 * typed in a masked edit. Two forms of text pass through: the edit text, with one character per
 * position and the blank character where nothing is typed, and the value, with blanks as spaces
 * and literals kept or left out. EditTextFor turns a value into edit text and TextFrom goes back.
 * The edit control gives Qt an equivalent input mask, filters keys against the positions, and
 * checks required positions on exit.
 */
#include "platform/ui/MaskEdit.h"

namespace {

// Characters with a meaning in a Qt input mask; a literal among them needs a backslash. A plain N,
// for instance, is a literal in the edit mask but an input position in Qt's.
const QString kQtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");

// The digits swap meaning: 0 is a required digit in the edit mask and an optional one in Qt, and 9
// the reverse.
QChar QtMaskChar(QChar c)
{
    switch (c.unicode()) {
    case '0':
        return QLatin1Char('9');
    case '9':
        return QLatin1Char('0');
    case '#':
        return QLatin1Char('#');
    case 'L':
        return QLatin1Char('A');
    case 'l':
        return QLatin1Char('a');
    case 'A':
        return QLatin1Char('N');
    case 'a':
        return QLatin1Char('n');
    case 'C':
        return QLatin1Char('X');
    case 'c':
        return QLatin1Char('x');
    default:
        return c;
    }
}

bool IsInputChar(QChar c)
{
    return QStringLiteral("09#LlAaCc").contains(c);
}

bool IsRequired(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('L') || c == QLatin1Char('A') ||
           c == QLatin1Char('C');
}

} // namespace

TEditMask::TEditMask(const QString &mask) : mask_(mask)
{
    if (mask.isEmpty())
        return;
    // Fields: the mask up to the first unescaped ';', then the save flag and the blank.
    QString maskPart;
    QStringList fields;
    int i = 0;
    for (; i < mask.size(); ++i) {
        // The backslash is kept with its character, so an escaped ';' does not end the mask and
        // the second pass still sees a literal.
        if (mask[i] == QLatin1Char('\\') && i + 1 < mask.size()) {
            maskPart += mask[i];
            maskPart += mask[++i];
            continue;
        }
        if (mask[i] == QLatin1Char(';'))
            break;
        maskPart += mask[i];
    }
    // For "00/00;0;_" the mask is "00/00" and the fields are "0" and "_": literals are not saved
    // and the blank is '_'.
    if (i < mask.size())
        fields = mask.mid(i + 1).split(QLatin1Char(';'));
    // Only "0" turns saving off; an empty field counts as on.
    if (!fields.isEmpty())
        saveLiterals_ = fields[0].trimmed() != QLatin1String("0");
    if (fields.size() > 1 && !fields[1].isEmpty())
        blank_ = fields[1].front();

    // 1 is upper case, -1 lower case and 0 as typed. The mode holds for the positions that follow,
    // until the next mark.
    int caseMode = 0;
    for (int k = 0; k < maskPart.size(); ++k) {
        const QChar c = maskPart[k];
        Position position;
        if (c == QLatin1Char('\\') && k + 1 < maskPart.size()) {
            position.Literal = true;
            position.Char = maskPart[++k];
        } else if (c == QLatin1Char('!')) {
            // Marks such as this take up no position, so indexes in positions_ match columns of
            // the edit text and not of the mask.
            leadingBlanks_ = true;
            continue;
        } else if (c == QLatin1Char('>')) {
            // Either pair, "><" or "<>", ends the case conversion.
            if (k + 1 < maskPart.size() && maskPart[k + 1] == QLatin1Char('<')) {
                ++k;
                caseMode = 0;
            } else {
                caseMode = 1;
            }
            continue;
        } else if (c == QLatin1Char('<')) {
            if (k + 1 < maskPart.size() && maskPart[k + 1] == QLatin1Char('>')) {
                ++k;
                caseMode = 0;
            } else {
                caseMode = -1;
            }
            continue;
        } else if (IsInputChar(c)) {
            position.Char = c;
            position.Required = IsRequired(c);
        } else {
            position.Literal = true;
            // An unescaped underscore stands for a space; an escaped one stays an underscore.
            position.Char = c == QLatin1Char('_') ? QLatin1Char(' ') : c;
        }
        // The two lists grow together: caseAt_[i] belongs to positions_[i].
        positions_ << position;
        caseAt_ << caseMode;
    }
}

QString TEditMask::QtInputMask() const
{
    // An empty input mask makes QLineEdit work unmasked.
    if (positions_.isEmpty())
        return QString();
    QString qt;
    int caseMode = 0;
    for (int i = 0; i < positions_.size(); ++i) {
        const Position &p = positions_[i];
        // A case mark is written only where an input position needs another mode, so ">LL-00;1;_"
        // becomes ">AA-99;_". In Qt's mask '!' ends case conversion, whereas in the edit mask it
        // asks for leading blanks.
        if (!p.Literal && caseAt_[i] != caseMode) {
            caseMode = caseAt_[i];
            qt += caseMode > 0 ? QLatin1Char('>')
                               : (caseMode < 0 ? QLatin1Char('<') : QLatin1Char('!'));
        }
        if (p.Literal) {
            if (kQtSpecial.contains(p.Char))
                qt += QLatin1Char('\\');
            qt += p.Char;
        } else {
            qt += QtMaskChar(p.Char);
        }
    }
    qt += QLatin1Char(';');
    qt += blank_;
    return qt;
}

bool TEditMask::Accepts(int position, QChar ch) const
{
    if (position < 0 || position >= positions_.size() || ch.isNull())
        return false;
    const Position &p = positions_[position];
    if (p.Literal)
        return ch == p.Char;
    // QChar's tests also accept letters and digits of other scripts, so these classes are limited
    // to ASCII: 'ç' is refused at L but accepted at C.
    const bool ascii = ch.unicode() < 128;
    switch (p.Char.unicode()) {
    case '0':
    case '9':
        return ascii && ch.isDigit();
    case '#':
        return (ascii && ch.isDigit()) || ch == QLatin1Char('+') || ch == QLatin1Char('-');
    case 'L':
    case 'l':
        return ascii && ch.isLetter();
    case 'A':
    case 'a':
        return ascii && ch.isLetterOrNumber();
    default:
        // Only C and c get here: they take any character, but a space only where input is
        // optional.
        return ch != QLatin1Char(' ') || !p.Required;
    }
}

QString TEditMask::EditTextFor(const QString &value) const
{
    QString result;
    int j = 0;
    for (const Position &p : positions_) {
        if (p.Literal) {
            result += p.Char;
            // The literal is skipped in the value only if it is there, so with "00/00" both "1234"
            // and "12/34" give "12/34". A short value is filled up: "12" gives "12/__" when the
            // blank is '_'.
            if (j < value.size() && value[j] == p.Char)
                ++j;
            continue;
        }
        if (j < value.size()) {
            const QChar c = value[j++];
            result += (c == QLatin1Char(' ') || c == blank_) ? blank_ : c;
        } else {
            result += blank_;
        }
    }
    return result;
}

QString TEditMask::TextFrom(const QString &editText) const
{
    QString result;
    QString run; // the input positions since the last literal
    // Moves the blanks of one group to its front when the mask has '!': "1__" becomes two spaces
    // and then 1. Working group by group keeps characters from crossing a literal.
    auto flushRun = [&] {
        if (leadingBlanks_) {
            const int blanks = int(run.count(QLatin1Char(' ')));
            run.remove(QLatin1Char(' '));
            run.prepend(QString(blanks, QLatin1Char(' ')));
        }
        result += run;
        run.clear();
    };
    for (int i = 0; i < positions_.size(); ++i) {
        const Position &p = positions_[i];
        if (p.Literal) {
            flushRun();
            if (saveLiterals_)
                result += p.Char;
            continue;
        }
        const QChar c = i < editText.size() ? editText[i] : blank_;
        // Blanks become spaces and are not removed, so an untouched "00/00" with saved literals
        // yields two spaces, a slash and two spaces, not an empty string.
        run += (c == blank_) ? QLatin1Char(' ') : c;
    }
    flushRun();
    return result;
}

// Returns the index of the first required position still unfilled, or -1. With "00/00", "12/_4"
// gives 3; missing characters at the end count as blanks.
int TEditMask::FirstBlankRequired(const QString &editText) const
{
    for (int i = 0; i < positions_.size(); ++i) {
        const Position &p = positions_[i];
        if (p.Literal || !p.Required)
            continue;
        const QChar c = i < editText.size() ? editText[i] : blank_;
        if (c == blank_ || c == QLatin1Char(' '))
            return i;
    }
    return -1;
}

QString FormatMaskText(const QString &mask, const QString &value)
{
    const TEditMask editMask(mask);
    // Without a mask there are no positions, and EditTextFor would return an empty string.
    if (editMask.IsEmpty())
        return value;
    QString text = editMask.EditTextFor(value);
    // Blanks shown as blanks; literals always present.
    if (editMask.Blank() != QLatin1Char(' '))
        text.replace(editMask.Blank(), QLatin1Char(' '));
    return text;
}

// ---------------------------------------------------------------------------------------------

TCustomMaskEdit::TCustomMaskEdit(QWidget *parent) : TCustomEdit(parent) {}

void TCustomMaskEdit::SetEditMask(const QString &mask)
{
    // The value must be read while the old mask is still in place, because Text interprets the
    // display by mask_. It is then laid out again under the new mask.
    const QString value = Text();
    mask_ = TEditMask(mask);
    setInputMask(mask_.QtInputMask());
    SetText(value);
}

QString TCustomMaskEdit::EditText() const
{
    // Under an input mask, text() leaves out the blanks and would shift the columns; displayText()
    // keeps one character per position.
    return IsMasked() ? displayText() : text();
}

void TCustomMaskEdit::SetEditText(const QString &editText)
{
    SetWidgetText(editText);
}

QString TCustomMaskEdit::Text() const
{
    return IsMasked() ? mask_.TextFrom(displayText()) : text();
}

void TCustomMaskEdit::SetText(const QString &text)
{
    if (!IsMasked()) {
        TCustomEdit::SetText(text);
        return;
    }
    SetWidgetText(mask_.EditTextFor(text));
}

void TCustomMaskEdit::ValidateEdit()
{
    // A field the user has not changed may be left incomplete. The check covers only missing
    // required characters, not whether the value makes sense.
    if (!IsMasked() || !isModified())
        return;
    const int position = mask_.FirstBlankRequired(displayText());
    if (position < 0)
        return;
    setCursorPosition(position);
    throw EDBEditError(QStringLiteral("Invalid input value. Use escape key to abandon changes"));
}

void TCustomMaskEdit::Reset()
{
    SetWidgetText(resetText_);
    // Clears the flag so that ValidateEdit lets the restored text pass and a further Escape is no
    // longer taken by KeyDown.
    setModified(false);
}

void TCustomMaskEdit::DoEnter()
{
    // Saved in edit-text form, blanks included, so that Reset can put it back without conversion.
    resetText_ = EditText();
    TCustomEdit::DoEnter();
}

void TCustomMaskEdit::DoExit()
{
    // Runs first: when it throws, the base class's exit step does not take place.
    ValidateEdit();
    TCustomEdit::DoExit();
}

void TCustomMaskEdit::KeyDown(int &key, TShiftState shift)
{
    // The base class goes first and may change key, which is passed by reference; the test below
    // sees the result.
    TCustomEdit::KeyDown(key, shift);
    if (key == VK_ESCAPE && IsMasked() && isModified()) {
        Reset();
        // Drops the Escape that has just undone the edit.
        key = 0;
    }
}

void TCustomMaskEdit::KeyPress(QChar &key)
{
    TCustomEdit::KeyPress(key);
    // Control characters such as Backspace are editing keys and are not checked against the mask.
    if (!IsMasked() || key.isNull() || key.unicode() < 32)
        return;
    // The character goes into the first input position from the cursor on; typing a literal
    // jumps past it. Anything else is refused, as the original did.
    const QList<TEditMask::Position> &positions = mask_.Positions();
    // Typing replaces a selection, so the character lands at its start and not at the cursor.
    int position = hasSelectedText() ? selectionStart() : cursorPosition();
    for (; position < positions.size(); ++position) {
        if (positions[position].Literal) {
            if (positions[position].Char == key)
                return;
            // Other literals are stepped over: with "00/00" and the cursor before the slash, 3 is
            // tested against the position after it.
            continue;
        }
        if (mask_.Accepts(position, key))
            return;
        break;
    }
    // Position now stands at the input position that refused the key, and a later literal may
    // still match: '/' typed after one digit of "00/00" is let through to jump ahead. At the end
    // of the mask the loop does not run and the key is refused.
    for (int later = position; later < positions.size(); ++later)
        if (positions[later].Literal && positions[later].Char == key)
            return;
    key = QChar();
}

TMaskEdit::TMaskEdit(QWidget *parent) : TCustomMaskEdit(parent) {}
