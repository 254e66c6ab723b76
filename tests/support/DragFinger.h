#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"

// Puts a finger down on `from` and moves it to `to` in `steps` even steps, `stepSeconds` of the
// main run loop's clock apart. The finger stays down.
inline void dragFinger(Window& window, Point from, Point to, int steps, double stepSeconds)
{
    window.sendTouch(from, TouchPhase::Began);
    for (int i = 1; i <= steps; ++i) {
        RunLoop::main().advance(stepSeconds);
        const double t = double(i) / steps;
        window.sendTouch({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, TouchPhase::Moved);
    }
}
