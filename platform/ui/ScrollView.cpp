/*
 * Moves the content offset, which is the bounds origin, in response to touches, wheel events and
 * code. A followed touch becomes a drag once it passes the slop, and the content then follows the
 * finger with rubber-banding. On release, control passes to a repeating timer whose tick coasts,
 * springs back or snaps to a page until finishMotion. Every offset change in this file goes
 * through applyOffset. applyOffset updates the bounds, calls the subclass hook, shows the
 * indicators, then tells the delegate and then each observer. beginTouch must set the touch state
 * (m_touch, m_touchStart, m_offsetAtTouchStart, m_samples) before startsDrag, moveTouch or
 * endTouch read it. startMotion and stopMotion own the motion state (m_motion, m_timer,
 * m_velocity, the m_settle fields).
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Touch.h"

namespace {

// Below this release speed (points a second) a drag just stops.
constexpr double kMinFlingVelocity = 20;
// Coasting ends below this speed.
constexpr double kStopVelocity = 10;
// A release faster than this turns the page even when less than half of it was dragged.
constexpr double kPageFlingVelocity = 300;
// The finger's speed is taken over its last moves within this many seconds.
constexpr double kVelocityWindow = 0.1;
// Past an edge, coasting loses speed this much faster each millisecond.
constexpr double kOvershootRate = 0.98;
// Indicator bar width, gap from the view's edge, and shortest bar length, all in points.
constexpr double kIndicatorThickness = 2.5;
constexpr double kIndicatorInset = 2;
constexpr double kMinimumIndicatorLength = 7;

// Sample times, tick times and settle start all read this one clock, so their differences are
// consistent.
double now()
{
    return RunLoop::main().now();
}

}

// Clipping keeps content that is scrolled outside the bounds from drawing outside the view.
ScrollView::ScrollView(Rect frame)
    : View(frame)
{
    setClipsToBounds(true);
}

// The timer repeats, so it is invalidated here. Its callback would also invalidate it once the
// weak self has expired.
ScrollView::~ScrollView()
{
    if (m_timer)
        m_timer->invalidate();
}

std::shared_ptr<ScrollView> ScrollView::create(Rect frame)
{
    return std::make_shared<ScrollView>(frame);
}

// Size and inset change the scroll range, so layout is requested. The current offset is not
// re-clamped here.
void ScrollView::setContentSize(Size size)
{
    m_contentSize = size;
    setNeedsLayout();
}

void ScrollView::setContentInset(EdgeInsets inset)
{
    m_contentInset = inset;
    setNeedsLayout();
}

// Stopping first keeps a pending tick from overwriting the new offset. An animated move to the
// current offset is applied directly as a no-op, so no timer starts. The offset is used unclamped.
void ScrollView::setContentOffset(Point offset, bool animated)
{
    stopMotion();
    if (animated && offset != contentOffset())
        settleTo(offset, Motion::Animating);
    else
        applyOffset(offset);
}

// Example: visible y 100..1124 and rect y 1000..1200 give target y 176. With rect y 50..1200 the
// second check then lowers it to 50, so a rect bigger than the view shows its top or left edge.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    const Rect visible = bounds();
    Point target = visible.origin;
    if (rect.maxX() > visible.maxX())
        target.x += rect.maxX() - visible.maxX();
    if (rect.minX() < target.x)
        target.x = rect.minX();
    if (rect.maxY() > visible.maxY())
        target.y += rect.maxY() - visible.maxY();
    if (rect.minY() < target.y)
        target.y = rect.minY();
    setContentOffset(clampedOffset(target), animated);
}

// No duplicate check: an observer added twice hears each call twice. Expired entries are pruned
// after the next notify.
void ScrollView::addScrollObserver(std::weak_ptr<ScrollViewDelegate> observer)
{
    m_observers.push_back(std::move(observer));
}

// Insets allow negative offsets. A top inset of 64 lets the content rest at y = -64 with the
// inset's space above it.
Point ScrollView::minimumContentOffset() const
{
    return {-m_contentInset.left, -m_contentInset.top};
}

// Example: content 2000 tall, bottom inset 0 and view 1024 tall give a maximum y of 976. Content
// 500 tall gives a maximum equal to the minimum, so the range collapses and clamping still has low
// <= high.
Point ScrollView::maximumContentOffset() const
{
    const Point low = minimumContentOffset();
    const Size visible = bounds().size;
    return {std::max(low.x, m_contentSize.width + m_contentInset.right - visible.width),
        std::max(low.y, m_contentSize.height + m_contentInset.bottom - visible.height)};
}

// The content plus both insets must exceed the view, unless always-bounce is set. With scrolling
// disabled, the axis never scrolls.
bool ScrollView::canScrollHorizontally() const
{
    return m_scrollEnabled
        && (m_alwaysBounceHorizontal
            || m_contentSize.width + m_contentInset.left + m_contentInset.right > bounds().size.width);
}

bool ScrollView::canScrollVertically() const
{
    return m_scrollEnabled
        && (m_alwaysBounceVertical
            || m_contentSize.height + m_contentInset.top + m_contentInset.bottom > bounds().size.height);
}

Point ScrollView::clampedOffset(Point offset) const
{
    const Point low = minimumContentOffset();
    const Point high = maximumContentOffset();
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

// Past an edge only half the excess is kept. With min 0, the value -40 becomes -20. Without
// bouncing the value stops at the edge.
Point ScrollView::rubberBandedOffset(Point offset) const
{
    const Point low = minimumContentOffset();
    const Point high = maximumContentOffset();
    auto band = [this](double value, double min, double max) {
        if (value < min)
            return m_bounces ? min - (min - value) / 2 : min;
        if (value > max)
            return m_bounces ? max + (value - max) / 2 : max;
        return value;
    };
    return {band(offset.x, low.x, high.x), band(offset.y, low.y, high.y)};
}

// The protector keeps this view alive if a callback drops its last owner. The observer list is
// copied so callbacks can add observers without disturbing the loop. The delegate goes first, then
// observers in the order they were added.
void ScrollView::notify(const std::function<void(ScrollViewDelegate&)>& call)
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        call(*delegate);
    auto observers = m_observers;
    for (auto& weak : observers) {
        if (auto observer = weak.lock())
            call(*observer);
    }
    std::erase_if(m_observers, [](const auto& weak) { return weak.expired(); });
}

// An unchanged offset returns before any side effect, so no didScroll is sent. The bounds are set
// first so every callback below reads the new offset.
void ScrollView::applyOffset(Point offset)
{
    if (offset == contentOffset())
        return;
    setBounds(Rect {offset, bounds().size});
    setNeedsLayout();
    contentOffsetDidChange();
    showIndicators();
    notify([this](ScrollViewDelegate& delegate) { delegate.scrollViewDidScroll(*this); });
}

// In the swap example, dx 0 and dy 5 on sideways-only content become dx 5.
void ScrollView::scrollByWheel(double dx, double dy)
{
    if (!m_scrollEnabled)
        return;
    // A plain wheel turns only vertically; content that scrolls only sideways takes it sideways.
    if (dx == 0 && !canScrollVertically() && canScrollHorizontally())
        std::swap(dx, dy);
    if (!canScrollHorizontally())
        dx = 0;
    if (!canScrollVertically())
        dy = 0;
    if (dx == 0 && dy == 0)
        return;
    if (m_pagingEnabled) {
        // One page per wheel event, counted from the page already being snapped to.
        const Point base = m_motion == Motion::Settling ? m_settleTo : contentOffset();
        Point target = base;
        // The larger wheel delta picks the axis, and a tie goes horizontal. Example: width 768,
        // base x 768 and dx > 0 give round(1 + 1) * 768 = 1536. A second event while still
        // settling counts from 1536 and reaches 2304.
        if (std::abs(dx) >= std::abs(dy))
            target.x = std::round(base.x / bounds().size.width + (dx > 0 ? 1 : -1)) * bounds().size.width;
        else
            target.y = std::round(base.y / bounds().size.height + (dy > 0 ? 1 : -1)) * bounds().size.height;
        target = clampedOffset(target);
        if (target != contentOffset())
            settleTo(target, Motion::Settling);
        return;
    }
    // Without paging, any coast or settle is stopped so the next tick cannot pull the content away
    // from the wheel's position.
    stopMotion();
    const Point offset = contentOffset();
    applyOffset(clampedOffset({offset.x + dx, offset.y + dy}));
}

// Began only starts following and never intercepts, so the content view still receives the touch.
// Moved and Stationary intercept once startsDrag reports a new drag.
bool ScrollView::shouldInterceptTouch(const Touch& touch)
{
    switch (touch.phase()) {
    case TouchPhase::Began:
        beginTouch(touch);
        return false;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        return startsDrag(touch);
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        return false;
    }
    return false;
}

// Passing cancelled as true means zero release velocity. endTouch returns at once for a touch this
// view no longer follows.
void ScrollView::touchInterceptionEnded(const Touch& touch)
{
    // The touch ended without dragging here, or another view took it.
    endTouch(touch, true);
}

void ScrollView::touchesBegan(const TouchSet& touches)
{
    // A touch is followed from its start through interception; one that the content passes on
    // ends here.
}

// Only the first touch of the set counts, and only while it is the dragging touch this view
// follows.
void ScrollView::touchesMoved(const TouchSet& touches)
{
    if (isDraggingWith(touches))
        moveTouch(*touches.front());
}

void ScrollView::touchesEnded(const TouchSet& touches)
{
    if (isDraggingWith(touches))
        endTouch(*touches.front(), false);
}

void ScrollView::touchesCancelled(const TouchSet& touches)
{
    if (isDraggingWith(touches))
        endTouch(*touches.front(), true);
}

// The touch is compared by address. An expired weak pointer yields null, which never matches a
// live touch.
bool ScrollView::isFollowing(const Touch& touch) const
{
    return m_touch.lock().get() == &touch;
}

bool ScrollView::isDraggingWith(const TouchSet& touches) const
{
    return m_dragging && !touches.empty() && touches.front() && isFollowing(*touches.front());
}

// With scrolling disabled, nothing is recorded. An Animating move from setContentOffset is not
// caught by a finger; only coasting and settling are.
void ScrollView::beginTouch(const Touch& touch)
{
    if (!m_scrollEnabled)
        return;
    // A finger on moving content catches it where it is.
    if (m_motion == Motion::Decelerating || m_motion == Motion::Settling)
        stopMotion();
    // Assumes the Touch is owned by a shared_ptr, since the link is kept weakly.
    m_touch = touch.weak_from_this();
    m_dragging = false;
    m_touchStart = touch.locationInView(nullptr);
    m_offsetAtTouchStart = contentOffset();
    m_samples.clear();
    addSample(m_touchStart);
}

// Example: with only vertical scrolling, dx 30 and dy 8 are not far, because the horizontal axis
// cannot scroll. The location is only sampled.
bool ScrollView::startsDrag(const Touch& touch)
{
    if (m_dragging || !isFollowing(touch))
        return false;
    const Point location = touch.locationInView(nullptr);
    const double dx = location.x - m_touchStart.x;
    const double dy = location.y - m_touchStart.y;
    const bool far = (canScrollHorizontally() && std::abs(dx) > kDragSlop)
        || (canScrollVertically() && std::abs(dy) > kDragSlop);
    if (!far) {
        addSample(location);
        return false;
    }
    // A content view that refuses keeps the touch. Following stops, so later moves of this touch
    // fail isFollowing.
    if (auto owner = touch.view(); owner && owner.get() != this && !touchesShouldCancelInContentView(*owner)) {
        m_touch.reset();
        return false;
    }
    // The drag's first move comes next through touchesMoved, as every later one does.
    auto protector = shared_from_this();
    stopMotion();
    m_dragging = true;
    notify([this](ScrollViewDelegate& delegate) { delegate.scrollViewWillBeginDragging(*this); });
    // The willBeginDragging handlers run before this line and may have changed m_dragging or
    // m_touch, so the result reflects their state afterwards.
    return m_dragging && isFollowing(touch);
}

// Window coordinates keep the reference steady while the content moves. Example: start offset y
// 100, finger from y 500 to y 440, target y 160. Locked axes keep the start offset.
void ScrollView::moveTouch(const Touch& touch)
{
    const Point location = touch.locationInView(nullptr);
    addSample(location);
    Point target = m_offsetAtTouchStart;
    if (canScrollHorizontally())
        target.x -= location.x - m_touchStart.x;
    if (canScrollVertically())
        target.y -= location.y - m_touchStart.y;
    applyOffset(rubberBandedOffset(target));
}

// At least two samples are always kept. Example: times 0, 0.05 and 0.2 drop 0 and then stop at two
// samples, so 0.05 stays although it is outside the window.
void ScrollView::addSample(Point location)
{
    m_samples.push_back({now(), location});
    while (m_samples.size() > 2 && m_samples.front().time < m_samples.back().time - kVelocityWindow)
        m_samples.pop_front();
}

// m_touch is cleared before any callback, so isTracking() is already false inside the delegate
// calls.
void ScrollView::endTouch(const Touch& touch, bool cancelled)
{
    if (!isFollowing(touch))
        return;
    auto protector = shared_from_this();
    m_touch.reset();
    addSample(touch.locationInView(nullptr));
    const Point offset = contentOffset();
    if (!m_dragging) {
        // A tap that caught bouncing content lets it settle again.
        if (clampedOffset(offset) != offset)
            settleTo(clampedOffset(offset), Motion::Settling);
        return;
    }
    m_dragging = false;
    // Velocity on an axis that cannot scroll is zeroed, so it can neither coast nor change pages.
    Point velocity = cancelled ? Point {} : releaseVelocity();
    if (!canScrollHorizontally())
        velocity.x = 0;
    if (!canScrollVertically())
        velocity.y = 0;

    if (m_pagingEnabled) {
        const Point target = pagingTarget(velocity);
        const bool willDecelerate = target != offset;
        notify([&](ScrollViewDelegate& delegate) { delegate.scrollViewDidEndDragging(*this, willDecelerate); });
        if (willDecelerate)
            settleTo(target, Motion::Settling);
        else
            hideIndicators();
        return;
    }
    // Released past an edge, the content springs back with willDecelerate true. It settles from
    // contentOffset() read again after the handlers, which may have moved it.
    if (clampedOffset(offset) != offset) {
        notify([this](ScrollViewDelegate& delegate) { delegate.scrollViewDidEndDragging(*this, true); });
        settleTo(clampedOffset(contentOffset()), Motion::Settling);
        return;
    }
    if (std::abs(velocity.x) >= kMinFlingVelocity || std::abs(velocity.y) >= kMinFlingVelocity) {
        notify([this](ScrollViewDelegate& delegate) { delegate.scrollViewDidEndDragging(*this, true); });
        m_velocity = velocity;
        startMotion(Motion::Decelerating);
        return;
    }
    notify([this](ScrollViewDelegate& delegate) { delegate.scrollViewDidEndDragging(*this, false); });
    hideIndicators();
}

// Example: samples (0.00, y 500), (0.05, y 450) and (0.10, y 400) give y = (500 - 400) / 0.1 =
// 1000 points a second. Samples older than the window are skipped. The last sample always
// qualifies, so first is set.
Point ScrollView::releaseVelocity() const
{
    if (m_samples.size() < 2)
        return {};
    const Sample& last = m_samples.back();
    const Sample* first = &m_samples.front();
    for (const Sample& sample : m_samples) {
        if (sample.time >= last.time - kVelocityWindow) {
            first = &sample;
            break;
        }
    }
    const double dt = last.time - first->time;
    if (dt <= 0)
        return {};
    // The content moves against the finger.
    return {(first->location.x - last.location.x) / dt, (first->location.y - last.location.y) / dt};
}

// Example: page 768, start 768, current 1000. Speed 0 gives round(1.30) = page 1 at 768, and speed
// 400 gives floor(1.30) + 1 = page 2 at 1536. A drag to 2400 from page 1 rounds to 3 and is
// clamped to 2.
Point ScrollView::pagingTarget(Point velocity) const
{
    const Point offset = contentOffset();
    const Size page = bounds().size;
    auto pick = [](double current, double start, double size, double speed) {
        if (size <= 0)
            return current;
        const double startPage = std::round(start / size);
        double target = std::round(current / size);
        if (speed > kPageFlingVelocity)
            target = std::floor(current / size) + 1;
        else if (speed < -kPageFlingVelocity)
            target = std::ceil(current / size) - 1;
        // A drag turns at most one page.
        target = std::clamp(target, startPage - 1, startPage + 1);
        return target * size;
    };
    Point target = offset;
    if (canScrollHorizontally())
        target.x = pick(offset.x, m_offsetAtTouchStart.x, page.width, velocity.x);
    if (canScrollVertically())
        target.y = pick(offset.y, m_offsetAtTouchStart.y, page.height, velocity.y);
    return clampedOffset(target);
}

// Restarting the clock makes the first tick's dt count from now. An existing timer is reused, so
// switching motion never runs two timers. The timer holds only a weak self and invalidates itself
// once the view is gone.
void ScrollView::startMotion(Motion motion)
{
    m_motion = motion;
    m_lastTick = now();
    if (m_timer)
        return;
    std::weak_ptr<ScrollView> weakSelf = weakFromThis<ScrollView>();
    m_timer = Timer::scheduled(kFrameInterval, true, [weakSelf](Timer& timer) {
        auto self = weakSelf.lock();
        if (!self) {
            timer.invalidate();
            return;
        }
        self->tick();
    });
    showIndicators();
}

// Stops the timer without hiding indicators or notifying; finishMotion adds those.
void ScrollView::stopMotion()
{
    m_motion = Motion::None;
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void ScrollView::settleTo(Point target, Motion motion)
{
    m_settleFrom = contentOffset();
    m_settleTo = target;
    m_settleStart = now();
    startMotion(motion);
}

// dt is kept non-negative in case the clock steps back. In the None case the timer stops itself.
void ScrollView::tick()
{
    const double time = now();
    const double dt = std::max(0.0, time - m_lastTick);
    m_lastTick = time;
    switch (m_motion) {
    case Motion::None:
        stopMotion();
        return;
    case Motion::Decelerating: {
        const Point current = contentOffset();
        const Point clamped = clampedOffset(current);
        // At 60 frames a second (dt about 16.7 ms) about 96.7 % of the speed is kept per frame.
        // Past an edge the rate is about 71 %.
        const double decay = std::pow(kDecelerationRate, dt * 1000);
        const double overshootDecay = std::pow(kOvershootRate, dt * 1000);
        m_velocity.x *= current.x != clamped.x ? overshootDecay : decay;
        m_velocity.y *= current.y != clamped.y ? overshootDecay : decay;
        Point next {current.x + m_velocity.x * dt, current.y + m_velocity.y * dt};
        // Without bouncing, an axis that meets an edge stops dead, and its velocity is zeroed so
        // it cannot push again.
        if (!m_bounces) {
            const Point inside = clampedOffset(next);
            if (inside.x != next.x)
                m_velocity.x = 0;
            if (inside.y != next.y)
                m_velocity.y = 0;
            next = inside;
        }
        applyOffset(next);
        // Once both speeds fall below the stop speed, content left outside the edges springs back;
        // otherwise the motion ends.
        if (std::abs(m_velocity.x) < kStopVelocity && std::abs(m_velocity.y) < kStopVelocity) {
            const Point here = contentOffset();
            if (clampedOffset(here) != here)
                settleTo(clampedOffset(here), Motion::Settling);
            else
                finishMotion();
        }
        return;
    }
    case Motion::Settling:
    case Motion::Animating: {
        // Ease-out cubic: halfway through the time, 1 - 0.5^3 = 87.5 % of the distance is covered.
        // The last frame applies the exact target.
        const double progress = std::clamp((time - m_settleStart) / kSnapDuration, 0.0, 1.0);
        const double eased = 1 - std::pow(1 - progress, 3);
        if (progress >= 1) {
            applyOffset(m_settleTo);
            finishMotion();
            return;
        }
        applyOffset({m_settleFrom.x + (m_settleTo.x - m_settleFrom.x) * eased,
            m_settleFrom.y + (m_settleTo.y - m_settleFrom.y) * eased});
        return;
    }
    }
}

// The motion is read before stopMotion resets it. A code-started Animating move ends without
// didEndDecelerating.
void ScrollView::finishMotion()
{
    const Motion ended = m_motion;
    stopMotion();
    hideIndicators();
    if (ended == Motion::Decelerating || ended == Motion::Settling)
        notify([this](ScrollViewDelegate& delegate) { delegate.scrollViewDidEndDecelerating(*this); });
}

// Indicators appear only while dragging or moving. A plain setContentOffset first sets the motion
// to None and so shows none.
void ScrollView::showIndicators()
{
    if ((!m_dragging && m_motion == Motion::None) || m_showsIndicators)
        return;
    m_showsIndicators = true;
    setNeedsDisplay();
}

void ScrollView::hideIndicators()
{
    if (!m_showsIndicators)
        return;
    m_showsIndicators = false;
    setNeedsDisplay();
}

// Example: visible height 1024 and content 4096 give a bar 256 long with 1024 - 256 - 4 = 764
// points of travel. Halfway through the range the bar sits 2 + 382 below the top.
void ScrollView::drawOverSubviews(Canvas& canvas)
{
    if (!m_showsIndicators)
        return;
    const Rect visible = presentationBounds();
    const Point low = minimumContentOffset();
    const Point high = maximumContentOffset();
    // Where along its track an indicator sits: the offset's share of the scrolling range.
    auto fraction = [](double value, double min, double max) {
        // An empty range puts the bar at the start of its track.
        return max > min ? std::clamp((value - min) / (max - min), 0.0, 1.0) : 0.0;
    };
    const Color color = Color::white(0, 0.35);
    constexpr double radius = kIndicatorThickness / 2;

    const double contentHeight = m_contentSize.height + m_contentInset.top + m_contentInset.bottom;
    if (m_showsVerticalIndicator && contentHeight > visible.height()) {
        const double length = std::max(kMinimumIndicatorLength, visible.height() * visible.height() / contentHeight);
        const double travel = visible.height() - length - 2 * kIndicatorInset;
        canvas.fillRoundedRect(Rect::make(visible.maxX() - kIndicatorThickness - kIndicatorInset,
                                   visible.minY() + kIndicatorInset + travel * fraction(visible.minY(), low.y, high.y),
                                   kIndicatorThickness, length),
            radius, color);
    }
    const double contentWidth = m_contentSize.width + m_contentInset.left + m_contentInset.right;
    if (m_showsHorizontalIndicator && contentWidth > visible.width()) {
        const double length = std::max(kMinimumIndicatorLength, visible.width() * visible.width() / contentWidth);
        const double travel = visible.width() - length - 2 * kIndicatorInset;
        canvas.fillRoundedRect(
            Rect::make(visible.minX() + kIndicatorInset + travel * fraction(visible.minX(), low.x, high.x),
                visible.maxY() - kIndicatorThickness - kIndicatorInset, length, kIndicatorThickness),
            radius, color);
    }
}
