/*
 * Gives typed and textual access to one column of a dataset's active record. The field holds only
 * its description; the value stays in the record, so reads fetch it through Raw() and writes pass
 * it to the dataset. The typed setters go through SetValue(), which brings the value to the
 * field's kind first, while Clear() hands over Null directly. The dataset pointer is used without
 * a check, so the dataset must outlive its fields. The description setters only record their
 * setting and return the field for chaining.
 */
#include "platform/db/TField.h"

#include "platform/db/RowStore.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <limits>

namespace {

// One shared Null, built on the first call, so it does not depend on the order in which static
// objects of other source files are initialised.
const Variant &nullValue()
{
    static const Variant v = Variant::Null();
    return v;
}

} // namespace

QString FieldTypeName(TFieldType type)
{
    // With no default label, a compiler can warn when a new kind is added without a name; a value
    // outside the enumeration falls through to the empty string below.
    switch (type) {
    case ftUnknown:
        return QStringLiteral("Unknown");
    case ftString:
        return QStringLiteral("String");
    case ftFixedChar:
        return QStringLiteral("FixedChar");
    case ftMemo:
        return QStringLiteral("Memo");
    case ftSmallint:
        return QStringLiteral("SmallInt");
    case ftInteger:
        return QStringLiteral("Integer");
    case ftLargeint:
        return QStringLiteral("LargeInt");
    case ftFloat:
        return QStringLiteral("Float");
    case ftCurrency:
        return QStringLiteral("Currency");
    case ftBCD:
        return QStringLiteral("BCD");
    case ftBoolean:
        return QStringLiteral("Boolean");
    case ftDate:
        return QStringLiteral("Date");
    case ftTime:
        return QStringLiteral("Time");
    case ftDateTime:
        return QStringLiteral("DateTime");
    case ftBlob:
        return QStringLiteral("Blob");
    }
    return QString();
}

// The date default here is DataNula(), not the DataZero() that AsDateTime() gives for NULL, so the
// two must not be compared with each other.
Variant FieldNullDefault(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftBlob:
        return Variant(QString());
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return Variant(qint64(0));
    case ftFloat:
    case ftCurrency:
        return Variant(0.0);
    case ftBoolean:
        return Variant(false);
    case ftDate:
        return Variant(DataNula().date());
    case ftTime:
        return Variant(QTime(0, 0));
    case ftDateTime:
        return Variant(DataNula());
    case ftBCD:
    case ftUnknown:
        break;
    }
    return Variant();
}

bool IsTextFieldType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftMemo;
}

bool IsIntegerFieldType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftLargeint;
}

// BCD counts as a float kind: Convert() and the text functions handle it as a double.
bool IsFloatFieldType(TFieldType type)
{
    return type == ftFloat || type == ftCurrency || type == ftBCD;
}

// index_ stays -1 until the field is given its place in the dataset; until then Raw() and
// OldValue() answer Null instead of reaching into the record.
TField::TField(TDataSet *dataSet, const QString &fieldName, TFieldType type, int size,
               TFieldKind kind)
    : dataSet_(dataSet), fieldName_(fieldName), dataType_(type), fieldKind_(kind), size_(size)
{
}

// A limit no larger than Size has no effect: EditLimit() then answers Size, and Fit() leaves
// values alone. The comparison is made at each use, so SetSize() may be called before or after
// this.
TField &TField::SetEditLimit(int limit)
{
    editLimit_ = limit;
    return *this;
}

// Cuts text to Size only when the edit limit is the longer of the two. With Size 10 and an edit
// limit of 30, a text of 14 characters keeps its first 10; with no edit limit set, the same text
// comes back whole. A Size of 0 or less means no length to cut to, and Null or non-text values
// pass unchanged.
Variant TField::Fit(const Variant &value) const
{
    if (editLimit_ <= size_ || size_ <= 0 || !IsTextFieldType(dataType_) ||
        value.Type() != VarType::String)
        return value;
    const QString text = value.AsString();
    return text.size() > size_ ? Variant(text.left(size_)) : value;
}

TField &TField::SetSize(int size)
{
    size_ = size;
    return *this;
}

TField &TField::SetDisplayLabel(const QString &label)
{
    displayLabel_ = label;
    return *this;
}

TField &TField::SetDisplayFormat(const QString &format)
{
    displayFormat_ = format;
    return *this;
}

