/*
 * Tests for the main RunLoop: pipe-backed sources woken by their descriptor or by a real-time
 * deadline, the source watch handler, tasks posted through Dispatch from other threads, timers on
 * the fixture's hand clock, and the handling of thrown exceptions and slow timers.
 * RunLoop::main().advance steps through every due time in order. clock->advance followed by
 * runPending instead moves time in one jump, which is how a loop held up is acted out.
 * RunLoopRealClockTest resets the loop onto a SteadyClock, so actions that sleep take real time.
 */
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Timer.h"
#include "tests/support/ManualClockFixture.h"

class RunLoopTest : public ManualClockFixture { };

namespace {

// A source on a pipe: readable once a byte was written; its deadline is in real time.
class PipeSource final : public RunLoopSource {
public:
    // pipe fills m_ends with the read end at index 0 and the write end at index 1; only the read
    // end is handed to the loop.
    PipeSource() { EXPECT_EQ(pipe(m_ends), 0); }
    ~PipeSource() override
    {
        close(m_ends[0]);
        close(m_ends[1]);
    }
    [[nodiscard]] int descriptor() const override { return m_ends[0]; }
    [[nodiscard]] double secondsUntilDue() const override
    {
        // -1 means no deadline. Otherwise the real seconds left are returned, floored at 0 once
        // the deadline has passed, so the source is due at once.
        if (m_due < 0)
            return -1;
        return std::max(0.0, m_due - realNow());
    }
    void perform(Wake) override
    {
        char byte = 0;
        // A byte is read only when one is owed, so a perform caused by the deadline alone never
        // blocks on an empty pipe.
        if (m_bytesWritten > m_bytesRead && read(m_ends[0], &byte, 1) == 1)
            ++m_bytesRead;
        // The deadline is cleared once reached, so the source stops asking to be woken by time.
        if (m_due >= 0 && realNow() >= m_due)
            m_due = -1;
        // This stays true only while every perform has run on the main thread.
        performedOnMain = performedOnMain && isMainThread();
        ++performs;
    }
    void write()
    {
        // The count rises before the byte is written, so when the loop finds the descriptor
        // readable, perform already knows a byte is owed.
        ++m_bytesWritten;
        EXPECT_EQ(::write(m_ends[1], "x", 1), 1);
    }
    void dueIn(double seconds) { m_due = realNow() + seconds; }
    [[nodiscard]] int bytesRead() const { return m_bytesRead; }

    std::atomic<int> performs { 0 };
    bool performedOnMain = true;

private:
    // These are steady-clock seconds, apart from the loop's hand clock, so a deadline runs out
    // while the test's clock stands still.
    static double realNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

    int m_ends[2] = { -1, -1 };
    // It is atomic because the writer thread increments it while the main thread reads it in
    // perform.
    std::atomic<int> m_bytesWritten { 0 };
    int m_bytesRead = 0;
    double m_due = -1;
};

} // namespace

TEST_F(RunLoopTest, ASourceRunsOnTheMainThreadWhenItsDescriptorTurnsReadable)
{
    auto source = std::make_shared<PipeSource>();
    RunLoop::main().addSource(source);
    RunLoop::main().runPending();
    // Nothing has been written yet, so a pending pass must not perform the source.
    EXPECT_EQ(source->performs, 0);

    std::thread writer([&] { source->write(); });
    // The byte comes from another thread; the loop must wake on the descriptor and perform within
    // five seconds.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return source->bytesRead() == 1; }, 5));
    writer.join();
    EXPECT_TRUE(source->performedOnMain);
    RunLoop::main().removeSource(source.get());
}

TEST_F(RunLoopTest, ASourceDeadlineIsRealTimeWhileTheHandClockStandsStill)
{
    // Network deadlines must pass while a test holds the hand clock.
    auto source = std::make_shared<PipeSource>();
    // The deadline is 20 ms away in real time.
    source->dueIn(0.02);
    RunLoop::main().addSource(source);
    // Before the deadline the loop reports a positive wait.
    EXPECT_GT(RunLoop::main().secondsUntilNextWake(), 0);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return source->performs > 0; }, 5));
    // Once perform clears the deadline, the reported wait turns negative: there is no timed wake
    // left.
    EXPECT_LT(RunLoop::main().secondsUntilNextWake(), 0);
    RunLoop::main().removeSource(source.get());
}

