#pragma once

#include "platform/db/DBTypes.h"
#include "platform/db/TField.h"
#include "platform/rtl/Variant.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TDataSource;
class TFilterExpression;

struct TRecordData; // RowStore.h
class TRowStore;

// The dataset model: a client-side list of rows with a cursor, a state, fields, events in
// the original's order, a filter, and a cache of changes.
//
// States: dsInactive (closed), dsBrowse, dsEdit, dsInsert, and dsCalcFields while
// OnCalcFields runs. Moving the cursor while editing posts the row when a field was changed
// and cancels it otherwise. Post with the dataset in browse state raises "Dataset not in edit
// or insert mode".
//
// Events (each one handler, readable, replaceable and callable by code), in this order:
//   Open:   BeforeOpen, AfterOpen, AfterScroll (this last one only when there is a row)
//   Close:  BeforeClose, AfterClose
//   First, Last, Next, Prior, MoveBy, RecNo, Locate (when found), GotoBookmark:
//           BeforeScroll, AfterScroll (Next at the end fires BeforeScroll only, once Eof)
//   Insert, Append: BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll
//           (assignments in OnNewRecord do not count as changes of the row)
//   Edit:   BeforeEdit, AfterEdit (Edit on an empty dataset inserts)
//   Post:   controls write back, BeforePost, required-field check ("Field 'X' must have a
//           value"), the row goes to the store, AfterPost
//   Cancel: BeforeCancel, AfterCancel (no AfterScroll)
//   Delete: BeforeDelete, BeforeScroll, AfterDelete, AfterScroll
// An exception (EAbort too) in a Before… handler stops the operation with nothing changed.
// Data sources see each state change (OnStateChange) and data change, except while controls
// are disabled (DisableControls): then only the dataset's own events fire, and
// EnableControls tells the data sources once at the end.
//
// Cached updates: with CachedUpdates on, posts and deletes only change the store; each row
// remembers its values as read (OldValue) and its UpdateStatus; ApplyUpdates (TQuery) writes
// them, CommitUpdates forgets them, CancelUpdates and RevertRecord undo them.
class TDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TDataSet(QObject *parent = nullptr);
    ~TDataSet() override;

    // --- Fields
    // Declares a persistent field (only while closed). Result columns are matched to
    // declared data fields by name; see TQuery for the order of the fields.
    TField &AddField(const QString &name, TFieldType type, int size = 0);
    TField &AddCalcField(const QString &name, TFieldType type, int size = 0);
    int FieldCount() const { return int(fields_.size()); }
    TField &Fields(int index) const;                // "List index out of bounds (n)" when outside
    TField *FindField(const QString &name) const;   // case-insensitive; null when absent
    TField &FieldByName(const QString &name) const; // raises "Field 'x' not found"
    // Changes whenever the field list does (unique across datasets): what was found in the
    // list by name stays valid while it is the same.
    quint64 FieldListStamp() const { return fieldListStamp_; }

    // --- Opening
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool value);
    void Open();
    void Close();
    TDataSetState State() const { return state_; }
    // Editing or inserting a row (the original's State in dsEditModes).
    bool EmEdicao() const { return state_ == dsEdit || state_ == dsInsert; }
    bool Modified() const { return modified_; }
    virtual bool CanModify() const { return true; }

    // --- Cursor (over the rows the filter lets through)
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const; // 1-based; 0 when empty, -1 while inserting
    void SetRecNo(int value);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int distance); // returns how many rows it moved (negative backwards)
    TBookmark Bookmark() const;
    TBookmark GetBookmark() const { return Bookmark(); }
    bool BookmarkValid(TBookmark bookmark) const;
    void GotoBookmark(TBookmark bookmark); // "Record not found" when the row is gone
    // keyFields "a;b"; keyValues one value, or an array with one element per field.
    bool Locate(const QString &keyFields, const Variant &keyValues, TLocateOptions options = 0);
    // The value(s) of resultFields ("x" or "x;y" → array) in the first matching row, without
    // moving; Null when no row matches.
    Variant Lookup(const QString &keyFields, const Variant &keyValues, const QString &resultFields);

    // --- Editing
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode(); // posts (if changed) or cancels a pending edit
    void UpdateRecord();    // asks the controls to write their text into the fields
    // Sets a field of the current row as if the server had sent it (in browse mode only):
    // nothing becomes pending, no event fires, no control is told. For values the workstation
    // works out from the rows just read, before anything is shown or edited.
    void SetFetchedValue(TField &field, const Variant &value);
    bool AutoCalcFields() const { return autoCalcFields_; }
    void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }

    // --- Filter: comparisons (= <> < > <= >=), and/or/not, "is [not] null", "[not] in (…)",
    // 'strings', numbers, field names in any case; kept across Close/Open. A NULL field equals
    // only NULL (so "alterado <> 'S'" keeps the rows where alterado is NULL).
    QString Filter() const { return filter_; }
    void SetFilter(const QString &filter);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool value);
    // The integer field the rows are read in ascending order of (the statement's ORDER BY).
    // A filter that is only "<that field> = <whole number>" then finds its rows by binary
    // search instead of testing every row; rows out of that order (or with a NULL key) make
    // the dataset test every row as usual. Kept across Close/Open; '' turns it off.
    QString FilterKeyField() const { return filterKeyField_; }
    void SetFilterKeyField(const QString &field);

    // --- Controls (nested counter)
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // --- Cached updates
    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool value);
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;
    virtual void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();
    void RevertRecord();

    // --- Events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeInsert, AfterInsert;
    TDataSetNotifyEvent BeforeEdit, AfterEdit, BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeCancel, AfterCancel, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TFilterRecordEvent OnFilterRecord;

    // --- Rows as a grid shows them: the visible rows plus, while inserting, the new row at
    // its place. DisplayCurrentRow is the row of the cursor (-1 when none).
    int DisplayRowCount() const;
    int DisplayCurrentRow() const;

    // Bytes the row store holds (its arena and its list of rows), kept across Close/Open.
    size_t StoreBytes() const;

    // The data sources attached to this dataset.
    const std::vector<TDataSource *> &DataSources() const { return dataSources_; }

