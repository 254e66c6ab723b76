/*
 * Runs a sideways-scrolling tab bar over a paged strip of content views. reloadData asks the data
 * source for the tabs and the delegate for sizes and colours, then rebuilds the Tab entries.
 * layoutParts places the bar, tabs, indicator and pages whenever the root view lays out. setActive
 * is the one path that changes the active tab, whether from a tap, selectTabAtIndex or a settled
 * swipe. Pages are made lazily by ensurePage, and m_scrollingByCode keeps the pager's own offset
 * changes from making pages along the way.
 */
#include "platform/packages/TabPagerViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// The pager's root view: lays the bar and the pages out again whenever its size changes, since the
// owner places the pager's view after it has loaded.
class PagerRootView : public View {
public:
    using View::View;
    // Set by loadView; until then a layout does nothing.
    std::function<void()> onLayout;
    void layoutSubviews() override
    {
        if (onLayout)
            onLayout();
    }
};

} // namespace

TabPagerViewController::TabPagerViewController() = default;
TabPagerViewController::~TabPagerViewController() = default;

std::shared_ptr<TabPagerViewController> TabPagerViewController::create()
{
    return std::make_shared<TabPagerViewController>();
}

void TabPagerViewController::loadView()
{
    // Starts at the screen's size. When the owner resizes it, layoutSubviews runs and calls
    // layoutParts.
    auto root = std::make_shared<PagerRootView>(Screen::mainScreen().bounds());
    // Weak so the view, which the controller owns, does not keep the controller alive.
    std::weak_ptr<TabPagerViewController> weak = weakFromThis<TabPagerViewController>();
    root->onLayout = [weak] {
        if (auto self = weak.lock())
            self->layoutParts();
    };
    setView(root);
}

void TabPagerViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto root = view();

    m_tabsView = ScrollView::create();
    m_tabsView->setShowsHorizontalScrollIndicator(false);
    m_tabsView->setShowsVerticalScrollIndicator(false);
    m_indicator = View::create();
    m_pagesView = ScrollView::create();
    m_pagesView->setPagingEnabled(true);
    m_pagesView->setShowsHorizontalScrollIndicator(false);
    m_pagesView->setShowsVerticalScrollIndicator(false);
    // Only the page strip gets the pager as delegate, yet each scroll callback still checks which
    // view called it.
    m_pagesView->setDelegate(sharedFromThis<TabPagerViewController>());
    root->addSubview(m_pagesView);
    // Added after the pages so the bar sits above them, covering the part of each full-height page
    // that lies under it.
    root->addSubview(m_tabsView);
    reloadData();
}

double TabPagerViewController::option(TabPagerOption option, double defaultValue)
{
    auto delegate = m_delegate.lock();
    return delegate ? delegate->valueForOption(*this, option, defaultValue) : defaultValue;
}

Color TabPagerViewController::color(TabPagerComponent component, Color defaultColor)
{
    auto delegate = m_delegate.lock();
    return delegate ? delegate->colorForComponent(*this, component, defaultColor) : defaultColor;
}

