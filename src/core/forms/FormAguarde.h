#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class TLabel;
class TPanel;
class QTimer;

// The searching animation of the wait window: a magnifier circling over a page, eight frames.
class TAnimacaoAguarde : public TQtControl<QWidget>
{
    Q_OBJECT
public:
    explicit TAnimacaoAguarde(QWidget *parent = nullptr);

    bool Active() const;
    void SetActive(bool active);
    int Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *timer_;
    int frame_ = 0;
};

// The modeless "please wait" window shown while a report prints or data is processed. It
// cannot be closed by the user; FechaAguarde closes it.
class TFormAguarde : public TForm
{
    Q_OBJECT
public:
    explicit TFormAguarde(QWidget *parent = nullptr);

    TPanel *Panel1;
    TLabel *Label1;
    TLabel *Label2;
    TAnimacaoAguarde *Animate1;

private:
    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormCloseQuery(QObject *sender, bool &canClose);
};

// The wait window while it is shown (null otherwise).
extern QPointer<TFormAguarde> FormAguarde;

// Shows the wait window without waiting and paints it at once (the caller's long work follows
// on this thread). Flags: 1 "Imprimindo Relatório", 2 "Processando Dados". A call while a
// window is already shown reuses it (its text changes) and needs its own FechaAguarde: the
// window closes at the FechaAguarde that pairs the first MostraAguarde.
void MostraAguarde(int flags = 0);
// Closes and releases the wait window when one is shown; otherwise does nothing.
void FechaAguarde();

// The wait window for the length of a block (flags as MostraAguarde's, "Processando Dados" by
// default): shown at construction, closed at destruction, also when an exception leaves it.
class TAguardeEscopo
{
public:
    explicit TAguardeEscopo(int flags = 2) { MostraAguarde(flags); }
    ~TAguardeEscopo() { FechaAguarde(); }
    TAguardeEscopo(const TAguardeEscopo &) = delete;
    TAguardeEscopo &operator=(const TAguardeEscopo &) = delete;
};
