/*
 * Declares a tree of menu items and the two widgets that show one, a context menu and a menu bar.
 * Each widget owns a root item that is never shown itself; callers add their items to it through
 * Items(). Adding an item links it to its parent but does not pass ownership: it lives until its
 * QObject owner, Clear or the caller deletes it.
 */
#pragma once

#include "platform/ui/Control.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <memory>

// A menu item: caption ("-" makes a separator), check mark, shortcut, sub-items, OnClick.
class TMenuItem : public QAction, public TComponent
{
    Q_OBJECT
public:
    explicit TMenuItem(QObject *owner = nullptr);
    TMenuItem(const QString &caption, QObject *owner);
    ~TMenuItem() override;

    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    bool Checked() const { return isChecked(); }
    // Makes the item checkable, even when checked is false.
    void SetChecked(bool checked);
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool autoCheck);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible) { setVisible(visible); }
    QKeySequence ShortCut() const { return shortcut(); }
    void SetShortCut(const QKeySequence &shortcut) { setShortcut(shortcut); }
    QString Hint() const { return statusTip(); }
    void SetHint(const QString &hint) { setStatusTip(hint); }

    int Count() const { return int(items_.size()); }
    // Null when the index is out of range.
    TMenuItem *Items(int index) const { return items_.value(index); }
    // For an item placed directly in a popup menu or menu bar this is the menu's root item, not
    // null.
    TMenuItem *Parent() const { return parentItem_; }
    void Add(TMenuItem *item);
    // Takes the item from its former parent first and bounds the index to the list; a null item is
    // ignored.
    void Insert(int index, TMenuItem *item);
    // Only detaches: the item is not deleted. An item that is not a direct sub-item is left alone.
    void Remove(TMenuItem *item);
    void Clear(); // deletes the sub-items
    int IndexOf(TMenuItem *item) const { return int(items_.indexOf(item)); }

    TNotifyEvent OnClick;
    // Called by code, it runs OnClick without touching the check mark, even with AutoCheck.
    virtual void Click();

private:
    friend class TPopupMenu;
    friend class TMainMenu;
    // Creates the sub-menu on first use, so an item without sub-items stays a plain action.
    QWidget *Container();

    QList<TMenuItem *> items_;
    TMenuItem *parentItem_ = nullptr;
    QWidget *container_ = nullptr; // the menu (or bar) showing the sub-items
    // Stays null in a root item, whose container_ is the menu or bar that owns it.
    std::unique_ptr<QMenu> ownMenu_;
    bool autoCheck_ = false;
};

// A context menu; its items are Items()'s sub-items. Controls show it through SetPopupMenu.
class TPopupMenu : public QMenu, public TComponent
{
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget *owner = nullptr);
    ~TPopupMenu() override;

    TNotifyEvent OnPopup;

    TMenuItem *Items() const { return root_.get(); }
    void Popup(const QPoint &globalPosition);

private:
    std::unique_ptr<TMenuItem> root_;
};

// A form's menu bar; its items are Items()'s sub-items.
class TMainMenu : public QMenuBar, public TComponent
{
    Q_OBJECT
public:
    explicit TMainMenu(QWidget *owner = nullptr);
    ~TMainMenu() override;

    TMenuItem *Items() const { return root_.get(); }

private:
    std::unique_ptr<TMenuItem> root_;
};