TEST_F(RunLoopTest, TheSourceWatchHandlerHearsOfSourcesAlreadyThereAndOfThoseThatComeAndGo)
{
    auto first = std::make_shared<PipeSource>();
    auto second = std::make_shared<PipeSource>();
    RunLoop::main().addSource(first);
    std::vector<std::pair<int, bool>> heard;
    // first was added before this handler existed, yet the expected list starts with it, so
    // setting a handler reports the sources already present as watched, followed by later
    // additions and removals in order.
    RunLoop::main().setSourceWatchHandler([&](int descriptor, bool watch) { heard.emplace_back(descriptor, watch); });
    RunLoop::main().addSource(second);
    RunLoop::main().removeSource(first.get());
    RunLoop::main().removeSource(second.get());
    // An empty handler stops the reports before heard goes out of scope.
    RunLoop::main().setSourceWatchHandler({});
    const std::vector<std::pair<int, bool>> expected { { first->descriptor(), true }, { second->descriptor(), true },
        { first->descriptor(), false }, { second->descriptor(), false } };
    EXPECT_EQ(heard, expected);
}

TEST_F(RunLoopTest, TasksFromOtherThreadsRunOnTheMainThreadInOrder)
{
    std::vector<int> order;
    std::atomic<bool> onMain { true };
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            Dispatch::toMain([&, i] {
                onMain = onMain && isMainThread();
                order.push_back(i);
            });
    });
    // The worker is joined first, so all three tasks wait in the queue before the main loop runs
    // any; order is touched only on the main thread.
    worker.join();
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return order.size() == 3; }, 5));
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2 }));
    EXPECT_TRUE(onMain);
}

TEST_F(RunLoopTest, GlobalWorkComesBackToMain)
{
    bool done = false;
    Dispatch::toGlobal([&] {
        EXPECT_FALSE(isMainThread());
        // done is set only from the task posted back to main, which runUntil runs.
        Dispatch::toMain([&] { done = true; });
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, 5));
}

TEST_F(RunLoopTest, OneShotAndRepeatingTimersFollowTheHandClock)
{
    int once = 0;
    int repeated = 0;
    Timer::scheduled(1.0, false, [&](Timer&) { ++once; });
    auto repeating = Timer::scheduled(0.25, true, [&](Timer&) { ++repeated; });

    // By 0.9 s the 0.25 s timer has fired at 0.25, 0.5 and 0.75, and the 1.0 s one-shot has not
    // fired yet. Another 0.1 s reaches 1.0, firing both. After that the one-shot never fires
    // again.
    RunLoop::main().advance(0.9);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeated, 3);
    RunLoop::main().advance(0.1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 4);
    RunLoop::main().advance(5);
    EXPECT_EQ(once, 1);

    // After invalidate the repeating timer fires no more, however far the clock moves.
    repeating->invalidate();
    const int before = repeated;
    RunLoop::main().advance(5);
    EXPECT_EQ(repeated, before);
}

TEST_F(RunLoopTest, TimerCanInvalidateItselfAndScheduleAnother)
{
    std::vector<double> fired;
    // The action invalidates its own timer and schedules a new one, and both must take effect: the
    // first firing comes at 0.5 s, the second 0.5 s later at 1.0, and nothing else fires within
    // the 2 s.
    Timer::scheduled(0.5, true, [&](Timer& timer) {
        fired.push_back(RunLoop::main().now());
        timer.invalidate();
        Timer::scheduled(0.5, false, [&](Timer&) { fired.push_back(RunLoop::main().now()); });
    });
    const double start = RunLoop::main().now();
    RunLoop::main().advance(2);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_DOUBLE_EQ(fired[0] - start, 0.5);
    EXPECT_DOUBLE_EQ(fired[1] - start, 1.0);
}

TEST_F(RunLoopTest, RunUntilGivesUpAfterTheTimeout)
{
    // The condition never holds, so runUntil returns false after its 0.05 s timeout.
    EXPECT_FALSE(RunLoop::main().runUntil([] { return false; }, 0.05));
}

TEST_F(RunLoopTest, ARepeatingTimerSkipsTheTicksItMissedAndKeepsItsBeat)
{
    int fired = 0;
    const double start = RunLoop::main().now();
    auto timer = Timer::scheduled(0.25, true, [&](Timer&) { ++fired; });

    // The loop was held up for 1.1 s: the ticks at 0.25, 0.5, 0.75 and 1.0 come as one firing.
    clock->advance(1.1);
    RunLoop::main().runPending();
    EXPECT_EQ(fired, 1);
    // The next fire date stays on the 0.25 s grid from the start, at the first tick after 1.1,
    // which is 1.25, not 1.1 + 0.25.
    EXPECT_DOUBLE_EQ(timer->fireDate() - start, 1.25);
    // A second pass at the same time fires nothing more.
    RunLoop::main().runPending();
    EXPECT_EQ(fired, 1);

    // 1.1 + 0.15 = 1.25, the kept beat, so exactly one more firing comes.
    RunLoop::main().advance(0.15);
    EXPECT_EQ(fired, 2);
    timer->invalidate();
}

