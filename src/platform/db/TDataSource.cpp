/*
 * Carries state and data changes from a dataset to the controls watching it, and edit requests the
 * other way. TDataSource keeps the state last seen in state_; UpdateState refreshes it and tells
 * the links before the source's own handlers. Each TDataLink derives active_ and editing_ from
 * that state in SyncState, and DataEvent turns the remaining events into its virtual
 * notifications. A source and its links point at each other, so the destruction of either has to
 * undo the pairing.
 */
#include "platform/db/TDataSource.h"

#include "platform/db/TDataSet.h"

#include <algorithm>

TDataLink::~TDataLink()
{
    if (dataSource_)
        dataSource_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == dataSource_)
        return;
    if (dataSource_)
        dataSource_->RemoveLink(this);
    dataSource_ = source;
    if (dataSource_)
        dataSource_->AddLink(this);
    SyncState();
}

TDataSet *TDataLink::DataSet() const
{
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

bool TDataLink::Edit()
{
    // Only asks; editing_ changes when the new state comes back through SyncState. If the request
    // is refused or the link is read-only, the caller simply gets the current editing_.
    if (!readOnly_ && dataSource_)
        dataSource_->Edit();
    return editing_;
}

void TDataLink::UpdateRecord()
{
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        // The flag is dropped on failure too; left set, it would make DataEvent keep withholding
        // RecordChanged from this link.
        updating_ = false;
        throw;
    }
    updating_ = false;
}

void TDataLink::DataSetScrolled(int distance)
{
    (void)distance;
    DataSetChanged();
}

void TDataLink::SyncState()
{
    const TDataSetState state = dataSource_ ? dataSource_->State() : dsInactive;
    const bool active = state != dsInactive;
    // Active is settled before editing, so a jump from inactive to dsInsert calls ActiveChanged
    // first and EditingChanged second. Unchanged flags call nothing: dsEdit to dsInsert is silent
    // here.
    if (active != active_) {
        active_ = active;
        ActiveChanged();
    }
    const bool editing = active && (state == dsEdit || state == dsInsert);
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent event, TField *field, int distance)
{
    // Handled ahead of the active_ test because an inactive link must still hear that its dataset
    // opened.
    if (event == deUpdateState) {
        SyncState();
        StateChanged();
        return;
    }
    if (!active_)
        return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!updating_)
            RecordChanged(field);
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(distance);
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deUpdateState:
    case deFocusControl:
        break;
    }
}

TDataSource::TDataSource(QObject *parent) : QObject(parent) {}

TDataSource::~TDataSource()
{
    if (dataSet_)
        dataSet_->DetachSource(this);
    dataSet_ = nullptr;
    const std::vector<TDataLink *> links = links_;
    links_.clear();
    for (TDataLink *link : links) {
        // Unhooked before SyncState, which then reads dsInactive; the link's own destructor will
        // also no longer call RemoveLink on a source that is gone.
        link->dataSource_ = nullptr;
        link->SyncState();
    }
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->DetachSource(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->AttachSource(this);
    // Swapping one browsing dataset for another leaves state_ equal, so UpdateState stays silent
    // and the explicit deDataSetChange is what makes the links redraw.
    UpdateState();
    if (state_ != dsInactive)
        NotifyLinks(deDataSetChange, nullptr, 0);
}

void TDataSource::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    UpdateState();
}

void TDataSource::Edit()
{
    if (autoEdit_ && state_ == dsBrowse && dataSet_)
        dataSet_->Edit();
}

void TDataSource::DataSetDestroyed()
{
    dataSet_ = nullptr;
    UpdateState();
}

void TDataSource::UpdateState()
{
    const TDataSetState state = (enabled_ && dataSet_) ? dataSet_->State() : dsInactive;
    if (state == state_)
        return;
    const TDataSetState prior = state_;
    // Stored before notifying, since the links' SyncState reads it back through State().
    state_ = state;
    NotifyLinks(deUpdateState, nullptr, 0);
    if (OnStateChange)
        OnStateChange(this);
    if (prior == dsInactive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::NotifyLinks(TDataEvent event, TField *field, int distance)
{
    // A handler may remove links (a control being destroyed): walk a copy.
    const std::vector<TDataLink *> links = links_;
    for (TDataLink *link : links) {
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->DataEvent(event, field, distance);
    }
}

void TDataSource::DataEvent(TDataEvent event, TField *field, int distance)
{
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (state_ == dsInactive)
        return;
    NotifyLinks(event, field, distance);
    switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, event == deFieldChange || event == deRecordChange ? field : nullptr);
        break;
    default:
        break;
    }
}

bool TDataSource::FocusControl(TField &field)
{
    if (state_ == dsInactive)
        return false;
    const std::vector<TDataLink *> links = links_;
    for (TDataLink *link : links) {
        if (link->Active() && link->FocusControl(field))
            return true;
    }
    return false;
}

void TDataSource::AddLink(TDataLink *link)
{
    links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink *link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}
