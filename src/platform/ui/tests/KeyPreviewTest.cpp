/*
 * Checks how a form with key preview gets keys ahead of its controls, and what becomes of a key
 * that a handler rewrites or zeroes. Each test builds a TypingForm, shows it through ShowActive
 * and focuses EditNome before sending keys, because PressKey delivers to whichever widget has the
 * focus. The keys pass through the form's handlers and the control's own, and the tests compare
 * the resulting text, focus or recorded calls. Two tests switch the preview off to watch the
 * control alone.
 */
#include "UiTestHelpers.h"

#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"

#include <QVBoxLayout>

namespace {

// A screen of the tests' own with the typing rules the screens of the program install in core:
// upper case without accents, ' ^ ` ~ dropped, Enter moving to the next control except in
// memos, Esc closing the form.
class TypingForm : public TForm
{
public:
    TypingForm()
    {
        setObjectName("TypingForm");
        auto *layout = new QVBoxLayout(this);
        EditNome = new TEdit(this);
        EditNome->setObjectName("EditNome");
        EditCidade = new TEdit(this);
        EditCidade->setObjectName("EditCidade");
        MemoObs = new TMemo(this);
        MemoObs->setObjectName("MemoObs");
        EditFim = new TEdit(this);
        EditFim->setObjectName("EditFim");
        layout->addWidget(EditNome);
        layout->addWidget(EditCidade);
        layout->addWidget(MemoObs);
        layout->addWidget(EditFim);

        // The two handlers below depend on the preview to see what is typed into the child
        // controls. Tests that want raw input turn it off again after construction.
        SetKeyPreview(true);
        OnKeyPress = [this](QObject *, QChar &key) { FormKeyPress(key); };
        OnKeyDown = [this](QObject *, int &key, TShiftState) {
            if (key == VK_ESCAPE)
                Close();
        };
    }

    void FormKeyPress(QChar &key)
    {
        // The two strings are parallel: a character found at some index of the first becomes the
        // character at that index of the second, so they must keep equal length and order. For
        // example ã is at index 7 and becomes A, é is at 14 and becomes E.
        static const QString from = QStringLiteral("ÀÁÂÃàáâãÇçÈÉÊèéêÌÍÎìíîÒÓÔÕòóôõÙÚÛÜùúûü");
        static const QString to = QStringLiteral("AAAAAAAACCEEEEEEIIIIIIOOOOOOOOUUUUUUUU");
        if (key == QLatin1Char('\'') || key == QLatin1Char('^') || key == QLatin1Char('`') ||
            key == QLatin1Char('~')) {
            // A null character drops the key: the control does not insert it and its own
            // OnKeyPress is not called.
            key = QChar();
            return;
        }
        const int accented = int(from.indexOf(key));
        if (accented >= 0)
            key = to[accented];
        key = key.toUpper();
        // In a memo the carriage return passes on, so that the memo can break the line. Elsewhere
        // the focus moves on and the key is cleared, so that no control receives the Enter.
        if (key == QLatin1Char('\r') && !ClassNameIs(ActiveControl(), "TMemo")) {
            SelectNext(ActiveControl());
            key = QChar();
        }
    }

