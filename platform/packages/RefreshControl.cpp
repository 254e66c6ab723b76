/*
 * Runs the state machine and drawing shared by the pull-to-refresh header and the load-more
 * footer; subclasses supply the placement, pull distance, texts and held inset. While the user
 * drags, scrollViewDidScroll moves the strip and switches between Idle and Pulling. A release or
 * beginRefreshing goes through startWorking to Refreshing, which holds the strip in view and runs
 * the callback. endRefreshing schedules finishEnding on a timer, which releases the inset, brings
 * the offset back into range and returns to Idle.
 */
#include "platform/packages/RefreshControl.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ScrollView.h"

namespace {
constexpr double kArrowOffset = 110; // from the middle to the arrow / spinner
const Color kTextColor = Color::white(0.35);
const Color kArrowColor = Color::white(0.55);
}

RefreshControl::RefreshControl(std::function<void()> callback)
    : View(Rect {0, 0, 0, kHeight})
    , m_callback(std::move(callback))
    , m_textFont(Font::boldSystemFont(14))
    , m_detailFont(Font::systemFont(12))
{
    setAutoresizingMask(Autoresizing::FlexibleWidth);
    setBackgroundColor(Color::clear());
}

RefreshControl::~RefreshControl()
{
    if (m_endTimer)
        m_endTimer->invalidate();
}

void RefreshControl::install(const std::shared_ptr<ScrollView>& scrollView)
{
    m_spinner = ActivityIndicatorView::create(ActivityIndicatorStyle::Gray);
    m_spinner->setHidesWhenStopped(true);
    addSubview(m_spinner);
    if (!scrollView)
        return;
    m_scrollView = scrollView;
    scrollView->addSubview(shared_from_this());
    // Registered as a weak observer, so the scroll view does not keep the control alive.
    scrollView->addScrollObserver(std::weak_ptr<ScrollViewDelegate>(sharedFromThis<RefreshControl>()));
    place();
}

void RefreshControl::place()
{
    auto scrollView = m_scrollView.lock();
    if (!scrollView)
        return;
    const Rect target = placement(*scrollView);
    if (frame() != target)
        setFrame(target);
}

void RefreshControl::setState(RefreshState state)
{
    // Repeated states are ignored, so stateDidChange and the redraw come only on a real change.
    if (state == m_state)
        return;
    const RefreshState previous = m_state;
    m_state = state;
    if (m_spinner) {
        if (state == RefreshState::Refreshing)
            m_spinner->startAnimating();
        else
            m_spinner->stopAnimating();
    }
    setNeedsDisplay();
    stateDidChange(previous);
}

void RefreshControl::beginRefreshing()
{
    if (m_state == RefreshState::Refreshing)
        return;
    // Not on screen yet: the work waits until the control is first drawn.
    if (!window()) {
        m_beginPending = true;
        return;
    }
    startWorking(true);
}

void RefreshControl::startWorking(bool fromCode)
{
    m_beginPending = false;
    if (m_state == RefreshState::Refreshing)
        return;
    // Holds a reference for the rest of the call, through the state change and the callback.
    auto self = sharedFromThis<RefreshControl>();
    setState(RefreshState::Refreshing);
    if (auto scrollView = m_scrollView.lock()) {
        place();
        holdInView(*scrollView, true);
        // A release lets the scroll view spring back to the widened edge by itself.
        if (fromCode && !scrollView->isTracking()) {
            const double edge = pullDistance(*scrollView);
            // When started from code with the strip not fully out, the content is animated to its
            // top edge for the header or its bottom edge for the footer. The half-point slack
            // avoids a scroll over rounding differences.
            if (edge < heldAmount() - 0.5)
                scrollView->setContentOffset(
                    arrowPointsDown() ? Point {scrollView->contentOffset().x, scrollView->minimumContentOffset().y}
                                      : Point {scrollView->contentOffset().x, scrollView->maximumContentOffset().y},
                    true);
        }
    }
    if (m_callback) {
        auto callback = m_callback;
        callback();
    }
}

void RefreshControl::endRefreshing()
{
    m_beginPending = false;
    // A second call while the end is already scheduled does not push it back.
    if (m_state != RefreshState::Refreshing || m_endTimer)
        return;
    std::weak_ptr<RefreshControl> weak = weakFromThis<RefreshControl>();
    m_endTimer = Timer::scheduled(kEndDelay, false, [weak](Timer&) {
        if (auto self = weak.lock())
            self->finishEnding();
    });
}

