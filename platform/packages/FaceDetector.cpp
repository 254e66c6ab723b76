/*
 * Finds faces offline with OpenCV's frontal-face cascade and numbers them across calls. open loads
 * the cascade through FaceDetectorCascades and gives null if loading fails. detect converts the
 * picture to gray with GrayPicture, equalises its histogram, scans it with parameters chosen by
 * the accuracy option, orders faces largest first, and hands them to assignTrackingIds. That step
 * matches them against the previous call's faces. The previous faces and the last identifier are
 * shared state across calls, so m_mutex serialises detect.
 */
#include "platform/packages/FaceDetector.h"

#include <algorithm>
#include <utility>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "platform/foundation/Log.h"
#include "platform/packages/FaceDetectorCascades.h"
#include "platform/packages/GrayPicture.h"

namespace {

struct ScanParameters {
    double scaleFactor = 1.1;
    int minNeighbours = 3;
};

// Low scans in coarser steps with looser grouping and High in finer steps with stricter grouping.
// Normal, and any value not listed, falls through to the ScanParameters defaults.
ScanParameters scanParameters(FaceDetectionAccuracy accuracy)
{
    switch (accuracy) {
    case FaceDetectionAccuracy::Low:
        return {1.2, 2};
    case FaceDetectionAccuracy::Normal:
        break;
    case FaceDetectionAccuracy::High:
        return {1.05, 4};
    }
    return {1.1, 3};
}

// Disjoint rectangles give 0. For example, (0,0,10,10) and (5,5,10,10) share a 5×5 square, giving
// 25.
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
        // A failed load may throw cv::Exception or return false; either way open gives null.
        // empty() also rejects a file that loads but holds no cascade.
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
    // The result carries the picture even when no face is found. A zero-sized gray image returns
    // at once without scanning.
    FaceDetectionResult result { {}, picture };
    GrayPicture gray = GrayPicture::from(picture);
    if (gray.width <= 0 || gray.height <= 0)
        return result;

    // This cv::Mat wraps gray.luma without copying it, so gray must live until the scan ends, as
    // it does here.
    const cv::Mat image(gray.height, gray.width, CV_8UC1, gray.luma.data());
    const ScanParameters scan = scanParameters(m_options.accuracy);
    // A minimum face size of 0 or less is clamped to 1 pixel.
    const int minimumSize = std::max(1, m_options.minimumFaceSize);
    std::vector<cv::Rect> found;
    try {
        cv::Mat equalised;
        cv::equalizeHist(image, equalised);
        m_engine->frontalFace.detectMultiScale(equalised, found, scan.scaleFactor, scan.minNeighbours, 0,
                                               cv::Size(minimumSize, minimumSize));
    } catch (const cv::Exception& error) {
        Log::write(std::string("FaceDetector: detection failed: ") + error.what());
        found.clear();
    }

    // stable_sort keeps the cascade's own order among faces of equal area.
    std::stable_sort(found.begin(), found.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
    for (const cv::Rect& face : found) {
        if (face.width < minimumSize || face.height < minimumSize)
            continue;
        // Identifier 0 is a placeholder that assignTrackingIds always replaces.
        result.faces.push_back({Rect::make(face.x, face.y, face.width, face.height), 0});
    }
    assignTrackingIds(result.faces);
    return result;
}

void FaceDetector::assignTrackingIds(std::vector<DetectedFace>& faces)
{
    // taken lets each previous face pass its identifier to at most one new face. Larger faces come
    // first, so they claim first. With a previous face (0,0,100,100), a new face A at
    // (10,10,100,100) overlaps it by 8100 and takes its identifier. A new face B at (50,50,60,60)
    // then finds it taken.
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
        // Identifiers start at 1, so none is 0. With tracking off, every face gets a new one on
        // every call.
        face.trackingId = ++m_lastTrackingId;
    }
    // Replaced even when tracking is off or no face was found; an empty list makes every face in
    // the next call new.
    m_previousFaces = faces;
}
