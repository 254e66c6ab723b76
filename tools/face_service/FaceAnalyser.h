#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"

// Whether a face wears glasses, and which kind; the service's texts "None", "Normal", "Dark".
enum class GlassKind { None, Normal, Dark };

// Where a face's eye positions came from.
enum class EyeSource { Cascade, Proportions };

// One face as the analysing service answers it. Every position is in percent (0 to 100) of the
// analysed picture: x of its width, y of its height, origin top-left; `width` is in percent of the
// picture's width and `height` of its height, as the service's "position" object gives them.
// Left and right are as seen in the picture: eyeLeft is the eye with the smaller x.
struct FaceAnalysis {
    Point eyeLeft;
    Point eyeRight;
    Point nose;
    Point mouthLeft;
    Point mouthRight;
    Point centre;
    double width = 0;
    double height = 0;
    // The face's sides at eye height.
    Point contourLeft1;
    Point contourRight1;
    GlassKind glass = GlassKind::None;
    // How sure the glass answer is, 0 to 100.
    double glassConfidence = 0;
    EyeSource eyeSource = EyeSource::Proportions;
    // The configured values: no packaged model estimates them.
    int age = 0;
    std::string gender;

    [[nodiscard]] static std::string_view glassText(GlassKind glass);
};

struct FaceAnalyserOptions {
    int age = 25;
    // "Male" or "Female".
    std::string gender = "Male";
    // Empty: FaceDetectorCascades::folder().
    std::filesystem::path cascadeFolder;
};

// The analysing stand-in's reading of faces: eye positions from OpenCV's eye cascades on each face
// region scaled up (the face's proportions where they find no pair), the other points from the eyes
// and the face rectangle, and its own check for glasses between and around the eyes. Safe to call
// from several threads at once.
class FaceAnalyser {
public:
    explicit FaceAnalyser(FaceAnalyserOptions options = {});
    ~FaceAnalyser();
    FaceAnalyser(const FaceAnalyser&) = delete;
    FaceAnalyser& operator=(const FaceAnalyser&) = delete;

    [[nodiscard]] const FaceAnalyserOptions& options() const { return m_options; }

    // One answer per rectangle, in order. `faces` are in pixels of `picture` as displayed; a
    // rectangle reaching outside the picture is clipped to it, and one with nothing inside is answered
    // from its proportions alone.
    [[nodiscard]] std::vector<FaceAnalysis> analyse(const Picture& picture, const std::vector<Rect>& faces) const;

private:
    struct Cascades;
    FaceAnalyserOptions m_options;
    std::unique_ptr<Cascades> m_cascades;
};
