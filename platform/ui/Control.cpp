/*
 * Turns the touches on a view into control events and runs at most one stored handler for each
 * event. touchesBegan starts tracking and sends TouchDown. touchesMoved updates the highlight from
 * whether the finger is inside the slack area. touchesEnded sends TouchUpInside or TouchUpOutside.
 * The m_touchCancelled flag blocks the later phases after a cancel until the next touch begins.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Touch.h"

Control::Control(Rect frame) : View(frame) { }

std::shared_ptr<Control> Control::create(Rect frame)
{
    return std::make_shared<Control>(frame);
}

void Control::addTarget(Handler handler, ControlEvent event)
{
    // Passing an empty handler removes the event's handler instead of storing one that cannot be
    // called.
    if (handler)
        m_handlers[event] = std::move(handler);
    else
        m_handlers.erase(event);
}

void Control::removeTarget(ControlEvent event)
{
    m_handlers.erase(event);
}

bool Control::hasTarget(ControlEvent event) const
{
    return m_handlers.contains(event);
}

void Control::sendActions(ControlEvent event)
{
    auto it = m_handlers.find(event);
    if (it == m_handlers.end())
        return;
    // The handler may drop the last other reference to this control or replace itself.
    auto protector = weak_from_this().lock();
    // The handler is copied, so the function that runs is not the map entry the handler might
    // replace.
    const Handler handler = it->second;
    handler(*this);
}

void Control::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        m_highlighted = false;
    setNeedsDisplay();
}

void Control::setSelected(bool selected)
{
    m_selected = selected;
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay();
}

bool Control::isTouchInside(const Touch& touch) const
{
    const Point p = touch.locationInView(this);
    // With 100 by 40 bounds, a touch counts as inside from -70 to 170 across and from -70 to 110
    // down.
    return bounds().insetBy(-kTouchSlack, -kTouchSlack).contains(p);
}

void Control::touchesBegan(const TouchSet& touches)
{
    // A disabled control, or an empty touch set, passes the event to View's handling.
    if (!m_enabled || touches.empty()) {
        View::touchesBegan(touches);
        return;
    }
    auto protector = weak_from_this().lock();
    const Touch& touch = *touches.front();
    // A new touch clears any earlier cancel.
    m_touchCancelled = false;
    m_tracking = beginTracking(touch);
    setHighlighted(true);
    sendActions(ControlEvent::TouchDown);
}

void Control::touchesMoved(const TouchSet& touches)
{
    if (!m_enabled || touches.empty()) {
        View::touchesMoved(touches);
        return;
    }
    // After a cancel, moves change neither tracking nor highlight.
    if (m_touchCancelled)
        return;
    const Touch& touch = *touches.front();
    if (m_tracking)
        m_tracking = continueTracking(touch);
    const bool inside = isTouchInside(touch);
    if (inside != m_highlighted)
        setHighlighted(inside);
}

void Control::touchesEnded(const TouchSet& touches)
{
    if (!m_enabled || touches.empty()) {
        View::touchesEnded(touches);
        return;
    }
    // The end of a cancelled touch clears the flag and sends no event.
    if (m_touchCancelled) {
        m_touchCancelled = false;
        return;
    }
    auto protector = weak_from_this().lock();
    const Touch& touch = *touches.front();
    const bool inside = isTouchInside(touch);
    if (m_tracking)
        endTracking(&touch);
    m_tracking = false;
    setHighlighted(false);
    sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches)
{
    if (!m_enabled) {
        View::touchesCancelled(touches);
        return;
    }
    auto protector = weak_from_this().lock();
    // A second cancel for the same touch is ignored, so TouchCancel is sent at most once per
    // touch.
    if (m_touchCancelled)
        return;
    m_touchCancelled = true;
    if (m_tracking)
        endTracking(nullptr);
    m_tracking = false;
    setHighlighted(false);
    sendActions(ControlEvent::TouchCancel);
}
