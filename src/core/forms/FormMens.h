#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TBitBtn;
class TImage;
class TMemo;
class TTimer;

// The system's own message dialog: the logged user's login on the first line, then the
// message; buttons, icon and caption chosen by one flag of MostraMensagem. A text longer than the
// memo grows the dialog so that it shows whole (the memo scrolls past a limit). Shown through the
// dialogs service (ShowModal), so tests answer it as a form ("TFormMens") and read its text.
class TFormMens : public TForm
{
    Q_OBJECT
public:
    explicit TFormMens(QWidget *parent = nullptr);

    TMemo *Memo1;
    TImage *ImgExc;
    TImage *ImgGrav;
    TImage *ImgAdv;
    TImage *ImgInfo;
    TImage *ImgConf;
    TImage *ImgResAEC;
    TBitBtn *bbSim;
    TBitBtn *bbNao;
    TBitBtn *bbCancel;
    TBitBtn *bbOk;
    TTimer *Timer1;

    // Fills the memo (login line and text) and sets buttons, icon, caption and focus button
    // for the flags, in the order 1, 2, 4, 8, 16, 32, 64.
    void Prepara(const QString &texto, int flags);
    // The button that takes the focus when the dialog is shown (none for flags without one).
    TBitBtn *BotaoFoco() const { return botaoFoco_; }

    QString DialogText() const override;

private:
    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void Timer1Timer(QObject *sender);
    void PosicionaBotao(TBitBtn *botao, int slot);
    // The height the memo needs for its whole text at its width.
    int AlturaTexto() const;
    void AjustaAoTexto();

    TBitBtn *botaoFoco_ = nullptr;
    bool textoExcede_ = false;
};

// The dialog while it is shown (null otherwise).
extern QPointer<TFormMens> FormMens;

// Flags of MostraMensagem (a caller passes one).
constexpr int MENS_EXCLUSAO = 1; // delete question: Sim / Não (focus Não)
constexpr int MENS_GRAVACAO = 2; // save question: Sim / Não / Cancelar (focus Cancelar)
constexpr int MENS_ADVERTENCIA = 4;
constexpr int MENS_INFORMACAO = 8;
constexpr int MENS_CONFIRMACAO = 16;     // yes/no question: Sim / Não (focus Não)
constexpr int MENS_ALTERAR = 32;         // Alterar / Cancelar (focus Cancelar)
constexpr int MENS_ALTERAR_EXCLUIR = 64; // Alterar / Excluir / Cancelar (focus Alterar)

// Shows the message dialog modally and returns the button pressed: 6 yes (also "Alterar"),
// 7 no (also "Excluir"), 2 cancel (also Esc and the close box), 1 OK.
int MostraMensagem(const QString &texto, int flags);
