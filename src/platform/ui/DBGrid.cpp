/*
 * Shows a dataset as a grid whose only current row is the dataset's cursor. Dataset notifications
 * pass through TDBGridLink into the Link methods, which keep the model's row count and the view's
 * current cell in step; keys and clicks go the other way and move the dataset, whose notifications
 * then move the view. Cell texts are read from the dataset while painting, not copied into the
 * model. One line edit over the selected cell is the editor, filled by LoadEditorText and written
 * back by CommitEditor. visible_ maps view columns to entries of columns_, and selectedIndex_
 * counts in columns_.
 */
#include "platform/ui/DBGrid.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventDispatcher.h"
#include "platform/ui/FieldDataLink.h"
#include "platform/ui/MaskEdit.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Counts nested calls of a member flag for the length of a scope.
class TNested
{
public:
    explicit TNested(int &counter) : counter_(counter) { ++counter_; }
    // Runs when an exception leaves the scope too, so a guard counter can't stay raised and
    // silence later events.
    ~TNested() { --counter_; }
    // A copy would lower the counter a second time without having raised it.
    TNested(const TNested &) = delete;
    TNested &operator=(const TNested &) = delete;

private:
    int &counter_;
};

// Uses the fallback when the colour has no valid QColor.
QColor QColorOf(TColor color, TColor fallback)
{
    const QColor c = ColorToQColor(color);
    return c.isValid() ? c : ColorToQColor(fallback);
}

// Returns an int because the model hands it to the view in a QVariant; setAlignment needs it
// wrapped in Qt::Alignment.
int QtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

// ------------------------------------------------------------------------------------ link

class TDBGridLink : public TDataLink
{
public:
    explicit TDBGridLink(TDBGrid *grid) : grid_(grid) {}

protected:
    void ActiveChanged() override { grid_->LinkActiveChanged(); }
    // A changed field layout is handled like opening or closing: the columns look their fields up
    // again.
    void LayoutChanged() override { grid_->LinkActiveChanged(); }
    void DataSetChanged() override { grid_->LinkDataSetChanged(); }
    // The distance isn't needed, as SyncCurrent asks the dataset for its current row.
    void DataSetScrolled(int) override { grid_->LinkScrolled(); }
    void RecordChanged(TField *field) override { grid_->LinkRecordChanged(field); }
    void EditingChanged() override { grid_->LinkEditingChanged(); }
    void UpdateData() override { grid_->LinkUpdateData(); }
    bool FocusControl(TField &field) override { return grid_->LinkFocusControl(field); }

private:
    TDBGrid *grid_;
};

// ------------------------------------------------------------------------------------ model

// The rows and columns the view knows. The counts change only when the grid tells the view
// (so a dataset changed while its controls are disabled never reaches it half-way).
class TDBGridModel : public QAbstractTableModel
{
public:
    explicit TDBGridModel(TDBGrid *grid) : QAbstractTableModel(grid), grid_(grid) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A table has no child rows, so a valid parent has to answer zero.
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : columns_;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        // Read from the dataset on each request; the model holds only the two counts.
        if (role == Qt::DisplayRole)
            return grid_->CellText(index.row(), index.column());
        if (role == Qt::TextAlignmentRole) {
            if (TColumn *column = grid_->ColumnAtModel(index.column()))
                return QtAlignment(column->Alignment());
        }
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            if (TColumn *column = grid_->ColumnAtModel(section))
                return column->Title().Caption();
        }
        return QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // ItemIsEditable is left out, so the view has no item editor of its own beside the grid's.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    void Reset(int rows, int columns)
    {
        // Both counts change between begin and end, as Qt requires; the view then drops its
        // current index, which SyncCurrent sets again.
        beginResetModel();
        rows_ = rows;
        columns_ = columns;
        endResetModel();
    }
    void InsertRow(int row)
    {
        // The row may equal rows_, which appends. The count grows only after the view has been
        // told.
        beginInsertRows(QModelIndex(), row, row);
        ++rows_;
        endInsertRows();
    }
    void RemoveRow(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        --rows_;
        endRemoveRows();
    }
    void RefreshAll()
    {
        // With no rows or no columns there is no last cell to name in the signal.
        if (rows_ > 0 && columns_ > 0)
            emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    }

private:
    TDBGrid *grid_;
    int rows_ = 0;
    int columns_ = 0;
};

// ------------------------------------------------------------------------------------ painting

class TDBGridDelegate : public QStyledItemDelegate
{
public:
    explicit TDBGridDelegate(TDBGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The style option's selection state is ignored; PaintCell works the state out from the
        // dataset's cursor.
        grid_->PaintCell(painter, option.rect, index.row(), index.column());
    }

private:
    TDBGrid *grid_;
};

// Titles (horizontal) and the row indicator (vertical), painted with the grid's fixed colour
// and the titles' fonts.
class TDBGridHeader : public QHeaderView
{
public:
    TDBGridHeader(Qt::Orientation orientation, TDBGrid *grid)
        : QHeaderView(orientation, grid), grid_(grid)
    {
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        painter->save();
        if (orientation() == Qt::Horizontal) {
            TColumn *column = grid_->ColumnAtModel(logicalIndex);
            // A section without a column still gets the grid's fixed colour, so the title bar has
            // no unpainted part.
            const TColor color = column ? column->Title().Color() : grid_->FixedColor();
            painter->fillRect(rect, QColorOf(color, clBtnFace));
            if (column) {
                const TCanvasFont &font = column->Title().ShownFont();
                painter->setFont(font.QtFont());
                painter->setPen(QColorOf(font.Color(), clWindowText));
                painter->drawText(rect.adjusted(2, 0, -2, 0),
                                  QtAlignment(column->Title().Alignment()),
                                  column->Title().Caption());
            }
        } else {
            painter->fillRect(rect, QColorOf(grid_->FixedColor(), clBtnFace));
            TDataSet *ds = grid_->DataSet();
            if (ds && ds->Active() && logicalIndex == ds->DisplayCurrentRow()) {
                const QString mark =
                    ds->State() == dsInsert
                        ? QStringLiteral("*")
                        : (ds->State() == dsEdit ? QStringLiteral("I") : QStringLiteral("\u25B6"));
                painter->setPen(ColorToQColor(clWindowText));
                painter->drawText(rect, Qt::AlignCenter, mark);
            }
        }
        // Only the right and bottom edges are drawn, so neighbouring sections share one line
        // instead of showing two.
        painter->setPen(ColorToQColor(clGray));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        if (orientation() == Qt::Horizontal) {
            const QFontMetrics metrics(grid_->TitleFont().QtFont());
            return QSize(QHeaderView::sectionSizeFromContents(logicalIndex).width(),
                         metrics.height() + 6);
        }
        // Agrees with the constructor: a width of 12 and the font's height plus 4, the same as the
        // default row height.
        return QSize(12, QFontMetrics(grid_->font()).height() + 4);
    }

private:
    TDBGrid *grid_;
};

