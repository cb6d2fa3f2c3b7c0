#include "platform/ui/Form.h"

#include "platform/ui/EventDispatcher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

TForm::TForm(QWidget *parent) : TQtControl<QWidget>(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
}

TForm::~TForm()
{
    if (!destroyed_) {
        destroyed_ = true;
        SafeCall(this, [this] { DoDestroy(); });
    }
    if (modalLoop_)
        modalLoop_->quit();
}

void TForm::DoCreate()
{
    if (created_)
        return;
    created_ = true;
    if (OnCreate)
        OnCreate(this);
}

void TForm::Show()
{
    DoCreate();
    if (position_ != poDesigned && !isVisible()) {
        QWidget *reference = position_ == poMainFormCenter ? Application().MainForm() : nullptr;
        const QRect area = reference && reference != this
                               ? reference->frameGeometry()
                               : (screen() ? screen()->availableGeometry() : QRect());
        if (area.isValid())
            move(area.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void TForm::Hide()
{
    hide();
}

bool TForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close()
{
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    ApplyCloseAction(action);
}

void TForm::ApplyCloseAction(TCloseAction action)
{
    const bool mainForm = Application().MainForm() == this;
    switch (action) {
    case caNone:
        return;
    case caMinimize:
        showMinimized();
        return;
    case caHide:
        hide();
        break;
    case caFree:
        hide();
        Release();
        break;
    }
    if (mainForm)
        Application().Terminate();
}

void TForm::Release()
{
    deleteLater();
}

void TForm::DoClose(TCloseAction &action)
{
    if (OnClose)
        OnClose(this, action);
}

void TForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

void TForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

void TForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

TModalResult TForm::ShowModal()
{
    return Dialogs().ExecuteModal(*this);
}

void TForm::SetModalResult(TModalResult result)
{
    modalResult_ = result;
    if (modalLoop_ && result != mrNone)
        modalLoop_->quit();
}

void TForm::BeginModalState()
{
    if (modal_)
        throw Exception(QStringLiteral("O formulário \"%1\" já está sendo exibido de forma modal.")
                            .arg(Caption()));
    DoCreate();
    modal_ = true;
    modalResult_ = mrNone;
    releaseAfterModal_ = false;
    Show();
}

bool TForm::CloseModal()
{
    try {
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
        if (action == caNone) {
            modalResult_ = mrNone;
            return false;
        }
        if (action == caFree)
            releaseAfterModal_ = true;
        return true;
    } catch (...) {
        modalResult_ = mrNone;
        Application().HandleException(this);
        return false;
    }
}

bool TForm::EndModalState()
{
    if (!modal_)
        return true;
    if (modalResult_ == mrNone || !CloseModal())
        return false;
    modal_ = false;
    hide();
    if (releaseAfterModal_)
        Release();
    return true;
}

TModalResult TForm::ExecuteModalLoop()
{
    if (isVisible() && !modal_)
        throw Exception(QStringLiteral("Não é possível exibir de forma modal uma janela que já "
                                       "está visível (\"%1\").")
                            .arg(Caption()));
    QPointer<TForm> self(this);
    const Qt::WindowModality previousModality = windowModality();
    setWindowModality(Qt::ApplicationModal);
    // A dialog without an owner belongs, while it is up, to the window the user is working in
    // (a screen, or the dialog that opened it): the window system keeps it over that window,
    // and closing it gives the focus back there instead of raising the main window.
    QPointer<QWindow> owner;
    if (!parentWidget()) {
        QWidget *active = QApplication::activeModalWidget();
        if (!active)
            active = QApplication::activeWindow();
        if (active && active->window() != this && active->window()->windowHandle()) {
            owner = active->window()->windowHandle();
            winId(); // the dialog's own window, to be owned
            windowHandle()->setTransientParent(owner);
        }
    }
    struct GiveBackOwner
    {
        QPointer<TForm> form;
        bool borrowed;
        ~GiveBackOwner()
        {
            if (form && borrowed && form->windowHandle())
                form->windowHandle()->setTransientParent(nullptr);
        }
    } giveBack{self, !owner.isNull()};
    BeginModalState();
    QEventLoop loop;
    modalLoop_ = &loop;
    for (;;) {
        if (self && modalResult_ == mrNone && !Application().Terminated())
            loop.exec(QEventLoop::DialogExec);
        if (!self)
            return mrCancel;
        if (Application().Terminated() && modalResult_ == mrNone)
            modalResult_ = mrCancel;
        if (modalResult_ != mrNone && CloseModal())
            break;
    }
    modalLoop_ = nullptr;
    modal_ = false;
    hide();
    setWindowModality(previousModality);
    const TModalResult result = modalResult_;
    if (releaseAfterModal_)
        Release();
    return result;
}

QString TForm::Caption() const
{
    return windowTitle();
}

void TForm::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
}

TWindowState TForm::WindowState() const
{
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized)
        return wsMinimized;
    if (state & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state)
{
    Qt::WindowStates states = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == wsMinimized)
        states |= Qt::WindowMinimized;
    else if (state == wsMaximized)
        states |= Qt::WindowMaximized;
    setWindowState(states);
}

void TForm::ApplyWindowFlags()
{
    Qt::WindowFlags flags = Qt::Window;
    switch (borderStyle_) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsDialog:
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case bsSingle:
    case bsSizeable:
        break;
    }
    if (formStyle_ == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle_ = style;
    ApplyWindowFlags();
}

void TForm::SetFormStyle(TFormStyle style)
{
    formStyle_ = style;
    ApplyWindowFlags();
}

void TForm::SetClientSize(int width, int height)
{
    resize(width, height);
}

void TForm::BringToFront()
{
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void TForm::SendToBack()
{
    lower();
}

QWidget *TForm::ActiveControl() const
{
    if (QWidget *active = Application().Dispatcher().ActiveControlOf(const_cast<TForm *>(this)))
        return active;
    QWidget *focus = focusWidget();
    return focus ? TEventDispatcher::TargetOf(focus) : nullptr;
}

void TForm::SetActiveControl(QWidget *control)
{
    if (control && control->window() == this)
        control->setFocus(Qt::OtherFocusReason);
}

void TForm::SelectNext(QWidget *current, bool goForward, bool checkTabStop)
{
    if (!current)
        current = ActiveControl();
    if (!current)
        current = this;
    const Qt::FocusPolicy wanted = checkTabStop ? Qt::TabFocus : Qt::ClickFocus;
    auto acceptable = [&](QWidget *w) {
        return w != this && w->window() == this && !(current != this && current->isAncestorOf(w)) &&
               w != current && (w->focusPolicy() & wanted) == wanted && !w->focusProxy() &&
               w->isVisibleTo(this) && w->isEnabled();
    };
    QWidget *found = nullptr;
    if (goForward) {
        for (QWidget *w = current->nextInFocusChain(); w && w != current; w = w->nextInFocusChain())
            if (acceptable(w)) {
                found = w;
                break;
            }
    } else {
        for (QWidget *w = current->previousInFocusChain(); w && w != current;
             w = w->previousInFocusChain())
            if (acceptable(w)) {
                found = w;
                break;
            }
    }
    if (found)
        found->setFocus(goForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

QObject *TForm::FindComponent(const QString &name) const
{
    return FindOwnedComponent(this, name);
}

QObject *TForm::ComponentByName(const QString &name) const
{
    return OwnedComponentByName(this, name);
}

QList<QObject *> TForm::Components() const
{
    return OwnedComponents(this);
}

void TForm::ThrowWrongClass(const QString &name, QObject *object) const
{
    throw Exception(
        QStringLiteral("O componente \"%1\" de %2 é %3, não do tipo esperado.")
            .arg(name, ClassName(), QString::fromLatin1(object->metaObject()->className())));
}

QString TForm::DialogText() const
{
    return Caption();
}

bool TForm::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        SafeCall(this, [this] { Activate(); });
        break;
    case QEvent::WindowDeactivate:
        SafeCall(this, [this] { Deactivate(); });
        break;
    case QEvent::DeferredDelete:
        if (!destroyed_) {
            destroyed_ = true;
            SafeCall(this, [this] { DoDestroy(); });
        }
        break;
    default:
        break;
    }
    return TQtControl<QWidget>::event(event);
}

void TForm::showEvent(QShowEvent *event)
{
    TQtControl<QWidget>::showEvent(event);
    if (!event->spontaneous())
        SafeCall(this, [this] { DoShow(); });
}

void TForm::hideEvent(QHideEvent *event)
{
    TQtControl<QWidget>::hideEvent(event);
    if (!event->spontaneous())
        SafeCall(this, [this] { DoHide(); });
}

void TForm::closeEvent(QCloseEvent *event)
{
    // The window's close box (or QWidget::close): the original's Close decides.
    event->ignore();
    SafeCall(this, [this] { Close(); });
}

void TForm::paintEvent(QPaintEvent *event)
{
    TQtControl<QWidget>::paintEvent(event);
    if (OnPaint)
        SafeCall(this, [this] { Paint(); });
}

void TForm::resizeEvent(QResizeEvent *event)
{
    TQtControl<QWidget>::resizeEvent(event);
    if (OnResize)
        SafeCall(this, [this] { OnResize(this); });
}
