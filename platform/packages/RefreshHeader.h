#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/packages/RefreshControl.h"

// The pull-to-refresh header: above a scroll view's content, pulled down. Under its state text it
// shows when the latest refresh of any header ended ("最后更新：..."), kept in the user-defaults
// store under kLastUpdatedKey.
class RefreshHeader : public RefreshControl {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static constexpr const char* kLastUpdatedKey = "RefreshHeaderLastUpdated";

    // Puts a header into `scrollView`; `callback` runs each time it starts working.
    static std::shared_ptr<RefreshHeader> attach(const std::shared_ptr<ScrollView>& scrollView,
        std::function<void()> callback);

    // "最后更新：" and the time of the latest refresh that ended; empty before the first one ever.
    [[nodiscard]] std::string lastUpdatedText() const;

    // The time as the header writes it, in the local time zone: "今天 HH:mm" on the same calendar
    // day as `now`, "MM-dd HH:mm" earlier in the same year, "yyyy-MM-dd HH:mm" otherwise.
    [[nodiscard]] static std::string formatUpdateTime(TimePoint time, TimePoint now);

    // The wall clock the header reads (tests put a fixed time here; an empty function restores
    // the system clock).
    static void setNowSource(std::function<TimePoint()> source);
    [[nodiscard]] static TimePoint now();

    explicit RefreshHeader(std::function<void()> callback);

protected:
    [[nodiscard]] std::string textForState(RefreshState state) const override;
    [[nodiscard]] double pullDistance(const ScrollView& scrollView) const override;
    [[nodiscard]] Rect placement(const ScrollView& scrollView) const override;
    void holdInView(ScrollView& scrollView, bool hold) override;
    [[nodiscard]] bool arrowPointsDown() const override { return true; }
    void stateDidChange(RefreshState previous) override;
    [[nodiscard]] std::string detailText() const override { return lastUpdatedText(); }
};