void TabPagerViewController::reloadData()
{
    if (!isViewLoaded()) {
        // Loading runs viewDidLoad, which calls reloadData again with the view in place, so the
        // rebuild happens there.
        view(); // loading builds the tabs
        return;
    }
    for (auto& tab : m_tabs) {
        if (tab.box)
            tab.box->removeFromSuperview();
        if (tab.page)
            tab.page->removeFromSuperview();
        // Detaching each child controller before the clear keeps old pages from staying children
        // after their tabs are gone.
        if (tab.controller)
            tab.controller->removeFromParentViewController();
    }
    m_tabs.clear();
    // Reset to -1 so the first setActive after a reload does not count as a change and the
    // delegate is not told.
    m_activeIndex = -1;

    auto dataSource = m_dataSource.lock();
    // A negative count from the data source becomes 0. Without a data source there are no tabs.
    const int count = dataSource ? std::max(0, dataSource->numberOfTabsForViewPager(*this)) : 0;

    m_tabHeight = std::max(0.0, option(TabPagerOption::TabHeight, kDefaultTabHeight));
    m_tabWidth = std::max(0.0, option(TabPagerOption::TabWidth, kDefaultTabWidth));
    m_tabOffset = option(TabPagerOption::TabOffset, kDefaultTabOffset);
    // layoutParts compares this with 0.5. The default of 1 puts the bar on top; anything below 0.5
    // puts it at the bottom.
    m_tabLocation = option(TabPagerOption::TabLocation, 1.0);
    const bool startFromSecond = option(TabPagerOption::StartFromSecondTab, 0.0) != 0;
    m_centerCurrentTab = option(TabPagerOption::CenterCurrentTab, 0.0) != 0;

    m_indicator->setBackgroundColor(color(TabPagerComponent::Indicator, defaultIndicatorColor()));
    m_tabsView->setBackgroundColor(color(TabPagerComponent::TabsView, defaultTabsViewColor()));
    m_pagesView->setBackgroundColor(color(TabPagerComponent::Content, defaultContentColor()));

    m_tabs.resize(static_cast<std::size_t>(count));
    std::weak_ptr<TabPagerViewController> weak = weakFromThis<TabPagerViewController>();
    for (int i = 0; i < count; ++i) {
        auto& tab = m_tabs[static_cast<std::size_t>(i)];
        tab.box = View::create();
        tab.box->setClipsToBounds(true);
        tab.view = dataSource->viewForTabAtIndex(*this, i);
        if (tab.view)
            tab.box->addSubview(tab.view);
        // Each recognizer captures its own index i. reloadData rebuilds every box, so the captured
        // index matches its tab.
        tab.box->addGestureRecognizer(TapGestureRecognizer::create([weak, i](TapGestureRecognizer&) {
            if (auto self = weak.lock())
                self->tabTapped(i);
        }));
        m_tabsView->addSubview(tab.box);
    }
    // Added last so the indicator draws above the tab boxes.
    m_tabsView->addSubview(m_indicator);
    m_indicator->setHidden(count == 0);

    layoutParts();
    // StartFromSecondTab applies only when a second tab exists; with a single tab the pager starts
    // at 0.
    if (count > 0)
        setActive(startFromSecond && count > 1 ? 1 : 0, true, false);
}

void TabPagerViewController::layoutParts()
{
    auto root = isViewLoaded() ? view() : nullptr;
    if (!root || !m_tabsView)
        return;
    const Rect area = root->bounds();
    const double width = area.width();
    // Clamped so a pager shorter than its bar gets zero-height pages rather than a negative
    // height.
    const double pagesHeight = std::max(0.0, area.height() - m_tabHeight);
    const bool barOnTop = m_tabLocation >= 0.5;

    m_tabsView->setFrame(Rect::make(0, barOnTop ? 0 : pagesHeight, width, m_tabHeight));
    // Example: 10 tabs of width 70 give a bar content 700 wide, and each box sits at x = 70 * i.
    m_tabsView->setContentSize({m_tabWidth * double(m_tabs.size()), m_tabHeight});
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        auto& tab = m_tabs[i];
        tab.box->setFrame(Rect::make(m_tabWidth * double(i), 0, m_tabWidth, m_tabHeight));
        if (tab.view) {
            const Size size = tab.view->bounds().size;
            // The tab view keeps its size and is centred in its box. A 50 by 20 view in a 70 by 25
            // box lands at (10, 2.5); a larger view is clipped by the box.
            tab.view->setFrame(Rect::make(
                (m_tabWidth - size.width) / 2, (m_tabHeight - size.height) / 2, size.width, size.height));
        }
    }
    placeIndicator();

    m_pagesView->setFrame(Rect::make(0, barOnTop ? m_tabHeight : 0, width, pagesHeight));
    m_pagesView->setContentSize({width * double(m_tabs.size()), pagesHeight});
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        auto& tab = m_tabs[i];
        if (!tab.page)
            continue;
        // The content's view keeps the frame its controller gave it, whatever autoresizing it
        // carries: the owner usually sizes the pager only after the first page was made.
        auto content = tab.controller && tab.controller->isViewLoaded() ? tab.controller->view() : nullptr;
        // The content frame is recorded before the page moves, then put back if resizing the page
        // changed it.
        const Rect kept = content ? content->frame() : Rect {};
        tab.page->setFrame(pageFrame(static_cast<int>(i)));
        if (content && content->superview() == tab.page && content->frame() != kept)
            content->setFrame(kept);
    }
    // A new size moves the pages and the bar to the active tab; an ordinary layout leaves
    // whatever the finger is doing alone.
    if (area.size != m_laidOutSize && m_activeIndex >= 0 && !m_pagesView->isTracking()
        && !m_pagesView->isDecelerating()) {
        // The flag keeps scrollViewDidScroll from making the pages this offset change passes.
        m_scrollingByCode = true;
        m_pagesView->setContentOffset({width * m_activeIndex, 0});
        m_scrollingByCode = false;
        scrollTabIntoPlace(false);
    }
    m_laidOutSize = area.size;
}

