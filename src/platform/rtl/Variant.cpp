/*
 * Holds a value of one kind at a time, chosen by type_, and converts it on request. Constructors
 * set the tag and the one member that goes with it, dates and times sharing dateTime_; the As…
 * methods switch on the tag and either convert or end in CastError. Empty converts to a neutral
 * value such as 0 or an empty string, while Null has no conversion and throws. Text goes through
 * the SysUtils parsers and formatters with their default settings. Equality is built on the same
 * conversions, and ToQVariant and FromQVariant translate to and from Qt's own variant.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void Overflow()
{
    throw EVariantError(QStringLiteral("Variant overflow"));
}

qint64 DoubleToInt64(double v)
{
    if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
        Overflow();
    return Round(v);
}

} // namespace

Variant::Variant() = default;

Variant Variant::Null()
{
    Variant v;
    v.type_ = VarType::Null;
    return v;
}

Variant::Variant(bool value) : type_(VarType::Boolean), bool_(value) {}

Variant::Variant(int value) : type_(VarType::Integer), int_(value) {}

Variant::Variant(long value) : type_(VarType::Integer), int_(value) {}

Variant::Variant(uint value) : type_(VarType::Integer), int_(value) {}

Variant::Variant(qint64 value) : type_(VarType::Integer), int_(value) {}

Variant::Variant(double value) : type_(VarType::Double), double_(value) {}

Variant::Variant(const QString &value) : type_(VarType::String), string_(value) {}

// The bytes are read as UTF-8, unlike the Windows-1252 used between String and Bytes in AsString
// and AsBytes.
Variant::Variant(const char *value) : type_(VarType::String), string_(QString::fromUtf8(value)) {}

// An invalid QDate gives a Null variant, not an Empty one, so a later conversion throws instead of
// yielding day zero. The QTime and QDateTime constructors keep the same rule.
Variant::Variant(const QDate &value) : type_(value.isValid() ? VarType::Date : VarType::Null)
{
    if (value.isValid())
        dateTime_ = MakeDateTime(value);
}

Variant::Variant(const QTime &value) : type_(value.isValid() ? VarType::Time : VarType::Null)
{
    // A time is stored on day zero so that dateTime_ is a complete date and time for all three
    // date kinds, and DateSerial and AsDateTime need no special case.
    if (value.isValid())
        dateTime_ = MakeDateTime(DataZero(), value);
}

Variant::Variant(const QDateTime &value)
    : type_(value.isValid() ? VarType::DateTime : VarType::Null), dateTime_(NaiveDateTime(value))
{
}

Variant::Variant(const QByteArray &value) : type_(VarType::Bytes), bytes_(value) {}

// The list sits behind a shared pointer to const, so its elements cannot be changed through the
// variant once it is built.
Variant::Variant(const QList<Variant> &list)
    : type_(VarType::Array), array_(std::make_shared<const QList<Variant>>(list))
{
}

bool Variant::IsDateKind() const
{
    return type_ == VarType::Date || type_ == VarType::Time || type_ == VarType::DateTime;
}

// Names used in cast error messages. The three date kinds share one name, so a message does not
// tell a Date from a Time.
QString Variant::TypeName(VarType type)
{
    switch (type) {
    case VarType::Empty:
        return QStringLiteral("Empty");
    case VarType::Null:
        return QStringLiteral("Null");
    case VarType::Boolean:
        return QStringLiteral("Boolean");
    case VarType::Integer:
        return QStringLiteral("Int64");
    case VarType::Double:
        return QStringLiteral("Double");
    case VarType::String:
        return QStringLiteral("String");
    case VarType::Date:
    case VarType::Time:
    case VarType::DateTime:
        return QStringLiteral("Date");
    case VarType::Bytes:
        return QStringLiteral("Array Byte");
    case VarType::Array:
        return QStringLiteral("Array Variant");
    }
    return QString();
}

// Throws on every path, which is why the As… methods can end with this call and no return. An
// integer is "Int64" as the source but "Integer" as the target: converting Null gives "Could not
// convert variant of type (Null) into type (Integer)".
void Variant::CastError(VarType target) const
{
    QString targetName = TypeName(target);
    if (target == VarType::Integer)
        targetName = QStringLiteral("Integer");
    throw EVariantTypeCastError(
        QStringLiteral("Could not convert variant of type (%1) into type (%2)")
            .arg(TypeName(type_), targetName));
}

double Variant::DateSerial() const
{
    return DateTimeToFloat(dateTime_);
}

int Variant::ArrayLength() const
{
    if (type_ != VarType::Array)
        throw EVariantError(QStringLiteral("Variant is not an array"));
    return int(array_->size());
}

// Zero-based. The reference points into the shared list, so it must not outlive the last variant
// that holds that list.
const Variant &Variant::operator[](int i) const
{
    if (type_ != VarType::Array)
        throw EVariantError(QStringLiteral("Variant is not an array"));
    if (i < 0 || i >= array_->size())
        throw EVariantError(QStringLiteral("Variant or safe array index out of bounds"));
    return array_->at(i);
}

// Lets callers loop over a single value and an array alike. Any non-array becomes a list of one,
// Null and Empty included, so only an empty array gives an empty list.
QList<Variant> Variant::AsList() const
{
    if (type_ == VarType::Array)
        return *array_;
    return {*this};
}

bool Variant::AsBoolean() const
{
    switch (type_) {
    case VarType::Empty:
        return false;
    case VarType::Boolean:
        return bool_;
    case VarType::Integer:
        return int_ != 0;
    case VarType::Double:
        return double_ != 0;
    // The words are tried first, in any letter case, then a number: " true " and "2" are true, "0"
    // is false. Other text leaves the switch and ends in the cast error.
    case VarType::String: {
        const QString t = Trim(string_);
        if (SameText(t, QStringLiteral("True")))
            return true;
        if (SameText(t, QStringLiteral("False")))
            return false;
        double v;
        if (TryStrToFloat(t, v))
            return v != 0;
        break;
    }
    case VarType::Date:
    case VarType::Time:
    case VarType::DateTime:
        return DateSerial() != 0;
    default:
        break;
    }
    CastError(VarType::Boolean);
}

qint64 Variant::AsLargeInt() const
{
    switch (type_) {
    case VarType::Empty:
        return 0;
    case VarType::Boolean:
        return bool_ ? 1 : 0;
    case VarType::Integer:
        return int_;
    case VarType::Double:
        return DoubleToInt64(double_);
    case VarType::String: {
        qint64 v;
        // The integer parse comes first to keep every digit: 9007199254740993 would become
        // 9007199254740992 through a double. Text with a fraction or exponent fails here and goes
        // on to the float parse and rounding, where a number beyond 64 bits raises the overflow
        // error instead of the conversion error.
        if (TryStrToInt64(Trim(string_), v))
            return v;
        double d;
        if (TryStrToFloat(string_, d))
            return DoubleToInt64(d);
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(string_));
    }
    case VarType::Date:
    case VarType::Time:
    case VarType::DateTime:
        return DoubleToInt64(DateSerial());
    default:
        break;
    }
    CastError(VarType::Integer);
}

// Converts in 64 bits and then narrows with a check, so 2147483648 raises the overflow error
// instead of wrapping to a negative number.
int Variant::AsInteger() const
{
    const qint64 v = AsLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        Overflow();
    return int(v);
}

double Variant::AsFloat() const
{
    switch (type_) {
    case VarType::Empty:
        return 0;
    case VarType::Boolean:
        return bool_ ? 1 : 0;
    case VarType::Integer:
        // Integers beyond 2^53 in magnitude may lose their lowest digits here.
        return double(int_);
    case VarType::Double:
        return double_;
    case VarType::String:
        return StrToFloat(string_);
    case VarType::Date:
    case VarType::Time:
    case VarType::DateTime:
        return DateSerial();
    default:
        break;
    }
    CastError(VarType::Double);
}

// Null, like an array, has no text and throws; VarToStr is the variant of this call that accepts
// Null.
QString Variant::AsString() const
{
    switch (type_) {
    case VarType::Empty:
        return QString();
    case VarType::Boolean:
        return bool_ ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer:
        return IntToStr(int_);
    case VarType::Double:
        return FloatToStr(double_);
    case VarType::String:
        return string_;
    case VarType::Date:
        return DateToStr(dateTime_);
    case VarType::Time:
        return TimeToStr(dateTime_);
    case VarType::DateTime:
        return DateTimeToStr(dateTime_);
    case VarType::Bytes:
        return FromWindows1252(bytes_);
    default:
        break;
    }
    CastError(VarType::String);
}

QDateTime Variant::AsDateTime() const
{
    switch (type_) {
    case VarType::Empty:
        return MakeDateTime(DataZero());
    case VarType::Integer:
        return FloatToDateTime(double(int_));
    case VarType::Double:
        // Checked before the conversion, so NaN, the infinities and magnitudes above the limit end
        // in a cast error and never reach FloatToDateTime.
        if (!std::isfinite(double_) || std::fabs(double_) > 2958466.0)
            CastError(VarType::DateTime);
        return FloatToDateTime(double_);
    case VarType::String: {
        QDateTime v;
        if (!TryStrToDateTime(string_, v))
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(string_));
        return v;
    }
    case VarType::Date:
    case VarType::Time:
    case VarType::DateTime:
        return dateTime_;
    default:
        break;
    }
    CastError(VarType::DateTime);
}

// Text has its own branch only so that the error speaks of a date; it still accepts a date with a
// time and drops the time. Other kinds go through AsDateTime, so Empty and a Time both give day
// zero.
QDate Variant::AsDate() const
{
    if (type_ == VarType::String) {
        QDateTime v;
        if (!TryStrToDateTime(string_, v))
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(string_));
        return v.date();
    }
    return AsDateTime().date();
}

QTime Variant::AsTime() const
{
    if (type_ == VarType::String) {
        QDateTime v;
        if (!TryStrToDateTime(string_, v))
            throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(string_));
        return v.time();
    }
    return AsDateTime().time();
}

QByteArray Variant::AsBytes() const
{
    switch (type_) {
    case VarType::Empty:
        return QByteArray();
    case VarType::Bytes:
        return bytes_;
    case VarType::String:
        return ToWindows1252(string_);
    default:
        break;
    }
    CastError(VarType::Bytes);
}

QVariant Variant::ToQVariant() const
{
    switch (type_) {
    case VarType::Empty:
        return QVariant();
    case VarType::Null:
        // A null pointer value keeps Null apart from Empty, which is an invalid QVariant.
        // FromQVariant relies on this difference to restore the right kind.
        return QVariant::fromValue(nullptr);
    case VarType::Boolean:
        return QVariant(bool_);
    case VarType::Integer:
        return QVariant(qlonglong(int_));
    case VarType::Double:
        return QVariant(double_);
    case VarType::String:
        return QVariant(string_);
    case VarType::Date:
        return QVariant(dateTime_.date());
    case VarType::Time:
        return QVariant(dateTime_.time());
    case VarType::DateTime:
        return QVariant(dateTime_);
    case VarType::Bytes:
        return QVariant(bytes_);
    case VarType::Array: {
        QVariantList list;
        // Elements are converted recursively, so nested arrays become nested lists.
        for (const Variant &v : *array_)
            list.append(v.ToQVariant());
        return list;
    }
    }
    return QVariant();
}

// The kinds are coarser than Qt's: integer types widen to 64 bits, float becomes double and a
// string list becomes an array of strings. Null dates and times turn into Null through the
// constructors.
Variant Variant::FromQVariant(const QVariant &value)
{
    if (!value.isValid())
        return Variant();
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return Null();
    case QMetaType::Bool:
        return Variant(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Variant(qint64(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // Unsigned values above 9223372036854775807 do not fit the signed member, so they are kept
        // as a double, at the cost of exact low digits, instead of turning negative.
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return Variant(double(u));
        return Variant(qint64(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Variant(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
        return Variant(value.toString());
    case QMetaType::QByteArray:
        return Variant(value.toByteArray());
    case QMetaType::QDate:
        return Variant(value.toDate());
    case QMetaType::QTime:
        return Variant(value.toTime());
    case QMetaType::QDateTime:
        return Variant(value.toDateTime());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QList<Variant> list;
        for (const QVariant &item : value.toList())
            list.append(FromQVariant(item));
        return Variant(list);
    }
    default:
        break;
    }
    // Types without a case of their own are kept as text when Qt has a string conversion for them;
    // the rest throw, naming the Qt type.
    if (value.canConvert<QString>())
        return Variant(value.toString());
    throw EVariantTypeCastError(
        QStringLiteral("Could not convert variant of type (%1) into type (Variant)")
            .arg(QString::fromLatin1(value.typeName())));
}

// Compares after converting both sides to a common kind, so equality is not transitive: the
// integer 1 equals both "1" and "01", yet those two strings differ. Do not rely on it for keys or
// grouping.
bool Variant::operator==(const Variant &other) const
{
    // Null equals only Null. This must come before the conversions, which throw for Null.
    if (type_ == VarType::Null || other.type_ == VarType::Null)
        return type_ == other.type_;
    if (type_ == VarType::Empty && other.type_ == VarType::Empty)
        return true;
    try {
        if (type_ == VarType::Array || other.type_ == VarType::Array) {
            // An array never equals a single value, not even an array of one. The type test must
            // stay first, because array_ of a non-array must not be dereferenced.
            if (type_ != other.type_ || array_->size() != other.array_->size())
                return false;
            for (qsizetype i = 0; i < array_->size(); ++i)
                if (!(array_->at(i) == other.array_->at(i)))
                    return false;
            return true;
        }
        if (type_ == VarType::Bytes || other.type_ == VarType::Bytes)
            return AsBytes() == other.AsBytes();
        // The kind that decides how the two compare: dates, then numbers, then booleans, then
        // text (Empty takes the other side's kind).
        auto rank = [](VarType t) {
            switch (t) {
            case VarType::Date:
            case VarType::Time:
            case VarType::DateTime:
                return 4;
            case VarType::Double:
                return 3;
            case VarType::Integer:
                return 2;
            case VarType::Boolean:
                return 1;
            default:
                return 0;
            }
        };
        // The higher rank picks the conversion for both sides. The double 1.5 against "1" has
        // ranks 3 and 0, so both go through AsFloat and differ; the integer 2 against True has
        // ranks 2 and 1, so 2 is compared with 1 and they differ, although both are true as
        // booleans.
        const int r = qMax(rank(type_), rank(other.type_));
        if (r == 0)
            return AsString() == other.AsString();
        if (r == 1)
            return AsBoolean() == other.AsBoolean();
        if (r == 2)
            return AsLargeInt() == other.AsLargeInt();
        if (r == 3)
            return AsFloat() == other.AsFloat();
        return AsDateTime() == other.AsDateTime();
    } catch (const Exception &) {
        return false; // text that is not a number or a date differs from it
    }
}

Variant VarArrayOf(const QList<Variant> &values)
{
    return Variant(values);
}

bool VarIsNull(const Variant &value)
{
    return value.IsNull();
}

bool VarIsEmpty(const Variant &value)
{
    return value.IsEmpty();
}

bool VarIsArray(const Variant &value)
{
    return value.IsArray();
}

bool VarIsNullOrEmpty(const Variant &value)
{
    return value.IsNull() || value.IsEmpty();
}

// Null and Empty become an empty string; other kinds follow AsString, so an array still throws.
QString VarToStr(const Variant &value)
{
    if (value.IsNull() || value.IsEmpty())
        return QString();
    return value.AsString();
}
