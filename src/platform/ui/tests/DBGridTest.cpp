/*
 * Drives a TDBGrid on a real form with simulated keys and mouse clicks, and checks that the grid,
 * its dataset and the database table agree. The fixture binds the grid to the data source; a test
 * then adds columns or changes the SQL, opens the query, and usually shows the form and sets the
 * focus before it sends keys. A typed value goes from the cell editor to the field, to the cached
 * row on Post, and to the table with Apply(), so Stored() shows an edit after that call. Errors
 * met while a key is handled are collected in `messages`, and the delete question takes a reply
 * queued earlier in `dialogs`.
 */
#include "platform/ui/DBGrid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/tests/DBTestFixture.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>

namespace {

class DBGridTest : public DBFormTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: it creates the form and the data source used just
        // below.
        DBFormTest::SetUp();
        grid = new TDBGrid(form.get());
        // The focus tests log objectName(), so "DBGrid1" is part of their expected text.
        grid->SetName(QStringLiteral("DBGrid1"));
        // The right edge is at 570, which leaves the fixture's edit at x = 600 uncovered. The
        // height is far too small for 10000 rows, so the paging and scrolling checks have
        // something to scroll.
        grid->setGeometry(10, 10, 560, 400);
        grid->SetDataSource(source);
    }

    // Adds a column for a field, with a caption.
    TColumn *AddColumn(const char *field, const char *caption = nullptr)
    {
        // The first column added by hand takes the grid out of its default state, so from then on
        // it shows the added columns instead of one per field. The returned pointer is used after
        // the column is moved and after the query is reopened.
        TColumn *column = grid->Columns().Add();
        // Field names here are plain ASCII, while captions carry accents such as "Código" and so
        // are read as UTF-8 below.
        column->SetFieldName(QString::fromLatin1(field));
        // Without a caption the title is left unset, and the header falls back on the field's
        // label.
        if (caption)
            column->Title().SetCaption(QString::fromUtf8(caption));
        return column;
    }

    QString Cell(int row, int column) const
    {
        // Reads what the user would see, through the model. The column number counts the model's
        // columns, so a hidden column is skipped and a moved one has its new position.
        return grid->model()->index(row, column).data().toString();
    }

    // Counts from 0, where RecNo() counts from 1, hence the "RecNo() - 1" in the comparisons. It
    // is -1 when the grid has no current index.
    int CurrentRow() const { return grid->currentIndex().row(); }

    TDBGrid *grid = nullptr;
};

TEST_F(DBGridTest, ShowsTenThousandRowsAndFollowsTheCursor)
{
    // The database generates the rows, so no table is filled. Codes run from 1 to 10000 in order,
    // which makes the row index the code minus 1.
    query->SQL().SetText(
        QStringLiteral("select g as codigo, 'Produto ' || g as descricao, g * 1.5 as preco"
                       " from generate_series(1, 10000) g order by g"));
    query->Open();
    ShowActive(*form);
    grid->SetFocus();

    // Default columns: one per field, titled with the display label.
    EXPECT_EQ(grid->model()->rowCount(), 10000);
    EXPECT_EQ(grid->Columns().State(), csDefault);
    ASSERT_EQ(grid->Columns().Count(), 3);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("descricao"));
    EXPECT_EQ(Cell(9999, 1), QStringLiteral("Produto 10000"));

    query->Last();
    // A move made on the dataset must show in the grid; the key presses below check the opposite
    // direction.
    EXPECT_EQ(CurrentRow(), 9999);
    PressKey(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(query->RecNo(), 1);
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_PageDown);
    // Ctrl+Home leads to record 1, Down to 2, and Page Down adds one screenful. With 15 visible
    // rows the result would be 17; asking the grid for the count keeps the test independent of
    // font and row height.
    EXPECT_EQ(query->RecNo(), 2 + grid->VisibleRowCount());
    EXPECT_EQ(CurrentRow(), query->RecNo() - 1);
    query->Locate(QStringLiteral("codigo"), Variant(5000));
    EXPECT_EQ(CurrentRow(), 4999);
    // The row shown as current is really on screen.
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->CellRect(4999, 0)));

    // A click moves the dataset's cursor and selects the column.
    const QRect cell = grid->CellRect(5001, 2);
    // The row clicked is two below the current one, so it must be on screen as well. An invalid
    // rectangle would send the click to a meaningless point, so the test stops here in that case.
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(query->FieldByName(QStringLiteral("codigo")).AsInteger(), 5002);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    // Compares addresses: the grid must return the dataset's own field object, not an equal copy.
    EXPECT_EQ(grid->SelectedField(), &query->FieldByName(QStringLiteral("preco")));
}

