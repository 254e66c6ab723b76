/*
 * Turns face rectangles into the service's percentage answers. For each rectangle, taken as
 * standardized, FaceProportions::eyesIn gives the eyes and featuresFrom derives the nose, mouth
 * corners and contour points from them. Every pixel position is then divided by the picture's
 * displayed size (its size times its scale) and written in percent. Age and gender are copied from
 * the options, and the eye source is marked as proportions.
 */
#include "tools/face_service/FaceAnalyser.h"

#include <algorithm>
#include <utility>

#include "platform/packages/GrayPicture.h"
#include "tools/face_service/FaceProportions.h"

namespace {

Point percentOf(Point pixel, double width, double height)
{
    // Pixels to percent of the picture: with a width of 400 and a height of 300, the point (100,
    // 150) becomes (25, 50).
    return {pixel.x * 100 / width, pixel.y * 100 / height};
}

} // namespace

struct FaceAnalyser::Cascades {
};

std::string_view FaceAnalysis::glassText(GlassKind glass)
{
    switch (glass) {
    case GlassKind::None:
        break;
    case GlassKind::Normal:
        return "Normal";
    case GlassKind::Dark:
        return "Dark";
    }
    // GlassKind::None, and any value outside the enum, ends here.
    return "None";
}

FaceAnalyser::FaceAnalyser(FaceAnalyserOptions options)
    : m_options(std::move(options))
    , m_cascades(std::make_unique<Cascades>())
{
}

FaceAnalyser::~FaceAnalyser() = default;

std::vector<FaceAnalysis> FaceAnalyser::analyse(const Picture& picture, const std::vector<Rect>& faces) const
{
    // Clamped to at least 1, so a picture with no size never makes percentOf divide by zero.
    const double width = std::max(1.0, picture.size().width * picture.scale());
    const double height = std::max(1.0, picture.size().height * picture.scale());
    std::vector<FaceAnalysis> answers;
    answers.reserve(faces.size());
    for (const Rect& face : faces) {
        const Rect bounds = face.standardized();
        const FaceProportions::Eyes eyes = FaceProportions::eyesIn(bounds);
        const FaceProportions::Features features = FaceProportions::featuresFrom(eyes, bounds);
        FaceAnalysis answer;
        answer.eyeLeft = percentOf(eyes.left, width, height);
        answer.eyeRight = percentOf(eyes.right, width, height);
        answer.nose = percentOf(features.nose, width, height);
        answer.mouthLeft = percentOf(features.mouthLeft, width, height);
        answer.mouthRight = percentOf(features.mouthRight, width, height);
        answer.centre = percentOf(bounds.center(), width, height);
        answer.width = bounds.width() * 100 / width;
        answer.height = bounds.height() * 100 / height;
        answer.contourLeft1 = percentOf(features.contourLeft, width, height);
        answer.contourRight1 = percentOf(features.contourRight, width, height);
        answer.eyeSource = EyeSource::Proportions;
        answer.age = m_options.age;
        answer.gender = m_options.gender;
        answers.push_back(std::move(answer));
    }
    return answers;
}
