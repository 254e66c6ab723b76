/*
 * Tests ProgressOverlay, a view that covers a window or view while work runs. showOn and hideOn
 * add and remove it, show and hide fade it over kFadeDuration on the main run loop, and
 * showWhileExecuting runs a task off the main thread and hides on the main thread. Time and
 * main-thread work move only when a test advances or runs RunLoop::main, so each fade is checked
 * at chosen moments.
 */
#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/support/WindowFixture.h"

namespace {

// Counts hides so tests can check the delegate is told once, only when the hide ends.
class RecordingDelegate : public ProgressOverlayDelegate {
public:
    void progressOverlayWasHidden(ProgressOverlay& overlay) override { ++hidden; }
    int hidden = 0;
};

class ProgressOverlayTest : public WindowFixture { };

TEST_F(ProgressOverlayTest, TakesEveryTouchWhileShown)
{
    int taps = 0;
    auto button = Button::create(Rect::make(100, 100, 200, 50));
    button->addTarget([&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
    window->addSubview(button);

    // The overlay is expected to match the window's bounds and swallow the tap, so the button
    // below neither fires nor highlights.
    auto overlay = ProgressOverlay::showOn(window, false);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame(), window->bounds());
    window->tap({200, 125});
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(button->isHighlighted());

    // hideOn reports true when it found an overlay; allOverlays being empty shows it was removed.
    EXPECT_TRUE(ProgressOverlay::hideOn(*window, false));
    EXPECT_TRUE(ProgressOverlay::allOverlays(*window).empty());
    window->tap({200, 125});
    EXPECT_EQ(taps, 1);
}

TEST_F(ProgressOverlayTest, DarkensTheWindowWithADarkPlateInTheMiddle)
{
    const PixelBuffer before = Renderer::renderWindow(*window, 1).pixels();
    EXPECT_EQ(before.at(10, 10), (Rgba8{255, 255, 255, 255}));

    auto overlay = ProgressOverlay::showOn(window, false);
    overlay->setLabelText("载入中");
    const PixelBuffer after = Renderer::renderWindow(*window, 1).pixels();
    const Rgba8 edge = after.at(10, 10);
    // The dimming darkens the edge only partway (red between 120 and 230), while 12 points inside
    // the plate's corner is far darker (below 80).
    EXPECT_LT(edge.r, 230);
    EXPECT_GT(edge.r, 120);
    const Rect plate = overlay->plateRect();
    const Rgba8 plateCorner = after.at(static_cast<int>(plate.minX()) + 12, static_cast<int>(plate.minY()) + 12);
    EXPECT_LT(plateCorner.r, 80);
}

TEST_F(ProgressOverlayTest, LabelFollowsItsTextAndThePlateKeepsItsMinimumSize)
{
    // create does not add the overlay; no label exists until a text is set, and std::nullopt
    // removes it again.
    auto overlay = ProgressOverlay::create(*window);
    EXPECT_FALSE(overlay->label());
    EXPECT_FALSE(overlay->labelText());

    overlay->setLabelText("人脸识别中");
    ASSERT_TRUE(overlay->label());
    EXPECT_EQ(overlay->label()->text(), "人脸识别中");
    overlay->setLabelFont(Font::named("Helvetica", 14));
    EXPECT_EQ(overlay->label()->font(), Font::named("Helvetica", 14));

    overlay->setMinSize({300, 200});
    // With a minimum of 300 by 200, the plate is exactly that size, centred in the window.
    EXPECT_EQ(overlay->plateRect().size, (Size{300, 200}));
    EXPECT_EQ(overlay->plateRect().center(), window->bounds().center());

    overlay->setLabelText(std::nullopt);
    EXPECT_FALSE(overlay->label());
}

TEST_F(ProgressOverlayTest, AnimatedHideFadesOutThenLeavesAndTellsTheDelegateOnce)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto overlay = ProgressOverlay::create(*window);
    window->addSubview(overlay);
    overlay->setDelegate(delegate);
    overlay->setRemoveFromSuperViewOnHide(true);

    // An animated show starts at alpha 0 and reaches 1 only once kFadeDuration has passed.
    overlay->show(true);
    EXPECT_DOUBLE_EQ(overlay->presentationAlpha(), 0);
    RunLoop::main().advance(ProgressOverlay::kFadeDuration + 0.1);
    EXPECT_DOUBLE_EQ(overlay->presentationAlpha(), 1);

    overlay->hide(true);
    RunLoop::main().advance(ProgressOverlay::kFadeDuration / 2);
    // Halfway through the fade-out it is still in the window and the delegate is silent; removal
    // and the single call come when the fade ends.
    EXPECT_EQ(overlay->superview(), window);
    EXPECT_EQ(delegate->hidden, 0);
    RunLoop::main().advance(ProgressOverlay::kFadeDuration);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_EQ(delegate->hidden, 1);
}

TEST_F(ProgressOverlayTest, ShowingAgainDuringTheFadeOutKeepsTheOverlay)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto overlay = ProgressOverlay::showOn(window, false);
    overlay->setDelegate(delegate);
    overlay->setRemoveFromSuperViewOnHide(true);

