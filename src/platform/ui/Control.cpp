/*
 * Gives Qt widgets a common layer of properties and events, and finds named components in an
 * object tree. Size, visibility and font live in the widget itself; the colour set by code and the
 * popup menu are remembered here as well. Mouse input goes through HandleMouseRelease or
 * HandleDoubleClick to UserEvent, then to the virtual Click or DblClick, which calls the assigned
 * handler with the widget as sender. The lookups at the end treat a nested form or frame as a
 * component but do not look inside it.
 */
#include "platform/ui/Control.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventDispatcher.h"
#include "platform/ui/Form.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menus.h"

#include <QApplication>
#include <QMetaObject>
#include <QVariant>

TComponent::TComponent(QObject *self) : self_(self) {}

TComponent::~TComponent() = default;

QString TComponent::Name() const
{
    return self_->objectName();
}

void TComponent::SetName(const QString &name)
{
    self_->setObjectName(name);
}

QString TComponent::ClassName() const
{
    return QString::fromLatin1(self_->metaObject()->className());
}

// ---------------------------------------------------------------------------------------------

TFont::TFont(TControl *owner) : owner_(owner) {}

QString TFont::Name() const
{
    return owner_->Widget()->font().family();
}

void TFont::SetName(const QString &name)
{
    // Qt returns the font by value, so it is copied, changed and set again; the other attributes
    // stay as they were.
    QFont font = owner_->Widget()->font();
    font.setFamily(name);
    owner_->Widget()->setFont(font);
}

int TFont::Size() const
{
    // This is -1 when the font's size was set in pixels.
    return owner_->Widget()->font().pointSize();
}

void TFont::SetSize(int points)
{
    QFont font = owner_->Widget()->font();
    font.setPointSize(points);
    owner_->Widget()->setFont(font);
}

TFontStyles TFont::Style() const
{
    const QFont font = owner_->Widget()->font();
    TFontStyles style;
    if (font.bold())
        style |= fsBold;
    if (font.italic())
        style |= fsItalic;
    if (font.underline())
        style |= fsUnderline;
    if (font.strikeOut())
        style |= fsStrikeOut;
    return style;
}

void TFont::SetStyle(TFontStyles style)
{
    QFont font = owner_->Widget()->font();
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    owner_->Widget()->setFont(font);
}

TColor TFont::Color() const
{
    return QColorToColor(owner_->Widget()->palette().color(owner_->ForegroundRole()));
}

void TFont::SetColor(TColor color)
{
    QWidget *widget = owner_->Widget();
    QPalette palette = widget->palette();
    const QColor qcolor = ColorToQColor(color == clDefault ? clWindowText : color);
    // Only the active and inactive groups are set, so a disabled control keeps its disabled text
    // colour.
    palette.setColor(QPalette::Active, owner_->ForegroundRole(), qcolor);
    palette.setColor(QPalette::Inactive, owner_->ForegroundRole(), qcolor);
    if (owner_->ForegroundRole() == QPalette::Text) {
        palette.setColor(QPalette::Active, QPalette::WindowText, qcolor);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, qcolor);
    }
    widget->setPalette(palette);
}

void TFont::Assign(const TFont &other)
{
    owner_->Widget()->setFont(other.owner_->Widget()->font());
    // The colour lives in the palette, not in the QFont, so it needs its own copy. It arrives as a
    // concrete colour: a clDefault on the other font is not carried over.
    SetColor(other.Color());
}

// ---------------------------------------------------------------------------------------------

TControl::TControl(QWidget *self) : TComponent(self), widget_(self)
{
    Application(); // the event machinery is in place before the first control exists
}

TControl::~TControl() = default;

// The hint is the control's text; the tooltip only shows it, and may be dressed up (a balloon)
// without changing what the hint says.
QString TControl::Hint() const
{
    // A tooltip set directly on the widget serves as the hint until SetHint has stored the
    // property.
    const QVariant hint = widget_->property("hintControle");
    return hint.isValid() ? hint.toString() : widget_->toolTip();
}

void TControl::SetHint(const QString &hint)
{
    widget_->setProperty("hintControle", hint);
    widget_->setToolTip(hint);
}

bool TControl::Enabled() const
{
    return widget_->isEnabled();
}

void TControl::SetEnabled(bool enabled)
{
    widget_->setEnabled(enabled);
}