TField &TField::SetEditFormat(const QString &format)
{
    editFormat_ = format;
    return *this;
}

TField &TField::SetEditMask(const QString &mask)
{
    editMask_ = mask;
    return *this;
}

TField &TField::SetRequired(bool value)
{
    required_ = value;
    return *this;
}

TField &TField::SetReadOnly(bool value)
{
    readOnly_ = value;
    return *this;
}

TField &TField::SetVisible(bool value)
{
    visible_ = value;
    return *this;
}

TField &TField::SetDisplayWidth(int width)
{
    displayWidth_ = width;
    return *this;
}

TField &TField::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    return *this;
}

TField &TField::SetTag(int tag)
{
    tag_ = tag;
    return *this;
}

int TField::DisplayWidth() const
{
    // Negative means not set, so an explicit width of 0 is respected.
    if (displayWidth_ >= 0)
        return displayWidth_;
    switch (dataType_) {
    case ftString:
    case ftFixedChar:
        // A text field of Size 40 is 40 wide; one without a size gets 20. Memos are not listed
        // here and take the general 10.
        return size_ > 0 ? size_ : 20;
    case ftSmallint:
        return 6;
    case ftInteger:
        return 11;
    case ftLargeint:
        return 15;
    case ftDateTime:
        return 18;
    case ftBoolean:
        return 5;
    default:
        return 10;
    }
}

// alignment_ is kept as an int so that -1 can mean not set. Numbers then go to the right, and
// everything else, dates and booleans included, to the left.
TAlignment TField::Alignment() const
{
    if (alignment_ >= 0)
        return TAlignment(alignment_);
    return IsIntegerFieldType(dataType_) || IsFloatFieldType(dataType_) ? taRightJustify
                                                                        : taLeftJustify;
}

Variant TField::Raw() const
{
    // This test must come first: while OnValidate runs, the record still holds the old value, and
    // handlers have to see the new one through the ordinary getters.
    if (validating_)
        return *validating_;
    TRecordData *rec = dataSet_->ActiveRecord();
    // No active record, a field without a position and a position beyond the row's width all read
    // as Null, so the getters need no checks of their own.
    if (!rec || index_ < 0 || index_ >= dataSet_->Store().Width())
        return nullValue();
    // A calculated value must be brought up to date before it is read from its slot in the record.
    if (fieldKind_ == fkCalculated)
        dataSet_->EnsureCalc(rec);
    return rec->Value(index_);
}

Variant TField::Value() const
{
    return Raw();
}

bool TField::IsNull() const
{
    const Variant &v = Raw();
    return v.IsNull() || v.IsEmpty();
}

// Goes to the record directly, past validating_, so an OnValidate handler can compare the old
// value with the new one from Value().
Variant TField::OldValue() const
{
    TRecordData *rec = dataSet_->ActiveRecord();
    if (!rec || index_ < 0 || index_ >= dataSet_->Store().Width())
        return Variant::Null();
    return rec->OldValue(index_);
}

// Both ends are included: a small integer takes -32768 to 32767, so 32768 raises. For large
// integers the bounds are those of qint64 itself and the test never fails.
void TField::CheckRange(qint64 value) const
{
    qint64 lo = std::numeric_limits<qint64>::min();
    qint64 hi = std::numeric_limits<qint64>::max();
    if (dataType_ == ftSmallint) {
        lo = -32768;
        hi = 32767;
    } else if (dataType_ == ftInteger) {
        lo = std::numeric_limits<qint32>::min();
        hi = std::numeric_limits<qint32>::max();
    }
    // Shown to the user as it stands, whatever screen catches it (a number typed beyond the
    // column): in the program's Portuguese; the control that refused it keeps the focus.
    if (value < lo || value > hi)
        throw EDatabaseError(QStringLiteral("Valor inválido para o campo."));
}

