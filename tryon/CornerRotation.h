#pragma once

#include "platform/graphics/Geometry.h"

// Turns a rim corner found on the unrotated glasses view with the view's rotation: the turn a
// rotation transform applies about the view's centre (positive angles clockwise on screen).
class CornerRotation {
public:
    CornerRotation() = delete;

    // `corner` turned by `angle` radians about `centre`. The offsets from the centre are taken in
    // single precision, the trigonometry and sums in double, and the result is kept in single
    // precision, so that lists written from it read back the same.
    [[nodiscard]] static Point rotate(Point corner, Point centre, float angle);
};
