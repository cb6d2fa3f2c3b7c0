/*
 * Presents a table widget as a grid whose row 0 is the horizontal header, so grid row r is table
 * row r - 1 throughout. Writes go through ItemAt, which creates missing items, while reads leave
 * them missing and return defaults. The delegate paints coloured cells and sends typed text to
 * EditorTextEdited, and currentChanged lets OnSelectCell refuse a move. TValueListEditor builds a
 * two-column list of keys and values on top, counting its real rows in count_.
 */
#include "platform/ui/StringGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// The cell's colour as it was given (a system colour stays one).
constexpr int CorDaCelula = Qt::UserRole + 1;
} // namespace

// The cells' editor and painting: the editor hands every typed change to the grid; a cell with
// its own colour is filled with it whether selected or not.
class TStringGridDelegate : public QStyledItemDelegate
{
public:
    explicit TStringGridDelegate(TStringGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        // A persistent index follows the cell when rows are inserted or removed while the editor
        // is open, and turns invalid if the cell goes away.
        const QPersistentModelIndex celula(index);
        // textEdited fires for the user's typing but not for setText, so filling the editor in
        // setEditorData does not come back as an edit.
        QObject::connect(editor, &QLineEdit::textEdited, grid_,
                         [grid = grid_, celula](const QString &t) {
                             if (celula.isValid())
                                 grid->EditorTextEdited(celula, t);
                         });
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *e = static_cast<QLineEdit *>(editor);
        const QString texto = index.data(Qt::EditRole).toString();
        // The grid's own echo of a typed change leaves the editor (and its cursor) alone.
        if (e->text() != texto)
            e->setText(texto);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QVariant fundo = index.data(Qt::BackgroundRole);
        // Without a colour of its own the cell gets the standard painting, selection included.
        if (!fundo.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        painter->fillRect(option.rect, fundo.value<QBrush>());
        // The fill hides the usual selection colour, so the current cell of a focused grid is
        // marked by white text instead of black.
        const bool destaque = grid_->hasFocus() && grid_->currentIndex() == index;
        painter->setPen(destaque ? Qt::white : Qt::black);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 2, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    TStringGrid *grid_;
};

TStringGrid::TStringGrid(QWidget *parent) : TQtControl<QTableWidget>(parent)
{
    verticalHeader()->hide();
    // One line per cell, as many rows as fit.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setItemDelegate(new TStringGridDelegate(this));
    SetEditing(false);
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetColCount(int count)
{
    setColumnCount(count);
    // A column without a header item would show its number as the title; an empty item keeps it
    // blank.
    for (int c = 0; c < count; ++c)
        if (!horizontalHeaderItem(c))
            setHorizontalHeaderItem(c, new QTableWidgetItem());
}

void TStringGrid::SetRowCount(int count)
{
    // The count includes the header row: 5 means four table rows, and both 0 and 1 mean none.
    setRowCount(qMax(0, count - 1));
}

// Finds the item behind a grid cell, creating it when the cell is still empty, and returns null
// outside the grid. The row limit is inclusive because of the header: with four table rows, 0 to 4
// are valid.
QTableWidgetItem *TStringGrid::ItemAt(int col, int row)
{
    if (col < 0 || col >= columnCount() || row < 0 || row > rowCount())
        return nullptr;
    if (row == 0) {
        if (!horizontalHeaderItem(col))
            setHorizontalHeaderItem(col, new QTableWidgetItem());
        return horizontalHeaderItem(col);
    }
    if (!item(row - 1, col))
        setItem(row - 1, col, new QTableWidgetItem());
    return item(row - 1, col);
}

QString TStringGrid::Cells(int col, int row) const
{
    const QTableWidgetItem *i = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return i ? i->text() : QString();
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    if (QTableWidgetItem *i = ItemAt(col, row))
        i->setText(text);
}

TColor TStringGrid::CellColor(int col, int row) const
{
    const QTableWidgetItem *i = row == 0 ? nullptr : item(row - 1, col);
    const QVariant cor = i ? i->data(CorDaCelula) : QVariant();
    // The colour is read from its own role rather than from the brush, which holds only the
    // converted colour.
    return cor.isValid() ? TColor(cor.toUInt()) : clDefault;
}

void TStringGrid::SetCellColor(int col, int row, TColor color)
{
    if (row == 0)
        return;
    if (QTableWidgetItem *i = ItemAt(col, row)) {
        // Both values mean no colour: clearing the two roles sends the cell back to the standard
        // painting.
        const bool nenhuma = color == clDefault || color == clNone;
        i->setData(CorDaCelula, nenhuma ? QVariant() : QVariant(uint(color)));
        i->setData(Qt::BackgroundRole,
                   nenhuma ? QVariant() : QVariant(QBrush(ColorToQColor(color))));
    }
}

int TStringGrid::ColWidths(int col) const
{
    return isColumnHidden(col) ? 0 : columnWidth(col);
}

void TStringGrid::SetColWidths(int col, int width)
{
    // A width of zero or less hides the column, and ColWidths reports a hidden column as 0.
    setColumnHidden(col, width <= 0);
    if (width > 0)
        setColumnWidth(col, width);
}

int TStringGrid::Row() const
{
    // With no current cell the table gives -1, so this returns 0, the header's row, which
    // SelectCell never accepts.
    return currentRow() + 1;
}

int TStringGrid::Col() const
{
    return qMax(0, currentColumn());
}

void TStringGrid::SetRow(int row)
{
    SelectCell(Col(), row);
}

void TStringGrid::SetCol(int col)
{
    // When no row is current, the first data row is used, since row 0 would be rejected.
    SelectCell(col, qMax(1, Row()));
}

bool TStringGrid::SelectCell(int col, int row)
{
    if (row < 1 || row >= RowCount() || col < 0 || col >= ColCount())
        return false;
    setCurrentCell(row - 1, col);
    // OnSelectCell may have refused the move, so success is judged by where the current cell ended
    // up.
    return Row() == row && Col() == col;
}

void TStringGrid::SetEditing(bool editing)
{
    editing_ = editing;
    setEditTriggers(editing ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::DoubleClicked
                            : QAbstractItemView::NoEditTriggers);
}

bool TStringGrid::EditorMode() const
{
    return state() == QAbstractItemView::EditingState;
}

QWidget *TStringGrid::InplaceEditor() const
{
    return EditorMode() ? indexWidget(currentIndex()) : nullptr;
}

// Asks OnSelectCell about each move to a valid cell, passing the grid row. A refusal puts the
// previous cell back and skips both the base handling and Click().
void TStringGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (voltando_)
        return;
    bool pode = true;
    if (current.isValid() && OnSelectCell)
        OnSelectCell(this, current.column(), current.row() + 1, pode);
    if (!pode) {
        // Going back triggers this method again; the flag makes that inner call return at once, so
        // the handler is not asked about the return.
        voltando_ = true;
        selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
        voltando_ = false;
        return;
    }
    QTableWidget::currentChanged(current, previous);
    if (current.isValid())
        UserEvent([this] { Click(); });
}

void TStringGrid::EditorTextEdited(const QModelIndex &index, const QString &text)
{
    // Stores every keystroke, so the cell already holds the new text when OnSetEditText runs,
    // before the editor closes.
    model()->setData(index, text, Qt::EditRole);
    if (OnSetEditText)
        UserEvent([&] { OnSetEditText(this, index.column(), index.row() + 1, text); });
}

// ---------------------------------------------------------------------------------------------

TValueListEditor::TValueListEditor(QWidget *parent) : TStringGrid(parent)
{
    // The columns must exist before the titles are set, because SetCells ignores a column outside
    // the grid.
    SetColCount(2);
    SetCells(0, 0, QStringLiteral("Nome"));
    SetCells(1, 0, QStringLiteral("Valor"));
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    Clear();
}

void TValueListEditor::Clear()
{
    count_ = 0;
    // setRowCount counts table rows and drops them all with their contents; SetRowCount counts the
    // header too, so 2 leaves one blank row.
    setRowCount(0);
    SetRowCount(2);
}

void TValueListEditor::InsertRow(const QString &key, const QString &value, bool append)
{
    // Appending goes after the last real row; otherwise the new row takes the place of the current
    // one, or row 1 when none is current.
    const int linha = append ? count_ + 1 : qMax(1, Row());
    // The first appended entry fills the blank row left by Clear, so no row is inserted for it.
    if (count_ > 0 || !append)
        insertRow(linha - 1);
    ++count_;
    // Trims the table to the header plus the real rows. Inserting without append into an empty
    // list makes two table rows for a moment, and this drops the spare blank one.
    SetRowCount(qMax(2, count_ + 1));
    SetCells(0, linha, key);
    SetCells(1, linha, value);
}

QString TValueListEditor::Values(const QString &key) const
{
    // The first exact, case-sensitive match wins. The loop stops at count_, so the blank row of an
    // empty list is not searched, and a missing key gives an empty string.
    for (int r = 1; r <= count_; ++r)
        if (Cells(0, r) == key)
            return Cells(1, r);
    return QString();
}
