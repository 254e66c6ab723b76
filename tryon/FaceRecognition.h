#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Picture.h"
#include "platform/packages/FaceAnalysisReply.h"
#include "tryon/GlassesPlacement.h"

class TryGlassViewController;
class View;

// The detection road of a fitting: a screenshot of the try-on screen cut to the photo area (main
// thread); then on a global queue the frame and temple pictures, the offline face detection on a
// tenth-size copy and the upload to the face-analysis service; then the placement on the main
// queue with the service's answer, asking the service for each placed face's ear points.
class FaceRecognition {
public:
    FaceRecognition() = delete;

    // The attributes asked for: age, gender, glasses (1 + 4 + 32).
    static constexpr int kAttributeMask = 37;

    static void start(const std::shared_ptr<TryGlassViewController>& screen);

    // The photo area of a screenshot of `screenView` at the main screen's scale.
    [[nodiscard]] static std::optional<Picture> photoArea(View& screenView);
    // Background: detection on a tenth-size copy of `crop`, its debug lines, and the upload. A crop
    // or detector that cannot be had takes the failure road with that reason.
    [[nodiscard]] static FaceAnalysisReply detectAndUpload(const std::optional<Picture>& crop, const std::string& apiKey);
    // The service's landmark query for a face, answering the content of a successful reply.
    [[nodiscard]] static GlassesPlacement::LandmarkQuery serviceLandmarks();
};
