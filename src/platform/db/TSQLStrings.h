#pragma once

#include <QString>
#include <QStringList>

#include "platform/rtl/Event.h"

#include <functional>

// The text of a statement as a list of lines (a query's SQL, an update object's statements).
// Text() gives every line followed by a line break ("\n"); SetText splits at any line break.
class TSQLStrings
{
public:
    QString Text() const;
    void SetText(const QString &text);
    void Add(const QString &line);
    void Insert(int index, const QString &line);
    void Delete(int index);
    void Clear();
    int Count() const { return int(lines_.size()); }
    QString Strings(int index) const { return lines_.value(index); }
    void SetStrings(int index, const QString &line);
    QString operator[](int index) const { return lines_.value(index); }
    const QStringList &Lines() const { return lines_; }
    void Assign(const QStringList &lines);

    // Called after every change (the owner closes and re-reads its parameters).
    TEvent<void()> OnChange;

private:
    void Changed();
    QStringList lines_;
};
