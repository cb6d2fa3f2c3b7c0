/*
 * Checks an in-memory dataset and its data source: event order, cursor moves, searching,
 * filtering, field conversion and formatting, and the notices that reach linked controls. Most
 * tests fill a small four-row table, put the cursor or state where the case starts, attach
 * handlers, act, and compare the ids, values or recorded calls with a literal. Handlers are
 * usually attached after filling, because appending and posting rows raise the same events that a
 * test counts. The parameterized tests take their inputs and expected results from case tables,
 * while tests that need other fields build their own table. Fields are added before a table is
 * opened, since an open one refuses new fields.
 */
#include "platform/db/TDataSource.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/NomesCasos.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Items table: id, name, qtde, dt, check.
struct Items
{
    TMemTable table;
    // Declared after the table, so it is destroyed first and its dataset still exists at that
    // moment.
    TDataSource source;

    // The fields go in before Open, because AddField throws on an open table. The order fixes the
    // indexes that Fields(n) uses: id is 0 and check is 4. Only id and name get labels, so a test
    // can also see a field without one fall back to its field name. The table is left open and
    // empty.
    Items()
    {
        table.setObjectName(QStringLiteral("QItens"));
        table.AddField(QStringLiteral("id"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
        table.AddField(QStringLiteral("name"), ftString, 30)
            .SetDisplayLabel(QStringLiteral("Nome"));
        table.AddField(QStringLiteral("qtde"), ftFloat)
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
        table.AddField(QStringLiteral("dt"), ftDate);
        table.AddField(QStringLiteral("check"), ftFixedChar, 1);
        source.SetDataSet(&table);
        table.Open();
    }

    // Appends one row and posts it. A quantity of Variant::Null() is written as NULL, while a date
    // or check left out is not written at all, so that field keeps the NULL of a new row. The row
    // always goes to the end, whatever row was current before.
    void Add(int id, const QString &name, const Variant &qtde, const QDate &dt = QDate(),
             const QString &check = QString())
    {
        table.Append();
        table.FieldByName(QStringLiteral("id")).SetAsInteger(id);
        table.FieldByName(QStringLiteral("name")).SetAsString(name);
        table.FieldByName(QStringLiteral("qtde")).SetValue(qtde);
        if (dt.isValid())
            table.FieldByName(QStringLiteral("dt")).SetValue(Variant(dt));
        // Tests for a null string, not an empty one: an empty but non-null text would still be
        // written to the field.
        if (!check.isNull())
            table.FieldByName(QStringLiteral("check")).SetAsString(check);
        table.Post();
    }

    // The expected ids in later tests rest on these rows. Row 3 has a NULL quantity, row 2 has
    // zero, row 4 has no date, and rows 2 and 4 have no check. Accents and mixed case in the names
    // serve the text comparisons. First puts the cursor on row 1, so the tests start from a known
    // place.
    void Fill()
    {
        Add(1, QStringLiteral("Arroz"), 10.0, QDate(2024, 1, 10), QStringLiteral("X"));
        Add(2, QStringLiteral("feijão"), 0.0, QDate(2024, 2, 5));
        Add(3, QStringLiteral("Açúcar"), Variant::Null(), QDate(2024, 3, 1), QStringLiteral("X"));
        Add(4, QStringLiteral("café"), 2.5);
        table.First();
    }

    // Walks the visible rows and joins their ids, so with a filter on it lists only the rows that
    // pass. Dataset events such as AfterScroll still fire during the walk, because DisableControls
    // holds back only the data source. A test that counts scrolls must therefore check its counter
    // before calling this.
    QString Ids()
    {
        QStringList ids;
        const TBookmark b = table.Bookmark();
        table.DisableControls();
        for (table.First(); !table.Eof(); table.Next())
            ids << table.FieldByName(QStringLiteral("id")).AsString();
        // An empty table gives no bookmark to return to. The cursor goes back before controls are
        // enabled again, so linked controls are told once, when the old row is already current.
        if (b)
            table.GotoBookmark(b);
        table.EnableControls();
        return ids.join(QLatin1Char(','));
    }
};

// ------------------------------------------------------------------ event order

// Writes every dataset and data-source event into a list.
struct EventLog
{
    QStringList events;

    void Watch(TDataSet &d, TDataSource &s)
    {
        // Builds one handler per event name. The inner lambda keeps only the pointer to the name,
        // which is enough because string literals live as long as the program.
        auto log = [this](const char *name) {
            return [this, name](TDataSet &) { events << QString::fromLatin1(name); };
        };
        d.BeforeOpen = log("BeforeOpen");
        d.AfterOpen = log("AfterOpen");
        d.BeforeClose = log("BeforeClose");
        d.AfterClose = log("AfterClose");
        d.BeforePost = log("BeforePost");
        d.AfterPost = log("AfterPost");
        d.BeforeInsert = log("BeforeInsert");
        d.AfterInsert = log("AfterInsert");
        d.BeforeEdit = log("BeforeEdit");
        d.AfterEdit = log("AfterEdit");
        d.BeforeDelete = log("BeforeDelete");
        d.AfterDelete = log("AfterDelete");
        d.BeforeCancel = log("BeforeCancel");
        d.AfterCancel = log("AfterCancel");
        d.BeforeScroll = log("BeforeScroll");
        d.AfterScroll = log("AfterScroll");
        d.OnNewRecord = log("OnNewRecord");
        s.OnStateChange = [this](QObject *sender) {
            auto *ds = static_cast<TDataSource *>(sender);
            // Indexed by the numeric value of the state, so the order of the names must follow the
            // order of the enum. The state is read when the event arrives, so the entry shows the
            // state already entered: Edit logs State:Edit between BeforeEdit and AfterEdit.
            static const char *const names[] = {"Inactive", "Browse", "Edit", "Insert", "Calc"};
            events << QStringLiteral("State:") + QString::fromLatin1(names[ds->State()]);
        };
    }
};

// One event-order case. The expected text is the event names joined by single spaces, and the
// comparison is exact, so an extra, missing or swapped event fails the case.
struct OrderCase
{
    const char *name;
    // May be null, in which case the action starts on row 1 in browse state. Events raised here
    // are not logged.
    std::function<void(Items &)> before; // puts the table where the case starts
    std::function<void(Items &)> action;
    const char *expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// OrderCase. It makes the case readable in test output in place of a dump of its bytes.
void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << TextoCaso(QString::fromUtf8(c.name));
}

class EventOrder : public ::testing::TestWithParam<OrderCase>
{
};

// The log is attached between the two steps of a case. For "post", Edit runs first and leaves no
// trace, so the log begins at BeforePost. The write to the name field adds nothing either, because
// field events are not watched.
TEST_P(EventOrder, FollowsTheOriginalSequence)
{
    const OrderCase &c = GetParam();
    Items items;
    items.Fill();
    if (c.before)
        c.before(items);
    EventLog log;
    log.Watch(items.table, items.source);
    c.action(items);
    EXPECT_EQ(log.events.join(QLatin1Char(' ')), QString::fromLatin1(c.expected)) << c.name;
}

// Throws when the name is unknown. The returned field belongs to the table and reads the current
// row, so the same reference gives another value after a move.
TField &F(Items &i, const char *name)
{
    return i.table.FieldByName(QString::fromLatin1(name));
}

// The sequences fix these rules: the Before event comes first, the state changes next, and the
// After event comes last. Insert and Append also count as scrolls, and OnNewRecord fires once the
// state is already Insert. Delete stays in browse state, so it logs no State entry. During an
// insert, Delete only drops the new row and raises the Cancel events instead of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventOrder,
    (::testing::Values(
        OrderCase{"open", [](Items &i) { i.table.Close(); }, [](Items &i) { i.table.Open(); },
                  "BeforeOpen State:Browse AfterOpen"}, // memory table opens empty: no AfterScroll
        OrderCase{"close", nullptr, [](Items &i) { i.table.Close(); },
                  "BeforeClose State:Inactive AfterClose"},
        OrderCase{"insert", nullptr, [](Items &i) { i.table.Insert(); },
                  "BeforeInsert BeforeScroll State:Insert OnNewRecord AfterInsert AfterScroll"},
        OrderCase{"append", nullptr, [](Items &i) { i.table.Append(); },
                  "BeforeInsert BeforeScroll State:Insert OnNewRecord AfterInsert AfterScroll"},
        OrderCase{"edit", nullptr, [](Items &i) { i.table.Edit(); },
                  "BeforeEdit State:Edit AfterEdit"},
        OrderCase{"post", [](Items &i) { i.table.Edit(); },
                  [](Items &i) {
                      F(i, "name").SetAsString(QStringLiteral("x"));
                      i.table.Post();
                  },
                  "BeforePost State:Browse AfterPost"},
        OrderCase{"cancel (no AfterScroll)", [](Items &i) { i.table.Edit(); },
                  [](Items &i) { i.table.Cancel(); }, "BeforeCancel State:Browse AfterCancel"},
        OrderCase{"delete", nullptr, [](Items &i) { i.table.Delete(); },
                  "BeforeDelete BeforeScroll AfterDelete AfterScroll"},
        OrderCase{"delete while inserting cancels", [](Items &i) { i.table.Insert(); },
                  [](Items &i) { i.table.Delete(); }, "BeforeCancel State:Browse AfterCancel"},
        OrderCase{"next", nullptr, [](Items &i) { i.table.Next(); }, "BeforeScroll AfterScroll"},
        OrderCase{"next on the last row reaches Eof, then only BeforeScroll",
                  [](Items &i) { i.table.MoveBy(3); },
                  [](Items &i) {
                      // MoveBy(3) has put the cursor on row 4. The first Next finds no further row
                      // but turns Eof on, which still counts as a scroll with both events. The
                      // second starts with Eof already on, so nothing changes and AfterScroll is
                      // left out.
                      i.table.Next();
                      i.table.Next();
                  },
                  "BeforeScroll AfterScroll BeforeScroll"},
        OrderCase{"first and last", nullptr,
                  [](Items &i) {
                      i.table.Last();
                      i.table.First();
                  },
                  "BeforeScroll AfterScroll BeforeScroll AfterScroll"},
        OrderCase{"scroll while editing posts a changed row",
                  [](Items &i) {
                      // The write is what makes the difference: with a changed field, the
                      // following Next posts the row before it moves. In the next case only Edit
                      // is called, so the same Next cancels.
                      i.table.Edit();
                      F(i, "name").SetAsString(QStringLiteral("y"));
                  },
                  [](Items &i) { i.table.Next(); },
                  "BeforePost State:Browse AfterPost BeforeScroll AfterScroll"},
        OrderCase{"scroll while editing cancels an unchanged row", [](Items &i) { i.table.Edit(); },
                  [](Items &i) { i.table.Next(); },
                  "BeforeCancel State:Browse AfterCancel BeforeScroll AfterScroll"},
        OrderCase{"locate found, then not found", nullptr,
                  [](Items &i) {
                      // BeforeScroll fires before the result of the search is known, so the failed
                      // search for 99 raises it too. AfterScroll follows only when a row was
                      // found.
                      i.table.Locate(QStringLiteral("id"), 3);
                      i.table.Locate(QStringLiteral("id"), 99);
                  },
                  "BeforeScroll AfterScroll BeforeScroll"},
        OrderCase{"controls disabled: dataset events still fire, data source waits",
                  [](Items &i) { i.table.DisableControls(); },
                  [](Items &i) {
                      // Edit and Post change the state twice, yet no State entry appears, not even
                      // after EnableControls. The handlers of the dataset itself are not held
                      // back.
                      i.table.Next();
                      i.table.Edit();
                      F(i, "name").SetAsString(QStringLiteral("z"));
                      i.table.Post();
                      i.table.EnableControls();
                  },
                  "BeforeScroll AfterScroll BeforeEdit AfterEdit BeforePost AfterPost"})),
    NomeCasoPor([](const OrderCase &c) { return QString::fromUtf8(c.name); }));

// Values set in OnNewRecord are defaults, not user input: the row stays unmodified, so a scroll
// drops it instead of posting it. A default that marked the row as changed would leave a stray
// record behind here, and the count would be 1 instead of 0.
TEST(DataSetEvents, NewRecordValuesDoNotMarkTheRowChangedAndHandlersCanBeChained)
{
    Items items;
    items.table.OnNewRecord = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("qtde")).SetAsFloat(0);
    };
    // A screen keeps the previous handler and calls it before its own.
    QStringList calls;
    items.table.AfterScroll = [&calls](TDataSet &) { calls << QStringLiteral("first"); };
    // The copy must be taken before the next assignment. The new handler captures it by value, so
    // it calls the earlier handler and not itself.
    TDataSetNotifyEvent previous = items.table.AfterScroll;
    items.table.AfterScroll = [&calls, previous](TDataSet &d) {
        if (previous)
            previous(d);
        calls << QStringLiteral("second");
    };

    items.table.Append();
    EXPECT_FALSE(items.table.Modified());
    EXPECT_EQ(calls.join(QLatin1Char(',')), QStringLiteral("first,second"));
    // Scrolling away from an untouched new row cancels it.
    items.table.First();
    EXPECT_EQ(items.table.RecordCount(), 0);
}

