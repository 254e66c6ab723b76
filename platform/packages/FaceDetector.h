#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"

// How finely the detector scans: a finer scale step and stricter grouping find faces more reliably
// at more cost.
enum class FaceDetectionAccuracy { Low, Normal, High };

enum class FaceTracking { Off, On };

struct FaceDetectorOptions {
    FaceTracking tracking = FaceTracking::On;
    // The smallest face looked for, in pixels of the picture (the side of its square).
    int minimumFaceSize = 20;
    FaceDetectionAccuracy accuracy = FaceDetectionAccuracy::Normal;
};

struct DetectedFace {
    // In pixels of the detected picture as displayed (its orientation tag applied), origin top-left.
    Rect bounds;
    // Identifies the face across calls of one detector with tracking on; never 0.
    int trackingId = 0;
};

// What one detection found, and the picture it ran on: the upload to the face-analysis service
// sends exactly that picture with these rectangles.
struct FaceDetectionResult {
    std::vector<DetectedFace> faces;
    Picture picture;
};

// The offline face detector: OpenCV's frontal-face cascade, loaded from the cascade folder
// (FaceDetectorCascades). Safe to use from one background queue at a time; calls from several threads
// are serialised.
class FaceDetector {
public:
    // None, with a log line, when the frontal-face cascade cannot be loaded. The API key identifies
    // the caller to the analysis service; the offline detector checks no licence and keeps no copy.
    [[nodiscard]] static std::shared_ptr<FaceDetector> open(const FaceDetectorOptions& options,
                                                            const std::string& apiKey);
    ~FaceDetector();
    FaceDetector(const FaceDetector&) = delete;
    FaceDetector& operator=(const FaceDetector&) = delete;

    [[nodiscard]] const FaceDetectorOptions& options() const { return m_options; }

    // The faces in `picture`, largest first; no face gives an empty list. With tracking on, a face
    // that overlaps one found by this detector's previous call keeps that face's identifier; every
    // other face gets an identifier not given before by this detector.
    [[nodiscard]] FaceDetectionResult detect(const Picture& picture);

private:
    struct Engine;
    FaceDetector(const FaceDetectorOptions& options, std::unique_ptr<Engine> engine);
    void assignTrackingIds(std::vector<DetectedFace>& faces);

    const FaceDetectorOptions m_options;
    std::mutex m_mutex;
    std::unique_ptr<Engine> m_engine;
    std::vector<DetectedFace> m_previousFaces;
    int m_lastTrackingId = 0;
};
