/*
 * Base fixture for screen tests. It gives each test a white window on the hand-driven clock and a
 * defaults store in the test's own temporary directory. Teardown clears alerts and the progress
 * HUD, then resets the shared settings, defaults path and system version, so a test's changes do
 * not leak into the next one. Helpers tap views by their centres, run the main loop until a
 * condition holds, read toasts and overlays, and count pixels of a rendered window.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/packages/Toast.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "services/KQUtil.h"
#include "tests/platform/ui/UiTestClock.h"
#include "tests/support/TempDir.h"

// A white key window on the hand clock, with the standard defaults store in a file of the test's
// own; the test gives the window its root.
class ScreensTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        UserDefaults::setStandardPath(defaultsFile());
        window = Window::create();
        window->setBackgroundColor(Color::whiteColor());
    }

    void TearDown() override
    {
        // Loops because dismissing one alert may show another that was queued behind it.
        while (auto alert = AlertView::visibleAlert())
            alert->dismissWithClickedButtonIndex(0, false);
        KQUtil::removeProgressHUB(nullptr);
        ManualClockTest::TearDown();
        window.reset();
        UserDefaults::setStandardPath({});
        Settings::shared().clearOverrides();
        // Puts the version back to 7.0, undoing a test that changed it.
        Screen::mainScreen().setSystemVersion("7.0");
    }

    [[nodiscard]] std::filesystem::path defaultsFile() const { return m_dir.path() / "defaults.sqlite"; }

    void tapOn(const View& view)
    {
        window->layoutIfNeeded();
        // Lays out first so the frame is current, then taps the view's bounds centre converted to
        // window coordinates.
        window->tap(view.convertPointToView(view.bounds().center(), nullptr));
    }

    static bool waitFor(const std::function<bool()>& condition, double seconds = 10)
    {
        // Runs the main loop until the condition holds or the time runs out, and returns whether
        // the condition was met. The default is 10 seconds.
        return RunLoop::main().runUntil(condition, seconds);
    }

    [[nodiscard]] static std::vector<std::string> toastTexts(const View& view)
    {
        // Only direct children that are toasts are read, in subview order.
        std::vector<std::string> texts;
        for (const auto& child : view.subviews())
            if (auto toast = std::dynamic_pointer_cast<Toast>(child))
                texts.push_back(toast->text());
        return texts;
    }

    [[nodiscard]] std::size_t overlayCount() const { return ProgressOverlay::allOverlays(*window).size(); }

    [[nodiscard]] Picture renderWindow() const
    {
        window->layoutIfNeeded();
        // Renders at scale 1, so one point is one pixel for pixelsNear.
        return Renderer::renderWindow(*window, 1);
    }

    // How many pixels of `rect` (points at scale 1) are close to `colour`.
    static int pixelsNear(const Picture& picture, const Rect& rect, Rgba8 colour, int tolerance = 40)
    {
        // Coordinates are cut to integers and the range is half-open; for example, x from 10.5
        // over width 2 reads x = 10 and 11. Each channel may differ by up to the tolerance,
        // inclusive, and alpha is ignored.
        const PixelBuffer pixels = picture.pixels();
        int count = 0;
        for (int y = static_cast<int>(rect.origin.y); y < static_cast<int>(rect.origin.y + rect.size.height); ++y)
            for (int x = static_cast<int>(rect.origin.x); x < static_cast<int>(rect.origin.x + rect.size.width); ++x) {
                const Rgba8 p = pixels.at(x, y);
                if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance
                    && std::abs(p.b - colour.b) <= tolerance)
                    ++count;
            }
        return count;
    }

    TempDir m_dir;
    std::shared_ptr<Window> window;
};
