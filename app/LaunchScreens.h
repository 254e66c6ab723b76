#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ViewController.h"

// The three screens the launch makes: the splash (handed the stack it presents and the transition
// style), the first-launch guide and the home screen. The delegate asks for them through this
// table, so tests can tell which one a launch chose without running the screens themselves.
struct LaunchScreens {
    std::function<std::shared_ptr<ViewController>(std::shared_ptr<ViewController> presented, ModalTransitionStyle style)> makeSplash;
    std::function<std::shared_ptr<ViewController>()> makeGuide;
    std::function<std::shared_ptr<ViewController>()> makeHome;

    // The application's own screens.
    [[nodiscard]] static LaunchScreens standard();
};
