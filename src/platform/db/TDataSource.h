#pragma once

#include "platform/db/DBTypes.h"

#include <QObject>

#include <functional>
#include <vector>

class TDataSet;
class TDataSource;
class TField;

// How a data-aware control follows a dataset. A control owns one TDataLink subclass, points
// it at a TDataSource and overrides the notifications it needs; the dataset calls them
// through the data source (never while its controls are disabled).
//
// Notifications, and what a control does with them:
//   ActiveChanged()        the dataset opened or closed (or the source was switched/enabled);
//                          a control re-resolves its field by name here, since fields made
//                          from a result's columns are destroyed when the dataset closes.
//   DataSetChanged()       rows or position changed wholesale (open, post, cancel, insert,
//                          delete, filter, First/Last/Locate, EnableControls): redraw all.
//                          By default calls RecordChanged(nullptr).
//   DataSetScrolled(n)     the cursor moved n rows (Next/Prior/MoveBy). Default: DataSetChanged.
//   RecordChanged(field)   a field of the current row changed (field), or the whole row
//                          (nullptr, e.g. Edit began). Not sent to the link while it writes.
//   LayoutChanged()        the field list changed. Default: DataSetChanged.
//   StateChanged()         any state change (browse, edit, insert, inactive).
//   EditingChanged()       the dataset entered or left edit/insert.
//   UpdateData()           before a post or scroll: write what the user typed into the field
//                          (field.SetText). An exception here stops the post.
//   CheckBrowseMode()      the dataset is about to leave edit/insert.
//   FocusControl(field)    TField::FocusControl: return true when this link's control shows
//                          that field and took the focus (the search then stops).
// Helpers for the control: Active(), Editing(), DataSet(), Edit() (asks the source to put the
// dataset in edit when AutoEdit allows, then answers Editing()), ReadOnly.
class TDataLink
{
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    bool Active() const { return active_; }
    bool Editing() const { return editing_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    bool Edit();
    // Calls UpdateData with RecordChanged suppressed for this link.
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance);
    virtual void RecordChanged(TField *field) { (void)field; }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void StateChanged() {}
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}
    virtual bool FocusControl(TField &field)
    {
        (void)field;
        return false;
    }

private:
    friend class TDataSource;
    void DataEvent(TDataEvent event, TField *field, int distance);
    void SyncState();

    TDataSource *dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
    bool updating_ = false;
};

// Joins a dataset to its controls. State() is the dataset's state, or dsInactive when the
// source is disabled or has no dataset. OnStateChange fires on every change of State();
// OnDataChange on field, row, scroll and whole-data changes (field: the changed field or null).
// Both receive the data source as sender.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet);
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool value) { autoEdit_ = value; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    TDataSetState State() const { return state_; }
    // Puts the dataset in edit when AutoEdit is on and it is browsing.
    void Edit();

    const std::vector<TDataLink *> &DataLinks() const { return links_; }

    TEvent<void(QObject *sender)> OnStateChange;
    TEvent<void(QObject *sender, TField *field)> OnDataChange;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, TField *field, int distance);
    bool FocusControl(TField &field);
    void UpdateState();
    void NotifyLinks(TDataEvent event, TField *field, int distance);
    void AddLink(TDataLink *link);
    void RemoveLink(TDataLink *link);
    void DataSetDestroyed();

    TDataSet *dataSet_ = nullptr;
    bool autoEdit_ = true;
    bool enabled_ = true;
    TDataSetState state_ = dsInactive;
    std::vector<TDataLink *> links_;
};
