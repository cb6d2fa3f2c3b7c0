/*
 * Keeps the grid's column list and works out what each column and title shows: a value set by
 * code, or else one taken from the field or the grid. Property setters report through
 * TColumn::Changed, which turns default columns into the code's own and then asks the grid for a
 * new layout or just a repaint. List operations work between BeginUpdate and EndUpdate, so the
 * grid's ColumnsChanged runs once, when the outermost update ends. Columns point at fields they do
 * not own.
 */
#include "platform/ui/DBGridColumns.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"

#include <QFontMetrics>

// ---------------------------------------------------------------------------- TColumnTitle

TColumnTitle::TColumnTitle(TColumn *column) : column_(column)
{
    font_.OnChange = [this] { column_->Changed(false); };
}

QString TColumnTitle::Caption() const
{
    // A flag and not an empty-text test, so a caption set to empty text stays empty instead of
    // falling back to the label.
    if (captionSet_)
        return caption_;
    if (TField *field = column_->Field())
        return field->DisplayLabel();
    // While the dataset is closed its declared fields still carry their labels; a column whose
    // field is not declared shows no title until the data opens (never the raw field name).
    TDataSet *ds = column_->Grid()->DataSet();
    if (!ds || !ds->Active()) {
        const TField *declared = ds ? ds->FindField(column_->FieldName()) : nullptr;
        return declared ? declared->DisplayLabel() : QString();
    }
    // Reached only while the dataset is open and has given this column no field.
    return column_->FieldName();
}

void TColumnTitle::SetCaption(const QString &caption)
{
    caption_ = caption;
    captionSet_ = true;
    column_->Changed(false);
}

void TColumnTitle::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    column_->Changed(false);
}

TColor TColumnTitle::Color() const
{
    // clDefault means not set, so SetColor(clDefault) makes the title follow FixedColor again.
    return color_ == clDefault ? column_->Grid()->FixedColor() : color_;
}

void TColumnTitle::SetColor(TColor color)
{
    color_ = color;
    column_->Changed(false);
}

TCanvasFont &TColumnTitle::Font()
{
    // The first call copies the grid's TitleFont, and from then on the title no longer follows it,
    // even if the caller changes nothing. To read the font without this effect, use ShownFont.
    if (!fontSet_) {
        // The handler is set aside and put back, so the title keeps its own one whatever the
        // assignment does to OnChange.
        auto change = std::move(font_.OnChange);
        font_ = column_->Grid()->TitleFont();
        font_.OnChange = std::move(change);
        fontSet_ = true;
    }
    return font_;
}

const TCanvasFont &TColumnTitle::ShownFont() const
{
    return fontSet_ ? font_ : column_->Grid()->TitleFont();
}

// ---------------------------------------------------------------------------- TColumn

TColumn::TColumn(TDBGrid *grid, bool isDefault) : grid_(grid), default_(isDefault), title_(this)
{
    font_.OnChange = [this] { Changed(false); };
}

int TColumn::Index() const
{
    return grid_->Columns().IndexOf(this);
}

void TColumn::SetIndex(int index)
{
    // Move ignores an Index() of -1 and clamps the target to the list.
    grid_->Columns().Move(Index(), index);
}

void TColumn::SetFieldName(const QString &name)
{
    fieldName_ = name;
    TDataSet *ds = grid_->DataSet();
    // With the dataset closed only the name is kept, and the field stays null until the column is
    // bound again.
    field_ = (ds && ds->Active()) ? ds->FindField(name) : nullptr;
    Changed(true);
}

void TColumn::SetField(TField *field)
{
    field_ = field;
    // The name follows the field, so a null field also clears the name by which the column could
    // be found again.
    fieldName_ = field ? field->FieldName() : QString();
    Changed(true);
}

QString TColumn::DisplayName() const
{
    return fieldName_.isEmpty() ? QStringLiteral("TColumn") : fieldName_;
}

int TColumn::DefaultWidth() const
{
    const QFontMetrics metrics(ShownFont().QtFont());
    if (!field_)
        return 64;
    // With a display width of 10 and a digit 7 pixels wide this gives 74; under dgTitles a caption
    // 90 pixels wide raises it to 94.
    int width = field_->DisplayWidth() * metrics.horizontalAdvance(QLatin1Char('0')) + 4;
    if (grid_->Options() & dgTitles) {
        const QFontMetrics titleMetrics(title_.ShownFont().QtFont());
        width = std::max(width, titleMetrics.horizontalAdvance(title_.Caption()) + 4);
    }
    return width;
}

int TColumn::Width() const
{
    // A stored -1 means not set, while 0 is a real width.
    return width_ >= 0 ? width_ : DefaultWidth();
}

void TColumn::SetWidth(int width)
{
    // Negative widths become 0, so this setter cannot bring the default width back.
    width_ = std::max(0, width);
    Changed(true);
}

TAlignment TColumn::Alignment() const
{
    // Held as an int so that -1 can mean not set, which no TAlignment value has to stand for.
    if (alignment_ >= 0)
        return TAlignment(alignment_);
    return field_ ? field_->Alignment() : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    Changed(false);
}

TColor TColumn::Color() const
{
    return color_ == clDefault ? grid_->Color() : color_;
}

void TColumn::SetColor(TColor color)
{
    color_ = color;
    Changed(false);
}

TCanvasFont &TColumn::Font()
{
    // Works like TColumnTitle::Font: the first call copies CellFont and cuts the column off from
    // later changes to it.
    if (!fontSet_) {
        auto change = std::move(font_.OnChange);
        font_ = grid_->CellFont();
        font_.OnChange = std::move(change);
        fontSet_ = true;
    }
    return font_;
}