TEST_F(RunLoopTest, TimersDueInOnePassFireEarliestFirst)
{
    std::string order;
    Timer::scheduled(0.3, false, [&](Timer&) { order += 'c'; });
    Timer::scheduled(0.1, false, [&](Timer&) { order += 'a'; });
    Timer::scheduled(0.2, true, [&](Timer& timer) {
        order += 'b';
        timer.invalidate();
    });
    // The timers were scheduled out of order. A 1 s jump must fire them by due time, a then b then
    // c, and b's self-invalidation keeps it from firing again in the next second.
    clock->advance(1);
    RunLoop::main().runPending();
    EXPECT_EQ(order, "abc");
    RunLoop::main().advance(1);
    EXPECT_EQ(order, "abc");
}

// What a task or a timer throws stops at the loop: it is logged and the work around it runs.
TEST_F(RunLoopTest, WorkThatThrowsIsLoggedAndTheWorkAroundItRuns)
{
    struct Case {
        const char* name;
        std::function<void()> thrower;
        const char* logged;
    };
    const Case cases[] = {
        {"standard exception", [] { throw std::runtime_error("picture went away"); }, "failed: picture went away"},
        {"anything else", [] { throw 42; }, "failed with an exception of unknown type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string ran;
        Dispatch::toMain([&] { ran += "task1 "; });
        Dispatch::toMain(c.thrower);
        Dispatch::toMain([&] { ran += "task2 "; });
        // The throwing timer repeats, so the second half can check that a timer which threw was
        // not dropped.
        auto throwing = Timer::scheduled(0.1, true, [&](Timer&) {
            ran += "timer1 ";
            c.thrower();
        });
        Timer::scheduled(0.1, false, [&](Timer&) { ran += "timer2 "; });

        // Failures are logged to standard error. The expected entries name the kind of work, main
        // queue task or timer, before the failure text.
        testing::internal::CaptureStderr();
        clock->advance(0.1);
        RunLoop::main().runPending();
        const std::string log = testing::internal::GetCapturedStderr();
        // Tasks run before timers in a pass, and neither the throwing task nor the throwing timer
        // stops the work queued after it.
        EXPECT_EQ(ran, "task1 task2 timer1 timer2 ");
        EXPECT_NE(log.find(std::string("main queue task ") + c.logged), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("timer ") + c.logged), std::string::npos) << log;

        // The timer that threw is still scheduled.
        testing::internal::CaptureStderr();
        RunLoop::main().advance(0.1);
        // This capture only keeps the second failure's log out of the test output.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ran, "task1 task2 timer1 timer2 timer1 ");
        throwing->invalidate();
    }
}

// Timers on the steady clock, with actions that really take time.
class RunLoopRealClockTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The shared main loop is reset before the clock is swapped, and again in TearDown, so no
        // timer or task is left over between this fixture and the hand-clock tests.
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<SteadyClock>());
    }
    void TearDown() override { RunLoop::main().reset(); }
};

TEST_F(RunLoopRealClockTest, ATimerSlowerThanItsIntervalLetsEachPassEnd)
{
    using namespace std::chrono_literals;
    // A repeating timer whose action takes three times its interval, as a scroll or an animation
    // step may on a loaded machine. Each firing posts a task, as drawing and input do.
    std::string events;
    int fired = 0;
    constexpr int kGiveUp = 200; // ends the test even on a loop that never returns
    // A 1 ms interval with a 3 ms sleep in each firing, so the timer is overdue again whenever its
    // action ends.
    auto timer = Timer::scheduled(0.001, true, [&](Timer& self) {
        events += 'T';
        std::this_thread::sleep_for(3ms);
        // Each firing appends T and posts a t. No two T's in a row means each posted task ran
        // before the next firing.
        Dispatch::toMain([&] { events += 't'; });
        if (++fired == kGiveUp)
            self.invalidate();
    });

    // The loop stops at the first firing; a count above one here means a single pass kept
    // re-firing the overdue timer.
    RunLoop::main().runUntil([&] { return fired > 0; }, 5);
    EXPECT_EQ(fired, 1) << "one pass fired the timer again and again";

    // The condition is looked at after every pass, and a pass fires the timer once at most.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return fired >= 5; }, 5));
    // The timer is invalidated before the loop runs again, so the count checked next cannot move
    // past where runUntil stopped.
    timer->invalidate();
    EXPECT_EQ(fired, 5);
    // The task each firing posted ran before the timer fired again.
    EXPECT_EQ(events.find("TT"), std::string::npos) << events;
}
