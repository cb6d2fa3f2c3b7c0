/*
 * Builds the shared list operations of TStrings on the few virtual calls each control supplies, so
 * Add, Assign and SetText all end in Clear or Insert on the control itself. SplitLines does the
 * cutting for SetText.
 */
#include "platform/ui/Strings.h"

int TStrings::Add(const QString &s)
{
    const int index = Count();
    Insert(index, s);
    return index;
}

void TStrings::AddStrings(const QStringList &lines)
{
    for (const QString &line : lines)
        Add(line);
}

int TStrings::IndexOf(const QString &s) const
{
    for (int i = 0; i < Count(); ++i)
        if (Get(i).compare(s, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TStrings::Text() const
{
    QString text;
    for (int i = 0; i < Count(); ++i)
        text += Get(i) + QStringLiteral("\r\n");
    return text;
}

void TStrings::SetText(const QString &text)
{
    Assign(SplitLines(text));
}

QStringList TStrings::ToStringList() const
{
    QStringList lines;
    for (int i = 0; i < Count(); ++i)
        lines << Get(i);
    return lines;
}

void TStrings::Assign(const QStringList &lines)
{
    Clear();
    AddStrings(lines);
}

QStringList SplitLines(const QString &text)
{
    QString normalized = text;
    // CR LF goes first: with lone CRs replaced before it, "a\r\nb" would become "a\n\nb" and gain
    // an empty line.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normalized.isEmpty())
        return {};
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and an empty tail, which is dropped; "a\n\n" still keeps one
    // empty line.
    if (normalized.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}
