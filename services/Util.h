#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "services/UserEntity.h"

class ProgressOverlay;
class ProgressOverlayDelegate;
class View;

// Class helpers: the current user record, the font and the localized text.
class Util {
public:
    Util() = delete;

    // The one current user record, made on the first call (any thread).
    static std::shared_ptr<UserEntity> getCurrentUserInfo();

    // Helvetica at `size` points.
    static Font getFont(int32_t size);

    // The bundle's translation of `key`; a key without one reads as itself.
    static std::string getLocalized(const std::string& key);

    // Adds a new overlay to `view` with `HUD` as its delegate, the localized `Title` as its label
    // (Helvetica 14) and a plate of at least 100 x 100, and shows it while `Sel` runs on a thread
    // of its own; the overlay hides on the main thread when `Sel` returns.
    static std::shared_ptr<ProgressOverlay> getExecuteHUD(const std::shared_ptr<View>& view,
        std::weak_ptr<ProgressOverlayDelegate> HUD, const std::string& Title, std::function<void()> Sel);
};
