#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"

class Timer;
class View;

// Turns a view about its centre at an even speed, driven by the main run loop's clock: the view's
// transform is set to the rotation of the moment at each tick, and given back its own transform
// when the spin ends. The run loop's timer keeps the animation alive while it runs.
class SpinAnimation : public std::enable_shared_from_this<SpinAnimation> {
public:
    // Frames per second of the ticks that set the view's rotation.
    static constexpr double kTicksPerSecond = 60;

    // Starts at once: `turns` full turns, clockwise, each taking `secondsPerTurn`, the whole
    // repeated `repeatCount` times. The view is held weakly; the spin stops if it goes away.
    static std::shared_ptr<SpinAnimation> spin(const std::shared_ptr<View>& view, double turns, double secondsPerTurn,
        int repeatCount);

    // Ends the spin now and gives the view back its own transform.
    void stop();

    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] double totalDuration() const;
    // The rotation, in radians, `elapsed` seconds after the start (0 once the spin has ended).
    [[nodiscard]] double angleAt(double elapsed) const;

    SpinAnimation(const std::shared_ptr<View>& view, double turns, double secondsPerTurn, int repeatCount);

private:
    void start();
    void tick();

    std::weak_ptr<View> m_view;
    double m_turns;
    double m_secondsPerTurn;
    int m_repeatCount;
    double m_startTime = 0;
    AffineTransform m_baseTransform;
    std::shared_ptr<Timer> m_timer;
    bool m_running = false;
};
