#pragma once

#include "platform/graphics/Geometry.h"

// The points of a frontal face that follow from its detected rectangle or from its two eyes, by the
// proportions of an average face. All in pixels of the analysed picture.
class FaceProportions {
public:
    struct Eyes {
        Point left;
        Point right;
    };
    struct Features {
        Point nose;
        Point mouthLeft;
        Point mouthRight;
        Point contourLeft;
        Point contourRight;
    };

    // Where the eyes of a face detected as `face` usually lie.
    [[nodiscard]] static Eyes eyesIn(const Rect& face);
    // Nose and mouth from the eyes (tilted with the eye line); the contour points on the face's
    // sides at eye height.
    [[nodiscard]] static Features featuresFrom(const Eyes& eyes, const Rect& face);
};
