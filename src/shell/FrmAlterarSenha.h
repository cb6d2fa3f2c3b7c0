#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TBitBtn;
class TEdit;
class TLabel;

// "Alterar Senha": the logged user changes his own password. The current password is checked
// against the stored digest; the new one is stored as the server's md5 digest. The dialog stays
// open after a change; "Sair" (or Esc) closes it. Enter moves to the next box.
class TFrmAlterarSenha : public TForm
{
    Q_OBJECT
public:
    explicit TFrmAlterarSenha(QWidget *parent = nullptr);

    TLabel *LabelSenhaAnt;
    TEdit *EditSenhaAnt;
    TLabel *LabelSenhaNova;
    TEdit *EditSenhaNova;
    TLabel *LabelSenhaConfNova;
    TEdit *EditSenhaConfNova;
    TBitBtn *btnAlterarSenha;
    TBitBtn *btnSair;

    void btnAlterarSenhaClick(QObject *sender);

private:
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
};

extern QPointer<TFrmAlterarSenha> FrmAlterarSenha;

// Shows the dialog modally for the logged user and frees it.
void MostraAlterarSenha();
