/*
 * Tests the pull-to-refresh header and footer controls on a scroll view inside a window, driving
 * them with synthetic touches on a manual clock. RefreshFixture puts a 768×600 scroll view with
 * 1200 points of content into a 768×1024 window, and points user defaults at a temporary database.
 * RefreshPull runs one pull sequence for both the header and the footer by flipping the drag
 * direction and the resting offset. The other tests check what is drawn by rendering pixels, where
 * the footer sits as the content size changes, a beginRefreshing that waits for the first draw,
 * the shared last-updated line, and the relative time formats.
 */
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/packages/RefreshFooter.h"
#include "platform/packages/RefreshHeader.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestClock.h"
#include "tests/support/DragFinger.h"
#include "tests/support/TempDir.h"

namespace {

using TimePoint = RefreshHeader::TimePoint;

// A local wall-clock time.
TimePoint localTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    // Zero-initialised so that fields not set below, such as the weekday and day of year, hold no
    // garbage when mktime reads the struct.
    std::tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies, so the given hour stays the local
    // wall-clock hour on either side of a switch.
    parts.tm_isdst = -1;
    // mktime reads the fields in the process's local zone, so the time point matches what a
    // local-time formatter prints, and the text comparisons below depend on that.
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

class RefreshFixture : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        // Set before any header is attached, because headers store and read the last-updated time
        // through the standard defaults; dir is a member, so it already exists here.
        UserDefaults::setStandardPath(dir / "defaults.sqlite");
        window = Window::create(Rect::make(0, 0, 768, 1024));
        scroll = makeScrollView();
        window->addSubview(scroll);
    }
    void TearDown() override
    {
        // Clears the injected clock and the defaults path so the times and stored values of one
        // test do not reach the next.
        RefreshHeader::setNowSource({});
        UserDefaults::setStandardPath({});
        ManualClockTest::TearDown();
    }

    // 1200 points of content in a 600-point view give a maximum offset of 600, which is the
    // footer's resting offset. Bouncing lets the content be pulled past either edge, and white is
    // what drawsSomethingIn treats as empty.
    static std::shared_ptr<ScrollView> makeScrollView()
    {
        auto view = ScrollView::create(Rect::make(0, 0, 768, 600));
        view->setContentSize({768, 1200});
        view->setAlwaysBounceVertical(true);
        view->setBackgroundColor(Color::whiteColor());
        return view;
    }

    // Finger down at `from`, moved to `to` in ten steps; stays down.
    void drag(Point from, Point to) { dragFinger(*window, from, to, 10, 0.02); }
    // Advances 20 ms before each move, the same step interval passed to dragFinger, so the move
    // keeps the drag's pace.
    void moveTo(Point to)
    {
        advance(0.02);
        window->sendTouch(to, TouchPhase::Moved);
    }
    void release(Point at)
    {
        advance(0.2); // a resting finger: no fling
        window->sendTouch(at, TouchPhase::Ended);
    }

    // Whether anything but the white ground is drawn in the scroll view's rows [top, bottom).
    bool drawsSomethingIn(double top, double bottom)
    {
        // Scale 1 maps one pixel row to one point, so callers can pass view coordinates in points
        // as rows.
        const PixelBuffer pixels = Renderer::render(*scroll, 1).pixels();
        for (int y = int(top); y < int(bottom); ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                const Rgba8 pixel = pixels.at(x, y);
                // A pixel counts as drawn if any channel is under 200, so near-white edge pixels
                // are ignored.
                if (pixel.r < 200 || pixel.g < 200 || pixel.b < 200)
                    return true;
            }
        }
        return false;
    }

    TempDir dir;
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scroll;
};

// One parameter row. The same body runs for the header and the footer, and the three texts are the
// expected stateText values for Idle, Pulling and Refreshing.
struct PullCase {
    const char* name;
    bool header;
    double dragDirection; // +1 pulls down, -1 pulls up
    const char* idle;
    const char* pulling;
    const char* working;
};

