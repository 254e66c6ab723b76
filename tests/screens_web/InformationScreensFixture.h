#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/packages/Toast.h"
#include "platform/packages/WebView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "services/KQUtil.h"
#include "tests/platform/ui/UiTestClock.h"
#include "tools/shop_server/ShopServer.h"

// The shop's sample site served on loopback, and the key window with the home screen's stack as
// the about panel and the information pages find it: [home], its bar hidden.
class InformationScreensTest : public ManualClockTest {
protected:
    // A page load takes about half a second; the engine's first start a few.
    static constexpr double kLoadWait = 30;

    static void SetUpTestSuite() { ASSERT_TRUE(WebView::runtimeAvailable()); }

    void SetUp() override
    {
        ManualClockTest::SetUp();
        Screen::mainScreen().setSystemVersion("7.0");
        ASSERT_GT(m_server.start(), 0) << m_server.error();
        Settings::shared().setOverride("shop_base_url", m_server.baseURL());

        window = Window::create();
        home = ViewController::create();
        navigation = NavigationController::create(home);
        navigation->setNavigationBarHidden(true, false);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        KQUtil::removeProgressHUB(nullptr);
        ManualClockTest::TearDown();
        m_server.stop();
        Settings::shared().clearOverrides();
        Screen::mainScreen().setSystemVersion("7.0");
    }

    static bool waitFor(const std::function<bool()>& condition, double seconds = kLoadWait)
    {
        return RunLoop::main().runUntil(condition, seconds);
    }

    // Taps the middle of `view` through the window, as a finger would.
    void tapOn(const View& view)
    {
        window->layoutIfNeeded();
        window->tap(view.convertPointToView(view.bounds().center(), nullptr));
    }

    [[nodiscard]] std::vector<std::shared_ptr<ProgressOverlay>> windowOverlays() const
    {
        return ProgressOverlay::allOverlays(*window);
    }

    static std::vector<std::shared_ptr<Toast>> toastsIn(const View& view)
    {
        std::vector<std::shared_ptr<Toast>> found;
        for (const auto& child : view.subviews())
            if (auto toast = std::dynamic_pointer_cast<Toast>(child))
                found.push_back(toast);
        return found;
    }

    // The back button of a screen's layout: its one button.
    static std::shared_ptr<Button> backButtonOf(const View& view)
    {
        for (const auto& child : view.subviews())
            if (auto button = std::dynamic_pointer_cast<Button>(child))
                return button;
        return nullptr;
    }

    // Waits until the engine has painted what `painted` looks for in the web view's picture.
    static bool waitForPaint(WebView& web, const std::function<bool(const PixelBuffer&)>& painted)
    {
        return waitFor([&] {
            web.refreshSnapshot();
            return painted(Renderer::render(web, 1).pixels());
        });
    }

    ShopServer m_server { std::filesystem::path(TINGXI_SOURCE_DIR) / "tools/shop_server/sample" };
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> home;
    std::shared_ptr<NavigationController> navigation;
};
