/*
 * Checks how a window turns touches into calls. It covers which view a point hits, how touch
 * phases travel up the responder chain and stay with the view that began them, how touch locations
 * map between views, when a Control fires its events, how tap counts grow, and when a tap gesture
 * recognizer fires. RecordingView and RecordingController append "name phase" strings to a shared
 * log, so a test can compare the exact order of deliveries. Window::sendTouch feeds one phase at a
 * time, and tap delivers a whole press and release.
 */
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Control.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Records what reaches it; passes touches on unless told to keep them.
class RecordingView : public View {
public:
    // handles decides whether the view keeps its touches or hands them to View's default, which
    // passes them up the chain, as the responder chain test shows.
    RecordingView(Rect frame, std::string name, std::vector<std::string>& log, bool handles)
        : View(frame), m_name(std::move(name)), m_log(log), m_handles(handles) { }

    void touchesBegan(const TouchSet& touches) override { record("began", touches); if (!m_handles) View::touchesBegan(touches); }
    void touchesMoved(const TouchSet& touches) override { record("moved", touches); if (!m_handles) View::touchesMoved(touches); }
    void touchesEnded(const TouchSet& touches) override { record("ended", touches); if (!m_handles) View::touchesEnded(touches); }
    void touchesCancelled(const TouchSet& touches) override { record("cancelled", touches); if (!m_handles) View::touchesCancelled(touches); }

    // Where the first touch was at the last recorded phase, in this view's own coordinates.
    Point lastLocation;

private:
    void record(const char* phase, const TouchSet& touches)
    {
        m_log.push_back(m_name + " " + phase);
        // Only the first touch of the set is read; the tests send one touch at a time.
        lastLocation = touches.front()->locationInView(this);
    }
    std::string m_name;
    // A reference, so the log must outlive the view.
    std::vector<std::string>& m_log;
    bool m_handles;
};

class RecordingController : public ViewController {
public:
    explicit RecordingController(std::vector<std::string>& log) : m_log(log) { }
    // Logs without passing the touch on, so the chain ends here.
    void touchesBegan(const TouchSet& touches) override { m_log.push_back("controller began"); }

private:
    std::vector<std::string>& m_log;
};

// Recorders keep their touches by default; pass false to let touches travel up the chain.
std::shared_ptr<RecordingView> recorder(Rect frame, std::string name, std::vector<std::string>& log, bool handles = true)
{
    return std::make_shared<RecordingView>(frame, std::move(name), log, handles);
}