// ------------------------------------------------------------------------------------ grid

TDBGrid::TDBGrid(QWidget *parent)
    : TQtControl<QTableView>(parent)
    , link_(std::make_unique<TDBGridLink>(this))
    , columns_(std::make_unique<TDBGridColumns>(this))
    , model_(new TDBGridModel(this))
    , editor_(new QLineEdit(viewport()))
    , editorMask_(std::make_unique<TEditMask>())
    , options_(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines |
               dgTabs | dgConfirmDelete | dgCancelOnExit)
    , titleFont_(font(), clWindowText)
{
    // A new title font can change the height of the title row, so the columns are laid out again.
    titleFont_.OnChange = [this] { ColumnsChanged(); };
    setModel(model_);
    setItemDelegate(new TDBGridDelegate(this));
    // The view selects nothing itself; PaintCell draws the highlight from the dataset's row and
    // selectedIndex_.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setFocusPolicy(Qt::StrongFocus);

    auto *titles = new TDBGridHeader(Qt::Horizontal, this);
    setHorizontalHeader(titles);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    // setHorizontalHeader connects these signals to the table view's own column selection. They
    // are cut after that call, so that pressing a title or dragging over titles doesn't select
    // columns.
    disconnect(titles, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(titles, &QHeaderView::sectionEntered, this, nullptr);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int section) {
        if (TColumn *column = ColumnAtModel(section))
            UserEvent([this, column] { TitleClick(column); });
    });
    connect(titles, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // LayoutColumns resizes sections too, and without this test its widths would be stored as
        // if the user had dragged them.
        if (layingOut_ > 0)
            return;
        if (TColumn *column = ColumnAtModel(section))
            column->width_ = size; // the user's width, kept without a new layout
        // Hides and places the editor again, since a column left of it may have moved its cell.
        HideEditorWidget();
        UpdateEditor();
    });

    auto *indicator = new TDBGridHeader(Qt::Vertical, this);
    setVerticalHeader(indicator);
    // As for the titles, this removes the table view's row selection, which would bypass the
    // dataset's cursor.
    disconnect(indicator, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(indicator, &QHeaderView::sectionEntered, this, nullptr);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setSectionsClickable(false);
    indicator->setFixedWidth(12);
    indicator->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    indicator->setMinimumSectionSize(4);

    editor_->hide();
    editor_->setFrame(false);
    editor_->setContextMenuPolicy(Qt::NoContextMenu);
    connect(editor_, &QLineEdit::textEdited, this, [this] {
        // textEdited reports the user's changes, not setText; the counter also covers whatever a
        // load may set off.
        if (loadingEditor_ == 0)
            editorModified_ = true;
    });

    // Applies the default options to the headers and does the first layout. It comes last because
    // it uses the model, both headers and the editor.
    SetOptions(options_);
}

TDBGrid::~TDBGrid()
{
    // The link goes first, while the columns, model and editor it calls into through the grid
    // still exist.
    link_.reset();
}

TDataSource *TDBGrid::DataSource() const
{
    return link_->DataSource();
}

void TDBGrid::SetDataSource(TDataSource *source)
{
    link_->SetDataSource(source);
    // Rebinds here as well, so the columns match the new source without relying on a notification
    // from the link.
    RebindColumns();
}

TDataSet *TDBGrid::DataSet() const
{
    return link_->DataSet();
}

void TDBGrid::SetOptions(TDBGridOptions options)
{
    options_ = options;
    horizontalHeader()->setVisible(options & dgTitles);
    verticalHeader()->setVisible(options & dgIndicator);
    // Either line option turns the view's grid lines on, since setShowGrid has a single switch for
    // both directions.
    setShowGrid(options & (dgColLines | dgRowLines));
    horizontalHeader()->setSectionResizeMode(options & dgColumnResize ? QHeaderView::Interactive
                                                                      : QHeaderView::Fixed);
    // Closes the editor without writing to the field. The layout at the end also clears
    // editorModified_, so text not yet committed is dropped.
    if ((options & dgRowSelect) || !(options & dgEditing)) {
        editorMode_ = false;
        HideEditorWidget();
    }
    ColumnsChanged();
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (readOnly) {
        editorMode_ = false;
        HideEditorWidget();
    }
}

void TDBGrid::SetFixedColor(TColor color)
{
    fixedColor_ = color;
    ColumnAppearanceChanged();
}

const TCanvasFont &TDBGrid::CellFont() const
{
    // The font is brought up to date when it is read. Comparing first leaves the cached font
    // untouched while neither the widget's font nor its text colour has changed.
    const QColor text = palette().color(QPalette::Text);
    if (cellFont_.QtFont() != font())
        cellFont_.SetQtFont(font());
    if (cellFont_.Color() != QColorToColor(text))
        cellFont_.SetColor(QColorToColor(text));
    return cellFont_;
}

void TDBGrid::changeEvent(QEvent *event)
{
    TQtControl<QTableView>::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The row height follows the new font by the same rule as in the constructor, font height
        // plus 4.
        verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
        ColumnsChanged();
    }
}

