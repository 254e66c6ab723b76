#pragma once

#include "platform/graphics/Geometry.h"

// The part of a crop rectangle that a finger holds: its inside (to move it), an edge or a corner
// (to resize it), or nothing.
enum class CropHandle { None, Inside, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// The crop editor's rectangle arithmetic, on plain values in one coordinate system (the picture's
// size units unless said otherwise).
class CropGeometry {
public:
    // `rect` made to fit in a picture of `bounds`: scaled down about its origin, keeping its
    // proportion, when it is larger than the picture, then moved inside. A negative size is
    // standardised first.
    [[nodiscard]] static Rect keptInside(const Rect& rect, Size bounds);

    // `start` after the finger holding `handle` moved by `delta`: moved whole, or the held edges
    // moved while the others stay. The result stays inside `bounds` and no side becomes shorter
    // than `minimumSide` (or the picture's side, when that is shorter).
    [[nodiscard]] static Rect dragged(const Rect& start, CropHandle handle, Point delta, Size bounds,
        double minimumSide);

    // A rectangle of `ratio` (width over height) about the centre of `rect`, as wide as `rect`
    // unless the picture is too small for that, kept inside `bounds`.
    [[nodiscard]] static Rect withAspect(const Rect& rect, double ratio, Size bounds);

    // What a finger at `point` holds of `rect` (both in the same coordinates): a corner or an edge
    // within `reach` of it, else the inside, else nothing. Near a small rectangle the handles give
    // way to the inside, so that it can still be moved.
    [[nodiscard]] static CropHandle handleAt(Point point, const Rect& rect, double reach);
};
