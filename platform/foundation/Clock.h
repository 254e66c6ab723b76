#pragma once

#include <memory>

// Time source of the run loop's timers and of animations, in seconds from an arbitrary start.
// Tests put a ManualClock in its place and advance it by hand.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual double now() const = 0;
    // True when time only moves when someone advances it; the run loop then never sleeps for a timer.
    [[nodiscard]] virtual bool isManual() const { return false; }
};

class SteadyClock final : public Clock {
public:
    [[nodiscard]] double now() const override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 1000.0) : m_now(start) { }
    [[nodiscard]] double now() const override { return m_now; }
    [[nodiscard]] bool isManual() const override { return true; }
    // Moves time on; due timers fire at the run loop's next pass (RunLoop::advance does both).
    void advance(double seconds) { m_now += seconds; }

private:
    double m_now;
};
