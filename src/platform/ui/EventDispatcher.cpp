#include "platform/ui/EventDispatcher.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>

namespace {

const char *const kFocusRefused = "_orv_focus_refused";

bool IsMaster(QWidget *window, QWidget *widget)
{
    return widget && widget->window() == window;
}

// The controls whose exit (or enter) runs when the focus leaves `from` (or reaches it): the
// control and the containers around it, innermost first, up to the window.
QList<QPointer<QWidget>> ControlChain(QWidget *from)
{
    QList<QPointer<QWidget>> chain;
    for (QWidget *w = from; w && !w->isWindow(); w = w->parentWidget()) {
        if (ControlOf(w))
            chain << QPointer<QWidget>(w);
    }
    return chain;
}

bool Contains(QWidget *outer, QWidget *inner)
{
    return outer && inner && (outer == inner || outer->isAncestorOf(inner));
}

QChar TypedChar(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QLatin1Char('\r');
    case Qt::Key_Escape:
        return QChar(27);
    case Qt::Key_Backspace:
        return QLatin1Char('\b');
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return QChar();
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1)
        return text.front();
    if (text.isEmpty() && (event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z)
        return QChar(event->key() - Qt::Key_A + 1);
    return QChar();
}

int QtKeyForChar(QChar ch, int fallback)
{
    const char16_t c = ch.toUpper().unicode();
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ')
        return c;
    if (ch == QLatin1Char('\r'))
        return Qt::Key_Return;
    if (ch == QLatin1Char('\b'))
        return Qt::Key_Backspace;
    return fallback;
}

} // namespace

TEventDispatcher::TEventDispatcher(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TEventDispatcher::FocusChanged);
}

QWidget *TEventDispatcher::TargetOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->isWindow())
            break;
        if (ControlOf(w))
            return w;
    }
    return widget;
}

QWidget *TEventDispatcher::ActiveControlOf(QWidget *window) const
{
    return active_.value(window).data();
}

bool TEventDispatcher::FocusRefused(QWidget *widget)
{
    return widget && widget->property(kFocusRefused).toBool();
}

void TEventDispatcher::Watch(QWidget *window)
{
    if (active_.contains(window))
        return;
    active_.insert(window, QPointer<QWidget>());
    connect(window, &QObject::destroyed, this, [this, window] { active_.remove(window); });
}

void TEventDispatcher::FocusChanged(QWidget *, QWidget *now)
{
    if (!now || changing_)
        return; // leaving the application, or a move made by a handler (settled afterwards)
    QWidget *window = now->window();
    Watch(window);
    MoveFocus(window, TargetOf(now));
}

void TEventDispatcher::MoveFocus(QWidget *window, QWidget *target)
{
    QPointer<QWidget> old = active_.value(window);
    if (old == target)
        return;
    QPointer<QWidget> wanted(target);
    changing_ = true;

    // Exit of the old control and of its containers that do not hold the new one.
    const QList<QPointer<QWidget>> exits = ControlChain(old);
    try {
        for (const QPointer<QWidget> &w : exits) {
            if (w && !Contains(w, target))
                ControlOf(w)->DoExit();
        }
    } catch (...) {
        changing_ = false;
        Application().HandleException(old ? static_cast<QObject *>(old.data()) : window);
        if (wanted) {
            wanted->setProperty(kFocusRefused, true);
            QTimer::singleShot(0, wanted, [wanted] {
                if (wanted)
                    wanted->setProperty(kFocusRefused, QVariant());
            });
        }
        if (old && old->isVisible() && old->isEnabled())
            old->setFocus(Qt::OtherFocusReason); // the focus stays where it was
        return;
    }

    // A handler may have moved the focus itself: back to the old control (it keeps the focus,
    // no enter runs) or to a third one (which is entered instead).
    QWidget *focus = QApplication::focusWidget();
    QPointer<QWidget> entering = wanted;
    if (IsMaster(window, focus)) {
        QWidget *current = TargetOf(focus);
        if (current != target) {
            if (current == old) {
                changing_ = false;
                return;
            }
            entering = current;
        }
    }
    if (!entering) {
        active_[window] = nullptr;
        changing_ = false;
        return;
    }
    active_[window] = entering;

    QList<QPointer<QWidget>> enters = ControlChain(entering);
    std::reverse(enters.begin(), enters.end());
    try {
        for (const QPointer<QWidget> &w : enters) {
            if (w && !Contains(w, old))
                ControlOf(w)->DoEnter();
        }
    } catch (...) {
        Application().HandleException(entering ? static_cast<QObject *>(entering.data()) : window);
    }
    changing_ = false;

    // An enter handler that moved the focus on: settle that move now.
    focus = QApplication::focusWidget();
    if (IsMaster(window, focus) && TargetOf(focus) != active_.value(window))
        MoveFocus(window, TargetOf(focus));
}

