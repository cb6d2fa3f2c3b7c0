#include "UiTestHelpers.h"

#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"

#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

class DialogsTest : public UiTest
{
};

// A small modal form of the tests: a name and OK/Cancel buttons.
class TFormNome : public TForm
{
    Q_OBJECT
public:
    TFormNome()
    {
        setObjectName("FormNome");
        SetCaption("Informe o nome");
        auto *layout = new QVBoxLayout(this);
        EditNome = new TEdit(this);
        EditNome->setObjectName("EditNome");
        bbOk = new TButton("&OK", this);
        bbOk->setObjectName("bbOk");
        bbOk->SetModalResult(mrOk);
        bbOk->SetDefault(true);
        bbCancel = new TButton("&Cancelar", this);
        bbCancel->setObjectName("bbCancel");
        bbCancel->SetModalResult(mrCancel);
        bbCancel->SetCancel(true);
        layout->addWidget(EditNome);
        layout->addWidget(bbOk);
        layout->addWidget(bbCancel);
        OnCloseQuery = [this](QObject *, bool &canClose) {
            canClose = ModalResult() != mrOk || !EditNome->Text().isEmpty();
        };
    }
    TEdit *EditNome;
    TButton *bbOk;
    TButton *bbCancel;
};

TEST_F(DialogsTest, ResponderAnswersInOrderAndRecordsWhatWasShown)
{
    dialogs.Answer(mrYes).Answer(mrNo, "excluir").AnswerInput("7").CancelInput();
    EXPECT_EQ(MessageDlg("Confirma a gravação?", mtConfirmation, mbYes | mbNo), mrYes);
    EXPECT_EQ(MessageDlg("Deseja excluir o cliente?", mtConfirmation, mbYes | mbNo), mrNo);
    QString value = "1";
    EXPECT_TRUE(InputQuery("Busca", "Código:", value));
    EXPECT_EQ(value, "7");
    EXPECT_EQ(InputBox("Mesmo valor", "Valor:", "padrão"), "padrão");

    EXPECT_EQ(dialogs.Shown(), QStringList({"Confirma a gravação?", "Deseja excluir o cliente?",
                                            "Código:", "Valor:"}));
    EXPECT_EQ(dialogs.Records()[0].Caption, "Confirmação");
    EXPECT_EQ(dialogs.Records()[0].Kind, "mensagem");
    EXPECT_EQ(dialogs.Records()[2].Answer, "7");
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

TEST_F(DialogsTest, AnUnexpectedDialogFailsLoudlyInsteadOfWaiting)
{
    QStringList failures;
    TScriptedDialogs own; // this test checks the failure itself
    own.OnFailure = [&](const QString &f) { failures << f; };
    own.Answer(mrOk, "gravado");

    try {
        MessageDlg("Deseja realmente desistir da operação?", mtConfirmation, mbYes | mbNo);
        ADD_FAILURE() << "no exception";
    } catch (const EUnexpectedDialog &e) {
        EXPECT_TRUE(e.Message().contains("Deseja realmente desistir da operação?"))
            << e.Message().toStdString();
    }
    QStringList files;
    EXPECT_THROW(Dialogs().OpenFile(TFileDialogRequest{"Abrir", "*.txt", "", "", "", false}, files),
                 EUnexpectedDialog);
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].startsWith("Diálogo inesperado: mensagem \"Deseja realmente"))
        << failures[0].toStdString();
    EXPECT_TRUE(failures[1].contains("abrir arquivo"));
    EXPECT_EQ(own.Failures(), failures);
    EXPECT_EQ(own.PendingAnswers(), 1); // the answer for "gravado" is still waiting
}

TEST_F(DialogsTest, UnusedAnswersAreReportedWhenTheResponderEnds)
{
    QStringList failures;
    {
        TScriptedDialogs own;
        own.OnFailure = [&](const QString &f) { failures << f; };
        own.Answer(mrYes, "Confirma");
    }
    EXPECT_EQ(failures, QStringList({"Respostas programadas não usadas: mensagem \"Confirma\"."}));
}