// A page spans the pager's whole height with its origin level with the pager's top, so that a
// content frame given in the pager's coordinates lands where it was meant; the page area clips
// what the bar covers.
Rect TabPagerViewController::pageFrame(int index) const
{
    // Example: a 320 by 568 root with a 25-high bar on top puts the pages view at y 25, so page 2
    // gets the frame (640, -25, 320, 568).
    auto root = m_pagesView->superview();
    const Rect area = root ? root->bounds() : Rect {};
    const double top = m_pagesView->frame().minY();
    return Rect::make(area.width() * index, -top, area.width(), area.height());
}

void TabPagerViewController::ensurePage(int index)
{
    // Out-of-range indices are ignored, so scrollViewDidScroll may pass the floor and ceiling of
    // any offset, including a bounce past either end.
    if (index < 0 || index >= tabCount())
        return;
    auto& tab = m_tabs[static_cast<std::size_t>(index)];
    if (tab.page)
        return;
    auto dataSource = m_dataSource.lock();
    // The page holder marks the tab as asked, whatever the answer: a tab is asked once.
    tab.page = View::create(pageFrame(index));
    m_pagesView->addSubview(tab.page);
    // The empty page stays even without a data source, so this tab is not asked again until
    // reloadData.
    if (!dataSource)
        return;
    tab.controller = dataSource->contentViewControllerForTabAtIndex(*this, index);
    if (!tab.controller)
        return;
    addChildViewController(tab.controller);
    // The controller's view keeps the frame its controller gave it.
    tab.page->addSubview(tab.controller->view());
    // A page made while the pager is on screen comes on screen with it.
    if (isOnScreen()) {
        tab.controller->beginAppearanceTransition(true, false);
        tab.controller->endAppearanceTransition();
    }
}

void TabPagerViewController::selectTabAtIndex(int index, bool animated)
{
    if (index < 0 || index >= tabCount())
        return;
    setActive(index, true, animated);
}

void TabPagerViewController::setActive(int index, bool scrollPages, bool animated)
{
    // Keeps the pager alive to the end of the call, since the delegate callback may release the
    // last outside reference.
    auto protect = shared_from_this();
    ensurePage(index);
    // False on the first activation, when m_activeIndex is -1, so setting the starting tab after a
    // reload is not reported.
    const bool changed = m_activeIndex >= 0 && m_activeIndex != index;
    m_activeIndex = index;
    if (scrollPages) {
        // Straight to the page, so that the pages in between are not made on the way.
        m_scrollingByCode = true;
        // A settled swipe passes scrollPages false; the strip already rests on the page the finger
        // left it at.
        m_pagesView->setContentOffset({m_pagesView->bounds().width() * index, 0});
        m_scrollingByCode = false;
    }
    placeIndicator();
    scrollTabIntoPlace(animated);
    if (changed) {
        if (auto delegate = m_delegate.lock())
            delegate->didChangeTabToIndex(*this, index);
    }
}

