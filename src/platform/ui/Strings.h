#pragma once

#include <QString>
#include <QStringList>

// A list of lines held by a control (a memo's Lines, a combo box's or radio group's Items):
// the original's string-list operations, applied to the control at once.
class TStrings
{
public:
    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    virtual QString Get(int index) const = 0;
    virtual void Put(int index, const QString &s) = 0;
    virtual void Insert(int index, const QString &s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    QString operator[](int index) const { return Get(index); }
    QString Strings(int index) const { return Get(index); }
    int Add(const QString &s);
    void AddStrings(const QStringList &lines);
    int IndexOf(const QString &s) const; // without regard to case, as the original
    // Every line followed by CR LF; setting splits at CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString &text);
    QStringList ToStringList() const;
    void Assign(const QStringList &lines);
    void BeginUpdate() {}
    void EndUpdate() {}
};

// The lines of a text split at CR LF, LF or CR (a final line break adds no empty line).
QStringList SplitLines(const QString &text);
