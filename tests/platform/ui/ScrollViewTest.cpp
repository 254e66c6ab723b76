/*
 * Tests ScrollView's touch, wheel and animation handling, with touches fed through
 * Window::sendTouch and time moved by hand. A finger must travel past a slop distance before a
 * drag starts; after that the offset follows the finger, counted from where it landed. Releases
 * either rest, fling and decelerate, bounce back from past an edge, or snap to a page. A recording
 * delegate lists the callbacks in order. Further tests cover taking touches away from child views
 * and buttons, scroll indicators that are drawn but are not subviews, insets widening the range,
 * and nested scroll views that each take drags along their own axis.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include "UiTestClock.h"
#include "tests/support/DragFinger.h"

namespace {

// Keeps the order of the delegate callbacks as a list of strings that tests compare whole.
class RecordingDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView& view) override
    {
        // Folds runs of consecutive didScroll calls into one entry, so expectations name each
        // stage of a scroll and not how many frames it took.
        if (calls.empty() || calls.back() != "didScroll")
            calls.push_back("didScroll");
    }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override
    {
        calls.push_back(willDecelerate ? "didEndDragging decelerate" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }

    std::vector<std::string> calls;
};

// A child that passes its touches on, like a cell, and notes what it gets.
class PassingChild : public View {
public:
    using View::View;
    // Forwards each phase to the base class after logging, so the touch also reaches the scroll
    // view above it; the log shows exactly when the child is cancelled.
    void touchesBegan(const TouchSet& touches) override { log.push_back("began"); View::touchesBegan(touches); }
    void touchesMoved(const TouchSet& touches) override { log.push_back("moved"); View::touchesMoved(touches); }
    void touchesEnded(const TouchSet& touches) override { log.push_back("ended"); View::touchesEnded(touches); }
    void touchesCancelled(const TouchSet& touches) override { log.push_back("cancelled"); View::touchesCancelled(touches); }
    std::vector<std::string> log;
};

// The 300 x 400 view over 2000 points of content can scroll vertically from 0 to 2000 - 400 =
// 1600, the upper limit several tests reach.
class ScrollViewFixture : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create(Rect::make(0, 0, 768, 1024));
        scroll = ScrollView::create(Rect::make(0, 0, 300, 400));
        scroll->setContentSize({300, 2000});
        delegate = std::make_shared<RecordingDelegate>();
        scroll->setDelegate(delegate);
        window->addSubview(scroll);
    }

    // Moves the finger in steps of `step` seconds.
    void drag(Point from, Point to, int steps, double step) { dragFinger(*window, from, to, steps, step); }
    // The pause before lifting lets the finger's speed settle; after 0.5 s at rest the release
    // does not fling.
    void release(Point at, double afterPause)
    {
        advance(afterPause);
        window->sendTouch(at, TouchPhase::Ended);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(ScrollViewFixture, OffsetFollowsTheFingerOnceBeyondTheSlop)
{
    // A 5 point move stays within the slop, so no drag starts and the offset stays at zero.
    window->sendTouch({150, 300}, TouchPhase::Began);
    window->sendTouch({150, 295}, TouchPhase::Moved);
    EXPECT_EQ(scroll->contentOffset(), (Point {0, 0}));
    EXPECT_FALSE(scroll->isDragging());
    advance(0.05);
    // Once past the slop, the offset counts from the touch-down point: 300 - 200 = 100, the slop
    // included.
    window->sendTouch({150, 200}, TouchPhase::Moved);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset(), (Point {0, 100}));
    EXPECT_EQ(scroll->bounds().origin, (Point {0, 100}));
    advance(0.05);
    window->sendTouch({170, 100}, TouchPhase::Moved);
    // Only the vertical axis scrolls: the content is as wide as the view.
    EXPECT_EQ(scroll->contentOffset(), (Point {0, 200}));
    release({170, 100}, 0.5);
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_EQ(delegate->calls,
        (std::vector<std::string> {"willBeginDragging", "didScroll", "didEndDragging"}));
    // With no fling there is nothing to coast, so two more seconds leave the offset at 200.
    advance(2);
    EXPECT_EQ(scroll->contentOffset(), (Point {0, 200}));
}

TEST_F(ScrollViewFixture, AFlingCoastsAndEndsWithDidEndDecelerating)
{
    // 100 points in 50 ms is 2000 points per second, fast enough that the release flings.
    drag({150, 350}, {150, 250}, 5, 0.01); // 100 points in 50 ms
    const double released = scroll->contentOffset().y;
    EXPECT_EQ(released, 100);
    release({150, 250}, 0);
    EXPECT_TRUE(scroll->isDecelerating());
    advance(0.1);
    EXPECT_GT(scroll->contentOffset().y, released);
    advance(10);
    EXPECT_FALSE(scroll->isDecelerating());
    const double rest = scroll->contentOffset().y;
    // The fling coasts more than 200 points past the release point but never beyond the 1600
    // limit.
    EXPECT_GT(rest, released + 200);
    EXPECT_LE(rest, 1600);
    EXPECT_EQ(delegate->calls,
        (std::vector<std::string> {"willBeginDragging", "didScroll", "didEndDragging decelerate", "didScroll",
            "didEndDecelerating"}));
}

TEST_F(ScrollViewFixture, PastTheEdgeItStretchesAndBouncesBack)
{
    drag({150, 100}, {150, 320}, 4, 0.02);
    // 220 points down at the top: 10 of slop are followed too, at half rate past the edge.
    EXPECT_EQ(scroll->contentOffset().y, -110);
    release({150, 320}, 0.5);
    EXPECT_EQ(delegate->calls.back(), "didEndDragging decelerate");
    // The bounce back to the edge takes kSnapDuration and ends with didEndDecelerating like a
    // fling.
    advance(ScrollView::kSnapDuration + 0.05);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");

    scroll->setBounces(false);
    drag({150, 100}, {150, 320}, 4, 0.02);
    // With bouncing off, the offset stays pinned at the top edge during the whole drag.
    EXPECT_EQ(scroll->contentOffset().y, 0);
    release({150, 320}, 0.5);
}

TEST_F(ScrollViewFixture, AFlingAgainstTheEndComesToRestInside)
{
    scroll->setContentOffset({0, 1500});
    // From 1500 a fast 200 point fling would overshoot 1600; it comes to rest exactly on the
    // limit.
    drag({150, 350}, {150, 150}, 4, 0.01);
    release({150, 150}, 0);
    advance(10);
    EXPECT_EQ(scroll->contentOffset().y, 1600);
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");
}

TEST_F(ScrollViewFixture, TheChildThatBeganTheTouchIsCancelledWhenADragStarts)
{
    auto child = std::make_shared<PassingChild>(Rect::make(0, 200, 300, 100));
    scroll->addSubview(child);
    window->sendTouch({150, 250}, TouchPhase::Began);
    // Within the slop the child gets every phase, since a drag has not started yet.
    window->sendTouch({150, 245}, TouchPhase::Moved);
    EXPECT_EQ(child->log, (std::vector<std::string> {"began", "moved"}));
    // The move that starts the drag goes to the scroll view alone; the child is cancelled once
    // and hears nothing more of the touch.
    window->sendTouch({150, 150}, TouchPhase::Moved);
    EXPECT_EQ(child->log, (std::vector<std::string> {"began", "moved", "cancelled"}));
    // From touch-down at 250 to 150 is 100 points; the next move to 100 makes it 150.
    EXPECT_EQ(scroll->contentOffset().y, 100);
    window->sendTouch({150, 100}, TouchPhase::Moved);
    EXPECT_EQ(scroll->contentOffset().y, 150);
    EXPECT_TRUE(scroll->isDragging());
    release({150, 100}, 0.5);
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_EQ(child->log, (std::vector<std::string> {"began", "moved", "cancelled"}));

    // A tap stays the child's.
    child->log.clear();
    // The point is converted from content coordinates to the window's, which matters only if the
    // scroll view has moved; a still tap ends normally and is never cancelled.
    window->tap(scroll->convertPointToView({150, 250}, nullptr));
    EXPECT_EQ(child->log, (std::vector<std::string> {"began", "ended"}));
}

TEST_F(ScrollViewFixture, TheWindowCanOfferTouchesOfAControlChild)
{
    // A child that keeps its touches to itself: only interception lets the scroll view see them.
    class KeepingChild : public View {
    public:
        using View::View;
        // Does not call the base class, so these touches never travel up the responder chain to
        // the scroll view.
        void touchesBegan(const TouchSet& touches) override { log.push_back("began"); touch = touches.front(); }
        void touchesMoved(const TouchSet&) override { log.push_back("moved"); }
        void touchesEnded(const TouchSet&) override { log.push_back("ended"); }
        void touchesCancelled(const TouchSet&) override { log.push_back("cancelled"); }
        std::vector<std::string> log;
        std::shared_ptr<Touch> touch;
    };
    auto child = std::make_shared<KeepingChild>(Rect::make(0, 0, 300, 400));
    scroll->addSubview(child);
    window->sendTouch({150, 300}, TouchPhase::Began);
    ASSERT_TRUE(child->touch);
    // No interceptor at touch-down; the window sets the scroll view as interceptor once the move
    // passes the slop, and the child is cancelled at that moment.
    EXPECT_EQ(child->touch->interceptor(), nullptr);
    advance(0.05);
    window->sendTouch({150, 200}, TouchPhase::Moved);
    EXPECT_EQ(child->touch->interceptor(), scroll);
    EXPECT_EQ(child->log, (std::vector<std::string> {"began", "cancelled"}));
    EXPECT_EQ(scroll->contentOffset().y, 100);
    // The same phase coming up the responder chain too changes nothing.
    scroll->touchesMoved({child->touch});
    EXPECT_EQ(scroll->contentOffset().y, 100);
    advance(1);
    // After a one second pause the release does not fling, and the cancelled child hears nothing
    // of the end.
    window->sendTouch({150, 200}, TouchPhase::Ended);
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_EQ(child->log, (std::vector<std::string> {"began", "cancelled"}));
}

// One drag that starts on the button at (150, 280): where the finger ends, the resulting vertical
// offset, and the control events the button must fire, in order.
struct ButtonDragCase {
    const char* name;
    Point to;
    double expectedOffsetY;
    std::vector<std::string> expectedEvents;
};

class ScrollViewButtonTest : public ScrollViewFixture, public testing::WithParamInterface<ButtonDragCase> { };

// A control keeps its touches from the responder chain; the window still offers them to the
// scroll view, which takes a drag away from the button.
TEST_P(ScrollViewButtonTest, ADragFromAButtonScrollsAndAStillFingerPresses)
{
    const auto& param = GetParam();
    auto button = Button::create(Rect::make(50, 250, 200, 60));
    scroll->addSubview(button);
    std::vector<std::string> events;
    const std::pair<ControlEvent, const char*> kinds[] = {{ControlEvent::TouchDown, "down"},
        {ControlEvent::TouchUpInside, "upInside"}, {ControlEvent::TouchUpOutside, "upOutside"},
        {ControlEvent::TouchCancel, "cancel"}};
    for (const auto& [event, name] : kinds)
        button->addTarget([&events, name = std::string(name)](Control&) { events.push_back(name); }, event);

    // Four steps of 0.05 s, then a 0.5 s pause, so none of the cases flings.
    drag({150, 280}, param.to, 4, 0.05);
    release(param.to, 0.5);
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, param.expectedOffsetY);
    EXPECT_EQ(events, param.expectedEvents);
    // Whichever way the touch ends, the button must not be left highlighted.
    EXPECT_FALSE(button->isHighlighted());
}

// Upward from 280 to 130 scrolls 150 points; past the top the content bounces back to 0; a 5 point
// move stays inside the slop, so the button fires upInside; sideways the finger ends at x 390,
// outside the button's 50..250, so it fires upOutside.
INSTANTIATE_TEST_SUITE_P(Drags, ScrollViewButtonTest,
    testing::Values(ButtonDragCase {"upward", {150, 130}, 150, {"down", "cancel"}},
        ButtonDragCase {"downPastTheTop", {150, 390}, 0, {"down", "cancel"}},
        ButtonDragCase {"withinTheSlop", {155, 275}, 0, {"down", "upInside"}},
        // Sideways the content cannot scroll, so the button keeps the touch.
        ButtonDragCase {"sideways", {390, 280}, 0, {"down", "upOutside"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One horizontal paging drag along y 200, over four equal steps, ending on the page at
// `expectedX`.
struct PagingCase {
    const char* name;
    double fromX;
    double toX;
    double seconds;     // how long the drag takes
    double pause;       // how long the finger rests before lifting
    double expectedX;
};

class ScrollViewPagingTest : public ScrollViewFixture, public testing::WithParamInterface<PagingCase> { };

TEST_P(ScrollViewPagingTest, SnapsToAPage)
{
    const auto& param = GetParam();
    // 1200 points of width are four 300 point pages; each case starts on the second page, at
    // offset 300.
    scroll->setContentSize({1200, 400});
    scroll->setPagingEnabled(true);
    scroll->setContentOffset({300, 0});
    delegate->calls.clear();
    drag({param.fromX, 200}, {param.toX, 200}, 4, param.seconds / 4);
    release({param.toX, 200}, param.pause);
    advance(2);
    EXPECT_EQ(scroll->contentOffset(), (Point {param.expectedX, 0}));
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");
}

// Slow drags turn the page only past half a page: 160 points turns it and 100 points does not, and
// 170 points backwards reaches page 0. Quick flicks turn it on speed alone, 60 points in 0.04 s is
// enough, but even a 280 point flick moves only one page, to 600 and not 900.
INSTANTIATE_TEST_SUITE_P(Paging, ScrollViewPagingTest,
    testing::Values(PagingCase {"moreThanHalfSlowly", 250, 90, 1.0, 0.5, 600},
        PagingCase {"lessThanHalfSlowly", 250, 150, 1.0, 0.5, 300},
        PagingCase {"shortFlick", 250, 190, 0.04, 0, 600},
        PagingCase {"backwardsMoreThanHalf", 50, 220, 1.0, 0.5, 0},
        PagingCase {"longFlickTurnsOnlyOnePage", 290, 10, 0.04, 0, 600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollViewFixture, LetGoOnAPageBoundaryDoesNotDecelerate)
{
    scroll->setContentSize({1200, 400});
    scroll->setPagingEnabled(true);
    // 300 points of travel lands exactly on the next page, so after the pause there is nothing to
    // snap and no deceleration starts.
    drag({250, 200}, {-50, 200}, 4, 0.25);
    release({-50, 200}, 0.5);
    EXPECT_EQ(scroll->contentOffset(), (Point {300, 0}));
    EXPECT_EQ(delegate->calls.back(), "didEndDragging");
    advance(2);
    EXPECT_EQ(delegate->calls.back(), "didEndDragging");
}

TEST_F(ScrollViewFixture, WheelScrollsWithinTheEdgesAndTurnsPagesWhenPaging)
{
    // Wheel deltas move the offset directly and are clamped to 0..1600.
    scroll->scrollByWheel(0, 50);
    EXPECT_EQ(scroll->contentOffset(), (Point {0, 50}));
    scroll->scrollByWheel(0, -500);
    EXPECT_EQ(scroll->contentOffset(), (Point {0, 0}));
    scroll->scrollByWheel(0, 5000);
    EXPECT_EQ(scroll->contentOffset(), (Point {0, 1600}));

    scroll->setContentSize({1200, 400});
    scroll->setContentOffset({0, 0});
    scroll->setPagingEnabled(true);
    delegate->calls.clear();
    // Each of the two small wheel events turns one whole page, 0 to 300 to 600, whichever axis its
    // delta is on.
    scroll->scrollByWheel(0, 3); // a vertical wheel turns the horizontal pages too
    scroll->scrollByWheel(3, 0);
    advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point {600, 0}));
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");
}

TEST_F(ScrollViewFixture, AnimatedOffsetAndVisibleRect)
{
    // An animated change leaves the offset unchanged at first and reaches the target once the
    // animation time has passed.
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(scroll->contentOffset(), (Point {0, 0}));
    advance(0.1);
    EXPECT_GT(scroll->contentOffset().y, 0);
    advance(1);
    EXPECT_EQ(scroll->contentOffset(), (Point {0, 300}));

    // The rect's 900..1000 lies below the visible 300..700, so the offset moves just enough to put
    // its bottom at the view's bottom: 1000 - 400 = 600; the rect at 100 above the view then
    // becomes the top edge.
    scroll->scrollRectToVisible(Rect::make(0, 900, 300, 100), false);
    EXPECT_EQ(scroll->contentOffset(), (Point {0, 600}));
    scroll->scrollRectToVisible(Rect::make(0, 100, 300, 50), false);
    EXPECT_EQ(scroll->contentOffset(), (Point {0, 100}));
}

TEST_F(ScrollViewFixture, ContentIsDrawnAtTheOffsetAndClipped)
{
    auto red = View::create(Rect::make(0, 500, 300, 100));
    red->setBackgroundColor(Color::rgb(1, 0, 0));
    scroll->addSubview(red);
    // Red spans content y 500..600; at offset 450 it shows at view y 50..150, with nothing drawn
    // above or below it.
    scroll->setContentOffset({0, 450});
    auto pixels = Renderer::render(*window, 1).pixels();
    EXPECT_EQ(pixels.at(150, 40).a, 0);
    EXPECT_EQ(pixels.at(150, 60), (Rgba8 {255, 0, 0, 255}));
    EXPECT_EQ(pixels.at(150, 149), (Rgba8 {255, 0, 0, 255}));
    EXPECT_EQ(pixels.at(150, 151).a, 0);

    // Content below the view's bottom edge is cut.
    scroll->setContentOffset({0, 150});
    pixels = Renderer::render(*window, 1).pixels();
    EXPECT_EQ(pixels.at(150, 399), (Rgba8 {255, 0, 0, 255}));
    EXPECT_EQ(pixels.at(150, 401).a, 0);
}

TEST_F(ScrollViewFixture, AScrollIndicatorShowsWhileDraggingOnly)
{
    // The vertical indicator runs down the right edge, near x 296 of the 300 point view, and
    // counts as drawn if more than 40 of its pixels are painted.
    drag({150, 350}, {150, 250}, 2, 0.1);
    int dark = 0;
    auto pixels = Renderer::render(*window, 1).pixels();
    for (int y = 0; y < 400; ++y)
        dark += pixels.at(296, y).a > 0 ? 1 : 0;
    EXPECT_GT(dark, 40);
    release({150, 250}, 0.5);
    pixels = Renderer::render(*window, 1).pixels();
    for (int y = 0; y < 400; ++y)
        EXPECT_EQ(pixels.at(296, y).a, 0);
    // The indicators are drawn without ever being subviews, so nothing is left in the tree after
    // they fade.
    EXPECT_TRUE(scroll->subviews().empty());
}

TEST_F(ScrollViewFixture, IndicatorsAreDrawnOverContentAddedWhileScrollingWithoutBeingSubviews)
{
    // Content wider than the view lets it scroll sideways too, so the horizontal indicator appears
    // as well.
    scroll->setContentSize({900, 2000});
    drag({150, 350}, {120, 250}, 2, 0.1);
    Renderer::render(*window, 1);
    // A list adds rows as it scrolls; an opaque one added after the last layout pass still lies
    // under the indicators.
    auto row = View::create(Rect::make(0, 0, 900, 2000));
    row->setBackgroundColor(Color::whiteColor());
    scroll->addSubview(row);
    // The row is the only subview even though both indicators are showing.
    EXPECT_EQ(scroll->subviews(), (std::vector<std::shared_ptr<View>> {row}));

    auto pixels = Renderer::render(*window, 1).pixels();
    int vertical = 0;
    for (int y = 0; y < 400; ++y)
        vertical += pixels.at(296, y).r < 200 ? 1 : 0;
    int horizontal = 0;
    for (int x = 0; x < 300; ++x)
        horizontal += pixels.at(x, 396).r < 200 ? 1 : 0;
    EXPECT_GT(vertical, 40);
    EXPECT_GT(horizontal, 40);
    // Drawn at 35 % black over the white row, and nowhere but along the edges.
    EXPECT_NEAR(pixels.at(296, 60).r, 166, 3);
    EXPECT_EQ(pixels.at(150, 200), (Rgba8 {255, 255, 255, 255}));

    release({120, 250}, 0.5);
    pixels = Renderer::render(*window, 1).pixels();
    for (int y = 0; y < 400; ++y)
        EXPECT_EQ(pixels.at(296, y), (Rgba8 {255, 255, 255, 255}));
}

TEST_F(ScrollViewFixture, AnInsetWidensTheRange)
{
    // Insets extend the range at both ends: the minimum becomes -50 and the maximum 2000 + 30 -
    // 400 = 1630; a wheel turn of -100 stops at -50.
    scroll->setContentInset({50, 0, 30, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), (Point {0, -50}));
    EXPECT_EQ(scroll->maximumContentOffset(), (Point {0, 1630}));
    scroll->scrollByWheel(0, -100);
    EXPECT_EQ(scroll->contentOffset(), (Point {0, -50}));
}

} // namespace

namespace {

// A horizontal pager of three 300 point pages holds a vertical list on its first page, with a
// passing cell at the list's top.
class NestedScrollTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create(Rect::make(0, 0, 768, 1024));
        pager = ScrollView::create(Rect::make(0, 0, 300, 400));
        pager->setContentSize({900, 400});
        pager->setPagingEnabled(true);
        list = ScrollView::create(Rect::make(0, 0, 300, 400));
        list->setContentSize({300, 2000});
        cell = std::make_shared<PassingChild>(Rect::make(0, 0, 300, 100));
        list->addSubview(cell);
        pager->addSubview(list);
        window->addSubview(pager);
    }

    // Two steps of 0.2 s and a 0.5 s pause before lifting, so neither scroll view flings; the
    // final two seconds let a page snap finish.
    void swipe(Point from, Point to)
    {
        dragFinger(*window, from, to, 2, 0.2);
        advance(0.5);
        window->sendTouch(to, TouchPhase::Ended);
        advance(2);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> pager;
    std::shared_ptr<ScrollView> list;
    std::shared_ptr<PassingChild> cell;
};

TEST_F(NestedScrollTest, EachDragMovesTheScrollViewOfItsAxis)
{
    // 200 points sideways is more than half a page, so the pager turns to 300; the list stays put
    // and the cell under the finger is cancelled.
    swipe({250, 50}, {50, 50});
    EXPECT_EQ(pager->contentOffset(), (Point {300, 0}));
    EXPECT_EQ(list->contentOffset(), (Point {0, 0}));
    EXPECT_NE(std::find(cell->log.begin(), cell->log.end(), "cancelled"), cell->log.end());

    pager->setContentOffset({0, 0});
    // 300 points upward scrolls the list by that much and leaves the pager alone.
    swipe({150, 350}, {150, 50});
    EXPECT_EQ(pager->contentOffset(), (Point {0, 0}));
    EXPECT_EQ(list->contentOffset(), (Point {0, 300}));
}

} // namespace

namespace {

// One drag and the offsets the pager and grid must settle at.
struct NestedCase {
    const char* name;
    Point from;
    Point to;
    Point pagerOffset;
    Point gridOffset;
};

// A vertical grid of buttons inside a horizontal pager: each takes drags along its own axis,
// whether the finger lands on a button or on the grid between them.
class NestedButtonScrollTest : public ManualClockTest, public testing::WithParamInterface<NestedCase> { };

TEST_P(NestedButtonScrollTest, EachAxisMovesItsScrollView)
{
    const auto& param = GetParam();
    auto window = Window::create(Rect::make(0, 0, 768, 1024));
    auto pager = ScrollView::create(Rect::make(0, 0, 300, 400));
    pager->setContentSize({900, 400});
    pager->setPagingEnabled(true);
    auto grid = ScrollView::create(Rect::make(0, 0, 300, 400));
    grid->setContentSize({300, 2000});
    int upInside = 0;
    // Buttons span x 10..210 and y row x 100 + 10 to row x 100 + 90, leaving 20 point gaps;
    // starting points at x 250 or y 95 miss every button.
    for (int row = 0; row < 20; ++row) {
        auto button = Button::create(Rect::make(10, row * 100 + 10, 200, 80));
        button->addTarget([&upInside](Control&) { ++upInside; }, ControlEvent::TouchUpInside);
        grid->addSubview(button);
    }
    pager->addSubview(grid);
    window->addSubview(pager);

    dragFinger(*window, param.from, param.to, 4, 0.1);
    // One of them has the touch; the other has let go of it.
    const bool pagerTakes = param.pagerOffset.x != 0;
    EXPECT_EQ(pager->isDragging(), pagerTakes);
    EXPECT_EQ(grid->isDragging(), !pagerTakes);
    EXPECT_FALSE((pagerTakes ? grid : pager)->isTracking());
    advance(0.5);
    window->sendTouch(param.to, TouchPhase::Ended);
    advance(2);
    EXPECT_EQ(pager->contentOffset(), param.pagerOffset);
    EXPECT_EQ(grid->contentOffset(), param.gridOffset);
    // Every case is a drag that a scroll view takes, so no button ever fires TouchUpInside.
    EXPECT_EQ(upInside, 0);
}

INSTANTIATE_TEST_SUITE_P(Swipes, NestedButtonScrollTest,
    testing::Values(NestedCase {"leftOnAButton", {250, 50}, {50, 50}, {300, 0}, {0, 0}},
        NestedCase {"upOnAButton", {150, 350}, {150, 50}, {0, 0}, {0, 300}},
        NestedCase {"leftBetweenButtons", {250, 95}, {50, 95}, {300, 0}, {0, 0}},
        NestedCase {"upBetweenButtons", {250, 350}, {250, 50}, {0, 0}, {0, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
