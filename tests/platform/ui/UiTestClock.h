#pragma once

#include "platform/foundation/RunLoop.h"
#include "tests/support/ManualClockFixture.h"

// A hand-driven clock for view tests; the animations still running when a test ends run out.
class ManualClockTest : public ManualClockFixture {
protected:
    void TearDown() override
    {
        RunLoop::main().advance(10); // let every animation end
        ManualClockFixture::TearDown();
    }
    static void advance(double seconds) { RunLoop::main().advance(seconds); }
};