class RefreshPull : public RefreshFixture, public testing::WithParamInterface<PullCase> {
protected:
    std::shared_ptr<RefreshControl> attach(std::function<void()> callback)
    {
        // The header pulls down from the top, which is already in view at offset 0.
        if (GetParam().header)
            return RefreshHeader::attach(scroll, std::move(callback));
        // The footer pulls up from the end, so the view first scrolls to its maximum offset (600)
        // to bring the end into view.
        scroll->setContentOffset(scroll->maximumContentOffset());
        return RefreshFooter::attach(scroll, std::move(callback));
    }
    // Finger points lie on x = 300, starting at y = 300 and moving by `pull` in the drag
    // direction. For example, at(100) is y 400 for the header and y 200 for the footer.
    Point at(double pull) const { return {300, 300 + GetParam().dragDirection * pull}; }
    // Header rest is offset 0; footer rest is the maximum offset, 1200 − 600 = 600.
    double restingOffset() const { return GetParam().header ? 0 : 600; }
};

TEST_P(RefreshPull, TextsFollowTheDragAndAReleasePastTheThresholdWorksOnce)
{
    int calls = 0;
    auto control = attach([&] { ++calls; });
    EXPECT_EQ(control->state(), RefreshState::Idle);
    EXPECT_EQ(control->stateText(), GetParam().idle);

    // The content follows the finger at half rate past the edge: 100 points pull 50, short of
    // the 64-point strip.
    drag(at(0), at(100));
    EXPECT_EQ(control->state(), RefreshState::Idle);
    EXPECT_EQ(control->stateText(), GetParam().idle);
    // 200 points of finger travel pull 100, which is past the 64-point strip, so the state is
    // Pulling.
    moveTo(at(200));
    EXPECT_EQ(control->state(), RefreshState::Pulling);
    EXPECT_EQ(control->stateText(), GetParam().pulling);
    // 80 points pull 40, so the state drops back to Idle: it follows the current pull, not the
    // furthest one.
    moveTo(at(80));
    EXPECT_EQ(control->stateText(), GetParam().idle);
    moveTo(at(220));
    EXPECT_EQ(control->stateText(), GetParam().pulling);
    EXPECT_EQ(calls, 0);

    // The callback runs during the Ended touch itself, since calls is checked right after with no
    // time advanced.
    release(at(220));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(control->state(), RefreshState::Refreshing);
    EXPECT_EQ(control->stateText(), GetParam().working);

    // The content springs back to where the strip stays fully in view.
    advance(1);
    // Header: 0 − 1×64 = −64. Footer: 600 + 64 = 664. In both cases the strip stays in view while
    // working.
    const double shown = restingOffset() - GetParam().dragDirection * RefreshControl::kHeight;
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, shown);
    EXPECT_EQ(control->state(), RefreshState::Refreshing);

    // Another pull while working starts nothing.
    drag(at(0), at(250));
    release(at(250));
    advance(1);
    EXPECT_EQ(calls, 1);

    // Ending is delayed. The state stays Refreshing until kEndDelay has passed, checked 10 ms
    // before it and 10 ms after it.
    control->endRefreshing();
    advance(RefreshControl::kEndDelay - 0.01);
    EXPECT_EQ(control->state(), RefreshState::Refreshing);
    advance(0.02);
    EXPECT_EQ(control->state(), RefreshState::Idle);
    EXPECT_EQ(control->stateText(), GetParam().idle);
    // The inset that held the strip in view is gone once the control is idle.
    EXPECT_EQ(scroll->contentInset(), EdgeInsets {});
    advance(1);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, restingOffset());
    EXPECT_EQ(calls, 1);
}

TEST_P(RefreshPull, AReleaseShortOfTheThresholdDoesNothing)
{
    int calls = 0;
    auto control = attach([&] { ++calls; });
    // 110 points pull 55, still short of 64.
    drag(at(0), at(110));
    release(at(110));
    advance(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(control->state(), RefreshState::Idle);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, restingOffset());
}

// The name generator gives the instances the suffixes Header and Footer rather than indices.
INSTANTIATE_TEST_SUITE_P(Controls, RefreshPull,
    testing::Values(PullCase {"Header", true, +1, "上拉可以刷新", "松开立即刷新", "汀溪眼镜正在刷新..."},
        PullCase {"Footer", false, -1, "上拉可以加载更多数据", "松开立即加载更多数据", "汀溪眼镜正在加载数据..."}),
    [](const testing::TestParamInfo<PullCase>& info) { return std::string(info.param.name); });

