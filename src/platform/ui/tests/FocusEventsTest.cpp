#include "UiTestHelpers.h"

#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/MaskEdit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

class FocusForm : public TForm
{
public:
    FocusForm()
    {
        auto *layout = new QVBoxLayout(this);
        Edit1 = Add<TEdit>("Edit1", layout);
        Edit2 = Add<TEdit>("Edit2", layout);
        Grupo = new TGroupBox("Grupo", this);
        Grupo->setObjectName("Grupo");
        auto *inner = new QHBoxLayout(Grupo);
        Edit3 = new TEdit(Grupo);
        Edit3->setObjectName("Edit3");
        inner->addWidget(Edit3);
        layout->addWidget(Grupo);
        EditCep = Add<TMaskEdit>("EditCep", layout);
        EditCep->SetEditMask("00.000\\-000;0;_");
        Botao = Add<TButton>("Botao", layout);
        Botao->SetCaption("&Gravar");
    }
    template <class T> T *Add(const char *name, QVBoxLayout *layout)
    {
        auto *control = new T(this);
        control->setObjectName(name);
        layout->addWidget(control);
        return control;
    }
    // Records every enter and exit of the controls as "exit Edit1", "enter Grupo" …
    void Record(QStringList &log)
    {
        for (TControl *control : {static_cast<TControl *>(Edit1), static_cast<TControl *>(Edit2),
                                  static_cast<TControl *>(Grupo), static_cast<TControl *>(Edit3),
                                  static_cast<TControl *>(EditCep)}) {
            control->OnEnter = [&log](QObject *s) { log << "enter " + s->objectName(); };
            control->OnExit = [&log](QObject *s) { log << "exit " + s->objectName(); };
        }
    }
    TEdit *Edit1;
    TEdit *Edit2;
    TGroupBox *Grupo;
    TEdit *Edit3;
    TMaskEdit *EditCep;
    TButton *Botao;
};

class FocusEventsTest : public UiTest
{
};

TEST_F(FocusEventsTest, ExitOfTheOldControlComesBeforeEnterOfTheNewOne)
{
    FocusForm form;
    QStringList log;
    form.Record(log);
    ShowActive(form);
    form.Edit1->SetFocus();
    form.Edit2->SetFocus();
    PressKey(Qt::Key_Tab); // into the group box
    form.Edit1->SetFocus();
    EXPECT_EQ(log,
              QStringList({"enter Edit1", "exit Edit1", "enter Edit2", "exit Edit2", "enter Grupo",
                           "enter Edit3", "exit Edit3", "exit Grupo", "enter Edit1"}));
    EXPECT_EQ(form.ActiveControl(), form.Edit1);
}

TEST_F(FocusEventsTest, NoExitWhenTheWindowMerelyLosesActivation)
{
    FocusForm form;
    FocusForm other;
    QStringList log;
    form.Record(log);
    ShowActive(form); // the first control gets the focus
    form.Edit2->SetFocus();
    EXPECT_EQ(log, QStringList({"enter Edit1", "exit Edit1", "enter Edit2"}));
    log.clear();
    ShowActive(other);
    other.Edit1->SetFocus();
    ShowActive(form);
    EXPECT_EQ(QApplication::focusWidget(), form.Edit2);
    EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
}

TEST_F(FocusEventsTest, AnExitHandlerCanSendTheFocusBack)
{
    FocusForm form;
    QStringList log;
    form.Record(log);
    form.Edit1->OnExit = [&](QObject *sender) {
        log << "exit Edit1";
        if (form.Edit1->Text().isEmpty())
            ControlOf(sender)->SetFocus();
    };
    ShowActive(form);
    form.Edit1->SetFocus();
    form.Edit2->SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), form.Edit1);
    EXPECT_EQ(form.ActiveControl(), form.Edit1);

    form.Edit1->SetText("ok");
    form.Edit2->SetFocus();
    EXPECT_EQ(form.ActiveControl(), form.Edit2);
    EXPECT_EQ(log, QStringList({"enter Edit1", "exit Edit1", "exit Edit1", "enter Edit2"}));
}

TEST_F(FocusEventsTest, AFailingExitKeepsTheFocusReachesTheHandlerAndCancelsTheClick)
{
    FocusForm form;
    QStringList errors;
    Application().OnException = [&](QObject *sender, const Exception &e) {
        errors << sender->objectName() + ": " + e.Message();
    };
    int clicks = 0;
    form.Botao->OnClick = [&](QObject *) { ++clicks; };
    form.Edit1->OnExit = [](QObject *) { throw EConvertError("'x' is not a valid integer value"); };
    ShowActive(form);
    form.Edit1->SetFocus();

    QTest::mouseClick(form.Botao, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), form.Edit1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(errors, QStringList({"Edit1: 'x' is not a valid integer value"}));

    form.Edit1->OnExit = nullptr;
    QApplication::processEvents();
    QTest::mouseClick(form.Botao, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(FocusEventsTest, AnIncompleteMaskKeepsTheFocusUntilFixedOrAbandoned)
{
    FocusForm form;
    QStringList errors;
    Application().OnException = [&](QObject *, const Exception &e) {
        errors << e.ClassName() + ": " + e.Message();
    };
    ShowActive(form);
    form.EditCep->SetFocus();
    TypeText(form.EditCep, "1234");
    form.Edit1->SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), form.EditCep);
    EXPECT_EQ(errors, QStringList({"EDBEditError: Invalid input value. Use escape key to abandon "
                                   "changes"}));

    PressKey(Qt::Key_Escape); // back to the text it had when entered
    EXPECT_EQ(form.EditCep->EditText(), "__.___-___");
    form.Edit1->SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), form.Edit1);

    form.EditCep->SetFocus();
    TypeText(form.EditCep, "12345678");
    form.Edit1->SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), form.Edit1);
    EXPECT_EQ(form.EditCep->Text(), "12345678");
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(FocusEventsTest, AHandlerInstalledOnlyWhereUnassignedKeepsTheScreensOwn)
{
    FocusForm form;
    QStringList log;
    form.Edit1->OnExit = [&](QObject *) { log << "screen exit"; };
    // Generic code (a lookup, a colour helper) takes over only the events left free, and keeps
    // the ones it finds so it can call them with another sender.
    TNotifyEvent kept;
    for (TEdit *edit : {form.Edit1, form.Edit2}) {
        if (!edit->OnExit)
            edit->OnExit = [&](QObject *s) { log << "generic exit " + s->objectName(); };
        else
            kept = edit->OnExit;
    }
    ShowActive(form);
    form.Edit1->SetFocus();
    form.Edit2->SetFocus();
    form.Edit1->SetFocus();
    ASSERT_TRUE(bool(kept));
    kept(form.Edit2);
    form.Edit2->OnExit(form.Edit1);
    EXPECT_EQ(log, QStringList(
                       {"screen exit", "generic exit Edit2", "screen exit", "generic exit Edit1"}));
}

} // namespace