const TCanvasFont &TColumn::ShownFont() const
{
    return fontSet_ ? font_ : grid_->CellFont();
}

void TColumn::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    Changed(false);
}

void TColumn::SetVisible(bool visible)
{
    // Setting the same value leaves default columns default; the setters without this test
    // customise them even when nothing differs.
    if (visible == visible_)
        return;
    visible_ = visible;
    Changed(true);
}

void TColumn::SetMarkColumn(bool mark)
{
    mark_ = mark;
    Changed(false);
}

void TColumn::Changed(bool layout)
{
    TDBGridColumns &columns = grid_->Columns();
    if (default_) {
        // A default column changed by code: the columns become the code's own, so the change
        // survives the next reopening.
        columns.state_ = csCustomized;
        // Changing one default column makes all of them the code's own, since the state belongs to
        // the whole list.
        for (auto &c : columns.columns_)
            c->default_ = false;
    }
    // A layout change waits for a running BeginUpdate; an appearance change goes to the grid at
    // once, even inside one.
    if (layout)
        columns.Changed();
    else
        grid_->ColumnAppearanceChanged();
}

// ---------------------------------------------------------------------------- TDBGridColumns

TDBGridColumns::TDBGridColumns(TDBGrid *grid) : grid_(grid) {}

TDBGridColumns::~TDBGridColumns() = default;

TColumn *TDBGridColumns::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return columns_[size_t(index)].get();
}

int TDBGridColumns::IndexOf(const TColumn *column) const
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].get() == column)
            return int(i);
    }
    return -1;
}

TColumn *TDBGridColumns::Add()
{
    BeginUpdate();
    // The first Add drops the default columns: with five of them showing, Count() is 1 afterwards,
    // and pointers to the old five are no longer valid.
    if (state_ == csDefault) {
        columns_.clear();
        state_ = csCustomized;
    }
    columns_.push_back(std::make_unique<TColumn>(grid_, false));
    // The column lives on the heap, so this pointer stays good when the vector grows or Move
    // reorders it.
    TColumn *column = columns_.back().get();
    pending_ = true;
    EndUpdate();
    return column;
}

void TDBGridColumns::Delete(int index)
{
    // Called for its range check alone; it throws before BeginUpdate, so the update count is not
    // left raised.
    Items(index);
    BeginUpdate();
    columns_.erase(columns_.begin() + index);
    pending_ = true;
    EndUpdate();
}

void TDBGridColumns::Clear()
{
    BeginUpdate();
    columns_.clear();
    // Must come before BuildDefault, which does nothing in any other state.
    state_ = csDefault;
    BuildDefault();
    pending_ = true;
    EndUpdate();
}

void TDBGridColumns::RebuildColumns()
{
    BeginUpdate();
    columns_.clear();
    state_ = csCustomized;
    TDataSet *ds = grid_->DataSet();
    if (ds && ds->Active()) {
        // Takes hidden fields too, unlike BuildDefault. With the dataset closed the list ends up
        // empty but still customised.
        for (int i = 0; i < ds->FieldCount(); ++i) {
            columns_.push_back(std::make_unique<TColumn>(grid_, false));
            columns_.back()->fieldName_ = ds->Fields(i).FieldName();
            columns_.back()->field_ = &ds->Fields(i);
        }
    }
    pending_ = true;
    EndUpdate();
}

void TDBGridColumns::SetState(TDBGridColumnsState state)
{
    if (state == state_)
        return;
    BeginUpdate();
    state_ = state;
    // Going to csDefault discards the present columns and their settings; going to csCustomized
    // keeps them and only clears their default flag.
    if (state == csDefault) {
        columns_.clear();
        BuildDefault();
    } else {
        for (auto &c : columns_)
            c->default_ = false;
    }
    pending_ = true;
    EndUpdate();
}

// Does not notify the grid itself; Clear and SetState do so through pending_ once it returns.
void TDBGridColumns::BuildDefault()
{
    if (state_ != csDefault)
        return;
    columns_.clear();
    TDataSet *ds = grid_->DataSet();
    if (!ds || !ds->Active())
        return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField &field = ds->Fields(i);
        if (!field.Visible())
            continue;
        columns_.push_back(std::make_unique<TColumn>(grid_, true));
        columns_.back()->fieldName_ = field.FieldName();
        columns_.back()->field_ = &field;
    }
}

void TDBGridColumns::Move(int from, int to)
{
    if (from < 0 || from >= Count())
        return;
    // The target is the column's final position, as the insert follows the erase: Move(0, 2) turns
    // A B C D into B C A D, and a target of 9 becomes 3.
    to = qBound(0, to, Count() - 1);
    if (from == to)
        return;
    BeginUpdate();
    std::unique_ptr<TColumn> column = std::move(columns_[size_t(from)]);
    columns_.erase(columns_.begin() + from);
    columns_.insert(columns_.begin() + to, std::move(column));
    // Without this the next BuildDefault would put the columns back in field order.
    if (state_ == csDefault) {
        state_ = csCustomized;
        for (auto &c : columns_)
            c->default_ = false;
    }
    pending_ = true;
    EndUpdate();
}

void TDBGridColumns::BeginUpdate()
{
    // A count, so updates can nest; each call needs its EndUpdate or the grid is never told again.
    ++updating_;
}

void TDBGridColumns::EndUpdate()
{
    if (--updating_ > 0 || !pending_)
        return;
    // Cleared before the call, so an empty BeginUpdate/EndUpdate pair inside ColumnsChanged does
    // not start it again.
    pending_ = false;
    grid_->ColumnsChanged();
}

void TDBGridColumns::Changed()
{
    pending_ = true;
    if (updating_ == 0) {
        pending_ = false;
        grid_->ColumnsChanged();
    }
}
