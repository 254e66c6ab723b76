#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/packages/SharingClient.h"
#include "platform/ui/ViewController.h"

class Button;

// What the share sheet shows in its popover: a grid of the targets, each under the name a user
// knows it by, in the order given, and a cancel row under them. It only reports taps; the sheet
// decides what they do.
class ShareSheetViewController : public ViewController {
public:
    static constexpr int kColumns = 4;
    static constexpr double kTileWidth = 88;
    static constexpr double kTileHeight = 56;
    static constexpr double kCancelRowHeight = 44;

    explicit ShareSheetViewController(std::vector<ShareTarget> targets);
    static std::shared_ptr<ShareSheetViewController> create(std::vector<ShareTarget> targets);

    [[nodiscard]] const std::vector<ShareTarget>& targets() const { return m_targets; }
    // The popover's size for these targets.
    [[nodiscard]] Size preferredContentSize() const;

    void setChooseHandler(std::function<void(ShareTarget)> handler) { m_choose = std::move(handler); }
    void setCancelHandler(std::function<void()> handler) { m_cancel = std::move(handler); }
    // Runs when the view has left the screen, however it left (a tap outside the popover too).
    void setDisappearHandler(std::function<void()> handler) { m_disappear = std::move(handler); }

    // The tiles in target order and the cancel row, once the view is loaded.
    [[nodiscard]] const std::vector<std::shared_ptr<Button>>& targetButtons() const { return m_targetButtons; }
    [[nodiscard]] std::shared_ptr<Button> cancelButton() const { return m_cancelButton; }

    void loadView() override;
    void viewDidDisappear(bool animated) override;

private:
    [[nodiscard]] int rowCount() const;

    std::vector<ShareTarget> m_targets;
    std::function<void(ShareTarget)> m_choose;
    std::function<void()> m_cancel;
    std::function<void()> m_disappear;
    std::vector<std::shared_ptr<Button>> m_targetButtons;
    std::shared_ptr<Button> m_cancelButton;
};
