#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

// Runs a test on a hand-driven clock: time moves only with RunLoop::main().advance(). The main
// run loop starts and ends empty, back on the steady clock afterwards.
class ManualClockFixture : public testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::main().reset();
        RunLoop::main().setClock(clock);
    }
    void TearDown() override
    {
        RunLoop::main().reset();
        RunLoop::main().setClock(std::make_shared<SteadyClock>());
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};