TEST_F(DBGridTest, RunTimeColumnsFollowTheFieldsByName)
{
    query->Open();
    AddColumn("clinome", "Nome");
    TColumn *code = AddColumn("clicod", "Código");
    TColumn *city = AddColumn("clicidcod");
    // The hidden column stays in the collection but leaves the model, so three columns give a
    // columnCount() of 2.
    city->SetVisible(false);
    code->SetWidth(40);
    // The code column was added second and now comes first, so in the model 0 is the code and 1
    // the name. That is why Cell(1, 1) reads the second client's name.
    code->SetIndex(0);
    EXPECT_EQ(grid->Columns().State(), csCustomized);
    ASSERT_EQ(grid->model()->columnCount(), 2);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 40);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("BRUNO"));

    // Reopening (the fields are made again) keeps the columns, bound to the new fields.
    query->Close();
    EXPECT_EQ(grid->model()->rowCount(), 0);
    query->Open();
    // The column found its field again by name. A column that had kept the pointer from before
    // Close() would fail this address comparison.
    EXPECT_EQ(code->Field(), &query->FieldByName(QStringLiteral("clicod")));
    EXPECT_EQ(Cell(2, 1), QStringLiteral("CARLA"));

    // Clear goes back to one column per field.
    grid->Columns().Clear();
    EXPECT_EQ(grid->Columns().State(), csDefault);
    EXPECT_EQ(grid->model()->columnCount(), query->FieldCount());

    // Another open dataset given to the data source: its own fields and rows.
    TQuery other(&Db(), form.get());
    // Within this test `other` is this query and hides the fixture's edit of the same name. It
    // goes out of scope before TearDown() destroys the form.
    other.SQL().SetText(QStringLiteral("select cidnome from cid order by cidcod"));
    other.Open();
    // Clear() has put the grid back in the default state, so its columns are built from whatever
    // dataset arrives: one field and two cities give one column and two rows.
    source->SetDataSet(&other);
    EXPECT_EQ(grid->model()->columnCount(), 1);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("Santos"));
}

// While the dataset is closed the headers show the columns' titles: a set caption, the
// declared field's label, or nothing for a field not declared, never the raw field name.
TEST_F(DBGridTest, ClosedDatasetShowsTitlesNotFieldNames)
{
    // Two of the four columns get a field declared before opening. The other two cover the
    // remaining cases: a caption of its own, and neither caption nor declared field.
    query->AddField(QStringLiteral("clicod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    query->AddField(QStringLiteral("clinome"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Nome do cliente"));
    AddColumn("clicod");
    AddColumn("clinome");
    AddColumn("clicep", "CEP");
    AddColumn("clicidcod");
    // Joins the titles with "|", so that an empty title still leaves a trace: the closed dataset's
    // text ends in "|" because the fourth title is empty.
    const auto titulos = [this] {
        QStringList t;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            t << grid->model()->headerData(i, Qt::Horizontal).toString();
        return t.join(u'|');
    };
    ASSERT_FALSE(query->Active());
    EXPECT_EQ(titulos(), QStringLiteral("Código|Nome do cliente|CEP|"));
    ShowActive(*form);
    EXPECT_EQ(grid->horizontalHeader()->count(), 4);
    query->Open();
    // Once open, the undeclared field exists and its name fills the fourth title. The three other
    // titles must not change.
    EXPECT_EQ(titulos(), QStringLiteral("Código|Nome do cliente|CEP|clicidcod"));
}

