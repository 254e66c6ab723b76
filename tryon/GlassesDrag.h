#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"

class TryGlassViewController;
class View;

// Nudging a placed frame with a finger. A touch that begins on a glasses view selects it; moving
// the finger inside the selected view's frame drags it, its centre held within a square of half
// side a tenth of the frame's width about the recorded face centre, and its temples follow from the
// moved rim corners to the fixed ear points. Points are in the photo view's coordinates.
class GlassesDrag {
public:
    GlassesDrag() = delete;

    // The first child of the photo view, back-most first, whose frame holds `point`; temples come
    // before their glasses view, so where one covers the frame it is the answer.
    [[nodiscard]] static std::shared_ptr<View> imagesViewContainsPoint(const View& photo, Point point);

    static void touchesBegan(TryGlassViewController& screen, Point location);
    static void touchesMoved(TryGlassViewController& screen, Point location);

    // `centre` held within the square of half side `margin` about `face`, one edge at a time.
    [[nodiscard]] static Point clamped(Point centre, Point face, float margin);
};