TEST_F(RefreshFixture, TheWorkingHeaderIsDrawnAboveTheContentAndLeavesAfterEnding)
{
    auto header = RefreshHeader::attach(scroll, [] { });
    // The header sits one strip height above the content origin (y −64), outside the view at
    // offset 0, so rows 0–64 show nothing.
    EXPECT_EQ(header->frame(), Rect::make(0, -RefreshControl::kHeight, 768, RefreshControl::kHeight));
    EXPECT_FALSE(drawsSomethingIn(0, 64));

    header->beginRefreshing();
    advance(1);
    // beginRefreshing scrolls the content down by one strip height, bringing the header into rows
    // 0–64.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -RefreshControl::kHeight);
    EXPECT_TRUE(drawsSomethingIn(0, 64));

    header->endRefreshing();
    advance(1);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    EXPECT_FALSE(drawsSomethingIn(0, 64));
}

TEST_F(RefreshFixture, TheFooterFollowsTheEndOfTheContentOrTheVisibleArea)
{
    int calls = 0;
    auto footer = RefreshFooter::attach(scroll, [&] { ++calls; });
    // With 1200 points of content, the footer starts at the end of the content.
    EXPECT_DOUBLE_EQ(footer->frame().origin.y, 1200);

    // The content shrinks (a reload): once drawn, the footer sits just below the visible area.
    scroll->setContentSize({768, 300});
    // The footer moves only after a render and the run loop's pending work. Content of 300 is
    // shorter than the 600-point view, so the footer goes to the bottom of the view rather than to
    // y 300.
    Renderer::renderWindow(*window, 1);
    RunLoop::main().runPending();
    EXPECT_DOUBLE_EQ(footer->frame().origin.y, 600);

    // Pulled up from there it works, and stays fully in view while working.
    drag({300, 400}, {300, 200});
    EXPECT_EQ(footer->state(), RefreshState::Pulling);
    release({300, 200});
    EXPECT_EQ(calls, 1);
    advance(1);
    const double top = scroll->contentOffset().y;
    EXPECT_GE(footer->frame().origin.y, top);
    EXPECT_LE(footer->frame().origin.y + footer->frame().size.height, top + scroll->bounds().size.height);
    // The working footer shows in the view's last 64 rows, 536–600.
    EXPECT_TRUE(drawsSomethingIn(600 - RefreshControl::kHeight, 600));
}

TEST_F(RefreshFixture, AWorkingFooterLeavesTheRowsOfNewContentInTheFirstFrameThatShowsThem)
{
    scroll->setShowsVerticalScrollIndicator(false);
    auto footer = RefreshFooter::attach(scroll, [] { });
    // The view is at the end of the content, so an upward pull exposes the footer.
    scroll->setContentOffset(scroll->maximumContentOffset());
    drag({300, 500}, {300, 300});
    release({300, 300});
    ASSERT_EQ(footer->state(), RefreshState::Refreshing);
    advance(0.1); // still working
    const double visibleTop = scroll->contentOffset().y;
    // Rendering is in view coordinates, so the footer's content y is shifted by the current offset
    // to get its row.
    const double footerRow = footer->frame().minY() - visibleTop;
    ASSERT_TRUE(drawsSomethingIn(footerRow, footerRow + RefreshControl::kHeight));

    // The next page arrives while the footer still works: the content grows under it. The first
    // frame drawn afterwards already has the footer at the new end, not over the new rows.
    scroll->setContentSize({768, 1800});
    // Growing the content moves neither the offset nor the visible rows.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, visibleTop);
    // No render or run-loop turn comes between the resize and these checks, so the footer must
    // move inside setContentSize itself.
    EXPECT_FALSE(drawsSomethingIn(footerRow, footerRow + RefreshControl::kHeight));
    EXPECT_DOUBLE_EQ(footer->frame().minY(), 1800);
}

