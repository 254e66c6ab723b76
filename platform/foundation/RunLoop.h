#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"

class Timer;

// The main thread's run loop: a queue of tasks posted from any thread and the timers. The desktop
// shell turns it from Qt's event loop; tests turn it with runUntil().
class RunLoop {
public:
    using Task = std::function<void()>;

    // The process-wide main loop. Its thread is the main thread: the thread that made it (the
    // first to call main()), or the one that called adoptCurrentThread() since.
    static RunLoop& main();

    // Posts a task to run on the loop's thread, after the tasks posted before it. Any thread.
    void post(Task task);

    // Runs every task that is queued now, then every timer that is due now, each once: a timer that
    // falls due again while this pass runs waits for the next pass. A task or timer that throws is
    // logged and the pass goes on. Returns true when something ran. Main thread only.
    bool runPending();

    // Turns the loop until `condition` holds or `timeoutSeconds` of real time have passed.
    // Returns the condition's last value. Main thread only.
    bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);

    // Turns the loop for `seconds` of real time (or until nothing is left with a manual clock).
    void runFor(double seconds);

    // With a manual clock: moves time on by `seconds`, firing every timer that falls due on the way
    // in order, each at its own time.
    void advance(double seconds);

    void setClock(std::shared_ptr<Clock> clock);
    [[nodiscard]] const Clock& clock() const { return *m_clock; }
    [[nodiscard]] double now() const { return m_clock->now(); }

    // Called (from the posting thread) whenever a task arrives, so an outer event loop can wake up.
    void setWakeHandler(std::function<void()> handler);

    // Seconds until the next timer is due (a negative value when there is none).
    [[nodiscard]] double secondsUntilNextTimer() const;

    // Makes the calling thread the loop's thread (the program's and the tests' main()).
    void adoptCurrentThread();
    [[nodiscard]] bool isLoopThread() const;

    // Removes every queued task and timer; tests use it to start from a clean loop.
    void reset();

private:
    friend class Timer;
    RunLoop();
    void schedule(std::shared_ptr<Timer> timer);
    bool fireDueTimers();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Task> m_tasks;
    std::vector<std::shared_ptr<Timer>> m_timers;
    std::shared_ptr<Clock> m_clock;
    std::function<void()> m_wakeHandler;
    std::atomic<std::thread::id> m_thread;
};

// True on the main thread.
bool isMainThread();
