#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"
#include "platform/ui/ImageView.h"

// The photograph as the photo area needs it: a camera's picture has many times the pixels that the
// area shows, and holding them all costs tens of megabytes for nothing the screen draws.
class ShownPhoto {
public:
    ShownPhoto() = delete;

    // `photo` redrawn upright at the pixel size it is shown at in a view of `viewSize` under
    // `mode` at `scale`; `photo` itself when it has no more pixels than that.
    [[nodiscard]] static Picture forView(const Picture& photo, Size viewSize, ContentMode mode, double scale);
};
