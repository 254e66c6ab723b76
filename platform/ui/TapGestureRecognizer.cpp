/*
 * Watches one touch from Began to Ended and, when it ends as a tap, runs the action.
 * shouldInterceptTouch records the touch and where it started, in window coordinates. At Ended,
 * isTap decides. touchesEnded then saves the window and end point, which locationInView reads
 * back, before calling the action.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action action)
{
    return std::make_shared<TapGestureRecognizer>(std::move(action));
}

Point TapGestureRecognizer::locationInView(const View* view) const
{
    if (!view)
        return m_location;
    auto window = m_window.lock();
    // With the window gone, window.get() is null, which convertPointFromView treats as the root's
    // coordinates.
    return view->convertPointFromView(m_location, window.get());
}

bool TapGestureRecognizer::shouldInterceptTouch(const Touch& touch)
{
    switch (touch.phase()) {
    case TouchPhase::Began:
        m_touch = touch.weak_from_this();
        m_start = touch.locationInView(nullptr);
        return false;
    case TouchPhase::Ended:
        return isTap(touch);
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
    case TouchPhase::Cancelled:
        return false;
    }
    return false;
}

bool TapGestureRecognizer::isTap(const Touch& touch) const
{
    // Only the touch recorded at Began can tap. A different or already released touch compares
    // unequal and is refused.
    if (!isEnabled() || m_touch.lock().get() != &touch)
        return false;
    const Point end = touch.locationInView(nullptr);
    // Example: a start of (100,100) and an end of (106,108) lie exactly 10 apart and still count
    // as a tap; (107,108) is about 10.6 away and does not.
    if (std::hypot(end.x - m_start.x, end.y - m_start.y) > kAllowedMovement)
        return false;
    if (auto touched = touch.view(); touched && touched->handlesTapsItself())
        return false;
    auto view = this->view();
    return view && view->window() == touch.window() && view->pointInside(touch.locationInView(view));
}

void TapGestureRecognizer::touchInterceptionEnded(const Touch& touch)
{
    if (m_touch.lock().get() == &touch)
        m_touch.reset();
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches)
{
    m_touch.reset();
    if (touches.empty() || !touches.front())
        return;
    // Keeps this recogniser alive while the action runs, even if the action removes it from its
    // view, whose list holds it strongly.
    auto protector = shared_from_this();
    m_window = touches.front()->window();
    m_location = touches.front()->locationInView(nullptr);
    const Action action = m_action;
    if (action)
        action(*this);
}
