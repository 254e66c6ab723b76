/*
 * Creates timers and hands them to the main loop's schedule(), which holds them. invalidate() only
 * clears the flag the loop reads.
 */
#include "platform/foundation/Timer.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"

Timer::Timer(double interval, bool repeats, Action action)
    : m_interval(std::max(0.0, interval))
    , m_repeats(repeats)
    , m_action(std::move(action))
{
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Action action)
{
    // The constructor is private, hence new instead of make_shared.
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(action)));
    // A repeating timer of interval 0 would spin the loop forever.
    if (timer->m_repeats && timer->m_interval <= 0)
        timer->m_interval = 0.001;
    RunLoop::main().schedule(timer);
    return timer;
}

void Timer::invalidate()
{
    m_valid = false;
}
