/*
 * Rotates a weakly held view from its own starting transform, driven by a repeating timer that
 * fires kTicksPerSecond times a second, then puts the original transform back. spin creates and
 * starts the animation. start captures the base transform and start time, and each tick recomputes
 * the angle from elapsed time. stop restores the base transform and lets the timer go.
 */
#include "platform/packages/SpinAnimation.h"

#include <algorithm>
#include <numbers>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/View.h"

SpinAnimation::SpinAnimation(const std::shared_ptr<View>& view, double turns, double secondsPerTurn, int repeatCount)
    : m_view(view)
    , m_turns(turns)
    , m_secondsPerTurn(secondsPerTurn)
    , m_repeatCount(std::max(repeatCount, 1))
{
}

std::shared_ptr<SpinAnimation> SpinAnimation::spin(const std::shared_ptr<View>& view, double turns,
    double secondsPerTurn, int repeatCount)
{
    auto animation = std::make_shared<SpinAnimation>(view, turns, secondsPerTurn, repeatCount);
    animation->start();
    return animation;
}

double SpinAnimation::totalDuration() const
{
    // Two turns at 0.5 seconds each, repeated 3 times, last 3 seconds.
    return m_turns * m_secondsPerTurn * m_repeatCount;
}

double SpinAnimation::angleAt(double elapsed) const
{
    if (elapsed <= 0 || elapsed >= totalDuration() || m_secondsPerTurn <= 0)
        return 0;
    // The angle grows without wrapping: at 0.25 seconds with 0.5 seconds per turn it is π, half a
    // turn.
    return 2 * std::numbers::pi * elapsed / m_secondsPerTurn;
}

void SpinAnimation::start()
{
    auto view = m_view.lock();
    // Nothing runs for a vanished view or a zero duration, and m_running stays false so that stop
    // does nothing.
    if (!view || totalDuration() <= 0)
        return;
    m_baseTransform = view->transform();
    m_startTime = RunLoop::main().now();
    m_running = true;
    // The timer's action keeps the animation alive until stop() lets the timer go.
    auto self = shared_from_this();
    m_timer = Timer::scheduled(1.0 / kTicksPerSecond, true, [self](Timer&) { self->tick(); });
}

void SpinAnimation::tick()
{
    auto view = m_view.lock();
    if (!view) {
        stop();
        return;
    }
    const double elapsed = RunLoop::main().now() - m_startTime;
    // Stopping at the end restores the base transform rather than leaving the view at its last
    // angle.
    if (elapsed >= totalDuration()) {
        stop();
        return;
    }
    view->setTransform(m_baseTransform.rotated(angleAt(elapsed)));
}

void SpinAnimation::stop()
{
    // Guards against a second stop, which would reset the transform again.
    if (!m_running)
        return;
    m_running = false;
    if (auto view = m_view.lock())
        view->setTransform(m_baseTransform);
    if (auto timer = std::exchange(m_timer, nullptr))
        timer->invalidate();
}
