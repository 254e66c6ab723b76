/*
 * Turns a point about a centre with the standard rotation: x' = cx + dx·cos − dy·sin, y' = cy +
 * dx·sin + dy·cos.
 */
#include "tryon/CornerRotation.h"

#include <cmath>

Point CornerRotation::rotate(Point corner, Point centre, float angle)
{
    const double dx = static_cast<float>(corner.x - centre.x);
    const double dy = static_cast<float>(corner.y - centre.y);
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    return { static_cast<float>(centre.x + dx * cosine - dy * sine),
        static_cast<float>(centre.y + dx * sine + dy * cosine) };
}
