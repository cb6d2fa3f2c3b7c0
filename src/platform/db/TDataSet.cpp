/*
 * Keeps rows in memory behind one cursor, with filtering, searching, editing, calculated fields
 * and a record of unsaved changes, and tells the attached data sources what changed. records_
 * lists the rows in store order; while a filter applies, the cursor walks view_ instead, and
 * ViewCount and ViewAt hide which of the two is in use. Edits go to a separate buffer record that
 * Post moves into the row. ActiveRecord decides which record a field write reaches, and
 * overrideRecord_ comes first there, so handlers and row scopes can look at another row without
 * moving the cursor. Calls that move the cursor start with CheckBrowseMode, which ends a pending
 * edit.
 */
#include "platform/db/TDataSet.h"

#include "platform/db/FilterExpression.h"
#include "platform/db/RowStore.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

namespace {

// Null and Empty both count as "no value" in comparisons, key searches and required-field checks.
bool isNullish(const Variant &v)
{
    return v.IsNull() || v.IsEmpty();
}

} // namespace

// Decides whether Post sees a field as changed and whether FindRecord matches a non-text key. Two
// missing values are equal, and a missing one never equals a present one, so 0 or an empty string
// differs from Null. Values of one type compare through that type's accessor; mixed types are left
// to Variant's own operator.
bool SameFieldValue(const Variant &a, const Variant &b)
{
    if (isNullish(a) || isNullish(b))
        return isNullish(a) == isNullish(b);
    if (a.Type() != b.Type())
        return a == b;
    switch (a.Type()) {
    case VarType::String:
        return a.AsString() == b.AsString();
    case VarType::Integer:
        return a.AsLargeInt() == b.AsLargeInt();
    case VarType::Double:
        return a.AsFloat() == b.AsFloat();
    case VarType::Boolean:
        return a.AsBoolean() == b.AsBoolean();
    case VarType::Date:
        return a.AsDate() == b.AsDate();
    case VarType::Time:
        return a.AsTime() == b.AsTime();
    case VarType::DateTime:
        return a.AsDateTime() == b.AsDateTime();
    case VarType::Bytes:
        return a.AsBytes() == b.AsBytes();
    default:
        return a == b;
    }
}

TDataSet::TDataSet(QObject *parent) : QObject(parent), store_(std::make_unique<TRowStore>()) {}

TDataSet::~TDataSet()
{
    // No events while destroyed; the sources just see the dataset go away.
    const std::vector<TDataSource *> sources = dataSources_;
    // Emptied before the sources are told, so a DetachSource made in answer to DataSetDestroyed
    // changes nothing that the loop walks.
    dataSources_.clear();
    for (TDataSource *s : sources)
        s->DataSetDestroyed();
    ClearStore();
}

// ---------------------------------------------------------------- fields

TField &TDataSet::AddField(const QString &name, TFieldType type, int size)
{
    // The field list fixes how many cells a record has, so it may only grow while no rows are
    // loaded.
    CheckInactive();
    auto f = std::make_unique<TField>(this, name, type, size, fkData);
    // Persistent fields survive Close and a failed Open; both destroy the others.
    f->persistent_ = true;
    TField *p = f.get();
    owned_.push_back(std::move(f));
    declared_.push_back(p);
    SetFieldList(declared_);
    return *p;
}

// Follows the same path as AddField, but the fkCalculated kind makes SetFieldList put the index in
// calcFields_, so that EnsureCalc clears and refills its cell.
TField &TDataSet::AddCalcField(const QString &name, TFieldType type, int size)
{
    CheckInactive();
    auto f = std::make_unique<TField>(this, name, type, size, fkCalculated);
    f->persistent_ = true;
    TField *p = f.get();
    owned_.push_back(std::move(f));
    declared_.push_back(p);
    SetFieldList(declared_);
    return *p;
}

// The field is owned here but is in neither declared_ nor fields_: it has no valid index until the
// caller passes it to SetFieldList. Close destroys it, so a pointer to it must not be kept past
// that.
TField *TDataSet::CreateDynamicField(const QString &name, TFieldType type, int size)
{
    auto f = std::make_unique<TField>(this, name, type, size, fkData);
    TField *p = f.get();
    owned_.push_back(std::move(f));
    return p;
}

// A field's position in this list is also the index of its cell in every record's values, so the
// store's width, the indexes and calcFields_ are renewed together.
void TDataSet::SetFieldList(const std::vector<TField *> &fields)
{
    // One counter serves all datasets, so no two lists share a stamp, even across datasets or
    // threads; an unchanged stamp means an unchanged list.
    static std::atomic<quint64> listas{0};
    fields_ = fields;
    fieldsByNameValid_ = false;
    fieldListStamp_ = ++listas;
    store_->SetWidth(int(fields_.size()));
    calcFields_.clear();
    for (size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->index_ = int(i);
        if (fields_[i]->Calculated())
            calcFields_.push_back(int(i));
    }
    hasCalcFields_ = !calcFields_.empty();
}

TField &TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        DatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *fields_[size_t(index)];
}

namespace {

// The key a name is found by ignoring case (as QString::compare's Qt::CaseInsensitive folds it);
// a name already in lower-case ASCII is its own key, without a copy.
QString ChaveNomeCampo(const QString &name)
{
    // One upper-case or non-ASCII character is enough to fold the whole name: "EstProCod" gives
    // "estprocod", while "estprocod" comes back as it is.
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= 'A' && u <= 'Z'))
            return name.toCaseFolded();
    }
    return name;
}