    overlay->hide(true);
    // Showing during the fade-out is expected to cancel both the pending removal and the delegate
    // call.
    overlay->show(false);
    RunLoop::main().advance(1);
    EXPECT_EQ(overlay->superview(), window);
    EXPECT_TRUE(overlay->isShowing());
    EXPECT_EQ(delegate->hidden, 0);
}

TEST_F(ProgressOverlayTest, ShowWhileExecutingRunsTheTaskInTheBackgroundAndHidesOnTheMainThread)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto overlay = ProgressOverlay::create(*window);
    window->addSubview(overlay);
    overlay->setDelegate(delegate);

    // The task blocks on this future so the test decides when it ends; ranOnMain starts true so a
    // task that never ran fails the check.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> ranOnMain{true};
    overlay->showWhileExecuting(
        [&ranOnMain, released] {
            ranOnMain = isMainThread();
            released.wait();
        },
        false);

    EXPECT_TRUE(overlay->isShowing());
    // Pending main-loop work does not hide the overlay while the task is still blocked.
    RunLoop::main().runPending();
    EXPECT_TRUE(overlay->isShowing());

    release.set_value();
    // The hide arrives through the main loop, so runUntil must keep running it until isShowing
    // turns false.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !overlay->isShowing(); }, 10));
    EXPECT_FALSE(ranOnMain);
    EXPECT_EQ(delegate->hidden, 1);
    // Not asked to leave: it stays, hidden, and lets touches through.
    EXPECT_EQ(overlay->superview(), window);
    EXPECT_TRUE(overlay->isHidden());
}

TEST_F(ProgressOverlayTest, ATaskThatThrowsStillHidesTheOverlay)
{
    auto overlay = ProgressOverlay::create(*window);
    window->addSubview(overlay);
    // The exception is expected not to reach the test, and the overlay still hides.
    overlay->showWhileExecuting([] { throw std::runtime_error("the store is gone"); }, false);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return !overlay->isShowing(); }, 10));
}

TEST_F(ProgressOverlayTest, AllOverlaysListsOnlyTheViewsOwnOverlays)
{
    auto other = View::create(Rect::make(0, 0, 100, 100));
    window->addSubview(other);
    auto first = ProgressOverlay::showOn(window, false);
    window->addSubview(View::create());
    auto second = ProgressOverlay::showOn(window, false);
    // The overlay on other fills other's bounds and is not among the window's own.
    auto elsewhere = ProgressOverlay::showOn(other, false);

    const auto overlays = ProgressOverlay::allOverlays(*window);
    ASSERT_EQ(overlays.size(), 2U);
    EXPECT_EQ(overlays[0], first);
    EXPECT_EQ(overlays[1], second);
    EXPECT_EQ(elsewhere->frame(), other->bounds());

    // hideOn takes the front-most one.
    ProgressOverlay::hideOn(*window, false);
    ASSERT_EQ(ProgressOverlay::allOverlays(*window).size(), 1U);
    EXPECT_EQ(ProgressOverlay::allOverlays(*window)[0], first);
    EXPECT_FALSE(ProgressOverlay::hideOn(*View::create(), false));
}

}
