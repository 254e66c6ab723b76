/*
 * Draws a spinner of twelve spokes sized by its style, turned by a repeating timer that moves
 * `m_step` on by one and asks for a redraw on each tick. startAnimating shows the view and creates
 * the timer only once, stopAnimating invalidates and drops it, and isAnimating is simply whether a
 * timer is held. The timer captures only a weak pointer to the view, so a tick after the view is
 * gone invalidates the timer, and the destructor invalidates it too.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>
#include <numbers>

#include "platform/foundation/Timer.h"
#include "platform/graphics/Canvas.h"

namespace {

double sideFor(ActivityIndicatorStyle style)
{
    return style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
}

Color colorFor(ActivityIndicatorStyle style)
{
    // Gray draws half-grey spokes; both white styles draw white ones.
    return style == ActivityIndicatorStyle::Gray ? Color::white(0.5) : Color::whiteColor();
}

}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(Rect::make(0, 0, sideFor(style), sideFor(style)))
    , m_style(style)
    , m_color(colorFor(style))
{
    // The spinner is only a picture, so it takes no touches; it starts hidden because it is not
    // animating and hides when stopped by default.
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    if (m_timer)
        m_timer->invalidate();
}

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(ActivityIndicatorStyle style)
{
    return std::make_shared<ActivityIndicatorView>(style);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style)
{
    m_style = style;
    m_color = colorFor(style);
    // Changing the side changes the bounds, so the centre is kept and put back to leave the
    // spinner in the same place.
    const Point c = center();
    setBounds(Rect {bounds().origin, {sideFor(style), sideFor(style)}});
    setCenter(c);
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(Color color)
{
    m_color = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // A running spinner keeps showing; the new setting takes effect when it stops.
    if (!isAnimating())
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    setHidden(false);
    // A second start adds no second timer.
    if (m_timer)
        return;
    std::weak_ptr<ActivityIndicatorView> weakSelf = weakFromThis<ActivityIndicatorView>();
    // The weak capture keeps the timer from holding the view alive.
    m_timer = Timer::scheduled(kStepInterval, true, [weakSelf](Timer& timer) {
        auto self = weakSelf.lock();
        if (!self) {
            timer.invalidate();
            return;
        }
        // Wraps from 11 back to 0.
        self->m_step = (self->m_step + 1) % 12;
        self->setNeedsDisplay();
    });
}

void ActivityIndicatorView::stopAnimating()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    if (m_hidesWhenStopped)
        setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const
{
    return {sideFor(m_style), sideFor(m_style)};
}

void ActivityIndicatorView::drawContent(Canvas& canvas)
{
    const Rect area = bounds();
    const double radius = std::min(area.width(), area.height()) / 2;
    const Point c = area.center();
    const double width = std::max(1.5, radius * 0.2);
    for (int spoke = 0; spoke < 12; ++spoke) {
        // The spoke of the current step is brightest; those behind it fade out.
        const int age = (m_step - spoke + 12) % 12;
        // The current spoke has alpha 1 and each step older loses 0.75/11; with `m_step` 3, spoke
        // 3 has age 0 and alpha 1, while spoke 4 has age 11 and alpha 0.25, the faintest.
        const double alpha = 1.0 - age * (0.75 / 11);
        // Spoke 0 lies at -π/2 and each following spoke sits 30° further on.
        const double angle = spoke * (2 * std::numbers::pi / 12) - std::numbers::pi / 2;
        // Spokes run from half the radius to half a stroke width short of it; for WhiteLarge the
        // radius is 18.5 and the width 3.7, so a spoke runs from 9.25 to 16.65.
        const Point from {c.x + std::cos(angle) * radius * 0.5, c.y + std::sin(angle) * radius * 0.5};
        const Point to {c.x + std::cos(angle) * (radius - width / 2), c.y + std::sin(angle) * (radius - width / 2)};
        // The fade multiplies the colour's own alpha, so a translucent colour stays translucent.
        canvas.strokeLine(from, to, width, m_color.withAlpha(m_color.alpha * alpha));
    }
}
