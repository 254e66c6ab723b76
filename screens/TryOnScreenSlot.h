#pragma once

#include <memory>

class TryGlassViewController;

// The run's single try-on screen: empty at start, filled once by the first category reply that
// passes, never cleared or replaced, so the photo and placed frames survive between visits.
// Main thread only.
class TryOnScreenSlot {
public:
    TryOnScreenSlot() = delete;

    // The screen, made on the first call (once-only).
    static std::shared_ptr<TryGlassViewController> fill();
    // The screen once made; null before.
    static std::shared_ptr<TryGlassViewController> current();
};
