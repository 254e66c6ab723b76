#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ContentInsetting.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

class Timer;
class Touch;

// A view whose content is larger than itself and moved by dragging. The content offset is the
// bounds' origin, so subviews placed in content coordinates move with it.
//
// It follows every touch on its content by interception (see Responder): a touch that moves more
// than kDragSlop on an axis that can scroll becomes a drag, which this view takes, so the view
// that the touch began on gets touchesCancelled; the content then follows the finger (past the
// edges at half rate when bouncing). On release the content coasts with the finger's speed and slows down,
// springs back inside the edges, or, with paging, snaps to a page. All motion is driven by run
// loop timers, so a manual clock drives it in tests. While the content moves, thin indicators drawn
// over it show where the visible part lies.
class ScrollView : public View, public ContentInsetting {
public:
    static constexpr double kDragSlop = 10;
    // Fraction of the speed kept after each millisecond of coasting.
    static constexpr double kDecelerationRate = 0.998;
    static constexpr double kFrameInterval = 1.0 / 60;
    // Seconds that snapping to a page or back inside the edges takes.
    static constexpr double kSnapDuration = 0.3;

    explicit ScrollView(Rect frame = {});
    ~ScrollView() override;
    static std::shared_ptr<ScrollView> create(Rect frame = {});

    [[nodiscard]] Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    [[nodiscard]] Point contentOffset() const { return bounds().origin; }
    // Moves the content at once (stopping any motion), or animated over kSnapDuration.
    void setContentOffset(Point offset, bool animated = false);
    [[nodiscard]] EdgeInsets contentInset() const override { return m_contentInset; }
    void setContentInset(EdgeInsets inset) override;
    // Scrolls the least that shows `rect` (content coordinates), within the edges.
    void scrollRectToVisible(const Rect& rect, bool animated);

    [[nodiscard]] bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    [[nodiscard]] bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    // Lets an axis be dragged (and bounce) even when the content fits.
    [[nodiscard]] bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    [[nodiscard]] bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }
    [[nodiscard]] bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    [[nodiscard]] bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalIndicator = shows; }
    [[nodiscard]] bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalIndicator = shows; }

    [[nodiscard]] std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // Further listeners that get every delegate call after the delegate (pull-to-refresh
    // controls watch the scroll view they sit in this way). Held weakly.
    void addScrollObserver(std::weak_ptr<ScrollViewDelegate> observer);

    // A finger is down on the content.
    [[nodiscard]] bool isTracking() const { return m_touch.lock() != nullptr; }
    [[nodiscard]] bool isDragging() const { return m_dragging; }
    [[nodiscard]] bool isDecelerating() const { return m_motion == Motion::Decelerating || m_motion == Motion::Settling; }

    // The smallest and largest offsets inside the edges.
    [[nodiscard]] Point minimumContentOffset() const;
    [[nodiscard]] Point maximumContentOffset() const;

    // The desktop's mouse wheel: moves the content by (dx, dy) within the edges (positive: towards
    // the end); a vertical wheel scrolls content that only scrolls sideways. With paging it turns
    // one page in the wheel's direction instead.
    void scrollByWheel(double dx, double dy);

    // Follows each touch from its start and takes it once it drags beyond the slop.
    bool shouldInterceptTouch(const Touch& touch) override;
    void touchInterceptionEnded(const Touch& touch) override;
    // The touches of a drag this view took move the content; touches of its content that come up
    // the responder chain stop here.
    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

    // The scroll indicators, while the content moves.
    void drawOverSubviews(Canvas& canvas) override;

protected:
    // Whether a drag may take a touch away from `view`, the view it began on. Views that use a
    // dragging finger themselves (a table's section index) say no here; the touch stays theirs.
    [[nodiscard]] virtual bool touchesShouldCancelInContentView(const View& view) const { return true; }
    // Subclasses hear of every offset change here (before the delegate).
    virtual void contentOffsetDidChange() { }

private:
    enum class Motion { None, Decelerating, Settling, Animating };

    void notify(const std::function<void(ScrollViewDelegate&)>& call);
    void applyOffset(Point offset);
    [[nodiscard]] bool canScrollHorizontally() const;
    [[nodiscard]] bool canScrollVertically() const;
    [[nodiscard]] Point clampedOffset(Point offset) const;
    [[nodiscard]] Point rubberBandedOffset(Point offset) const;

    [[nodiscard]] bool isFollowing(const Touch& touch) const;
    [[nodiscard]] bool isDraggingWith(const TouchSet& touches) const;
    void beginTouch(const Touch& touch);
    // True when the touch has just started a drag.
    bool startsDrag(const Touch& touch);
    void moveTouch(const Touch& touch);
    void endTouch(const Touch& touch, bool cancelled);
    void addSample(Point location);
    [[nodiscard]] Point releaseVelocity() const;
    [[nodiscard]] Point pagingTarget(Point velocity) const;

    void startMotion(Motion motion);
    void stopMotion();
    void settleTo(Point target, Motion motion);
    void tick();
    void finishMotion();

    void showIndicators();
    void hideIndicators();

    Size m_contentSize;
    EdgeInsets m_contentInset;
    bool m_pagingEnabled = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_scrollEnabled = true;
    bool m_showsHorizontalIndicator = true;
    bool m_showsVerticalIndicator = true;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::vector<std::weak_ptr<ScrollViewDelegate>> m_observers;

    // The touch being followed, where it started (window coordinates) and the offset then.
    std::weak_ptr<const Touch> m_touch;
    Point m_touchStart;
    Point m_offsetAtTouchStart;
    bool m_dragging = false;
    struct Sample {
        double time;
        Point location;
    };
    std::deque<Sample> m_samples;

    Motion m_motion = Motion::None;
    std::shared_ptr<Timer> m_timer;
    double m_lastTick = 0;
    Point m_velocity;
    Point m_settleFrom;
    Point m_settleTo;
    double m_settleStart = 0;

    bool m_showsIndicators = false;
};
