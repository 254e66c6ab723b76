#pragma once

#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"

class View;

// A temple: a band from a rim corner of the turned frame to the ear point on that side, as high as
// the frame's edge there, hanging below the line from the corner to the ear and turned to its
// slope. One layout serves the placement, the re-fit and the drag.
class TemplePlacement {
public:
    TemplePlacement() = delete;

    enum class Side { Left, Right };
    // How the slope's horizontal difference divides: as it is (placement, re-fit of every frame),
    // or as the magnitude of its whole part (re-fit of the selected frame, drag).
    enum class Divisor { Exact, WholeMagnitude };

    static constexpr int kLeftTagOffset = 1000;
    static constexpr int kRightTagOffset = 10000;

    [[nodiscard]] static int tagFor(int glassesTag, Side side)
    {
        return glassesTag + (side == Side::Left ? kLeftTagOffset : kRightTagOffset);
    }

    // True when the ear lies strictly outside the frame's corner on its side: left of the upper-left
    // corner, right of the upper-right one.
    [[nodiscard]] static bool earOutside(Point corner, Point ear, Side side);

    // The slope angle, atan(dy / divisor): on the left dy = corner.y - ear.y over corner.x - ear.x,
    // on the right dy = ear.y - corner.y over ear.x - corner.x. A zero divisor gives +-90 degrees by
    // the sign of dy, and 0 when dy is 0 as well (the slope has no value then).
    [[nodiscard]] static double angle(Point corner, Point ear, Side side, Divisor divisor);

    // Lays `temple` out afresh: no transform, size (distance from corner to ear, height), centre
    // midway between them and half the height lower, then the slope's rotation. Width and angle are
    // kept in single precision.
    static void layOut(View& temple, Point corner, Point ear, float height, Side side, Divisor divisor);

    // The temple picture as a side shows it: mirrored left to right for the left temple, as it is
    // for the right; scale 1 either way.
    [[nodiscard]] static Picture pictureFor(const Picture& temple, Side side);
};