TEST(HitTestTest, FrontMostVisibleInteractiveViewWins)
{
    std::vector<std::string> log;
    auto root = View::create(Rect::make(0, 0, 400, 400));
    auto back = recorder(Rect::make(0, 0, 200, 200), "back", log);
    auto front = recorder(Rect::make(100, 100, 200, 200), "front", log);
    root->addSubview(back);
    root->addSubview(front);

    // front is added after back, so it lies above back where they overlap; a point only root
    // covers goes to root, and a point outside root hits nothing.
    EXPECT_EQ(root->hitTest({150, 150}), front);
    EXPECT_EQ(root->hitTest({50, 50}), back);
    EXPECT_EQ(root->hitTest({350, 350}), root);
    EXPECT_EQ(root->hitTest({450, 50}), nullptr);

    struct Case {
        const char* name;
        void (*hide)(View&);
    };
    // Each way of hiding a view laid over front must make hit testing look past it to front.
    const Case cases[] = {
        {"hidden", [](View& v) { v.setHidden(true); }},
        {"transparent", [](View& v) { v.setAlpha(0.009); }},
        {"not interactive", [](View& v) { v.setUserInteractionEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Same frame as front and added later, so it would win if it counted.
        auto skipped = recorder(Rect::make(100, 100, 200, 200), "skipped", log);
        root->addSubview(skipped);
        c.hide(*skipped);
        EXPECT_EQ(root->hitTest({150, 150}), front);
        // Removed again so the next case starts from the same tree.
        skipped->removeFromSuperview();
    }
    // Nearly transparent still counts.
    front->setAlpha(0.02);
    // 0.02 is still hit while 0.009 was skipped, so the cutoff lies between them.
    EXPECT_EQ(root->hitTest({150, 150}), front);
}

TEST(HitTestTest, SubviewsOutsideTheirParentAreMissedAndTurnedViewsAreHitWhereTheyAre)
{
    auto root = View::create(Rect::make(0, 0, 400, 400));
    auto parent = View::create(Rect::make(0, 0, 100, 100));
    auto outside = View::create(Rect::make(150, 0, 50, 50));
    parent->addSubview(outside);
    root->addSubview(parent);
    // outside spans x 150..200, beyond parent's 100-point width; hit testing does not reach it
    // through parent, so the point falls to root.
    EXPECT_EQ(root->hitTest({160, 10}), root);

    // A 200 x 20 bar turned upright about its centre (300, 200): it now covers x 290..310, y 100..300.
    auto bar = View::create(Rect::make(200, 190, 200, 20));
    bar->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    root->addSubview(bar);
    // (300, 120) lies in the turned bar; (220, 200) lies in its unturned frame but not where the
    // bar now is.
    EXPECT_EQ(root->hitTest({300, 120}), bar);
    EXPECT_EQ(root->hitTest({220, 200}), root);
}

TEST(TouchDeliveryTest, TouchesGoUpTheResponderChainThroughTheControllerUntilHandled)
{
    std::vector<std::string> log;
    auto window = Window::create();
    auto controller = std::make_shared<RecordingController>(log);
    // Both views pass touches on, so a touch on inner climbs to container and then to the
    // controller whose view is container.
    auto container = recorder(Rect::make(0, 0, 768, 1024), "container", log, false);
    controller->setView(container);
    auto inner = recorder(Rect::make(100, 100, 100, 100), "inner", log, false);
    container->addSubview(inner);
    window->setRootViewController(controller);
    window->makeKeyAndVisible();

    window->sendTouch({150, 150}, TouchPhase::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"inner began", "container began", "controller began"}));
}

TEST(TouchDeliveryTest, TheViewThatGotTheTouchKeepsItToTheEnd)
{
    std::vector<std::string> log;
    auto window = Window::create();
    auto first = recorder(Rect::make(0, 0, 100, 100), "first", log);
    auto second = recorder(Rect::make(200, 0, 100, 100), "second", log);
    window->addSubview(first);
    window->addSubview(second);

    window->sendTouch({50, 50}, TouchPhase::Began);
    // The move and the end land over second, yet go to first, which got the began.
    window->sendTouch({250, 40}, TouchPhase::Moved);
    // first sits at the window origin, so its coordinates equal the window's.
    EXPECT_EQ(first->lastLocation, (Point{250, 40}));
    window->sendTouch({260, 30}, TouchPhase::Ended);
    EXPECT_EQ(log, (std::vector<std::string>{"first began", "first moved", "first ended"}));
    EXPECT_FALSE(window->isTouchDown());

    // Moves without a touch down go nowhere; a second touch-down cancels a stuck one.
    window->sendTouch({250, 40}, TouchPhase::Moved);
    window->sendTouch({250, 40}, TouchPhase::Began);
    // This began comes while second still has a touch down, so second is cancelled before first
    // gets the new touch.
    window->sendTouch({50, 50}, TouchPhase::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"first began", "first moved", "first ended", "second began",
                       "second cancelled", "first began"}));
}