// Abort throws EAbort out of the Before handler, and the caller gets it. Because these handlers
// run before the row list or the state is touched, the table still has 4 rows and is still in
// browse state.
TEST(DataSetEvents, AbortInBeforeHandlersChangesNothing)
{
    Items items;
    items.Fill();
    items.table.BeforeDelete = [](TDataSet &) { Abort(); };
    items.table.BeforeInsert = [](TDataSet &) { Abort(); };
    EXPECT_THROW(items.table.Delete(), EAbort);
    EXPECT_THROW(items.table.Insert(), EAbort);
    EXPECT_EQ(items.table.RecordCount(), 4);
    EXPECT_EQ(items.table.State(), dsBrowse);

    items.table.BeforePost = [](TDataSet &) { Abort(); };
    items.table.Edit();
    F(items, "name").SetAsString(QStringLiteral("mudou"));
    EXPECT_THROW(items.table.Post(), EAbort);
    EXPECT_EQ(items.table.State(), dsEdit); // the edit stays for the user
    // The typed value was still held in the edit after the refused Post. Cancel discards it, and
    // the field reads the stored name again.
    items.table.Cancel();
    EXPECT_EQ(F(items, "name").AsString(), QStringLiteral("Arroz"));
}

// ------------------------------------------------------------------ navigation