// ------------------------------------------------------------------------------------ columns

TColumn *TDBGrid::ColumnAtModel(int modelColumn) const
{
    // Turns a view column into its TColumn. With columns 0, 1 and 2 and column 1 hidden, visible_
    // is {0, 2}, so view column 1 gives column 2.
    if (modelColumn < 0 || modelColumn >= int(visible_.size()))
        return nullptr;
    const int index = visible_[size_t(modelColumn)];
    // visible_ is renewed only by a layout, so an entry may lie past the end after columns were
    // removed; that gives null.
    return index < columns_->Count() ? columns_->Items(index) : nullptr;
}

// The reverse of ColumnAtModel: in the example {0, 2}, column 2 gives view column 1, and the
// hidden column 1 gives -1.
int TDBGrid::ModelColumnOf(int columnIndex) const
{
    for (size_t i = 0; i < visible_.size(); ++i) {
        if (visible_[i] == columnIndex)
            return int(i);
    }
    return -1;
}

TColumn *TDBGrid::SelectedColumn() const
{
    // selectedIndex_ is 0 even in a grid without columns, so callers have to expect null.
    if (selectedIndex_ < 0 || selectedIndex_ >= columns_->Count())
        return nullptr;
    return columns_->Items(selectedIndex_);
}

TField *TDBGrid::ShownField(const TColumn *column) const
{
    if (!column)
        return nullptr;
    TDataSet *ds = DataSet();
    // While the controls are disabled the dataset may have reopened with new fields: look the
    // field up again instead of trusting the one found at the last layout.
    if (ds && ds->ControlsDisabled())
        return ds->Active() ? ds->FindField(column->FieldName()) : nullptr;
    return column->Field();
}

int TDBGrid::NextVisibleColumn(int from, int step) const
{
    // The start itself is not tested and may lie just outside: from -1 with step 1 finds the first
    // visible column, from Count() with step -1 the last. No match gives -1.
    for (int i = from + step; i >= 0 && i < columns_->Count(); i += step) {
        if (columns_->Items(i)->Visible())
            return i;
    }
    return -1;
}

TField *TDBGrid::SelectedField() const
{
    TColumn *column = SelectedColumn();
    return column ? column->Field() : nullptr;
}

void TDBGrid::SetSelectedField(TField *field)
{
    for (int i = 0; i < columns_->Count(); ++i) {
        // A field that no visible column shows leaves the selection unchanged.
        if (columns_->Items(i)->Field() == field && columns_->Items(i)->Visible()) {
            SetSelectedIndex(i);
            return;
        }
    }
}

TField *TDBGrid::Fields(int index) const
{
    TColumn *column = ColumnAtModel(index);
    return column ? column->Field() : nullptr;
}

void TDBGrid::SetSelectedIndex(int index)
{
    // Selecting the current column again does nothing, so it runs no exit or enter event.
    if (index == selectedIndex_ || index < 0 || index >= columns_->Count() ||
        !columns_->Items(index)->Visible())
        return;
    // The order matters: a value that CommitEditor can't store or an exit handler that throws
    // stops here, with the selection still on the old column.
    CommitEditor();
    ColExit();
    EnterColumn(index);
}

void TDBGrid::EnterColumn(int index)
{
    // Set before SyncCurrent, which moves the view's current cell and the editor by it; the enter
    // event then finds the new column selected.
    selectedIndex_ = index;
    SyncCurrent();
    ColEnter();
}

void TDBGrid::ColumnsChanged()
{
    LayoutColumns();
    SyncCurrent();
}