TEST(TouchDeliveryTest, LocationAndPreviousLocationAreInTheAskedView)
{
    auto window = Window::create();
    // The child at (50, 50) inside a parent at (100, 100) sits at (150, 150) in the window.
    auto parent = View::create(Rect::make(100, 100, 300, 300));
    TouchSet seen;
    class Keeper : public View {
    public:
        explicit Keeper(TouchSet& seen) : View(Rect::make(50, 50, 100, 100)), m_seen(seen) { }
        void touchesBegan(const TouchSet& t) override { m_seen = t; }
        void touchesMoved(const TouchSet& t) override { m_seen = t; }

    private:
        TouchSet& m_seen;
    };
    auto child = std::make_shared<Keeper>(seen);
    parent->addSubview(child);
    window->addSubview(parent);

    window->sendTouch({160, 170}, TouchPhase::Began);
    ASSERT_EQ(seen.size(), 1u);
    // The same Touch object is updated on later phases, so the checks after the move read it
    // through this pointer.
    auto touch = seen.front();
    EXPECT_EQ(touch->view(), child);
    EXPECT_EQ(touch->phase(), TouchPhase::Began);
    // In the child 160 - 150 = 10 and 170 - 150 = 20; in the parent 160 - 100 = 60 and 170 - 100 =
    // 70; null gives window coordinates.
    EXPECT_EQ(touch->locationInView(child), (Point{10, 20}));
    EXPECT_EQ(touch->locationInView(parent), (Point{60, 70}));
    EXPECT_EQ(touch->locationInView(nullptr), (Point{160, 170}));
    window->sendTouch({170, 190}, TouchPhase::Moved);
    EXPECT_EQ(touch->phase(), TouchPhase::Moved);
    EXPECT_EQ(touch->locationInView(child), (Point{20, 40}));
    // The previous location is the began point, in the child's coordinates.
    EXPECT_EQ(touch->previousLocationInView(child), (Point{10, 20}));
}

class ControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        window = Window::create();
        // Covers x 100..200 and y 100..150 in the window.
        control = Control::create(Rect::make(100, 100, 100, 50));
        window->addSubview(control);
        // One handler per event, each appending its event, so events shows the order in which they
        // fired.
        for (auto event : {ControlEvent::TouchDown, ControlEvent::TouchUpInside, ControlEvent::TouchUpOutside,
                 ControlEvent::TouchCancel})
            control->addTarget([this, event](Control&) { events.push_back(event); }, event);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Control> control;
    std::vector<ControlEvent> events;
};

TEST_F(ControlTest, TouchUpInsideOnlyWhenReleasedInsideWithSlack)
{
    struct Case {
        Point release;
        ControlEvent expected;
    };
    // Each touch goes down at the control's centre and is released elsewhere: 60 points beyond an
    // edge still counts as inside, 100 or more does not.
    const Case cases[] = {
        {{150, 125}, ControlEvent::TouchUpInside},
        {{260, 125}, ControlEvent::TouchUpInside}, // 60 outside: within the slack
        {{150, 40}, ControlEvent::TouchUpInside},
        {{300, 125}, ControlEvent::TouchUpOutside}, // 100 outside
        {{150, 300}, ControlEvent::TouchUpOutside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.release.x << ", " << c.release.y);
        events.clear();
        window->sendTouch({150, 125}, TouchPhase::Began);
        EXPECT_TRUE(control->isHighlighted());
        window->sendTouch(c.release, TouchPhase::Moved);
        // While moving, the highlight follows the same inside-or-outside rule as the release.
        EXPECT_EQ(control->isHighlighted(), c.expected == ControlEvent::TouchUpInside);
        window->sendTouch(c.release, TouchPhase::Ended);
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_EQ(events, (std::vector<ControlEvent>{ControlEvent::TouchDown, c.expected}));
    }
}

TEST_F(ControlTest, CancelledTouchSendsNoTouchUp)
{
    window->sendTouch({150, 125}, TouchPhase::Began);
    window->sendTouch({150, 125}, TouchPhase::Cancelled);
    EXPECT_EQ(events, (std::vector<ControlEvent>{ControlEvent::TouchDown, ControlEvent::TouchCancel}));
    EXPECT_FALSE(control->isHighlighted());
}

TEST_F(ControlTest, OneHandlerPerEventAndDisabledControlsPassTouchesOn)
{
    int second = 0;
    // A second TouchUpInside handler replaces the fixture's one, which then logs nothing on
    // release.
    control->addTarget([&](Control&) { ++second; }, ControlEvent::TouchUpInside);
    window->tap({150, 125});
    EXPECT_EQ(second, 1);
    EXPECT_EQ(events, (std::vector<ControlEvent>{ControlEvent::TouchDown}));

    std::vector<std::string> log;
    auto backdrop = recorder(Rect::make(0, 0, 768, 1024), "backdrop", log);
    // The backdrop goes behind everything at index 0 and becomes the control's new parent, so a
    // touch the control passes on reaches it.
    window->insertSubview(backdrop, 0);
    control->removeFromSuperview();
    backdrop->addSubview(control);
    // Disabled, the control neither fires its handler nor keeps the touch; both phases reach the
    // backdrop.
    control->setEnabled(false);
    window->tap({150, 125});
    EXPECT_EQ(second, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"backdrop began", "backdrop ended"}));
}

