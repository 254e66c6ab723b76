#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

class Timer;

// Runs the view animations: while View::animate() collects changes, each animated setter hands
// its old on-screen value here; a ~60 Hz timer of the main run loop then moves the views'
// presentation values from there to the model values, by the run loop's clock.
class ViewAnimator {
public:
    enum class Property { Alpha, Center, Bounds, Transform };

    // An on-screen value of one property (only the member of that property is read).
    struct Value {
        double alpha = 1;
        Point center;
        Rect bounds;
        AffineTransform transform;
    };

    static ViewAnimator& shared();

    void animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
        std::function<void(bool)> completion);

    // Called by a setter after the model value changed; `from` is what was on screen before.
    void propertyChanged(View& view, Property property, const Value& from);
    void removeAnimations(View& view);
    [[nodiscard]] bool isAnimating(const View& view) const;

    // Moves every animation to the clock's present; the timer calls it.
    void tick();

private:
    struct Group {
        std::function<void(bool)> completion;
        int running = 0;
        bool allFinished = true;
    };
    struct Transaction {
        double duration = 0;
        double delay = 0;
        AnimationCurve curve = AnimationCurve::EaseInOut;
        std::shared_ptr<Group> group;
    };
    struct Animation {
        std::weak_ptr<View> view;
        const View* key = nullptr;
        Property property = Property::Alpha;
        Value from;
        double start = 0;
        double duration = 0;
        AnimationCurve curve = AnimationCurve::EaseInOut;
        std::shared_ptr<Group> group;
    };

    ViewAnimator() = default;
    void finish(Animation& animation, bool finished);
    static void clearPresentation(View& view, Property property);
    static void apply(View& view, const Animation& animation, double progress);
    void ensureTimer();

    std::vector<Transaction> m_transactions;
    std::vector<Animation> m_animations;
    std::shared_ptr<Timer> m_timer;
};
