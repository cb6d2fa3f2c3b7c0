#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <memory>

enum class VarType {
    Empty,
    Null,
    Boolean,
    Integer,
    Double,
    String,
    Date,
    Time,
    DateTime,
    Bytes,
    Array
};

// A value of the original runtime's variant kind. Unassigned (Empty) and Null are two
// different states: Empty converts to 0, '' or false, Null refuses every typed conversion
// (VarToStr gives ''). Conversions between kinds use the program's fixed pt-BR settings and
// raise EConvertError (text that is not a number or a date) or EVariantTypeCastError (a kind
// that cannot become the other, such as Null to Integer).
class Variant
{
public:
    Variant(); // unassigned (Empty)
    static Variant Null();
    Variant(bool value);
    Variant(int value);
    Variant(long value);
    Variant(uint value);
    Variant(qint64 value);
    Variant(double value);
    Variant(const QString &value);
    Variant(const char *value);
    Variant(const QDate &value);         // an invalid date gives Null
    Variant(const QTime &value);         // an invalid time gives Null
    Variant(const QDateTime &value);     // an invalid date-time gives Null; kept naive (marked UTC)
    Variant(const QByteArray &value);    // bytes (a blob)
    Variant(const QList<Variant> &list); // array indexed 0..n-1

    VarType Type() const { return type_; }
    bool IsNull() const { return type_ == VarType::Null; }
    bool IsEmpty() const { return type_ == VarType::Empty; }
    bool IsArray() const { return type_ == VarType::Array; }
    bool IsNumeric() const { return type_ == VarType::Integer || type_ == VarType::Double; }
    bool IsDateKind() const;

    // Arrays: raise EVariantError when the value is not an array or the index is outside it.
    int ArrayLength() const;
    const Variant &operator[](int i) const;
    QList<Variant> AsList() const; // an array's elements; any other value as a list of one

    bool AsBoolean() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    QString AsString() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;

    // Bridges for widgets and the data layer: Empty <-> invalid QVariant, Null <-> a QVariant
    // holding nullptr, arrays <-> QVariantList.
    QVariant ToQVariant() const;
    static Variant FromQVariant(const QVariant &value);

    // Compares values as the original runtime did: Null equals only Null, Empty equals the
    // empty value of the other kind (0, '', false), numbers compare numerically, text against
    // a number or a date is converted first (an unconvertible text is simply different).
    bool operator==(const Variant &other) const;

    // The kind's name as the original runtime wrote it in messages ("Null", "String" ...).
    static QString TypeName(VarType type);

private:
    [[noreturn]] void CastError(VarType target) const;
    double DateSerial() const;

    VarType type_ = VarType::Empty;
    bool bool_ = false;
    qint64 int_ = 0;
    double double_ = 0;
    QString string_;
    QDateTime dateTime_; // Date, Time (on day zero) and DateTime
    QByteArray bytes_;
    std::shared_ptr<const QList<Variant>> array_;
};

Variant VarArrayOf(const QList<Variant> &values);
bool VarIsNull(const Variant &value);
bool VarIsEmpty(const Variant &value);
bool VarIsArray(const Variant &value);
// Null or Empty: true (the original's VarIsClear-like test used before reading a value).
bool VarIsNullOrEmpty(const Variant &value);
QString VarToStr(const Variant &value); // Null/Empty -> ""
