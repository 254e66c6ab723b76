#pragma once

#include <memory>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

class Timer;

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A spinning wheel of twelve spokes, turned one spoke at a time by a run-loop timer while it
// animates. Hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    static constexpr double kStepInterval = 1.0 / 12;

    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    ~ActivityIndicatorView() override;
    static std::shared_ptr<ActivityIndicatorView> create(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

    [[nodiscard]] ActivityIndicatorStyle style() const { return m_style; }
    // Sets the style's size (37 points for WhiteLarge, 20 for the others) and colour.
    void setStyle(ActivityIndicatorStyle style);
    [[nodiscard]] Color color() const { return m_color; }
    void setColor(Color color);
    [[nodiscard]] bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    [[nodiscard]] bool isAnimating() const { return m_timer != nullptr; }
    // The spoke drawn brightest now, 0 to 11.
    [[nodiscard]] int step() const { return m_step; }

    [[nodiscard]] Size sizeThatFits(Size size) const override;
    void drawContent(Canvas& canvas) override;

private:
    ActivityIndicatorStyle m_style;
    Color m_color;
    bool m_hidesWhenStopped = true;
    int m_step = 0;
    std::shared_ptr<Timer> m_timer;
};