void RefreshControl::finishEnding()
{
    m_endTimer.reset();
    auto self = shared_from_this();
    if (auto scrollView = m_scrollView.lock()) {
        holdInView(*scrollView, false);
        if (!scrollView->isTracking()) {
            const Point offset = scrollView->contentOffset();
            const Point low = scrollView->minimumContentOffset();
            const Point high = scrollView->maximumContentOffset();
            // With the inset taken back, the offset can lie outside the range: a header held at y
            // = -64 with a minimum now of 0 is animated back to 0. During a drag the user's finger
            // decides instead.
            const Point inside {offset.x, std::clamp(offset.y, low.y, high.y)};
            if (inside != offset)
                scrollView->setContentOffset(inside, true);
        }
    }
    setState(RefreshState::Idle);
    place();
}

void RefreshControl::scrollViewDidScroll(ScrollView& scrollView)
{
    place();
    // While working, and when the scroll comes from a spring-back or from code rather than a drag,
    // the state is left as it is.
    if (m_state == RefreshState::Refreshing || !scrollView.isDragging())
        return;
    // With kHeight 64, a pull of 70 points gives Pulling and 50 points gives Idle, so pulling back
    // before release cancels.
    setState(pullDistance(scrollView) >= kHeight ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshControl::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate)
{
    // Only a release while Pulling starts work; passing false leaves the scroll to the release
    // itself.
    if (m_state == RefreshState::Pulling)
        startWorking(false);
}

void RefreshControl::layoutSubviews()
{
    place();
    if (!m_spinner)
        return;
    const Size size = m_spinner->sizeThatFits({});
    // The spinner sits where the arrow is drawn, kArrowOffset left of the middle and centred
    // vertically.
    m_spinner->setFrame({bounds().size.width / 2 - kArrowOffset - size.width / 2,
        (bounds().size.height - size.height) / 2, size.width, size.height});
}

void RefreshControl::drawContent(Canvas& canvas)
{
    if (m_beginPending) {
        // First drawn: start on the main loop, outside the drawing.
        m_beginPending = false;
        std::weak_ptr<RefreshControl> weak = weakFromThis<RefreshControl>();
        Dispatch::toMain([weak] {
            if (auto self = weak.lock())
                self->startWorking(true);
        });
    }
    // The footer follows the end of the content, which can change without a scroll (a reload):
    // the next layout pass, which comes after the scroll view has laid out its new content and
    // before anything is drawn, checks the place again.
    setNeedsLayout();

    const Rect area = bounds();
    const std::string detail = detailText();
    const double textHeight = m_textFont.lineHeight();
    // The detail line adds its height plus a 4-point gap, and the two lines are centred as one
    // block.
    const double detailHeight = detail.empty() ? 0 : m_detailFont.lineHeight() + 4;
    const double top = area.origin.y + (area.size.height - textHeight - detailHeight) / 2;
    canvas.drawText(stateText(), Rect {area.origin.x, top, area.size.width, textHeight}, m_textFont, kTextColor,
        TextAlignment::Center, 1);
    if (!detail.empty())
        canvas.drawText(detail, Rect {area.origin.x, top + textHeight + 4, area.size.width, m_detailFont.lineHeight()},
            m_detailFont, kTextColor, TextAlignment::Center, 1);

    if (m_state != RefreshState::Refreshing) {
        // For the header, Idle points down and Pulling up; for the footer, Idle points up and
        // Pulling down, so the arrow flips once the threshold is passed.
        const bool down = arrowPointsDown() == (m_state == RefreshState::Idle);
        drawArrow(canvas, {area.origin.x + area.size.width / 2 - kArrowOffset, area.origin.y + area.size.height / 2},
            down);
    }
}

void RefreshControl::drawArrow(Canvas& canvas, Point center, bool down) const
{
    // The arrow is 28 points long around center: a 3-point shaft ending 6 short of the tip, and a
    // head 14 wide and 9 deep.
    const double direction = down ? 1 : -1;
    const double half = 14;
    const Point tail {center.x, center.y - direction * half};
    const Point tip {center.x, center.y + direction * half};
    canvas.strokeLine(tail, {tip.x, tip.y - direction * 6}, 3, kArrowColor);
    canvas.fillPolygon({tip, {tip.x - 7, tip.y - direction * 9}, {tip.x + 7, tip.y - direction * 9}}, kArrowColor);
}
