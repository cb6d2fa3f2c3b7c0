#pragma once

#include "platform/ui/Control.h"

#include <QList>
#include <QWidget>

class QStackedWidget;
class QTabBar;
class TPageControl;

// A page of a page control; its controls are its children.
class TTabSheet : public TQtControl<QWidget>
{
    Q_OBJECT
public:
    explicit TTabSheet(TPageControl *pageControl = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    int PageIndex() const;
    TPageControl *PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl *pageControl);

private:
    friend class TPageControl;
    TPageControl *pageControl_ = nullptr;
    QString caption_;
    bool tabVisible_ = true;
};

using TTabChangingEvent = TEvent<void(QObject *Sender, bool &AllowChange)>;

// Pages with tabs. A page whose tab is hidden (TabVisible false) can still be the active page
// (wizards hide every tab and move between pages by code). A tab chosen by the user raises
// OnChanging (which may refuse) and then OnChange; ActivePage set by code raises neither.
class TPageControl : public TQtControl<QWidget>
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);
    ~TPageControl() override;

    TTabChangingEvent OnChanging;

    int PageCount() const { return int(pages_.size()); }
    TTabSheet *Pages(int index) const { return pages_.value(index); }
    TTabSheet *ActivePage() const { return active_; }
    void SetActivePage(TTabSheet *page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // The next (or previous) page with a visible tab, wrapping around; as the user would.
    void SelectNextPage(bool goForward = true);
    TTabSheet *AddPage(const QString &caption);

    virtual bool CanChange();

protected:
    bool ClicksOnMouseRelease() const override { return false; }

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet *page);
    void RemovePage(TTabSheet *page);
    void RebuildTabs();
    void ShowPage(TTabSheet *page);
    void UserChoseTab(int tab);

    QList<TTabSheet *> pages_;
    TTabSheet *active_ = nullptr;
    QTabBar *tabBar_;
    QStackedWidget *stack_;
    bool rebuilding_ = false;
};
