/*
 * Drives the start guide as the first launch shows it. The guide is the root of a navigation stack
 * in the key window, and the first-launch flag is set before the guide is built. Tests send real
 * finger drags through the window and advance the clock. They then read the pager's offset, the
 * page indicator found by tag 101, each page's picture and the final button. They also check the
 * stored flag and the home screen presented after that button is tapped.
 */
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "screens/GuideScrollViewPaging.h"
#include "screens/MainViewController.h"
#include "screens/StartGuideViewController.h"
#include "tests/screens/ScreensFixture.h"
#include "tests/support/DragFinger.h"

// The guide as the first launch shows it: the root of a stack in the key window.
class GuideTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The flag is set and synchronized before the guide exists, so the final-button test can
        // watch a stored true turn into false.
        UserDefaults::standard().setBool(true, StartGuideViewController::kFirstLaunchKey);
        UserDefaults::standard().synchronize();
        guide = StartGuideViewController::create();
        stack = NavigationController::create(guide);
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        // Frames are laid out now so the tests read final geometry and taps land where the frames
        // say.
        window->layoutIfNeeded();
    }

    [[nodiscard]] int indicatorPage() const
    {
        // Returns -1 when no PageControl carries tag 101, so a missing indicator fails the page
        // comparisons instead of dereferencing null.
        auto indicator = std::dynamic_pointer_cast<PageControl>(guide->view()->viewWithTag(101));
        return indicator ? indicator->currentPage() : -1;
    }

    // A quick swipe of the finger from right to left, released at once.
    void swipeLeft()
    {
        // Moves 300 points leftward in 6 steps 0.016 s apart, about 0.1 s in all, fast enough to
        // fling to the next page. The Ended touch follows at once with no pause, so the release
        // velocity is kept.
        dragFinger(*window, { 600, 500 }, { 300, 500 }, 6, 0.016);
        window->sendTouch({ 300, 500 }, TouchPhase::Ended);
    }

    // The pages' own views, in order.
    [[nodiscard]] std::vector<std::shared_ptr<View>> pages() const { return guide->startScrollView()->subviews(); }

    std::shared_ptr<StartGuideViewController> guide;
    std::shared_ptr<NavigationController> stack;
};

TEST_F(GuideTest, FourFullScreenPagesWithTheFinalButtonOnTheLastOnly)
{
    const auto pager = guide->startScrollView();
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->frame(), (Rect { 0, 0, 768, 1024 }));
    // The width is 4 pages × 768 = 3072. The height of 1004 is 20 less than the pager's 1024, so
    // there is no vertical scrolling.
    EXPECT_EQ(pager->contentSize(), (Size { 3072, 1004 }));
    EXPECT_TRUE(pager->isPagingEnabled());
    EXPECT_FALSE(pager->bounces());
    EXPECT_TRUE(stack->isNavigationBarHidden());

    const auto all = pages();
    ASSERT_EQ(all.size(), 4U);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        // Page i starts at 768 × i, e.g. the fourth page at x = 2304.
        EXPECT_EQ(all[i]->frame(), (Rect { 768.0 * i, 0, 768, 1004 }));
        auto picture = std::dynamic_pointer_cast<ImageView>(all[i]->subviews().at(0));
        ASSERT_TRUE(picture && picture->picture());
        EXPECT_EQ(picture->picture()->pixels().rgba,
            Picture::named("guide_0" + std::to_string(i + 1) + ".png")->pixels().rgba);
        std::shared_ptr<Button> finish;
        // Keeps the last Button among the page's children. Only the fourth page may have one.
        for (const auto& child : all[i]->subviews())
            if (auto button = std::dynamic_pointer_cast<Button>(child))
                finish = button;
        EXPECT_EQ(finish != nullptr, i == 3);
        if (finish) {
            EXPECT_EQ(finish->frame(), (Rect { 370, 750, 210, 100 }));
            EXPECT_TRUE(finish->backgroundPicture(ControlState::Normal));
        }
    }
    auto indicator = std::dynamic_pointer_cast<PageControl>(guide->view()->viewWithTag(101));
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->frame(), (Rect { 0, 820, 768, 86 }));
    EXPECT_EQ(indicator->numberOfPages(), 4);
    // The last subview is drawn frontmost.
    EXPECT_EQ(guide->view()->subviews().back(), indicator) << "the indicator lies above the pager";
}

