/*
 * Tests ShellWidget, the Qt widget that shows the key Window. The tests check its size in points,
 * and how mouse presses, moves and wheel events sent to it become touches and scrolling in the
 * view tree. They also check that work posted from other threads and timers runs from Qt's loop,
 * and that the widget draws the window's frames. A separate pair of tests covers DesktopShell's
 * screenshot writing and its argument parsing. The fixture resets the main RunLoop and makes a
 * fresh key window before each test, then drops the widget and resets the loop afterwards. Events
 * go in through QApplication::sendEvent, which delivers them synchronously, so each expectation
 * can follow its event directly.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Picture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "shell/DesktopShell.h"
#include "shell/ShellWidget.h"
#include "tests/support/TempDir.h"

namespace {

// Records each touch callback's phase name and the first touch's location in this view's own
// coordinates.
class RecordingView : public View {
public:
    explicit RecordingView(Rect frame) : View(frame) { }
    void touchesBegan(const TouchSet& touches) override { record("began", touches); }
    void touchesMoved(const TouchSet& touches) override { record("moved", touches); }
    void touchesEnded(const TouchSet& touches) override { record("ended", touches); }
    void touchesCancelled(const TouchSet& touches) override { record("cancelled", touches); }

    std::vector<std::string> phases;
    std::vector<Point> locations;

private:
    void record(const char* phase, const TouchSet& touches)
    {
        phases.emplace_back(phase);
        // locationInView(this) converts to this view's coordinates, so window point (150,250) in a
        // view framed at (100,200) is recorded as (50,50).
        locations.push_back(touches.front()->locationInView(this));
    }
};

class ShellWidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Resetting before the window is made clears timers and tasks left by earlier tests.
        RunLoop::main().reset();
        window = Window::create();
        window->setBackgroundColor(Color::whiteColor());
        window->makeKeyAndVisible();
        widget = std::make_unique<ShellWidget>();
        widget->show();
    }
    void TearDown() override
    {
        // The widget is destroyed before the loop is reset.
        widget.reset();
        RunLoop::main().reset();
    }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons held)
    {
        // Press and release name the left button, while a move names none. `held` is the set of
        // buttons still down after the event, so a release passes NoButton.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget.get(), &event);
    }

    // Turns Qt's loop until `condition` holds or two seconds pass.
    static bool spinUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }

    std::shared_ptr<Window> window;
    std::unique_ptr<ShellWidget> widget;
};

TEST_F(ShellWidgetTest, IsTheTabletsSizeInPoints)
{
    EXPECT_EQ(widget->width(), 768);
    EXPECT_EQ(widget->height(), 1024);
}

TEST_F(ShellWidgetTest, LeftButtonBecomesOneFingerFromPressToRelease)
{
    auto target = std::make_shared<RecordingView>(Rect::make(100, 200, 300, 300));
    window->addSubview(target);

    mouse(QEvent::MouseButtonPress, {150, 250}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {170, 260}, Qt::LeftButton);
    // This point lies outside the target's 300x300 frame, yet the move still goes to the view that
    // got the press, and it is recorded as (500,700).
    mouse(QEvent::MouseMove, {600, 900}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {600, 900}, Qt::NoButton);
    // Moving without a button held is no touch.
    mouse(QEvent::MouseMove, {160, 260}, Qt::NoButton);

    // The final move without a button adds no fifth phase.
    EXPECT_EQ(target->phases, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
    ASSERT_EQ(target->locations.size(), 4U);
    EXPECT_EQ(target->locations[0], (Point{50, 50}));
    EXPECT_EQ(target->locations[1], (Point{70, 60}));
    EXPECT_EQ(target->locations[3], (Point{500, 700}));
    // After the release the window no longer reports a touch in progress.
    EXPECT_FALSE(window->isTouchDown());
}

TEST_F(ShellWidgetTest, AClickTapsAButton)
{
    int taps = 0;
    auto button = Button::create(Rect::make(300, 400, 100, 50));
    // A press and a release at the same point inside the button make one TouchUpInside.
    button->addTarget([&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
    window->addSubview(button);

    mouse(QEvent::MouseButtonPress, {350, 425}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {350, 425}, Qt::NoButton);
    EXPECT_EQ(taps, 1);
}

// What a handler throws stops at the run loop, never inside Qt's event dispatch, and the window
// is left ready for the next click.
TEST_F(ShellWidgetTest, AButtonActionThatThrowsLeavesTheWindowWorking)
{
    int taps = 0;
    auto button = Button::create(Rect::make(300, 400, 100, 50));
    button->addTarget(
        [&](Control&) {
            // Only the first tap throws. The count of two below shows that the second click still
            // reached the button.
            if (++taps == 1)
                throw std::runtime_error("no such glasses");
        },
        ControlEvent::TouchUpInside);
    window->addSubview(button);

    for (int click = 0; click < 2; ++click) {
        mouse(QEvent::MouseButtonPress, {350, 425}, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {350, 425}, Qt::NoButton);
    }
    EXPECT_EQ(taps, 2);
    // The touch state is cleared even for the click whose action threw.
    EXPECT_FALSE(window->isTouchDown());
}

TEST_F(ShellWidgetTest, WheelScrollsTheScrollViewUnderThePointer)
{
    auto scroll = ScrollView::create(Rect::make(0, 0, 768, 500));
    scroll->setContentSize({768, 2000});
    auto child = std::make_shared<RecordingView>(Rect::make(0, 0, 768, 100));
    scroll->addSubview(child);
    window->addSubview(scroll);

    const QPointF at(100, 50);
    // An angle delta of -240 is two notches of 120 downward, and (100,50) lies inside the scroll
    // view. The content offset therefore grows by 2 * kPointsPerWheelNotch.
    QWheelEvent away(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget.get(), &away);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 2 * ShellWidget::kPointsPerWheelNotch}));
    // The wheel scrolls without turning into touches on the view underneath.
    EXPECT_TRUE(child->phases.empty());

    // Outside any scroll view the wheel does nothing.
    const QPointF below(100, 700);
    QWheelEvent elsewhere(below, widget->mapToGlobal(below), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget.get(), &elsewhere);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 2 * ShellWidget::kPointsPerWheelNotch}));
    // A point below the scroll view's 500-point height has no scroll target, which is why the
    // second wheel event changed nothing.
    EXPECT_FALSE(ShellWidget::scrollTargetAt(*window, {100, 700}));
}

TEST_F(ShellWidgetTest, TasksFromOtherThreadsAndTimersRunFromQtsLoop)
{
    bool posted = false;
    bool fired = false;
    // The posting thread has ended by the time the task must run, so the task has to be picked up
    // when Qt's loop is turned.
    std::thread([&posted] { Dispatch::toMain([&posted] { posted = true; }); }).join();
    EXPECT_TRUE(spinUntil([&] { return posted; }));

    Timer::scheduled(0.02, false, [&fired](Timer&) { fired = true; });
    widget->pump();
    EXPECT_TRUE(spinUntil([&] { return fired; }));
}

TEST_F(ShellWidgetTest, DrawsTheKeyWindow)
{
    auto red = View::create(Rect::make(0, 0, 384, 1024));
    red->setBackgroundColor(Color::rgb(1, 0, 0));
    window->addSubview(red);

    // renderFrame draws the window before grab reads the widget. Pixels are sampled at point
    // positions times the devicePixelRatio, so at ratio 2 the point (100,500) is pixel (200,1000).
    // The left 384 points are red and the rest white.
    widget->renderFrame();
    const QImage image = widget->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const double ratio = image.devicePixelRatio();
    EXPECT_EQ(image.pixelColor(static_cast<int>(100 * ratio), static_cast<int>(500 * ratio)), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(static_cast<int>(600 * ratio), static_cast<int>(500 * ratio)), QColor(255, 255, 255));
}

// Shown before anything is drawn, the window is white like the application's window, never dark;
// the work that waits for the first frame starts once that frame is on screen, and only once.
TEST_F(ShellWidgetTest, IsWhiteUntilItsFirstFrameAfterWhichTheFirstFrameWorkRuns)
{
    int firstFrameRuns = 0;
    widget->setFirstFrameHandler([&] { ++firstFrameRuns; });
    // This grab comes before any renderFrame call.
    const QImage before = widget->grab().toImage();
    const double ratio = before.devicePixelRatio();
    EXPECT_EQ(before.pixelColor(static_cast<int>(400 * ratio), static_cast<int>(500 * ratio)), QColor(255, 255, 255));

    // The window's first frame comes from its frame timer.
    EXPECT_TRUE(spinUntil([&] { return firstFrameRuns == 1; }));
    auto red = View::create(Rect::make(0, 0, 768, 1024));
    red->setBackgroundColor(Color::rgb(1, 0, 0));
    window->addSubview(red);
    // A later frame drawn by hand does not run the first-frame handler again.
    widget->renderFrame();
    widget->repaint();
    // Processing events delivers the repaint before the count and the pixel are checked.
    QApplication::processEvents();
    EXPECT_EQ(firstFrameRuns, 1);
    EXPECT_EQ(widget->grab().toImage().pixelColor(static_cast<int>(400 * ratio), static_cast<int>(500 * ratio)), QColor(255, 0, 0));
}

TEST_F(ShellWidgetTest, LaterFramesReplaceEarlierOnes)
{
    // The frame's pixels are reused from one frame to the next.
    auto patch = View::create(Rect::make(0, 0, 384, 1024));
    patch->setBackgroundColor(Color::rgb(1, 0, 0));
    window->addSubview(patch);
    widget->renderFrame();
    const QImage first = widget->grab().toImage();

    patch->setBackgroundColor(Color::rgb(0, 0, 1));
    // Same view with a new colour; the second frame must overwrite the reused pixels, not keep the
    // first frame's.
    widget->renderFrame();
    const QImage second = widget->grab().toImage();

    const double ratio = second.devicePixelRatio();
    const int x = static_cast<int>(100 * ratio);
    const int y = static_cast<int>(500 * ratio);
    EXPECT_EQ(first.pixelColor(x, y), QColor(255, 0, 0));
    EXPECT_EQ(second.pixelColor(x, y), QColor(0, 0, 255));
}

// The screenshot waits for the start-up's timers, then draws at the screen's scale.
TEST(DesktopShellTest, TheScreenshotShowsTheSettledWindowAtTheScreensScale)
{
    // This test has no fixture, so it resets the loop itself at the start and again at the end.
    RunLoop::main().reset();
    auto window = Window::create();
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    // Like the splash: something that changes the window a moment after the launch.
    auto late = Timer::scheduled(0.2, false, [window](Timer&) {
        auto mark = View::create(Rect::make(100, 500, 50, 50));
        mark->setBackgroundColor(Color::rgb(1, 0, 0));
        window->addSubview(mark);
    });

    TempDir shots;
    const std::string path = (shots / "shot.png").string();
    // writeScreenshot returns true once the file is written.
    ASSERT_TRUE(DesktopShell::writeScreenshot(path));
    const auto picture = Picture::fromFile(path);
    ASSERT_TRUE(picture);
    // 1536x2048 is the 768x1024-point window at scale 2.
    EXPECT_EQ(picture->pixelWidth(), 1536);
    EXPECT_EQ(picture->pixelHeight(), 2048);
    const PixelBuffer pixels = picture->pixels();
    // Pixel (250,1050) is point (125,525), inside the mark; pixel (100,1050) is point (50,525),
    // left of it, and white.
    EXPECT_EQ(pixels.at(2 * 125, 2 * 525), (Rgba8 { 255, 0, 0, 255 }));
    EXPECT_EQ(pixels.at(2 * 50, 2 * 525), (Rgba8 { 255, 255, 255, 255 }));
    RunLoop::main().reset();
}

TEST(DesktopShellTest, ReadsTheScreenshotOption)
{
    // These are writable arrays because argv needs non-const char pointers.
    char program[] = "tingxi";
    char option[] = "--screenshot";
    char path[] = "/tmp/x.png";
    char* with[] = {program, option, path, nullptr};
    EXPECT_EQ(DesktopShell::parseArguments(3, with).screenshotPath, "/tmp/x.png");
    char* without[] = {program, option, nullptr};
    // The option without a following path yields no screenshot path.
    EXPECT_FALSE(DesktopShell::parseArguments(2, without).screenshotPath);
}

}
