/*
 * Builds a toast sized to its wrapped text, centres it on a point in the parent view, and lets two
 * one-shot timers fade it out and remove it. show() measures the text against the width left after
 * the margins and padding, adds the toast to the view and then calls scheduleEnd(). scheduleEnd()
 * needs the toast to be held by a shared pointer already. drawContent() paints the rounded plate
 * and the centred text inside the padding.
 */
#include "platform/packages/Toast.h"

#include <algorithm>

#include "platform/foundation/Timer.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"

namespace {
constexpr double kCornerRadius = 8;
constexpr double kSideMargin = 20;
}

Toast::Toast(std::string text, double duration)
    : m_text(std::move(text))
    , m_duration(duration)
    , m_font(Font::systemFont(16))
{
    setUserInteractionEnabled(false);
    setBackgroundColor(Color::clear());
}

std::shared_ptr<Toast> Toast::show(const std::shared_ptr<View>& view, std::string text, double duration, Point center)
{
    auto toast = std::make_shared<Toast>(std::move(text), duration);
    // Without a view the toast is returned unsized, and no timers are set.
    if (!view)
        return toast;
    // The plate is as wide as the text needs, but never wider than the view allows.
    const double widest = std::max(view->bounds().width() - 2 * kSideMargin - 2 * kPadding, 1.0);
    const Size textSize = TextLayout::measure(toast->m_text, toast->m_font, Size{widest, 0}, LineBreakMode::WordWrap, 0);
    const Size plate{textSize.width + 2 * kPadding, textSize.height + 2 * kPadding};
    toast->setFrame(Rect::make(center.x - plate.width / 2, center.y - plate.height / 2, plate.width, plate.height));
    view->addSubview(toast);
    toast->scheduleEnd();
    return toast;
}

void Toast::scheduleEnd()
{
    // The timers hold the toast until its time is over, whatever happens to the view it is in.
    auto self = sharedFromThis<Toast>();
    // A duration shorter than the fade starts fading at once: 0.2 gives fadeStart 0 and a 0.2
    // fade, while 2.0 gives fadeStart 1.7 and a 0.3 fade.
    const double fadeStart = std::max(0.0, m_duration - kFadeDuration);
    const double fade = m_duration - fadeStart;
    Timer::scheduled(fadeStart, false, [self, fade](Timer&) {
        View::animate(fade, [&self] { self->setAlpha(0); });
    });
    Timer::scheduled(m_duration, false, [self](Timer&) { self->removeFromSuperview(); });
}

void Toast::drawContent(Canvas& canvas)
{
    const Rect plate = bounds();
    canvas.fillRoundedRect(plate, kCornerRadius, Color::white(0, 0.8));
    canvas.drawText(m_text, plate.insetBy(kPadding, kPadding), m_font, Color::whiteColor(), TextAlignment::Center, 0,
        LineBreakMode::WordWrap);
}
