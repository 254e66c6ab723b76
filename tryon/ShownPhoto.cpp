/*
 * Shrinks a photograph to the pixels its view actually displays. It fits the photo into the view
 * under the content mode, then redraws it into a bitmap of that pixel size.
 */
#include "tryon/ShownPhoto.h"

#include <cmath>

#include "platform/graphics/ImageContext.h"

Picture ShownPhoto::forView(const Picture& photo, Size viewSize, ContentMode mode, double scale)
{
    const Rect shown = ImageView::fittedRect(photo.size(), Rect {{0, 0}, viewSize}, mode);
    // Whole pixels, so that the copy has no half-covered edge.
    const double width = std::round(shown.width() * scale);
    const double height = std::round(shown.height() * scale);
    const double photoPixels = static_cast<double>(photo.pixelWidth()) * photo.pixelHeight();
    // An empty fit, or a photo no larger than the target, comes back unchanged instead of being
    // redrawn.
    if (width < 1 || height < 1 || photoPixels <= width * height)
        return photo;
    const Size points {width / scale, height / scale};
    ImageContext context(points, false, scale);
    context.canvas().drawPicture(photo, Rect {{0, 0}, points});
    return context.takePicture();
}
