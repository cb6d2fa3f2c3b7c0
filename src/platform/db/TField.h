#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"

#include <QString>

class TDataSet;

// A column of a dataset: its description (kind, labels, formats, flags) and typed access to
// the value it has in the dataset's active record.
//
// Values are kept in the field's kind: assigning converts (EConvertError "'x' is not a valid
// integer value" …; an integer beyond the kind's range raises EDatabaseError "Valor inválido
// para o campo.", shown to the user as it stands). Writing needs the dataset in edit or insert
// state ("Dataset not in edit or insert mode"); a read-only data field refuses it ("Field 'X'
// cannot be modified"). OnValidate runs before the value is stored and sees the new value through
// the field; raising there keeps the old value. OnChange runs after it was stored.
//
// Persistent fields are declared in code on the dataset (TDataSet::AddField) and live as long
// as it; fields created from a result's columns live until the dataset closes.
class TField
{
public:
    TField(TDataSet *dataSet, const QString &fieldName, TFieldType type, int size, TFieldKind kind);

    TDataSet *DataSet() const { return dataSet_; }
    QString FieldName() const { return fieldName_; }
    TFieldType DataType() const { return dataType_; }
    TFieldKind FieldKind() const { return fieldKind_; }
    bool Calculated() const { return fieldKind_ == fkCalculated; }
    bool IsBlob() const { return dataType_ == ftMemo || dataType_ == ftBlob; }
    bool Persistent() const { return persistent_; }
    int Index() const { return index_; } // position in the dataset's field list

    // Description. Setters return the field so a declaration can chain them.
    int Size() const { return size_; }
    TField &SetSize(int size);
    // How many characters a control lets the user type into a text field: Size unless set.
    // A longer limit lets OnValidate read the whole typed text (a reader's line longer than
    // the column); the field then keeps only its first Size characters.
    int EditLimit() const { return editLimit_ > size_ ? editLimit_ : size_; }
    TField &SetEditLimit(int limit);
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
    TField &SetDisplayLabel(const QString &label);
    QString DisplayName() const { return DisplayLabel(); }
    QString DisplayFormat() const { return displayFormat_; }
    TField &SetDisplayFormat(const QString &format);
    QString EditFormat() const { return editFormat_; }
    TField &SetEditFormat(const QString &format);
    QString EditMask() const { return editMask_; } // applied by the controls, not here
    TField &SetEditMask(const QString &mask);
    bool Required() const { return required_; }
    TField &SetRequired(bool value);
    bool ReadOnly() const { return readOnly_; }
    TField &SetReadOnly(bool value);
    bool Visible() const { return visible_; }
    TField &SetVisible(bool value);
    int DisplayWidth() const;
    TField &SetDisplayWidth(int width);
    TAlignment Alignment() const;
    TField &SetAlignment(TAlignment alignment);
    int Tag() const { return tag_; }
    TField &SetTag(int tag);
    // Where an opened query's column comes from: "<table oid>.<column number>" as the server
    // reports it, empty for a computed column (an expression, a literal, a function's result).
    QString Origin() const { return origin_; }
    void SetOrigin(const QString &origin) { origin_ = origin; }

    // The value in the active record (Null when the dataset has no record).
    Variant Value() const;
    void SetValue(const Variant &value);
    // In cached updates, the value the row had when it was read (Null for an inserted row).
    Variant OldValue() const;
    bool IsNull() const;
    void Clear(); // sets NULL

    // Typed access. Reading NULL gives '', 0, false, or 30/12/1899 for dates.
    QString AsString() const;
    void SetAsString(const QString &value); // '' clears non-text kinds
    int AsInteger() const;
    void SetAsInteger(int value);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double value) { SetAsFloat(value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value);
    QDate AsDate() const { return AsDateTime().date(); }
    void SetAsDate(const QDate &value);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &value);
    Variant AsVariant() const { return Value(); }
    void SetAsVariant(const Variant &value) { SetValue(value); }

    // Text for editing (EditFormat, else DisplayFormat; dates and times only by EditFormat, as
    // "dd/mm/yy" beside a two-digit-year edit mask) and for showing (DisplayFormat); without a
    // format, the kind's standard text (dd/mm/yyyy dates, "1234,5" numbers).
    // NULL shows ''. SetText is how a control writes what the user typed.
    QString Text() const { return GetText(false); }
    void SetText(const QString &text) { SetAsString(text); }
    QString DisplayText() const { return GetText(true); }

    // Asks the data-aware control showing this field to take the focus.
    void FocusControl();

    TFieldNotifyEvent OnValidate;
    TFieldNotifyEvent OnChange;

    // The value converted to this field's kind (Null stays Null).
    Variant Convert(const Variant &value) const;

private:
    friend class TDataSet;
    QString GetText(bool display) const;
    Variant Raw() const;
    Variant Fit(const Variant &value) const; // what the field keeps of a validated value
    void CheckRange(qint64 value) const;

    TDataSet *dataSet_;
    QString fieldName_;
    TFieldType dataType_;
    TFieldKind fieldKind_;
    int size_;
    int editLimit_ = 0;
    int index_ = -1;
    bool persistent_ = false;
    QString displayLabel_;
    QString displayFormat_;
    QString editFormat_;
    QString editMask_;
    bool required_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    int displayWidth_ = -1;
    int alignment_ = -1;
    int tag_ = 0;
    QString origin_;
    const Variant *validating_ = nullptr; // the new value while OnValidate runs
};

// What a NULL of this kind reads as where the system wants a typed value instead: '' for text
// kinds and blobs, 0 for the integer and float kinds, false, 01/01/1500 (DataNula) for dates
// and date-times, 00:00:00 for times; BCD and unknown kinds give an unassigned value.
Variant FieldNullDefault(TFieldType type);
