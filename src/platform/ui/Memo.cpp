/*
 * Lets a QPlainTextEdit be used as a memo whose text has CR LF line ends and whose lines can be
 * edited as a TStrings list. The document holds LF only, so Text and SetText convert on the way
 * out and in. The list keeps no copy of the lines: reads split the document's text, and edits go
 * back through SetText, except an append, which writes straight at the document's end. Both ways
 * of writing raise settingText_ to silence the textChanged handler, then call Change themselves
 * once.
 */
#include "platform/ui/Memo.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

class TCustomMemo::MemoLines : public TStrings
{
public:
    explicit MemoLines(TCustomMemo *memo) : memo_(memo) {}
    // One line per block; an empty last block is the text's closing line break, not a line.
    int Count() const override
    {
        const QTextDocument *d = memo_->document();
        // A block's length counts its separator, so an empty block has length 1. "a\n" has two
        // blocks and counts as one line; an empty document has one block and counts as none.
        return d->lastBlock().length() <= 1 ? d->blockCount() - 1 : d->blockCount();
    }
    // Splits the whole text on each call, so a loop over many lines is costly. An index out of
    // range gives an empty string.
    QString Get(int index) const override { return SplitLines(memo_->toPlainText()).value(index); }
    void Put(int index, const QString &s) override
    {
        QStringList lines = SplitLines(memo_->toPlainText());
        if (index >= 0 && index < lines.size()) {
            lines[index] = s;
            Set(lines);
        }
    }
    void Insert(int index, const QString &s) override
    {
        const int n = Count();
        if (index >= n) {
            // Appended at the end of the document, without writing the whole text again (a
            // report of many lines added one by one): the text becomes the lines joined, as below.
            QString linha = s;
            linha.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            linha.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            // After "a\n" the caret already stands on a fresh line and "b" goes in as it is; after
            // "a" it needs a break first, giving "a\nb".
            const bool quebraNoFim = n > 0 && memo_->document()->lastBlock().length() <= 1;
            if (n > 0 && !quebraNoFim)
                linha.prepend(QLatin1Char('\n'));
            if (linha.isEmpty())
                return;
            memo_->settingText_ = true;
            QTextCursor cursor(memo_->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(linha);
            memo_->settingText_ = false;
            memo_->Change();
            return;
        }
        QStringList lines = SplitLines(memo_->toPlainText());
        lines.insert(qBound(0, index, int(lines.size())), s);
        Set(lines);
    }
    void Delete(int index) override
    {
        QStringList lines = SplitLines(memo_->toPlainText());
        if (index >= 0 && index < lines.size()) {
            lines.removeAt(index);
            Set(lines);
        }
    }
    void Clear() override { Set({}); }

private:
    void Set(const QStringList &lines) { memo_->SetText(lines.join(QStringLiteral("\r\n"))); }
    TCustomMemo *memo_;
};

TCustomMemo::TCustomMemo(QWidget *parent) : TQtControl<QPlainTextEdit>(parent)
{
    setTabChangesFocus(true);
    SetScrollBars(ssNone);
    // Only changes made outside SetText and the list's append, such as typing, get past the flag.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingText_)
            UserEvent([this] { Change(); });
    });
}

TCustomMemo::~TCustomMemo() = default;

TStrings &TCustomMemo::Lines()
{
    if (!lines_)
        lines_ = std::make_unique<MemoLines>(this);
    return *lines_;
}

QString TCustomMemo::Text() const
{
    return toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void TCustomMemo::SetText(const QString &text)
{
    QString plain = text;
    // The pairs go first; otherwise the CR and the LF of one pair would become two line breaks.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Compared in LF form. Setting the same text again runs no Change and keeps the caret and the
    // undo history, which setPlainText would reset.
    if (plain == toPlainText())
        return;
    settingText_ = true;
    setPlainText(plain);
    settingText_ = false;
    Change();
}

bool TCustomMemo::WordWrap() const
{
    return lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TCustomMemo::SetWordWrap(bool wordWrap)
{
    setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::SetScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    const bool h = style == ssHorizontal || style == ssBoth;
    const bool v = style == ssVertical || style == ssBoth;
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

int TCustomMemo::SelStart() const
{
    // Counts a line break as one character, while Text has two: in "a\r\nb" the b is at 3 in Text
    // but at 2 here.
    return textCursor().selectionStart();
}

void TCustomMemo::SetSelStart(int start)
{
    QTextCursor cursor = textCursor();
    // characterCount includes the final block separator, so "abc" counts 4 and its last caret
    // position is 3.
    cursor.setPosition(qBound(0, start, document()->characterCount() - 1));
    setTextCursor(cursor);
    ensureCursorVisible();
}

TMemo::TMemo(QWidget *parent) : TCustomMemo(parent) {}
