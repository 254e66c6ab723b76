#pragma once

#include <memory>

#include "platform/ui/Control.h"

// An on/off switch of a fixed 51 x 31 points, whatever size it is given. A tap flips it and
// sends ValueChanged; its touch-up-inside handler already sees the new state.
class Switch : public Control {
public:
    static constexpr Size kSize {51, 31};

    explicit Switch(Rect frame = {});
    static std::shared_ptr<Switch> create(Rect frame = {});

    [[nodiscard]] bool isOn() const { return m_on; }
    void setOn(bool on);

    void touchesEnded(const TouchSet& touches) override;
    void layoutSubviews() override;
    [[nodiscard]] Size sizeThatFits(Size size) const override { return kSize; }
    void drawContent(Canvas& canvas) override;

private:
    bool m_on = false;
};
