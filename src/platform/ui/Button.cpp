/*
 * Turns Qt's clicks and key presses into the virtual Click(), which hands the button's result to
 * the form and then runs the common click code. Mouse and Space arrive through Qt's clicked
 * signal, Return through keyPressEvent; both pass through UserEvent. TBitBtn fills in the settings
 * from a kind and changes the click of bkClose.
 */
#include "platform/ui/Button.h"

#include "platform/ui/EventDispatcher.h"
#include "platform/ui/Form.h"

#include <QKeyEvent>

TButton::TButton(QWidget *parent) : TQtControl<QPushButton>(parent)
{
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { UserEvent([this] { Click(); }); });
}

TButton::TButton(const QString &caption, QWidget *parent) : TButton(parent)
{
    setText(caption);
}

void TButton::Click()
{
    // The form gets the result before OnClick runs, so a handler can still replace it.
    if (TForm *form = ParentForm())
        form->SetModalResult(modalResult_);
    TControl::Click();
}

void TButton::mousePressEvent(QMouseEvent *event)
{
    // The control being left refused to let the focus go: no click.
    if (TEventDispatcher::FocusRefused(this)) {
        // The base class never sees the press, so the later release emits no clicked.
        event->ignore();
        return;
    }
    TQtControl<QPushButton>::mousePressEvent(event);
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        UserEvent([this] { Click(); });
        return;
    }
    TQtControl<QPushButton>::keyPressEvent(event);
}

TBitBtn::TBitBtn(QWidget *parent) : TButton(parent) {}

TBitBtn::TBitBtn(const QString &caption, QWidget *parent) : TBitBtn(parent)
{
    setText(caption);
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    kind_ = kind;
    struct KindData
    {
        const char *caption;
        TModalResult result;
    };
    // Indexed by TBitBtnKind, so the rows must keep the enum's order: bkNo is 5 and picks "&Não"
    // with mrNo.
    static const KindData data[] = {
        {"", mrNone},          {"OK", mrOk},           {"Cancelar", mrCancel}, {"&Ajuda", mrNone},
        {"&Sim", mrYes},       {"&Não", mrNo},         {"&Fechar", mrNone},    {"Abortar", mrAbort},
        {"&Repetir", mrRetry}, {"&Ignorar", mrIgnore}, {"&Todos", mrAll},
    };
    // A custom button keeps its present caption, result and flags.
    if (kind == bkCustom)
        return;
    setText(QString::fromUtf8(data[kind].caption));
    SetModalResult(data[kind].result);
    SetDefault(kind == bkOK || kind == bkYes);
    SetCancel(kind == bkCancel || kind == bkNo);
}

void TBitBtn::Click()
{
    if (kind_ == bkClose) {
        if (TForm *form = ParentForm())
            form->Close();
        // Runs after Close and skips TButton::Click, so the form's ModalResult is not set here.
        TControl::Click();
        return;
    }
    TButton::Click();
}
