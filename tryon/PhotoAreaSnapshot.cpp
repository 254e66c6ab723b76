/*
 * Snapshots the photo area: take builds the cut with cropRect, clamps it to the pixel size a
 * screen-sized render would have at the given scale, renders only that region and resets the
 * result's scale to 1.
 */
#include "tryon/PhotoAreaSnapshot.h"

#include <cmath>

#include "platform/graphics/ImageContext.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

Rect PhotoAreaSnapshot::cropRect(double screenWidth, bool sevenOrLater)
{
    // For example, a 320-point-wide screen on 7.0 gives (0, 128, 640, 1344).
    return Rect::make(0, sevenOrLater ? kCropTopSevenOrLater : 0, 2 * screenWidth, kCropHeight);
}

Rect PhotoAreaSnapshot::clampedToBitmap(const Rect& rect, int pixelWidth, int pixelHeight)
{
    // Rectangles with negative sizes are standardized before the intersection; no overlap with the
    // bitmap gives an empty result.
    const Rect cut = rect.standardized().intersection(Rect::make(0, 0, pixelWidth, pixelHeight));
    if (cut.isEmpty())
        return {};
    // The edges are widened outward to whole pixels: for example, (0.5, 128.3, 639.2, 1344)
    // becomes (0, 128, 640, 1345).
    const double left = std::floor(cut.minX());
    const double top = std::floor(cut.minY());
    return Rect::make(left, top, std::ceil(cut.maxX()) - left, std::ceil(cut.maxY()) - top);
}

std::optional<Picture> PhotoAreaSnapshot::take(View& view, double scale)
{
    const Screen& screen = Screen::mainScreen();
    // Cut from the bitmap a screenshot of the screen's size would have; only the cut is drawn.
    const Size points = screen.bounds().size;
    const Rect cut = clampedToBitmap(cropRect(points.width, screen.isSevenOrLater()),
        ImageContext::pixelCount(points.width, scale), ImageContext::pixelCount(points.height, scale));
    if (cut.isEmpty())
        return std::nullopt;
    auto area = Renderer::renderArea(view, scale, cut);
    if (!area)
        return std::nullopt;
    return area->withScale(1);
}
