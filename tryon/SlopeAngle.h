#pragma once

#include <cmath>

// atan(dy / dx) for the tilts and temple slopes. A zero dx gives +-90 degrees by the sign of dy;
// 0 / 0 has no slope at all and reads as level rather than as a not-a-number that would poison
// every transform built from it.
class SlopeAngle {
public:
    SlopeAngle() = delete;

    [[nodiscard]] static double of(double dy, double dx)
    {
        if (dy == 0 && dx == 0)
            return 0;
        return std::atan(dy / dx);
    }
};
