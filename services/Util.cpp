/*
 * Holds shared helpers: a lazily made user record, lookups of localized text and fonts, and a
 * progress overlay that runs a task.
 */
#include "services/Util.h"

#include "platform/foundation/Bundle.h"
#include "platform/packages/ProgressOverlay.h"

std::shared_ptr<UserEntity> Util::getCurrentUserInfo()
{
    // A function-local static, so every caller on any thread gets the same record.
    static const std::shared_ptr<UserEntity> user = UserEntity::create();
    return user;
}

std::string Util::getLocalized(const std::string& key)
{
    return Bundle::main().localizedString(key, "");
}

Font Util::getFont(int32_t size)
{
    return Font::named("Helvetica", static_cast<double>(size));
}

std::shared_ptr<ProgressOverlay> Util::getExecuteHUD(const std::shared_ptr<View>& view,
    std::weak_ptr<ProgressOverlayDelegate> HUD, const std::string& Title, std::function<void()> Sel)
{
    // With no view there is no overlay, and `Sel` never runs.
    if (!view)
        return nullptr;
    // The overlay is added to the view and fully set up before it is shown. showWhileExecuting
    // comes last, so the label and size are in place when it appears.
    auto overlay = ProgressOverlay::create(*view);
    view->addSubview(overlay);
    overlay->setDelegate(std::move(HUD));
    overlay->setLabelText(getLocalized(Title));
    overlay->setLabelFont(getFont(14));
    overlay->setMinSize(Size{100, 100});
    overlay->showWhileExecuting(std::move(Sel), true);
    return overlay;
}
