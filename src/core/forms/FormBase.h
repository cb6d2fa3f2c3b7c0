#pragma once

#include "platform/ui/Form.h"

class QVBoxLayout;
class TStatusBar;

// The form most screens descend from: its own taskbar button, Esc closes it, F1 opens help
// context 54, typing in upper case without accents and Enter moving to the next control (when
// the screen turns key preview on), balloon hints, freed when closed and taken out of the list
// of open screens.
//
// Layout: the screen's controls go into Cliente() (absolute positions or a layout of the
// screen's own), which scrolls when the window is smaller than they need; bars that belong
// above them (the CRUD toolbar) go to the top through AdicionaBarraTopo; StatusBar1 sits at
// the foot with panels of 300, 100 and 50 pixels.
//
// The handlers are virtual and wired to the form's own events; a screen that needs its own
// calls the inherited one first (TFormBase::FormCreate(sender) …).
class TFormBase : public TForm
{
    Q_OBJECT
public:
    explicit TFormBase(QWidget *parent = nullptr);
    ~TFormBase() override;

    TStatusBar *StatusBar1;

    QWidget *Cliente() const { return cliente_; }

    virtual void FormCreate(QObject *sender);
    virtual void FormPaint(QObject *sender);
    virtual void FormClose(QObject *sender, TCloseAction &action);
    virtual void FormKeyPress(QObject *sender, QChar &key);
    virtual void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    virtual void FormDestroy(QObject *sender);
    virtual void FormShow(QObject *sender);

    // Shows the exception's message as a warning (MostraMensagem flag 4). A screen that wants
    // its errors shown this way installs it as the application's exception handler.
    void MostraExcecao(QObject *sender, const Exception &e);
    // Installs MostraExcecao of this screen as the application's exception handler.
    void InstalaMostraExcecao();

protected:
    friend class TControladorCadastro;
    void AdicionaBarraTopo(QWidget *barra);

private:
    QVBoxLayout *layout_;
    QWidget *cliente_;
    int barrasTopo_ = 0;
};
