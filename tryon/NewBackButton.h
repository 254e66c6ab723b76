#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"

class BarButtonItem;
class NavigationController;

// The try-on screen's back button, made by the navigation controller it sits in: the picture
// "bt_back_up" behind a fixed space that pulls it to the bar's edge on system 7.0 and later. It
// keeps no state; the button refers to the navigation controller weakly, since the controller's
// own bar holds the button.
class NewBackButton {
public:
    NewBackButton() = delete;

    static constexpr Rect kButtonFrame {{0, 3}, {70, 40}};
    static constexpr const char* kPictureName = "bt_back_up";

    // -15 when the system version, read as a number, is 7.0 or more; 0 before.
    [[nodiscard]] static double fixedSpaceWidth();

    // [fixed space, back button item]; the button sends popview() to `navigation` on
    // touch-up-inside.
    [[nodiscard]] static std::vector<std::shared_ptr<BarButtonItem>> getNewBackButtons(
        const std::shared_ptr<NavigationController>& navigation);

    // Pops the top controller of the stack, animated.
    static void popview(NavigationController& navigation);
};