TEST_F(DBGridTest, EditsACellThroughTheFieldsMask)
{
    // The "0" in the mask's second part keeps the literals out of the stored value. The eight
    // digits of "04538132" therefore fit the field's size of 8, although "04.538-132" has ten
    // characters.
    query->AddField(QStringLiteral("clicep"), ftString, 8)
        .SetEditMask(QStringLiteral("00.000\\-000;0;_"));
    // Used at the end of the test, where typing into this column must do nothing.
    AddColumn("clicod")->SetReadOnly(true);
    AddColumn("clinome");
    AddColumn("clicep");
    query->Open();
    ShowActive(*form);
    grid->SetFocus();
    grid->SetSelectedIndex(2);

    TypeText(grid, QStringLiteral("04538"));
    // Typing alone has opened the editor and put the row in edit. The check is an ASSERT because
    // the next steps use the in-place editor, which has to exist.
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(query->State(), dsEdit);
    TypeText(grid->InplaceEditor(), QStringLiteral("132"));
    // The display text includes the mask's literals; the table is checked below for the bare
    // digits.
    EXPECT_EQ(grid->InplaceEditor()->displayText(), QStringLiteral("04.538-132"));

    PressKey(Qt::Key_Down); // leaving the row posts it
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(query->RecNo(), 2);
    Apply();
    // Stored() reads the table with its own query, so it sees the change after Apply() has written
    // the cached row.
    EXPECT_EQ(Stored(1, "clicep"), QStringLiteral("04538132"));

    // An incomplete mask keeps the editor and the row, with the mask's message.
    TypeText(grid, QStringLiteral("123"));
    PressKey(Qt::Key_Up);
    // "123" fills three of the mask's eight places, so leaving the row raises an error, which the
    // fixture's handler records. Comparing the whole list also proves that it was reported once
    // and that the earlier steps reported nothing.
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "Invalid input value. Use escape key to abandon changes")});
    EXPECT_EQ(query->RecNo(), 2);
    EXPECT_TRUE(grid->EditorMode());
    // Esc gives back the cell; a second Esc cancels the row's edit.
    PressKey(Qt::Key_Escape);
    // The first Esc drops the typed text, and the cell shows the second client's stored value
    // again. The row remains in dsEdit, because typing had started an edit of the record.
    EXPECT_EQ(Cell(1, 2), QStringLiteral("11010000"));
    EXPECT_EQ(query->State(), dsEdit);
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(query->State(), dsBrowse);

    // A read-only column takes no typing.
    grid->SetSelectedIndex(0);
    TypeText(grid, QStringLiteral("9"));
    EXPECT_FALSE(grid->EditorMode());
    // A refused key must not start an edit of the record either; otherwise the row would be left
    // in dsEdit with nothing changed.
    EXPECT_EQ(query->State(), dsBrowse);
}

TEST_F(DBGridTest, BadInputInACellKeepsTheRowUnposted)
{
    AddColumn("clicidcod");
    AddColumn("clinasc");
    query->Open();
    ShowActive(*form);
    grid->SetFocus();

    TypeText(grid, QStringLiteral("7x"));
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("7")); // the letter was refused
    // Changing the column leaves the "7" cell for the date cell, so the row already holds a
    // pending edit when the bad date is refused.
    grid->SetSelectedIndex(1);
    TypeText(grid, QStringLiteral("31/02/2024"));
    PressKey(Qt::Key_Down);
    // February 2024 has 29 days, so the text has the form of a date but names no real day. The
    // value is checked when the cell is left, not while it is typed.
    EXPECT_EQ(messages, QStringList{QStringLiteral("'31/02/2024' is not a valid date")});
    EXPECT_EQ(query->State(), dsEdit);
    EXPECT_EQ(query->RecNo(), 1);
    EXPECT_TRUE(grid->EditorMode());
    // The focus has to stay in the editor, so that the user can correct the text at once.
    EXPECT_TRUE(grid->InplaceEditor()->hasFocus());
    query->Cancel();
    // Apply() was not called and the edit was cancelled, so the table still has city 1 for this
    // client.
    EXPECT_EQ(Stored(1, "clicidcod"), QStringLiteral("1"));
}

