/*
 * Keeps a switch at one fixed size, flips its state on a tap that ends inside it, and draws a
 * rounded track with a knob on the side matching the state.
 */
#include "platform/ui/Switch.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Touch.h"

// Only the given origin is used; the size is always kSize.
Switch::Switch(Rect frame)
    : Control(Rect {frame.origin, kSize})
{
}

std::shared_ptr<Switch> Switch::create(Rect frame)
{
    return std::make_shared<Switch>(frame);
}

// Unchanged values skip the redraw. Setting the state from code sends no event.
void Switch::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    setNeedsDisplay();
}

void Switch::touchesEnded(const TouchSet& touches)
{
    // Flip before the base sends touch-up-inside, so that handler reads the new state.
    auto protector = shared_from_this();
    if (isTracking() && !touches.empty() && isTouchInside(*touches.front())) {
        setOn(!m_on);
        sendActions(ControlEvent::ValueChanged);
    }
    Control::touchesEnded(touches);
}

// With a non-identity transform, the frame is not reset.
void Switch::layoutSubviews()
{
    // A frame set after creation must not change the switch's size either; it keeps its origin.
    const Rect current = frame();
    if (current.size != kSize && transform().isIdentity())
        setFrame(Rect {current.origin, kSize});
}

void Switch::drawContent(Canvas& canvas)
{
    const Rect track = Rect {bounds().origin, kSize};
    const double radius = kSize.height / 2;
    const Color onColor = Color::rgb255(76, 217, 100);
    const Color offBorder = Color::rgb255(229, 229, 229);
    if (m_on) {
        canvas.fillRoundedRect(track, radius, onColor);
    } else {
        canvas.fillRoundedRect(track, radius, Color::whiteColor());
        canvas.strokeRoundedRect(track, radius, 1.5, offBorder);
    }
    // The knob is 27 points wide with a 2-point margin, so it sits at x 22 when on and at x 2 when
    // off.
    const double knob = kSize.height - 4;
    const double knobX = m_on ? track.maxX() - 2 - knob : track.minX() + 2;
    const Rect knobRect = Rect::make(knobX, track.minY() + 2, knob, knob);
    canvas.fillEllipse(knobRect, isHighlighted() ? Color::white(0.95) : Color::whiteColor());
    canvas.strokeEllipse(knobRect, 0.5, Color::white(0, 0.15));
}