TEST(DataSetCursor, LoopsBookmarksAndRecNo)
{
    Items items;
    EXPECT_TRUE(items.table.IsEmpty());
    EXPECT_TRUE(items.table.Bof());
    EXPECT_TRUE(items.table.Eof());
    EXPECT_EQ(items.table.RecNo(), 0);
    items.Fill();
    EXPECT_TRUE(items.table.Bof());
    EXPECT_FALSE(items.table.Eof());
    EXPECT_EQ(items.Ids(), QStringLiteral("1,2,3,4"));

    items.table.MoveBy(2);
    EXPECT_EQ(items.table.RecNo(), 3);
    const TBookmark b = items.table.Bookmark();
    // MoveBy returns the rows really moved, not the rows asked for. From row 3 of 4, a move of 5
    // gives 1, and from row 4 a move of -10 gives -3. Running into an end is what sets Eof or Bof.
    EXPECT_EQ(items.table.MoveBy(5), 1); // stops at the last row, Eof
    EXPECT_TRUE(items.table.Eof());
    EXPECT_EQ(items.table.MoveBy(-10), -3);
    EXPECT_TRUE(items.table.Bof());
    // The bookmark follows the row, not its position. It was taken on id 3 at position 3. After 9
    // is inserted before that row it stands at position 4, and the bookmark still finds it.
    items.table.GotoBookmark(b);
    EXPECT_EQ(F(items, "id").AsInteger(), 3);

    // Insert goes before the current row, Append at the end; the bookmark survives both.
    items.table.Insert();
    F(items, "id").SetAsInteger(9);
    items.table.Post();
    EXPECT_EQ(items.table.RecNo(), 3);
    items.Add(10, QStringLiteral("fim"), 1.0);
    EXPECT_EQ(items.Ids(), QStringLiteral("1,2,9,3,4,10"));
    items.table.GotoBookmark(b);
    EXPECT_EQ(F(items, "id").AsInteger(), 3);

    // The cursor is on the bookmarked row because of the GotoBookmark above. Once the row is gone
    // the bookmark is no longer valid, and going to it throws instead of landing on a neighbour.
    items.table.Delete();
    EXPECT_FALSE(items.table.BookmarkValid(b));
    EXPECT_EQ(F(items, "id").AsInteger(), 4); // the next row becomes current
    try {
        items.table.GotoBookmark(b);
        // FAIL records the failure and returns from the test, so a missing exception is not hidden
        // by the catch block.
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QItens: Record not found"));
    }

    // Deleting every row from the first.
    items.table.First();
    // After a delete the next row becomes current, so the loop needs no move of its own. On the
    // empty table Eof is on, and a further Delete is an error rather than a silent no-op.
    while (!items.table.IsEmpty())
        items.table.Delete();
    EXPECT_TRUE(items.table.Eof());
    EXPECT_THROW(items.table.Delete(), EDatabaseError);
}

// One search and the id it should stop on. Several field names are separated by semicolons and
// then need an array of values in the same order.
struct LocateCase
{
    const char *fields;
    Variant values;
    TLocateOptions options;
    int expectedId; // 0: not found
};

void PrintTo(const LocateCase &c, std::ostream *os)
{
    *os << TextoCaso(QString::fromUtf8(c.fields) + u' ' + QString::number(c.expectedId));
}

class DataSetLocate : public ::testing::TestWithParam<LocateCase>
{
};

TEST_P(DataSetLocate, FindsTheFirstMatchingRow)
{
    const LocateCase &c = GetParam();
    Items items;
    items.Fill();
    // Starting on row 4 shows that the search begins at the first row and not at the cursor: id 2
    // lies behind it and must still be found. It also gives the failed searches a row to stay on.
    items.table.Last();
    const bool found = items.table.Locate(QString::fromLatin1(c.fields), c.values, c.options);
    EXPECT_EQ(found, c.expectedId != 0);
    if (found)
        EXPECT_EQ(F(items, "id").AsInteger(), c.expectedId);
    else
        EXPECT_EQ(F(items, "id").AsInteger(), 4); // not moved
}

// Text is compared exactly unless an option says otherwise: "FEIJÃO" finds row 2 only with
// loCaseInsensitive, and "Aç" finds "Açúcar" only with loPartialKey. The two options combine, so
// "caf" finds "café" through the field name in capitals. The text "3" matches the integer 3, a
// NULL value matches the row whose quantity is NULL, and with two fields both must match, so id 2
// with check X finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetLocate,
    (::testing::Values(LocateCase{"id", Variant(2), 0, 2}, LocateCase{"id", Variant("3"), 0, 3},
                       LocateCase{"name", Variant("feijão"), 0, 2},
                       LocateCase{"name", Variant("FEIJÃO"), 0, 0},
                       LocateCase{"name", Variant("FEIJÃO"), loCaseInsensitive, 2},
                       LocateCase{"name", Variant("Aç"), loPartialKey, 3},
                       LocateCase{"name", Variant("aç"), loPartialKey, 0},
                       LocateCase{"NAME", Variant("caf"), loPartialKey | loCaseInsensitive, 4},
                       LocateCase{"id;check", VarArrayOf({Variant(3), Variant("X")}), 0, 3},
                       LocateCase{"id;check", VarArrayOf({Variant(2), Variant("X")}), 0, 0},
                       LocateCase{"qtde", Variant::Null(), 0, 3},
                       LocateCase{"dt", Variant(QDate(2024, 2, 5)), 0, 2})),
    NomeCasoPor([](const LocateCase &c) {
        return QString::fromUtf8(c.fields) + u' ' + QString::number(c.expectedId);
    }));