void TabPagerViewController::placeIndicator()
{
    if (m_activeIndex < 0 || m_tabs.empty())
        return;
    // Example: a 25-high bar gets an indicator 5 thick at y 20. A bar thinner than 5 gets an
    // indicator as thick as the bar.
    const double thickness = std::min(kIndicatorThickness, m_tabHeight);
    m_indicator->setFrame(Rect::make(m_tabWidth * m_activeIndex, m_tabHeight - thickness, m_tabWidth, thickness));
}

void TabPagerViewController::scrollTabIntoPlace(bool animated)
{
    if (m_activeIndex < 0)
        return;
    const double left = m_tabWidth * m_activeIndex;
    // Worked: tab 3 of width 70 has left edge 210. With an offset of 56, x = 154. Centred in a
    // 320-wide bar, x = 210 + 35 - 160 = 85. With 10 tabs either value is clamped to [0, 700 - 320
    // = 380], so the bar never scrolls past its ends.
    double x = m_centerCurrentTab ? left + m_tabWidth / 2 - m_tabsView->bounds().width() / 2 : left - m_tabOffset;
    const double maxX = std::max(0.0, m_tabsView->contentSize().width - m_tabsView->bounds().width());
    x = std::clamp(x, 0.0, maxX);
    m_tabsView->setContentOffset({x, 0}, animated);
}

void TabPagerViewController::tabTapped(int index)
{
    // A tap moves the tab bar without animation.
    selectTabAtIndex(index, false);
}

std::shared_ptr<View> TabPagerViewController::tabViewAtIndex(int index) const
{
    return index >= 0 && index < tabCount() ? m_tabs[static_cast<std::size_t>(index)].view : nullptr;
}

std::shared_ptr<View> TabPagerViewController::tabAtIndex(int index) const
{
    return index >= 0 && index < tabCount() ? m_tabs[static_cast<std::size_t>(index)].box : nullptr;
}

std::shared_ptr<ViewController> TabPagerViewController::contentViewControllerIfMade(int index) const
{
    return index >= 0 && index < tabCount() ? m_tabs[static_cast<std::size_t>(index)].controller : nullptr;
}

int TabPagerViewController::pageIndexAtOffset() const
{
    const double width = m_pagesView->bounds().width();
    if (width <= 0 || m_tabs.empty())
        return 0;
    // Rounds to the nearest page: offset 650 on a 320-wide strip gives 2.03, which is page 2. The
    // result is clamped to the valid tabs.
    return std::clamp(static_cast<int>(std::lround(m_pagesView->contentOffset().x / width)), 0, tabCount() - 1);
}

void TabPagerViewController::scrollViewDidScroll(ScrollView& scrollView)
{
    if (&scrollView != m_pagesView.get() || m_scrollingByCode || m_tabs.empty())
        return;
    // A swipe shows part of the neighbouring page: make it now.
    const double width = scrollView.bounds().width();
    if (width <= 0)
        return;
    // Example: offset 448 on width 320 gives 1.4, so pages 1 and 2 are both made. On an exact page
    // boundary floor and ceiling name the same page.
    const double position = scrollView.contentOffset().x / width;
    ensurePage(static_cast<int>(std::floor(position)));
    ensurePage(static_cast<int>(std::ceil(position)));
}

void TabPagerViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate)
{
    // A drag that ends without momentum never decelerates, so the settle step runs here instead.
    if (&scrollView == m_pagesView.get() && !willDecelerate)
        scrollViewDidEndDecelerating(scrollView);
}

void TabPagerViewController::scrollViewDidEndDecelerating(ScrollView& scrollView)
{
    if (&scrollView != m_pagesView.get() || m_tabs.empty())
        return;
    const int index = pageIndexAtOffset();
    // scrollPages is false because the strip already rests on the page; animated affects only the
    // tab bar's scroll.
    if (index != m_activeIndex)
        setActive(index, false, true);
}
