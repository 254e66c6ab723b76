/*
 * Reads and writes single-precision points and numbers in JSON lists, writing points as "{x, y}"
 * texts with the shortest digits that read back the same; every access checks the index first.
 */
#include "tryon/FaceListEntry.h"

#include "platform/foundation/Json.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// The shortest digits that read back as the same single-precision number, in the platform's point
// text style: plain notation unless huge or tiny, no "-0".
std::string singleText(float value)
{
    // 0 and -0 both compare equal to zero, so a negative zero never prints as "-0".
    if (value == 0)
        return "0";
    char buffer[64];
    const float magnitude = std::abs(value);
    // Between 1e-5 and 1e15 fixed notation is used; outside it to_chars picks the shorter of fixed
    // and scientific.
    const bool plain = magnitude >= 1e-5F && magnitude < 1e15F;
    const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

Json FaceListEntry::pointText(Point point)
{
    return "{" + singleText(static_cast<float>(point.x)) + ", " + singleText(static_cast<float>(point.y)) + "}";
}

Json FaceListEntry::number(float value)
{
    return static_cast<double>(value);
}

std::optional<Point> FaceListEntry::pointAt(const Json& list, std::size_t index)
{
    if (!list.is_array() || index >= list.size())
        return std::nullopt;
    const Json& entry = list[index];
    // A present entry that is not a text reads as (0, 0), unlike an index past the end, which
    // reads as none.
    if (!entry.is_string())
        return Point {};
    const Point point = PointText::parse(entry.get_ref<const std::string&>());
    return Point { static_cast<float>(point.x), static_cast<float>(point.y) };
}

std::optional<float> FaceListEntry::numberAt(const Json& list, std::size_t index)
{
    if (!list.is_array() || index >= list.size() || !list[index].is_number())
        return std::nullopt;
    return static_cast<float>(list[index].get<double>());
}

void FaceListEntry::replace(Json& list, std::size_t index, Json entry)
{
    if (list.is_array() && index < list.size())
        list[index] = std::move(entry);
}
