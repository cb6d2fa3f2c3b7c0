/*
 * Stores a statement as lines and reports each change through Changed. SetText, Assign and Clear
 * notify even when the content stays the same, while Delete and SetStrings ignore an index out of
 * range without notifying.
 */
#include "platform/db/TSQLStrings.h"

#include <QRegularExpression>

QString TSQLStrings::Text() const
{
    QString s;
    for (const QString &line : lines_) {
        s += line;
        s += QLatin1Char('\n');
    }
    return s;
}

void TSQLStrings::SetText(const QString &text)
{
    // The two-character break comes first, so that it counts as one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // Drops the empty piece after a final break: "select 1\n" gives one line, and an empty text
    // gives none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines_ = lines;
    Changed();
}

void TSQLStrings::Add(const QString &line)
{
    lines_.append(line);
    Changed();
}

void TSQLStrings::Insert(int index, const QString &line)
{
    // Clamped, so with two lines index 9 appends and -1 inserts at the front.
    lines_.insert(qBound(0, index, int(lines_.size())), line);
    Changed();
}

void TSQLStrings::Delete(int index)
{
    if (index >= 0 && index < lines_.size()) {
        lines_.removeAt(index);
        Changed();
    }
}

void TSQLStrings::Clear()
{
    lines_.clear();
    Changed();
}

void TSQLStrings::SetStrings(int index, const QString &line)
{
    if (index >= 0 && index < lines_.size()) {
        lines_[index] = line;
        Changed();
    }
}

void TSQLStrings::Assign(const QStringList &lines)
{
    lines_ = lines;
    Changed();
}

void TSQLStrings::Changed()
{
    if (OnChange)
        OnChange();
}
