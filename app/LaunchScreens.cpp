#include "app/LaunchScreens.h"

#if __has_include("screens/StartViewController.h")
#include "screens/MainViewController.h"
#include "screens/StartGuideViewController.h"
#include "screens/StartViewController.h"

LaunchScreens LaunchScreens::standard()
{
    return LaunchScreens {
        [](std::shared_ptr<ViewController> presented, ModalTransitionStyle style) -> std::shared_ptr<ViewController> {
            return StartViewController::create(std::move(presented), style);
        },
        []() -> std::shared_ptr<ViewController> { return StartGuideViewController::create(); },
        []() -> std::shared_ptr<ViewController> { return MainViewController::create(); },
    };
}
#else
// Until the landing screens exist: the stack itself is the window's root, over empty screens.
LaunchScreens LaunchScreens::standard()
{
    return LaunchScreens {
        [](std::shared_ptr<ViewController> presented, ModalTransitionStyle) { return presented; },
        [] { return ViewController::create(); },
        [] { return ViewController::create(); },
    };
}
#endif
