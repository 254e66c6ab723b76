/*
 * Tests TabPagerViewController through RecordingPager, which acts as both its data source and its
 * delegate and logs each call, so tests can see which tabs and pages the pager asks for and when.
 * The fixture builds a new pager with makePager, then places it with show in a 768 x 1024 window
 * at y 500. Tests drive it with selectTabAtIndex, taps, finger drags and a manual clock whose
 * advance lets scrolling settle. The checks cover lazy page creation and reuse, the layout of bar,
 * tabs, indicator and pages, bar scrolling, the options and colours the delegate returns, and a
 * pager without tabs.
 */
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Font.h"
#include "platform/packages/TabPagerViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestClock.h"
#include "tests/support/DragFinger.h"

namespace {

// A page that notes when it comes on screen.
class PageController : public ViewController {
public:
    // Counting appearances lets a test check that a page appears exactly once, including a page
    // made after the pager is on screen.
    void viewDidAppear(bool animated) override { ++appeared; }
    int appeared = 0;
};

// Answers like the category strip: a label per title, a plain controller per tab whose view it
// places itself; records every ask.
class RecordingPager : public TabPagerDataSource, public TabPagerDelegate {
public:
    explicit RecordingPager(std::vector<std::string> titles) : titles(std::move(titles)) { }

    int numberOfTabsForViewPager(TabPagerViewController&) override
    {
        ++countAsks;
        // Each call is counted; a pager is expected to ask for the count just once however many
        // tabs are tapped.
        return static_cast<int>(titles.size());
    }
    std::shared_ptr<View> viewForTabAtIndex(TabPagerViewController&, int index) override
    {
        viewAsks.push_back(index);
        // The label is sized to its text, so centring it within its 70 x 25 tab is the pager's
        // work.
        auto label = Label::create({}, titles[static_cast<std::size_t>(index)]);
        label->setFont(Font::systemFont(13));
        label->setTextAlignment(TextAlignment::Center);
        label->sizeToFit();
        return label;
    }
    std::shared_ptr<ViewController> contentViewControllerForTabAtIndex(TabPagerViewController&, int index) override
    {
        contentAsks.push_back(index);
        auto controller = std::make_shared<PageController>();
        // A fixed frame lets tests check that the pager keeps a page's own frame instead of
        // fitting the page to its area.
        controller->view()->setFrame(Rect::make(0, 20, 768, 268));
        if (flexibleContent)
            controller->view()->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        controller->setTitle(titles[static_cast<std::size_t>(index)]);
        return controller;
    }
    void didChangeTabToIndex(TabPagerViewController&, int index) override { changes.push_back(index); }
    double valueForOption(TabPagerViewController&, TabPagerOption option, double defaultValue) override
    {
        auto found = options.find(option);
        // Options not in the map fall back to the pager's own default, so an empty map gives the
        // default layout.
        return found == options.end() ? defaultValue : found->second;
    }
    Color colorForComponent(TabPagerViewController&, TabPagerComponent component, Color defaultColor) override
    {
        auto found = colors.find(component);
        return found == colors.end() ? defaultColor : found->second;
    }

    std::vector<std::string> titles;
    // Content views that resize with their parent, as a collection view controller's does.
    bool flexibleContent = false;
    std::map<TabPagerOption, double> options;
    std::map<TabPagerComponent, Color> colors;
    int countAsks = 0;
    std::vector<int> viewAsks;
    std::vector<int> contentAsks;
    std::vector<int> changes;
};

constexpr double kPagerTop = 500;

class TabPagerFixture : public ManualClockTest {
protected:
    // The pager sits in the window at (0, 500, 768, 300), placed after its view loaded, as its
    // owner places it.
    void makePager(std::vector<std::string> titles)
    {
        source = std::make_shared<RecordingPager>(std::move(titles));
        pager = TabPagerViewController::create();
        pager->setDataSource(source);
        pager->setDelegate(source);
    }
    void show()
    {
        // The frame is set before the view joins the window and is laid out, as the owner places
        // it.
        pager->view()->setFrame(Rect::make(0, kPagerTop, 768, 300));
        window->addSubview(pager->view());
        window->layoutIfNeeded();
    }
    void swipe(Point from, Point to)
    {
        dragFinger(*window, from, to, 5, 0.02);
        // The finger lifts at the end point, and one second of the clock lets the paging scroll
        // come to rest.
        window->sendTouch(to, TouchPhase::Ended);
        advance(1);
    }
    // The centre of tab `index` in the window, where the bar stands now.
    Point tabCentre(int index) const
    {
        // (35, 12.5) is the middle of a tab of the default 70 x 25 size. Converting to the window
        // (nullptr) follows the bar's current scroll offset.
        return pager->tabAtIndex(index)->convertPointToView({35, 12.5}, nullptr);
    }

