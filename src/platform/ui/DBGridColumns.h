#pragma once

#include "platform/db/DBTypes.h"
#include "platform/ui/Canvas.h"

#include <QString>

#include <memory>
#include <vector>

class TColumn;
class TDBGrid;
class TField;

// The heading of a grid column. Caption defaults to the field's display label; Color to the
// grid's FixedColor; Font to the grid's TitleFont (copied the first time it is changed).
class TColumnTitle
{
public:
    explicit TColumnTitle(TColumn *column);

    // The set caption, else the field's label (the declared field's while the dataset is closed;
    // nothing for an undeclared one until it opens), else the field name.
    QString Caption() const;
    void SetCaption(const QString &caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TColor Color() const;
    void SetColor(TColor color);
    TCanvasFont &Font();
    const TCanvasFont &ShownFont() const;

private:
    TColumn *column_;
    QString caption_;
    bool captionSet_ = false;
    TAlignment alignment_ = taLeftJustify;
    TColor color_ = clDefault;
    TCanvasFont font_;
    bool fontSet_ = false;
};

// One column of a TDBGrid: the field it shows (by name), its title, width in pixels,
// alignment, colour, font, read-only flag and visibility. Values not set follow the field
// (display label, display width, alignment, visibility) and the grid (colour, font).
//
// A mark column holds a one-character field that is "X" on marked rows and empty otherwise
// (a computed column of the query, edited in its cache): a click on its cell or the space
// bar on it toggles the current row (TDBGrid::ToggleMark).
class TColumn
{
public:
    TColumn(TDBGrid *grid, bool isDefault);
    TColumn(const TColumn &) = delete;
    TColumn &operator=(const TColumn &) = delete;

    TDBGrid *Grid() const { return grid_; }
    int Index() const; // position in the grid's Columns
    void SetIndex(int index);

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString &name);
    TField *Field() const { return field_; }
    void SetField(TField *field);
    QString DisplayName() const;

    TColumnTitle &Title() { return title_; }
    const TColumnTitle &Title() const { return title_; }
    int Width() const;
    void SetWidth(int width);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    TColor Color() const;
    void SetColor(TColor color);
    TCanvasFont &Font();
    const TCanvasFont &ShownFont() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool MarkColumn() const { return mark_; }
    void SetMarkColumn(bool mark);

    // Made by the grid for a dataset's field while no column was added by code.
    bool IsDefault() const { return default_; }

private:
    friend class TDBGridColumns;
    friend class TColumnTitle;
    friend class TDBGrid;
    void Changed(bool layout);
    int DefaultWidth() const;

    TDBGrid *grid_;
    bool default_;
    QString fieldName_;
    TField *field_ = nullptr;
    TColumnTitle title_;
    int width_ = -1;
    int alignment_ = -1;
    TColor color_ = clDefault;
    TCanvasFont font_;
    bool fontSet_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    bool mark_ = false;
};

enum TDBGridColumnsState { csDefault, csCustomized };

// The grid's columns. While none was added by code (State csDefault) the grid shows one
// column per visible field of the open dataset, remade whenever the dataset's fields change.
// The first Add (or RebuildColumns, or State csCustomized) makes the columns the code's own:
// from then on they stay as set, and each finds its field by name when the dataset opens.
// Clear goes back to the default columns.
class TDBGridColumns
{
public:
    explicit TDBGridColumns(TDBGrid *grid);
    ~TDBGridColumns();
    TDBGridColumns(const TDBGridColumns &) = delete;
    TDBGridColumns &operator=(const TDBGridColumns &) = delete;

    TDBGrid *Grid() const { return grid_; }
    int Count() const { return int(columns_.size()); }
    TColumn *Items(int index) const; // raises "List index out of bounds (n)" when outside
    TColumn *operator[](int index) const { return Items(index); }
    TColumn *Add();
    void Delete(int index);
    void Clear();
    // One column per field of the dataset, as the code's own columns.
    void RebuildColumns();
    TDBGridColumnsState State() const { return state_; }
    void SetState(TDBGridColumnsState state);
    // Changes between BeginUpdate and EndUpdate lay the grid out once, at the end.
    void BeginUpdate();
    void EndUpdate();
    int IndexOf(const TColumn *column) const;

private:
    friend class TColumn;
    friend class TDBGrid;
    void Move(int from, int to);
    void BuildDefault();
    void Changed();

    TDBGrid *grid_;
    std::vector<std::unique_ptr<TColumn>> columns_;
    TDBGridColumnsState state_ = csDefault;
    int updating_ = 0;
    bool pending_ = false;
};
