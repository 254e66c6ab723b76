/*
 * Draws a row of dots, one per page, centred in the bounds, with the current page's dot in its own
 * colour. Changing the page count re-clamps the current page, so the two stay consistent. A tap
 * that ends on the left or right half moves one page that way, and ValueChanged is sent only when
 * the page actually changed.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Touch.h"

PageControl::PageControl(Rect frame)
    : Control(frame)
{
}

std::shared_ptr<PageControl> PageControl::create(Rect frame)
{
    return std::make_shared<PageControl>(frame);
}

void PageControl::setNumberOfPages(int pages)
{
    m_numberOfPages = std::max(0, pages);
    setCurrentPage(m_currentPage);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    // Clamps to 0..count-1, or to 0 when there are no pages; for example, with 5 pages a request
    // for 7 gives 4.
    m_currentPage = std::clamp(page, 0, std::max(0, m_numberOfPages - 1));
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(Color color)
{
    m_pageIndicatorTintColor = color;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(Color color)
{
    m_currentPageIndicatorTintColor = color;
    setNeedsDisplay();
}

Rect PageControl::dotRect(int page) const
{
    const Rect area = bounds();
    // Example: 3 dots span 2 × kDotPitch + kDotSize, and the first starts half that span left of
    // the centre.
    const double rowWidth = m_numberOfPages > 0 ? (m_numberOfPages - 1) * kDotPitch + kDotSize : 0;
    const double left = area.midX() - rowWidth / 2;
    return Rect::make(left + page * kDotPitch, area.midY() - kDotSize / 2, kDotSize, kDotSize);
}

void PageControl::touchesEnded(const TouchSet& touches)
{
    // Keeps this control alive while its action handlers run.
    auto protector = shared_from_this();
    if (isTracking() && !touches.empty() && isTouchInside(*touches.front()) && m_numberOfPages > 0) {
        const Point p = touches.front()->locationInView(this);
        const int before = m_currentPage;
        setCurrentPage(p.x < bounds().midX() ? m_currentPage - 1 : m_currentPage + 1);
        if (m_currentPage != before)
            sendActions(ControlEvent::ValueChanged);
    }
    Control::touchesEnded(touches);
}

Size PageControl::sizeThatFits(Size) const
{
    const double rowWidth = m_numberOfPages > 0 ? (m_numberOfPages - 1) * kDotPitch + kDotSize : 0;
    return {rowWidth, 37};
}

void PageControl::drawContent(Canvas& canvas)
{
    for (int page = 0; page < m_numberOfPages; ++page)
        canvas.fillEllipse(dotRect(page),
            page == m_currentPage ? m_currentPageIndicatorTintColor : m_pageIndicatorTintColor);
}
