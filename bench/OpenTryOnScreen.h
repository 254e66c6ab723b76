/*
 * Builds the try-on screen on a white key window: a navigation controller rooted on a plain view
 * controller, with the try-on screen pushed over it without animation after its category names are
 * set. The returned struct holds all three so they stay alive together.
 */
#pragma once

#include <memory>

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
