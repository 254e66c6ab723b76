#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/foundation/ExceptionBarrier.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Timer.h"

RunLoop::RunLoop()
    : m_wakeDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_clock(std::make_shared<SteadyClock>())
    , m_thread(std::this_thread::get_id())
{
}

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
    // The loop marks itself sleeping before it looks at the queue a last time, so a task pushed
    // after that look always finds the mark and writes.
    if (m_sleeping.load())
        (void)eventfd_write(m_wakeDescriptor, 1);
    if (handler)
        handler();
}

void RunLoop::wake()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_wakeHandler;
    }
    if (m_sleeping.load())
        (void)eventfd_write(m_wakeDescriptor, 1);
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
    if (!m_sources.empty())
        performSources();
    // The queue's storage changes hands with a spare one rather than being given up, so that
    // posting does not allocate on every pass.
    std::vector<Task> tasks;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
        m_tasks.swap(m_spareTasks);
    }
    for (auto& task : tasks)
        ExceptionBarrier::run("main queue task", task);
    const bool ranTasks = !tasks.empty();
    tasks.clear();
    {
        std::lock_guard lock(m_mutex);
        if (m_spareTasks.capacity() < tasks.capacity())
            m_spareTasks.swap(tasks);
    }
    const bool firedTimers = fireDueTimers();
    return ranTasks || firedTimers;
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

double RunLoop::secondsUntilSourceDue() const
{
    double next = -1;
    for (const auto& source : m_sources) {
        const double wait = source->secondsUntilDue();
        if (wait >= 0 && (next < 0 || wait < next))
            next = wait;
    }
    return next;
}

double RunLoop::secondsUntilNextWake() const
{
    const double timerWait = m_clock->isManual() ? -1 : secondsUntilNextTimer();
    const double sourceWait = secondsUntilSourceDue();
    if (timerWait < 0)
        return sourceWait;
    return sourceWait < 0 ? timerWait : std::min(timerWait, sourceWait);
}

void RunLoop::performSources()
{
    if (m_sources.empty())
        return;
    // The pass works in kept buffers, taken for its length: a pass that a source's work starts
    // meanwhile finds them empty and makes its own.
    std::vector<PassSource> pass = std::move(m_passSources);
    std::vector<pollfd> descriptors = std::move(m_passDescriptors);
    pass.clear();
    descriptors.clear();
    // A source may add or remove sources while it runs: the pass keeps its own list.
    for (const auto& source : m_sources)
        pass.push_back(PassSource { source, isSourceDue(*source), false });
    // What the last sleep saw of the descriptors, when it still describes these sources; else the
    // readiness is looked up now, for the sources that are not due anyway.
    if (m_readableAfterSleep.size() == pass.size()) {
        for (std::size_t index = 0; index < pass.size(); ++index)
            pass[index].readable = m_readableAfterSleep[index];
    } else {
        for (const PassSource& entry : pass) {
            if (!entry.due)
                descriptors.push_back(pollfd { entry.source->descriptor(), POLLIN, 0 });
        }
        if (!descriptors.empty() && poll(descriptors.data(), descriptors.size(), 0) > 0) {
            std::size_t polled = 0;
            for (PassSource& entry : pass) {
                if (!entry.due)
                    entry.readable = descriptors[polled++].revents != 0;
            }
        }
    }
    m_readableAfterSleep.clear();
    for (const PassSource& entry : pass) {
        if (!entry.readable && !entry.due)
            continue;
        const auto wake = entry.readable ? RunLoopSource::Wake::Readable : RunLoopSource::Wake::Due;
        // Two words of capture, held by the function itself rather than on the heap.
        ExceptionBarrier::run("run loop source", [source = entry.source.get(), wake] { source->perform(wake); });
    }
    pass.clear();
    m_passSources = std::move(pass);
    m_passDescriptors = std::move(descriptors);
}

bool RunLoop::isSourceDue(const RunLoopSource& source)
{
    const double due = source.secondsUntilDue();
    return due >= 0 && due < 1e-9;
}

void RunLoop::addSource(std::shared_ptr<RunLoopSource> source)
{
    const int descriptor = source->descriptor();
    m_sources.push_back(std::move(source));
    m_readableAfterSleep.clear();
    if (m_sourceWatchHandler)
        m_sourceWatchHandler(descriptor, true);
}

void RunLoop::removeSource(const RunLoopSource* source)
{
    const auto it = std::find_if(m_sources.begin(), m_sources.end(), [&](const auto& entry) { return entry.get() == source; });
    if (it == m_sources.end())
        return;
    const int descriptor = (*it)->descriptor();
    m_sources.erase(it);
    m_readableAfterSleep.clear();
    if (m_sourceWatchHandler)
        m_sourceWatchHandler(descriptor, false);
}

void RunLoop::setSourceWatchHandler(std::function<void(int descriptor, bool watch)> handler)
{
    m_sourceWatchHandler = std::move(handler);
    if (!m_sourceWatchHandler)
        return;
    for (const auto& source : m_sources)
        m_sourceWatchHandler(source->descriptor(), true);
}

void RunLoop::sleep(double seconds)
{
    // Kept between sleeps, so that sleeping allocates nothing.
    std::vector<pollfd>& descriptors = m_sleepDescriptors;
    descriptors.clear();
    descriptors.push_back(pollfd { m_wakeDescriptor, POLLIN, 0 });
    for (const auto& source : m_sources)
        descriptors.push_back(pollfd { source->descriptor(), POLLIN, 0 });
    m_sleeping.store(true);
    bool idle = false;
    {
        std::lock_guard lock(m_mutex);
        idle = m_tasks.empty();
    }
    int ready = 0;
    if (idle) {
        const double millis = std::ceil(std::max(0.0, seconds) * 1000.0);
        ready = poll(descriptors.data(), descriptors.size(), static_cast<int>(std::min(millis, double(INT_MAX))));
    }
    m_sleeping.store(false);
    // The next pass runs the sources this poll found readable without asking the system again.
    m_readableAfterSleep.clear();
    if (ready >= 0 && idle) {
        for (std::size_t index = 1; index < descriptors.size(); ++index)
            m_readableAfterSleep.push_back(descriptors[index].revents != 0);
    }
    // A wake that came after the last look at the queue left the descriptor readable; a wake that
    // lost the race with it is read on a later sleep, and only costs that sleep a turn.
    if (!idle || descriptors[0].revents != 0) {
        eventfd_t drained = 0;
        (void)eventfd_read(m_wakeDescriptor, &drained);
    }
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
        // The condition may also change on another thread without a task: look again now and then.
        double wait = 0.01;
        if (const double next = secondsUntilNextWake(); next >= 0)
            wait = std::min(wait, next);
        sleep(std::min(wait, duration<double>(deadline - steady_clock::now()).count()));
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
    // A loop asleep for longer than this timer's interval looks again.
    if (m_sleeping.load())
        (void)eventfd_write(m_wakeDescriptor, 1);
}

void RunLoop::reset()
{
    std::lock_guard lock(m_mutex);
    m_tasks.clear();
    for (auto& timer : m_timers)
        timer->m_valid = false;
    m_timers.clear();
}