// A filter "<name> = <integer of 1 to 18 digits>", blanks around its parts: the name and the
// value (a frame filters its rows by key once per document).
bool FiltroIgualdade(const QString &filtro, QStringView &nome, qint64 &valor)
{
    // Codes 9 to 13 are the ASCII controls from tab to carriage return.
    const auto branco = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u' ' || (u >= 9 && u <= 13);
    };
    const auto digito = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
    // Only ASCII letters and '_' may start a name. A filter with any other name returns false here
    // and is simply evaluated row by row.
    const auto letra = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
    };
    const qsizetype n = filtro.size();
    qsizetype i = 0;
    const auto pulaBrancos = [&] {
        while (i < n && branco(filtro.at(i)))
            ++i;
    };
    pulaBrancos();
    const qsizetype inicioNome = i;
    if (i >= n || !letra(filtro.at(i)))
        return false;
    while (i < n && (letra(filtro.at(i)) || digito(filtro.at(i))))
        ++i;
    // This view points into filtro and must not outlive it. It is already set when a later check
    // returns false, so callers may use it only after true.
    nome = QStringView(filtro).mid(inicioNome, i - inicioNome);
    pulaBrancos();
    if (i >= n || filtro.at(i) != u'=')
        return false;
    ++i;
    pulaBrancos();
    const bool negativo = i < n && filtro.at(i) == u'-';
    if (negativo)
        ++i;
    const qsizetype inicioNumero = i;
    qint64 v = 0;
    // Stopping at 18 digits keeps v within qint64, whose maximum has 19 digits, so the
    // multiplication cannot overflow. A 19th digit is left unread and makes the next test refuse
    // the filter.
    while (i < n && digito(filtro.at(i)) && i - inicioNumero < 18)
        v = v * 10 + (filtro.at(i++).unicode() - u'0');
    if (i == inicioNumero || (i < n && digito(filtro.at(i))))
        return false;
    pulaBrancos();
    // Whatever follows the number refuses the filter, so "a = 5 and b = 1" and "a = 5.0" are not
    // taken as equalities. " a = -42 " gives the name "a" and the value -42.
    if (i != n)
        return false;
    valor = negativo ? -v : v;
    return true;
}

} // namespace

// The name map is built on the first lookup after SetFieldList and reused until the list changes
// again.
TField *TDataSet::FindField(const QString &name) const
{
    if (!fieldsByNameValid_) {
        fieldsByName_.clear();
        fieldsByName_.reserve(qsizetype(fields_.size()));
        for (TField *f : fields_) {
            const QString chave = ChaveNomeCampo(f->FieldName());
            // When two fields have the same name ignoring case, the first in the list is the one
            // found.
            if (!fieldsByName_.contains(chave))
                fieldsByName_.insert(chave, f);
        }
        fieldsByNameValid_ = true;
    }
    return fieldsByName_.value(ChaveNomeCampo(name), nullptr);
}

TField &TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

