#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

class AlertView;
class Button;
class Label;

// Hears which button closed an alert.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView& alertView, int buttonIndex) { }
};

// The system alert: a title, a message and buttons in a box in the middle of the key window,
// over a dimmed screen that takes every touch. A button press tells the delegate its index and
// closes the alert. Showing never waits: alerts shown while another is up queue behind it and
// come up one after another, in the order shown. The cancel button, when there is one, is
// index 0; the other buttons follow in order.
class AlertView : public View {
public:
    static constexpr double kBoxWidth = 270;
    static constexpr double kButtonHeight = 44;

    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
        std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles);
    static std::shared_ptr<AlertView> create(std::string title, std::string message,
        std::weak_ptr<AlertViewDelegate> delegate = {}, std::optional<std::string> cancelButtonTitle = std::nullopt,
        std::vector<std::string> otherButtonTitles = {});

    [[nodiscard]] const std::string& title() const { return m_title; }
    [[nodiscard]] const std::string& message() const { return m_message; }
    [[nodiscard]] std::shared_ptr<AlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Returns the new button's index.
    int addButtonWithTitle(std::string title);
    [[nodiscard]] int numberOfButtons() const { return static_cast<int>(m_buttonTitles.size()); }
    [[nodiscard]] std::string buttonTitleAtIndex(int index) const;
    // -1 without a cancel button.
    [[nodiscard]] int cancelButtonIndex() const { return m_cancelButtonIndex; }

    // Puts the alert up in the key window, or queues it behind the one that is up.
    void show();
    // Closes the alert (or takes it out of the queue) as if the button had been pressed, without
    // telling the delegate.
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
    [[nodiscard]] bool isVisible() const { return m_visible; }

    // The button of `index` while the alert is up (null otherwise).
    [[nodiscard]] std::shared_ptr<Button> buttonAtIndex(int index) const;
    // The alert that is up, and how many are waiting behind it.
    [[nodiscard]] static std::shared_ptr<AlertView> visibleAlert();
    [[nodiscard]] static std::size_t pendingCount();

    void layoutSubviews() override;

private:
    static void settleQueue();
    void present();
    void buildBox();
    void pressed(int index);
    void close();

    std::string m_title;
    std::string m_message;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    int m_cancelButtonIndex = -1;
    bool m_visible = false;
    bool m_queued = false;

    std::shared_ptr<View> m_box;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_messageLabel;
    std::vector<std::shared_ptr<Button>> m_buttons;
};