Variant TField::Convert(const Variant &value) const
{
    // Tested before the kind, so that no conversion turns a missing value into 0, false or an
    // empty text.
    if (value.IsNull() || value.IsEmpty())
        return Variant::Null();
    switch (dataType_) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
        return value.Type() == VarType::String ? value : Variant(value.AsString());
    case ftSmallint:
    case ftInteger:
    case ftLargeint: {
        // Read at 64 bits and checked before it is stored: 3000000000 for an integer field raises
        // instead of wrapping round to a negative number.
        const qint64 v = value.AsLargeInt();
        CheckRange(v);
        return Variant(v);
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return Variant(value.AsFloat());
    case ftBoolean:
        return Variant(value.AsBoolean());
    case ftDate:
        return Variant(value.AsDate());
    case ftTime:
        return Variant(value.AsTime());
    case ftDateTime:
        // Date-times go through NaiveDateTime() even when they already arrive as date-times, which
        // is why SetValue() has no shortcut for them.
        return Variant(NaiveDateTime(value.AsDateTime()));
    case ftBlob:
        return Variant(value.AsBytes());
    case ftUnknown:
        break;
    }
    return value;
}

// Conversion and range check run before the dataset is called, so a value refused here leaves the
// record untouched. Kinds without a case below, Null among them, take the way through Convert().
void TField::SetValue(const Variant &value)
{
    // A value already of the field's kind is stored as it is (Convert would copy it).
    bool same = false;
    switch (value.Type()) {
    case VarType::String:
        same = IsTextFieldType(dataType_);
        break;
    case VarType::Integer:
        same = IsIntegerFieldType(dataType_);
        // The shortcut skips Convert() and with it the range check, so the check is made here;
        // otherwise 40000 would get into a small integer field.
        if (same)
            CheckRange(value.AsLargeInt());
        break;
    case VarType::Double:
        same = IsFloatFieldType(dataType_);
        break;
    case VarType::Boolean:
        same = dataType_ == ftBoolean;
        break;
    case VarType::Date:
        same = dataType_ == ftDate;
        break;
    default:
        break;
    }
    if (same)
        dataSet_->SetFieldValue(*this, value);
    else
        dataSet_->SetFieldValue(*this, Convert(value));
}

void TField::Clear()
{
    dataSet_->SetFieldValue(*this, Variant::Null());
}

QString TField::AsString() const
{
    const Variant &v = Raw();
    if (v.IsNull() || v.IsEmpty())
        return QString();
    switch (dataType_) {
    case ftBoolean:
        return v.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case ftDate:
        return DateToStr(v.AsDate());
    case ftTime:
        return TimeToStr(v.AsTime());
    case ftDateTime:
        return DateTimeToStr(v.AsDateTime());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return FloatToStr(v.AsFloat());
    case ftBlob:
        return QString::fromLatin1(v.AsBytes());
    default:
        return v.AsString();
    }
}

void TField::SetAsString(const QString &value)
{
    // Text kinds keep what was typed, outer spaces included, and an empty string is stored as a
    // string, not as NULL. The remaining kinds except blobs are trimmed below, and blank text
    // clears them.
    switch (dataType_) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
        SetValue(Variant(value));
        return;
    case ftBlob:
        // Latin-1 maps each of the 256 byte values to one character, so the text AsString() gives
        // for a blob turns back into the same bytes.
        SetValue(Variant(value.toLatin1()));
        return;
    default:
        break;
    }
    const QString text = value.trimmed();
    if (text.isEmpty()) {
        Clear();
        return;
    }
    switch (dataType_) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        SetValue(Variant(StrToInt64(text)));
        return;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        SetValue(Variant(StrToFloat(text)));
        return;
    case ftBoolean: {
        const QString t = QStringLiteral("True");
        const QString f = QStringLiteral("False");
        // Any leading part of the word is enough, in either case: "f" or "FAL" is false, "t" is
        // true, "no" raises. An empty text would match "False" as a prefix, but it was already
        // turned into NULL above.
        if (f.startsWith(text, Qt::CaseInsensitive))
            SetValue(Variant(false));
        else if (t.startsWith(text, Qt::CaseInsensitive))
            SetValue(Variant(true));
        else
            throw EDatabaseError(QStringLiteral("'%1' is not a valid boolean value for field '%2'")
                                     .arg(value, DisplayName()));
        return;
    }
    case ftDate:
        SetValue(Variant(StrToDate(text)));
        return;
    case ftTime:
        SetValue(Variant(StrToTime(text)));
        return;
    case ftDateTime:
        SetValue(Variant(StrToDateTime(text)));
        return;
    default:
        SetValue(Variant(value));
        return;
    }
}

int TField::AsInteger() const
{
    const Variant &v = Raw();
    return v.IsNull() || v.IsEmpty() ? 0 : v.AsInteger();
}

