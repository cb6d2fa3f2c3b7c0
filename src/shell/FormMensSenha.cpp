/*
 * Asks the logged-in user for the password before an action goes ahead. ConfirmaAcaoComSenha fills
 * in the text and the query, shows the dialog modally and returns its result. OK leads to
 * ConfereSenha, which checks the typed password with that query and turns the outcome into mrYes
 * or mrNo. Callers must treat mrYes alone as consent.
 */
#include "shell/FormMensSenha.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Timer.h"
#include "shell/Login.h"

#include <QApplication>
#include <QStyle>

#include <memory>

QPointer<TFormMensSenha> FormMensSenha;

TFormMensSenha::TFormMensSenha(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormMensSenha"));
    // The lambda reads the global pointer at each call, so it yields null once the dialog has been
    // destroyed.
    DefineJanelaAuxiliar(TJanelaAuxiliar::FormMensSenha,
                         []() -> TForm * { return FormMensSenha.data(); });
    SetCaption(QStringLiteral("Confirmar Ação"));
    SetBorderStyle(bsToolWindow);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(377, 190);

    Image1 = new TImage(this);
    Image1->SetName(QStringLiteral("Image1"));
    Image1->SetPicture(
        style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32).toImage());
    Image1->SetBounds(8, 8, 33, 33);

    Memo1 = new TMemo(this);
    Memo1->SetName(QStringLiteral("Memo1"));
    Memo1->SetBounds(48, 6, 323, 112);
    Memo1->SetReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->SetColor(clBtnFace);
    Memo1->SetWordWrap(true);
    Memo1->SetTabStop(false);

    labelSenha = new TLabel(QStringLiteral("Senha:"), this);
    labelSenha->SetName(QStringLiteral("labelSenha"));
    labelSenha->move(48, 128);
    labelSenha->adjustSize();

    EditSenha = new TEdit(this);
    EditSenha->SetName(QStringLiteral("EditSenha"));
    EditSenha->SetPasswordChar(QLatin1Char('*'));
    EditSenha->SetBounds(100, 124, 190, 24);
    EditSenha->OnEnter = [](QObject *s) { DestacaControle(s); };
    EditSenha->OnExit = [](QObject *s) { RestauraCorControle(s); };

    bbOk = new TBitBtn(QStringLiteral("&OK"), this);
    bbOk->SetName(QStringLiteral("bbOk"));
    // This is only the starting result: ConfereSenha replaces mrOk with mrYes or mrNo when there
    // is a query to check with.
    bbOk->SetModalResult(mrOk);
    bbOk->SetBounds(216, 158, 75, 25);
    bbCancel = new TBitBtn(QStringLiteral("&Cancelar"), this);
    bbCancel->SetName(QStringLiteral("bbCancel"));
    bbCancel->SetModalResult(mrNo);
    bbCancel->SetBounds(296, 158, 75, 25);

    Timer1 = new TTimer(this);
    Timer1->SetName(QStringLiteral("Timer1"));
    Timer1->SetInterval(1000);

    OnShow = [this](QObject *s) { FormShow(s); };
    OnKeyDown = [this](QObject *s, int &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    bbOk->OnClick = [this](QObject *s) { bbOkClick(s); };
    Timer1->OnTimer = [this](QObject *s) { Timer1Timer(s); };
    // Started last, when the handler is in place. The timer belongs to the form and ends with it.
    Timer1->SetEnabled(true);
}

QString TFormMensSenha::DialogText() const
{
    return Memo1->Text();
}

void TFormMensSenha::FormShow(QObject *)
{
    // The login line counts too: seven lines show no scroll bar, eight show the vertical one. The
    // text must therefore be set before the dialog is shown.
    Memo1->SetScrollBars(Memo1->Lines().Count() < 8 ? ssNone : ssVertical);
    if (EditSenha->CanFocus())
        EditSenha->SetFocus();
    else
        SetActiveControl(EditSenha);
}

void TFormMensSenha::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        key = 0;
        Close();
    } else if (key == VK_RETURN && bbOk->isVisible()) {
        // Enter is consumed and passed on as a click on OK, so it takes the same path through
        // ConfereSenha as the mouse.
        key = 0;
        bbOk->Click();
    }
}

void TFormMensSenha::bbOkClick(QObject *)
{
    ConfereSenha();
}

void TFormMensSenha::ConfereSenha()
{
    // Without a query nothing can be checked; the result is then not mrYes, so the action does not
    // count as confirmed.
    if (SQL.isEmpty())
        return;
    SetModalResult(SenhaConfere(SQL, EditSenha->Text()) ? mrYes : mrNo);
}

void TFormMensSenha::Timer1Timer(QObject *)
{
    // Draws attention to the waiting question once a second, even when another window covers it.
    Application().FlashTaskbar(this);
}

int ConfirmaAcaoComSenha(const QString &mensagem, const QString &sql)
{
    FormMensSenha = CreateForm<TFormMensSenha>();
    // Destroys the dialog on return, after its result has been read; the global pointer then
    // becomes null.
    std::unique_ptr<TFormMensSenha> dono(FormMensSenha.data());
    FormMensSenha->Memo1->SetText(AnsiUpperCase(Sessao.Login) + QStringLiteral("\r\n") + mensagem);
    // An empty query selects the standard one from SQLConfirmacaoSenha; a caller passes its own to
    // check the password in another way.
    FormMensSenha->SQL = sql.isEmpty() ? SQLConfirmacaoSenha() : sql;
    const int resultado = FormMensSenha->ShowModal();
    if (resultado != mrYes)
        MostraMensagem(QStringLiteral("Senha Incorreta!"), MENS_ADVERTENCIA);
    return resultado;
}
