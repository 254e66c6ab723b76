#pragma once

#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/packages/ImageCropViewController.h"

// What the try-on screen tells its crop editor: where the crop rectangle starts and the
// application's own aspect entry, "faceplate", the proportion of the photo area (672 by 768).
class FaceplateCrop {
public:
    FaceplateCrop() = delete;

    // Height over width of the photo area.
    static constexpr double kFaceplateRatio = 0.875;
    static constexpr const char* kAspectKey = "faceplate";

    // For a picture of w x h (its size units) and a = min(w, h): a x a when square, a x 0.875a when
    // upright, a / 0.875 x a when wide; always at the corner of the centred a x a square,
    // ((w - a) / 2, (h - a) / 2). Without a picture, the zero rectangle.
    [[nodiscard]] static Rect initialCropRect(const std::optional<Size>& pictureSize);

    // The menu entry titled by the localized "faceplate": the rectangle keeps its origin and width
    // and takes 0.875 of its width as its height.
    [[nodiscard]] static ImageCropAspect faceplateAspect();
};