// The value still passes SetValue(), so it is checked against the field's own range and converted
// for a field of another kind.
void TField::SetAsInteger(int value)
{
    SetValue(Variant(value));
}

qint64 TField::AsLargeInt() const
{
    const Variant &v = Raw();
    return v.IsNull() || v.IsEmpty() ? 0 : v.AsLargeInt();
}

void TField::SetAsLargeInt(qint64 value)
{
    SetValue(Variant(value));
}

double TField::AsFloat() const
{
    const Variant &v = Raw();
    return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsFloat();
}

void TField::SetAsFloat(double value)
{
    SetValue(Variant(value));
}

bool TField::AsBoolean() const
{
    const Variant &v = Raw();
    return v.IsNull() || v.IsEmpty() ? false : v.AsBoolean();
}

void TField::SetAsBoolean(bool value)
{
    SetValue(Variant(value));
}

QDateTime TField::AsDateTime() const
{
    const Variant &v = Raw();
    // NULL reads as the zero date, which makes it indistinguishable from a stored DataZero(); use
    // IsNull() to tell them apart. AsDate() inherits this.
    if (v.IsNull() || v.IsEmpty())
        return MakeDateTime(DataZero());
    return v.AsDateTime();
}

void TField::SetAsDateTime(const QDateTime &value)
{
    SetValue(Variant(value));
}

void TField::SetAsDate(const QDate &value)
{
    SetValue(Variant(value));
}

QByteArray TField::AsBytes() const
{
    const Variant &v = Raw();
    if (v.IsNull() || v.IsEmpty())
        return QByteArray();
    // Text is handed out as UTF-8, unlike the Latin-1 that SetAsString() uses for blob fields, so
    // "é" from a text field gives two bytes.
    if (v.Type() == VarType::String)
        return v.AsString().toUtf8();
    return v.AsBytes();
}

void TField::SetAsBytes(const QByteArray &value)
{
    SetValue(Variant(value));
}

QString TField::GetText(bool display) const
{
    const Variant &v = Raw();
    if (v.IsNull() || v.IsEmpty())
        return QString();
    // Showing looks at DisplayFormat alone; editing prefers EditFormat and falls back to
    // DisplayFormat. The date kinds below narrow that fallback.
    const QString format = (display || editFormat_.isEmpty()) ? displayFormat_ : editFormat_;
    switch (dataType_) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        if (!format.isEmpty())
            return FormatFloat(format, double(v.AsLargeInt()));
        return IntToStr(v.AsLargeInt());
    case ftFloat:
    case ftBCD:
        if (!format.isEmpty())
            return FormatFloat(format, v.AsFloat());
        return FloatToStr(v.AsFloat());
    case ftCurrency:
        if (!format.isEmpty())
            return FormatFloat(format, v.AsFloat());
        // Without a format, showing adds the currency symbol and thousands grouping, while editing
        // gives the bare number with the set count of decimals, as SetText() passes it on to
        // StrToFloat().
        if (display)
            return DefaultFormatSettings().CurrencyString + QLatin1Char(' ') +
                   FormatFloat(QStringLiteral("#,##0.00"), v.AsFloat());
        return FloatToStrFixed(v.AsFloat(), DefaultFormatSettings().CurrencyDecimals);
    case ftDate:
        // The second condition keeps DisplayFormat out of editing: with DisplayFormat "dd/mm" and
        // no EditFormat, the shown text lacks the year but the edited text is the full DateToStr()
        // date.
        if (!format.isEmpty() && (display || !editFormat_.isEmpty()))
            return FormatDateTime(format, v.AsDateTime());
        return DateToStr(v.AsDate());
    case ftTime:
        if (display && !displayFormat_.isEmpty())
            return FormatDateTime(displayFormat_, v.AsDateTime());
        return TimeToStr(v.AsTime());
    case ftDateTime:
        if (!format.isEmpty() && (display || !editFormat_.isEmpty()))
            return FormatDateTime(format, v.AsDateTime());
        return DateTimeToStr(v.AsDateTime());
    case ftBlob:
        // Showing gives a fixed marker instead of the content; only the editing text carries the
        // bytes.
        return display ? QStringLiteral("(BLOB)") : AsString();
    default:
        return AsString();
    }
}

// The field knows no controls; the dataset passes the request on.
void TField::FocusControl()
{
    dataSet_->FocusFieldControl(*this);
}
