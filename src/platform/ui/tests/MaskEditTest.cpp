/*
 * Checks edit masks at three levels: typing into a masked control, setting its text from code, and
 * parsing the mask string itself. The typing test runs a table of cases, each on a fresh form with
 * a second control, because the check for missing required characters happens when the focus
 * leaves. What the control shows and what Text returns are compared separately, since they differ
 * in literals and blanks.
 */
#include "UiTestHelpers.h"

#include "platform/ui/Edit.h"
#include "platform/ui/MaskEdit.h"

#include <QVBoxLayout>

namespace {

class MaskEditTest : public UiTest
{
};

// One row of the typing table. A mask has three fields split by semicolons: the pattern, 0 or 1
// for leaving literals out of Text or keeping them, and the character shown for a blank.
struct TypingCase
{
    const char *mask;
    const char *typed;
    const char *editText; // what the control shows
    const char *text;     // Text: with or without literals, blanks as spaces
    bool valid;           // leaving the control is accepted
};

TEST_F(MaskEditTest, TypingFollowsTheMask)
{
    const TypingCase cases[] = {
        // Postal code: digits required, literals not saved.
        {"00.000\\-000;0;_", "12345678", "12.345-678", "12345678", true},
        {"00.000\\-000;0;_", "12.345-678", "12.345-678", "12345678", true},
        {"00.000\\-000;0;_", "12a3b45", "12.345-___", "12345   ", false},
        {"00.000\\-000;0;_", "", "__.___-___", "        ", true}, // untouched: not checked
        // Date: optional day and month digits, literals saved, blanks first in Text.
        {"!99/99/0000;1;_", "01052024", "01/05/2024", "01/05/2024", true},
        {"!99/99/0000;1;_", "1/5/2024", "1_/5_/2024", " 1/ 5/2024", true},
        {"!99/99/0000;1;_", "0105", "01/05/____", "01/05/    ", false},
        // Phone: every position optional.
        {"(99)9999-9999;0;_", "1134567890", "(11)3456-7890", "1134567890", true},
        {"(99)9999-9999;0;_", "11", "(11)____-____", "11        ", true},
        // Letters upper-cased, then digits; letters refused in digit positions and vice versa.
        {">LLL-0000;1;_", "abc1234", "ABC-1234", "ABC-1234", true},
        {">LLL-0000;1;_", "1a2b3c4567", "ABC-4567", "ABC-4567", true},
        {">LLL-0000;1; ", "ab", "AB -    ", "AB -    ", false},
        // Alphanumeric and any-character positions, lower case.
        {"<AAaa;0;*", "X9", "x9**", "x9  ", true},
        {"CCcc;0;_", "#", "#___", "#   ", false},
    };
    for (const TypingCase &c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " typed " + c.typed);
        TForm form;
        auto *layout = new QVBoxLayout(&form);
        auto *edit = new TMaskEdit(&form);
        auto *other = new TEdit(&form);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->SetEditMask(QString::fromUtf8(c.mask));
        bool refused = false;
        // The refusal on leaving the control arrives as an exception at the application's handler,
        // not as a throw out of SetFocus, so the handler just records it.
        Application().OnException = [&](QObject *, const Exception &) { refused = true; };
        ShowActive(form);
        edit->SetFocus();
        // Typing must start at the first mask position, or the characters would land in other
        // positions than the table assumes.
        edit->setCursorPosition(0);
        TypeText(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->EditText(), QString::fromUtf8(c.editText));
        EXPECT_EQ(edit->Text(), QString::fromUtf8(c.text));
        other->SetFocus();
        EXPECT_EQ(!refused, c.valid);
        EXPECT_EQ(QApplication::focusWidget(), c.valid ? static_cast<QWidget *>(other) : edit);
    }
}

TEST_F(MaskEditTest, TextSetByCodeWithOrWithoutLiterals)
{
    TMaskEdit edit;
    edit.SetEditMask("00.000\\-000;0;_");
    edit.SetText("01310100");
    EXPECT_EQ(edit.EditText(), "01.310-100");
    edit.SetText("01.310-100");
    EXPECT_EQ(edit.Text(), "01310100");
    edit.SetText("013");
    EXPECT_EQ(edit.EditText(), "01.3__-___");

    // Taking the mask away leaves the value; putting another one lays it over the new mask.
    edit.SetText("01310100");
    edit.SetEditMask("");
    EXPECT_FALSE(edit.IsMasked());
    EXPECT_EQ(edit.Text(), "01310100");
    // The eight digits fill the new mask from the left, and the three positions left over read as
    // spaces. The dots and the dash are part of Text now because the second field is 1.
    edit.SetEditMask("000\\.000\\.000\\-00;1;_");
    EXPECT_EQ(edit.Text(), "013.101.00 -  ");

    EXPECT_EQ(FormatMaskText("000\\.000\\.000\\-00;0;_", "12345678901"), "123.456.789-01");
    // Unlike EditText, the formatted text shows blanks as spaces, not as the mask's blank
    // character, and it contains the literals even though the mask does not save them.
    EXPECT_EQ(FormatMaskText("00.000\\-000;0;_", "123"), "12.3  -   ");
    EXPECT_EQ(FormatMaskText("", "abc"), "abc");

    int changes = 0;
    edit.OnChange = [&](QObject *) { ++changes; };
    edit.SetText("99988877766");
    // Setting the same text again must not raise OnChange a second time.
    edit.SetText("99988877766");
    EXPECT_EQ(changes, 1);
}

TEST_F(MaskEditTest, MaskFieldsAreParsedAsTheOriginal)
{
    const TEditMask cep("00.000\\-000;0;_");
    EXPECT_FALSE(cep.SaveLiterals());
    EXPECT_EQ(cep.Blank(), QLatin1Char('_'));
    // Eight digits and two literals: the backslash only escapes the dash and takes no position.
    EXPECT_EQ(cep.Positions().size(), 10);
    // Qt uses the two digit codes the other way round: 0, a required digit here, becomes 9 there,
    // and the optional 9 becomes 0.
    EXPECT_EQ(cep.QtInputMask(), "99.999-999;_");

    const TEditMask date("!99/99/0000;1;_");
    EXPECT_TRUE(date.SaveLiterals());
    EXPECT_TRUE(date.LeadingBlanks());
    EXPECT_EQ(date.QtInputMask(), "00/00/9999;_");

    const TEditMask plain("AA-#;");
    EXPECT_TRUE(plain.SaveLiterals());
    EXPECT_EQ(plain.Blank(), QLatin1Char('_'));
    EXPECT_EQ(plain.QtInputMask(), "NN-#;_");

    // An escaped semicolon belongs to the pattern and does not end the field. The underscore turns
    // into a space, and the plain x needs a backslash because Qt would read it as a mask
    // character.
    const TEditMask literals("\\A\\;9_x");
    EXPECT_EQ(literals.QtInputMask(), "\\A\\;0 \\x;_");
}

} // namespace
