#pragma once

#include <functional>
#include <memory>

class RunLoop;

// A one-shot or repeating timer on the main run loop. The loop holds a scheduled timer until it
// is invalidated or, for a one-shot timer, until it has fired.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Action = std::function<void(Timer&)>;

    // Schedules a timer on the main run loop that fires `interval` seconds from now.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Action action);

    void invalidate();
    [[nodiscard]] bool isValid() const { return m_valid; }
    [[nodiscard]] double interval() const { return m_interval; }
    [[nodiscard]] bool repeats() const { return m_repeats; }
    [[nodiscard]] double fireDate() const { return m_fireDate; }

private:
    friend class RunLoop;
    Timer(double interval, bool repeats, Action action);

    double m_interval;
    bool m_repeats;
    Action m_action;
    double m_fireDate = 0;
    bool m_valid = true;
};