// Lookup uses the same kind of key as Locate but returns values and leaves the cursor on row 1.
TEST(DataSetLocate, LookupReadsWithoutMoving)
{
    Items items;
    items.Fill();
    EXPECT_EQ(items.table.Lookup(QStringLiteral("id"), 2, QStringLiteral("name")).AsString(),
              QStringLiteral("feijão"));
    // Two result fields come back as an array in the order of their names. A single one comes back
    // as a plain value.
    const Variant both = items.table.Lookup(QStringLiteral("name"), QStringLiteral("café"),
                                            QStringLiteral("id;qtde"));
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both[0].AsInteger(), 4);
    EXPECT_DOUBLE_EQ(both[1].AsFloat(), 2.5);
    // A missing row gives NULL, not an exception, so a caller can't tell it from a row whose field
    // is NULL.
    EXPECT_TRUE(items.table.Lookup(QStringLiteral("id"), 99, QStringLiteral("name")).IsNull());
    EXPECT_EQ(F(items, "id").AsInteger(), 1);
    // Two key fields with a single value can't be paired, which is an error and not a failed
    // search.
    EXPECT_THROW(items.table.Locate(QStringLiteral("id;name"), 1), EDatabaseError);
}

// ------------------------------------------------------------------ filter

struct FilterCase
{
    const char *filter;
    const char *ids;
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << TextoCaso(QString::fromUtf8(c.filter));
}

class DataSetFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(DataSetFilter, KeepsTheMatchingRows)
{
    Items items;
    items.Fill();
    items.table.SetFilter(QString::fromUtf8(GetParam().filter));
    items.table.SetFiltered(true);
    EXPECT_EQ(items.Ids(), QString::fromLatin1(GetParam().ids)) << GetParam().filter;
    // The expected count is the number of commas plus one, so "1,3" gives 2. The empty list needs
    // its own branch, because it has no comma either and would give 1.
    EXPECT_EQ(items.table.RecordCount(),
              QString::fromLatin1(GetParam().ids).isEmpty()
                  ? 0
                  : QString::fromLatin1(GetParam().ids).count(QLatin1Char(',')) + 1);
}

// NULL never passes an ordering test: row 3 has no quantity and fails "qtde > 0". It does count as
// different from a value, so "check <> 'X'" keeps rows 2 and 4. Dates are read day first:
// '01/02/2024' is 1 February, which leaves rows 2 and 3, while month first would also let in row 1
// of 10 January. Field names ignore case and may stand in brackets, and text may use either kind
// of quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetFilter,
    (::testing::Values(FilterCase{"check = 'X'", "1,3"}, FilterCase{"CHECK = 'X'", "1,3"},
                       FilterCase{"check <> 'X'", "2,4"}, // NULL differs from 'X'
                       FilterCase{"qtde > 0", "1,4"}, FilterCase{"qtde >= 2.5", "1,4"},
                       FilterCase{"qtde is null", "3"}, FilterCase{"not qtde is null", "1,2,4"},
                       FilterCase{"qtde is not null and id <> 4", "1,2"},
                       FilterCase{"id in (1, 4, 7)", "1,4"}, FilterCase{"id not in (1,4)", "2,3"},
                       FilterCase{"ID = 1 OR (Name = 'café' AND qtde < 3)", "1,4"},
                       FilterCase{"name = \"feijão\"", "2"}, FilterCase{"dt > '01/02/2024'", "2,3"},
                       FilterCase{"[name] = 'Arroz'", "1"}, FilterCase{"id = 99", ""})),
    NomeCasoPor([](const FilterCase &c) { return QString::fromUtf8(c.filter); }));

TEST(DataSetFilter, ApplyingMovesToTheFirstRowAndSurvivesReopen)
{
    Items items;
    items.Fill();
    items.table.Last();
    int scrolls = 0;
    items.table.AfterScroll = [&scrolls](TDataSet &) { ++scrolls; };
    // The text alone does nothing while the switch is off. Both calls together give exactly one
    // scroll, from row 4 to row 1.
    items.table.SetFilter(QStringLiteral("check = 'X'"));
    items.table.SetFiltered(true);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(F(items, "id").AsInteger(), 1);

    // A posted row leaves the view when it no longer matches; a new matching row joins it.
    items.table.Edit();
    F(items, "check").SetAsString(QString());
    items.table.Post();
    EXPECT_EQ(items.Ids(), QStringLiteral("3"));
    items.Add(5, QStringLiteral("novo"), 1.0, QDate(), QStringLiteral("X"));
    EXPECT_EQ(items.Ids(), QStringLiteral("3,5"));

    items.table.SetFiltered(false);
    EXPECT_EQ(items.Ids(), QStringLiteral("1,2,3,4,5"));

    // Filter text and switch stay across closing.
    items.table.SetFiltered(true);
    // Closing throws the rows of the memory table away but keeps the filter. After the reopen only
    // 6 and 7 exist, and 7 has no X, so the list is just 6.
    items.table.Close();
    EXPECT_TRUE(items.table.Filtered());
    items.table.Open();
    items.Add(6, QStringLiteral("a"), 1.0, QDate(), QStringLiteral("X"));
    items.Add(7, QStringLiteral("b"), 1.0);
    EXPECT_EQ(items.Ids(), QStringLiteral("6"));
}

TEST(DataSetFilter, BadExpressionsAreRefusedAndLeaveTheFilterAsItWas)
{
    Items items;
    items.Fill();
    items.table.SetFilter(QStringLiteral("check = 'X'"));
    items.table.SetFiltered(true);
    // Each text breaks in its own way: a missing operand, an unknown field, an open list, an open
    // quote, and words after a complete condition. The error comes from SetFilter itself, before
    // the old filter is replaced, so both the text and the visible rows stay as they were.
    for (const char *bad : {"check = ", "nada = 1", "id in (1,", "'x", "id = 1 id"}) {
        EXPECT_THROW(items.table.SetFilter(QString::fromLatin1(bad)), EDatabaseError) << bad;
        EXPECT_EQ(items.table.Filter(), QStringLiteral("check = 'X'"));
        EXPECT_EQ(items.Ids(), QStringLiteral("1,3"));
    }
}

