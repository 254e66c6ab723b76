#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"

class Responder;
class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch-down to lift-off. The window updates the same object at
// each phase; the view it first landed on keeps it to the end, wherever the finger goes, unless
// a responder on its path intercepts it (see Responder).
class Touch : public std::enable_shared_from_this<Touch> {
public:
    Touch(std::shared_ptr<Window> window, std::shared_ptr<View> view, Point locationInWindow, double timestamp,
        int tapCount);

    [[nodiscard]] TouchPhase phase() const { return m_phase; }
    // The view the touch began on (null once that view is gone).
    [[nodiscard]] std::shared_ptr<View> view() const { return m_view.lock(); }
    [[nodiscard]] std::shared_ptr<Window> window() const { return m_window.lock(); }
    // The responder that took the touch from its view (null while none has).
    [[nodiscard]] std::shared_ptr<Responder> interceptor() const { return m_interceptor.lock(); }
    [[nodiscard]] int tapCount() const { return m_tapCount; }
    [[nodiscard]] double timestamp() const { return m_timestamp; }

    // The finger's location in `view`'s bounds coordinates; in window coordinates for null.
    [[nodiscard]] Point locationInView(const View* view) const;
    [[nodiscard]] Point locationInView(const std::shared_ptr<View>& view) const { return locationInView(view.get()); }
    // Where the finger was at the previous phase.
    [[nodiscard]] Point previousLocationInView(const View* view) const;
    [[nodiscard]] Point previousLocationInView(const std::shared_ptr<View>& view) const
    {
        return previousLocationInView(view.get());
    }

    // The window's side: moves the touch on to its next phase.
    void update(TouchPhase phase, Point locationInWindow, double timestamp);
    void setInterceptor(const std::shared_ptr<Responder>& interceptor) { m_interceptor = interceptor; }

private:
    [[nodiscard]] Point convert(Point windowPoint, const View* view) const;

    std::weak_ptr<Window> m_window;
    std::weak_ptr<View> m_view;
    std::weak_ptr<Responder> m_interceptor;
    TouchPhase m_phase = TouchPhase::Began;
    Point m_location;
    Point m_previousLocation;
    double m_timestamp = 0;
    int m_tapCount = 1;
};
