#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/View.h"

class Button;
class Label;

// The product banner across the try-on screen's photo: a one-line message on the left, a rounded
// price button right of it and a small close button near the screen's right edge. It slides in
// from the left whenever it is put into a parent and slides out to the left (fading to 0.3) before
// it leaves one; the close button takes it away with that same slide-out. The owner sets the
// price button's title and action.
class TopWarningView : public View {
public:
    static constexpr double kSlideDuration = 0.25;
    static constexpr double kSlideOutAlpha = 0.3;
    static constexpr double kLabelX = 25;
    static constexpr double kLabelMaxHeight = 20;
    static constexpr double kLabelWidthShare = 0.9;
    static constexpr double kPriceGap = 10;
    static constexpr Size kPriceSize {120, 25};
    static constexpr double kCloseInsetFromScreenRight = 50;
    static constexpr double kCloseSide = 30;
    static constexpr Rect kCloseMarkFrame {{7, 7}, {16, 16}};

    explicit TopWarningView(Rect frame = {});
    static std::shared_ptr<TopWarningView> create(Rect frame = {});

    [[nodiscard]] const std::string& warningText() const { return m_warningText; }
    // Shows the message in the label and lays the banner out again.
    void setWarningText(std::string warningText);

    [[nodiscard]] const std::shared_ptr<Button>& iconIgv() const { return m_iconIgv; }
    void setIconIgv(std::shared_ptr<Button> button) { m_iconIgv = std::move(button); }
    [[nodiscard]] const std::shared_ptr<Button>& delet() const { return m_delet; }
    void setDelet(std::shared_ptr<Button> button) { m_delet = std::move(button); }
    [[nodiscard]] const std::shared_ptr<Label>& label() const { return m_label; }
    void setLabel(std::shared_ptr<Label> label) { m_label = std::move(label); }

    void layoutSubviews() override;
    // Slides out over kSlideDuration seconds, then leaves the parent.
    void removeFromSuperview() override;

protected:
    // Entering a parent: back to full opacity, one width further left, then over kSlideDuration
    // seconds to x = 0.
    void willMoveToSuperview(const std::shared_ptr<View>& newSuperview) override;

private:
    void buildChildren();

    std::string m_warningText;
    std::shared_ptr<Button> m_iconIgv;
    std::shared_ptr<Button> m_delet;
    std::shared_ptr<Label> m_label;
    // Counts arrivals in a parent, so that a slide-out overtaken by a new arrival does not take
    // the banner out of its new place.
    std::uint64_t m_arrivals = 0;
};
