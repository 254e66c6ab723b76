#pragma once

#include <optional>

#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Geometry.h"

// A position of the face-analysis service's reply, given in percent (0 to 100) of the uploaded
// picture, which covers the photo area, turned into a point of the photo view.
class ServicePoint {
public:
    ServicePoint() = delete;

    static constexpr double kPhotoAreaHeight = 672;

    // (x x screen width x 0.01, y x 672 x 0.01) of `container`[key]'s "x" and "y", the screen width
    // read afresh. None when the key is missing, either coordinate is not a number, or one lies
    // outside 0 to 100: a reply that does not say where a point is places nothing there.
    [[nodiscard]] static std::optional<Point> converted(const Json& container, const char* key);
};
