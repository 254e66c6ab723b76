#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/CustomAlertView.h"
#include "platform/packages/ImageCache.h"
#include "platform/packages/ImageCropViewController.h"
#include "platform/packages/ImageDownloader.h"
#include "platform/packages/OperationQueue.h"
#include "platform/packages/ShareSheet.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "services/KQUtil.h"
#include "services/LogicManager.h"
#include "tests/platform/ui/UiTestClock.h"
#include "tests/support/TempDir.h"
#include "tools/shop_server/ShopServer.h"
#include "tryon/TryGlassViewController.h"

// The try-on screen for real: a key window holding the stack [home, try-on] as the home screen
// builds it, against the stand-in shop server with the sample shop, on the hand clock. The screen
// is made in SetUp and pushed by open(), so a test may prepare it first.
class TryOnScreenTest : public ManualClockTest {
protected:
    static constexpr const char* kSampleFolder = TINGXI_SOURCE_DIR "/tools/shop_server/sample";
    static constexpr const char* kFacesFolder = "/usr/share/doc/libdlib19.1/examples/faces";

    void SetUp() override
    {
        ManualClockTest::SetUp();
        Screen::mainScreen().setSystemVersion(systemVersion());
        UserDefaults::setStandardPath(m_dir / "defaults.sqlite");
        ImageCache::shared().setDiskDirectory(m_dir / "images");
        ImageCache::shared().clearMemory();
        ASSERT_GT(m_server.start(), 0) << m_server.error();
        Settings::shared().setOverride("shop_base_url", m_server.baseURL());
        Settings::shared().setOverride("shop_domain", "127.0.0.1:" + std::to_string(m_server.port()));
        LogicManager::getSingleton()->setNoNote(false);
        LogicManager::getSingleton()->setChos(0);

        window = Window::create();
        window->setBackgroundColor(Color::whiteColor());
        home = ViewController::create();
        navigation = NavigationController::create(home);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        screen = TryGlassViewController::create();
        screen->setHostArr(sampleTitles());
    }

    void TearDown() override
    {
        if (auto sheet = ActionSheet::visibleSheet())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        for (const auto& alert : alerts())
            alert->close();
        if (auto sheet = screen->shareSheet())
            sheet->cancel();
        if (screen->popover())
            screen->popover()->dismissPopoverAnimated(false);
        navigation->dismissViewController(false);
        // Timers and animations run out first, since some of them start requests; then every
        // request and download ends here, against the live server, before the loop is emptied.
        advance(10);
        const auto queue = LogicManager::getSingleton()->getStarsManager()->httpRequest()->queue();
        EXPECT_TRUE(waitFor([&] {
            return (!queue || queue->operationCount() == 0) && ImageDownloader::shared().pendingDownloadCount() == 0;
        })) << "requests or downloads left running";
        RunLoop::main().runPending();
        KQUtil::removeProgressHUB(nullptr);
        ManualClockTest::TearDown();
        m_server.stop();
        Settings::shared().clearOverrides();
        ImageCache::shared().clearMemory();
        ImageCache::shared().setDiskDirectory(ImageCache::defaultDiskDirectory());
        UserDefaults::setStandardPath({});
        LogicManager::getSingleton()->setNoNote(false);
        LogicManager::getSingleton()->setChos(0);
        Screen::mainScreen().setSystemVersion("7.0");
    }

    // The system version the screen is built under.
    virtual std::string systemVersion() const { return "7.0"; }

    static Json sampleTitles() { return Json::array({ "全框", "半框", "无框", "太阳镜" }); }

    // Pushes the screen without animation, as the home screen does.
    void open() { navigation->pushViewController(screen, false); }

    // A real photograph of a person.
    static Picture facePhoto(const std::string& name = "2008_001009.jpg")
    {
        auto picture = Picture::fromFile(std::string(kFacesFolder) + "/" + name);
        EXPECT_TRUE(picture) << "missing example photograph " << name;
        return picture ? *picture : Picture::fromPixels(PixelBuffer(8, 8));
    }

    static bool samePixels(const std::optional<Picture>& a, const std::optional<Picture>& b)
    {
        return a && b && a->size() == b->size() && a->pixels().rgba == b->pixels().rgba;
    }

    static bool waitFor(const std::function<bool()>& condition, double seconds = 10)
    {
        return RunLoop::main().runUntil(condition, seconds);
    }

    // Taps the middle of `view` with a real touch through the window.
    void tapOn(const View& view)
    {
        window->layoutIfNeeded();
        window->tap(view.convertPointToView(view.bounds().center(), nullptr));
    }

    // The titles of the menu that is up.
    static std::vector<std::string> menuTitles()
    {
        std::vector<std::string> titles;
        if (auto sheet = ActionSheet::visibleSheet())
            for (int i = 0; i < sheet->numberOfButtons(); ++i)
                titles.push_back(sheet->buttonTitleAtIndex(i));
        return titles;
    }

    // Taps the menu's button with this title.
    void chooseInMenu(const std::string& title)
    {
        auto sheet = ActionSheet::visibleSheet();
        ASSERT_TRUE(sheet);
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            if (sheet->buttonTitleAtIndex(i) == title) {
                tapOn(*sheet->buttonAtIndex(i));
                return;
            }
        FAIL() << "no menu button " << title;
    }

    // The crop editor presented over the stack, if any.
    [[nodiscard]] std::shared_ptr<ImageCropViewController> cropEditor() const
    {
        auto holder = std::dynamic_pointer_cast<NavigationController>(navigation->presentedViewController());
        return holder ? std::dynamic_pointer_cast<ImageCropViewController>(holder->topViewController()) : nullptr;
    }

    // The dialogs up in the window.
    [[nodiscard]] std::vector<std::shared_ptr<CustomAlertView>> alerts() const
    {
        std::vector<std::shared_ptr<CustomAlertView>> found;
        for (const auto& child : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<CustomAlertView>(child))
                found.push_back(alert);
        return found;
    }

    TempDir m_dir;
    ShopServer m_server { kSampleFolder };
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> home;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<TryGlassViewController> screen;
};
