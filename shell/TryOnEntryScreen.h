#pragma once

#include <memory>

#include "platform/foundation/Json.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/ui/ViewController.h"

class TryGlassViewController;

// The desktop's way into the try-on screen until the home screen takes its place: the root of the
// navigation stack, showing the application's name and a button. On its first appearance, and at
// each tap of the button, it fetches the category titles from the shop server and pushes the one
// try-on screen with them, as the home screen will; a failed fetch shows a toast and pushes nothing.
class TryOnEntryScreen : public ViewController, public ProgressOverlayDelegate {
public:
    static constexpr const char* kTitle = "汀溪眼镜";
    static constexpr const char* kEnterTitle = "进入";
    static constexpr const char* kConnectionFailed = "连网失败";
    static constexpr const char* kReplyRefused = "webfail";

    static std::shared_ptr<TryOnEntryScreen> create();

    // The try-on screen, made on the first good category reply and kept for the run.
    [[nodiscard]] const std::shared_ptr<TryGlassViewController>& tryOnScreen() const { return m_tryOnScreen; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Fetches the category titles and pushes the try-on screen with them.
    void enterTryOn();

private:
    void takeCategories(const Json& reply);

    std::shared_ptr<TryGlassViewController> m_tryOnScreen;
    bool m_enteredOnce = false;
};
