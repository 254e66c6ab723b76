/*
 * Turns one percent-coordinate entry of a JSON reply into a photo-view point. The entry must be an
 * object whose "x" and "y" are numbers from 0 to 100. A failure at any step yields no point.
 */
#include "tryon/ServicePoint.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Screen.h"

namespace {

std::optional<double> percent(const Json& position, const char* key)
{
    const auto found = position.find(key);
    if (found == position.end() || !found->is_number())
        return std::nullopt;
    const double value = found->get<double>();
    // The range test is negated so that NaN, which fails every comparison, is refused as well.
    if (!(value >= 0 && value <= 100))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Point> ServicePoint::converted(const Json& container, const char* key)
{
    if (!container.is_object())
        return std::nullopt;
    const auto position = container.find(key);
    if (position == container.end() || !position->is_object())
        return std::nullopt;
    const auto x = percent(*position, "x");
    const auto y = percent(*position, "y");
    if (!x || !y)
        return std::nullopt;
    return Point { *x * Screen::mainScreen().bounds().width() * 0.01, *y * kPhotoAreaHeight * 0.01 };
}
