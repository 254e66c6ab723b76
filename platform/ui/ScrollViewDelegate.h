#pragma once

class ScrollView;

// What a scroll view tells its delegate. Every call has an empty default, so a delegate answers
// only what it cares about.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // After every change of the content offset: drags, deceleration, bouncing, paging and code.
    virtual void scrollViewDidScroll(ScrollView& scrollView) { }
    // When a touch has moved far enough to become a drag, before the content follows it.
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) { }
    // When the finger lifts after a drag; `willDecelerate` says whether the content goes on moving
    // (coasting, bouncing back or snapping to a page), which then ends in didEndDecelerating.
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) { }
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) { }
};
