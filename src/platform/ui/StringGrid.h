#pragma once

#include "platform/ui/Colors.h"
#include "platform/ui/Control.h"

#include <QTableWidget>

// (Sender, column, row, may the cell become current).
using TSelectCellEvent = TEvent<void(QObject *Sender, int ACol, int ARow, bool &CanSelect)>;
// (Sender, column, row, the text now in the cell): at every change typed in the cell editor.
using TSetEditEvent = TEvent<void(QObject *Sender, int ACol, int ARow, const QString &Value)>;

// A grid of texts. Row 0 is the fixed title row (Cells(col, 0) are the column titles); the data
// rows are 1 … RowCount-1, and Row/Col name the current cell in those numbers.
// - OnSelectCell runs before a cell becomes current, by mouse, keyboard or code; a handler that
//   refuses keeps the old cell. OnClick runs after the current cell changed.
// - Editing (SetEditing): typing or F2 opens the cell's editor; every change typed goes to the
//   cell at once and raises OnSetEditText. Esc closes the editor.
// - A column of width 0 is hidden.
// - A cell given a colour of its own (SetCellColor) keeps it when selected; its text is black,
//   white while it is the current cell of the focused grid, 2 pixels from its left and top.
class TStringGrid : public TQtControl<QTableWidget>
{
    Q_OBJECT
public:
    explicit TStringGrid(QWidget *parent = nullptr);
    ~TStringGrid() override;

    int ColCount() const { return columnCount(); }
    void SetColCount(int count);
    // With the title row.
    int RowCount() const { return rowCount() + 1; }
    void SetRowCount(int count);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    TColor CellColor(int col, int row) const;
    void SetCellColor(int col, int row, TColor color);

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);

    int Row() const;
    int Col() const;
    void SetRow(int row);
    void SetCol(int col);
    // Makes (col, row) the current cell, through OnSelectCell; false when refused.
    bool SelectCell(int col, int row);

    bool Editing() const { return editing_; }
    void SetEditing(bool editing);
    bool EditorMode() const;
    QWidget *InplaceEditor() const;

    TSelectCellEvent OnSelectCell;
    TSetEditEvent OnSetEditText;

    TColor DefaultColor() const override { return clWindow; }

protected:
    QPalette::ColorRole BackgroundRole() const override { return QPalette::Base; }
    QPalette::ColorRole ForegroundRole() const override { return QPalette::Text; }
    bool ClicksOnMouseRelease() const override { return false; }
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class TStringGridDelegate;
    void EditorTextEdited(const QModelIndex &index, const QString &text);
    QTableWidgetItem *ItemAt(int col, int row);

    bool editing_ = false;
    bool voltando_ = false;
};

// A two-column name/value list on the string grid: titles "Nome" and "Valor", one row per
// pair (an empty list still shows one empty row, as RowCount never drops below 2). Read only.
class TValueListEditor : public TStringGrid
{
    Q_OBJECT
public:
    explicit TValueListEditor(QWidget *parent = nullptr);

    void Clear();
    void InsertRow(const QString &key, const QString &value, bool append = true);
    QString Keys(int row) const { return Cells(0, row); }
    QString Values(const QString &key) const;
    int Count() const { return count_; }

private:
    int count_ = 0;
};