    TEdit *EditNome;
    TEdit *EditCidade;
    TMemo *MemoObs;
    TEdit *EditFim;
};

class KeyPreviewTest : public UiTest
{
};

TEST_F(KeyPreviewTest, FormSeesKeysFirstAndRewritesOrDropsThem)
{
    TypingForm form;
    ShowActive(form);
    form.EditNome->SetFocus();

    // The control's own handler runs after the form's: it sees the rewritten character.
    QString seenByEdit;
    form.EditNome->OnKeyPress = [&](QObject *, QChar &key) { seenByEdit += key; };

    // Eighteen characters go in and fourteen come out: the apostrophe, ^, ~ and ` are dropped. A
    // null character appended to seenByEdit would make the comparison fail, so this also proves
    // that the control's handler is skipped for dropped keys.
    TypeText(form.EditNome, "Ação d'água ^~`é x");
    EXPECT_EQ(form.EditNome->Text(), "ACAO DAGUA E X");
    EXPECT_EQ(seenByEdit, "ACAO DAGUA E X");
}

TEST_F(KeyPreviewTest, EnterMovesToTheNextControlExceptInMemos)
{
    TypingForm form;
    ShowActive(form);
    form.EditNome->SetFocus();

    TypeText(form.EditNome, "a");
    // PressKey sends no text here, so the carriage return that FormKeyPress looks for has to come
    // from the key code.
    PressKey(Qt::Key_Return);
    EXPECT_EQ(form.ActiveControl(), form.EditCidade);
    EXPECT_EQ(form.EditNome->Text(), "A"); // Enter itself was swallowed

    PressKey(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.ActiveControl(), form.MemoObs);

    TypeText(form.MemoObs, "linha 1");
    PressKey(Qt::Key_Return);
    TypeText(form.MemoObs, "linha 2");
    EXPECT_EQ(form.ActiveControl(), form.MemoObs);
    EXPECT_EQ(form.MemoObs->Text(), "LINHA 1\r\nLINHA 2");
    EXPECT_EQ(form.MemoObs->Lines().Count(), 2);

    // Tab leaves the memo; Enter in the last control wraps around to the first.
    PressKey(Qt::Key_Tab);
    EXPECT_EQ(form.ActiveControl(), form.EditFim);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(form.ActiveControl(), form.EditNome);
}

TEST_F(KeyPreviewTest, KeyDownZeroedSwallowsTheKeyAndKeyUpFollows)
{
    TypingForm form;
    ShowActive(form);
    form.EditNome->SetFocus();
    QStringList seen;
    form.OnKeyUp = [&](QObject *, int &key, TShiftState shift) {
        seen << QString("form up %1%2").arg(key).arg(shift.testFlag(ssCtrl) ? " ctrl" : "");
    };
    form.EditNome->OnKeyDown = [&](QObject *sender, int &key, TShiftState) {
        seen << QString("%1 down %2").arg(sender->objectName()).arg(key);
        // Zeroing X on the way down keeps it out of the text, yet its release is still reported,
        // to the form first and then to the edit. Each of the four keys therefore leaves three
        // entries in the list.
        if (key == 'X')
            key = 0;
    };
    form.EditNome->OnKeyUp = [&](QObject *, int &key, TShiftState) {
        seen << QString("edit up %1").arg(key);
    };
    TypeText(form.EditNome, "axb");
    PressKey(Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(form.EditNome->Text(), "AB");
    EXPECT_EQ(seen,
              QStringList({"EditNome down 65", "form up 65", "edit up 65", "EditNome down 88",
                           "form up 88", "edit up 88", "EditNome down 66", "form up 66",
                           "edit up 66", "EditNome down 112", "form up 112 ctrl", "edit up 112"}));
}

TEST_F(KeyPreviewTest, WithoutKeyPreviewTheFormDoesNotSeeTheControlsKeys)
{
    TypingForm form;
    form.SetKeyPreview(false);
    ShowActive(form);
    form.EditNome->SetFocus();
    TypeText(form.EditNome, "ação'");
    EXPECT_EQ(form.EditNome->Text(), "ação'");
}

// A typed punctuation character reaches KeyDown as the code of its key, never as the code of a
// navigation or function key that equals its character (the apostrophe is 39, VK_RIGHT).
TEST_F(KeyPreviewTest, TypedPunctuationIsNeverANavigationKey)
{
    TypingForm form;
    // With the preview on, the form would drop the apostrophe, ^, ` and ~ before they reached the
    // text compared below.
    form.SetKeyPreview(false);
    ShowActive(form);
    form.EditNome->SetFocus();
    QList<int> codigos;
    form.EditNome->OnKeyDown = [&](QObject *, int &key, TShiftState) { codigos << key; };
    const QString digitado = QStringLiteral("'\"!#$%&()*+{}[]|~`^_:<>?@");
    TypeText(form.EditNome, digitado);
    EXPECT_EQ(form.EditNome->Text(), digitado);
    // This has to be a fatal check, since the loop indexes codigos by the positions of digitado.
    ASSERT_EQ(codigos.size(), digitado.size());
    for (int i = 0; i < digitado.size(); ++i) {
        SCOPED_TRACE(digitado.mid(i, 1).toStdString());
        // The characters' own codes would fall into these two ranges: ( is 40, the code of
        // VK_DOWN, and { is 123, the code of VK_F12. Twelve past VK_F12 is F24, the last function
        // key.
        EXPECT_TRUE(codigos[i] < VK_SPACE || codigos[i] > VK_DELETE) << codigos[i];
        EXPECT_TRUE(codigos[i] < VK_NUMPAD0 || codigos[i] > VK_F12 + 12) << codigos[i];
    }
    EXPECT_EQ(codigos[0], VK_OEM_7);
    EXPECT_EQ(codigos[digitado.indexOf(u'(')], '9');
}

TEST_F(KeyPreviewTest, EscClosesThroughTheCloseHooks)
{
    TypingForm form;
    QStringList hooks;
    bool allowClose = false;
    form.OnCloseQuery = [&](QObject *, bool &canClose) {
        hooks << "closequery";
        canClose = allowClose;
    };
    form.OnClose = [&](QObject *, TCloseAction &action) {
        hooks << QString("close %1").arg(action);
    };
    form.OnHide = [&](QObject *) { hooks << "hide"; };
    ShowActive(form);
    form.EditNome->SetFocus();

    // The first Esc gets no further than OnCloseQuery, so neither OnClose nor OnHide is recorded
    // for it. The second runs all three in order, with caHide as the action handed to OnClose.
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible()); // refused by the close query
    allowClose = true;
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(hooks,
              QStringList({"closequery", "closequery", QString("close %1").arg(caHide), "hide"}));
}

} // namespace
