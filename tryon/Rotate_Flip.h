#pragma once

#include <optional>

#include "platform/graphics/Picture.h"

// Turning and mirroring pictures. All but rotateImageToOrientationUp only re-tag the same bitmap
// (at scale 1); drawing applies the tag. Each gives none for a picture whose tag is not one of the
// eight.
class Rotate_Flip {
public:
    Rotate_Flip() = delete;

    static std::optional<Picture> rotate90CounterClockwise(const Picture& picture);
    static std::optional<Picture> rotate90Clockwise(const Picture& picture);
    static std::optional<Picture> rotate180(const Picture& picture);
    // The picture redrawn upright: tagged up, scale 1, its pixel size the displayed size times its
    // scale. None for a picture of no size.
    static std::optional<Picture> rotateImageToOrientationUp(const Picture& picture);
    static std::optional<Picture> flipHorizontal(const Picture& picture);
    static std::optional<Picture> flipVertical(const Picture& picture);
    // The same as rotate180.
    static std::optional<Picture> flipAll(const Picture& picture);
};