// A row must pass both the handler and the expression. The handler keeps the odd ids 1 and 3, then
// "qtde > 0" removes 3, whose quantity is NULL. With the switch already on, a new filter text
// takes effect at once.
TEST(DataSetFilter, OnFilterRecordJoinsTheExpression)
{
    Items items;
    items.Fill();
    items.table.OnFilterRecord = [](TDataSet &d, bool &accept) {
        accept = d.FieldByName(QStringLiteral("id")).AsInteger() % 2 == 1;
    };
    items.table.SetFiltered(true);
    EXPECT_EQ(items.Ids(), QStringLiteral("1,3"));
    items.table.SetFilter(QStringLiteral("qtde > 0"));
    EXPECT_EQ(items.Ids(), QStringLiteral("1"));
}

// ------------------------------------------------------------------ fields

TEST(DataSetFields, NamesLabelsAndIndexes)
{
    Items items;
    EXPECT_EQ(items.table.FieldCount(), 5);
    EXPECT_EQ(items.table.Fields(1).FieldName(), QStringLiteral("name"));
    EXPECT_EQ(items.table.FieldByName(QStringLiteral("NAME")).DisplayLabel(),
              QStringLiteral("Nome"));
    // No label was set for dt, so its field name serves as the label.
    EXPECT_EQ(items.table.FieldByName(QStringLiteral("dt")).DisplayLabel(), QStringLiteral("dt"));
    EXPECT_EQ(items.table.FindField(QStringLiteral("nada")), nullptr);
    try {
        items.table.FieldByName(QStringLiteral("nada"));
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QItens: Field 'nada' not found"));
    }
    // Valid indexes run from 0 to 4 for the five fields.
    EXPECT_THROW(items.table.Fields(5), EDatabaseError);
    EXPECT_THROW(items.table.AddField(QStringLiteral("x"), ftInteger), EDatabaseError); // open
    EXPECT_EQ(items.table.FieldByName(QStringLiteral("qtde")).Alignment(), taRightJustify);
    EXPECT_EQ(items.table.FieldByName(QStringLiteral("name")).DisplayWidth(), 30);
}

// One value with its formats and the three texts a field gives for it: the plain string, the text
// for showing and the text for editing. An empty format means that none is set.
struct TextCase
{
    TFieldType type;
    Variant value;
    const char *displayFormat;
    const char *editFormat;
    const char *asString;
    const char *displayText;
    const char *text;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << TextoCaso(QString::fromUtf8(c.displayFormat) + u' ' + QString::fromUtf8(c.displayText));
}

class FieldText : public ::testing::TestWithParam<TextCase>
{
};

// The formats are set before Open and the value goes through a posted row, so the texts are read
// back from stored data in browse state.
TEST_P(FieldText, FormatsByKindAndFormat)
{
    const TextCase &c = GetParam();
    TMemTable t;
    t.AddField(QStringLiteral("f"), c.type)
        .SetDisplayFormat(QString::fromLatin1(c.displayFormat))
        .SetEditFormat(QString::fromLatin1(c.editFormat));
    t.Open();
    t.Append();
    t.Fields(0).SetValue(c.value);
    t.Post();
    EXPECT_EQ(t.Fields(0).AsString(), QString::fromUtf8(c.asString));
    EXPECT_EQ(t.Fields(0).DisplayText(), QString::fromUtf8(c.displayText));
    EXPECT_EQ(t.Fields(0).Text(), QString::fromUtf8(c.text));
}

// AsString ignores both formats. The edit text uses the edit format, and without one a number
// falls back to its display format: 1234.5 with "#,##0.00" edits as "1.234,50". A date does not
// fall back, so "mmmm/yyyy" shows "março/2024" but edits as "09/03/2024". A currency without
// formats shows the symbol and group dots but edits as "1234,50". A date-time at midnight drops
// its time part, and NULL gives an empty text even with the format "0000".
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldText,
    (::testing::Values(
        TextCase{ftFloat, Variant(1234.5), "", "", "1234,5", "1234,5", "1234,5"},
        TextCase{ftFloat, Variant(1234.5), "#,##0.00", "", "1234,5", "1.234,50", "1.234,50"},
        TextCase{ftFloat, Variant(1234.5), "#,##0.00", "#0.00", "1234,5", "1.234,50", "1234,50"},
        TextCase{ftInteger, Variant(42), "00000000", "", "42", "00000042", "00000042"},
        TextCase{ftCurrency, Variant(1234.5), "", "", "1234,5", "R$ 1.234,50", "1234,50"},
        TextCase{ftDate, Variant(QDate(2024, 3, 9)), "mmmm/yyyy", "", "09/03/2024", "março/2024",
                 "09/03/2024"},
        TextCase{ftDateTime, Variant(MakeDateTime(QDate(2027, 1, 15))), "dd/mm/yyyy", "dd/mm/yy",
                 "15/01/2027", "15/01/2027", "15/01/27"},
        TextCase{ftDateTime, Variant(MakeDateTime(QDate(2024, 3, 9), QTime(14, 5, 7))), "", "",
                 "09/03/2024 14:05:07", "09/03/2024 14:05:07", "09/03/2024 14:05:07"},
        TextCase{ftDateTime, Variant(MakeDateTime(QDate(2024, 3, 9))), "", "", "09/03/2024",
                 "09/03/2024", "09/03/2024"},
        TextCase{ftTime, Variant(QTime(8, 30)), "", "", "08:30:00", "08:30:00", "08:30:00"},
        TextCase{ftBoolean, Variant(true), "", "", "True", "True", "True"},
        TextCase{ftString, Variant("ação"), "", "", "ação", "ação", "ação"},
        TextCase{ftInteger, Variant::Null(), "0000", "", "", "", ""})),
    NomeCasoPor([](const TextCase &c) {
        return QString::fromUtf8(c.displayFormat) + u' ' + QString::fromUtf8(c.displayText);
    }));

