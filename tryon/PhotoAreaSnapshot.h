#pragma once

#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"

class View;

// A picture of the try-on screen's photo area, cut from a screenshot of the screen's view: what
// sharing posts and what the face detection looks at.
class PhotoAreaSnapshot {
public:
    PhotoAreaSnapshot() = delete;

    // The cut, in pixels of a scale-2 screenshot: the photo area's 672 points under the bars.
    static constexpr double kCropHeight = 1344;
    static constexpr double kCropTopSevenOrLater = 128;

    // (0, T, 2 x screen width, 1344) with T = 128 on system 7.0 and later, 0 before.
    [[nodiscard]] static Rect cropRect(double screenWidth, bool sevenOrLater);

    // Renders `view` into an opaque context of the main screen's size at `scale` and cuts
    // cropRect() out of that bitmap. The cut is clamped to the bitmap: at scale 2 it is exactly
    // the photo area, at a smaller scale only the part that exists is kept. The result is a
    // picture of scale 1 (its size in points is its pixel size); none only when the cut misses
    // the bitmap entirely.
    [[nodiscard]] static std::optional<Picture> take(View& view, double scale);

    // `rect` cut down to a bitmap of `pixelWidth` x `pixelHeight` pixels, whole pixels only.
    [[nodiscard]] static Rect clampedToBitmap(const Rect& rect, int pixelWidth, int pixelHeight);
};
