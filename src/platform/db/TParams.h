#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One parameter of a statement. A parameter never assigned holds an unassigned (Empty) value
// and opening the statement then fails with "No value for parameter 'x'"; Clear() or a Null
// value sends SQL NULL. Values are sent as text the server types from the context (like a
// quoted literal); DataType() names the type where the context cannot tell (select :0).
class TParam
{
public:
    explicit TParam(const QString &name = QString());

    QString Name() const { return name_; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType type) { dataType_ = type; }

    const Variant &Value() const { return value_; }
    void SetValue(const Variant &value) { value_ = value; }
    bool IsNull() const { return value_.IsNull() || value_.IsEmpty(); }
    bool Bound() const { return !value_.IsEmpty(); }
    void Clear() { value_ = Variant::Null(); }

    QString AsString() const { return VarToStr(value_); }
    void SetAsString(const QString &v) { value_ = Variant(v); }
    int AsInteger() const;
    void SetAsInteger(int v) { value_ = Variant(v); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v) { value_ = Variant(v); }
    double AsFloat() const;
    void SetAsFloat(double v) { value_ = Variant(v); }
    bool AsBoolean() const;
    void SetAsBoolean(bool v) { value_ = Variant(v); }
    QDate AsDate() const;
    void SetAsDate(const QDate &v) { value_ = Variant(v); }
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &v) { value_ = Variant(v); }
    Variant AsVariant() const { return value_; }
    void SetAsVariant(const Variant &v) { value_ = v; }

private:
    QString name_;
    TFieldType dataType_ = ftUnknown;
    Variant value_;
};

// The parameters of a statement, one per distinct name, in order of first occurrence.
class TParams
{
public:
    int Count() const { return int(items_.size()); }
    TParam &operator[](int index) { return Items(index); }
    const TParam &operator[](int index) const { return Items(index); }
    TParam &Items(int index);
    const TParam &Items(int index) const;

    // Case-insensitive; ParamByName raises EDatabaseError "Parameter 'x' not found".
    TParam *FindParam(const QString &name);
    TParam &ParamByName(const QString &name);

    // Fills the parameters from one argument as the ad-hoc SQL routines do: an array gives
    // element i to parameter i (by position, not by name) and may not hold more elements than
    // there are parameters (EDatabaseError, nothing assigned); an empty array assigns nothing;
    // any other value goes to the first parameter, and is ignored when there is none.
    void SetValues(const Variant &values);

    // Rebuilds the list for new names, keeping the values and types of names that remain.
    void Rebuild(const QStringList &names);

private:
    std::vector<std::unique_ptr<TParam>> items_;
};