TEST_F(ControlTest, HandlerMayRemoveAndDropTheControlWhileItRuns)
{
    // Besides the fixture, the window holds the control until the handler removes it.
    std::weak_ptr<Control> weak = control;
    bool ran = false;
    control->addTarget(
        [this, &ran](Control& sender) {
            sender.removeFromSuperview();
            // With the control out of the tree and the fixture's pointer dropped, weak expiring
            // after the tap shows nothing else keeps the control alive.
            control.reset();
            // Replacing the running handler must not destroy it under our feet.
            sender.addTarget([](Control&) { }, ControlEvent::TouchUpInside);
            ran = true;
            // The control has already stopped tracking when its TouchUpInside handler runs.
            EXPECT_FALSE(sender.isTracking());
        },
        ControlEvent::TouchUpInside);
    window->tap({150, 125});
    EXPECT_TRUE(ran);
    EXPECT_TRUE(weak.expired());
}

TEST(TapCountTest, QuickTapsInOnePlaceCount)
{
    auto window = Window::create();
    TouchSet last;
    class Keeper : public View {
    public:
        explicit Keeper(TouchSet& last) : View(Rect::make(0, 0, 768, 1024)), m_last(last) { }
        void touchesBegan(const TouchSet& t) override { m_last = t; }

    private:
        TouchSet& m_last;
    };
    window->addSubview(std::make_shared<Keeper>(last));
    // The taps follow each other with no time passing: one two points away counts as a second tap,
    // one far away starts again at one.
    window->tap({10, 10});
    EXPECT_EQ(last.front()->tapCount(), 1);
    window->tap({12, 11});
    EXPECT_EQ(last.front()->tapCount(), 2);
    window->tap({300, 300});
    EXPECT_EQ(last.front()->tapCount(), 1);
}

} // namespace

namespace {

TEST(TapGestureTest, TapsOnATileRunItsRecogniserAndDragsOrControlsDoNot)
{
    auto window = Window::create();
    // The picture is at (10, 10) in the tile; the control is at (100, 100) in the tile, that is
    // (200, 200)..(250, 250) in the window.
    auto tile = View::create(Rect::make(100, 100, 200, 200));
    tile->setTag(3);
    auto picture = View::create(Rect::make(10, 10, 50, 50));
    tile->addSubview(picture);
    auto control = Control::create(Rect::make(100, 100, 50, 50));
    tile->addSubview(control);
    window->addSubview(tile);
    int taps = 0;
    Point where;
    auto recognizer = TapGestureRecognizer::create([&](TapGestureRecognizer& r) {
        ++taps;
        EXPECT_EQ(r.view()->tag(), 3);
        where = r.locationInView(r.view().get());
    });
    tile->addGestureRecognizer(recognizer);
    EXPECT_EQ(recognizer->view(), tile);

    window->tap({120, 130}); // on the picture inside the tile
    EXPECT_EQ(taps, 1);
    // (120, 130) minus the tile's origin (100, 100) gives (20, 30): the recogniser reports the
    // point on its own view, though the touch hit the picture.
    EXPECT_EQ(where, (Point{20, 30}));

    window->sendTouch({150, 150}, TouchPhase::Began);
    // A 40-point move makes this a drag, not a tap.
    window->sendTouch({190, 150}, TouchPhase::Moved);
    window->sendTouch({190, 150}, TouchPhase::Ended);
    EXPECT_EQ(taps, 1);

    int pressed = 0;
    control->addTarget([&](Control&) { ++pressed; }, ControlEvent::TouchUpInside);
    // The point is inside the control, which takes the tap, so the recogniser does not fire.
    window->tap({220, 220});
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(taps, 1);

    // Removing detaches the recogniser, so later taps on the tile no longer reach it.
    tile->removeGestureRecognizer(recognizer);
    EXPECT_EQ(recognizer->view(), nullptr);
    window->tap({120, 130});
    EXPECT_EQ(taps, 1);
}

} // namespace
