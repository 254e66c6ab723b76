#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Picture.h"
#include "tryon/GlassesPlacement.h"

class TryGlassViewController;
class View;

// The detection road of a fitting: a screenshot of the try-on screen cut to the photo area (main
// thread), then on a global queue the frame and temple pictures, the offline face detection on a
// tenth-size copy and the upload to the face-analysis service, then the placement on the main
// queue with the service's answer.
class FaceRecognition {
public:
    FaceRecognition() = delete;

    static void start(const std::shared_ptr<TryGlassViewController>& screen);

    // The photo area of a screenshot of `screenView` at the main screen's scale.
    [[nodiscard]] static std::optional<Picture> photoArea(View& screenView);
};
