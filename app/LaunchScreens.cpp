/*
 * Builds the launch table from the application's screens: each entry calls the matching screen's
 * create, and the splash entry passes on the presented stack and the transition style.
 */
#include "app/LaunchScreens.h"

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
