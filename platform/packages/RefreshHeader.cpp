/*
 * Places the header above the content, measures how far it is pulled and holds it in view while
 * refreshing, all by working on the scroll view's top inset. When a refresh ends, it writes the
 * time to the user-defaults store, and the detail line reads it back and formats it. Time comes
 * from `now()`, which tests can replace.
 */
#include "platform/packages/RefreshHeader.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ScrollView.h"

namespace {
// Guards `s_nowSource`, so a replacement clock can be set from one thread while another reads it.
std::mutex s_nowMutex;
std::function<RefreshHeader::TimePoint()> s_nowSource;

std::tm localTime(RefreshHeader::TimePoint time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm result {};
    // `localtime_r` fills a caller-owned struct, so concurrent calls share no static buffer.
    localtime_r(&seconds, &result);
    return result;
}
}

RefreshHeader::RefreshHeader(std::function<void()> callback) : RefreshControl(std::move(callback)) { }

std::shared_ptr<RefreshHeader> RefreshHeader::attach(const std::shared_ptr<ScrollView>& scrollView,
    std::function<void()> callback)
{
    auto header = std::make_shared<RefreshHeader>(std::move(callback));
    header->install(scrollView);
    return header;
}

std::string RefreshHeader::textForState(RefreshState state) const
{
    switch (state) {
    case RefreshState::Idle:
        return "上拉可以刷新";
    case RefreshState::Pulling:
        return "松开立即刷新";
    case RefreshState::Refreshing:
        return "汀溪眼镜正在刷新...";
    }
    return {};
}

double RefreshHeader::pullDistance(const ScrollView& scrollView) const
{
    // The inset's top edge without the header's own hold keeps the pull measured from the same
    // place while refreshing. Example: inset 64 with nothing held gives -64; with 54 held the
    // inset is 118 and the edge is still -64. An offset of -120 then gives a pull of 56.
    const double edge = -(scrollView.contentInset().top - heldAmount());
    return edge - scrollView.contentOffset().y;
}

Rect RefreshHeader::placement(const ScrollView& scrollView) const
{
    return {0, -kHeight, scrollView.bounds().size.width, kHeight};
}

void RefreshHeader::holdInView(ScrollView& scrollView, bool hold)
{
    EdgeInsets inset = scrollView.contentInset();
    // Only a change of hold touches the inset, so a repeated hold or release cannot stack or undo
    // kHeight twice.
    if (hold && heldAmount() == 0) {
        setHeldAmount(kHeight);
        inset.top += kHeight;
    } else if (!hold && heldAmount() != 0) {
        inset.top -= heldAmount();
        setHeldAmount(0);
    } else {
        return;
    }
    scrollView.setContentInset(inset);
}

void RefreshHeader::stateDidChange(RefreshState previous)
{
    // Only the end of a refresh is recorded, as fractional seconds since the epoch.
    if (previous == RefreshState::Refreshing && state() == RefreshState::Idle) {
        const auto seconds = std::chrono::duration<double>(now().time_since_epoch()).count();
        UserDefaults::standard().setDouble(seconds, kLastUpdatedKey);
    }
}

std::string RefreshHeader::lastUpdatedText() const
{
    auto& defaults = UserDefaults::standard();
    // Checking presence first tells "never stored" apart from a stored zero.
    if (!defaults.objectForKey(kLastUpdatedKey))
        return {};
    const auto stored = std::chrono::duration<double>(defaults.doubleForKey(kLastUpdatedKey));
    const TimePoint time(std::chrono::duration_cast<std::chrono::system_clock::duration>(stored));
    return "最后更新：" + formatUpdateTime(time, now());
}

std::string RefreshHeader::formatUpdateTime(TimePoint time, TimePoint now)
{
    const std::tm when = localTime(time);
    const std::tm today = localTime(now);
    char text[64];
    // Same year and day of year means the same local calendar day. `tm_mon` counts from 0 and
    // `tm_year` from 1900, hence the offsets below.
    if (when.tm_year == today.tm_year && when.tm_yday == today.tm_yday)
        std::snprintf(text, sizeof text, "今天 %02d:%02d", when.tm_hour, when.tm_min);
    else if (when.tm_year == today.tm_year)
        std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", when.tm_mon + 1, when.tm_mday, when.tm_hour,
            when.tm_min);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", when.tm_year + 1900, when.tm_mon + 1,
            when.tm_mday, when.tm_hour, when.tm_min);
    return text;
}

void RefreshHeader::setNowSource(std::function<TimePoint()> source)
{
    std::lock_guard lock(s_nowMutex);
    s_nowSource = std::move(source);
}

RefreshHeader::TimePoint RefreshHeader::now()
{
    std::lock_guard lock(s_nowMutex);
    // The lock is held while the source runs, so a source must not call `now()` or
    // `setNowSource()` itself.
    return s_nowSource ? s_nowSource() : std::chrono::system_clock::now();
}
