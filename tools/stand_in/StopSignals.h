#pragma once

#include <csignal>

// SIGINT and SIGTERM as the way a stand-in program is told to stop. Made first in main, before
// any thread exists, it blocks both for the whole process, so that only wait() ever sees them.
class StopSignals {
public:
    StopSignals();
    // Returns once one of them arrives.
    void wait();

private:
    sigset_t m_signals;
};