// Never returns. Callers such as FieldByName rely on that and use the pointer they have just
// tested without a further check.
void TDataSet::DatabaseError(const QString &message) const
{
    if (objectName().isEmpty())
        throw EDatabaseError(message);
    throw EDatabaseError(objectName() + QStringLiteral(": ") + message);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const
{
    if (Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

// ---------------------------------------------------------------- records and view

void TDataSet::ReserveRecords(size_t count)
{
    records_.reserve(records_.size() + count);
}

// The id serves as the row's bookmark; seq records the loading order, which CancelUpdates sorts by
// to put rows back in place.
TRecordData *TDataSet::AppendFetchedRecord()
{
    TRecordData *rec = store_->NewRecord();
    rec->id = nextId_++;
    rec->seq = rec->id;
    records_.push_back(rec);
    return rec;
}

int TDataSet::ViewCount() const
{
    return viewFiltered_ ? int(view_.size()) : int(records_.size());
}

// The index is not checked: callers must keep it from 0 to ViewCount() - 1.
TRecordData *TDataSet::ViewAt(int index) const
{
    return viewFiltered_ ? view_[size_t(index)] : records_[size_t(index)];
}

TRecordData *TDataSet::CurrentRecord() const
{
    if (cur_ < 0 || cur_ >= ViewCount())
        return nullptr;
    return ViewAt(cur_);
}

// The order matters: an override set by a calculation, a filter test or a row scope wins over the
// edit buffer, and the buffer wins over the stored row.
TRecordData *TDataSet::ActiveRecord() const
{
    if (overrideRecord_)
        return overrideRecord_;
    if (state_ == dsEdit || state_ == dsInsert)
        return editBuffer_;
    return CurrentRecord();
}

// Fills the calculated cells of one record on demand, once until calcValid is cleared. It does
// nothing while another calculation runs, so a handler that reads calculated fields does not start
// itself again.
void TDataSet::EnsureCalc(TRecordData *record)
{
    if (!hasCalcFields_ || record->calcValid || state_ == dsCalcFields)
        return;
    record->calcValid = true;
    // Cleared first, so a field the handler does not set reads as empty instead of keeping its
    // former value.
    for (int i : calcFields_)
        record->values[i] = TCell();
    if (!OnCalcFields)
        return;
    const TDataSetState savedState = state_;
    TRecordData *savedOverride = overrideRecord_;
    // This state lets SetFieldValue write calculated fields and return before any change event,
    // and the override directs the handler's reads and writes to this record. Both are put back on
    // every way out, since the caller may be in the middle of an edit or of a filter test.
    state_ = dsCalcFields;
    overrideRecord_ = record;
    try {
        OnCalcFields(*this);
    } catch (...) {
        state_ = savedState;
        overrideRecord_ = savedOverride;
        throw;
    }
    state_ = savedState;
    overrideRecord_ = savedOverride;
}

bool TDataSet::PassesFilter(TRecordData *record)
{
    if (!viewFiltered_)
        return true;
    // Calculated cells come first because the expression or the handler may test them.
    if (hasCalcFields_)
        EnsureCalc(record);
    if (filterExpression_ &&
        !filterExpression_->Matches([record](int field) { return record->Value(field); }))
        return false;
    // The handler is asked only about rows the expression accepted, so a row must pass both. The
    // override lets it read the row's fields while the cursor stays put.
    if (OnFilterRecord) {
        TRecordData *saved = overrideRecord_;
        overrideRecord_ = record;
        bool accept = true;
        try {
            OnFilterRecord(*this, accept);
        } catch (...) {
            overrideRecord_ = saved;
            throw;
        }
        overrideRecord_ = saved;
        return accept;
    }
    return true;
}

// Rebuilds view_ from records_. With filtering off, or with neither filter text nor a handler, the
// view stays unfiltered and the cursor walks records_ directly. It does not touch cur_; callers
// place the cursor afterwards.
void TDataSet::BuildView()
{
    filterExpression_.reset();
    view_.clear();
    viewFiltered_ = false;
    if (!filtered_ || (filter_.trimmed().isEmpty() && !OnFilterRecord))
        return;
    if (!filter_.trimmed().isEmpty()) {
        // Field names become indexes while parsing, so an unknown name raises here, before
        // viewFiltered_ is set.
        filterExpression_ = TFilterExpression::Parse(
            filter_, [this](const QString &name) { return FieldByName(name).Index(); });
    }
    // Must be set before the loop, because PassesFilter accepts every row while it is false.
    viewFiltered_ = true;
    size_t first = 0, last = records_.size();
    // Only narrows the scan. Each row in the range is still tested by PassesFilter, so a false
    // result costs time but does not change which rows are shown.
    KeyRange(first, last);
    view_.reserve(last - first);
    for (size_t i = first; i < last; ++i) {
        if (PassesFilter(records_[i]))
            view_.push_back(records_[i]);
    }
}

void TDataSet::SetFilterKeyField(const QString &field)
{
    filterKeyField_ = field;
    // 0 means the order is not known yet, 1 that each row has an integer key and the keys never
    // decrease, 2 that this does not hold.
    keyOrder_ = 0;
}

// The rows [first, last) that can match a filter "<key field> = n"; false (the range left
// alone) for any other filter, or when the rows are not in the key's order.
bool TDataSet::KeyRange(size_t &first, size_t &last)
{
    if (filterKeyField_.isEmpty())
        return false;
    QStringView nome;
    qint64 valor = 0;
    if (!FiltroIgualdade(filter_, nome, valor) ||
        nome.compare(filterKeyField_, Qt::CaseInsensitive) != 0)
        return false;
    const TField *field = FindField(filterKeyField_);
    // Calculated cells may not be filled in yet, so they cannot serve as a sorted key.
    if (!field || field->Calculated())
        return false;
    const int index = field->Index();
    auto chave = [index](const TRecordData *r) -> std::optional<qint64> {
        const TCell &c = r->values[index];
        if (c.kind != quint8(VarType::Integer))
            return std::nullopt;
        return c.i;
    };
    // The scan costs one pass over the rows and its verdict is kept for later filters. Deleting a
    // row needs no new scan, since a sorted list stays sorted when an element leaves it.
    if (keyOrder_ == 0) {
        keyOrder_ = 1;
        std::optional<qint64> anterior;
        for (const TRecordData *r : records_) {
            const std::optional<qint64> k = chave(r);
            // Equal neighbours are allowed: keys 3, 5, 5, 9 count as ordered, while 3, 5, 4 or a
            // row without an integer key ends the scan with 2.
            if (!k || (anterior && *k < *anterior)) {
                keyOrder_ = 2;
                break;
            }
            anterior = k;
        }
    }
    if (keyOrder_ != 1)
        return false;
    // The comparisons dereference the key unchecked, relying on keyOrder_ being 1. With keys 3, 5,
    // 5, 9 and the filter value 5 the range is [1, 3); with the value 6 it is the empty range [3,
    // 3).
    const auto inicio =
        std::lower_bound(records_.begin(), records_.end(), valor,
                         [&chave](const TRecordData *r, qint64 v) { return *chave(r) < v; });
    const auto fim =
        std::upper_bound(inicio, records_.end(), valor,
                         [&chave](qint64 v, const TRecordData *r) { return v < *chave(r); });
    first = size_t(inicio - records_.begin());
    last = size_t(fim - records_.begin());
    return true;
}

void TDataSet::ClearStore()
{
    keyOrder_ = 0;
    editBuffer_ = nullptr;
    overrideRecord_ = nullptr;
    // The list keeps its room for the next open, unless it is far larger than this open used.
    if (records_.capacity() > 65536 && records_.size() * 8 < records_.capacity())
        std::vector<TRecordData *>().swap(records_);
    records_.clear();
    deleted_.clear();
    view_.clear();
    viewFiltered_ = false;
    filterExpression_.reset();
    store_->Reset(); // after the rows whose values it holds
    cur_ = -1;
    // Both ends are true together when there is no row to stand on.
    bof_ = eof_ = true;
}

void TDataSet::RemoveFromView(TRecordData *record)
{
    if (!viewFiltered_)
        return;
    view_.erase(std::remove(view_.begin(), view_.end(), record), view_.end());
}

// Brings cur_ back into range after rows came or went. Deleting the last of 5 rows leaves cur_ at
// 4 with 4 rows, so it becomes 3. bof_ and eof_ are cleared even on the first or last row, because
// they tell that a move reached an end, not where the cursor stands.
void TDataSet::ResetCursorAfterChange()
{
    const int n = ViewCount();
    if (n == 0) {
        cur_ = -1;
        bof_ = eof_ = true;
        return;
    }
    if (cur_ >= n)
        cur_ = n - 1;
    if (cur_ < 0)
        cur_ = 0;
    bof_ = eof_ = false;
}

// ---------------------------------------------------------------- events

void TDataSet::Fire(const TDataSetNotifyEvent &event)
{
    if (event)
        event(*this);
}

void TDataSet::DataEvent(TDataEvent event, TField *field, int distance)
{
    if (disableCount_ == 0) {
        // A source may attach or detach others while it is notified, so the loop walks a copy and
        // skips those no longer in the live list.
        const std::vector<TDataSource *> sources = dataSources_;
        for (TDataSource *s : sources) {
            if (std::find(dataSources_.begin(), dataSources_.end(), s) != dataSources_.end())
                s->DataEvent(event, field, distance);
        }
    } else if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) {
        // Events are dropped while controls are disabled, but a close or a layout change is
        // remembered, so that EnableControls announces a new layout rather than a mere change of
        // data.
        enableEvent_ = deLayoutChange;
    }
}

void TDataSet::SetState(TDataSetState state)
{
    if (state_ == state)
        return;
    state_ = state;
    // Each real change of state starts with no modifications. The flag is reset before the event,
    // so sources see the new state and the cleared flag together.
    modified_ = false;
    DataEvent(deUpdateState);
}

void TDataSet::AttachSource(TDataSource *source)
{
    dataSources_.push_back(source);
}

void TDataSet::DetachSource(TDataSource *source)
{
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), source),
                       dataSources_.end());
}

