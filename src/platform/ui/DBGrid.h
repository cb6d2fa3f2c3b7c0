#pragma once

#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBGridColumns.h"

#include <QPersistentModelIndex>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class TDataSet;
class TDataSource;
class TEditMask;
class TField;
class TDBGridLink;
class TDBGridModel;

enum TDBGridOption {
    dgEditing = 0x1,
    dgAlwaysShowEditor = 0x2,
    dgTitles = 0x4,
    dgIndicator = 0x8,
    dgColumnResize = 0x10,
    dgColLines = 0x20,
    dgRowLines = 0x40,
    dgTabs = 0x80,
    dgRowSelect = 0x100,
    dgAlwaysShowSelection = 0x200,
    dgConfirmDelete = 0x400,
    dgCancelOnExit = 0x800,
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

enum TGridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

// (Sender, cell rectangle, index of the column in Columns, the column, state). The handler
// paints through the grid's Canvas(): it may change Canvas().Font()/Brush() and call
// DefaultDrawColumnCell, or fill and write the cell itself. The column's field shows the
// row being painted.
using TDrawColumnCellEvent = TEvent<void(QObject *Sender, const QRect &Rect, int DataCol,
                                         TColumn *Column, TGridDrawState State)>;
using TDBGridClickEvent = TEvent<void(TColumn *Column)>;

// The data grid: the rows of a data source's dataset in a QTableView, one row per record, the
// current record being the current row.
//
// It follows the dataset: scrolling moves the current row, edits, inserts and deletes show at
// once, and while the dataset's controls are disabled (DisableControls) nothing is redrawn;
// EnableControls redraws once. Columns: see TDBGridColumns (default columns from the fields,
// or columns added by code, at run time too). Only the rows on screen are ever read, so a
// dataset of any size shows at once.
//
// Keyboard (after the grid's OnKeyDown/OnKeyPress, which may zero the key to refuse it):
//   Up/Down, PgUp/PgDn, Ctrl+Home/End move the dataset's cursor; Down on the last row appends
//   a row (dgEditing, not read-only), Up on an untouched appended row drops it; Left/Right,
//   Home/End and (dgTabs) Tab/Shift+Tab change the selected column (Tab wraps to the next
//   row); Insert inserts a row, Ctrl+Del deletes the current one (asking "Excluir registro?"
//   with dgConfirmDelete); Esc gives back the cell being typed, or else cancels the row's edit;
//   Enter and F2 open or close the cell editor; typing opens it. BeforeInsert/BeforeDelete
//   handlers that abort (EAbort) refuse silently.
// Cell editing (dgEditing, the grid, column and field not read-only): the first typed key
// puts the dataset in edit (when the data source's AutoEdit allows), the cell editor follows
// the field's edit mask and refuses characters the field's kind cannot hold; the text goes to
// the field when the cell is left or the dataset posts or moves, and a value the field refuses
// keeps the editor open with the message. Moving to another row posts the row. The editor takes
// as many characters as the field's EditLimit. OnColExit runs before the column (and, for Tab
// at a row's end, the row) changes: a handler that aborts keeps the cursor in the cell.
// Mouse: a click selects the cell (OnCellClick); a click on a title runs OnTitleClick.
// Painting: each cell is drawn by DefaultDrawColumnCell (DefaultDrawing) and then by
// OnDrawColumnCell, which may colour it.
class TDBGrid : public TQtControl<QTableView>
{
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;

