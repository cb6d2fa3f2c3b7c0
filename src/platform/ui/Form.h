#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition { poDesigned, poScreenCenter, poMainFormCenter };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsStayOnTop };

using TCloseQueryEvent = TEvent<void(QObject *Sender, bool &CanClose)>;
using TCloseEvent = TEvent<void(QObject *Sender, TCloseAction &Action)>;

// A form: a top-level window with its own taskbar button, whose controls are its children.
// A screen derives from it, builds its layout in code (objectName = component name), wires its
// handlers and is created with CreateForm<T>(…) (which runs OnCreate once the constructor is
// done; Show and ShowModal run it too when it has not run).
//
// Lifecycle events, in the original's order: OnCreate; OnShow each time it becomes visible;
// OnActivate/OnDeactivate; OnPaint after painting; on Close: OnCloseQuery (may refuse), then
// OnClose with the close action (caHide by default; caFree releases the form, caMinimize
// minimises, caNone keeps it open; an EAbort there also keeps it open); OnDestroy before the
// form is deleted. Closing the main form terminates the application.
//
// KeyPreview: the form's OnKeyDown/OnKeyPress/OnKeyUp see every key before the focused control
// and may rewrite or drop it. ShowModal goes through the dialogs service and returns the modal
// result (mrOk 1, mrCancel 2 … mrNo 7); setting ModalResult ends a modal form; a button with a
// ModalResult sets it when clicked.
class TForm : public TQtControl<QWidget>
{
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TNotifyEvent OnResize;
    TNotifyEvent OnDestroy;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;

    // Runs OnCreate once (CreateForm calls it after the constructor).
    void DoCreate();
    bool Created() const { return created_; }

    void Show();
    void Hide();
    // The original's Close: close query, close action; on a modal form, ModalResult := mrCancel.
    void Close();
    bool CloseQuery();
    // Deletes the form once the current event is over (OnDestroy runs first).
    void Release();

    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);
    bool IsModal() const { return modal_; }

    QString Caption() const;
    void SetCaption(const QString &caption);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool keyPreview) { keyPreview_ = keyPreview; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    void SetClientSize(int width, int height);
    void BringToFront();
    void SendToBack();

    // The control that has (or will get) the focus in this form.
    QWidget *ActiveControl() const;
    void SetActiveControl(QWidget *control);
    // Moves the focus to the next (or previous) control in the tab order after `current`
    // (the active control when nullptr), as Tab does.
    void SelectNext(QWidget *current = nullptr, bool goForward = true, bool checkTabStop = true);

    QObject *FindComponent(const QString &name) const;
    // As FindComponent; an unknown name raises an Exception.
    QObject *ComponentByName(const QString &name) const;
    // The component of that name and class; raises an Exception when there is none or it is of
    // another class.
    template <class T> T *Component(const QString &name) const
    {
        QObject *object = ComponentByName(name);
        if (T *typed = dynamic_cast<T *>(object))
            return typed;
        ThrowWrongClass(name, object);
    }
    QList<QObject *> Components() const;
    int ComponentCount() const { return int(Components().size()); }

    // The text a scripted responder records when the form is shown modally (the caption;
    // message forms return their message).
    virtual QString DialogText() const;

    // Modal state without a loop, for dialog services: BeginModalState shows the form as the
    // modal loop would (OnCreate, OnShow); EndModalState runs the modal close with the current
    // ModalResult and returns false when the form refused to close.
    void BeginModalState();
    bool EndModalState();
    // The real modal loop (the Qt dialogs service runs it).
    TModalResult ExecuteModalLoop();

    TColor DefaultColor() const override { return clBtnFace; }

protected:
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction &action);
    virtual void DoDestroy();
    virtual void Activate();
    virtual void Deactivate();
    virtual void Paint();

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[noreturn]] void ThrowWrongClass(const QString &name, QObject *object) const;
    void ApplyCloseAction(TCloseAction action);
    bool CloseModal();
    void ApplyWindowFlags();

    bool created_ = false;
    bool destroyed_ = false;
    bool keyPreview_ = false;
    bool modal_ = false;
    bool releaseAfterModal_ = false;
    TModalResult modalResult_ = mrNone;
    QEventLoop *modalLoop_ = nullptr;
    TPosition position_ = poDesigned;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TFormStyle formStyle_ = fsNormal;
};

// Creates a form and runs its OnCreate; the application deletes it at exit if it is still
// alive (caFree and Release delete it before).
template <class T, class... Args> T *CreateForm(Args &&...args)
{
    T *form = new T(std::forward<Args>(args)...);
    Application().RegisterForm(form);
    form->DoCreate();
    return form;
}
