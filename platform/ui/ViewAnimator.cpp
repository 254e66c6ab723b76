/*
 * Animates view properties by keeping a stack of open animate() transactions. While the changes
 * run, each reported property change becomes an Animation that records the old on-screen value, a
 * start time shifted by the delay, and a Group shared by that transaction's animations, which
 * counts how many still run. A repeating timer calls tick(), which writes interpolated values into
 * the view's presentation fields, damages the drawn areas and drops ended animations. When a
 * group's count reaches zero, its completion is posted to the main run loop, telling whether every
 * member ran to its end.
 */
#include "platform/ui/ViewAnimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

namespace {

// Repeat interval of the tick timer, in seconds (about 16.7 ms).
constexpr double kFrameInterval = 1.0 / 60.0;
// Timers that fall due a hair before the end still finish the animation.
constexpr double kEndSlack = 1e-6;

// Maps linear progress t in [0, 1] to eased progress, keeping 0 at 0 and 1 at 1; at t = 0.5,
// EaseIn gives 0.25, EaseOut 0.75 and EaseInOut 0.5.
double eased(AnimationCurve curve, double t)
{
    switch (curve) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return t * t;
    case AnimationCurve::EaseOut:
        return t * (2 - t);
    case AnimationCurve::EaseInOut:
        return t * t * (3 - 2 * t);
    }
    return t;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Interpolates rotation, scale and translation separately so that a turn stays a turn.
AffineTransform lerp(const AffineTransform& from, const AffineTransform& to, double t)
{
    // Scale x is the length of the first column, the angle is that column's direction, and scale y
    // is the determinant over scale x, so a mirrored matrix gets a negative sy; when sx is zero,
    // the second column's length is used instead.
    auto decompose = [](const AffineTransform& m, double& angle, double& sx, double& sy) {
        sx = std::hypot(m.a, m.b);
        angle = std::atan2(m.b, m.a);
        sy = sx != 0 ? (m.a * m.d - m.b * m.c) / sx : std::hypot(m.c, m.d);
    };
    double a0, sx0, sy0, a1, sx1, sy1;
    decompose(from, a0, sx0, sy0);
    decompose(to, a1, sx1, sy1);
    // Wraps the angle difference into [-pi, pi] so the turn takes the short way: from 170° to
    // -170° the raw delta is -340°, which becomes +20°.
    double delta = a1 - a0;
    while (delta > std::numbers::pi)
        delta -= 2 * std::numbers::pi;
    while (delta < -std::numbers::pi)
        delta += 2 * std::numbers::pi;
    const double angle = a0 + delta * t;
    const double sx = lerp(sx0, sx1, t);
    const double sy = lerp(sy0, sy1, t);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Rebuilds a rotation-and-scale matrix from the interpolated parts, holding no shear;
    // translation is interpolated directly.
    return AffineTransform{c * sx, s * sx, -s * sy, c * sy, lerp(from.tx, to.tx, t), lerp(from.ty, to.ty, t)};
}

} // namespace

ViewAnimator& ViewAnimator::shared()
{
    // Built on the first call; the timer callback reaches the same instance through here.
    static ViewAnimator animator;
    return animator;
}

void ViewAnimator::animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
    std::function<void(bool)> completion)
{
    assertMainThread("ViewAnimator::animate");
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    // Only a call with a duration or a delay opens a transaction, so changes in a call with
    // neither are not animated unless an outer animate() call is still open.
    if (duration > 0 || delay > 0)
        m_transactions.push_back(Transaction{duration, delay, curve, group});
    // Counts as one running animation until the changes are in, so nothing completes early.
    group->running = 1;
    // Each animated setter run here calls propertyChanged(), which adds an Animation to this group
    // and raises its count.
    if (changes)
        changes();
    if (duration > 0 || delay > 0)
        m_transactions.pop_back();
    --group->running;
    // Zero means no animation of this group is still running, for example because the changes
    // animated nothing.
    if (group->running == 0 && group->completion) {
        // Nothing to animate: the completion still comes, later, like any other.
        auto done = std::move(group->completion);
        const bool finished = group->allFinished;
        // With a delay, the completion waits for it and always reports true; otherwise it is
        // posted, so it never runs inside animate().
        if (delay > 0) {
            Timer::scheduled(delay, false, [done](Timer&) { done(true); });
        } else {
            RunLoop::main().post([done, finished] { done(finished); });
        }
    }
}

