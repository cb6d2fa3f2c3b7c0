#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DBText.h"
#include "platform/ui/tests/DBTestFixture.h"

#include <QRadioButton>

#include <functional>
#include <vector>

namespace {

class DBControlsTest : public DBFormTest
{
protected:
    template <class T> T *Bound(const char *field, int top)
    {
        auto *control = new T(form.get());
        control->SetName(QStringLiteral("DB") + QString::fromLatin1(field));
        control->move(10, top);
        control->SetDataSource(source);
        control->SetDataField(QString::fromLatin1(field));
        return control;
    }
};

TEST_F(DBControlsTest, TypingEditsTheRowAndPostingWritesIt)
{
    auto *name = Bound<TDBEdit>("clinome", 10);
    query->Open();
    ShowActive(*form);
    EXPECT_EQ(name->Text(), QStringLiteral("ANA"));

    name->SetFocus(); // the text is selected on entry: typing at its end adds to it
    PressKey(Qt::Key_End);
    TypeText(name, QStringLiteral(" MARIA"));
    EXPECT_EQ(query->State(), dsEdit); // typing started the edit (AutoEdit)
    EXPECT_EQ(query->FieldByName(QStringLiteral("clinome")).AsString(), QStringLiteral("ANA"));

    // Leaving the control writes the field; posting keeps it; applying writes the table.
    other->SetFocus();
    EXPECT_EQ(query->FieldByName(QStringLiteral("clinome")).AsString(),
              QStringLiteral("ANA MARIA"));
    name->SetFocus();
    PressKey(Qt::Key_End);
    TypeText(name, QStringLiteral("NA"));
    query->Post(); // the control writes what it holds before the post
    EXPECT_EQ(query->FieldByName(QStringLiteral("clinome")).AsString(),
              QStringLiteral("ANA MARIANA"));
    Apply();
    EXPECT_EQ(Stored(1, "clinome"), QStringLiteral("ANA MARIANA"));

    // Without AutoEdit, or on a read-only field, nothing can be typed while browsing.
    source->SetAutoEdit(false);
    TypeText(name, QStringLiteral("X"));
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(name->Text(), QStringLiteral("ANA MARIANA"));
    source->SetAutoEdit(true);
    query->FieldByName(QStringLiteral("clinome")).SetReadOnly(true);
    TypeText(name, QStringLiteral("X"));
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(name->Text(), QStringLiteral("ANA MARIANA"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(DBControlsTest, ScrollingUpdatesEveryBoundControl)
{
    query->AddField(QStringLiteral("clicep"), ftString, 8)
        .SetEditMask(QStringLiteral("00.000\\-000;0;_"));
    query->AddField(QStringLiteral("clilimite"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    TQuery cities(&Db(), form.get());
    cities.SQL().SetText(QStringLiteral("select * from cid order by cidcod"));
    TDataSource citySource;
    citySource.SetDataSet(&cities);
    cities.Open();

    auto *name = Bound<TDBEdit>("clinome", 10);
    auto *cep = Bound<TDBEdit>("clicep", 40);
    auto *memo = Bound<TDBMemo>("cliobs", 70);
    auto *active = Bound<TDBCheckBox>("cliativo", 150);
    active->SetValueChecked(QStringLiteral("S"));
    active->SetValueUnchecked(QStringLiteral("N"));
    auto *freight = Bound<TDBRadioGroup>("clifrete", 180);
    freight->Items().AddStrings({QStringLiteral("CIF"), QStringLiteral("FOB")});
    freight->Values().AddStrings({QStringLiteral("C"), QStringLiteral("F")});
    auto *state = new TDBComboBox(form.get());
    state->SetStyle(csDropDownList);
    state->Items().AddStrings({QStringLiteral("SP"), QStringLiteral("RJ"), QStringLiteral("MG")});
    state->SetDataSource(source);
    state->SetDataField(QStringLiteral("cliuf"));
    auto *limit = Bound<TDBText>("clilimite", 260);
    auto *city = Bound<TDBLookupComboBox>("clicidcod", 290);
    city->SetListSource(&citySource);
    city->SetKeyField(QStringLiteral("cidcod"));
    city->SetListField(QStringLiteral("cidnome"));
    auto *birth = Bound<TDBDateEdit>("clinasc", 320);

    struct Shown
    {
        const char *control;
        std::function<QString()> text;
        QStringList rows; // what it shows on rows 1, 2 and 3
    };
    const std::vector<Shown> cases = {
        {"edit", [&] { return name->Text(); }, {"ANA", "BRUNO", "CARLA"}},
        {"masked edit",
         [&] { return cep->EditText(); },
         {"01.310-100", "11.010-000", "__.___-___"}},
        {"memo", [&] { return memo->Text(); }, {"primeira", "segunda", ""}},
        {"check box", [&] { return QString::number(active->State()); }, {"1", "0", "0"}},
        {"radio group", [&] { return QString::number(freight->ItemIndex()); }, {"0", "1", "-1"}},
        {"combo box", [&] { return state->Text(); }, {"SP", "RJ", ""}},
        {"text", [&] { return limit->Caption(); }, {"1.500,50", "20,00", ""}},
        {"lookup", [&] { return city->Text(); }, {"Campinas", "Santos", ""}},
        {"date edit",
         [&] { return birth->EditText(); },
         {"17/05/1980", "01/12/1990", "__/__/____"}},
    };
    auto expectRow = [&](int row) {
        for (const Shown &c : cases)
            EXPECT_EQ(c.text(), c.rows[row]) << c.control << " on row " << row + 1;
    };

    query->Open();
    expectRow(0);
    query->Next();
    expectRow(1);
    query->Last();
    expectRow(2);
    query->First();
    expectRow(0);

    // With the controls disabled they keep what they show; enabling shows the cursor's row.
    query->DisableControls();
    query->Next();
    expectRow(0);
    query->EnableControls();
    expectRow(1);

    // Closing leaves them empty; reopening shows the first row again.
    query->Close();
    EXPECT_EQ(name->Text(), QString());
    EXPECT_EQ(limit->Caption(), QString());
    query->Open();
    expectRow(0);

    // Another open dataset given to the data source: the controls show its fields.
    TQuery other(&Db(), form.get());
    other.SQL().SetText(QStringLiteral("select 'ZECA' as clinome"));
    other.Open();
    source->SetDataSet(&other);
    EXPECT_EQ(name->Text(), QStringLiteral("ZECA"));
    EXPECT_EQ(cep->EditText(), QString());
}

TEST_F(DBControlsTest, BadInputKeepsTheFocusAndThePostDoesNotHappen)
{
    auto *city = Bound<TDBEdit>("clicidcod", 10);
    auto *birth = Bound<TDBDateEdit>("clinasc", 40);
    query->Open();
    ShowActive(*form);

    // A letter typed into an integer field is refused at the key.
    city->SetFocus();
    city->selectAll();
    TypeText(city, QStringLiteral("4a2"));
    EXPECT_EQ(city->Text(), QStringLiteral("42"));
    other->SetFocus();
    EXPECT_EQ(query->FieldByName(QStringLiteral("clicidcod")).AsInteger(), 42);
    query->Cancel();

    struct Case
    {
        TDBEdit *control;
        QString typed; // replaces the whole text
        bool paste;    // put in as a paste (past the key filter) instead of typed
        QString message;
        const char *column;
        QString stored;
    };
    const std::vector<Case> cases = {
        {city, QStringLiteral("12x"), true, QStringLiteral("'12x' is not a valid integer value"),
         "clicidcod", QStringLiteral("1")},
        {birth, QStringLiteral("31022024"), false,
         QStringLiteral("'31/02/2024' is not a valid date"), "clinasc",
         QStringLiteral("17/05/1980")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        messages.clear();
        c.control->SetFocus();
        c.control->selectAll();
        if (c.paste) {
            ASSERT_TRUE(c.control->DataLink().Edit());
            c.control->insert(c.typed);
        } else {
            TypeText(c.control, c.typed);
        }
        other->SetFocus();
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_TRUE(c.control->hasFocus()); // the focus stayed in the control

        // Posting (a toolbar button does not take the focus) fails the same way.
        messages.clear();
        try {
            query->Post();
            ADD_FAILURE() << "the post went through";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(query->State(), dsEdit);
        EXPECT_TRUE(c.control->hasFocus());
        query->Cancel();
        EXPECT_EQ(Stored(1, c.column), c.stored);
    }
}

TEST_F(DBControlsTest, ChoicesWriteTheirValuesAndRefuseWithoutAutoEdit)
{
    auto *active = Bound<TDBCheckBox>("cliativo", 10);
    active->SetValueChecked(QStringLiteral("S;s"));
    active->SetValueUnchecked(QStringLiteral("N;n"));
    auto *freight = Bound<TDBRadioGroup>("clifrete", 40);
    freight->Items().AddStrings({QStringLiteral("CIF"), QStringLiteral("FOB")});
    freight->Values().AddStrings({QStringLiteral("C"), QStringLiteral("F")});
    auto *state = new TDBComboBox(form.get());
    state->SetStyle(csDropDownList);
    state->Items().AddStrings({QStringLiteral("SP"), QStringLiteral("RJ"), QStringLiteral("MG")});
    state->SetDataSource(source);
    state->SetDataField(QStringLiteral("cliuf"));
    TQuery cities(&Db(), form.get());
    cities.SQL().SetText(QStringLiteral("select * from cid order by cidcod"));
    TDataSource citySource;
    citySource.SetDataSet(&cities);
    cities.Open();
    auto *city = Bound<TDBLookupComboBox>("clicidcod", 70);
    city->SetListSource(&citySource);
    city->SetKeyField(QStringLiteral("cidcod"));
    city->SetListField(QStringLiteral("cidnome"));
    query->Open();
    ShowActive(*form);

    // Each choice, made on a browsing row, puts it in edit and is what the post writes.
    const std::vector<std::pair<const char *, std::function<void()>>> choices = {
        {"lookup",
         [&] {
             city->QComboBox::setCurrentIndex(1);
             emit city->activated(1); // Campinas -> Santos, written at once
             EXPECT_EQ(query->FieldByName(QStringLiteral("clicidcod")).AsInteger(), 2);
         }},
        {"check box", [&] { active->click(); }},                // S -> N
        {"radio group", [&] { freight->Buttons(1)->click(); }}, // C -> F
        {"combo box",
         [&] {
             state->QComboBox::setCurrentIndex(2);
             emit state->activated(2); // SP -> MG
         }},
    };
    for (const auto &[control, choose] : choices) {
        SCOPED_TRACE(control);
        choose();
        EXPECT_EQ(query->State(), dsEdit);
        query->Post();
    }
    EXPECT_EQ(city->KeyValue().AsInteger(), 2);
    EXPECT_EQ(freight->ItemIndex(), 1);
    EXPECT_EQ(state->Text(), QStringLiteral("MG"));
    Apply();
    EXPECT_EQ(Stored(1, "cliativo"), QStringLiteral("N"));
    EXPECT_EQ(Stored(1, "clifrete"), QStringLiteral("F"));
    EXPECT_EQ(Stored(1, "cliuf"), QStringLiteral("MG"));
    EXPECT_EQ(Stored(1, "clicidcod"), QStringLiteral("2"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    // Without AutoEdit the choices are refused and show the field's value again.
    source->SetAutoEdit(false);
    active->click();
    freight->Buttons(0)->click();
    state->QComboBox::setCurrentIndex(0);
    emit state->activated(0);
    city->QComboBox::setCurrentIndex(0);
    emit city->activated(0);
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(city->Text(), QStringLiteral("Santos"));
    EXPECT_FALSE(active->Checked());
    EXPECT_EQ(freight->ItemIndex(), 1);
    EXPECT_EQ(state->Text(), QStringLiteral("MG"));
}

TEST_F(DBControlsTest, AFieldsFocusControlAndAClearedMaskedDate)
{
    auto *name = Bound<TDBEdit>("clinome", 10);
    auto *birth = Bound<TDBDateEdit>("clinasc", 40);
    query->Open();
    ShowActive(*form);

    // A required field left empty: the post fails and its control gets the focus.
    query->FieldByName(QStringLiteral("clinome")).SetRequired(true);
    other->SetFocus();
    query->Edit();
    query->FieldByName(QStringLiteral("clinome")).Clear();
    EXPECT_THROW(query->Post(), EDatabaseError);
    EXPECT_TRUE(name->hasFocus());
    query->Cancel();

    // Emptying every position of a masked date clears the field (no "  /  /    " error).
    birth->SetFocus();
    birth->selectAll();
    PressKey(Qt::Key_Delete);
    other->SetFocus();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    query->Post();
    Apply();
    EXPECT_EQ(Stored(1, "clinasc"), QStringLiteral("null"));
}

} // namespace

// A combo box with Values shows the caption of the stored value and stores the value of the
// caption chosen; a value outside the list selects nothing.
TEST_F(DBControlsTest, ComboWithValuesShowsCaptionsAndStoresValues)
{
    auto *freight = new TDBComboBox(form.get());
    freight->SetStyle(csDropDownList);
    freight->Items().AddStrings({QStringLiteral("CIF"), QStringLiteral("FOB")});
    freight->SetValues({QStringLiteral("C"), QStringLiteral("F")});
    freight->SetDataSource(source);
    freight->SetDataField(QStringLiteral("clifrete"));
    query->Open();
    ShowActive(*form);
    QStringList shown;
    for (query->First(); !query->Eof(); query->Next())
        shown << QString::number(freight->ItemIndex());
    EXPECT_EQ(shown, (QStringList{"0", "1", "-1"}));

    query->First();
    freight->QComboBox::setCurrentIndex(1);
    emit freight->activated(1);
    EXPECT_EQ(query->State(), dsEdit);
    query->Post();
    Apply();
    EXPECT_EQ(Stored(1, "clifrete"), QStringLiteral("F"));
    EXPECT_EQ(freight->Text(), QStringLiteral("FOB"));
}