void TDBGrid::ColumnAppearanceChanged()
{
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void TDBGrid::LayoutColumns()
{
    // Covers the resizeSection calls below, so that their signals aren't taken for the user's
    // resizing.
    TNested laying(layingOut_);
    visible_.clear();
    for (int i = 0; i < columns_->Count(); ++i) {
        if (columns_->Items(i)->Visible())
            visible_.push_back(i);
    }
    // A selected column that was hidden or removed hands over to the first visible one; with none
    // visible the index is 0.
    if (ModelColumnOf(selectedIndex_) < 0)
        selectedIndex_ = visible_.empty() ? 0 : visible_.front();
    TDataSet *ds = DataSet();
    const int rows = (link_->Active() && ds) ? ds->DisplayRowCount() : 0;
    // The editor's field and typed text are forgotten before the reset, since the fields may have
    // been replaced. A caller that wants the text kept has to commit it first.
    editorField_ = nullptr;
    editorModified_ = false;
    HideEditorWidget();
    model_->Reset(rows, int(visible_.size()));
    // Widths come after the reset, as only then does the header have a section for each visible
    // column.
    for (size_t i = 0; i < visible_.size(); ++i)
        horizontalHeader()->resizeSection(int(i), columns_->Items(visible_[i])->Width());
}

// ------------------------------------------------------------------------------------ data link

void TDBGrid::LinkActiveChanged()
{
    if (!DataSet()) {
        // The dataset or the data source went away, maybe with the form that holds them and
        // the grid: forget the fields now, lay the grid out once the current event is over.
        for (int i = 0; i < columns_->Count(); ++i)
            columns_->Items(i)->field_ = nullptr;
        editorField_ = nullptr;
        editorModified_ = false;
        boundDataSet_ = nullptr;
        // The grid is the timer's context object, so the call is dropped when the grid is
        // destroyed before it runs.
        QTimer::singleShot(0, this, [this] { RebindColumns(); });
        return;
    }
    RebindColumns();
}

void TDBGrid::RebindColumns()
{
    TDataSet *ds = DataSet();
    // Remembered so that LinkDataSetChanged can notice a switch from one open dataset to another.
    boundDataSet_ = ds;
    const bool active = link_->Active() && ds;
    columns_->BeginUpdate();
    // Default columns are built anew from the dataset; columns set up by hand are kept and only
    // look up their field by name, getting null when there is none or the dataset is closed.
    if (columns_->State() == csDefault) {
        columns_->BuildDefault();
    } else {
        for (int i = 0; i < columns_->Count(); ++i) {
            TColumn *column = columns_->Items(i);
            column->field_ = active ? ds->FindField(column->FieldName()) : nullptr;
        }
    }
    // field_ was assigned directly, which reports no change, so the update is marked as pending by
    // hand before it ends.
    columns_->pending_ = true;
    columns_->EndUpdate();
}

void TDBGrid::LinkDataSetChanged()
{
    TDataSet *ds = DataSet();
    if (ds != boundDataSet_) { // the data source was given another open dataset
        RebindColumns();
        return;
    }
    if (!ds || !link_->Active()) {
        // Only the rows go; the columns stay, so the titles remain above an empty grid.
        model_->Reset(0, model_->Columns());
        SyncCurrent();
        return;
    }
    const int rows = ds->DisplayRowCount();
    const int current = ds->DisplayCurrentRow();
    const int known = model_->Rows();
    // One row more is taken as an insert at the cursor. With 5 known rows, 6 now and the cursor at
    // 2, row 2 is added; a cursor at 5 appends.
    if (rows == known + 1 && current >= 0 && current <= known) {
        model_->InsertRow(current);
    } else if (rows == known - 1 && known > 0) {
        // The removed row is taken to be the one current at the last SyncCurrent: with 5 known
        // rows and lastRow_ 3, row 3 goes. The bound keeps a lastRow_ of -1 within the model.
        model_->RemoveRow(qBound(0, lastRow_, known - 1));
    } else if (rows != known) {
        model_->Reset(rows, model_->Columns());
    }
    // Values may have changed with the count unchanged, so the cells are always announced as
    // changed here.
    model_->RefreshAll();
    SyncCurrent();
}

void TDBGrid::LinkScrolled()
{
    SyncCurrent();
}

void TDBGrid::LinkRecordChanged(TField *field)
{
    viewport()->update();
    verticalHeader()->viewport()->update();
    // A null field stands for the whole record. Text being typed is left alone, or a change to
    // another field's value could wipe it.
    if (EditorVisible() && !editorModified_ && (!field || field == editorField_))
        LoadEditorText();
}

void TDBGrid::LinkEditingChanged()
{
    verticalHeader()->viewport()->update();
    // Once the dataset has left its edit or insert state, typed text no longer belongs to a
    // pending change, and the editor shows the field's value again.
    if (!link_->Editing()) {
        editorModified_ = false;
        if (EditorVisible())
            LoadEditorText();
    }
}

void TDBGrid::LinkUpdateData()
{
    // An exception from the commit passes on to whoever asked for the data, so a refused value is
    // not passed over.
    CommitEditor();
}

bool TDBGrid::LinkFocusControl(TField &field)
{
    // Looks for a visible column bound to this very field; a result of false says that the grid
    // doesn't show it.
    for (int i = 0; i < columns_->Count(); ++i) {
        TColumn *column = columns_->Items(i);
        if (column->Field() != &field || !column->Visible())
            continue;
        try {
            SetSelectedIndex(i);
        } catch (...) {
            // the error being reported is the field's, not the column change's
        }
        // Focus is taken only when the grid can hold it; the column stays selected either way.
        if (isVisible() && isEnabled())
            setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

// ------------------------------------------------------------------------------------ rows

void TDBGrid::SyncCurrent()
{
    TDataSet *ds = DataSet();
    // Kept for LinkDataSetChanged, which runs after a deletion and needs to know where the cursor
    // was before it.
    lastRow_ = (ds && link_->Active()) ? ds->DisplayCurrentRow() : -1;
    const int column = ModelColumnOf(selectedIndex_);
    {
        TNested syncing(syncing_);
        // The dataset can already have a row that the model hasn't been told of, so the row is
        // checked against the model's count.
        if (lastRow_ >= 0 && lastRow_ < model_->Rows() && column >= 0) {
            const QModelIndex index = model_->index(lastRow_, column);
            // NoUpdate moves the current index without selecting anything.
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            scrollTo(index);
        } else {
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    viewport()->update();
    verticalHeader()->viewport()->update();
    // Last, because scrolling changes the rectangle at which the editor is placed.
    UpdateEditor();
}

bool TDBGrid::CanModifyData() const
{
    TDataSet *ds = DataSet();
    // Concerns the dataset and the grid as a whole; whether the selected cell can be edited is
    // CanEditShow's question.
    return link_->Active() && ds && ds->CanModify() && !readOnly_ && (options_ & dgEditing);
}

void TDBGrid::MoveToRow(int row)
{
    TDataSet *ds = DataSet();
    if (!ds || !link_->Active())
        return;
    int current = ds->DisplayCurrentRow();
    if (row == current || row < 0)
        return;
    // Leaving an inserted row can make it vanish, which moves the rows below it up by one. With a
    // new row at 2 and a click on row 4, the target becomes 3 once the new row is gone. The
    // current row is read again for the same reason.
    if (ds->State() == dsInsert) {
        const bool below = row > current;
        const int before = ds->DisplayRowCount();
        ds->CheckBrowseMode();
        if (ds->DisplayRowCount() < before && below)
            --row;
        current = ds->DisplayCurrentRow();
    }
    // The dataset moves by a distance, so the target row is turned into a difference: from row 5
    // to row 2 is -3.
    if (row != current)
        ds->MoveBy(row - current);
}

void TDBGrid::MoveToCell(int row, int columnIndex)
{
    // The column changes first, so typed text is committed to the row it belongs to, and a refused
    // column change leaves the row where it is.
    if (columnIndex != selectedIndex_)
        SetSelectedIndex(columnIndex);
    MoveToRow(row);
}

void TDBGrid::NextRow()
{
    TDataSet *ds = DataSet();
    if (!ds || !link_->Active())
        return;
    // An inserted row in which nothing was entered is given up rather than posted. The cancel
    // takes the place of the move, so MoveBy isn't called as well.
    if (ds->State() == dsInsert && !ds->Modified() && !editorModified_) {
        if (ds->DisplayCurrentRow() >= ds->DisplayRowCount() - 1)
            return; // an untouched appended row: nothing below it
        ds->Cancel();
    } else {
        ds->MoveBy(1);
    }
    // Eof after the step means there was no further row. A grid whose data can be modified then
    // appends one, which is how Down on the last row starts a new record.
    if (ds->Eof() && ds->State() == dsBrowse && CanModifyData())
        ds->Append();
}

void TDBGrid::PriorRow()
{
    TDataSet *ds = DataSet();
    if (!ds || !link_->Active())
        return;
    // Going up from an untouched row at the end only cancels it; a MoveBy on top of that could
    // skip a row.
    if (ds->State() == dsInsert && !ds->Modified() && !editorModified_ &&
        ds->DisplayCurrentRow() >= ds->DisplayRowCount() - 1) {
        ds->Cancel();
        return;
    }
    ds->MoveBy(-1);
}

int TDBGrid::VisibleRowCount() const
{
    const int height = verticalHeader()->defaultSectionSize();
    // A height of 205 with rows of 20 gives 10, the partly shown row left out. The minimum of 1
    // keeps the page keys moving in a very low grid.
    return height > 0 ? std::max(1, viewport()->height() / height) : 1;
}

QRect TDBGrid::CellRect(int row, int columnIndex) const
{
    const int column = ModelColumnOf(columnIndex);
    // A hidden column or a row outside the model has no place on screen and gives an empty
    // rectangle.
    if (column < 0 || row < 0 || row >= model_->Rows())
        return QRect();
    return visualRect(model_->index(row, column));
}

// ------------------------------------------------------------------------------------ keyboard

void TDBGrid::KeyDown(int &key, TShiftState shift)
{
    // The handlers run first; a key they set to zero is used up and moves nothing.
    TControl::KeyDown(key, shift);
    TDataSet *ds = DataSet();
    if (key == 0 || !ds || !link_->Active())
        return;
    const bool ctrl = shift & ssCtrl;
    const bool editing = EditorVisible();
    switch (key) {
    case VK_UP:
        PriorRow();
        break;
    case VK_DOWN:
        NextRow();
        break;
    case VK_PRIOR:
        ds->MoveBy(-VisibleRowCount());
        break;
    case VK_NEXT:
        ds->MoveBy(VisibleRowCount());
        break;
    case VK_HOME:
    case VK_END:
        if (ctrl) {
            if (key == VK_HOME)
                ds->First();
            else
                ds->Last();
        } else if (editing) {
            return; // the caret moves inside the editor
        } else {
            // Starting just outside either end makes the first or last column itself a candidate.
            const int to = key == VK_HOME ? NextVisibleColumn(-1, 1)
                                          : NextVisibleColumn(columns_->Count(), -1);
            if (to >= 0)
                SetSelectedIndex(to);
        }
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = key == VK_LEFT;
        if (editing) {
            // An arrow leaves the cell only from the edge of the text with nothing selected.
            // LoadEditorText selects the whole text, so the first arrow after opening only drops
            // the selection.
            const bool atEdge = !editor_->hasSelectedText() &&
                                (left ? editor_->cursorPosition() == 0
                                      : editor_->cursorPosition() >= editor_->text().size());
            if (!atEdge)
                return;
        }
        // A selected row has no current column to move, but the key is still used up.
        if (options_ & dgRowSelect)
            break;
        const int to = NextVisibleColumn(selectedIndex_, left ? -1 : 1);
        if (to >= 0)
            SetSelectedIndex(to);
        break;
    }
    case VK_TAB: {
        // The key is left as it is, so Tab can move on to the next control.
        if (!(options_ & dgTabs) || (shift & ssAlt))
            return;
        const bool back = shift & ssShift;
        const int to = NextVisibleColumn(selectedIndex_, back ? -1 : 1);
        if (to >= 0) {
            SetSelectedIndex(to);
            break;
        }
        // Wrapping to the next or prior row: the cell is left before the row moves, so a
        // column exit that aborts keeps the cursor in the cell.
        CommitEditor();
        ColExit();
        if (back)
            PriorRow();
        else
            NextRow();
        const int wrapped =
            back ? NextVisibleColumn(columns_->Count(), -1) : NextVisibleColumn(-1, 1);
        // EnterColumn is used because the commit and the exit event have already run above;
        // SetSelectedIndex would run them again.
        if (wrapped >= 0 && wrapped != selectedIndex_)
            EnterColumn(wrapped);
        break;
    }
    case VK_INSERT:
        if (ctrl || (shift & ssShift)) {
            if (editing)
                return; // copy and paste in the editor
            break;
        }
        if (CanModifyData())
            ds->Insert();
        break;
    case VK_DELETE:
        if (!ctrl) {
            // A plain Delete edits text, so it is stopped when the dataset refuses the edit.
            // Without an editor it passes on unchanged.
            if (editing && !CanEditModify())
                key = 0;
            return;
        }
        if (CanModifyData() && !ds->IsEmpty()) {
            // Without dgConfirmDelete no question is asked; with it, the record stays when the
            // dialog returns mrCancel.
            if (!(options_ & dgConfirmDelete) ||
                MessageDlg(QStringLiteral("Excluir registro?"), mtConfirmation,
                           TMsgDlgButtons(mbOK) | mbCancel) != mrCancel)
                ds->Delete();
        }
        break;
    case VK_ESCAPE:
        if (!Escape())
            return; // nothing to give up: the key goes on (a dialog's cancel button)
        break;
    case VK_F2:
        SetEditorMode(!EditorVisible());
        break;
    default:
        return;
    }
    // Cases that break have used the key up; those that return leave it to the editor or to the
    // widget above.
    key = 0;
}

void TDBGrid::KeyPress(QChar &key)
{
    TControl::KeyPress(key);
    TDataSet *ds = DataSet();
    if (key.isNull() || !ds || !link_->Active())
        return;
    const char16_t c = key.unicode();
    TColumn *column = SelectedColumn();
    // A mark column has no editor (CanEditShow refuses it), so the space bar toggles the mark
    // instead.
    if (c == u' ' && column && column->MarkColumn() && !EditorVisible()) {
        ToggleMark();
        key = QChar();
        return;
    }
    if (c == u'\r') {
        // Enter opens and closes the cell editor; in a grid that cannot edit it goes on (a
        // dialog's default button).
        if (EditorVisible() || CanEditShow()) {
            SetEditorMode(!EditorVisible());
            key = QChar();
        }
        return;
    }
    // Other control characters pass on unchanged; backspace (8), Ctrl+V (22), Ctrl+X (24) and
    // printable ones are treated as typing.
    if (!(c == 8 || c == 22 || c == 24 || c >= 32))
        return;
    TField *field = column ? column->Field() : nullptr;
    if (field && !FieldAcceptsChar(*field, key)) {
        Beep();
        key = QChar();
        return;
    }
    // The dataset has to be in edit before the editor opens, otherwise a refused edit would leave
    // an open editor that takes text.
    if (!CanEditModify()) {
        key = QChar();
        return;
    }
    if (!EditorVisible())
        ShowEditor();
    // The character is dropped when no editor appeared to receive it, for example with the current
    // row unknown to the model.
    if (!EditorVisible())
        key = QChar();
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    // A key that opened the editor arrives here: it belongs to the editor.
    if (EditorVisible() && !event->text().isEmpty()) {
        QCoreApplication::sendEvent(editor_, event);
        editor_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The table view's own key handling is not called, because it would move the view's current
    // cell without moving the dataset.
    event->ignore();
}

bool TDBGrid::Escape()
{
    TDataSet *ds = DataSet();
    // Esc gives up one stage at a time: typed text first, then the dataset's edit or insert, then
    // an open editor. After typing in a cell, the first Esc restores the field's text and closes
    // the editor, and the second cancels the row's edit.
    if (EditorVisible() && editorModified_) {
        LoadEditorText();
        editorMode_ = false;
        HideEditorWidget();
        return true;
    }
    if (ds && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        editorMode_ = false;
        HideEditorWidget();
        ds->Cancel();
        return true;
    }
    if (EditorVisible()) {
        editorMode_ = false;
        HideEditorWidget();
        return true;
    }
    return false;
}

// ------------------------------------------------------------------------------------ editor

bool TDBGrid::CanEditShow() const
{
    // Tells whether the selected cell may have an editor, without starting an edit. Calculated,
    // blob and read-only fields are left out, as is everything while whole rows are selected.
    if (!(options_ & dgEditing) || (options_ & dgRowSelect) || readOnly_ || !link_->Active())
        return false;
    TDataSet *ds = DataSet();
    TColumn *column = SelectedColumn();
    if (!ds || !ds->CanModify() || !column || column->ReadOnly() || column->MarkColumn())
        return false;
    TField *field = column->Field();
    return field && !field->ReadOnly() && !field->Calculated() && field->DataType() != ftBlob;
}

bool TDBGrid::CanEditModify()
{
    if (!CanEditShow())
        return false;
    // The state is asked for afterwards instead of using the result of Edit, so what counts is
    // that the dataset is really being edited.
    link_->Edit();
    return link_->Editing();
}

bool TDBGrid::EditorVisible() const
{
    return editor_->isVisible();
}

bool TDBGrid::EditorMode() const
{
    // editorMode_ is the wish to edit, and it outlasts a hidden editor; both have to hold for the
    // cell to count as being edited.
    return editorMode_ && EditorVisible();
}

void TDBGrid::SetEditorMode(bool value)
{
    if (value)
        ShowEditor();
    else
        HideEditor();
}

void TDBGrid::ShowEditor()
{
    if (!CanEditShow())
        return;
    // Set before UpdateEditor, which hides the editor while the flag is off.
    editorMode_ = true;
    UpdateEditor();
    if (EditorVisible())
        editor_->setFocus(Qt::OtherFocusReason);
}

void TDBGrid::HideEditor()
{
    // If the commit throws, the two lines below don't run and the editor stays open with the typed
    // text.
    CommitEditor();
    editorMode_ = false;
    HideEditorWidget();
}

void TDBGrid::HideEditorWidget()
{
    if (!editor_->isVisible())
        return;
    // The grid takes the focus back before the editor goes: a focused widget that hides
    // passes the focus to the next control, which would run the grid's exit and that
    // control's enter for what is only the end of a cell edit.
    if (editor_->hasFocus())
        setFocus(Qt::OtherFocusReason);
    // Leaves editorMode_ alone, so the next UpdateEditor can show the editor again in another
    // cell.
    editor_->hide();
}

void TDBGrid::UpdateEditor()
{
    TDataSet *ds = DataSet();
    const int row = ds && link_->Active() ? ds->DisplayCurrentRow() : -1;
    const int column = ModelColumnOf(selectedIndex_);
    // Only the widget is hidden here. With editorMode_ still set, the editor returns when the
    // selection reaches a cell that can be edited.
    if (!editorMode_ || !CanEditShow() || row < 0 || row >= model_->Rows() || column < 0) {
        HideEditorWidget();
        return;
    }
    TField *field = SelectedColumn()->Field();
    // Typed text of the same field survives a scroll or resize; in other cases the text is loaded
    // again, which also covers a new row.
    if (field != editorField_ || !editorModified_)
        LoadEditorText();
    editor_->setGeometry(visualRect(model_->index(row, column)));
    if (!editor_->isVisible()) {
        // Read before the editor is shown. The editor takes the focus only from the grid, not from
        // another control the user is in.
        const bool focus = hasFocus();
        editor_->show();
        if (focus)
            editor_->setFocus(Qt::OtherFocusReason);
    }
}

void TDBGrid::LoadEditorText()
{
    TColumn *column = SelectedColumn();
    TField *field = column ? column->Field() : nullptr;
    TNested loading(loadingEditor_);
    editorField_ = field;
    editorModified_ = false;
    if (!field) {
        *editorMask_ = TEditMask();
        editor_->setInputMask(QString());
        editor_->clear();
        return;
    }
    // A mask is installed only when it differs, and before setText, because QLineEdit fits the
    // text to the mask in force.
    if (editorMask_->Mask() != field->EditMask()) {
        *editorMask_ = TEditMask(field->EditMask());
        editor_->setInputMask(editorMask_->QtInputMask());
    }
    const QString text = field->Text();
    editor_->setText(editorMask_->IsEmpty() ? text : editorMask_->EditTextFor(text));
    // For other fields the limit returns to 32767, QLineEdit's default, so that a text column's
    // limit isn't carried over to the next column.
    editor_->setMaxLength(
        IsTextFieldType(field->DataType()) && field->Size() > 0 ? field->EditLimit() : 32767);
    editor_->setAlignment(Qt::Alignment(QtAlignment(column->Alignment())));
    editor_->setFont(column->ShownFont().QtFont());
    // With the whole text selected, the first character typed replaces the value.
    editor_->selectAll();
}

void TDBGrid::CommitEditor()
{
    // Merely opening the editor writes nothing; a commit needs text the user has changed.
    if (!editorModified_ || !editorField_)
        return;
    TField *field = editorField_;
    // Under a mask displayText keeps the blank positions that text() leaves out, and the checks
    // below need them.
    const QString editText = editor_->displayText();
    QString text = editor_->text();
    const bool masked = !editorMask_->IsEmpty();
    try {
        if (masked) {
            // A wholly blank mask skips the check for required positions, so a masked field can be
            // cleared.
            if (!EditMaskIsBlank(*editorMask_, editText)) {
                const int blank = editorMask_->FirstBlankRequired(editText);
                if (blank >= 0) {
                    editor_->setCursorPosition(blank);
                    throw EDBEditError(
                        QStringLiteral("Invalid input value. Use escape key to abandon changes"));
                }
            }
            text = editorMask_->TextFrom(editText);
        }
        // When the edit is refused the typed text is no longer held as a change, and later commits
        // don't try it again.
        if (!link_->Editing() && !link_->Edit()) {
            editorModified_ = false;
            return;
        }
        SetFieldTextFromEdit(*field, text, masked ? editorMask_.get() : nullptr, editText);
    } catch (...) {
        // The cell keeps what was typed, with the editor open, for the user to mend.
        if (!EditorVisible()) {
            editorMode_ = true;
            UpdateEditor();
        }
        editor_->setFocus(Qt::OtherFocusReason);
        throw;
    }
    // Cleared only after a successful write. While the field is being set the flag is still on, so
    // LinkRecordChanged doesn't reload the editor, and after an exception the text still counts as
    // typed.
    editorModified_ = false;
}

// ------------------------------------------------------------------------------------ events

void TDBGrid::ColEnter()
{
    if (OnColEnter)
        OnColEnter(this);
}

void TDBGrid::ColExit()
{
    if (OnColExit)
        OnColExit(this);
}

void TDBGrid::TitleClick(TColumn *column)
{
    if ((options_ & dgTitles) && OnTitleClick)
        OnTitleClick(column);
}

void TDBGrid::CellClick(TColumn *column)
{
    // The mark changes before the handler runs, so OnCellClick finds the new value in the field.
    if (column && column->MarkColumn())
        ToggleMark();
    if (OnCellClick)
        OnCellClick(column);
}

void TDBGrid::ToggleMark()
{
    TDataSet *ds = DataSet();
    if (!ds || !link_->Active() || readOnly_ || ds->IsEmpty())
        return;
    TColumn *column = SelectedColumn();
    // When the selected column isn't a mark column, the first one in column order is used, whether
    // visible or not.
    if (!column || !column->MarkColumn()) {
        column = nullptr;
        for (int i = 0; i < columns_->Count() && !column; ++i) {
            if (columns_->Items(i)->MarkColumn())
                column = columns_->Items(i);
        }
    }
    TField *field = column ? column->Field() : nullptr;
    if (!field || field->ReadOnly() || column->ReadOnly())
        return;
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    // Spaces around the stored mark and its case don't count. A marked row gets an empty text, any
    // other value is replaced by MarkValue.
    const bool marked = field->AsString().trimmed().compare(MarkValue(), Qt::CaseInsensitive) == 0;
    field->SetAsString(marked ? QString() : MarkValue());
    // Posted at once, together with other changes pending in the same row.
    ds->Post();
}

void TDBGrid::DoEnter()
{
    TControl::DoEnter();
    viewport()->update();
}

void TDBGrid::DoExit()
{
    TDataSet *ds = DataSet();
    // An inserted row in which nothing was entered is dropped on leaving. Otherwise the typed text
    // is committed, and an exception there keeps the editor open and skips the rest of the exit.
    if ((options_ & dgCancelOnExit) && ds && ds->State() == dsInsert && !ds->Modified() &&
        !editorModified_) {
        ds->Cancel();
    } else {
        CommitEditor();
    }
    editorMode_ = false;
    HideEditorWidget();
    TControl::DoExit();
    viewport()->update();
}

void TDBGrid::mousePressEvent(QMouseEvent *event)
{
    // The focus comes first, because the control being left may hold a value that is refused; the
    // click then must not move the dataset.
    if (!hasFocus() && !editor_->hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        if (TEventDispatcher::FocusRefused(this) || !(hasFocus() || editor_->hasFocus()))
            return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Held as a persistent index, so it follows its cell when the move below inserts or removes
    // rows.
    pressed_ = index;
    if (!index.isValid())
        return;
    TColumn *column = ColumnAtModel(index.column());
    // MoveToCell counts in columns_, not in view columns, so hidden columns have to be added back.
    const int columnIndex = column ? columns_->IndexOf(column) : selectedIndex_;
    const int row = index.row();
    UserEvent([this, row, columnIndex] { MoveToCell(row, columnIndex); });
}

void TDBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    TQtControl<QTableView>::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click counts only when the button is released over the cell where it was pressed.
    if (!index.isValid() || index != QModelIndex(pressed_))
        return;
    pressed_ = QPersistentModelIndex();
    TColumn *column = ColumnAtModel(index.column());
    TDataSet *ds = DataSet();
    if (!ds || ds->DisplayCurrentRow() != index.row() || column != SelectedColumn())
        return; // the move to this cell was refused
    UserEvent([this, column] { CellClick(column); });
}

void TDBGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton)
        return; // no drag selection: the dataset's cursor is the only selection
    TQtControl<QTableView>::mouseMoveEvent(event);
}

void TDBGrid::focusInEvent(QFocusEvent *event)
{
    TQtControl<QTableView>::focusInEvent(event);
    // HideEditorWidget returns the focus with OtherFocusReason; passing that one on would give it
    // straight back to the editor about to be hidden.
    if (EditorVisible() && event->reason() != Qt::OtherFocusReason)
        editor_->setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void TDBGrid::focusOutEvent(QFocusEvent *event)
{
    TQtControl<QTableView>::focusOutEvent(event);
    viewport()->update();
}

void TDBGrid::scrollContentsBy(int dx, int dy)
{
    TQtControl<QTableView>::scrollContentsBy(dx, dy);
    // The editor is placed by its cell's rectangle, so it has to follow the cell when the contents
    // scroll.
    if (EditorVisible())
        UpdateEditor();
}

void TDBGrid::updateGeometries()
{
    TQtControl<QTableView>::updateGeometries();
    // A resized view or header moves the cells without a scroll, so the editor is placed again
    // here too.
    if (EditorVisible())
        UpdateEditor();
}

// ------------------------------------------------------------------------------------ painting

QString TDBGrid::CellText(int row, int modelColumn) const
{
    TDataSet *ds = DataSet();
    TField *field = ShownField(ColumnAtModel(modelColumn));
    if (!ds || !field || !ds->Active())
        return QString();
    // The field gives the text of this row only while the scope lives, so DisplayText has to be
    // read before it ends.
    TDataSetRowScope scope(*ds, row);
    return scope.Valid() ? field->DisplayText() : QString();
}

void TDBGrid::DefaultDrawColumnCell(const QRect &rect, int dataCol, TColumn *column,
                                    TGridDrawState state)
{
    (void)dataCol;
    (void)state;
    // Draws with the brush and font already set on canvas_, and reads the field of whichever row
    // is in scope; PaintCell arranges both.
    canvas_.FillRect(rect);
    TField *field = ShownField(column);
    const QString text = field ? field->DisplayText() : QString();
    if (text.isEmpty())
        return;
    const int width = canvas_.TextWidth(text);
    int x = rect.left() + 2;
    const TAlignment alignment = column ? column->Alignment() : taLeftJustify;
    // In a cell from 0 to 99 with a text 40 wide, right alignment starts at 57 and centring at 30.
    if (alignment == taRightJustify)
        x = rect.right() - width - 2;
    else if (alignment == taCenter)
        x = rect.left() + (rect.width() - width) / 2;
    // A text of height 14 in a cell of 20 starts 3 below the top; one taller than the cell starts
    // at the top edge.
    const int y = rect.top() + std::max(0, (rect.height() - canvas_.TextHeight(text)) / 2);
    canvas_.TextRect(rect, x, y, text);
}

void TDBGrid::PaintCell(QPainter *painter, const QRect &rect, int row, int modelColumn)
{
    TDataSet *ds = DataSet();
    TColumn *column = ColumnAtModel(modelColumn);
    // Without an open dataset or a column only the background is painted, as there is no value or
    // column colour to use.
    if (!ds || !ds->Active() || !column) {
        painter->fillRect(rect, QColorOf(Color(), clWindow));
        return;
    }
    TDataSetRowScope scope(*ds, row);
    if (!scope.Valid()) {
        painter->fillRect(rect, QColorOf(column->Color(), clWindow));
        return;
    }
    const int dataCol = columns_->IndexOf(column);
    const bool focused = hasFocus() || editor_->hasFocus();
    const bool currentRow = row == ds->DisplayCurrentRow();
    const bool currentCell = currentRow && dataCol == selectedIndex_;
    TGridDrawState state;
    // With dgRowSelect each cell of the current row is selected, while gdFocused stays with the
    // one current cell.
    if (currentCell || (currentRow && (options_ & dgRowSelect)))
        state |= gdSelected;
    if (currentCell && focused)
        state |= gdFocused;

    canvas_.SetPainter(painter);
    // canvas_ is shared by all cells, so brush, font and pen are set anew each time; otherwise the
    // highlight of one cell would carry over to the next.
    canvas_.Brush().SetColor(column->Color());
    canvas_.Font() = column->ShownFont();
    canvas_.Pen().SetColor(clWindowText);
    // With default drawing off the highlight colours are left out; a handler gets the column's own
    // colours and decides by the state.
    if ((state & gdSelected) && (focused || (options_ & dgAlwaysShowSelection)) &&
        defaultDrawing_) {
        canvas_.Brush().SetColor(clHighlight);
        canvas_.Font().SetColor(clHighlightText);
    }
    if (!isEnabled())
        canvas_.Font().SetColor(clGrayText);
    if (defaultDrawing_)
        DefaultDrawColumnCell(rect, dataCol, column, state);
    // The handler runs after the default drawing and therefore paints over it, with the row scope
    // still open for reading fields.
    if (OnDrawColumnCell) {
        try {
            OnDrawColumnCell(this, rect, dataCol, column, state);
        } catch (...) {
            // The painter is valid only during this paint call, so it is detached before the error
            // is reported. The exception stops here instead of passing through Qt's painting code.
            canvas_.SetPainter(nullptr);
            Application().HandleException(this);
            return;
        }
    }
    // An open editor covers the cell, so the focus frame is left out while it shows.
    if ((state & gdFocused) && !(options_ & dgRowSelect) && !EditorVisible() && defaultDrawing_)
        canvas_.DrawFocusRect(rect);
    canvas_.SetPainter(nullptr);
}