TEST_F(GuideTest, TheIndicatorFollowsOnlyWhenASwipeHasSettled)
{
    swipeLeft();
    // Right after release the content is still decelerating, and the indicator changes only once
    // deceleration ends.
    EXPECT_EQ(indicatorPage(), 0) << "the content is still moving";
    advance(1);
    EXPECT_EQ(guide->startScrollView()->contentOffset().x, 768);
    EXPECT_EQ(indicatorPage(), 1);

    swipeLeft();
    advance(1);
    EXPECT_EQ(guide->startScrollView()->contentOffset().x, 1536);
    EXPECT_EQ(indicatorPage(), 2);

    // A drag let go exactly on a page boundary does not decelerate: the indicator stays.
    dragFinger(*window, { 0, 500 }, { 768, 500 }, 12, 0.05);
    // The finger is held still at x 768 for half a second. The Moved touch at the same point then
    // leaves no velocity, so the release at offset 768 (1536 − 768) ends with no deceleration and
    // no page update.
    advance(0.5);
    window->sendTouch({ 768, 500 }, TouchPhase::Moved);
    window->sendTouch({ 768, 500 }, TouchPhase::Ended);
    advance(1);
    EXPECT_EQ(guide->startScrollView()->contentOffset().x, 768);
    EXPECT_EQ(indicatorPage(), 2);
}

TEST_F(GuideTest, EachPageShowsItsOwnPicture)
{
    // Page 1 has the big glasses in the middle; page 2 the dark tablet there.
    const Rect tablet { 240, 360, 280, 360 };
    const Rgba8 tabletBody { 38, 42, 48, 255 };
    // The rectangle covers 280 × 360 = 100800 pixels. The first page has fewer than 100 near the
    // tablet colour, and the second more than 3000 once it has settled.
    EXPECT_LT(pixelsNear(renderWindow(), tablet, tabletBody, 12), 100);
    swipeLeft();
    advance(1);
    EXPECT_GT(pixelsNear(renderWindow(), tablet, tabletBody, 12), 3000);
}

TEST_F(GuideTest, TheFinalButtonEndsTheGuideForGoodAndPresentsTheHomeScreen)
{
    // Three settled swipes bring the offset to 2304, the fourth page.
    for (int i = 0; i < 3; ++i) {
        swipeLeft();
        advance(1);
    }
    ASSERT_EQ(indicatorPage(), 3);
    std::shared_ptr<Button> finish;
    for (const auto& child : pages().back()->subviews())
        if (auto button = std::dynamic_pointer_cast<Button>(child))
            finish = button;
    ASSERT_TRUE(finish);
    tapOn(*finish);

    // Written through at once: another store on the same file reads it.
    EXPECT_FALSE(UserDefaults(defaultsFile()).boolForKey("firstLaunch"));
    auto presented = std::dynamic_pointer_cast<NavigationController>(stack->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<MainViewController>(presented->topViewController()));
    EXPECT_TRUE(presented->isNavigationBarHidden());
    EXPECT_EQ(presented->modalTransitionStyle(), ModalTransitionStyle::CoverVertical);
    advance(1);
    // The home stack is presented modally over the guide's stack; the window's root is not
    // replaced.
    EXPECT_EQ(window->rootViewController(), stack) << "the guide stays beneath";
}

TEST_F(GuideTest, OnlyThePlainPagerMovesTheIndicator)
{
    guide->startScrollView()->setContentOffset({ 1536, 0 });
    // A separate pager with the same frame. Its end of deceleration must be ignored even though
    // the real pager sits at 1536.
    auto other = GuideScrollViewPaging::create({ 0, 0, 768, 1024 }); // a kind of scroll view
    guide->scrollViewDidEndDecelerating(*other);
    EXPECT_EQ(indicatorPage(), 0);
    // Only the guide's own pager counts. Its offset of 1536 / 768 gives page 2.
    guide->scrollViewDidEndDecelerating(*guide->startScrollView());
    EXPECT_EQ(indicatorPage(), 2);
}
