#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

class ActivityIndicatorView;
class ScrollView;
class Timer;

enum class RefreshState {
    Idle, // resting, or pulled less than the threshold
    Pulling, // pulled past the threshold: letting go now starts the work
    Refreshing, // working; the callback has run and endRefreshing() has not yet taken effect
};

// What the pull-to-refresh header and the load-more footer share: a strip of kHeight points at one
// end of a scroll view's content that follows the scroll view's drags (as a scroll observer), shows
// a text for each state and an arrow or, while working, a spinner.
//
// A drag that pulls the strip fully into view switches to Pulling; letting go then switches to
// Refreshing, keeps the strip in view by widening the content inset, and runs the callback.
// endRefreshing() returns to Idle kEndDelay seconds later by the run loop's clock.
class RefreshControl : public View, public ScrollViewDelegate {
public:
    static constexpr double kHeight = 64;
    static constexpr double kEndDelay = 0.3;

    ~RefreshControl() override;

    [[nodiscard]] RefreshState state() const { return m_state; }
    [[nodiscard]] bool isRefreshing() const { return m_state == RefreshState::Refreshing; }
    [[nodiscard]] std::string stateText() const { return textForState(m_state); }
    [[nodiscard]] std::shared_ptr<ScrollView> scrollView() const { return m_scrollView.lock(); }

    // Starts the work as if pulled and let go. Before the control is in a window it only takes
    // note, and starts when it is first drawn.
    void beginRefreshing();
    // Back to Idle kEndDelay seconds from now (nothing when not working).
    void endRefreshing();
    // A begin that waits for the first drawing.
    [[nodiscard]] bool isBeginPending() const { return m_beginPending; }

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

    void layoutSubviews() override;
    void drawContent(Canvas& canvas) override;

protected:
    explicit RefreshControl(std::function<void()> callback);
    // Puts the control into `scrollView` and starts observing it (called by the subclasses' attach).
    void install(const std::shared_ptr<ScrollView>& scrollView);

    [[nodiscard]] virtual std::string textForState(RefreshState state) const = 0;
    // How far the content is pulled past this control's edge, in points (negative when not).
    [[nodiscard]] virtual double pullDistance(const ScrollView& scrollView) const = 0;
    // Where the strip lies in the scroll view's content coordinates.
    [[nodiscard]] virtual Rect placement(const ScrollView& scrollView) const = 0;
    // Adds (true) or takes back (false) the room that keeps the strip in view while working.
    virtual void holdInView(ScrollView& scrollView, bool hold) = 0;
    // The arrow points the way to pull: down for the header, up for the footer (when idle).
    [[nodiscard]] virtual bool arrowPointsDown() const = 0;
    // Called when the state changes, after the texts are updated.
    virtual void stateDidChange(RefreshState previous) { }
    // Room under the state text for a second line (the header's last-update line).
    [[nodiscard]] virtual std::string detailText() const { return {}; }

    void place();
    // Points added to the scroll view's inset while working (0 otherwise).
    [[nodiscard]] double heldAmount() const { return m_heldAmount; }
    void setHeldAmount(double amount) { m_heldAmount = amount; }

private:
    void setState(RefreshState state);
    void startWorking(bool fromCode);
    void finishEnding();
    void drawArrow(Canvas& canvas, Point center, bool down) const;

    std::function<void()> m_callback;
    std::weak_ptr<ScrollView> m_scrollView;
    RefreshState m_state = RefreshState::Idle;
    bool m_beginPending = false;
    double m_heldAmount = 0;
    std::shared_ptr<Timer> m_endTimer;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    Font m_textFont;
    Font m_detailFont;
};
