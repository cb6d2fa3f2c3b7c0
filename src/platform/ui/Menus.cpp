/*
 * Builds menus as a tree of items that are themselves QActions. A parent keeps items_ in the same
 * order as the actions of its container_, the widget that shows them. For an ordinary item that is
 * a QMenu made when the first sub-item arrives; for the root of a TPopupMenu or TMainMenu it is
 * that menu or bar itself. A triggered action reaches OnClick through SafeCall and the virtual
 * Click.
 */
#include "platform/ui/Menus.h"

#include "platform/ui/Application.h"

TMenuItem::TMenuItem(QObject *owner) : QAction(owner), TComponent(this)
{
    connect(this, &QAction::triggered, this, [this] {
        // Qt has already flipped the mark when triggered arrives, so it is flipped back here
        // before Click runs.
        if (isCheckable() && !autoCheck_) {
            // Only AutoCheck items change their mark when chosen.
            const QSignalBlocker block(this);
            setChecked(!isChecked());
        }
        SafeCall(this, [this] { Click(); });
    });
}

TMenuItem::TMenuItem(const QString &caption, QObject *owner) : TMenuItem(owner)
{
    SetCaption(caption);
}

TMenuItem::~TMenuItem()
{
    // Unlinks both ways, so neither the parent nor the sub-items keep a pointer to this item. The
    // sub-items are not deleted here.
    if (parentItem_)
        parentItem_->items_.removeAll(this);
    for (TMenuItem *item : std::as_const(items_))
        item->parentItem_ = nullptr;
}

void TMenuItem::SetCaption(const QString &caption)
{
    setText(caption);
    setSeparator(caption == QLatin1String("-"));
}

void TMenuItem::SetChecked(bool checked)
{
    setCheckable(true);
    setChecked(checked);
}

void TMenuItem::SetAutoCheck(bool autoCheck)
{
    autoCheck_ = autoCheck;
    // Turning it off leaves a checked item checkable, so its mark stays.
    setCheckable(autoCheck || isChecked());
}

QWidget *TMenuItem::Container()
{
    if (!container_) {
        ownMenu_ = std::make_unique<QMenu>();
        ownMenu_->setTitle(text());
        container_ = ownMenu_.get();
        setMenu(ownMenu_.get());
    }
    return container_;
}

void TMenuItem::Add(TMenuItem *item)
{
    Insert(int(items_.size()), item);
}

void TMenuItem::Insert(int index, TMenuItem *item)
{
    if (!item)
        return;
    if (item->parentItem_)
        item->parentItem_->Remove(item);
    // Bounded after the item has left its old parent, which may be this one: with A, B, C,
    // Insert(3, A) finds two items left, uses 2 and gives B, C, A.
    index = qBound(0, index, int(items_.size()));
    QWidget *container = Container();
    // A null action makes insertAction append.
    QAction *before = index < items_.size() ? items_[index] : nullptr;
    container->insertAction(before, item);
    items_.insert(index, item);
    item->parentItem_ = this;
}

void TMenuItem::Remove(TMenuItem *item)
{
    if (!items_.removeOne(item))
        return;
    if (container_)
        container_->removeAction(item);
    item->parentItem_ = nullptr;
}

void TMenuItem::Clear()
{
    // Walks a copy, because Remove changes items_.
    const QList<TMenuItem *> items = items_;
    for (TMenuItem *item : items) {
        Remove(item);
        delete item;
    }
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

TPopupMenu::TPopupMenu(QWidget *owner)
    : QMenu(owner), TComponent(this), root_(std::make_unique<TMenuItem>())
{
    // With the container set beforehand, Container() never makes a separate QMenu for the root.
    root_->container_ = this;
    connect(this, &QMenu::aboutToShow, this, [this] {
        if (OnPopup)
            SafeCall(this, [this] { OnPopup(this); });
    });
}

TPopupMenu::~TPopupMenu()
{
    root_->container_ = nullptr;
}

void TPopupMenu::Popup(const QPoint &globalPosition)
{
    popup(globalPosition);
}

TMainMenu::TMainMenu(QWidget *owner)
    : QMenuBar(owner), TComponent(this), root_(std::make_unique<TMenuItem>())
{
    root_->container_ = this;
}

TMainMenu::~TMainMenu()
{
    root_->container_ = nullptr;
}