// Text is converted to the type of the field when it is set, so "12" is held as an integer. A
// failed conversion throws before anything is stored, and the earlier 12 stays.
TEST(DataSetFields, TypedAccessConvertsAndRefusesBadInput)
{
    Items items;
    items.table.Append();
    TField &id = F(items, "id");
    TField &qtde = F(items, "qtde");
    TField &dt = F(items, "dt");

    id.SetAsString(QStringLiteral("12"));
    EXPECT_EQ(id.Value().Type(), VarType::Integer);
    EXPECT_EQ(id.AsInteger(), 12);
    try {
        id.SetAsString(QStringLiteral("abc"));
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid integer value"));
    }
    EXPECT_EQ(id.AsInteger(), 12); // unchanged
    // A group dot is refused in typed numbers: only the comma as decimal mark is accepted,
    // although the display formats do write such dots.
    EXPECT_THROW(qtde.SetAsString(QStringLiteral("1.234,5")), EConvertError);
    qtde.SetAsString(QStringLiteral("1234,5"));
    EXPECT_DOUBLE_EQ(qtde.AsFloat(), 1234.5);
    EXPECT_EQ(qtde.AsInteger(), 1234);
    // The date must exist in the calendar: 31 February is refused, while 29 February passes
    // because 2024 is a leap year.
    EXPECT_THROW(dt.SetAsString(QStringLiteral("31/02/2024")), EConvertError);
    dt.SetAsString(QStringLiteral("29/02/2024"));
    EXPECT_EQ(dt.AsDateTime(), MakeDateTime(QDate(2024, 2, 29)));
    dt.SetText(QString()); // an empty text clears non-text kinds
    EXPECT_TRUE(dt.IsNull());
    // A NULL date reads as the zero date instead of throwing, so IsNull is the way to tell an
    // empty date.
    EXPECT_EQ(dt.AsDateTime(), MakeDateTime(DataZero()));

    TMemTable small;
    small.AddField(QStringLiteral("s"), ftSmallint).SetDisplayLabel(QStringLiteral("Pequeno"));
    small.Open();
    small.Append();
    try {
        // A small integer field holds 16 bits, at most 32767, so 40000 is refused rather than cut
        // to fit.
        small.Fields(0).SetAsInteger(40000);
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Valor inválido para o campo."));
    }
}

// A write passes several gates: the dataset must be in an edit or insert state, the field must not
// be read-only, and OnValidate must not throw. OnChange comes after these, so it reports accepted
// values only.
TEST(DataSetFields, WritesNeedEditStateAndRespectReadOnlyAndOnValidate)
{
    Items items;
    items.Fill();
    try {
        F(items, "name").SetAsString(QStringLiteral("x"));
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QItens: Dataset not in edit or insert mode"));
    }
    F(items, "id").SetReadOnly(true);
    items.table.Edit();
    EXPECT_THROW(F(items, "id").SetAsInteger(5), EDatabaseError);

    QString seen;
    QStringList changes;
    F(items, "name").OnValidate = [&seen](TField &f) {
        seen = f.AsString(); // the new value is visible while validating
        if (seen == QStringLiteral("proibido"))
            throw Exception(QStringLiteral("nome inválido"));
    };
    F(items, "name").OnChange = [&changes](TField &f) { changes << f.AsString(); };
    F(items, "name").SetAsString(QStringLiteral("novo"));
    EXPECT_EQ(seen, QStringLiteral("novo"));
    // The handler has already seen the new value through the field when it throws. The field must
    // then go back to "novo", and since OnChange did not run, the list of changes still has one
    // entry.
    EXPECT_THROW(F(items, "name").SetAsString(QStringLiteral("proibido")), Exception);
    EXPECT_EQ(F(items, "name").AsString(), QStringLiteral("novo"));
    EXPECT_EQ(changes, QStringList{QStringLiteral("novo")});
    items.table.Post();
    EXPECT_EQ(F(items, "name").AsString(), QStringLiteral("novo"));
}

// Lookup by name ignores case, also for accented letters, but does not drop accents: "preco" does
// not find "preço". Names may repeat, and the field added first wins.
TEST(DataSetFields, FoundByNameInAnyCaseThroughChangesOfTheFieldList)
{
    TMemTable t;
    t.AddField(QStringLiteral("Codigo"), ftInteger);
    t.AddField(QStringLiteral("preço"), ftFloat);
    t.AddField(QStringLiteral("codigo"), ftInteger); // the first of one name is found
    EXPECT_EQ(t.FindField(QStringLiteral("CODIGO")), &t.Fields(0));
    EXPECT_EQ(t.FindField(QStringLiteral("codigo")), &t.Fields(0));
    EXPECT_EQ(t.FindField(QStringLiteral("PREÇO")), &t.Fields(1));
    // This miss comes before the field is added. The search after AddField must find it, so
    // neither a miss nor an earlier name list may be remembered past a change of the fields.
    EXPECT_EQ(t.FindField(QStringLiteral("extra")), nullptr);
    t.AddField(QStringLiteral("Extra"), ftString, 5);
    t.Open();
    EXPECT_EQ(t.FindField(QStringLiteral("EXTRA")), &t.Fields(3));
    EXPECT_EQ(t.FindField(QStringLiteral("preco")), nullptr);
}

// SetFetchedValue puts a value into a row as if it had come with the data. It needs no Edit,
// raises neither OnChange nor AfterPost, and leaves no pending update.
TEST(DataSetFields, FetchedValuesAreNeitherEditsNorEvents)
{
    TMemTable t;
    t.setObjectName(QStringLiteral("QSomas"));
    t.AddField(QStringLiteral("id"), ftInteger);
    t.AddField(QStringLiteral("soma"), ftFloat);
    t.SetCachedUpdates(true);
    t.Open();
    for (int id : {1, 2}) {
        t.Append();
        t.FieldByName(QStringLiteral("id")).SetAsInteger(id);
        t.Post();
    }
    // The two posted rows are pending updates themselves. They are committed here, so the later
    // check on UpdatesPending speaks only of the fetched values.
    t.CommitUpdates();
    int eventos = 0;
    t.FieldByName(QStringLiteral("soma")).OnChange = [&eventos](TField &) { ++eventos; };
    t.AfterPost = [&eventos](TDataSet &) { ++eventos; };
    double soma = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        // A running total: row 1 gets 1 * 1.5 = 1.5, and row 2 gets 1.5 + 2 * 1.5 = 4.5.
        soma += t.FieldByName(QStringLiteral("id")).AsFloat() * 1.5;
        t.SetFetchedValue(t.FieldByName(QStringLiteral("soma")), soma);
    }
    t.First();
    EXPECT_EQ(t.FieldByName(QStringLiteral("soma")).AsFloat(), 1.5);
    t.Next();
    EXPECT_EQ(t.FieldByName(QStringLiteral("soma")).AsFloat(), 4.5);
    EXPECT_FALSE(t.UpdatesPending());
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(eventos, 0);
    t.Edit();
    try {
        // Refused while a row is being edited: this call works in browse state only.
        t.SetFetchedValue(t.FieldByName(QStringLiteral("soma")), 1.0);
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QSomas: Dataset not in browse mode"));
    }
}