void TDataSet::FocusFieldControl(TField &field)
{
    if (disableCount_ > 0)
        return;
    const std::vector<TDataSource *> sources = dataSources_;
    for (TDataSource *s : sources) {
        if (s->FocusControl(field))
            return;
    }
}

void TDataSet::DisableControls()
{
    // Calls nest. Only the outermost one records the state that EnableControls later compares
    // with.
    if (disableCount_ == 0) {
        disableState_ = state_;
        enableEvent_ = deDataSetChange;
    }
    ++disableCount_;
}

void TDataSet::EnableControls()
{
    // A call without a matching DisableControls is ignored, so the count cannot go below zero.
    if (disableCount_ == 0)
        return;
    if (--disableCount_ > 0)
        return;
    if (disableState_ != state_)
        DataEvent(deUpdateState);
    // The refresh event is sent only if the dataset was open both when controls were disabled and
    // now.
    if (disableState_ != dsInactive && state_ != dsInactive)
        DataEvent(enableEvent_);
}

// ---------------------------------------------------------------- open and close

void TDataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    if (Active())
        return;
    Fire(BeforeOpen);
    try {
        InternalOpen();
        BuildView();
    } catch (...) {
        // state_ is still dsInactive here, so Close would return at once; the rows and the dynamic
        // fields of the failed open have to be undone in this handler.
        ClearStore();
        std::vector<TField *> keep = declared_;
        owned_.erase(
            std::remove_if(owned_.begin(), owned_.end(),
                           [](const std::unique_ptr<TField> &f) { return !f->persistent_; }),
            owned_.end());
        SetFieldList(keep);
        throw;
    }
    cur_ = ViewCount() > 0 ? 0 : -1;
    // A fresh open stands on the first row with bof_ true; eof_ is true as well only when there
    // are no rows, so a loop on it ends at once.
    bof_ = true;
    eof_ = ViewCount() == 0;
    SetState(dsBrowse);
    DataEvent(deLayoutChange);
    Fire(AfterOpen);
    if (!IsEmpty())
        Fire(AfterScroll);
}

// A pending edit is dropped, not posted. The state changes before the rows go, so the sources hear
// of the closing while the records still exist.
void TDataSet::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose);
    editBuffer_ = nullptr;
    overrideRecord_ = nullptr;
    SetState(dsInactive);
    ClearStore();
    // The list goes back to the declared fields before the dynamic ones are destroyed, so fields_
    // never holds a pointer to a deleted field.
    SetFieldList(declared_);
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                [](const std::unique_ptr<TField> &f) { return !f->persistent_; }),
                 owned_.end());
    Fire(AfterClose);
}

// ---------------------------------------------------------------- cursor

bool TDataSet::IsEmpty() const
{
    // A row being inserted counts, though it is not in records_ until Post.
    if (state_ == dsInsert)
        return false;
    return ViewCount() == 0;
}

int TDataSet::RecordCount() const
{
    return Active() ? ViewCount() : 0;
}

// Counts from 1. Gives 0 when there is no current row and -1 while inserting, since the new row
// has no place yet.
int TDataSet::RecNo() const
{
    if (state_ == dsInsert)
        return -1;
    return cur_ + 1;
}

