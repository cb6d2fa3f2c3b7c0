#include "UiTestHelpers.h"

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/Timer.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

class FormTest : public UiTest
{
};

class TFormCadastro : public TForm
{
    Q_OBJECT
public:
    explicit TFormCadastro(QStringList *log = nullptr) : log_(log)
    {
        setObjectName("FormCadastro");
        auto *layout = new QVBoxLayout(this);
        EditNome = Add<TEdit>("EditNome", layout);
        EditCep = Add<TMaskEdit>("EditCep", layout);
        EditCep->SetEditMask("00.000\\-000;0;_");
        cbTipo = Add<TComboBox>("cbTipo", layout);
        cbTipo->Items().Assign({"F - Física", "J - Jurídica"});
        MemoObs = Add<TMemo>("MemoObs", layout);
        Frame = Add<TFrame>("FrameEndereco", layout);
        auto *frameLayout = new QVBoxLayout(Frame);
        EditRua = new TEdit(Frame);
        EditRua->setObjectName("EditRua");
        frameLayout->addWidget(EditRua);
        Relogio = new TTimer(this);
        Relogio->setObjectName("Relogio");
        Relogio->SetEnabled(false);
        if (log_) {
            OnCreate = [this](QObject *) { *log_ << "create"; };
            OnShow = [this](QObject *) { *log_ << "show"; };
            OnActivate = [this](QObject *) { *log_ << "activate"; };
            OnCloseQuery = [this](QObject *, bool &) { *log_ << "closequery"; };
            OnClose = [this](QObject *, TCloseAction &action) {
                *log_ << "close";
                action = nextAction;
            };
            OnDestroy = [this](QObject *) { *log_ << "destroy"; };
        }
    }
    template <class T> T *Add(const char *name, QVBoxLayout *layout)
    {
        auto *control = new T(this);
        control->setObjectName(name);
        layout->addWidget(control);
        return control;
    }

    TCloseAction nextAction = caHide;
    TEdit *EditNome;
    TMaskEdit *EditCep;
    TComboBox *cbTipo;
    TMemo *MemoObs;
    TFrame *Frame;
    TEdit *EditRua;
    TTimer *Relogio;

private:
    QStringList *log_;
};

TEST_F(FormTest, LifecycleHooksRunInTheOriginalsOrder)
{
    QStringList log;
    QPointer<TFormCadastro> form = CreateForm<TFormCadastro>(&log);
    EXPECT_EQ(log, QStringList({"create"}));
    ShowActive(*form);
    EXPECT_EQ(log, QStringList({"create", "show", "activate"}));

    log.clear();
    form->nextAction = caNone;
    form->Close();
    EXPECT_TRUE(form->isVisible());
    form->nextAction = caMinimize;
    form->Close();
    EXPECT_EQ(form->WindowState(), wsMinimized);
    form->SetWindowState(wsNormal);
    form->BringToFront();
    form->nextAction = caFree;
    form->close(); // the window's close box
    EXPECT_FALSE(form->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(log, QStringList({"closequery", "close", "closequery", "close", "closequery", "close",
                                "destroy"}));
}

TEST_F(FormTest, AnAbortInTheCloseHandlerKeepsTheFormOpenSilently)
{
    TFormCadastro form;
    form.OnClose = [](QObject *, TCloseAction &) { Abort(); };
    ShowActive(form);
    form.close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(dialogs.Records().isEmpty());
    EXPECT_THROW(form.Close(), EAbort); // called by code, the abort reaches the caller
}

TEST_F(FormTest, ComponentsAreFoundByNameAndEnumeratedWithTheirClasses)
{
    TFormCadastro form;
    EXPECT_EQ(form.FindComponent("EditNome"), form.EditNome);
    EXPECT_EQ(form.FindComponent("editnome"), form.EditNome);
    EXPECT_EQ(form.FindComponent("Relogio"), form.Relogio);
    EXPECT_EQ(form.FindComponent("Inexistente"), nullptr);
    EXPECT_EQ(form.FindComponent("EditRua"), nullptr); // it belongs to the frame
    EXPECT_EQ(form.Frame->FindComponent("EditRua"), form.EditRua);
    EXPECT_EQ(form.Component<TMaskEdit>("EditCep"), form.EditCep);

    try {
        form.ComponentByName("tbGravar");
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Componente \"tbGravar\" não encontrado em TFormCadastro "
                               "(FormCadastro).");
    }
    try {
        form.Component<TEdit>("EditCep");
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "O componente \"EditCep\" de TFormCadastro é TMaskEdit, não do "
                               "tipo esperado.");
    }

    // The clearing loop of the CRUD screens: plain edits (not masked ones), combo boxes to
    // item 0, by class.
    form.EditNome->SetText("X");
    form.EditCep->SetText("01310100");
    QStringList classes;
    const QList<QObject *> components = form.Components();
    for (int i = int(components.size()) - 1; i >= 0; --i) {
        QObject *c = components[i];
        classes.prepend(ComponentOf(c)->ClassName());
        if (auto *edit = qobject_cast<TEdit *>(c))
            edit->Clear();
        else if (auto *combo = qobject_cast<TComboBox *>(c))
            combo->SetItemIndex(0);
    }
    EXPECT_EQ(classes,
              QStringList({"TEdit", "TMaskEdit", "TComboBox", "TMemo", "TFrame", "TTimer"}));
    EXPECT_EQ(form.EditNome->Text(), "");
    EXPECT_EQ(form.EditCep->Text(), "01310100");
    EXPECT_EQ(form.cbTipo->Text(), "F - Física");
    EXPECT_TRUE(ClassNameIs(form.MemoObs, "TMemo"));
    EXPECT_FALSE(ClassNameIs(form.MemoObs, "TCustomMemo"));
    EXPECT_TRUE(form.MemoObs->inherits("TCustomMemo"));
}