protected:
    // Subclasses fill the store: set the field list and append the rows.
    virtual void InternalOpen() = 0;
    virtual bool TracksUpdates() const { return cachedUpdates_; }

    TField *CreateDynamicField(const QString &name, TFieldType type, int size);
    const std::vector<TField *> &DeclaredFields() const { return declared_; }
    void SetFieldList(const std::vector<TField *> &fields);
    // A new row at the end, every value Null: the caller fills its cells through Store().
    TRecordData *AppendFetchedRecord();
    // Room for the rows about to be read.
    void ReserveRecords(size_t count);
    const std::vector<TRecordData *> &Records() const { return records_; }
    const std::vector<TRecordData *> &DeletedRecords() const { return deleted_; }
    TRowStore &Store() const { return *store_; }
    [[noreturn]] void DatabaseError(const QString &message) const;
    void CheckActive() const;
    void CheckInactive() const;
    void DataEvent(TDataEvent event, TField *field = nullptr, int distance = 0);

private:
    friend class TField;
    friend class TDataSource;
    friend class TDataSetRowScope;

    TRecordData *ActiveRecord() const;
    TRecordData *CurrentRecord() const;
    int ViewCount() const;
    TRecordData *ViewAt(int index) const;
    void BuildView();
    void ClearStore();
    bool PassesFilter(TRecordData *record);
    void EnsureCalc(TRecordData *record);
    void SetState(TDataSetState state);
    void SetFieldValue(TField &field, const Variant &value);
    void BeginInsertAppend(bool append);
    void CheckCanModify() const;
    void CheckRequiredFields();
    void Fire(const TDataSetNotifyEvent &event);
    void PlaceInserted(TRecordData *record);
    void RemoveFromView(TRecordData *record);
    void ResetCursorAfterChange();
    void ApplyFilterChange();
    void FocusFieldControl(TField &field);
    std::vector<int> LocateFields(const QString &keyFields) const;
    int FindRecord(const std::vector<int> &fields, const Variant &keyValues,
                   TLocateOptions options);
    void AttachSource(TDataSource *source);
    void DetachSource(TDataSource *source);

    TDataSetState state_ = dsInactive;
    std::vector<std::unique_ptr<TField>> owned_;
    std::vector<TField *> declared_;
    std::vector<TField *> fields_;
    // FindField's index: each case-folded name to the first field of that name, built on the
    // first look-up after the field list changes.
    mutable QHash<QString, TField *> fieldsByName_;
    mutable bool fieldsByNameValid_ = false;
    quint64 fieldListStamp_ = 0;
    bool hasCalcFields_ = false;
    std::vector<int> calcFields_; // the indexes of the calculated fields

    // Rows and their values live in the store's arena, kept across reopen (RowStore.h).
    std::unique_ptr<TRowStore> store_;
    std::vector<TRecordData *> records_;
    std::vector<TRecordData *> deleted_;
    std::vector<TRecordData *> view_; // the rows the filter lets through (when filtering)
    bool viewFiltered_ = false;
    int cur_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    quint64 nextId_ = 1;

    TRecordData *editBuffer_ = nullptr;
    int insertPos_ = 0;
    bool modified_ = false;
    TRecordData *overrideRecord_ = nullptr; // calc, filter and grid row reads
    bool autoCalcFields_ = true;
    bool cachedUpdates_ = false;

    QString filter_;
    bool filtered_ = false;
    QString filterKeyField_;
    int keyOrder_ = 0; // rows by filterKeyField_: 0 not checked yet, 1 in order, 2 not
    bool KeyRange(size_t &first, size_t &last);
    std::unique_ptr<TFilterExpression> filterExpression_;

    int disableCount_ = 0;
    TDataSetState disableState_ = dsInactive;
    TDataEvent enableEvent_ = deDataSetChange;
    std::vector<TDataSource *> dataSources_;
};

// Lets a grid read the fields of another row without moving the cursor and without any
// event: while the scope lives, the fields show display row `row` (0-based, see
// TDataSet::DisplayRowCount). Handlers that paint cells may read fields meanwhile.
class TDataSetRowScope
{
public:
    TDataSetRowScope(TDataSet &dataSet, int row);
    ~TDataSetRowScope();
    TDataSetRowScope(const TDataSetRowScope &) = delete;
    TDataSetRowScope &operator=(const TDataSetRowScope &) = delete;
    bool Valid() const { return valid_; }

private:
    TDataSet &dataSet_;
    TRecordData *previous_;
    bool valid_ = false;
};

// Values equal in kind and content; NULL equals only NULL.
bool SameFieldValue(const Variant &a, const Variant &b);