void TDataSet::SetRecNo(int value)
{
    // Comes before the count is read, because posting a pending edit can add a row or take one out
    // of the view.
    CheckBrowseMode();
    const int n = ViewCount();
    // A position out of range, or the current one, is ignored without an error or an event.
    if (n == 0 || value < 1 || value > n || value == cur_ + 1)
        return;
    Fire(BeforeScroll);
    cur_ = value - 1;
    bof_ = eof_ = false;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
}

void TDataSet::First()
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    cur_ = ViewCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = ViewCount() == 0;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    cur_ = ViewCount() - 1;
    eof_ = true;
    bof_ = ViewCount() == 0;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
}

// Returns how many rows the cursor really moved, negative when going back. With 10 rows and cur_
// at 7, MoveBy(5) aims at 12, stops at 9, sets eof_ and returns 2.
int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    int moved = 0;
    // Arriving exactly on the last row leaves eof_ false; the next step forward sets it and
    // returns 0. Once the flag is set, further moves that way do nothing after BeforeScroll. An
    // empty dataset has both flags set and never gets inside.
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        bof_ = eof_ = false;
        const int n = ViewCount();
        int target = cur_ + distance;
        if (target >= n) {
            target = n - 1;
            eof_ = true;
        } else if (target < 0) {
            target = 0;
            bof_ = true;
        }
        moved = target - cur_;
        cur_ = target;
        // A move that hits an end is announced as a full change, any other as a scroll by the
        // distance moved.
        if (eof_ || bof_)
            DataEvent(deDataSetChange);
        else
            DataEvent(deDataSetScroll, nullptr, moved);
        Fire(AfterScroll);
    }
    return moved;
}

// A bookmark is the row's id, not its position, so it still finds the row after others are
// inserted, deleted or filtered out. 0 means no row.
TBookmark TDataSet::Bookmark() const
{
    if (state_ == dsInsert)
        return 0;
    TRecordData *r = CurrentRecord();
    return r ? r->id : 0;
}

// Walks the view, so a row hidden by the filter counts as not valid.
bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    if (bookmark == 0)
        return false;
    for (int i = 0, n = ViewCount(); i < n; ++i) {
        if (ViewAt(i)->id == bookmark)
            return true;
    }
    return false;
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckBrowseMode();
    int index = -1;
    for (int i = 0, n = ViewCount(); i < n && bookmark != 0; ++i) {
        if (ViewAt(i)->id == bookmark) {
            index = i;
            break;
        }
    }
    // Raised before BeforeScroll and before cur_ changes, so a failed jump leaves the cursor where
    // it was.
    if (index < 0)
        DatabaseError(QStringLiteral("Record not found"));
    Fire(BeforeScroll);
    cur_ = index;
    bof_ = eof_ = false;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
}

// Turns "a; b" into field indexes in the order written. Empty parts are skipped, an unknown name
// raises, and so does a list with no names at all.
std::vector<int> TDataSet::LocateFields(const QString &keyFields) const
{
    std::vector<int> result;
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names)
        result.push_back(FieldByName(name.trimmed()).Index());
    if (result.empty())
        DatabaseError(QStringLiteral("Field '%1' not found").arg(keyFields));
    return result;
}

// Returns the view row of the first match, or -1. It leaves the cursor alone, which lets Lookup
// share it with Locate.
int TDataSet::FindRecord(const std::vector<int> &fields, const Variant &keyValues,
                         TLocateOptions options)
{
    std::vector<Variant> keys;
    // A single field takes a plain value or an array of one element; several fields need an array
    // of exactly as many values.
    if (fields.size() == 1 && !(keyValues.IsArray() && keyValues.ArrayLength() == 1)) {
        keys.push_back(fields_[size_t(fields[0])]->Convert(keyValues));
    } else {
        if (!keyValues.IsArray() || keyValues.ArrayLength() != int(fields.size())) {
            DatabaseError(QStringLiteral("Quantidade de valores de busca diferente da de campos "
                                         "(%1 campo(s)).")
                              .arg(fields.size()));
        }
        // Keys are converted to their fields' types once, before the scan, so that rows are
        // compared with values of like type.
        for (size_t i = 0; i < fields.size(); ++i)
            keys.push_back(fields_[size_t(fields[i])]->Convert(keyValues[int(i)]));
    }
    const bool insensitive = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    const Qt::CaseSensitivity cs = insensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0, n = ViewCount(); row < n; ++row) {
        TRecordData *rec = ViewAt(row);
        if (hasCalcFields_)
            EnsureCalc(rec);
        bool match = true;
        for (size_t i = 0; i < fields.size() && match; ++i) {
            const Variant v = rec->Value(fields[i]);
            const Variant &k = keys[i];
            if (isNullish(v) || isNullish(k)) {
                // A missing key matches only a missing value; without this, a partial search with
                // an empty text would also match rows that have one.
                match = isNullish(v) && isNullish(k);
            } else if (IsTextFieldType(fields_[size_t(fields[i])]->DataType())) {
                const QString s = v.AsString();
                const QString key = k.AsString();
                // The options affect text fields only. With both set, the key "par" matches
                // "Parafuso"; an integer key must still be equal.
                match = partial ? s.startsWith(key, cs) : s.compare(key, cs) == 0;
            } else {
                match = SameFieldValue(v, k);
            }
        }
        if (match)
            return row;
    }
    return -1;
}

