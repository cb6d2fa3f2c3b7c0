/*
 * Lets the logged user replace the stored password digest after proving the current password. The
 * constructor builds three masked boxes and two buttons; the change itself happens in
 * btnAlterarSenhaClick, which writes only after all its checks pass. MostraAlterarSenha is the
 * entry point and owns the dialog for as long as it is shown.
 */
#include "shell/FrmAlterarSenha.h"
#include "shell/Login.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"

#include <memory>

QPointer<TFrmAlterarSenha> FrmAlterarSenha;

TFrmAlterarSenha::TFrmAlterarSenha(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FrmAlterarSenha"));
    SetCaption(QStringLiteral("Alterar Senha"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Lets the form receive keys before the focused control, which FormKeyDown needs in order to
    // handle Enter and Esc inside the boxes.
    SetKeyPreview(true);
    SetClientSize(300, 190);

    // Creates one label and box pair: the label goes out through the reference parameter, the box
    // is the result. The box sits 16 below its label and is 24 high, so a pair at 8 ends at 48 and
    // the next can start at 52.
    auto caixa = [this](const char *nomeRotulo, const QString &rotulo, const char *nome, int topo,
                        TLabel *&label) {
        label = new TLabel(rotulo, this);
        label->SetName(QString::fromLatin1(nomeRotulo));
        label->move(16, topo);
        label->adjustSize();
        auto *edit = new TEdit(this);
        edit->SetName(QString::fromLatin1(nome));
        edit->SetPasswordChar(QLatin1Char('*'));
        edit->SetBounds(16, topo + 16, 268, 24);
        edit->OnEnter = [](QObject *s) { DestacaControle(s); };
        edit->OnExit = [](QObject *s) { RestauraCorControle(s); };
        return edit;
    };
    EditSenhaAnt =
        caixa("LabelSenhaAnt", QStringLiteral("Senha Atual"), "EditSenhaAnt", 8, LabelSenhaAnt);
    EditSenhaNova =
        caixa("LabelSenhaNova", QStringLiteral("Nova Senha"), "EditSenhaNova", 52, LabelSenhaNova);
    EditSenhaConfNova = caixa("LabelSenhaConfNova", QStringLiteral("Confirmar Nova Senha"),
                              "EditSenhaConfNova", 96, LabelSenhaConfNova);

    btnAlterarSenha = new TBitBtn(QStringLiteral("Alterar Senha"), this);
    btnAlterarSenha->SetName(QStringLiteral("btnAlterarSenha"));
    btnAlterarSenha->SetBounds(96, 152, 100, 27);
    btnSair = new TBitBtn(QStringLiteral("Sair"), this);
    btnSair->SetName(QStringLiteral("btnSair"));
    // The modal result ends ShowModal without a click handler. The other button has none, so it
    // leaves the dialog open.
    btnSair->SetModalResult(mrCancel);
    btnSair->SetBounds(204, 152, 80, 27);

    btnAlterarSenha->OnClick = [this](QObject *s) { btnAlterarSenhaClick(s); };
    OnKeyDown = [this](QObject *s, int &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    SetActiveControl(EditSenhaAnt);
}

void TFrmAlterarSenha::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_RETURN) {
        // Enter is handled only while one of the boxes has the focus; on a button it passes
        // through untouched. Setting key to 0 marks it as consumed.
        for (TEdit *edit : {EditSenhaAnt, EditSenhaNova, EditSenhaConfNova}) {
            if (edit->hasFocus()) {
                key = 0;
                SelectNext(edit);
                return;
            }
        }
    } else if (key == VK_ESCAPE) {
        key = 0;
        Close();
    }
}

void TFrmAlterarSenha::btnAlterarSenhaClick(QObject *)
{
    // Compares digests, never plain text: the typed password goes through the same ResumoSenha
    // that produces the stored value further down. The row must match both the session's login and
    // the digest.
    const Variant usuario = RetornaValorSQL(
        QStringLiteral("select usuid from usu where usulogin=:0 and "
                       "ususenha=:1"),
        VarArrayOf({Variant(Sessao.Login), Variant(ResumoSenha(EditSenhaAnt->Text()))}));
    // An id of zero or less counts as no match, so the update below cannot be reached without a
    // user row.
    if (usuario.AsInteger() <= 0) {
        MostraMensagem(QStringLiteral("Senha atual não confere"), MENS_ADVERTENCIA);
        return;
    }
    // The texts are compared exactly, spaces included. Trimming serves only to reject a blank
    // entry; a password with outer spaces is stored with them.
    if (EditSenhaNova->Text() != EditSenhaConfNova->Text()) {
        MostraMensagem(QStringLiteral("Nova senha não confere com a confirmação"),
                       MENS_ADVERTENCIA);
        return;
    }
    // An empty password would let anyone who knows the login in.
    if (EditSenhaNova->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a nova senha."), MENS_ADVERTENCIA);
        return;
    }
    // Uses the id found by the password check, so the row changed is the one whose password was
    // proved.
    ExecutaSQL(QStringLiteral("update usu set ususenha=:0 where usuid=:1"),
               VarArrayOf({Variant(ResumoSenha(EditSenhaNova->Text())), usuario}));
    MostraMensagem(QStringLiteral("Senha alterada com sucesso."), MENS_INFORMACAO);
}

void MostraAlterarSenha()
{
    FrmAlterarSenha = CreateForm<TFrmAlterarSenha>();
    // Deletes the dialog when the function ends, also if ShowModal throws; the global QPointer
    // then becomes null by itself.
    std::unique_ptr<TFrmAlterarSenha> dono(FrmAlterarSenha.data());
    FrmAlterarSenha->ShowModal();
}
