/*
 * Checks where an exception thrown in an event handler ends up. For events started by the user or
 * by a timer it goes to Application().OnException, or to a message dialog when no handler is set;
 * for the same handlers run by code it goes to the caller. The remaining tests cover the wait
 * cursor and the end of the program with its main form. Most tests work on ButtonForm, and a form
 * must be shown and active before keys and clicks are sent to it.
 */
#include "UiTestHelpers.h"

#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Timer.h"

#include <QVBoxLayout>

namespace {

class ApplicationTest : public UiTest
{
};

// One edit and one button, enough to raise OnChange and OnClick; both are children of the form and
// go with it.
class ButtonForm : public TForm
{
public:
    ButtonForm()
    {
        auto *layout = new QVBoxLayout(this);
        Edit1 = new TEdit(this);
        Edit1->setObjectName("Edit1");
        btGravar = new TButton("&Gravar", this);
        btGravar->setObjectName("btGravar");
        layout->addWidget(Edit1);
        layout->addWidget(btGravar);
    }
    TEdit *Edit1;
    TButton *btGravar;
};

TEST_F(ApplicationTest, AnExceptionInAClickHandlerReachesTheLastInstalledHandler)
{
    ButtonForm form;
    form.btGravar->OnClick = [](QObject *) {
        throw EDatabaseError("duplicate key value violates unique constraint", "23505");
    };
    QStringList first;
    QStringList last;
    Application().OnException = [&](QObject *, const Exception &e) { first << e.Message(); };
    // OnException holds one handler, so this assignment replaces the one above and first must stay
    // empty.
    Application().OnException = [&](QObject *sender, const Exception &e) {
        last << sender->objectName() + "|" + e.ClassName() + "|" + e.Message();
    };
    ShowActive(form);

    QTest::mouseClick(form.btGravar, Qt::LeftButton);
    form.btGravar->setFocus();
    // The space bar presses the focused button, so mouse and keyboard each give one entry, hence
    // the two equal strings below.
    PressKey(Qt::Key_Space);

    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(last, QStringList(2, "btGravar|EDatabaseError|duplicate key value violates unique "
                                   "constraint"));
    EXPECT_TRUE(form.isVisible()); // the program goes on
}

TEST_F(ApplicationTest, AbortIsSilentAndOtherExceptionsAreWrapped)
{
    ButtonForm form;
    QStringList seen;
    Application().OnException = [&](QObject *, const Exception &e) {
        seen << e.ClassName() + ": " + e.Message();
    };
    ShowActive(form);
    form.btGravar->OnClick = [](QObject *) { Abort(); };
    QTest::mouseClick(form.btGravar, Qt::LeftButton);
    form.btGravar->OnClick = [](QObject *) { throw std::runtime_error("falhou"); };
    QTest::mouseClick(form.btGravar, Qt::LeftButton);
    form.Edit1->OnChange = [](QObject *) { throw 42; };
    form.Edit1->SetFocus();
    TypeText(form.Edit1, "x");
    // Three throws give two entries: Abort leaves none, the std::runtime_error keeps its text
    // under the class name Exception, and the int, which has no text, gets a fixed message.
    EXPECT_EQ(seen, QStringList({"Exception: falhou", "Exception: Erro desconhecido."}));
}

TEST_F(ApplicationTest, WithoutAHandlerTheMessageIsShownThroughTheDialogs)
{
    ButtonForm form;
    form.btGravar->OnClick = [](QObject *) { throw Exception("Cliente bloqueado"); };
    ShowActive(form);
    // The answer is queued before the click, because the dialog opens while the click is still
    // being handled.
    dialogs.Answer(mrOk);
    QTest::mouseClick(form.btGravar, Qt::LeftButton);
    ASSERT_EQ(dialogs.Records().size(), 1);
    // The message shown gains a final full stop that the exception's text did not have.
    EXPECT_EQ(dialogs.Records()[0].Text, "Cliente bloqueado.");
}

TEST_F(ApplicationTest, HandlersRunByCodePassTheirExceptionsToTheCaller)
{
    ButtonForm form;
    form.btGravar->OnClick = [](QObject *) { throw Exception("no caller"); };
    form.Edit1->OnChange = [](QObject *) { throw Exception("na alteração"); };
    // Click() and SetText() run the handler in the caller's own stack, so the exception passes
    // through them.
    EXPECT_THROW(form.btGravar->Click(), Exception);
    EXPECT_THROW(form.Edit1->SetText("x"), Exception);
}

TEST_F(ApplicationTest, TimerEventsAndHourglass)
{
    TTimer timer;
    timer.SetInterval(5);
    int ticks = 0;
    QStringList errors;
    Application().OnException = [&](QObject *, const Exception &e) { errors << e.Message(); };
    timer.OnTimer = [&](QObject *) {
        if (++ticks == 2)
            throw Exception("no timer");
    };
    // The second tick throws; reaching a third proves that the exception did not stop the timer.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 2000);
    timer.SetEnabled(false);
    EXPECT_EQ(errors, QStringList({"no timer"}));

    {
        // The wait cursor lasts as long as this object, so the block's end must bring the override
        // back to none.
        THourglass hourglass;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ApplicationTest, ClosingTheMainFormTerminates)
{
    ButtonForm form;
    Application().SetMainForm(&form);
    ShowActive(form);
    EXPECT_FALSE(Application().Terminated());
    form.Close();
    EXPECT_TRUE(Application().Terminated());
}

} // namespace
