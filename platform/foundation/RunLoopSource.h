#pragma once

// Something the main run loop waits on besides its tasks and timers: a descriptor that turns
// readable when there is work, and a deadline in real time. The loop calls perform() on its own
// thread whenever either has come.
class RunLoopSource {
public:
    // Why perform() runs: the descriptor was seen readable, or the deadline came and the loop did
    // not look at the descriptor (it may be readable too; if so, a later pass says Readable).
    enum class Wake { Readable, Due };

    virtual ~RunLoopSource() = default;
    [[nodiscard]] virtual int descriptor() const = 0;
    // Real seconds until the source must run even without input; negative when there is no deadline.
    [[nodiscard]] virtual double secondsUntilDue() const = 0;
    virtual void perform(Wake wake) = 0;
};
