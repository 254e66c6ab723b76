#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

class BarButtonItem;
class Button;
class ViewController;

// The back button that the star list, the photo wall and the product page put on the left of the
// navigation bar: a picture button behind a fixed space that pulls it to the bar's edge on
// system 7.0 and later.
class BackButtonBuilder {
public:
    BackButtonBuilder() = delete;

    static constexpr double kButtonX = 0;
    static constexpr double kButtonY = 3;
    static constexpr double kButtonWidth = 70;
    static constexpr double kButtonHeight = 40;

    [[nodiscard]] static Rect buttonFrame() { return Rect::make(kButtonX, kButtonY, kButtonWidth, kButtonHeight); }
    // -15 when the system version, read as a number, is 7.0 or more; 0 before.
    [[nodiscard]] static double fixedSpaceWidth();

    // Makes the button ("backbt", highlighted "backbt_down") and sets the screen's left items to
    // [fixed space, back item]. Touch-up-inside runs `popview`; the screens pass a callback that
    // refers to themselves weakly, since their navigation item holds the button.
    static std::shared_ptr<Button> install(ViewController& screen, std::function<void()> popview);

    // What every one of those screens' popview does: pops the top of its stack, animated.
    static void pop(const ViewController& screen);
};