TEST_F(RefreshFixture, ABeginBeforeTheHeaderIsInAWindowWaitsUntilItIsFirstDrawn)
{
    auto offscreen = makeScrollView();
    int calls = 0;
    auto header = RefreshHeader::attach(offscreen, [&] { ++calls; });
    header->beginRefreshing();
    // Running pending run-loop work does not start it either: the begin is held for a draw, not
    // just posted to the loop.
    RunLoop::main().runPending();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_TRUE(header->isBeginPending());

    window->addSubview(offscreen);
    // Being in a window is not enough; the start waits for the first render.
    RunLoop::main().runPending();
    EXPECT_EQ(calls, 0);

    Renderer::renderWindow(*window, 1);
    RunLoop::main().runPending();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(header->state(), RefreshState::Refreshing);

    // Drawn again: no second start.
    Renderer::renderWindow(*window, 1);
    RunLoop::main().runPending();
    EXPECT_EQ(calls, 1);
}

TEST_F(RefreshFixture, ABeginInAWindowStartsAtOnce)
{
    int calls = 0;
    auto header = RefreshHeader::attach(scroll, [&] { ++calls; });
    header->beginRefreshing();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(header->state(), RefreshState::Refreshing);
}

TEST_F(RefreshFixture, EveryHeaderShowsTheTimeTheLatestRefreshReturnedToIdle)
{
    auto other = makeScrollView();
    window->addSubview(other);
    auto first = RefreshHeader::attach(scroll, [] { });
    auto second = RefreshHeader::attach(other, [] { });
    EXPECT_EQ(first->lastUpdatedText(), "");
    EXPECT_EQ(second->lastUpdatedText(), "");

    // The clock is swapped before the end delay runs out. The stamp therefore comes from the
    // moment the header returns to idle, not from the begin or endRefreshing calls.
    RefreshHeader::setNowSource([] { return localTime(2024, 3, 15, 9, 41); });
    first->beginRefreshing();
    first->endRefreshing();
    RefreshHeader::setNowSource([] { return localTime(2024, 3, 15, 9, 42); });
    advance(RefreshControl::kEndDelay + 0.01);

    EXPECT_EQ(first->lastUpdatedText(), "最后更新：今天 09:42");
    // The second header never refreshed, yet it shows the same line: the time is shared through
    // the defaults key checked below.
    EXPECT_EQ(second->lastUpdatedText(), "最后更新：今天 09:42");
    EXPECT_TRUE(UserDefaults::standard().objectForKey(RefreshHeader::kLastUpdatedKey).has_value());

    // A header made later, anywhere, reads the same line; and the line ages with the clock.
    auto later = RefreshHeader::attach(makeScrollView(), [] { });
    RefreshHeader::setNowSource([] { return localTime(2024, 3, 16, 8, 0); });
    EXPECT_EQ(later->lastUpdatedText(), "最后更新：03-15 09:42");
}

struct DateCase {
    TimePoint time;
    TimePoint now;
    const char* text;
};

// Checks formatUpdateTime alone, with both times passed in, so no clock or defaults are involved.
class UpdateTimeForms : public testing::TestWithParam<DateCase> { };

TEST_P(UpdateTimeForms, WritesTheTimeByHowLongAgoItWas)
{
    EXPECT_EQ(RefreshHeader::formatUpdateTime(GetParam().time, GetParam().now), GetParam().text);
}

// Same calendar day gives a day word and hour:minute, even across nearly 24 hours. Thirty seconds
// across midnight already gives month-day. Any earlier day in the same year gives month-day, and
// any earlier year gives the full year, even a minute back. Seconds are never shown.
INSTANTIATE_TEST_SUITE_P(Forms, UpdateTimeForms,
    testing::Values(DateCase {localTime(2024, 3, 15, 8, 5), localTime(2024, 3, 15, 10, 0), "今天 08:05"},
        DateCase {localTime(2024, 3, 15, 0, 0), localTime(2024, 3, 15, 23, 59, 59), "今天 00:00"},
        DateCase {localTime(2024, 3, 14, 23, 59, 59), localTime(2024, 3, 15, 0, 0, 30), "03-14 23:59"},
        DateCase {localTime(2024, 1, 1, 0, 0), localTime(2024, 12, 31, 12, 0), "01-01 00:00"},
        DateCase {localTime(2023, 12, 31, 23, 59), localTime(2024, 1, 1, 0, 1), "2023-12-31 23:59"},
        DateCase {localTime(2019, 7, 4, 16, 30), localTime(2024, 7, 4, 16, 30), "2019-07-04 16:30"}));

} // namespace
