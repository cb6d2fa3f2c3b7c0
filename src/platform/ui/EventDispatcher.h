#pragma once

#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// The machinery behind the control events (internal to the platform): one application event
// filter that runs the key events of forms and controls before the widget sees the key, and a
// focus tracker that raises OnExit/OnEnter in the original's order.
class TEventDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit TEventDispatcher(QObject *parent = nullptr);

    // The control that last received OnEnter in the window (nullptr when none).
    QWidget *ActiveControlOf(QWidget *window) const;
    // The widget whose events a focused widget raises: its nearest control (a combo box for its
    // inner line edit), or the widget itself when no control holds it.
    static QWidget *TargetOf(QWidget *widget);

    // True when a focus move towards the widget was refused during the current event (its exit
    // checks failed); buttons then ignore the mouse press that asked for it.
    static bool FocusRefused(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FocusChanged(QWidget *old, QWidget *now);
    void MoveFocus(QWidget *window, QWidget *target);
    bool DispatchKey(QWidget *receiver, QKeyEvent *event);
    void Deliver(QWidget *receiver, QKeyEvent *event);
    void DialogKey(QWidget *receiver, QKeyEvent *event);
    void Watch(QWidget *window);

    QHash<QWidget *, QPointer<QWidget>> active_;
    QList<const QEvent *> delivering_;
    bool changing_ = false;
};
