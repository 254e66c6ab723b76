#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include "UiTestClock.h"

namespace {

const char* phaseName(TouchPhase phase)
{
    switch (phase) {
    case TouchPhase::Began:
        return "began";
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        return "moved";
    case TouchPhase::Ended:
        return "ended";
    case TouchPhase::Cancelled:
        return "cancelled";
    }
    return "?";
}

// Notes in a shared log every phase delivered to it, every time it is shown a touch (and whether
// it takes it) and every time it lets go of one; otherwise behaves as its base, which for a plain
// view means passing touches on like a cell.
template <typename Base>
class Logged : public Base {
public:
    Logged(Rect frame, std::string name, std::vector<std::string>& log)
        : Base(frame), m_name(std::move(name)), m_log(log) { }

    void touchesBegan(const TouchSet& touches) override { note("began"); Base::touchesBegan(touches); }
    void touchesMoved(const TouchSet& touches) override { note("moved"); Base::touchesMoved(touches); }
    void touchesEnded(const TouchSet& touches) override { note("ended"); Base::touchesEnded(touches); }
    void touchesCancelled(const TouchSet& touches) override { note("cancelled"); Base::touchesCancelled(touches); }
    bool shouldInterceptTouch(const Touch& touch) override
    {
        const bool takes = Base::shouldInterceptTouch(touch);
        note(std::string(takes ? "takes " : "asked ") + phaseName(touch.phase()));
        return takes;
    }
    void touchInterceptionEnded(const Touch& touch) override
    {
        note("let go");
        Base::touchInterceptionEnded(touch);
    }

private:
    void note(const std::string& what) { m_log.push_back(m_name + " " + what); }

    std::string m_name;
    std::vector<std::string>& m_log;
};

// A container filling the window, holding a 300 x 400 vertical scroll view with a cell at y 200..300
// of its content, and a button inside the cell covering window x 50..250, y 220..280.
class TouchPathTest : public ManualClockTest {
public:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create(Rect::make(0, 0, 768, 1024));
        container = std::make_shared<Logged<View>>(Rect::make(0, 0, 768, 1024), "container", log);
        scroll = std::make_shared<Logged<ScrollView>>(Rect::make(0, 0, 300, 400), "scroll", log);
        scroll->setContentSize({300, 2000});
        cell = std::make_shared<Logged<View>>(Rect::make(0, 200, 300, 100), "cell", log);
        button = Button::create(Rect::make(50, 20, 200, 60));
        const std::pair<ControlEvent, const char*> events[] = {{ControlEvent::TouchDown, "button down"},
            {ControlEvent::TouchUpInside, "button upInside"}, {ControlEvent::TouchUpOutside, "button upOutside"},
            {ControlEvent::TouchCancel, "button cancel"}};
        for (const auto& [event, name] : events)
            button->addTarget([this, name = std::string(name)](Control&) { log.push_back(name); }, event);
        cell->addSubview(button);
        scroll->addSubview(cell);
        container->addSubview(scroll);
        window->addSubview(container);
    }

    std::vector<std::string> log;
    std::shared_ptr<Window> window;
    std::shared_ptr<Logged<View>> container;
    std::shared_ptr<Logged<ScrollView>> scroll;
    std::shared_ptr<Logged<View>> cell;
    std::shared_ptr<Button> button;
};

struct Step {
    Point at;
    TouchPhase phase;
    std::vector<std::string> expected;
};

struct Script {
    const char* name;
    // Changes to the scene before the first step.
    std::function<void(TouchPathTest&)> prepare;
    std::vector<Step> steps;
    double offsetAfter;
};

class TouchPathScriptTest : public TouchPathTest, public testing::WithParamInterface<Script> {
public:
    static void addTapRecognizerToCell(TouchPathTest& test)
    {
        test.cell->addGestureRecognizer(
            TapGestureRecognizer::create([&log = test.log](TapGestureRecognizer&) { log.push_back("tapped"); }));
    }
};

// Each step is one phase sent to the window half a second after the one before (slow enough that
// no release flings); each line is one call it caused, in order. No phase reaches any responder
// twice, whether it comes as a question or as a delivery.
TEST_P(TouchPathScriptTest, EachPhaseReachesEachResponderOnce)
{
    const auto& script = GetParam();
    if (script.prepare)
        script.prepare(*this);
    for (const auto& step : script.steps) {
        SCOPED_TRACE(testing::Message() << phaseName(step.phase) << " at " << step.at.x << ", " << step.at.y);
        log.clear();
        advance(0.5);
        window->sendTouch(step.at, step.phase);
        EXPECT_EQ(log, step.expected);
    }
    EXPECT_FALSE(window->isTouchDown());
    EXPECT_FALSE(scroll->isTracking());
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset().y, script.offsetAfter);
}

const std::vector<std::string> kBeganOnCell {
    "cell asked began", "scroll asked began", "container asked began", "cell began", "scroll began"};