// Post runs BeforePost first, then checks the required fields in field order and stops at the
// first one missing. Here id is NULL and name is empty, so the message names id, by its label. The
// failed row stays in insert state and is not counted yet.
TEST(DataSetFields, RequiredCheckComesAfterBeforePost)
{
    Items items;
    F(items, "id").SetRequired(true);
    F(items, "name").SetRequired(true);
    items.table.Append();
    F(items, "name").SetAsString(QString());
    try {
        items.table.Post();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QItens: Field 'Código' must have a value"));
    }
    EXPECT_EQ(items.table.State(), dsInsert);
    EXPECT_EQ(items.table.RecordCount(), 0);

    // BeforePost may still fill the key; an empty text counts as missing.
    items.table.BeforePost = [](TDataSet &d) {
        if (d.FieldByName(QStringLiteral("id")).IsNull())
            d.FieldByName(QStringLiteral("id")).SetAsInteger(77);
    };
    try {
        // The handler now supplies id 77, so the check gets past that field and stops at the name.
        // The insert is still open, so filling the name and posting again is enough.
        items.table.Post();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QItens: Field 'Nome' must have a value"));
    }
    F(items, "name").SetAsString(QStringLiteral("ok"));
    items.table.Post();
    EXPECT_EQ(F(items, "id").AsInteger(), 77);
}

// The total is worked out by the handler from the other two fields of the row being read. It can
// be used in a filter like a stored field, but a write to it is refused in browse state.
TEST(DataSetFields, CalculatedFieldsFollowTheRowAndAreNeverStored)
{
    TMemTable t;
    t.AddField(QStringLiteral("qtde"), ftFloat);
    t.AddField(QStringLiteral("preco"), ftFloat);
    t.AddCalcField(QStringLiteral("total"), ftFloat);
    int calcs = 0;
    t.OnCalcFields = [&calcs](TDataSet &d) {
        ++calcs;
        // During the handler the dataset reports its own calculating state. Only then is the total
        // written here, although the row itself may be in browse or insert state.
        EXPECT_EQ(d.State(), dsCalcFields);
        d.FieldByName(QStringLiteral("total"))
            .SetAsFloat(d.FieldByName(QStringLiteral("qtde")).AsFloat() *
                        d.FieldByName(QStringLiteral("preco")).AsFloat());
    };
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("qtde")).SetAsFloat(2);
    t.FieldByName(QStringLiteral("preco")).SetAsFloat(3.5);
    // The total is right before Post: 2 * 3.5 = 7. The second row gives 1 * 1 = 1, so moving back
    // to the first row must show 7 again, and "total > 5" keeps one row.
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("total")).AsFloat(), 7.0); // auto-calc in edit
    t.Post();
    t.Append();
    t.FieldByName(QStringLiteral("qtde")).SetAsFloat(1);
    t.FieldByName(QStringLiteral("preco")).SetAsFloat(1);
    t.Post();
    t.First();
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("total")).AsFloat(), 7.0);
    t.SetFilter(QStringLiteral("total > 5"));
    t.SetFiltered(true);
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_GT(calcs, 0);
    EXPECT_THROW(t.FieldByName(QStringLiteral("total")).SetAsFloat(1), EDatabaseError); // browse
}

// ------------------------------------------------------------------ data links

class RecordingLink : public TDataLink
{
public:
    QStringList calls;
    // The field last accepted by FocusControl. Null until then, and not owned by the link.
    TField *focusField = nullptr;
    QString pendingText; // what the "control" holds, written on UpdateData
    bool modified = false;

protected:
    void ActiveChanged() override { calls << QStringLiteral("active:%1").arg(Active()); }
    void DataSetChanged() override { calls << QStringLiteral("changed"); }
    void DataSetScrolled(int distance) override
    {
        calls << QStringLiteral("scrolled:%1").arg(distance);
    }
    void RecordChanged(TField *field) override
    {
        calls << QStringLiteral("record:%1").arg(field ? field->FieldName() : QStringLiteral("*"));
    }
    void EditingChanged() override { calls << QStringLiteral("editing:%1").arg(Editing()); }
    // Called when a post needs the text still held by the control. The flag is cleared after the
    // write, so a later call does not write the same text twice. Without the flag the call is
    // recorded but the row is untouched.
    void UpdateData() override
    {
        calls << QStringLiteral("update");
        if (modified) {
            DataSet()->FieldByName(QStringLiteral("name")).SetText(pendingText);
            modified = false;
        }
    }
    // Returning true means that this link shows the field and has taken the focus. For other
    // fields it returns false and leaves focusField alone.
    bool FocusControl(TField &field) override
    {
        if (field.FieldName() != QStringLiteral("name"))
            return false;
        focusField = &field;
        return true;
    }
};

TEST(DataLinks, FollowTheDatasetThroughTheSource)
{
    Items items;
    items.Fill();
    RecordingLink link;
    link.SetDataSource(&items.source);
    // Connecting to a source that is already open reports the active state at once, with no need
    // to reopen the table.
    EXPECT_EQ(link.calls, QStringList{QStringLiteral("active:1")});
    QStringList dataChanges;
    items.source.OnDataChange = [&dataChanges](QObject *sender, TField *field) {
        EXPECT_TRUE(qobject_cast<TDataSource *>(sender));
        dataChanges << (field ? field->FieldName() : QStringLiteral("*"));
    };

    link.calls.clear();
    items.table.Next();
    EXPECT_EQ(link.calls.join(QLatin1Char(' ')), QStringLiteral("scrolled:1"));

    // AutoEdit: a control asks to edit; the typed text goes in before the post.
    link.calls.clear();
    EXPECT_TRUE(link.Edit());
    link.pendingText = QStringLiteral("digitado");
    link.modified = true;
    items.table.Post();
    EXPECT_EQ(items.table.FieldByName(QStringLiteral("name")).AsString(),
              QStringLiteral("digitado"));
    // The held text is asked for before the row is stored, which is why the post contains it. The
    // link gets no "record:name" for a write it made itself.
    EXPECT_EQ(link.calls.join(QLatin1Char(' ')),
              QStringLiteral("editing:1 record:* update editing:0 changed"));
    // The source event does see that write. The entries come from Next, from Edit, from the name
    // written during the post, and from the end of the post. A star means the whole row, passed as
    // a null field.
    EXPECT_EQ(dataChanges.join(QLatin1Char(',')), QStringLiteral("*,*,name,*"));
    items.source.OnDataChange = nullptr;

    // With AutoEdit off, a control can't start an edit: the request returns false and the state
    // stays as it was.
    items.source.SetAutoEdit(false);
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(items.table.State(), dsBrowse);

    // Controls disabled: nothing reaches the link until EnableControls.
    link.calls.clear();
    // The calls are counted, so two disables need two enables. The first enable brings nothing,
    // and the second sends one "changed" in place of the separate scroll notices missed meanwhile.
    items.table.DisableControls();
    items.table.DisableControls();
    EXPECT_TRUE(items.table.ControlsDisabled());
    items.table.First();
    items.table.Next();
    items.table.EnableControls();
    EXPECT_TRUE(link.calls.isEmpty());
    items.table.EnableControls();
    EXPECT_FALSE(items.table.ControlsDisabled());
    EXPECT_EQ(link.calls, QStringList{QStringLiteral("changed")});

    // FocusControl reaches the link that shows the field.
    items.table.FieldByName(QStringLiteral("name")).FocusControl();
    EXPECT_EQ(link.focusField, &items.table.FieldByName(QStringLiteral("name")));

    link.calls.clear();
    // Disabling the source makes it look closed to its links, though the table stays open.
    // Enabling it again raises notices too, so the list is cleared before Close is checked.
    items.source.SetEnabled(false);
    EXPECT_EQ(items.source.State(), dsInactive);
    EXPECT_EQ(link.calls, QStringList{QStringLiteral("active:0")});
    items.source.SetEnabled(true);
    link.calls.clear();
    items.table.Close();
    EXPECT_EQ(link.calls, QStringList{QStringLiteral("active:0")});
}

