/*
 * Tests the paging scroll view. It lays a list of pages side by side and may show a page control
 * five points under itself in its superview. The view is its own scroll delegate and tracks the
 * page whose middle is nearest the content offset, keeping the control's dot in step. Tracking
 * pauses while the view scrolls itself to a page and resumes with the next real drag. The fixture
 * builds four pages in a 768 x 300 view at the top of a root view in the key window.
 */
#include "platform/ui/PageControl.h"
#include "screens/GuideScrollViewPaging.h"
#include "tests/screens/ScreensFixture.h"
#include "tests/support/DragFinger.h"

// A paging view of four coloured pages, 768 x 300 at the top of a root view in the key window.
class PagingViewTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        root = View::create(window->bounds());
        window->addSubview(root);
        window->makeKeyAndVisible();
        std::vector<std::shared_ptr<View>> pages;
        for (int i = 0; i < 4; ++i) {
            pages.push_back(View::create());
            // Shades 0, 0.2, 0.4 and 0.6 keep the four pages visually apart.
            pages.back()->setBackgroundColor(Color::white(0.2 * i));
        }
        paging = GuideScrollViewPaging::create({ 0, 0, 768, 300 }, pages);
        root->addSubview(paging);
    }

    std::shared_ptr<View> root;
    std::shared_ptr<GuideScrollViewPaging> paging;
};

TEST_F(PagingViewTest, LaysThePagesOutSideBySide)
{
    ASSERT_EQ(paging->pages().size(), 4U);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(paging->pages()[i]->frame(), (Rect { 768.0 * i, 0, 768, 300 }));
    EXPECT_EQ(paging->contentSize(), (Size { 3072, 300 }));
    EXPECT_TRUE(paging->isPagingEnabled());
    EXPECT_FALSE(paging->bounces());
    EXPECT_EQ(paging->delegate().get(), static_cast<ScrollViewDelegate*>(paging.get()));
}

TEST_F(PagingViewTest, ThePageControlSitsCentredFivePointsUnderTheViewAndCanBeTakenAway)
{
    paging->setHasPageControl(true);
    const auto control = paging->pageControl();
    EXPECT_EQ(control->superview(), root);
    // The control goes into the root, not the paging view. It is centred at (768 - 28) / 2 = 370
    // and placed at y = 300 + 5 = 305.
    EXPECT_EQ(control->frame(), (Rect { 370, 305, 28, 36 }));
    EXPECT_EQ(control->numberOfPages(), 4);
    EXPECT_EQ(control->currentPageIndicatorTintColor(), Color::rgb(1, 0, 0));
    EXPECT_EQ(control->pageIndicatorTintColor(), Color::rgb(1, 1, 0));

    paging->setPageControlCurrentPageColor(Color::rgb(0, 0, 1));
    EXPECT_EQ(control->currentPageIndicatorTintColor(), Color::rgb(0, 0, 1));
    EXPECT_EQ(paging->pageControlCurrentPageColor(), Color::rgb(0, 0, 1));

    // Turning the control off detaches it from the root.
    paging->setHasPageControl(false);
    EXPECT_EQ(control->superview(), nullptr);
    EXPECT_FALSE(paging->hasPageControl());
}

struct OffsetCase {
    double offset;
    int page;
};

// Lets gtest print a failing case by its offset.
inline void PrintTo(const OffsetCase& value, std::ostream* out) { *out << "offset " << value.offset; }

class PagingOffsetTest : public PagingViewTest, public testing::WithParamInterface<OffsetCase> { };

// The page whose middle is nearest: floor((offset - W / 2) / W) + 1.
TEST_P(PagingOffsetTest, TracksThePageWhoseMiddleIsNearest)
{
    paging->setHasPageControl(true);
    paging->setContentOffset({ GetParam().offset, 0 });
    // Worked through floor((offset - 384) / 768) + 1: 383 gives floor(-1/768) + 1 = 0, 384 gives
    // 1, 1151 gives floor(767/768) + 1 = 1, and 1152 gives 2.
    EXPECT_EQ(paging->currentPage(), GetParam().page);
    EXPECT_EQ(paging->pageControl()->currentPage(), GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(Offsets, PagingOffsetTest,
    testing::Values(OffsetCase { 0, 0 }, OffsetCase { 383, 0 }, OffsetCase { 384, 1 }, OffsetCase { 1151, 1 },
        OffsetCase { 1152, 2 }, OffsetCase { 2304, 3 }),
    [](const testing::TestParamInfo<OffsetCase>& info) {
        // Test names need an identifier, so the offset is cut to an integer, for example
        // "Offset1152".
        return "Offset" + std::to_string(static_cast<int>(info.param.offset));
    });

TEST_F(PagingViewTest, APageChangeOfItsOwnPausesTrackingUntilTheNextDrag)
{
    paging->setHasPageControl(true);
    // Scrolling itself to page 2 sets the page-control-in-use flag. The animation ends at 2 * 768
    // = 1536, yet currentPage stays at 0 while the flag is up.
    paging->changeMyPage(2);
    EXPECT_TRUE(paging->pageControlBeingUsed());
    advance(1);
    EXPECT_EQ(paging->contentOffset().x, 1536);
    EXPECT_EQ(paging->currentPage(), 0) << "tracking paused while the view moved itself";

    // A real drag resumes tracking.
    dragFinger(*window, { 600, 150 }, { 300, 150 }, 6, 0.016);
    EXPECT_FALSE(paging->pageControlBeingUsed());
    window->sendTouch({ 300, 150 }, TouchPhase::Ended);
    advance(1);
    // From 1536 a leftward drag snaps to the next page, 2304 = 3 * 768, so the tracked page is 3.
    EXPECT_EQ(paging->contentOffset().x, 2304);
    EXPECT_EQ(paging->currentPage(), 3);
}

TEST_F(PagingViewTest, ThePageControlScrollsToTheViewsOwnPageNotToTheDotsValue)
{
    paging->setHasPageControl(true);
    paging->setContentOffset({ 768, 0 });
    ASSERT_EQ(paging->currentPage(), 1);
    // A tap right of the dots' middle moves the dot to page 2 and sends the value change.
    const auto control = paging->pageControl();
    // The control is 28 wide, so x = 26 lies right of its middle at 14. The tap point is converted
    // to window coordinates before it is sent.
    window->tap(control->convertPointToView({ 26, 18 }, nullptr));
    EXPECT_EQ(control->currentPage(), 2);
    advance(1);
    // The dot says 2, but the scroll target comes from the view's own currentPage, 1, so the
    // offset stays at 768 while the in-use flag stays set.
    EXPECT_EQ(paging->contentOffset().x, 768) << "changePage scrolls to currentPage, which is 1";
    EXPECT_TRUE(paging->pageControlBeingUsed());
}
