#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TComboBox;
class TEdit;
class TImage;
class TLabel;
class TPanel;
class TSpeedButton;

// The login dialog: company, user and password. Borderless, centred on the screen. It only
// collects the values; EfetuaLogin checks them. Whatever button closes it, the selected company
// becomes the session's company and is remembered for the next start.
class TFormLogin : public TForm
{
    Q_OBJECT
public:
    explicit TFormLogin(QWidget *parent = nullptr);

    TPanel *PanelFundo;
    TLabel *LabelTitulo;
    TLabel *LabelEmpresa;
    TComboBox *ComboEmp;
    TLabel *LabelUsuario;
    TEdit *EditUsuario;
    TLabel *LabelSenha;
    TEdit *EditSenha;
    TSpeedButton *spEntrar;
    TSpeedButton *spSair;
    TLabel *LabelCapsLock;
    TLabel *LabelCapsLock2;
    TImage *Image1;

    // The company code of a ComboEmp entry: the text before the first blank or '-' of the
    // trimmed entry, as an integer (0 when it is not one).
    static int CodigoEmpresaEntrada(const QString &entrada);

    // Shows the Caps Lock warning while Caps Lock is on, as far as the typed letters tell.
    void AtualizaCapsLock();
    bool CapsLockAtivo() const { return capsLock_; }

private:
    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormActivate(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormKeyUp(QObject *sender, int &key, TShiftState shift);
    void CarregaEmpresas();
    void Image1Click(QObject *sender);

    bool capsLock_ = false;
    bool aquecido_ = false;
    bool shiftPressionado_ = false;
};

// The dialog while the login runs.
extern QPointer<TFormLogin> FormLogin;

// The address of the support chat that the dialog's image opens.
QString EnderecoSuporteOnline();

// Shows the login dialog until a login passes (true; the session is then filled) or the user
// leaves it (false). The check's messages are warnings; the dialog comes back with what was
// typed.
bool EfetuaLogin();
