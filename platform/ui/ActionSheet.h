#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

class ActionSheet;
class Button;

// Hears which button closed an action sheet.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) { }
};

// A menu of buttons in a box, shown over the key window: in the middle of a view, or beside a
// rectangle of a view like a popover. A tap on a button, or outside the box (which counts as the
// cancel button), tells the delegate the index and closes the sheet. The destructive button's
// title is red, the cancel button's bold.
class ActionSheet : public View {
public:
    static constexpr double kBoxWidth = 272;
    static constexpr double kRowHeight = 44;

    ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate);
    static std::shared_ptr<ActionSheet> create(std::optional<std::string> title = std::nullopt,
        std::weak_ptr<ActionSheetDelegate> delegate = {});

    [[nodiscard]] const std::optional<std::string>& title() const { return m_title; }
    [[nodiscard]] std::shared_ptr<ActionSheetDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { m_delegate = std::move(delegate); }

    // Returns the new button's index.
    int addButtonWithTitle(std::string title);
    [[nodiscard]] int numberOfButtons() const { return static_cast<int>(m_buttonTitles.size()); }
    [[nodiscard]] std::string buttonTitleAtIndex(int index) const;
    // -1: none.
    [[nodiscard]] int cancelButtonIndex() const { return m_cancelButtonIndex; }
    void setCancelButtonIndex(int index) { m_cancelButtonIndex = index; }
    [[nodiscard]] int destructiveButtonIndex() const { return m_destructiveButtonIndex; }
    void setDestructiveButtonIndex(int index) { m_destructiveButtonIndex = index; }

    // In the middle of `view`.
    void showInView(const std::shared_ptr<View>& view);
    // Beside `rect` (in `view`'s coordinates): below it when there is room, else above it.
    void showFromRect(const Rect& rect, const std::shared_ptr<View>& view, bool animated);
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
    [[nodiscard]] bool isVisible() const { return m_visible; }

    // The box and the button of `index` while the sheet is up.
    [[nodiscard]] std::shared_ptr<View> box() const { return m_box; }
    [[nodiscard]] std::shared_ptr<Button> buttonAtIndex(int index) const;
    // The sheet that is up, if any.
    [[nodiscard]] static std::shared_ptr<ActionSheet> visibleSheet();

    void touchesBegan(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;

private:
    // `anchor` in window coordinates; centred on it when `beside` is false.
    void present(const std::shared_ptr<View>& view, const Rect& anchor, bool beside);
    void pressed(int index);

    std::optional<std::string> m_title;
    std::weak_ptr<ActionSheetDelegate> m_delegate;
    std::vector<std::string> m_buttonTitles;
    int m_cancelButtonIndex = -1;
    int m_destructiveButtonIndex = -1;
    bool m_visible = false;
    bool m_touchOutside = false;
    std::shared_ptr<View> m_box;
    std::vector<std::shared_ptr<Button>> m_buttons;
};
