#pragma once

// Something the main run loop waits on besides its tasks and timers: a descriptor that turns
// readable when there is work, and a deadline in real time. The loop calls perform() on its own
// thread whenever either has come.
class RunLoopSource {
public:
    virtual ~RunLoopSource() = default;
    [[nodiscard]] virtual int descriptor() const = 0;
    // Real seconds until the source must run even without input; negative when there is no deadline.
    [[nodiscard]] virtual double secondsUntilDue() const = 0;
    virtual void perform() = 0;
};
