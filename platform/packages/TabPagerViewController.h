#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewController.h"

class ScrollView;
class TabPagerViewController;
class View;

// Values a pager asks its delegate for; each ask offers the pager's default.
enum class TabPagerOption { TabHeight, TabOffset, TabWidth, TabLocation, StartFromSecondTab, CenterCurrentTab };
// Parts of the pager whose colour the delegate may choose.
enum class TabPagerComponent { Indicator, TabsView, Content };

// What the pager shows. Each tab's view and content controller are asked for once and kept.
class TabPagerDataSource {
public:
    virtual ~TabPagerDataSource() = default;
    virtual int numberOfTabsForViewPager(TabPagerViewController& pager) = 0;
    virtual std::shared_ptr<View> viewForTabAtIndex(TabPagerViewController& pager, int index) = 0;
    virtual std::shared_ptr<ViewController> contentViewControllerForTabAtIndex(TabPagerViewController& pager, int index) = 0;
};

class TabPagerDelegate {
public:
    virtual ~TabPagerDelegate() = default;
    virtual void didChangeTabToIndex(TabPagerViewController& pager, int index) { }
    virtual double valueForOption(TabPagerViewController& pager, TabPagerOption option, double defaultValue)
    {
        return defaultValue;
    }
    virtual Color colorForComponent(TabPagerViewController& pager, TabPagerComponent component, Color defaultColor)
    {
        return defaultColor;
    }
};

// A bar of tabs over (or under) a strip of pages swiped sideways, one page per tab.
//
// The bar scrolls sideways; the tabs stand side by side from its left edge, each clipping the view
// the data source gave it, which sits in the tab's centre. A line along the bottom edge of the
// active tab marks it. Pages are made only when first needed: the starting tab's page at once, a
// neighbour when a swipe reaches towards it, a tapped tab's page when tapped. Each page's
// controller becomes a child of the pager; its view keeps the frame its controller gave it, read
// in the pager's own coordinates and moved sideways to the page (the page area shows what the bar
// does not cover).
class TabPagerViewController : public ViewController, public ScrollViewDelegate {
public:
    static constexpr double kDefaultTabHeight = 25;
    static constexpr double kDefaultTabWidth = 70;
    // How far from the bar's left edge the active tab is scrolled to, as far as the bar can scroll.
    static constexpr double kDefaultTabOffset = 56;
    static constexpr double kIndicatorThickness = 5;

    static Color defaultIndicatorColor() { return Color::rgb255(17, 121, 247, 0.9); }
    static Color defaultTabsViewColor() { return Color::rgb255(234, 234, 234, 0.75); }
    static Color defaultContentColor() { return Color::rgb255(248, 248, 248, 0.75); }

    TabPagerViewController();
    ~TabPagerViewController() override;
    static std::shared_ptr<TabPagerViewController> create();

    [[nodiscard]] std::shared_ptr<TabPagerDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TabPagerDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    [[nodiscard]] std::shared_ptr<TabPagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TabPagerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The pager's own root view, which lays the bar and the pages out whenever its size changes.
    void loadView() override;
    // Builds the tabs (reloadData) and shows the starting tab's page.
    void viewDidLoad() override;

    // Asks the data source and the delegate again and rebuilds the bar and the page strip. Tabs
    // and pages already made are dropped.
    void reloadData();

    // Makes `index` the active tab: its page is made if needed and shown, the bar scrolls it into
    // place and the delegate hears of the change. An index outside the tabs does nothing.
    void selectTabAtIndex(int index, bool animated = false);
    [[nodiscard]] int activeTabIndex() const { return m_activeIndex; }
    [[nodiscard]] int tabCount() const { return static_cast<int>(m_tabs.size()); }

    // The view the data source gave for a tab, or nullptr.
    [[nodiscard]] std::shared_ptr<View> tabViewAtIndex(int index) const;
    // The tab (the clipping box the tab's view sits in), or nullptr.
    [[nodiscard]] std::shared_ptr<View> tabAtIndex(int index) const;
    // The page's controller, or nullptr when the page is not made yet.
    [[nodiscard]] std::shared_ptr<ViewController> contentViewControllerIfMade(int index) const;

    [[nodiscard]] std::shared_ptr<ScrollView> tabsView() const { return m_tabsView; }
    [[nodiscard]] std::shared_ptr<View> indicatorView() const { return m_indicator; }
    [[nodiscard]] std::shared_ptr<ScrollView> pagesScrollView() const { return m_pagesView; }

    // The pages' scroll view tells the pager here.
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

private:
    struct Tab {
        std::shared_ptr<View> box;
        std::shared_ptr<View> view;
        std::shared_ptr<View> page;
        std::shared_ptr<ViewController> controller;
    };

    double option(TabPagerOption option, double defaultValue);
    Color color(TabPagerComponent component, Color defaultColor);
    void layoutParts();
    [[nodiscard]] Rect pageFrame(int index) const;
    void ensurePage(int index);
    void setActive(int index, bool scrollPages, bool animated);
    void placeIndicator();
    void scrollTabIntoPlace(bool animated);
    void tabTapped(int index);
    [[nodiscard]] int pageIndexAtOffset() const;

    std::weak_ptr<TabPagerDataSource> m_dataSource;
    std::weak_ptr<TabPagerDelegate> m_delegate;

    std::shared_ptr<ScrollView> m_tabsView;
    std::shared_ptr<View> m_indicator;
    std::shared_ptr<ScrollView> m_pagesView;
    std::vector<Tab> m_tabs;
    int m_activeIndex = -1;
    // Set while the pager moves the pages itself, so that no page on the way gets made.
    bool m_scrollingByCode = false;
    Size m_laidOutSize;

    double m_tabHeight = kDefaultTabHeight;
    double m_tabWidth = kDefaultTabWidth;
    double m_tabOffset = kDefaultTabOffset;
    double m_tabLocation = 1;
    bool m_centerCurrentTab = false;
};
