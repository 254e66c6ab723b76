#pragma once

#include <cstdlib>
#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tryon/TryGlassViewController.h"

// A key window on a stack [home, try-on] with the try-on screen open.
struct OpenScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<TryGlassViewController> screen;
};

inline OpenScreen openScreen()
{
    OpenScreen open;
    open.window = Window::create();
    open.window->setBackgroundColor(Color::whiteColor());
    open.navigation = NavigationController::create(ViewController::create());
    open.window->setRootViewController(open.navigation);
    open.window->makeKeyAndVisible();
    open.screen = TryGlassViewController::create();
    open.screen->setHostArr(Json::array({ "全框", "半框", "无框", "太阳镜" }));
    open.navigation->pushViewController(open.screen, false);
    return open;
}

// The process set up for screens headless: offscreen drawing, the main loop on this thread with a
// hand clock, and no shop, so the grids' requests end at once on a closed loopback port.
inline void prepareScreenBenchmarks()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LANG", "C.UTF-8", 0);
    RunLoop::main().adoptCurrentThread();
    RunLoop::main().setClock(std::make_shared<ManualClock>());
    Settings::shared().setOverride("shop_base_url", "http://127.0.0.1:9");
    Settings::shared().setOverride("shop_domain", "127.0.0.1:9");
}
