#pragma once

#include <QString>

#include "platform/rtl/Event.h"

#include <functional>

class TDataSet;
class TField;

// Kinds of field values. Every kind keeps one Variant kind in the row store: text kinds a
// string, integer kinds a 64-bit integer, float kinds a double, the date kinds a naive date,
// time or date-time, the blob bytes.
enum TFieldType {
    ftUnknown,
    ftString,    // varchar(n): Size is n
    ftFixedChar, // char(n): trailing blanks are dropped when read
    ftMemo,      // text and varchar without length
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob
};

enum TFieldKind { fkData, fkCalculated };

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

enum TUpdateKind { ukModify, ukInsert, ukDelete };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

// Opaque position of a row; 0 is no bookmark. Stays valid while the row exists in the dataset
// (across inserts, deletes of other rows and filter changes), not across a reopen.
using TBookmark = quint64;

// Notifications a dataset sends to its data sources (and they to their data links).
enum TDataEvent {
    deFieldChange,     // a field of the current record changed (info: the field)
    deRecordChange,    // the whole current record changed (edit began)
    deDataSetChange,   // the rows or the position changed in a way a control must redraw all
    deDataSetScroll,   // the cursor moved by a number of rows (info: distance)
    deLayoutChange,    // the list of fields changed
    deUpdateRecord,    // controls must write their pending text into the fields (before post)
    deUpdateState,     // the dataset's state changed
    deCheckBrowseMode, // the dataset is about to leave the edit or insert state
    deFocusControl     // a field asks the control showing it to take the focus
};

using TDataSetNotifyEvent = TEvent<void(TDataSet &dataSet)>;
using TFilterRecordEvent = TEvent<void(TDataSet &dataSet, bool &accept)>;
using TFieldNotifyEvent = TEvent<void(TField &field)>;

// Names used in messages ("Integer", "String" ...).
QString FieldTypeName(TFieldType type);
bool IsTextFieldType(TFieldType type);    // string, fixed char, memo
bool IsIntegerFieldType(TFieldType type); // small, integer, large
bool IsFloatFieldType(TFieldType type);   // float, currency, BCD