    std::shared_ptr<Window> window = Window::create(Rect::make(0, 0, 768, 1024));
    std::shared_ptr<RecordingPager> source;
    std::shared_ptr<TabPagerViewController> pager;
};

std::vector<std::string> fiveTitles()
{
    return {"全部", "男士", "女士", "儿童", "太阳镜"};
}

TEST_F(TabPagerFixture, LoadingAsksEachTabOnceAndMakesOnlyTheFirstPage)
{
    makePager(fiveTitles());
    show();
    EXPECT_EQ(pager->tabCount(), 5);
    // Every tab view is asked for once and in order, but only page 0 is made.
    EXPECT_EQ(source->viewAsks, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(source->contentAsks, (std::vector<int>{0}));
    EXPECT_EQ(pager->activeTabIndex(), 0);
    EXPECT_TRUE(source->changes.empty());

    auto first = pager->contentViewControllerIfMade(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pager->contentViewControllerIfMade(1), nullptr);
    EXPECT_EQ(first->parentViewController(), pager);
    // The page keeps the frame its controller gave it, read in the pager's coordinates: the grid
    // of the strip ends at the pager's bottom edge, its top under the bar's lower 5 points.
    EXPECT_EQ(first->view()->frame(), Rect::make(0, 20, 768, 268));
    EXPECT_TRUE(first->view()->isDescendantOf(pager->pagesScrollView().get()));
    // The page's origin lands at window y 500 + 20.
    EXPECT_EQ(first->view()->convertPointToView({0, 0}, nullptr), (Point{0, kPagerTop + 20}));
    // At pager y 40 the point lies in the page (20 .. 288) and below the bar (0 .. 25).
    EXPECT_EQ(pager->view()->hitTest({400, 40}), first->view());
    EXPECT_EQ(pager->view()->hitTest({400, 22}), pager->tabsView()); // the bar is in front

    // Tabs of 70 x 25 from the bar's left edge, each clipping a label centred in it.
    EXPECT_EQ(pager->tabsView()->frame(), Rect::make(0, 0, 768, 25));
    for (int i = 0; i < 5; ++i) {
        auto tab = pager->tabAtIndex(i);
        EXPECT_EQ(tab->frame(), Rect::make(70.0 * i, 0, 70, 25));
        EXPECT_TRUE(tab->clipsToBounds());
        auto label = std::dynamic_pointer_cast<Label>(pager->tabViewAtIndex(i));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->superview(), tab);
        EXPECT_EQ(label->text(), fiveTitles()[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(label->frame().midX(), 35, 1e-9);
        EXPECT_NEAR(label->frame().midY(), 12.5, 1e-9);
    }
    // The pages fill what the bar leaves of the 300-point height: 25 + 275 = 300.
    EXPECT_EQ(pager->pagesScrollView()->frame(), Rect::make(0, 25, 768, 275));
}

TEST_F(TabPagerFixture, ContentThatResizesWithItsParentStillKeepsItsOwnFrame)
{
    makePager(fiveTitles());
    source->flexibleContent = true;
    pager->view(); // the first page is made while the pager still has the screen's size
    show();
    auto first = pager->contentViewControllerIfMade(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->view()->frame(), Rect::make(0, 20, 768, 268));

    // Sized again later, and a page made after the first placement: every page keeps its frame.
    pager->selectTabAtIndex(2);
    // Growing the pager to 400 points high would stretch a flexible page if the pager let
    // autoresizing act on it.
    pager->view()->setFrame(Rect::make(0, kPagerTop, 768, 400));
    window->layoutIfNeeded();
    for (int tab : {0, 2}) {
        SCOPED_TRACE(tab);
        EXPECT_EQ(pager->contentViewControllerIfMade(tab)->view()->frame(), Rect::make(0, 20, 768, 268));
    }
    EXPECT_EQ(pager->contentViewControllerIfMade(2)->view()->convertPointToView({0, 0}, nullptr),
        (Point{0, kPagerTop + 20}));
}

TEST_F(TabPagerFixture, TappingTabsMakesOnlyTheirPagesAndKeepsThem)
{
    makePager(fiveTitles());
    show();
    auto first = pager->contentViewControllerIfMade(0);

    window->tap(tabCentre(3));
    EXPECT_EQ(pager->activeTabIndex(), 3);
    EXPECT_EQ(source->contentAsks, (std::vector<int>{0, 3}));
    EXPECT_EQ(source->changes, (std::vector<int>{3}));
    // Each page is 768 points wide, so tab 3 starts at 3 x 768 = 2304.
    EXPECT_EQ(pager->pagesScrollView()->contentOffset(), (Point{3 * 768, 0}));
    auto fourth = pager->contentViewControllerIfMade(3);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->view()->convertPointToView({0, 0}, nullptr), (Point{0, kPagerTop + 20}));
    EXPECT_EQ(pager->contentViewControllerIfMade(1), nullptr);
    EXPECT_EQ(pager->contentViewControllerIfMade(2), nullptr);

    // Visiting tabs again asks nothing more; each tab keeps its own controller and title.
    window->tap(tabCentre(0));
    window->tap(tabCentre(2));
    window->tap(tabCentre(3));
    // A second tap on the tab already active records no change: changes ends with a single 3.
    window->tap(tabCentre(3));
    EXPECT_EQ(source->contentAsks, (std::vector<int>{0, 3, 2}));
    EXPECT_EQ(source->changes, (std::vector<int>{3, 0, 2, 3}));
    EXPECT_EQ(pager->contentViewControllerIfMade(0), first);
    EXPECT_EQ(pager->contentViewControllerIfMade(3), fourth);
    EXPECT_EQ(first->title(), "全部");
    EXPECT_EQ(fourth->title(), "儿童");
    EXPECT_EQ(source->viewAsks.size(), 5u);
    // The count is asked once and the five tab views are never asked for again.
    EXPECT_EQ(source->countAsks, 1);
}

TEST_F(TabPagerFixture, PagesMadeWhileThePagerIsOnScreenAppear)
{
    makePager(fiveTitles());
    show();
    // Appearance is driven by hand; the page already made appears once through the pager.
    pager->beginAppearanceTransition(true, false);
    pager->endAppearanceTransition();
    auto first = std::dynamic_pointer_cast<PageController>(pager->contentViewControllerIfMade(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->appeared, 1);

    window->tap(tabCentre(2));
    auto third = std::dynamic_pointer_cast<PageController>(pager->contentViewControllerIfMade(2));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->appeared, 1);
    // Making page 2 later does not make page 0 appear a second time.
    EXPECT_EQ(first->appeared, 1);
}

TEST_F(TabPagerFixture, SwipingMakesTheNeighbourAndChangesTheTab)
{
    makePager(fiveTitles());
    show();
    const double pageY = kPagerTop + 150;

    // The neighbour is made as soon as the swipe starts to show it, before the finger lifts.
    window->sendTouch({600, pageY}, TouchPhase::Began);
    advance(0.02);
    // A 40-point move to the left within 0.02 s is enough for the pager to ask for page 1.
    window->sendTouch({560, pageY}, TouchPhase::Moved);
    EXPECT_EQ(source->contentAsks, (std::vector<int>{0, 1}));
    // A cancelled drag settles back on tab 0 and reports no change, yet page 1 stays made.
    window->sendTouch({560, pageY}, TouchPhase::Cancelled);
    advance(1);
    EXPECT_EQ(pager->activeTabIndex(), 0);
    EXPECT_TRUE(source->changes.empty());

    // A 400-point drag to the left pages forward by one.
    swipe({600, pageY}, {200, pageY});
    EXPECT_EQ(pager->activeTabIndex(), 1);
    EXPECT_EQ(pager->pagesScrollView()->contentOffset(), (Point{768, 0}));
    EXPECT_EQ(source->changes, (std::vector<int>{1}));
    EXPECT_EQ(source->contentAsks, (std::vector<int>{0, 1}));
    // The indicator sits under tab 1 at x 70, in the bar's bottom 5 points (y 20 .. 25).
    EXPECT_EQ(pager->indicatorView()->frame(), Rect::make(70, 20, 70, 5));

    swipe({600, pageY}, {200, pageY});
    EXPECT_EQ(pager->activeTabIndex(), 2);
    EXPECT_EQ(source->contentAsks, (std::vector<int>{0, 1, 2}));

    // Dragging right returns to tab 1 and asks for nothing new, because page 1 was kept.
    swipe({200, pageY}, {600, pageY});
    EXPECT_EQ(pager->activeTabIndex(), 1);
    EXPECT_EQ(source->changes, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(source->contentAsks, (std::vector<int>{0, 1, 2}));
}

TEST_F(TabPagerFixture, TheBarScrollsTheActiveTabTo56PointsAsFarAsItCan)
{
    std::vector<std::string> titles;
    for (int i = 0; i < 20; ++i)
        titles.push_back("第" + std::to_string(i) + "类");
    makePager(titles);
    show();
    // 20 tabs of 70 points make 1400.
    EXPECT_EQ(pager->tabsView()->contentSize(), (Size{1400, 25}));

    struct Case {
        int tab;
        double barOffset;
    };
    // 20 tabs make a bar of 1400 points: it scrolls at most 1400 - 768 = 632.
    for (const Case& c : {Case{5, 5 * 70 - 56}, Case{0, 0}, Case{1, 14}, Case{19, 632}, Case{9, 9 * 70 - 56}, Case{12, 632}}) {
        pager->selectTabAtIndex(c.tab);
        advance(1);
        EXPECT_EQ(pager->tabsView()->contentOffset(), (Point{c.barOffset, 0})) << "tab " << c.tab;
        // The indicator frame is in the bar's content coordinates, so it follows the tab whatever
        // the scroll offset.
        EXPECT_EQ(pager->indicatorView()->frame(), Rect::make(70.0 * c.tab, 20, 70, 5)) << "tab " << c.tab;
    }
    // Only the pages selected were made.
    EXPECT_EQ(source->contentAsks, (std::vector<int>{0, 5, 1, 19, 9, 12}));

    // A tap on a tab of the scrolled bar hits that tab.
    window->tap(tabCentre(14));
    EXPECT_EQ(pager->activeTabIndex(), 14);
}

TEST_F(TabPagerFixture, OptionsShapeTheBarAndItsPlace)
{
    struct Case {
        std::map<TabPagerOption, double> options;
        Rect bar;
        Rect pages;
        Rect thirdTab;
        Rect indicatorOnFirst;
        int startTab;
    };
    // With no options the bar is on top. TabLocation 0 moves the bar to the bottom (275 .. 300)
    // and the pages to the top. TabWidth 100 with TabHeight 40 puts the third tab at 200 and the
    // indicator at 40 - 5 = 35. StartFromSecondTab starts on tab 1 and makes only that page.
    const std::vector<Case> cases{
        {{}, Rect::make(0, 0, 768, 25), Rect::make(0, 25, 768, 275), Rect::make(140, 0, 70, 25),
            Rect::make(0, 20, 70, 5), 0},
        {{{TabPagerOption::TabLocation, 0}}, Rect::make(0, 275, 768, 25), Rect::make(0, 0, 768, 275),
            Rect::make(140, 0, 70, 25), Rect::make(0, 20, 70, 5), 0},
        {{{TabPagerOption::TabWidth, 100}, {TabPagerOption::TabHeight, 40}}, Rect::make(0, 0, 768, 40),
            Rect::make(0, 40, 768, 260), Rect::make(200, 0, 100, 40), Rect::make(0, 35, 100, 5), 0},
        {{{TabPagerOption::StartFromSecondTab, 1}}, Rect::make(0, 0, 768, 25), Rect::make(0, 25, 768, 275),
            Rect::make(140, 0, 70, 25), Rect::make(70, 20, 70, 5), 1},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        makePager(fiveTitles());
        source->options = c.options;
        show();
        EXPECT_EQ(pager->tabsView()->frame(), c.bar) << "case " << i;
        EXPECT_EQ(pager->pagesScrollView()->frame(), c.pages) << "case " << i;
        EXPECT_EQ(pager->tabAtIndex(2)->frame(), c.thirdTab) << "case " << i;
        EXPECT_EQ(pager->indicatorView()->frame(), c.indicatorOnFirst) << "case " << i;
        EXPECT_EQ(pager->activeTabIndex(), c.startTab) << "case " << i;
        EXPECT_EQ(source->contentAsks, (std::vector<int>{c.startTab})) << "case " << i;
        // Removing this case's pager leaves the window to the next case's pager alone.
        pager->view()->removeFromSuperview();
    }
}

TEST_F(TabPagerFixture, CentringTheCurrentTabCentresItInTheBar)
{
    std::vector<std::string> titles(20, "类");
    makePager(titles);
    source->options[TabPagerOption::CenterCurrentTab] = 1;
    show();
    pager->selectTabAtIndex(10);
    advance(1);
    // Tab 10's centre is 10 x 70 + 35 = 735, and 735 minus half the 768 bar is 351.
    EXPECT_EQ(pager->tabsView()->contentOffset(), (Point{10 * 70 + 35 - 384, 0}));
}

bool near(Rgba8 pixel, int r, int g, int b, int a)
{
    // Each channel, alpha included, may differ by up to 2 to allow for rounding when colours are
    // blended.
    return std::abs(pixel.r - r) <= 2 && std::abs(pixel.g - g) <= 2 && std::abs(pixel.b - b) <= 2
        && std::abs(pixel.a - a) <= 2;
}

TEST_F(TabPagerFixture, DrawsTheIndicatorLineAndTheColoursAsked)
{
    makePager({"", "", "", ""}); // empty titles: nothing drawn in the tabs but the bar
    source->colors[TabPagerComponent::Indicator] = Color::rgb255(200, 0, 0);
    show();
    pager->selectTabAtIndex(1);
    advance(1);

    const PixelBuffer pixels = Renderer::render(*pager->view(), 1).pixels();
    // The line runs 5 points high along the active tab's bottom edge, and nowhere else.
    for (int y : {20, 22, 24}) {
        // x 71 and 138 lie just inside tab 1 (70 .. 140), and y 20 .. 24 cover the 5-point line.
        EXPECT_TRUE(near(pixels.at(71, y), 200, 0, 0, 255)) << y;
        EXPECT_TRUE(near(pixels.at(138, y), 200, 0, 0, 255)) << y;
    }
    // 0.75 x 255 = 191.25, rounded to 191.
    const int barAlpha = static_cast<int>(0.75 * 255 + 0.5);
    // These points are off the line: above it in tab 1, level with it in tabs 0 and 2, and far
    // along the bar. All of them show the bar's grey.
    for (Point p : {Point{100, 19}, Point{35, 22}, Point{175, 22}, Point{700, 10}})
        EXPECT_TRUE(near(pixels.at(int(p.x), int(p.y)), 234, 234, 234, barAlpha)) << p.x << "," << p.y;
    // The page area shows the content colour where its page leaves it free.
    EXPECT_TRUE(near(pixels.at(300, 30), 248, 248, 248, barAlpha));

    // Colours the delegate chooses are used for the bar and the page area too.
    makePager({"a", "b"});
    source->colors[TabPagerComponent::TabsView] = Color::rgb255(0, 0, 255);
    source->colors[TabPagerComponent::Content] = Color::rgb255(0, 255, 0);
    show();
    const PixelBuffer other = Renderer::render(*pager->view(), 1).pixels();
    EXPECT_TRUE(near(other.at(500, 10), 0, 0, 255, 255));
    EXPECT_TRUE(near(other.at(500, 30), 0, 255, 0, 255));
    // The default indicator, (17, 121, 247) at 0.9, over the blue bar.
    EXPECT_TRUE(near(other.at(35, 22), 15, 109, 248, 255));
}

TEST_F(TabPagerFixture, AnEmptyDataSourceGivesNoTabsAndAsksForNothing)
{
    makePager({});
    show();
    EXPECT_EQ(pager->tabCount(), 0);
    // -1 means no tab is active.
    EXPECT_EQ(pager->activeTabIndex(), -1);
    EXPECT_TRUE(source->viewAsks.empty());
    EXPECT_TRUE(source->contentAsks.empty());
    EXPECT_EQ(pager->pagesScrollView()->contentSize().width, 0);
    EXPECT_TRUE(pager->childViewControllers().empty());

    // Selecting, tapping where a first tab would be, and swiping are all ignored when there are no
    // tabs.
    pager->selectTabAtIndex(0);
    window->tap({35, kPagerTop + 12});
    swipe({600, kPagerTop + 150}, {200, kPagerTop + 150});
    EXPECT_EQ(pager->activeTabIndex(), -1);
    EXPECT_TRUE(source->contentAsks.empty());
    EXPECT_TRUE(source->changes.empty());

    // No data source at all is the same.
    auto bare = TabPagerViewController::create();
    // Loading the view of a pager with no data source yields no tabs and no pages.
    bare->view();
    EXPECT_EQ(bare->tabCount(), 0);
    EXPECT_EQ(bare->contentViewControllerIfMade(0), nullptr);
}

} // namespace