bool TControl::Visible() const
{
    return !widget_->isHidden();
}

void TControl::SetVisible(bool visible)
{
    widget_->setVisible(visible);
}

bool TControl::TabStop() const
{
    return widget_->focusPolicy() & Qt::TabFocus;
}

void TControl::SetTabStop(bool tabStop)
{
    const Qt::FocusPolicy policy = widget_->focusPolicy();
    // Only the tab bit changes: a control with StrongFocus still takes focus by click after its
    // tab stop is removed.
    if (tabStop)
        widget_->setFocusPolicy(Qt::FocusPolicy(policy | Qt::TabFocus));
    else
        widget_->setFocusPolicy(Qt::FocusPolicy(policy & ~Qt::TabFocus));
}

TColor TControl::Color() const
{
    return color_ == clDefault ? DefaultColor() : color_;
}

void TControl::SetColor(TColor color)
{
    // clDefault is stored unresolved, so Color() asks DefaultColor() at each call and descendants
    // can override it.
    color_ = color;
    QPalette palette = widget_->palette();
    const QColor qcolor = ColorToQColor(color == clDefault ? DefaultColor() : color);
    palette.setColor(QPalette::Active, BackgroundRole(), qcolor);
    palette.setColor(QPalette::Inactive, BackgroundRole(), qcolor);
    widget_->setPalette(palette);
    // With clDefault or clNone the widget does not fill its background, so the parent's shows
    // through. Controls with another background role keep their own fill setting.
    if (BackgroundRole() == QPalette::Window)
        widget_->setAutoFillBackground(color != clDefault && color != clNone);
}

TFont &TControl::Font()
{
    if (!font_)
        font_ = std::make_unique<TFont>(this);
    return *font_;
}

void TControl::SetPopupMenu(TPopupMenu *menu)
{
    // The menu is not owned: it must outlive the control or be detached with
    // SetPopupMenu(nullptr).
    popupMenu_ = menu;
    widget_->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    // Drops every connection to this signal, whoever made it. Without this, setting a second menu
    // would leave the first lambda connected and open the menu twice.
    QObject::disconnect(widget_, &QWidget::customContextMenuRequested, nullptr, nullptr);
    if (menu) {
        QObject::connect(widget_, &QWidget::customContextMenuRequested, widget_,
                         [this](const QPoint &pos) {
                             if (popupMenu_)
                                 popupMenu_->Popup(widget_->mapToGlobal(pos));
                         });
    }
}

int TControl::Left() const
{
    return widget_->x();
}

int TControl::Top() const
{
    return widget_->y();
}

int TControl::Width() const
{
    return widget_->width();
}

int TControl::Height() const
{
    return widget_->height();
}

void TControl::SetWidth(int width)
{
    // A window stays resizable by the user; a child gets a fixed size, which a layout then
    // respects.
    if (widget_->isWindow())
        widget_->resize(width, widget_->height());
    else
        widget_->setFixedWidth(width);
}

void TControl::SetHeight(int height)
{
    if (widget_->isWindow())
        widget_->resize(widget_->width(), height);
    else
        widget_->setFixedHeight(height);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    widget_->move(left, top);
    if (widget_->isWindow()) {
        widget_->resize(width, height);
    } else {
        widget_->setFixedSize(width, height);
    }
}

bool TControl::Focused() const
{
    const QWidget *focus = QApplication::focusWidget();
    // The focused widget is mapped through TargetOf before the comparison, so widget_ need not be
    // the one holding Qt's focus.
    return focus && TEventDispatcher::TargetOf(const_cast<QWidget *>(focus)) == widget_;
}

bool TControl::CanFocus() const
{
    // Stricter than Visible(): isVisible() also needs the ancestors to be shown, and isEnabled()
    // is false under a disabled parent.
    return widget_->isVisible() && widget_->isEnabled() && widget_->focusPolicy() != Qt::NoFocus;
}

void TControl::SetFocus()
{
    widget_->setFocus(Qt::OtherFocusReason);
}

TForm *TControl::ParentForm() const
{
    return GetParentForm(widget_);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(widget_);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(widget_);
}

void TControl::Change()
{
    if (OnChange)
        OnChange(widget_);
}

void TControl::DoEnter()
{
    if (OnEnter)
        OnEnter(widget_);
}

