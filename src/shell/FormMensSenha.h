#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TBitBtn;
class TEdit;
class TImage;
class TLabel;
class TMemo;
class TTimer;

// The password confirmation of a sensitive action: the logged user types the password again.
// "&OK" runs the dialog's SQL with the typed password: a row gives 6, none 7. "&Cancelar" gives
// 7, Esc and the close box 2.
class TFormMensSenha : public TForm
{
    Q_OBJECT
public:
    explicit TFormMensSenha(QWidget *parent = nullptr);

    TImage *Image1;
    TMemo *Memo1;
    TLabel *labelSenha;
    TEdit *EditSenha;
    TBitBtn *bbOk;
    TBitBtn *bbCancel;
    TTimer *Timer1;

    // The statement that checks the password (its single parameter); empty: OK gives 1.
    QString SQL;

    QString DialogText() const override;

private:
    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void bbOkClick(QObject *sender);
    void Timer1Timer(QObject *sender);
    void ConfereSenha();
};

extern QPointer<TFormMensSenha> FormMensSenha;

// Asks the logged user's password before an action: Memo1 shows the login in upper case and the
// message. Returns 6 when the password matched, 7 when it did not or the user cancelled, 2 when
// the dialog was closed; every result but 6 has shown "Senha Incorreta!". sql: the check (its
// single parameter the password's digest, ResumoSenha: the typed text is never sent); empty:
// the logged user's own password.
int ConfirmaAcaoComSenha(const QString &mensagem, const QString &sql = QString());