TEST_F(FormTest, ActiveControlSetBeforeShowGetsTheFocusOnShow)
{
    TFormCadastro form;
    QStringList entered;
    form.cbTipo->OnEnter = [&](QObject *s) { entered << s->objectName(); };
    form.SetActiveControl(form.cbTipo);
    ShowActive(form);
    EXPECT_EQ(form.ActiveControl(), form.cbTipo);
    EXPECT_EQ(entered, QStringList({"cbTipo"}));
    form.SelectNext(form.cbTipo);
    EXPECT_EQ(form.ActiveControl(), form.MemoObs);
    form.SelectNext(form.MemoObs, false);
    EXPECT_EQ(form.ActiveControl(), form.cbTipo);
}

TEST_F(FormTest, SelectNextVisitsEveryKindOfControlInTabOrder)
{
    TForm form;
    auto *layout = new QVBoxLayout(&form);
    auto *first = new TEdit(&form);
    auto *combo = new TComboBox(&form);
    auto *spin = new TSpinEdit(&form);
    auto *date = new TDateTimePicker(&form);
    auto *disabled = new TEdit(&form);
    disabled->SetEnabled(false);
    auto *noTab = new TEdit(&form);
    noTab->SetTabStop(false);
    auto *memo = new TMemo(&form);
    auto *button = new TButton("OK", &form);
    for (QWidget *w :
         std::initializer_list<QWidget *>{first, combo, spin, date, disabled, noTab, memo, button})
        layout->addWidget(w);
    ShowActive(form);
    first->SetFocus();
    QList<QWidget *> visited;
    for (int i = 0; i < 6; ++i) {
        form.SelectNext(form.ActiveControl());
        visited << form.ActiveControl();
    }
    EXPECT_EQ(visited, QList<QWidget *>({combo, spin, date, memo, button, first}));
    form.SelectNext(first, false);
    EXPECT_EQ(form.ActiveControl(), button);
}

TEST_F(FormTest, PaintAndResizeHandlersRunAndTheirErrorsReachTheApplication)
{
    TFormCadastro form;
    QStringList log;
    form.OnPaint = [&](QObject *sender) {
        log << "paint";
        EXPECT_EQ(sender, &form);
    };
    form.OnResize = [&](QObject *) { log << "resize"; };
    ShowActive(form);
    log.clear();
    form.resize(form.width() + 40, form.height());
    form.repaint();
    EXPECT_TRUE(log.contains("resize"));
    EXPECT_TRUE(log.contains("paint"));

    // A failing paint handler does not break painting: its error goes to the handler.
    QStringList errors;
    Application().OnException = [&](QObject *, const Exception &e) { errors << e.Message(); };
    form.OnPaint = [](QObject *) { throw Exception("falha ao desenhar"); };
    form.repaint();
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.front(), "falha ao desenhar");
    EXPECT_TRUE(form.isVisible());
}

TEST_F(FormTest, PropertiesOfTheForm)
{
    TFormCadastro form;
    form.SetCaption("Clientes - MARIA");
    form.SetTag(5);
    form.SetHelpContext(54);
    EXPECT_EQ(form.Caption(), "Clientes - MARIA");
    EXPECT_EQ(form.windowTitle(), "Clientes - MARIA");
    EXPECT_EQ(form.Tag(), 5);
    EXPECT_EQ(form.HelpContext(), 54);
    EXPECT_TRUE(form.isWindow());
    EXPECT_EQ(form.parentWidget(), nullptr); // its own taskbar button
    form.SetWindowState(wsMaximized);
    EXPECT_EQ(form.WindowState(), wsMaximized);
}

} // namespace

#include "FormTest.moc"
