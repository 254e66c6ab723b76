#include "tools/face_service/FaceAnalyser.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/packages/FaceDetectorCascades.h"
#include "platform/packages/GrayPicture.h"
#include "tools/face_service/EyeFinder.h"
#include "tools/face_service/FaceProportions.h"
#include "tools/face_service/GlassCheck.h"

namespace {

Point percentOf(Point pixel, double width, double height)
{
    return {pixel.x * 100 / width, pixel.y * 100 / height};
}

} // namespace

// The cascades keep scan state, so one analysis runs at a time.
struct FaceAnalyser::Cascades {
    std::mutex mutex;
    // None when the eye cascades could not be loaded: every face then takes its proportions.
    std::unique_ptr<EyeFinder> eyeFinder;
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
    return "None";
}

FaceAnalyser::FaceAnalyser(FaceAnalyserOptions options)
    : m_options(std::move(options))
    , m_cascades(std::make_unique<Cascades>())
{
    const auto folder = m_options.cascadeFolder.empty() ? FaceDetectorCascades::folder() : m_options.cascadeFolder;
    m_cascades->eyeFinder = EyeFinder::load(folder);
}

FaceAnalyser::~FaceAnalyser() = default;

std::vector<FaceAnalysis> FaceAnalyser::analyse(const Picture& picture, const std::vector<Rect>& faces) const
{
    const double width = std::max(1.0, picture.size().width * picture.scale());
    const double height = std::max(1.0, picture.size().height * picture.scale());
    const GrayPicture gray = GrayPicture::from(picture);
    const Rect whole = Rect::make(0, 0, gray.width, gray.height);
    std::lock_guard lock(m_cascades->mutex);
    std::vector<FaceAnalysis> answers;
    answers.reserve(faces.size());
    for (const Rect& face : faces) {
        const Rect bounds = face.standardized();
        const Rect inside = bounds.intersection(whole);
        std::optional<FaceProportions::Eyes> found;
        if (m_cascades->eyeFinder && !inside.isEmpty() && answers.size() < kMaxScannedFaces)
            found = m_cascades->eyeFinder->find(gray, inside);
        const FaceProportions::Eyes eyes = found.value_or(FaceProportions::eyesIn(bounds));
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
        answer.eyeSource = found ? EyeSource::Cascade : EyeSource::Proportions;
        const GlassCheck::Verdict verdict = GlassCheck::judge(gray, eyes);
        answer.glass = verdict.glass;
        answer.glassConfidence = verdict.confidence;
        answer.age = m_options.age;
        answer.gender = m_options.gender;
        answers.push_back(std::move(answer));
    }
    return answers;
}