TEST_F(DBGridTest, RequiredFieldSelectsItsColumnAndAutoEditOffRefusesTyping)
{
    AddColumn("clicod");
    AddColumn("clinome");
    query->Open();
    ShowActive(*form);
    // The focus starts outside the grid, so that finding it there after the failed Post proves
    // that the grid took it.
    other->SetFocus();

    // The query has no declared fields here, so this field exists after Open() and can be changed
    // from that point.
    query->FieldByName(QStringLiteral("clinome")).SetRequired(true);
    query->Edit();
    query->FieldByName(QStringLiteral("clinome")).Clear();
    // Post() is called directly, not through a key, so the exception reaches the test instead of
    // the application handler.
    EXPECT_THROW(query->Post(), EDatabaseError);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->SelectedIndex(), 1);
    // Leaves dsEdit, so that the second half starts from a browsing dataset.
    query->Cancel();

    // With AutoEdit off, typing may not start an edit by itself. The grid still has the focus and
    // the name column selected from the failed Post, so the key does reach an editable cell.
    source->SetAutoEdit(false);
    TypeText(grid, QStringLiteral("Z"));
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("ANA"));
}

TEST_F(DBGridTest, GridKeyboardInsertsAppendsDeletesAndScreensCanRefuse)
{
    AddColumn("clicod");
    AddColumn("clinome");
    query->Open();
    ShowActive(*form);
    grid->SetFocus();

    // Down on the last row appends a row; Up on it, untouched, drops it.
    query->Last();
    // From the third and last row, Down adds a fourth, whose index is 3.
    PressKey(Qt::Key_Down);
    EXPECT_EQ(query->State(), dsInsert);
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(CurrentRow(), 3);
    PressKey(Qt::Key_Down); // nothing below an untouched new row
    EXPECT_EQ(grid->model()->rowCount(), 4);
    // The new row holds no values, so leaving it upwards cancels it instead of posting an empty
    // client.
    PressKey(Qt::Key_Up);
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(CurrentRow(), 2);

    // Insert inserts at the current row; typed values go in; Tab moves along the row.
    query->First();
    PressKey(Qt::Key_Insert);
    EXPECT_EQ(query->State(), dsInsert);
    EXPECT_EQ(CurrentRow(), 0);
    // Typing fills the code, Tab moves to the name, and Down posts the row because it now holds
    // values.
    TypeText(grid, QStringLiteral("9"));
    PressKey(Qt::Key_Tab);
    TypeText(grid, QStringLiteral("NOVO"));
    PressKey(Qt::Key_Down);
    EXPECT_EQ(query->State(), dsBrowse);
    // The new row stays at index 0 although the SQL orders by code and 9 is the highest: posting
    // does not run the query again.
    EXPECT_EQ(Cell(0, 1), QStringLiteral("NOVO"));
    Apply();
    EXPECT_EQ(Stored(9, "clinome"), QStringLiteral("NOVO"));

    // A screen refuses the keys in OnKeyDown, or aborts in BeforeInsert / BeforeDelete.
    grid->OnKeyDown = [](QObject *, int &key, TShiftState) {
        // The key is passed by reference, and setting it to 0 consumes it, so the grid does not
        // act on it.
        if (key == VK_INSERT || key == VK_DOWN)
            key = 0;
    };
    // On the last row Down would append, so both keys would start an insert if the handler let
    // them through.
    query->Last();
    PressKey(Qt::Key_Insert);
    PressKey(Qt::Key_Down);
    EXPECT_EQ(query->State(), dsBrowse);
    // With the handler gone the keys reach the grid again, and the refusal must now come from the
    // dataset's events.
    grid->OnKeyDown = nullptr;
    // Abort() stops the operation silently: the test expects the dataset in dsBrowse and no
    // message at all.
    query->BeforeInsert = [](TDataSet &) { Abort(); };
    query->BeforeDelete = [](TDataSet &) { Abort(); };
    PressKey(Qt::Key_Insert);
    PressKey(Qt::Key_Down);
    // The reply has to be queued before the key is sent, since the question is asked while the key
    // is being handled.
    dialogs.Answer(mrOk, QStringLiteral("Excluir registro?"));
    PressKey(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(query->State(), dsBrowse);
    // Three original clients plus the inserted one; neither the refused inserts nor the refused
    // deletion changed the count.
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    // Ctrl+Del deletes after the question; Cancel keeps the row.
    query->BeforeDelete = nullptr;
    dialogs.Answer(mrCancel, QStringLiteral("Excluir registro?"));
    PressKey(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->model()->rowCount(), 4);
    dialogs.Answer(mrOk, QStringLiteral("Excluir registro?"));
    PressKey(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // The deleted record was the last one, so the cursor had to move. Grid and dataset must agree
    // on where it went.
    EXPECT_EQ(CurrentRow(), query->RecNo() - 1);
}

TEST_F(DBGridTest, ColumnEventsTitleClickAndMarkColumn)
{
    // The mark is a computed column that does not exist in the table. The cast gives it a length
    // of one, enough for "X".
    query->SQL().SetText(QStringLiteral(
        "select cast('' as varchar(1)) as marca, clicod, clinome from cli order by clicod"));
    TColumn *mark = AddColumn("marca");
    mark->SetMarkColumn(true);
    AddColumn("clicod");
    AddColumn("clinome");
    query->Open();
    ShowActive(*form);
    grid->SetFocus();

    QStringList log;
    // Both handlers log the selected index at the moment they run: the exit event still sees the
    // old column and the enter event sees the new one.
    grid->OnColExit = [&](QObject *) {
        log << QStringLiteral("exit %1").arg(grid->SelectedIndex());
    };
    grid->OnColEnter = [&](QObject *) {
        log << QStringLiteral("enter %1").arg(grid->SelectedIndex());
    };
    grid->OnTitleClick = [&](TColumn *c) { log << QStringLiteral("title ") + c->FieldName(); };
    grid->OnCellClick = [&](TColumn *c) { log << QStringLiteral("cell ") + c->FieldName(); };

    PressKey(Qt::Key_Tab);
    PressKey(Qt::Key_Right);
    // Clicks five pixels inside the second title. The log gains just the title entry, so a title
    // click does not change the selected column.
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(grid->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(log, (QStringList{QStringLiteral("exit 0"), QStringLiteral("enter 1"),
                                QStringLiteral("exit 1"), QStringLiteral("enter 2"),
                                QStringLiteral("title clicod")}));

    // Space on the mark column, and a click on a mark cell, toggle "X".
    grid->SetSelectedIndex(0);
    PressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(query->FieldByName(QStringLiteral("marca")).AsString(), QStringLiteral("X"));
    // The toggle posts the row itself, so marking does not leave the dataset in edit.
    EXPECT_EQ(query->State(), dsBrowse);
    PressKey(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(query->FieldByName(QStringLiteral("marca")).AsString(), QString());
    // Going back to column 0 also fires column events; clearing the log leaves just the click's
    // own entry to compare.
    log.clear();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->CellRect(2, 0).center());
    // One click both moves to the third record and marks it; the user does not have to select the
    // row first.
    EXPECT_EQ(query->RecNo(), 3);
    EXPECT_EQ(Cell(2, 0), QStringLiteral("X"));
    EXPECT_EQ(log, QStringList{QStringLiteral("cell marca")});
    // The user's marks stay in the cache only.
    EXPECT_EQ(query->UpdateStatus(), usModified);
}

TEST_F(DBGridTest, KeyPressDoubleClickFocusEventsAndOptions)
{
    AddColumn("clicod");
    AddColumn("clinome");
    query->Open();
    ShowActive(*form);
    // The edit has the focus before the handlers are attached, so this move is not logged.
    other->SetFocus();

    QStringList log;
    grid->OnEnter = [&](QObject *s) { log << QStringLiteral("enter ") + s->objectName(); };
    grid->OnExit = [&](QObject *s) { log << QStringLiteral("exit ") + s->objectName(); };
    // One handler serves both controls and tells them apart by the sender's name. The edit gets no
    // exit handler, so leaving it adds nothing to the log.
    other->OnEnter = grid->OnEnter;
    grid->OnDblClick = [&](QObject *) { log << QStringLiteral("dblclick %1").arg(query->RecNo()); };
    // The screen's key filter sees what is typed into the cells too: it upper-cases letters
    // and drops digits.
    grid->OnKeyPress = [](QObject *, QChar &key) {
        // A null character drops the key, so "a1b" arrives in the cell as "AB".
        if (key.isDigit())
            key = QChar();
        else
            key = key.toUpper();
    };

    grid->SetFocus();
    grid->SetSelectedIndex(1);
    PressKey(Qt::Key_End);
    TypeText(grid, QStringLiteral("a1b"));
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->text(), QStringLiteral("AB"));
    // Closing the cell editor (Enter, Esc) keeps the focus in the grid: no exit, no enter.
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(grid->EditorMode());
    // F2 opens the editor without typing a character.
    PressKey(Qt::Key_F2);
    EXPECT_TRUE(grid->EditorMode());
    // The row is still in edit from the typed "AB": the first Esc closes the editor and the second
    // cancels the record.
    PressKey(Qt::Key_Escape);
    PressKey(Qt::Key_Escape);
    EXPECT_EQ(query->State(), dsBrowse);
    TypeText(grid, QStringLiteral("7"));
    EXPECT_FALSE(grid->EditorMode()); // a dropped key opens no editor
    EXPECT_EQ(query->State(), dsBrowse);

    // The log expects record 2, so the cursor has to reach the clicked row before the double-click
    // event runs.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                       grid->CellRect(1, 0).center());
    other->SetFocus();
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("enter DBGrid1"), QStringLiteral("dblclick 2"),
                           QStringLiteral("exit DBGrid1"), QStringLiteral("enter EditOutro")}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    // Without dgEditing the grid only browses: no typing, no Insert, no append below the last
    // row, no deletion.
    grid->OnKeyPress = nullptr;
    // Takes out the single flag and keeps the other options as they were.
    grid->SetOptions(grid->Options() & ~TDBGridOptions(dgEditing));
    grid->SetFocus();
    query->Last();
    TypeText(grid, QStringLiteral("X"));
    PressKey(Qt::Key_Insert);
    PressKey(Qt::Key_Down);
    PressKey(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    // The typed "AB" was cancelled and the later keys were refused, so the cache holds no change.
    EXPECT_FALSE(query->UpdatesPending());

    // Row selection: the whole row is the selection, Left/Right do not change the column.
    grid->SetOptions(grid->Options() | dgEditing | dgRowSelect);
    // Starting at column 0 gives Right somewhere to go, so an unchanged index shows that the key
    // was ignored.
    grid->SetSelectedIndex(0);
    PressKey(Qt::Key_Right);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    // dgEditing is set again at this point; row selection alone is enough to keep the editor
    // closed.
    TypeText(grid, QStringLiteral("Y"));
    EXPECT_FALSE(grid->EditorMode());

    // Without titles the header goes away.
    EXPECT_TRUE(grid->horizontalHeader()->isVisible());
    grid->SetOptions(grid->Options() & ~TDBGridOptions(dgTitles));
    EXPECT_FALSE(grid->horizontalHeader()->isVisible());
}

TEST_F(DBGridTest, DrawColumnCellColoursRowsByValue)
{
    AddColumn("clicod");
    // The width leaves blank space to the right of the short names, where the pixels are sampled
    // below.
    AddColumn("clinome")->SetWidth(200);
    query->Open();
    ShowActive(*form);
    other->SetFocus(); // no selected-cell colours in the picture

    QList<int> paintedCodes;
    grid->OnDrawColumnCell = [&](QObject *, const QRect &rect, int dataCol, TColumn *column,
                                 TGridDrawState) {
        if (dataCol != 1)
            return;
        // While a row is painted, the dataset's fields give that row's values, not the cursor's.
        // This lets the handler choose a colour by value, and it is why code 2 turns up while
        // RecNo() stays 1.
        const int code = query->FieldByName(QStringLiteral("clicod")).AsInteger();
        paintedCodes << code;
        EXPECT_EQ(column->Field()->AsString(),
                  code == 2 ? QStringLiteral("BRUNO") : column->Field()->AsString());
        if (code == 2) {
            // The colours have to be set before DefaultDrawColumnCell, which draws the cell with
            // the canvas as it stands. Rows that the handler leaves alone keep their normal look.
            grid->Canvas().Brush().SetColor(clYellow);
            grid->Canvas().Font().SetColor(clRed);
            grid->DefaultDrawColumnCell(rect, dataCol, column, {});
        }
    };
    // grab() paints the viewport immediately, so the handler has run and filled paintedCodes by
    // the next line.
    const QImage picture = grid->viewport()->grab().toImage();
    const QRect plain = grid->CellRect(0, 1);
    const QRect coloured = grid->CellRect(1, 1);
    const QPoint margin(-3, 0); // right edge of the cell, away from the text
    // Samples three pixels left of and two below the cell's top right corner, where there is
    // background but no text or cell border.
    EXPECT_EQ(picture.pixelColor(coloured.topRight() + margin + QPoint(0, 2)), QColor(Qt::yellow));
    EXPECT_NE(picture.pixelColor(plain.topRight() + margin + QPoint(0, 2)), QColor(Qt::yellow));
    // Checks that each code occurs, not how often, since a cell may be painted more than once.
    EXPECT_TRUE(paintedCodes.contains(1) && paintedCodes.contains(2) && paintedCodes.contains(3));
    // Painting read other rows without moving the cursor or firing events.
    EXPECT_EQ(query->RecNo(), 1);
}

TEST_F(DBGridTest, DisableControlsStopsRepaintsAndEnableRefreshesOnce)
{
    AddColumn("clicod");
    AddColumn("clilimite");
    query->Open();
    ShowActive(*form);
    // Lets the first paints happen now, so that they are not counted below.
    QCoreApplication::processEvents();

    int paints = 0;
    int notices = 0;
    // Counts paint events and returns false, so that the viewport still receives them. Qt drops
    // the filter when this object is destroyed at the end of the test.
    struct PaintCounter : QObject
    {
        int *count;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &paints;
    grid->viewport()->installEventFilter(&counter);
    QAbstractItemModel *model = grid->model();
    // Three kinds of model signal share one counter, so the refresh may use whichever it likes, as
    // long as it sends a single one.
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++notices; });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++notices; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++notices; });

    query->DisableControls();
    for (query->First(); !query->Eof(); query->Next()) {
        query->Edit();
        query->FieldByName(QStringLiteral("clilimite")).SetAsFloat(99);
        query->Post();
        // Gives a pending repaint the chance to run inside the loop. Without this the paint count
        // would be 0 whether or not the controls were disabled.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(notices, 0);
    // The dataset has already run to its end, while the grid keeps the row it last showed.
    EXPECT_EQ(CurrentRow(), 0); // still where it was drawn

    query->EnableControls();
    // Three edits, three posts and the cursor moves are reported together as one change.
    EXPECT_EQ(notices, 1);
    // Repaints wait in the event queue, so they are counted after it has been processed.
    QCoreApplication::processEvents();
    EXPECT_GE(paints, 1);
    // Next() at the end of the data stays on the last record, the third, which is row 2.
    EXPECT_EQ(CurrentRow(), 2);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("99"));
}

} // namespace
