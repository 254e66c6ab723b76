#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

// Runs a test on a hand-driven clock: time moves only with RunLoop::main().advance().
class ManualClockTest : public testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<ManualClock>());
    }
    void TearDown() override
    {
        RunLoop::main().advance(10); // let every animation end
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<SteadyClock>());
    }
    static void advance(double seconds) { RunLoop::main().advance(seconds); }
};