void TControl::DoExit()
{
    if (OnExit)
        OnExit(widget_);
}

void TControl::KeyDown(int &key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(widget_, key, shift);
}

void TControl::KeyPress(QChar &key)
{
    if (OnKeyPress)
        OnKeyPress(widget_, key);
}

void TControl::KeyUp(int &key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(widget_, key, shift);
}

void TControl::UserEvent(const std::function<void()> &event)
{
    SafeCall(widget_, event);
}

void TControl::HandleMouseRelease(QMouseEvent *event)
{
    if (!ClicksOnMouseRelease() || event->button() != Qt::LeftButton)
        return;
    // Releasing outside cancels the click. On a control 100 pixels wide, x = 99 still counts and x
    // = 100 does not. Qt sends a release after a double click too, so the sequence raises Click,
    // DblClick, Click.
    if (!widget_->rect().contains(event->position().toPoint()))
        return;
    UserEvent([this] { Click(); });
}

void TControl::HandleDoubleClick(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        UserEvent([this] { DblClick(); });
}

// ---------------------------------------------------------------------------------------------

TControl *ControlOf(QObject *object)
{
    // TControl is not a QObject, so qobject_cast cannot reach it; dynamic_cast crosses from one
    // base of the control to the other, and gives nullptr for a null object.
    return dynamic_cast<TControl *>(object);
}

TComponent *ComponentOf(QObject *object)
{
    return dynamic_cast<TComponent *>(object);
}

TForm *GetParentForm(const QWidget *widget)
{
    // A window that has a parent does not end the search: from a dialog it goes on into the widget
    // that owns it.
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (TForm *form = qobject_cast<TForm *>(w))
            return form;
        if (w->isWindow() && !w->parentWidget())
            break;
    }
    return nullptr;
}

bool ClassNameIs(const QObject *object, const char *className)
{
    // A subclass declared without Q_OBJECT reports its base's name here.
    return object && qstrcmp(object->metaObject()->className(), className) == 0;
}

namespace {

bool IsBoundary(const QObject *object)
{
    return qobject_cast<const TForm *>(object) || qobject_cast<const TFrame *>(object);
}

bool IsComponent(QObject *object)
{
    // A TComponent counts even when unnamed. Other objects need a name, and the qt_ prefix is
    // excluded because Qt gives it to its internal children.
    if (ComponentOf(object))
        return true;
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Lists a parent before its children. For a panel holding an edit and a frame with a button
// inside, the result is panel, edit, frame. The owner itself is not tested, so a frame passed as
// owner does list its contents.
void Collect(const QObject *owner, QList<QObject *> &out)
{
    for (QObject *child : owner->children()) {
        if (IsComponent(child))
            out << child;
        if (!IsBoundary(child))
            Collect(child, out);
    }
}

QObject *FindIn(const QObject *owner, const QString &name)
{
    // Direct children are tried before any descent, so a direct child wins over a deeper one of
    // the same name. After that the first subtree with a match wins.
    for (QObject *child : owner->children()) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0 && IsComponent(child))
            return child;
    }
    for (QObject *child : owner->children()) {
        if (IsBoundary(child))
            continue;
        if (QObject *found = FindIn(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

QList<QObject *> OwnedComponents(const QObject *owner)
{
    QList<QObject *> out;
    if (owner)
        Collect(owner, out);
    return out;
}

QObject *FindOwnedComponent(const QObject *owner, const QString &name)
{
    // An empty name would otherwise match the first unnamed control, since IsComponent accepts
    // those.
    if (!owner || name.isEmpty())
        return nullptr;
    return FindIn(owner, name);
}

QObject *OwnedComponentByName(const QObject *owner, const QString &name)
{
    if (QObject *found = FindOwnedComponent(owner, name))
        return found;
    const QString ownerName = owner ? owner->objectName() : QString();
    const QString ownerClass =
        owner ? QString::fromLatin1(owner->metaObject()->className()) : QStringLiteral("(nenhum)");
    // The three-argument arg() fills all places in one pass, so a name that itself contains %2 is
    // shown as it is.
    throw Exception(
        QStringLiteral("Componente \"%1\" não encontrado em %2%3.")
            .arg(name, ownerClass,
                 ownerName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(ownerName)));
}
