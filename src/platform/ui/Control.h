#pragma once

#include "platform/db/DBTypes.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Keys.h"

#include <QChar>
#include <QFlags>
#include <QMouseEvent>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

class TForm;
class TControl;
class TPopupMenu;

// Event slots: one handler each, as in the original. Code tests whether one is assigned
// (`if (!edit->OnExit)`), keeps it to call it from its own handler, replaces it, or calls it with
// another sender (`edit->OnExit(otherEdit)`). The sender is the component that raised the event.
using TNotifyEvent = TEvent<void(QObject *Sender)>;
// The typed character by reference: a handler may replace it, or set it to QChar() (character
// 0) to drop it.
using TKeyPressEvent = TEvent<void(QObject *Sender, QChar &Key)>;
// The key code (VK_…) by reference: setting it to 0 swallows the key.
using TKeyEvent = TEvent<void(QObject *Sender, int &Key, TShiftState Shift)>;

// A named part of a form: a control, or a non-visual component (timer, image list, menu item).
// Name() is the objectName, by which FindComponent finds it.
class TComponent
{
public:
    explicit TComponent(QObject *self);
    virtual ~TComponent();
    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    QObject *Self() const { return self_; }
    QString Name() const;
    void SetName(const QString &name);
    qint64 Tag() const { return tag_; }
    void SetTag(qint64 tag) { tag_ = tag; }
    // The class name as declared ("TEdit"), for exact class tests.
    QString ClassName() const;

private:
    QObject *self_;
    qint64 tag_ = 0;
};

enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// The font of a control (name, size in points, style, colour); changes apply at once.
class TFont
{
public:
    explicit TFont(TControl *owner);

    QString Name() const;
    void SetName(const QString &name);
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const;
    void SetStyle(TFontStyles style);
    TColor Color() const;
    void SetColor(TColor color);
    void Assign(const TFont &other);

private:
    TControl *owner_;
};

// TAlignment (taLeftJustify, taRightJustify, taCenter) is the data layer's, shared with fields.

// What every control has, mixed into a Qt widget class by TQtControl<>: the original's
// properties (Tag, Hint, Color, Font, Enabled, Visible, TabStop, HelpContext …) and its events.
// The events are raised by the platform in the original's order:
// - OnEnter/OnExit when the focus moves between controls of a window (the exit of the old one
//   first; none when the window merely loses or regains activation). An exception in an exit
//   handler, or in the control's own exit checks, keeps the focus where it was; a handler may
//   also send the focus back itself.
// - OnKeyDown, OnKeyPress, OnKeyUp for the focused control, after the form's own handlers when
//   the form has KeyPreview. Zeroing the key or the character swallows it; a replaced character
//   is what the control receives.
// - OnClick (mouse click, or the control's own activation), OnDblClick, OnChange.
// An exception escaping a handler run by a user action reaches the application's exception
// handler; handlers run by code (SetText, Click(), SetChecked …) pass their exceptions to it.
// The virtual methods are the hooks descendants (data-aware controls) override; they raise the
// events.
class TControl : public TComponent
{
public:
    explicit TControl(QWidget *self);
    ~TControl() override;

    QWidget *Widget() const { return widget_; }

    QString Hint() const;
    void SetHint(const QString &hint);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const; // the control's own flag (a hidden parent does not change it)
    void SetVisible(bool visible);
    bool TabStop() const;
    void SetTabStop(bool tabStop);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }
    TColor Color() const;
    void SetColor(TColor color);
    TFont &Font();
    TPopupMenu *PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu *menu);

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetWidth(int width);   // fixed width
    void SetHeight(int height); // fixed height
    void SetBounds(int left, int top, int width, int height);

    bool Focused() const;
    bool CanFocus() const;
    void SetFocus();
    // The form the control is on (nullptr when it is on none).
    TForm *ParentForm() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnChange;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    virtual void Click();
    virtual void DblClick();
    virtual void Change();
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(int &key, TShiftState shift);
    virtual void KeyPress(QChar &key);
    virtual void KeyUp(int &key, TShiftState shift);

    // The colour a control shows when none was set (clWindow for editors, clBtnFace otherwise).
    virtual TColor DefaultColor() const { return clBtnFace; }

protected:
    // Palette roles painted by Color and Font.Color.
    virtual QPalette::ColorRole BackgroundRole() const { return QPalette::Window; }
    virtual QPalette::ColorRole ForegroundRole() const { return QPalette::WindowText; }
    // Whether a mouse click on the control raises Click (buttons use their own signal).
    virtual bool ClicksOnMouseRelease() const { return true; }

    // Runs an event raised by a user action: exceptions go to the application handler.
    void UserEvent(const std::function<void()> &event);

    template <class> friend class TQtControl;
    friend class TFont;
    void HandleMouseRelease(QMouseEvent *event);
    void HandleDoubleClick(QMouseEvent *event);

private:
    QWidget *widget_;
    int helpContext_ = 0;
    TColor color_ = clDefault;
    std::unique_ptr<TFont> font_;
    TPopupMenu *popupMenu_ = nullptr;
};

// A Qt widget class with the original's control behaviour: `class TEdit : public
// TQtControl<QLineEdit>`. The control is the Qt widget itself, so Qt layouts hold it.
template <class Base> class TQtControl : public Base, public TControl
{
public:
    template <class... Args>
    explicit TQtControl(Args &&...args) : Base(std::forward<Args>(args)...), TControl(this)
    {
    }
    TQtControl(const TQtControl &) = delete;
    TQtControl(TQtControl &&) = delete;
    TQtControl &operator=(const TQtControl &) = delete;
    TQtControl &operator=(TQtControl &&) = delete;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        Base::mouseReleaseEvent(event);
        HandleMouseRelease(event);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        Base::mouseDoubleClickEvent(event);
        HandleDoubleClick(event);
    }
};

// The control part of an object, if it has one.
TControl *ControlOf(QObject *object);
TComponent *ComponentOf(QObject *object);
// The nearest TForm holding the widget (the widget itself when it is a form).
TForm *GetParentForm(const QWidget *widget);
// Exact class test by name ("TMemo" is not "TCustomMemo").
bool ClassNameIs(const QObject *object, const char *className);

// The components owned by a form or a frame: every named object or control below it, without
// descending into nested forms and frames (their components belong to them).
QList<QObject *> OwnedComponents(const QObject *owner);
QObject *FindOwnedComponent(const QObject *owner, const QString &name);
// As FindOwnedComponent; an unknown name raises an Exception naming the owner and the name.
QObject *OwnedComponentByName(const QObject *owner, const QString &name);