TEST_F(DialogsTest, ShowModalRunsTheScriptedActionOnTheForm)
{
    QStringList lifecycle;
    TFormNome form;
    form.OnCreate = [&](QObject *) { lifecycle << "create"; };
    form.OnShow = [&](QObject *) { lifecycle << "show"; };
    form.OnClose = [&](QObject *, TCloseAction &) { lifecycle << "close"; };
    dialogs.AnswerForm("TFormNome", [](TForm &shown) {
        auto &f = static_cast<TFormNome &>(shown);
        f.EditNome->SetText("MARIA");
        f.bbOk->Click();
        return mrNone; // the result the form set itself
    });
    dialogs.AnswerForm("FormNome", mrCancel);

    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.EditNome->Text(), "MARIA");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(lifecycle, QStringList({"create", "show", "close", "show", "close"}));
    EXPECT_EQ(dialogs.Shown(), QStringList({"Informe o nome", "Informe o nome"}));
}

TEST_F(DialogsTest, AScriptedFormThatRefusesToCloseIsAFailure)
{
    TFormNome form;
    QStringList failures;
    TScriptedDialogs own;
    own.OnFailure = [&](const QString &f) { failures << f; };
    own.AnswerForm("TFormNome", mrOk); // OK with an empty name: the close query refuses
    EXPECT_THROW(form.ShowModal(), EUnexpectedDialog);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0], "O formulário TFormNome recusou o fechamento com o resultado 1.");
}

TEST_F(DialogsTest, TheRealModalLoopEndsWithTheModalResult)
{
    // The real service, driven by a timer as a user would: OK with an empty name is refused by
    // the close query, the form stays; the name typed, OK ends the loop with mrOk.
    IDialogs *scripted = InstallDialogs(nullptr);
    TFormNome form;
    int step = 0;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        switch (step++) {
        case 0:
            form.bbOk->Click();
            break;
        case 1:
            EXPECT_TRUE(form.isVisible());
            EXPECT_TRUE(form.IsModal());
            form.EditNome->SetText("JOSE");
            form.bbOk->Click();
            break;
        default:
            form.SetModalResult(mrAbort); // never reached when the loop ended
            break;
        }
    });
    driver.start();
    const TModalResult result = form.ExecuteModalLoop();
    driver.stop();
    InstallDialogs(scripted);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(step, 2);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.IsModal());
}

TEST_F(DialogsTest, AModalFormBelongsToTheWindowTheUserIsWorkingIn)
{
    // The main window and a screen over it; the screen is the active window when a form with no
    // owner comes up: while it is up the screen owns it (so the window system keeps it there and
    // gives the focus back to the screen, never raising the main window); afterwards it has no
    // owner again.
    IDialogs *scripted = InstallDialogs(nullptr);
    TForm principal;
    principal.SetCaption("Principal");
    TForm tela;
    tela.SetCaption("Tela");
    principal.Show();
    ShowActive(tela);
    TFormNome form;
    QWindow *donoDuranteModal = nullptr;
    QTimer::singleShot(10, &form, [&] {
        donoDuranteModal = form.windowHandle() ? form.windowHandle()->transientParent() : nullptr;
        form.bbCancel->Click();
    });
    EXPECT_EQ(form.ExecuteModalLoop(), mrCancel);
    InstallDialogs(scripted);
    EXPECT_EQ(donoDuranteModal, tela.windowHandle());
    EXPECT_EQ(form.parentWidget(), nullptr);
    EXPECT_EQ(form.windowHandle()->transientParent(), nullptr);
}

TEST_F(DialogsTest, FileDialogComponentsGoThroughTheService)
{
    dialogs.AnswerOpenFile({"/tmp/a.txt", "/tmp/b.txt"}).AnswerSaveFile("").AnswerFolder("/tmp");
    TOpenDialog open;
    open.Title = "Importar";
    open.MultiSelect = true;
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName, "/tmp/a.txt");
    EXPECT_EQ(open.Files.size(), 2);
    TSaveDialog save;
    save.FileName = "export.csv";
    EXPECT_FALSE(save.Execute());
    QString folder;
    EXPECT_TRUE(SelectDirectory("Pasta", folder));
    EXPECT_EQ(folder, "/tmp");
    EXPECT_EQ(TQtDialogs::QtFilter("Texto (*.txt)|*.txt|Planilhas|*.xls;*.xlsx"),
              "Texto (*.txt);;Planilhas (*.xls *.xlsx)");
}

} // namespace

#include "DialogsTest.moc"
