#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>

#include "platform/foundation/Clock.h"

class RunLoopSource;
class Timer;

// The main thread's run loop: a queue of tasks posted from any thread, the timers, and the sources
// (descriptors with deadlines, such as the URL session's sockets). The desktop shell turns it from
// Qt's event loop; tests turn it with runUntil(), which sleeps until a task, a timer or a source.
class RunLoop {
public:
    using Task = std::function<void()>;

    // The process-wide main loop. Its thread is the main thread: the thread that made it (the
    // first to call main()), or the one that called adoptCurrentThread() since.
    static RunLoop& main();

    // Posts a task to run on the loop's thread, after the tasks posted before it. Any thread.
    void post(Task task);

    // Runs every source that is ready or due, then every task that is queued now, then every timer
    // that is due now, each once: a timer that falls due again while this pass runs waits for the
    // next pass. A task or timer that throws is logged and the pass goes on. Returns true when a task
    // or a timer ran. Main thread only.
    bool runPending();

    // Runs every source whose descriptor is readable or whose deadline has come. Main thread only.
    void performSources();

    // Sources are added and removed on the loop's thread; the loop keeps them until removed.
    void addSource(std::shared_ptr<RunLoopSource> source);
    void removeSource(const RunLoopSource* source);
    // Told (on the loop's thread) of each source's descriptor as it comes (true) and goes (false), so
    // an outer event loop can watch it; setting it tells of the sources already there.
    void setSourceWatchHandler(std::function<void(int descriptor, bool watch)> handler);

    // Wakes a sleeping loop (and the outer event loop) so that it looks at its deadlines again. Any thread.
    void wake();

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
    // Real seconds until the next timer or source deadline (negative when there is none): how long
    // an outer event loop may sleep when no task and no descriptor wakes it.
    [[nodiscard]] double secondsUntilNextWake() const;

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
    // Sleeps until a task is posted, a source's descriptor turns readable, or `seconds` have passed.
    void sleep(double seconds);
    [[nodiscard]] double secondsUntilSourceDue() const;
    static bool isSourceDue(const RunLoopSource& source);

    mutable std::mutex m_mutex;
    // Written when a task arrives while the loop sleeps (an eventfd).
    int m_wakeDescriptor = -1;
    std::atomic<bool> m_sleeping { false };
    std::vector<Task> m_tasks;
    // Empty, with room: the queue's next storage.
    std::vector<Task> m_spareTasks;
    // The loop's thread only.
    std::vector<std::shared_ptr<RunLoopSource>> m_sources;
    // Per source, whether the last sleep found its descriptor readable; empty when nothing is known.
    std::vector<bool> m_readableAfterSleep;
    // Buffers a pass over the sources and a sleep reuse, so that turning the loop allocates nothing.
    struct PassSource {
        std::shared_ptr<RunLoopSource> source;
        bool due = false;
        bool readable = false;
    };
    std::vector<PassSource> m_passSources;
    std::vector<pollfd> m_passDescriptors;
    std::vector<pollfd> m_sleepDescriptors;
    std::function<void(int, bool)> m_sourceWatchHandler;
    std::vector<std::shared_ptr<Timer>> m_timers;
    std::shared_ptr<Clock> m_clock;
    std::function<void()> m_wakeHandler;
    std::atomic<std::thread::id> m_thread;
};

// True on the main thread.
bool isMainThread();