    TDBGridColumns &Columns() { return *columns_; }
    const TDBGridColumns &Columns() const { return *columns_; }
    TDBGridOptions Options() const { return options_; }
    void SetOptions(TDBGridOptions options);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor color);
    TCanvasFont &TitleFont() { return titleFont_; }
    const TCanvasFont &TitleFont() const { return titleFont_; }
    // The cells' font: the control's Font.
    const TCanvasFont &CellFont() const;
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool value) { defaultDrawing_ = value; }

    // The selected column (index in Columns) and its field.
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    TField *SelectedField() const;
    void SetSelectedField(TField *field);
    // The fields of the visible columns.
    int FieldCount() const { return int(visible_.size()); }
    TField *Fields(int index) const;

    bool EditorMode() const;
    void SetEditorMode(bool value);
    QLineEdit *InplaceEditor() const { return editor_; }
    int VisibleRowCount() const;
    // The rectangle of a cell on the viewport (row of the displayed rows, column of Columns).
    QRect CellRect(int row, int columnIndex) const;

    TCanvas &Canvas() { return canvas_; }
    void DefaultDrawColumnCell(const QRect &rect, int dataCol, TColumn *column,
                               TGridDrawState state);

    // Toggles the mark column ("X" / empty) of the current row and posts it.
    void ToggleMark();
    static QString MarkValue() { return QStringLiteral("X"); }

    TDrawColumnCellEvent OnDrawColumnCell;
    TDBGridClickEvent OnTitleClick;
    TDBGridClickEvent OnCellClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;

    void KeyDown(int &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void DoEnter() override;
    void DoExit() override;
    TColor DefaultColor() const override { return clWindow; }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole ForegroundRole() const override { return QPalette::Text; }

    virtual void ColEnter();
    virtual void ColExit();
    virtual void TitleClick(TColumn *column);
    virtual void CellClick(TColumn *column);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void changeEvent(QEvent *event) override;

private:
    friend class TDBGridLink;
    friend class TDBGridModel;
    friend class TDBGridDelegate;
    friend class TDBGridHeader;
    friend class TDBGridColumns;
    friend class TColumn;
    friend class TColumnTitle;

    // Data link notifications.
    void LinkActiveChanged();
    void RebindColumns();
    void LinkDataSetChanged();
    void LinkScrolled();
    void LinkRecordChanged(TField *field);
    void LinkEditingChanged();
    void LinkUpdateData();
    bool LinkFocusControl(TField &field);

    // Columns.
    void ColumnsChanged();
    void ColumnAppearanceChanged();
    void LayoutColumns();
    TColumn *ColumnAtModel(int modelColumn) const;
    int ModelColumnOf(int columnIndex) const;
    TColumn *SelectedColumn() const;
    TField *ShownField(const TColumn *column) const;
    int NextVisibleColumn(int from, int step) const;

    // Rows and the current cell.
    void SyncCurrent();
    void MoveToRow(int row);
    void MoveToCell(int row, int columnIndex);
    void EnterColumn(int index); // the column change after the exit from the old one
    void NextRow();
    void PriorRow();
    bool CanModifyData() const;

    // Cell editor.
    bool CanEditShow() const;
    bool CanEditModify();
    bool EditorVisible() const;
    void ShowEditor();
    void HideEditor();
    void HideEditorWidget();
    void UpdateEditor();
    void LoadEditorText();
    void CommitEditor();
    bool Escape();

    // Painting.
    void PaintCell(QPainter *painter, const QRect &rect, int row, int modelColumn);
    QString CellText(int row, int modelColumn) const;

    std::unique_ptr<TDBGridLink> link_;
    std::unique_ptr<TDBGridColumns> columns_;
    TDBGridModel *model_;
    QLineEdit *editor_;
    std::unique_ptr<TEditMask> editorMask_;
    TField *editorField_ = nullptr;
    bool editorMode_ = false;
    bool editorModified_ = false;
    int loadingEditor_ = 0;

    TDBGridOptions options_;
    bool readOnly_ = false;
    bool defaultDrawing_ = true;
    TColor fixedColor_ = clBtnFace;
    TCanvasFont titleFont_;
    mutable TCanvasFont cellFont_;
    TCanvas canvas_;

    TDataSet *boundDataSet_ = nullptr; // the dataset whose fields the columns hold
    std::vector<int> visible_;         // Columns indexes of the model's columns
    int selectedIndex_ = 0;
    int lastRow_ = -1;
    int syncing_ = 0;
    int layingOut_ = 0;
    QPersistentModelIndex pressed_;
};