bool TDataSet::Locate(const QString &keyFields, const Variant &keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const std::vector<int> fields = LocateFields(keyFields);
    // Fires before the search, so BeforeScroll is seen even when nothing is found; AfterScroll
    // follows only a match.
    Fire(BeforeScroll);
    const int row = FindRecord(fields, keyValues, options);
    if (row < 0)
        return false;
    cur_ = row;
    bof_ = eof_ = false;
    DataEvent(deDataSetChange);
    Fire(AfterScroll);
    return true;
}

Variant TDataSet::Lookup(const QString &keyFields, const Variant &keyValues,
                         const QString &resultFields)
{
    // Only openness is checked: unlike Locate, a pending edit stays open, and the stored rows are
    // searched, not the edit buffer.
    CheckActive();
    const std::vector<int> fields = LocateFields(keyFields);
    const std::vector<int> results = LocateFields(resultFields);
    const int row = FindRecord(fields, keyValues, 0);
    if (row < 0)
        return Variant::Null();
    TRecordData *rec = ViewAt(row);
    // One result field gives its plain value, several give an array in the order of resultFields.
    // Calculated results are ready, because FindRecord has filled them for the matched row.
    if (results.size() == 1)
        return rec->Value(results[0]);
    QList<Variant> list;
    for (int i : results)
        list.append(rec->Value(i));
    return VarArrayOf(list);
}

// ---------------------------------------------------------------- editing

void TDataSet::SetFieldValue(TField &field, const Variant &value)
{
    const bool calc = field.Calculated();
    // A new key value may break the ascending order that KeyRange depends on, so it is checked
    // again at the next filter.
    if (!calc && !filterKeyField_.isEmpty() &&
        field.FieldName().compare(filterKeyField_, Qt::CaseInsensitive) == 0)
        keyOrder_ = 0;
    // Calculated fields may also be written during OnCalcFields, when the dataset is otherwise not
    // being edited.
    if (!(state_ == dsEdit || state_ == dsInsert || (calc && state_ == dsCalcFields)))
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (!calc) {
        if (field.ReadOnly())
            DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field.DisplayName()));
        if (field.OnValidate) {
            // The pointer refers to the caller's argument, so it is cleared even when the handler
            // raises. Raising refuses the value, since nothing has been stored yet.
            field.validating_ = &value;
            try {
                field.OnValidate(field);
            } catch (...) {
                field.validating_ = nullptr;
                throw;
            }
            field.validating_ = nullptr;
        }
    }
    TRecordData *rec = ActiveRecord();
    // Fit cuts a text longer than the field only where an edit limit let one be typed.
    if (field.editLimit_ > field.size_)
        store_->Set(rec->values[field.index_], field.Fit(value));
    else
        store_->Set(rec->values[field.index_], value);
    // Values set by OnCalcFields raise no events and do not mark the record as modified.
    if (state_ == dsCalcFields)
        return;
    if (!calc)
        modified_ = true;
    // Recalculated before the change event, so listeners read calculated values that agree with
    // the new one.
    if (hasCalcFields_ && autoCalcFields_ && !calc) {
        rec->calcValid = false;
        EnsureCalc(rec);
    }
    DataEvent(deFieldChange, &field);
    if (field.OnChange)
        field.OnChange(field);
}

// Writes straight into the stored row in browse state: no edit buffer, no status change and no
// events, so the value never counts as a pending update.
void TDataSet::SetFetchedValue(TField &field, const Variant &value)
{
    CheckActive();
    if (state_ != dsBrowse)
        DatabaseError(QStringLiteral("Dataset not in browse mode"));
    if (field.DataSet() != this)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(field.FieldName()));
    TRecordData *rec = CurrentRecord();
    if (!rec)
        DatabaseError(QStringLiteral("No current record"));
    store_->Set(rec->values[field.index_], field.Fit(value));
}

