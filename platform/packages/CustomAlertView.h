#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

class Button;

// A dialog built around a content view of the caller's, with a row of buttons under it. Shown
// over the key window, centred, with everything behind it dimmed and out of reach; the window
// holds it until close().
class CustomAlertView : public View {
public:
    using ButtonHandler = std::function<void(CustomAlertView& alert, int buttonIndex)>;

    static constexpr double kButtonHeight = 50;
    static constexpr double kCornerRadius = 7;
    static constexpr double kFadeDuration = 0.2;

    CustomAlertView();
    static std::shared_ptr<CustomAlertView> create();

    // The caller's view, shown at the top of the dialog at its own size.
    [[nodiscard]] std::shared_ptr<View> containerView() const { return m_containerView; }
    void setContainerView(std::shared_ptr<View> view);
    // One button per title, left to right; a button's index is its title's place in the list.
    [[nodiscard]] const std::vector<std::string>& buttonTitles() const { return m_buttonTitles; }
    void setButtonTitles(std::vector<std::string> titles);
    // Called with the pressed button's index; the alert stays up until the handler closes it.
    void setOnButtonTouchUpInside(ButtonHandler handler) { m_onButtonTouchUpInside = std::move(handler); }
    // Kept for the caller; the desktop has no motion sensor to tilt the dialog with.
    [[nodiscard]] bool useMotionEffects() const { return m_useMotionEffects; }
    void setUseMotionEffects(bool use) { m_useMotionEffects = use; }

    // Builds the dialog and puts it in front of everything in the key window, fading it in.
    void show();
    // Fades the alert out and takes it out of the window; no touch reaches it from now on.
    void close();

    // The dialog's plate (content view and buttons) and its buttons, once shown.
    [[nodiscard]] std::shared_ptr<View> dialogView() const { return m_dialogView; }
    [[nodiscard]] const std::vector<std::shared_ptr<Button>>& buttons() const { return m_buttons; }

    // Touches that miss the dialog end at the dimmed backdrop.
    void touchesBegan(const TouchSet& touches) override { }
    void touchesMoved(const TouchSet& touches) override { }
    void touchesEnded(const TouchSet& touches) override { }
    void touchesCancelled(const TouchSet& touches) override { }

private:
    void buildDialog();
    void buttonPressed(int index);

    std::shared_ptr<View> m_containerView;
    std::vector<std::string> m_buttonTitles;
    ButtonHandler m_onButtonTouchUpInside;
    bool m_useMotionEffects = false;
    std::shared_ptr<View> m_dialogView;
    std::vector<std::shared_ptr<Button>> m_buttons;
};
