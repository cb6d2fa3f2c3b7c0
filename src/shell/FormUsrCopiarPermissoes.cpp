/*
 * Runs a small dialog that copies one user's permissions to another. The caller names the
 * destination through DefineDestino, the operator picks the source user by code or from a listing,
 * and one of two buttons asks for confirmation before starting the copy. Both buttons end in
 * Copia, which hands the source and destination logins to TServicoUsrCopiarPermissoes and differs
 * only in the flag for adding or replacing. DefineDestino has to run before the lookup is used,
 * because the destination's employee code filters the source users.
 */
#include "shell/FormUsrCopiarPermissoes.h"

#include "core/controls/CompCtrl.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "shell/ServicoUsrCopiarPermissoes.h"

TFormUsrCopiarPermissoes::TFormUsrCopiarPermissoes(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormUsrCopiarPermissoes"));
    SetCaption(QStringLiteral("Copiar Permissões"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // With key preview the form gets each key before the focused control, so Escape closes the
    // dialog from whichever box has the focus.
    SetKeyPreview(true);
    SetClientSize(460, 150);

    LabelDestino = new TLabel(QStringLiteral("Usuário de destino"), this);
    LabelDestino->SetName(QStringLiteral("LabelDestino"));
    LabelDestino->move(12, 8);
    LabelDestino->adjustSize();
    EditDestino = new TEdit(this);
    EditDestino->SetName(QStringLiteral("EditDestino"));
    EditDestino->SetReadOnly(true);
    EditDestino->SetTabStop(false);
    EditDestino->SetColor(clBtnFace);
    EditDestino->SetBounds(12, 24, 436, 24);

    LabelOrigem = new TLabel(QStringLiteral("Copiar as permissões do usuário"), this);
    LabelOrigem->SetName(QStringLiteral("LabelOrigem"));
    LabelOrigem->move(12, 56);
    LabelOrigem->adjustSize();
    EditUsuCod = new TEdit(this);
    EditUsuCod->SetName(QStringLiteral("EditUsuCod"));
    EditUsuCod->SetBounds(12, 72, 70, 24);
    bbUsu = new TSpeedButton(this);
    bbUsu->SetName(QStringLiteral("bbUsu"));
    bbUsu->setText(QStringLiteral("..."));
    bbUsu->SetBounds(84, 72, 24, 24);
    EditUsuDes = new TEdit(this);
    EditUsuDes->SetName(QStringLiteral("EditUsuDes"));
    EditUsuDes->SetReadOnly(true);
    EditUsuDes->SetTabStop(false);
    EditUsuDes->SetColor(clBtnFace);
    EditUsuDes->SetBounds(112, 72, 336, 24);
    // Never shown: it holds the login the lookup brings along with the name, and Copia reads the
    // source login from here.
    EditUsuLogin = new TEdit(this);
    EditUsuLogin->SetName(QStringLiteral("EditUsuLogin"));
    EditUsuLogin->SetVisible(false);

    btnAdicionar = new TBitBtn(QStringLiteral("Adicionar"), this);
    btnAdicionar->SetName(QStringLiteral("btnAdicionar"));
    btnAdicionar->SetBounds(256, 112, 92, 27);
    btnSubstituir = new TBitBtn(QStringLiteral("Substituir"), this);
    btnSubstituir->SetName(QStringLiteral("btnSubstituir"));
    btnSubstituir->SetBounds(356, 112, 92, 27);

    // The target boxes stand in the same order as the columns of the kind 1 statement in
    // SQLUsuario (pardes, usulogin); change both together.
    lookup_ = TCriadorLookup::Create(
        EditUsuCod, {EditUsuDes, EditUsuLogin}, bbUsu,
        [this](QObject *s, int tipo, QString &sql) { SQLUsuario(s, tipo, sql); });
    btnAdicionar->OnClick = [this](QObject *s) { btnAdicionarClick(s); };
    btnSubstituir->OnClick = [this](QObject *s) { btnSubstituirClick(s); };
    OnKeyDown = [this](QObject *s, int &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    SetActiveControl(EditUsuCod);
}

void TFormUsrCopiarPermissoes::DefineDestino(int codigoFuncionario, const QString &login,
                                             const QString &nome)
{
    // The employee code serves to keep the destination out of the lookup, the login is what the
    // copy works with, and the name appears in the confirmation questions.
    funcionarioDestino_ = codigoFuncionario;
    loginDestino_ = login;
    nomeDestino_ = nome;
    EditDestino->SetText(login + QStringLiteral(" - ") + nome);
}

void TFormUsrCopiarPermissoes::SQLUsuario(QObject *, int tipo, QString &sql)
{
    // Shared by both statements so that typing a code and using the listing exclude the same user.
    // For destination employee 57 the filter reads "usufunparcod <> 57".
    const QString outros =
        QStringLiteral(" from usu join par on parcod = usufunparcod where usufunparcod <> %1")
            .arg(funcionarioDestino_);
    // Kind 1 finds one user by usuid; kind 2 lists users by name pattern. Another kind leaves sql
    // as it came.
    if (tipo == 1)
        sql =
            QStringLiteral("select pardes, usulogin") + outros + QStringLiteral(" and usuid = :0");
    else if (tipo == 2)
        sql = QStringLiteral("select usuid as Cod, pardes as Descrição, usulogin as Login") +
              outros + QStringLiteral(" and pardes like :0 order by pardes");
}

void TFormUsrCopiarPermissoes::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        // Clearing the key keeps the focused control from handling the same Escape.
        key = 0;
        Close();
    }
}

void TFormUsrCopiarPermissoes::btnAdicionarClick(QObject *)
{
    if (MostraMensagem(
            QStringLiteral("Tem certeza que deseja adicionar as permissões do usuário ") +
                EditUsuDes->Text() + QStringLiteral(" ao usuário ") + nomeDestino_ + u'?',
            MENS_CONFIRMACAO) == mrYes)
        Copia(true);
}

void TFormUsrCopiarPermissoes::btnSubstituirClick(QObject *)
{
    if (MostraMensagem(
            QStringLiteral("Tem certeza que deseja substituir as permissões do usuário usuário ") +
                nomeDestino_ + QStringLiteral(" pelas permissões do usuário ") +
                EditUsuDes->Text() + u'?',
            MENS_CONFIRMACAO) == mrYes)
        Copia(false);
}

void TFormUsrCopiarPermissoes::Copia(bool adicionar)
{
    try {
        // The service lives only inside the try block, so it is already destroyed when a message
        // is shown below.
        TServicoUsrCopiarPermissoes servico(EditUsuLogin->Text(), loginDestino_);
        servico.Executar(adicionar);
    } catch (const EAbort &) {
        // EAbort is the silent exception and descends from Exception, so its handler must come
        // first or an abort would show an error text.
        return;
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
        // After a failure no modal result is set, so the dialog stays open for another attempt.
        return;
    }
    MostraMensagem(QStringLiteral("Permissões copiadas com sucesso"), MENS_INFORMACAO);
    // Closes the modal dialog and tells the caller that the permissions were copied.
    SetModalResult(mrYes);
}
