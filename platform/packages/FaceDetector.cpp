#include "platform/packages/FaceDetector.h"

#include <algorithm>
#include <utility>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "platform/foundation/Log.h"
#include "platform/packages/FaceDetectorCascades.h"
#include "platform/packages/GrayPicture.h"

namespace {

// The detector scans the picture at twice its size: the cascade's window of 24 pixels then covers
// faces from 12 pixels, below the smallest size asked for, and on the pictures it gets (a tenth of
// the photo area, faces of 40 to 60 pixels) the doubled scan finds turned faces the plain one misses.
constexpr double kScanMagnification = 2;

struct ScanParameters {
    double scaleFactor = 1.1;
    int minNeighbours = 3;
};

// A smaller step between scales finds more faces, more slowly; more neighbours reject more chance
// hits.
ScanParameters scanParameters(FaceDetectionAccuracy accuracy)
{
    switch (accuracy) {
    case FaceDetectionAccuracy::Low:
        return {1.2, 2};
    case FaceDetectionAccuracy::Normal:
        break;
    case FaceDetectionAccuracy::High:
        return {1.05, 3};
    }
    return {1.1, 3};
}

// Two faces cannot share much of a picture: a detection lying largely inside a larger one is the
// cascade answering to a part of that face (an eye and a cheek, a chin and a collar).
constexpr double kMaxSharedShare = 0.3;

std::vector<cv::Rect> withoutOverlaps(std::vector<cv::Rect> found)
{
    std::stable_sort(found.begin(), found.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
    std::vector<cv::Rect> kept;
    for (const cv::Rect& face : found) {
        const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const cv::Rect& larger) {
            return (face & larger).area() > kMaxSharedShare * face.area();
        });
        if (!overlaps)
            kept.push_back(face);
    }
    return kept;
}

double overlapArea(const Rect& a, const Rect& b)
{
    if (!a.intersects(b))
        return 0;
    const Rect common = a.intersection(b);
    return common.width() * common.height();
}

} // namespace

struct FaceDetector::Engine {
    cv::CascadeClassifier frontalFace;
};

std::shared_ptr<FaceDetector> FaceDetector::open(const FaceDetectorOptions& options, const std::string& /*apiKey*/)
{
    const auto path = FaceDetectorCascades::file(FaceDetectorCascades::kFrontalFace);
    auto engine = std::make_unique<Engine>();
    bool loaded = false;
    try {
        loaded = engine->frontalFace.load(path.string()) && !engine->frontalFace.empty();
    } catch (const cv::Exception&) {
        loaded = false;
    }
    if (!loaded) {
        Log::write("FaceDetector: cannot load the frontal-face cascade " + path.string());
        return nullptr;
    }
    return std::shared_ptr<FaceDetector>(new FaceDetector(options, std::move(engine)));
}

FaceDetector::FaceDetector(const FaceDetectorOptions& options, std::unique_ptr<Engine> engine)
    : m_options(options)
    , m_engine(std::move(engine))
{
}

FaceDetector::~FaceDetector() = default;

FaceDetectionResult FaceDetector::detect(const Picture& picture)
{
    std::lock_guard lock(m_mutex);
    FaceDetectionResult result { {}, picture };
    GrayPicture gray = GrayPicture::from(picture);
    if (gray.width <= 0 || gray.height <= 0)
        return result;

    const cv::Mat image(gray.height, gray.width, CV_8UC1, gray.luma.data());
    const ScanParameters scan = scanParameters(m_options.accuracy);
    const int minimumSize = std::max(1, m_options.minimumFaceSize);
    const int scannedMinimum = static_cast<int>(minimumSize * kScanMagnification);
    std::vector<cv::Rect> found;
    try {
        // No histogram equalisation: on these small pictures it loses turned faces.
        cv::Mat magnified;
        cv::resize(image, magnified, cv::Size(), kScanMagnification, kScanMagnification, cv::INTER_LINEAR);
        m_engine->frontalFace.detectMultiScale(magnified, found, scan.scaleFactor, scan.minNeighbours, 0,
                                               cv::Size(scannedMinimum, scannedMinimum));
    } catch (const cv::Exception& error) {
        Log::write(std::string("FaceDetector: detection failed: ") + error.what());
        found.clear();
    }

    for (const cv::Rect& face : withoutOverlaps(std::move(found))) {
        const Rect bounds = Rect::make(face.x / kScanMagnification, face.y / kScanMagnification,
                                       face.width / kScanMagnification, face.height / kScanMagnification);
        if (bounds.width() < minimumSize || bounds.height() < minimumSize)
            continue;
        result.faces.push_back({bounds, 0});
    }
    assignTrackingIds(result.faces);
    return result;
}

void FaceDetector::assignTrackingIds(std::vector<DetectedFace>& faces)
{
    std::vector<bool> taken(m_previousFaces.size(), false);
    for (DetectedFace& face : faces) {
        if (m_options.tracking == FaceTracking::On) {
            // The previous face this one overlaps most, each previous face claimed once.
            double bestOverlap = 0;
            std::size_t best = m_previousFaces.size();
            for (std::size_t i = 0; i < m_previousFaces.size(); ++i) {
                const double overlap = taken[i] ? 0 : overlapArea(face.bounds, m_previousFaces[i].bounds);
                if (overlap > bestOverlap) {
                    bestOverlap = overlap;
                    best = i;
                }
            }
            if (best < m_previousFaces.size()) {
                taken[best] = true;
                face.trackingId = m_previousFaces[best].trackingId;
                continue;
            }
        }
        face.trackingId = ++m_lastTrackingId;
    }
    m_previousFaces = faces;
}