void TDataSet::UpdateRecord()
{
    if (state_ != dsEdit && state_ != dsInsert)
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    DataEvent(deUpdateRecord);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (state_ == dsEdit || state_ == dsInsert) {
        // Comes before the test of modified_, because a source may write a field in answer to this
        // event.
        UpdateRecord();
        // An edit or insert in which nothing was set is cancelled, so leaving an untouched new row
        // adds no record.
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::BeginInsertAppend(bool append)
{
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    // A position in the view, kept until Post places the row: the current row's for Insert, one
    // past the end for Append. cur_ is not changed, so Cancel comes back to the row it was on.
    insertPos_ = append ? ViewCount() : std::max(cur_, 0);
    TRecordData *rec = store_->NewRecord();
    rec->id = nextId_++;
    rec->status = usInserted;
    editBuffer_ = rec;
    SetState(dsInsert);
    try {
        Fire(OnNewRecord);
    } catch (...) {
        // A handler that fails ends the insert, so no half-prepared row stays in the edit buffer.
        editBuffer_ = nullptr;
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        throw;
    }
    // Defaults set by OnNewRecord do not count as changes, so a row holding nothing else is still
    // cancelled by CheckBrowseMode.
    modified_ = false;
    DataEvent(deDataSetChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Insert()
{
    BeginInsertAppend(false);
}

void TDataSet::Append()
{
    BeginInsertAppend(true);
}

void TDataSet::Edit()
{
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    CheckActive();
    // Editing an empty dataset starts an insert instead.
    if (ViewCount() == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    Fire(BeforeEdit);
    TRecordData *cur = CurrentRecord();
    // The edit works on a copy, so Cancel only has to drop it and Post can compare it with the
    // row.
    TRecordData *buf = store_->CopyRecord(*cur);
    if (!buf->original && buf->status == usUnmodified)
        buf->original = cur->values; // read only while editing
    editBuffer_ = buf;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    Fire(AfterEdit);
}

void TDataSet::CheckRequiredFields()
{
    TRecordData *rec = editBuffer_;
    for (TField *f : fields_) {
        if (!f->Required() || f->ReadOnly() || f->FieldKind() != fkData)
            continue;
        const Variant v = rec->Value(f->index_);
        bool missing = isNullish(v);
        // An empty string counts as missing in a required text field, though SameFieldValue tells
        // it from Null.
        if (!missing && IsTextFieldType(f->DataType()))
            missing = v.AsString().isEmpty();
        if (missing) {
            f->FocusControl();
            DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayName()));
        }
    }
}

// Puts the row in records_ just before the one the view shows at insertPos_, and at that place in
// the view. With A B C D stored, B D shown and insertPos_ 1, the store becomes A B C new D and the
// view B new D. At the end of the view, the row goes after all stored ones.
void TDataSet::PlaceInserted(TRecordData *record)
{
    // The new key may be out of order.
    keyOrder_ = 0;
    TRecordData *p = record;
    const int n = ViewCount();
    size_t storePos = records_.size();
    if (insertPos_ < n) {
        TRecordData *before = ViewAt(insertPos_);
        for (size_t i = 0; i < records_.size(); ++i) {
            if (records_[i] == before) {
                storePos = i;
                break;
            }
        }
    }
    records_.insert(records_.begin() + qsizetype(storePos), record);
    if (viewFiltered_)
        view_.insert(view_.begin() + std::min<qsizetype>(insertPos_, qsizetype(view_.size())), p);
    cur_ = std::min(insertPos_, ViewCount() - 1);
}

// An exception from the sources, BeforePost or the required-field check leaves the buffer and the
// state as they are, so the edit can be corrected and posted again.
void TDataSet::Post()
{
    UpdateRecord();
    // A source may have ended the edit while answering UpdateRecord.
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    Fire(BeforePost);
    // Checked after BeforePost, so that handler can still fill in a required field.
    CheckRequiredFields();
    TRecordData *posted = nullptr;
    if (state_ == dsEdit) {
        TRecordData *rec = CurrentRecord();
        bool changed = false;
        for (TField *f : fields_) {
            if (f->FieldKind() == fkData &&
                !SameFieldValue(rec->Value(f->index_), editBuffer_->Value(f->index_))) {
                changed = true;
                break;
            }
        }
        // The original cells are kept at the first real change only, so later edits do not replace
        // the values as read. A posting that changed nothing leaves the row unmodified.
        if (changed && TracksUpdates() && rec->status == usUnmodified) {
            rec->original = rec->values; // the cells as read stay where they are
            rec->status = usModified;
        }
        // The edited cells become the row's (calculated values may have been set too).
        rec->values = editBuffer_->values;
        rec->calcValid = false;
        posted = rec;
    } else {
        TRecordData *rec = editBuffer_;
        // When updates are not tracked, a posted row is at once an ordinary one.
        rec->status = TracksUpdates() ? usInserted : usUnmodified;
        rec->original = nullptr;
        rec->calcValid = false;
        posted = rec;
        PlaceInserted(rec);
    }
    editBuffer_ = nullptr;
    SetState(dsBrowse);
    // A row that no longer meets the filter leaves the view but stays in records_. This runs after
    // the return to dsBrowse, so the handler sees a finished edit.
    if (viewFiltered_ && !PassesFilter(posted)) {
        RemoveFromView(posted);
    }
    ResetCursorAfterChange();
    DataEvent(deDataSetChange);
    Fire(AfterPost);
}

void TDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    Fire(BeforeCancel);
    editBuffer_ = nullptr;
    SetState(dsBrowse);
    ResetCursorAfterChange();
    DataEvent(deDataSetChange);
    Fire(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // A row still being inserted was never stored, so deleting it is cancelling it.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (ViewCount() == 0)
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    CheckCanModify();
    DataEvent(deCheckBrowseMode);
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    TRecordData *rec = CurrentRecord();
    RemoveFromView(rec);
    records_.erase(std::find(records_.begin(), records_.end(), rec));
    // A row added since the last commit just disappears; one that was read is kept in deleted_, so
    // that it can still be reported or brought back.
    if (TracksUpdates() && rec->status != usInserted) {
        // A row modified earlier already has its original cells, and those must win over the
        // edited ones.
        if (!rec->original)
            rec->original = rec->values; // a deleted row's cells are never written again
        rec->status = usDeleted;
        deleted_.push_back(rec);
    }
    editBuffer_ = nullptr;
    SetState(dsBrowse);
    // cur_ is unchanged, so the cursor lands on the row that followed the deleted one, or on the
    // new last row.
    ResetCursorAfterChange();
    DataEvent(deDataSetChange);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// ---------------------------------------------------------------- filter

void TDataSet::ApplyFilterChange()
{
    // A closed dataset needs nothing: Open builds the view with the filter in force then.
    if (!Active())
        return;
    CheckBrowseMode();
    BuildView();
    First();
}

void TDataSet::SetFilter(const QString &filter)
{
    if (filter == filter_)
        return;
    const QString previous = filter_;
    filter_ = filter;
    // While filtering is off the text is only stored, so a mistake in it shows up when SetFiltered
    // turns filtering on.
    if (filtered_) {
        try {
            ApplyFilterChange();
        } catch (...) {
            // The former filter and its view come back, so a refused filter does not leave the
            // dataset unfiltered.
            filter_ = previous;
            if (Active())
                BuildView();
            throw;
        }
    }
}

void TDataSet::SetFiltered(bool value)
{
    if (value == filtered_)
        return;
    filtered_ = value;
    try {
        ApplyFilterChange();
    } catch (...) {
        // Restored as in SetFilter, so the flag and the view agree after a failure.
        filtered_ = !value;
        if (Active())
            BuildView();
        throw;
    }
}

// ---------------------------------------------------------------- cached updates

void TDataSet::SetCachedUpdates(bool value)
{
    if (value == cachedUpdates_)
        return;
    CheckInactive();
    cachedUpdates_ = value;
}

// Looks at posted rows only; an edit still in the buffer is not counted.
bool TDataSet::UpdatesPending() const
{
    if (!deleted_.empty())
        return true;
    for (const TRecordData *r : records_) {
        if (r->status != usUnmodified)
            return true;
    }
    return false;
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (state_ == dsInsert)
        return usInserted;
    TRecordData *r = CurrentRecord();
    return r ? r->status : usUnmodified;
}

void TDataSet::ApplyUpdates()
{
    DatabaseError(QStringLiteral("Este conjunto de dados não grava alterações no banco."));
}

// Writes nothing to a database: it takes the present rows as the new starting point. Originals and
// deleted rows are dropped, and seq is renumbered so that a later CancelUpdates returns to today's
// order, including rows inserted since the load.
void TDataSet::CommitUpdates()
{
    deleted_.clear();
    quint64 seq = 0;
    for (TRecordData *r : records_) {
        r->status = usUnmodified;
        r->original = nullptr;
        r->seq = ++seq;
    }
}

// Takes the rows back to the last commit or load: inserted ones go, deleted ones return, and
// modified ones regain their original cells.
void TDataSet::CancelUpdates()
{
    if (!Active())
        return;
    Cancel();
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [](const TRecordData *r) { return r->status == usInserted; }),
                   records_.end());
    for (TRecordData *r : deleted_)
        records_.push_back(r);
    deleted_.clear();
    for (TRecordData *r : records_) {
        if (r->original) {
            r->values = r->original;
            r->original = nullptr;
        }
        r->status = usUnmodified;
        r->calcValid = false;
    }
    // The deleted rows were added at the end, and sorting by seq puts them back: rows 1 2 3 with 2
    // deleted are 1 3 2 here and end as 1 2 3.
    std::stable_sort(records_.begin(), records_.end(),
                     [](const TRecordData *a, const TRecordData *b) { return a->seq < b->seq; });
    BuildView();
    ResetCursorAfterChange();
    DataEvent(deDataSetChange);
}

// Undoes the pending changes of the current row only. A deleted row is out of the cursor's reach,
// so only CancelUpdates brings it back.
void TDataSet::RevertRecord()
{
    if (!Active())
        return;
    Cancel();
    TRecordData *rec = CurrentRecord();
    if (!rec)
        return;
    if (rec->status == usInserted) {
        RemoveFromView(rec);
        records_.erase(std::find(records_.begin(), records_.end(), rec));
    } else if (rec->status == usModified) {
        rec->values = rec->original;
        rec->original = nullptr;
        rec->status = usUnmodified;
        rec->calcValid = false;
    }
    ResetCursorAfterChange();
    DataEvent(deDataSetChange);
}

size_t TDataSet::StoreBytes() const
{
    return store_->BytesHeld() + records_.capacity() * sizeof(TRecordData *);
}

// ---------------------------------------------------------------- display rows

int TDataSet::DisplayRowCount() const
{
    if (!Active())
        return 0;
    // The row being inserted is shown in addition to the stored ones.
    return ViewCount() + (state_ == dsInsert ? 1 : 0);
}

int TDataSet::DisplayCurrentRow() const
{
    if (state_ == dsInsert)
        return insertPos_;
    return cur_;
}

// Makes field access refer to a display row for the scope's lifetime, without moving the cursor or
// firing events. A row out of range sets valid_ to false and leaves the current override in force.
TDataSetRowScope::TDataSetRowScope(TDataSet &dataSet, int row)
    : dataSet_(dataSet), previous_(dataSet.overrideRecord_)
{
    TRecordData *rec = nullptr;
    if (dataSet.Active() && row >= 0 && row < dataSet.DisplayRowCount()) {
        if (dataSet.state_ == dsInsert) {
            // The new row takes a place of its own, so rows after it shift by one. With insertPos_
            // 2, display rows 0 and 1 are view rows 0 and 1, row 2 is the buffer and row 3 is view
            // row 2.
            if (row == dataSet.insertPos_)
                rec = dataSet.editBuffer_;
            else
                rec = dataSet.ViewAt(row < dataSet.insertPos_ ? row : row - 1);
        } else if (dataSet.state_ == dsEdit && row == dataSet.cur_) {
            // The row being edited shows the values typed so far, not the stored ones.
            rec = dataSet.editBuffer_;
        } else {
            rec = dataSet.ViewAt(row);
        }
    }
    valid_ = rec != nullptr;
    if (rec)
        dataSet.overrideRecord_ = rec;
}

TDataSetRowScope::~TDataSetRowScope()
{
    // The earlier override is put back rather than cleared, so scopes can nest as long as they end
    // in reverse order.
    dataSet_.overrideRecord_ = previous_;
}
