/*
 * Keeps one finger's window, starting view, locations, phase and time. Every location is stored in
 * window coordinates and converted on request through the window's view tree.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

// The previous location starts equal to the first one, so previousLocationInView at Began gives
// the touch-down point.
Touch::Touch(std::shared_ptr<Window> window, std::shared_ptr<View> view, Point locationInWindow, double timestamp,
    int tapCount)
    : m_window(window)
    , m_view(view)
    , m_location(locationInWindow)
    , m_previousLocation(locationInWindow)
    , m_timestamp(timestamp)
    , m_tapCount(tapCount)
{
}

Point Touch::convert(Point windowPoint, const View* view) const
{
    if (!view)
        return windowPoint;
    auto window = m_window.lock();
    // Window coordinates are the window's bounds coordinates.
    return view->convertPointFromView(windowPoint, window.get());
}

Point Touch::locationInView(const View* view) const
{
    return convert(m_location, view);
}

Point Touch::previousLocationInView(const View* view) const
{
    return convert(m_previousLocation, view);
}

void Touch::update(TouchPhase phase, Point locationInWindow, double timestamp)
{
    // The current location moves into the previous one before it is overwritten, so each phase
    // reports the step just taken.
    m_previousLocation = m_location;
    m_location = locationInWindow;
    m_phase = phase;
    m_timestamp = timestamp;
}
