#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/packages/RefreshControl.h"

// The load-more footer: just below the end of a scroll view's content (or below the visible area
// when the content is shorter), pulled up.
class RefreshFooter : public RefreshControl {
public:
    // Puts a footer into `scrollView`; `callback` runs each time it starts working.
    static std::shared_ptr<RefreshFooter> attach(const std::shared_ptr<ScrollView>& scrollView,
        std::function<void()> callback);

    explicit RefreshFooter(std::function<void()> callback);

protected:
    [[nodiscard]] std::string textForState(RefreshState state) const override;
    [[nodiscard]] double pullDistance(const ScrollView& scrollView) const override;
    [[nodiscard]] Rect placement(const ScrollView& scrollView) const override;
    void holdInView(ScrollView& scrollView, bool hold) override;
    [[nodiscard]] bool arrowPointsDown() const override { return false; }
};