void ViewAnimator::propertyChanged(View& view, Property property, const Value& from)
{
    assertMainThread("ViewAnimator::propertyChanged");
    // Whatever ran on this property stops here. A second change inside the same animate() call
    // only moves the target.
    Value start = from;
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
        [&](const Animation& a) { return a.key == &view && a.property == property; });
    if (it != m_animations.end()) {
        Animation old = std::move(*it);
        m_animations.erase(it);
        // When the change comes from the same transaction, the old animation leaves its group
        // without counting as unfinished, and the new one keeps the old start value: alpha set to
        // 0 and then to 0.5 in one call animates from the original value straight to 0.5.
        if (!m_transactions.empty() && old.group == m_transactions.back().group) {
            start = old.from;
            --old.group->running;
        } else {
            // An animation from another transaction is cut short, so its group's completion
            // receives false.
            finish(old, false);
        }
    }
    if (m_transactions.empty()) {
        clearPresentation(view, property);
        return;
    }
    const Transaction& transaction = m_transactions.back();
    Animation animation;
    animation.view = view.weak_from_this();
    animation.key = &view;
    animation.property = property;
    animation.from = start;
    // The start time is shifted by the delay; until that time, tick() holds progress at 0.
    animation.start = RunLoop::main().now() + transaction.delay;
    animation.duration = transaction.duration;
    animation.curve = transaction.curve;
    animation.group = transaction.group;
    ++animation.group->running;
    // Shows the from value at once, before the first tick, so the view does not jump to the model
    // value first.
    apply(view, animation, 0);
    m_animations.push_back(std::move(animation));
    ensureTimer();
}

void ViewAnimator::removeAnimations(View& view)
{
    // The animations are collected first and finished after the erase, so finish() never runs
    // while m_animations is being modified.
    std::vector<Animation> removed;
    std::erase_if(m_animations, [&](Animation& a) {
        if (a.key != &view)
            return false;
        removed.push_back(std::move(a));
        return true;
    });
    for (auto& animation : removed) {
        // The area is damaged before and after clearing, because the drawn area moves from the
        // animated value to the model value.
        view.damageDrawnArea();
        clearPresentation(view, animation.property);
        view.damageDrawnArea();
        finish(animation, false);
    }
}

bool ViewAnimator::isAnimating(const View& view) const
{
    return std::any_of(m_animations.begin(), m_animations.end(), [&](const Animation& a) { return a.key == &view; });
}

void ViewAnimator::tick()
{
    const double now = RunLoop::main().now();
    std::vector<Animation> done;
    std::erase_if(m_animations, [&](Animation& animation) {
        auto view = animation.view.lock();
        if (!view) {
            done.push_back(std::move(animation));
            return true;
        }
        const double elapsed = now - animation.start;
        // Drawn again where the view showed and where it shows next.
        view->damageDrawnArea();
        // With a duration of 0.3, a tick at an elapsed time of 0.2999995 still ends the animation,
        // because of kEndSlack.
        if (elapsed + kEndSlack >= animation.duration) {
            clearPresentation(*view, animation.property);
            view->damageDrawnArea();
            done.push_back(std::move(animation));
            return true;
        }
        // A negative elapsed time (still in the delay) gives progress 0 without dividing; an
        // elapsed time of 0.15 out of 0.3 gives 0.5.
        apply(*view, animation, elapsed <= 0 ? 0 : elapsed / animation.duration);
        view->damageDrawnArea();
        return false;
    });
    View::markDisplayChanged();
    for (auto& animation : done)
        finish(animation, true);
    // Stops the timer once nothing is left; ensureTimer() makes a new one on the next animated
    // change.
    if (m_animations.empty() && m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void ViewAnimator::finish(Animation& animation, bool finished)
{
    auto group = animation.group;
    if (!group)
        return;
    // One unfinished member makes the whole group report false.
    if (!finished)
        group->allFinished = false;
    // The completion is moved out so it can fire only once, and it is posted so it never runs
    // inside tick() or propertyChanged().
    if (--group->running == 0 && group->completion) {
        auto done = std::move(group->completion);
        const bool all = group->allFinished;
        RunLoop::main().post([done, all] { done(all); });
    }
}

void ViewAnimator::clearPresentation(View& view, Property property)
{
    switch (property) {
    case Property::Alpha:
        view.m_presentation.alpha.reset();
        break;
    case Property::Center:
        view.m_presentation.center.reset();
        break;
    case Property::Bounds:
        view.m_presentation.bounds.reset();
        break;
    case Property::Transform:
        view.m_presentation.transform.reset();
        break;
    }
}

void ViewAnimator::apply(View& view, const Animation& animation, double progress)
{
    // Interpolates toward the view's current model value rather than a stored target, so a target
    // that changes later is followed.
    const double t = eased(animation.curve, std::clamp(progress, 0.0, 1.0));
    const Value& from = animation.from;
    switch (animation.property) {
    case Property::Alpha:
        view.m_presentation.alpha = lerp(from.alpha, view.m_alpha, t);
        break;
    case Property::Center:
        view.m_presentation.center = Point{lerp(from.center.x, view.m_center.x, t), lerp(from.center.y, view.m_center.y, t)};
        break;
    case Property::Bounds: {
        const Rect& to = view.m_bounds;
        view.m_presentation.bounds = Rect::make(lerp(from.bounds.origin.x, to.origin.x, t),
            lerp(from.bounds.origin.y, to.origin.y, t), lerp(from.bounds.size.width, to.size.width, t),
            lerp(from.bounds.size.height, to.size.height, t));
        break;
    }
    case Property::Transform:
        view.m_presentation.transform = lerp(from.transform, view.m_transform, t);
        break;
    }
}

void ViewAnimator::ensureTimer()
{
    // A live timer is reused, so any number of animations share one timer.
    if (m_timer && m_timer->isValid())
        return;
    m_timer = Timer::scheduled(kFrameInterval, true, [](Timer&) { ViewAnimator::shared().tick(); });
}
