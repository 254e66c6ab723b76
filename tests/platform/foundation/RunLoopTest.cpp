#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "tests/support/ManualClockFixture.h"

class RunLoopTest : public ManualClockFixture { };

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

    RunLoop::main().advance(0.9);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeated, 3);
    RunLoop::main().advance(0.1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 4);
    RunLoop::main().advance(5);
    EXPECT_EQ(once, 1);

    repeating->invalidate();
    const int before = repeated;
    RunLoop::main().advance(5);
    EXPECT_EQ(repeated, before);
}

TEST_F(RunLoopTest, TimerCanInvalidateItselfAndScheduleAnother)
{
    std::vector<double> fired;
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
    EXPECT_FALSE(RunLoop::main().runUntil([] { return false; }, 0.05));
}
