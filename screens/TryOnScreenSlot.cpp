/*
 * One try-on screen is kept in a function-local static slot; call_once creates it on the first
 * fill, and current only reads the slot.
 */
#include "screens/TryOnScreenSlot.h"

#include <mutex>

#include "tryon/TryGlassViewController.h"

namespace {

struct Slot {
    std::once_flag once;
    std::shared_ptr<TryGlassViewController> screen;
};

Slot& slot()
{
    static Slot instance;
    return instance;
}

} // namespace

std::shared_ptr<TryGlassViewController> TryOnScreenSlot::fill()
{
    Slot& shared = slot();
    std::call_once(shared.once, [&shared] { shared.screen = TryGlassViewController::create(); });
    return shared.screen;
}

std::shared_ptr<TryGlassViewController> TryOnScreenSlot::current()
{
    return slot().screen;
}