bool TEventDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!watched->isWidgetType() || delivering_.contains(event))
        return false;
    return DispatchKey(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
}

bool TEventDispatcher::DispatchKey(QWidget *receiver, QKeyEvent *event)
{
    QPointer<QWidget> target(TargetOf(receiver));
    TControl *control = ControlOf(target);
    QPointer<TForm> form(GetParentForm(receiver));
    const bool preview = form && form->KeyPreview() && form.data() != target.data();
    if (!control && !preview)
        return false;

    const TShiftState shift = ShiftStateFromQt(event->modifiers());
    const int originalKey = VirtualKeyFromQt(event->key(), event->modifiers());
    QObject *sender = target ? static_cast<QObject *>(target.data()) : receiver;
    QPointer<QWidget> to(receiver);

    try {
        if (event->type() == QEvent::KeyRelease) {
            if (event->isAutoRepeat())
                return false;
            int key = originalKey;
            if (preview)
                form->KeyUp(key, shift);
            if (key != 0 && target && control)
                control->KeyUp(key, shift);
            if (key == 0 && originalKey != 0) {
                event->accept();
                return true;
            }
            return false;
        }

        int key = originalKey;
        if (preview)
            form->KeyDown(key, shift);
        if (key != 0 && target && control)
            control->KeyDown(key, shift);
        if (key == 0 && originalKey != 0) {
            event->accept();
            return true;
        }

        const QChar typed = TypedChar(event);
        QChar ch = typed;
        if (!typed.isNull()) {
            if (preview && form)
                form->KeyPress(ch);
            if (!ch.isNull() && target && control)
                control->KeyPress(ch);
            if (ch.isNull()) {
                event->accept();
                return true;
            }
        }
        if (!to)
            return true;
        if (ch != typed) {
            QKeyEvent rewritten(QEvent::KeyPress, QtKeyForChar(ch, event->key()),
                                event->modifiers(), QString(ch), event->isAutoRepeat(),
                                ushort(event->count()));
            Deliver(to, &rewritten);
            if (to && !rewritten.isAccepted())
                DialogKey(to, &rewritten);
        } else {
            Deliver(to, event);
            if (to && !event->isAccepted())
                DialogKey(to, event);
        }
    } catch (...) {
        Application().HandleException(sender);
    }
    event->accept();
    return true;
}

void TEventDispatcher::Deliver(QWidget *receiver, QKeyEvent *event)
{
    delivering_ << event;
    event->setAccepted(true);
    QCoreApplication::sendEvent(receiver, event);
    delivering_.removeOne(event);
}

// Enter and Esc that no control took: the form's default and cancel buttons.
void TEventDispatcher::DialogKey(QWidget *receiver, QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool escape = key == Qt::Key_Escape;
    if (!enter && !escape)
        return;
    TForm *form = GetParentForm(receiver);
    if (!form)
        return;
    const auto buttons = form->findChildren<TButton *>();
    for (TButton *button : buttons) {
        if (GetParentForm(button) != form || !button->isVisible() || !button->isEnabled())
            continue;
        if ((enter && button->Default()) || (escape && button->Cancel())) {
            button->Click();
            return;
        }
    }
}