const std::vector<std::string> kBeganOnButton {
    "cell asked began", "scroll asked began", "container asked began", "button down"};

INSTANTIATE_TEST_SUITE_P(Scripts, TouchPathScriptTest,
    testing::Values(
        Script {"tapOnTheCell", nullptr,
            {{{20, 250}, TouchPhase::Began, kBeganOnCell},
                {{20, 250}, TouchPhase::Ended,
                    {"cell asked ended", "scroll asked ended", "container asked ended", "cell ended", "scroll ended",
                        "cell let go", "scroll let go", "container let go"}}},
            0},
        // The cell passes its touches on, so the scroll view also hears them through the chain
        // until it takes the drag; the cell's cancellation then stops short of it.
        Script {"dragFromTheCell", nullptr,
            {{{20, 250}, TouchPhase::Began, kBeganOnCell},
                {{20, 245}, TouchPhase::Moved,
                    {"cell asked moved", "scroll asked moved", "container asked moved", "cell moved",
                        "scroll moved"}},
                {{20, 150}, TouchPhase::Moved,
                    {"cell asked moved", "scroll takes moved", "cell cancelled", "cell let go", "container let go",
                        "scroll moved"}},
                {{20, 100}, TouchPhase::Moved, {"scroll moved"}},
                {{20, 100}, TouchPhase::Ended, {"scroll ended"}}},
            150},
        Script {"tapOnTheButton", nullptr,
            {{{150, 250}, TouchPhase::Began, kBeganOnButton},
                {{150, 250}, TouchPhase::Ended,
                    {"cell asked ended", "scroll asked ended", "container asked ended", "button upInside",
                        "cell let go", "scroll let go", "container let go"}}},
            0},
        Script {"dragFromTheButton", nullptr,
            {{{150, 250}, TouchPhase::Began, kBeganOnButton},
                {{150, 150}, TouchPhase::Moved,
                    {"cell asked moved", "scroll takes moved", "button cancel", "cell let go", "container let go",
                        "scroll moved"}},
                {{150, 150}, TouchPhase::Ended, {"scroll ended"}}},
            100},
        // A recogniser is shown the touch before its view and takes a tap at its end; the views
        // that had the touch are cancelled instead of ended.
        Script {"tapOnACellWithATapRecognizer", &TouchPathScriptTest::addTapRecognizerToCell,
            {{{20, 250}, TouchPhase::Began, kBeganOnCell},
                {{20, 250}, TouchPhase::Ended,
                    {"cell cancelled", "scroll cancelled", "cell let go", "scroll let go", "container let go",
                        "tapped"}}},
            0},
        Script {"dragFromACellWithATapRecognizer", &TouchPathScriptTest::addTapRecognizerToCell,
            {{{20, 250}, TouchPhase::Began, kBeganOnCell},
                {{20, 150}, TouchPhase::Moved,
                    {"cell asked moved", "scroll takes moved", "cell cancelled", "cell let go", "container let go",
                        "scroll moved"}},
                {{20, 150}, TouchPhase::Ended, {"scroll ended"}}},
            100},
        // A new touch-down cancels the touch still down: its holder is cancelled, the others let go.
        Script {"secondTouchDownCancelsTheFirst", nullptr,
            {{{20, 250}, TouchPhase::Began, kBeganOnCell},
                {{20, 250}, TouchPhase::Began,
                    [] {
                        auto lines = std::vector<std::string> {"cell cancelled", "scroll cancelled", "cell let go",
                            "scroll let go", "container let go"};
                        lines.insert(lines.end(), kBeganOnCell.begin(), kBeganOnCell.end());
                        return lines;
                    }()},
                {{20, 250}, TouchPhase::Cancelled,
                    {"cell cancelled", "scroll cancelled", "cell let go", "scroll let go", "container let go"}}},
            0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchPathTest, ATapTakenByARecognizerLetsCaughtContentSettle)
{
    int taps = 0;
    cell->addGestureRecognizer(TapGestureRecognizer::create([&taps](TapGestureRecognizer&) { ++taps; }));
    // Pulled down past the top and let go: the content springs back.
    window->sendTouch({20, 50}, TouchPhase::Began);
    window->sendTouch({20, 250}, TouchPhase::Moved);
    window->sendTouch({20, 250}, TouchPhase::Ended);
    ASSERT_LT(scroll->contentOffset().y, 0);
    advance(ScrollView::kSnapDuration / 3);
    const double caught = scroll->contentOffset().y;
    ASSERT_LT(caught, 0);

    // A finger on the cell stops it; the recogniser takes the tap, and the content settles still.
    const Point onCell = cell->convertPointToView({20, 50}, nullptr);
    window->sendTouch(onCell, TouchPhase::Began);
    advance(0.1);
    EXPECT_EQ(scroll->contentOffset().y, caught);
    window->sendTouch(onCell, TouchPhase::Ended);
    EXPECT_EQ(taps, 1);
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

} // namespace
