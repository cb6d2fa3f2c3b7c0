/*
 * Keeps a tab bar and a stack of widgets in step with one list, pages_. RebuildTabs makes the tabs
 * anew from that list after a change, and ShowPage sets active_ and brings the page to the front
 * of the stack. A user's choice comes in through the tab bar's currentChanged signal to
 * UserChoseTab, which asks CanChange before it shows the page and runs Change. Changes by code go
 * through SetActivePage and skip both events; rebuilding_ keeps the signals of a rebuild from
 * passing for a user's choice.
 */
#include "platform/ui/PageControl.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

TTabSheet::TTabSheet(TPageControl *pageControl) : TQtControl<QWidget>(nullptr)
{
    if (pageControl)
        SetPageControl(pageControl);
}

void TTabSheet::SetCaption(const QString &caption)
{
    caption_ = caption;
    if (pageControl_)
        pageControl_->RebuildTabs();
}

void TTabSheet::SetTabVisible(bool visible)
{
    tabVisible_ = visible;
    if (pageControl_)
        pageControl_->RebuildTabs();
}

int TTabSheet::PageIndex() const
{
    return pageControl_ ? int(pageControl_->pages_.indexOf(const_cast<TTabSheet *>(this))) : -1;
}

void TTabSheet::SetPageControl(TPageControl *pageControl)
{
    if (pageControl_ == pageControl)
        return;
    // The old control must let go first: it takes away the page's parent and its destroyed
    // connection before the new one sets its own.
    if (pageControl_)
        pageControl_->RemovePage(this);
    pageControl_ = pageControl;
    if (pageControl_)
        pageControl_->InsertPage(this);
}

TPageControl::TPageControl(QWidget *parent)
    : TQtControl<QWidget>(parent), tabBar_(new QTabBar(this)), stack_(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabBar_);
    layout->addWidget(stack_, 1);
    tabBar_->setDrawBase(true);
    tabBar_->setExpanding(false);
    stack_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    connect(tabBar_, &QTabBar::currentChanged, this, [this](int tab) { UserChoseTab(tab); });
}

TPageControl::~TPageControl()
{
    // The pages go with the stack, after this object's members: nothing to rebuild then.
    for (TTabSheet *page : std::as_const(pages_))
        disconnect(page, &QObject::destroyed, this, nullptr);
}

void TPageControl::InsertPage(TTabSheet *page)
{
    pages_ << page;
    stack_->addWidget(page);
    // The page is already partly destroyed when this runs, so its pointer is only compared, never
    // followed.
    connect(page, &QObject::destroyed, this, [this, page] {
        pages_.removeAll(page);
        if (active_ == page)
            active_ = nullptr;
        RebuildTabs();
    });
    // The first page becomes active at once, without events and even if its tab is hidden.
    if (!active_)
        ShowPage(page);
    RebuildTabs();
}

void TPageControl::RemovePage(TTabSheet *page)
{
    pages_.removeAll(page);
    stack_->removeWidget(page);
    // removeWidget leaves the stack as the parent; without this the page would still be deleted
    // along with it.
    page->setParent(nullptr);
    disconnect(page, &QObject::destroyed, this, nullptr);
    // The page has already left pages_, so this picks the first remaining page, or null when there
    // is none.
    if (active_ == page)
        ShowPage(pages_.value(0));
    RebuildTabs();
}

TTabSheet *TPageControl::AddPage(const QString &caption)
{
    auto *page = new TTabSheet(this);
    page->SetCaption(caption);
    return page;
}

void TPageControl::RebuildTabs()
{
    // Removing and adding tabs makes the bar emit currentChanged, which UserChoseTab ignores while
    // this is set.
    rebuilding_ = true;
    while (tabBar_->count() > 0)
        tabBar_->removeTab(0);
    int current = -1;
    for (TTabSheet *page : std::as_const(pages_)) {
        if (!page->tabVisible_)
            continue;
        const int tab = tabBar_->addTab(page->caption_);
        // Tab numbers differ from page numbers once a tab is hidden: with the second of three
        // pages hidden, the third is tab 1 but page 2. The tab therefore carries its page.
        tabBar_->setTabData(tab, QVariant::fromValue<QObject *>(page));
        if (page == active_)
            current = tab;
    }
    if (current >= 0)
        tabBar_->setCurrentIndex(current);
    tabBar_->setVisible(tabBar_->count() > 0);
    rebuilding_ = false;
}

void TPageControl::ShowPage(TTabSheet *page)
{
    active_ = page;
    if (page)
        stack_->setCurrentWidget(page);
}

void TPageControl::SetActivePage(TTabSheet *page)
{
    // A page of another control is ignored. Null is accepted and leaves no active page, though the
    // stack goes on showing the same widget.
    if (page && !pages_.contains(page))
        return;
    ShowPage(page);
    RebuildTabs();
}

int TPageControl::ActivePageIndex() const
{
    return int(pages_.indexOf(active_));
}

void TPageControl::SetActivePageIndex(int index)
{
    SetActivePage(pages_.value(index));
}

bool TPageControl::CanChange()
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TPageControl::UserChoseTab(int tab)
{
    if (rebuilding_ || tab < 0)
        return;
    auto *page = qobject_cast<TTabSheet *>(tabBar_->tabData(tab).value<QObject *>());
    if (!page || page == active_)
        return;
    // Stays false unless CanChange runs to its end, so an interrupted handler does not switch the
    // page.
    bool allowed = false;
    UserEvent([&] { allowed = CanChange(); });
    if (!allowed) {
        RebuildTabs(); // the tab of the active page again
        return;
    }
    // No rebuild is needed: the bar already stands on the chosen tab.
    ShowPage(page);
    UserEvent([this] { Change(); });
}

void TPageControl::SelectNextPage(bool goForward)
{
    QList<TTabSheet *> visible;
    for (TTabSheet *page : std::as_const(pages_))
        if (page->tabVisible_)
            visible << page;
    if (visible.isEmpty())
        return;
    int index = int(visible.indexOf(active_));
    // Adding the size keeps the sum from going negative: with three pages, back from 0 gives (0 -
    // 1 + 3) % 3 = 2. If the active page has no visible tab, the first visible one is taken.
    index = index < 0 ? 0 : (index + (goForward ? 1 : -1) + visible.size()) % visible.size();
    SetActivePage(visible[index]);
}
