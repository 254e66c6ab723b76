/*
 * Supplies the crop editor's starting rectangle and its "faceplate" aspect, both using height =
 * 0.875 × width.
 */
#include "tryon/FaceplateCrop.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"

Rect FaceplateCrop::initialCropRect(const std::optional<Size>& pictureSize)
{
    if (!pictureSize)
        return {};
    const double w = pictureSize->width;
    const double h = pictureSize->height;
    const double a = std::min(w, h);
    const Point origin { (w - a) / 2, (h - a) / 2 };
    if (w == h)
        return Rect { origin, { a, a } };
    // Upright 300 × 400 gives a = 300, origin (0, 50), size 300 × 262.5; wide 400 × 300 gives
    // origin (50, 0), about 342.9 × 300.
    if (w < h)
        return Rect { origin, { a, kFaceplateRatio * a } };
    return Rect { origin, { a / kFaceplateRatio, a } };
}

ImageCropAspect FaceplateCrop::faceplateAspect()
{
    return ImageCropAspect {
        Bundle::main().localizedString(kAspectKey, ""),
        [](const Rect& cropRect, const Size&) {
            return Rect { cropRect.origin, { cropRect.size.width, cropRect.size.width * kFaceplateRatio } };
        },
    };
}
