#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/foundation/ExceptionBarrier.h"
#include "platform/foundation/Timer.h"

RunLoop::RunLoop() : m_clock(std::make_shared<SteadyClock>()), m_thread(std::this_thread::get_id()) { }

RunLoop& RunLoop::main()
{
    // Never destroyed: the global pool and the URL session's thread may still post to it while
    // static objects go away at exit.
    static RunLoop* loop = new RunLoop;
    return *loop;
}

void RunLoop::post(Task task)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        handler = m_wakeHandler;
    }
    m_wake.notify_all();
    if (handler)
        handler();
}

void RunLoop::adoptCurrentThread()
{
    m_thread.store(std::this_thread::get_id());
}

bool RunLoop::isLoopThread() const
{
    return m_thread.load() == std::this_thread::get_id();
}

bool isMainThread()
{
    return RunLoop::main().isLoopThread();
}

bool RunLoop::runPending()
{
    std::vector<Task> tasks;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
    }
    for (auto& task : tasks)
        ExceptionBarrier::run("main queue task", task);
    const bool firedTimers = fireDueTimers();
    return !tasks.empty() || firedTimers;
}

bool RunLoop::fireDueTimers()
{
    // The timers due now, earliest first. Each fires once in this pass: one whose action outlasts
    // its interval is due again at once, and firing it again here would keep the pass (and with it
    // drawing and input) from ever ending.
    std::vector<std::shared_ptr<Timer>> due;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_timers, [](const auto& timer) { return !timer->m_valid; });
        const double now = m_clock->now();
        for (auto it = m_timers.begin(); it != m_timers.end();) {
            if ((*it)->m_fireDate > now) {
                ++it;
                continue;
            }
            due.push_back(*it);
            it = (*it)->m_repeats ? it + 1 : m_timers.erase(it);
        }
        std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->m_fireDate < b->m_fireDate; });
        for (const auto& timer : due) {
            if (!timer->m_repeats)
                continue;
            // Ticks missed while the loop was busy are dropped, not made up in a burst.
            const double missed = std::floor((now - timer->m_fireDate) / timer->m_interval);
            timer->m_fireDate += (missed + 1) * timer->m_interval;
            if (timer->m_fireDate <= now)
                timer->m_fireDate = now + timer->m_interval;
        }
    }
    for (const auto& timer : due) {
        // An earlier action of this pass may have invalidated it.
        if (!timer->m_valid)
            continue;
        if (!timer->m_repeats)
            timer->m_valid = false;
        if (timer->m_action)
            ExceptionBarrier::run("timer", [&timer] { timer->m_action(*timer); });
    }
    return !due.empty();
}

double RunLoop::secondsUntilNextTimer() const
{
    std::lock_guard lock(m_mutex);
    double next = -1;
    for (const auto& timer : m_timers) {
        if (!timer->m_valid)
            continue;
        const double wait = std::max(0.0, timer->m_fireDate - m_clock->now());
        if (next < 0 || wait < next)
            next = wait;
    }
    return next;
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double timeoutSeconds)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeoutSeconds));
    for (;;) {
        runPending();
        if (condition())
            return true;
        if (steady_clock::now() >= deadline)
            return condition();
        double wait = 0.01;
        if (!m_clock->isManual()) {
            const double timerWait = secondsUntilNextTimer();
            if (timerWait >= 0)
                wait = std::min(wait, timerWait);
        }
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, duration<double>(wait), [this] { return !m_tasks.empty(); });
    }
}

void RunLoop::runFor(double seconds)
{
    runUntil([] { return false; }, seconds);
}

void RunLoop::advance(double seconds)
{
    auto* manual = dynamic_cast<ManualClock*>(m_clock.get());
    if (!manual) {
        runFor(seconds);
        return;
    }
    const double target = manual->now() + seconds;
    runPending();
    for (;;) {
        const double wait = secondsUntilNextTimer();
        if (wait < 0 || manual->now() + wait > target)
            break;
        manual->advance(wait);
        runPending();
    }
    manual->advance(target - manual->now());
    runPending();
}

void RunLoop::setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(m_mutex);
    const double before = m_clock->now();
    const double after = clock->now();
    // Timers keep their remaining time across the change of clock.
    for (auto& timer : m_timers)
        timer->m_fireDate += after - before;
    m_clock = std::move(clock);
}

void RunLoop::setWakeHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_wakeHandler = std::move(handler);
}

void RunLoop::schedule(std::shared_ptr<Timer> timer)
{
    {
        std::lock_guard lock(m_mutex);
        timer->m_fireDate = m_clock->now() + timer->m_interval;
        m_timers.push_back(std::move(timer));
    }
    m_wake.notify_all();
}

void RunLoop::reset()
{
    std::lock_guard lock(m_mutex);
    m_tasks.clear();
    for (auto& timer : m_timers)
        timer->m_valid = false;
    m_timers.clear();
}
