/*
 * Checks the string grid and the name and value list: cell storage, hidden columns, selection that
 * a handler can refuse, and in-place editing. The grid tests share a fixture that builds a small
 * grid next to an edit, which gives the focus somewhere else to go. Grid coordinates count the
 * title row as row 0, while the underlying Qt model starts at the first data row, so the same cell
 * has different row numbers in the two.
 */
#include "UiTestHelpers.h"

#include "platform/ui/Edit.h"
#include "platform/ui/StringGrid.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

class StringGridTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        form.resize(400, 300);
        auto *layout = new QVBoxLayout(&form);
        // The form is the parent of both controls and deletes them, so the fixture keeps plain
        // pointers and has no TearDown of its own.
        grid = new TStringGrid(&form);
        grid->SetName(QStringLiteral("grid"));
        layout->addWidget(grid);
        outro = new TEdit(&form);
        layout->addWidget(outro);
        grid->SetColCount(3);
        grid->SetRowCount(4);
        grid->SetCells(0, 0, QStringLiteral("Nome"));
        grid->SetCells(1, 0, QStringLiteral("Valor"));
        for (int r = 1; r < 4; ++r) {
            grid->SetCells(0, r, QStringLiteral("P%1").arg(r));
            grid->SetCells(1, r, QString());
        }
        // Width 0 hides the column; it still counts in ColCount and reads back as 0.
        grid->SetColWidths(2, 0);
    }

    TForm form;
    TStringGrid *grid = nullptr;
    TEdit *outro = nullptr;
};

TEST_F(StringGridTest, CelulasLinhasEColunasOcultas)
{
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("Valor"));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Nome"));
    EXPECT_EQ(grid->Cells(0, 3), QStringLiteral("P3"));
    EXPECT_EQ(grid->ColWidths(2), 0);
    EXPECT_TRUE(grid->isColumnHidden(2));
    grid->SetColWidths(0, 50);
    EXPECT_EQ(grid->ColWidths(0), 50);
    grid->SetCellColor(1, 2, clInfoBk);
    EXPECT_EQ(grid->CellColor(1, 2), clInfoBk);
    EXPECT_EQ(grid->CellColor(1, 1), clDefault);
    // The count includes the title row, so two rows leave the titles and P1.
    grid->SetRowCount(2);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("P1"));
}

// A handler refusing column 0 keeps the old cell, whether asked by code, mouse or keyboard;
// OnClick follows every accepted change.
TEST_F(StringGridTest, SelecaoRecusadaMantemCelula)
{
    int cliques = 0;
    grid->OnClick = {&form, [&](QObject *) { ++cliques; }};
    // Column 0 is refused whatever the row, so each move below that would end there must leave
    // both Row and Col as they were.
    grid->OnSelectCell = {&form, [](QObject *, int col, int, bool &pode) { pode = col != 0; }};
    ShowActive(form);
    EXPECT_TRUE(grid->SelectCell(1, 2));
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(cliques, 1);
    EXPECT_FALSE(grid->SelectCell(0, 3));
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);

    grid->setFocus();
    PressKey(Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1);
    PressKey(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(cliques, 2);
    // Model row 0 is grid row 1, so this click aims at the cell holding P1, in the refused column.
    // The selection stays on row 3 and no click is counted.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(cliques, 2);
    // The same row in column 1 is accepted, which brings the count to three: one selection by
    // code, one by keyboard and one by mouse.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 1)).center());
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(cliques, 3);
}

// Typing edits the cell at every keystroke; without editing nothing is typed in.
TEST_F(StringGridTest, EdicaoAvisaACadaTecla)
{
    QStringList avisos;
    grid->OnSetEditText = {&form, [&](QObject *, int col, int row, const QString &v) {
                               avisos << QStringLiteral("%1,%2=%3").arg(col).arg(row).arg(v);
                           }};
    ShowActive(form);
    grid->SelectCell(1, 2);
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("2"));
    EXPECT_FALSE(grid->EditorMode()) << "editing is off";
    EXPECT_TRUE(grid->Cells(1, 2).isEmpty());

    grid->SetEditing(true);
    // The key that opens the editor is also its first character. The two zeros then go to the
    // editor itself, and the handler hears 2, 20 and 200.
    QTest::keyClicks(grid, QStringLiteral("2"));
    ASSERT_TRUE(grid->EditorMode());
    auto *editor = qobject_cast<QLineEdit *>(grid->InplaceEditor());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("00"));
    EXPECT_EQ(avisos, (QStringList{"1,2=2", "1,2=20", "1,2=200"}));
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("200"));
    EXPECT_EQ(editor->text(), QStringLiteral("200"));
    // Storing the cell at every keystroke must not reload the editor: a cursor or selection that
    // jumped would spoil the next character typed.
    EXPECT_EQ(editor->cursorPosition(), 3);
    // Moving the focus away ends the edit, and the cell must keep what was typed.
    outro->SetFocus();
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("200"));
}

TEST_F(StringGridTest, ListaDeNomesEValores)
{
    auto *lista = new TValueListEditor(&form);
    EXPECT_EQ(lista->Cells(0, 0), QStringLiteral("Nome"));
    EXPECT_EQ(lista->Cells(1, 0), QStringLiteral("Valor"));
    EXPECT_EQ(lista->RowCount(), 2) << "an empty list shows one empty row";
    EXPECT_TRUE(lista->Keys(1).isEmpty());
    // The first insertion fills the empty row instead of adding one, so three insertions give four
    // rows with the title. Count leaves the title row out and says 3.
    lista->InsertRow(QStringLiteral("A"), QStringLiteral("Data"));
    lista->InsertRow(QStringLiteral("B"), QStringLiteral("Radio"));
    lista->InsertRow(QStringLiteral("C"), QStringLiteral("Valor"));
    EXPECT_EQ(lista->RowCount(), 4);
    EXPECT_EQ(lista->Count(), 3);
    EXPECT_EQ(lista->Keys(3), QStringLiteral("C"));
    EXPECT_EQ(lista->Values(QStringLiteral("B")), QStringLiteral("Radio"));
    // Clearing brings back the title and one empty row, and the next insertion uses that row
    // again.
    lista->Clear();
    EXPECT_EQ(lista->RowCount(), 2);
    EXPECT_TRUE(lista->Keys(1).isEmpty());
    lista->InsertRow(QStringLiteral("X"), QStringLiteral("Data"));
    EXPECT_EQ(lista->RowCount(), 2);
    EXPECT_EQ(lista->Keys(1), QStringLiteral("X"));
}

} // namespace