// The scope makes another display row readable through the normal fields and puts the real row
// back when it ends. Display rows count from 0 and include the row still being inserted, so there
// are 5 here with 4 stored rows.
TEST(DataLinks, RowScopeShowsOtherRowsWithoutEvents)
{
    Items items;
    items.Fill();
    int scrolls = 0;
    items.table.AfterScroll = [&scrolls](TDataSet &) { ++scrolls; };
    items.table.Next();   // row 1 current
    items.table.Insert(); // new row shown at display row 1
    F(items, "id").SetAsInteger(50);
    EXPECT_EQ(items.table.DisplayRowCount(), 5);
    EXPECT_EQ(items.table.DisplayCurrentRow(), 1);
    QStringList ids;
    for (int row = 0; row < items.table.DisplayRowCount(); ++row) {
        // Lives for one pass of the loop, so each row is released before the next is chosen. The
        // new row gives its unposted 50, and after the loop the fields read that row again.
        TDataSetRowScope scope(items.table, row);
        ids << F(items, "id").AsString();
    }
    EXPECT_EQ(ids.join(QLatin1Char(',')), QStringLiteral("1,50,2,3,4"));
    EXPECT_EQ(F(items, "id").AsInteger(), 50);
    // Next and Insert account for both scrolls, so the five scopes have added none.
    EXPECT_EQ(scrolls, 2);
}

} // namespace

// A key filter over rows in the key's order finds the same rows as testing each one, with
// the other conditions (OnFilterRecord) still applied; out-of-order, NULL or changed keys make
// it test every row again.
TEST(DataSetFilter, KeyFieldFindsTheRowsOfOneKey)
{
    TMemTable t;
    t.AddField(QStringLiteral("grupo"), ftInteger);
    t.AddField(QStringLiteral("item"), ftInteger);
    t.Open();
    auto add = [&t](const Variant &g, int i) {
        t.Append();
        t.FieldByName(QStringLiteral("grupo")).SetValue(g);
        t.FieldByName(QStringLiteral("item")).SetAsInteger(i);
        t.Post();
    };
    // Fifteen rows in key order, three to a group. Items are the group times 10 plus 0, 1 or 2, so
    // group 3 holds 30, 31 and 32, and an id in a result shows its group.
    for (int g = 1; g <= 5; ++g)
        for (int i = 0; i < 3; ++i)
            add(Variant(g), g * 10 + i);
    auto itens = [&t] {
        QStringList r;
        for (t.First(); !t.Eof(); t.Next())
            r << t.FieldByName(QStringLiteral("item")).AsString();
        return r.join(u',');
    };
    t.SetFilterKeyField(QStringLiteral("GRUPO"));
    t.SetFiltered(true);
    // Besides keys at the start, middle and end, this covers keys outside the range on both sides,
    // extra spaces, a filter on another field, and the key joined with a second condition. The
    // results must not depend on which way the rows are found.
    for (auto [filtro, esperado] :
         {std::pair{" grupo = 3", "30,31,32"}, std::pair{"grupo=1", "10,11,12"},
          std::pair{"grupo = 5", "50,51,52"}, std::pair{"grupo = 9", ""},
          std::pair{"grupo = 0", ""}, std::pair{"  grupo  =  3  ", "30,31,32"},
          std::pair{"item = 31", "31"}, std::pair{"grupo = 2 and item <> 21", "20,22"}}) {
        t.SetFilter(QString::fromLatin1(filtro));
        EXPECT_EQ(itens(), QString::fromLatin1(esperado)) << filtro;
    }
    t.SetFilter(QStringLiteral("grupo = 4"));
    t.OnFilterRecord = [](TDataSet &d, bool &aceita) {
        aceita = d.FieldByName(QStringLiteral("item")).AsInteger() != 41;
    };
    // Going to group 2 and back applies the filter again with the handler in place, so item 41
    // must now be missing from group 4.
    t.SetFilter(QStringLiteral("grupo = 2"));
    t.SetFilter(QStringLiteral("grupo = 4"));
    EXPECT_EQ(itens(), QStringLiteral("40,42"));
    t.OnFilterRecord = nullptr;

    // A key changed by an edit, a NULL key and rows out of order: every row is tested.
    t.SetFiltered(false);
    t.Locate(QStringLiteral("item"), Variant(11));
    t.Edit();
    // The row keeps its place among the rows of group 1, so the keys are no longer in order. Item
    // 11 must still be found, and it comes before 40 because the rows keep their own order.
    t.FieldByName(QStringLiteral("grupo")).SetAsInteger(4);
    t.Post();
    t.SetFilter(QStringLiteral("grupo = 4"));
    t.SetFiltered(true);
    EXPECT_EQ(itens(), QStringLiteral("11,40,41,42"));
    t.SetFiltered(false);
    // Both rows go to the end, after group 5. Group 1 is now split: 10 and 12 at the start and 13
    // last, while 11 has moved to group 4.
    add(Variant::Null(), 99);
    add(Variant(1), 13);
    t.SetFiltered(true);
    t.SetFilter(QStringLiteral("grupo = 1"));
    EXPECT_EQ(itens(), QStringLiteral("10,12,13"));
}
