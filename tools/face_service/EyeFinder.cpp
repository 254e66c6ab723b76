#include "tools/face_service/EyeFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "platform/foundation/Log.h"
#include "platform/packages/FaceDetectorCascades.h"
#include "platform/packages/GrayPicture.h"

namespace {

// The face is scaled to this width before the eye scan: an eye is then some 40 pixels wide, well
// above the cascades' window of 20.
constexpr double kScannedFaceWidth = 200;
// The band of the face where eyes lie, in fractions of its height, and how far it reaches beyond the
// face's sides, in fractions of its width: a turned face's far eye lies near the square's edge.
constexpr double kBandTop = 0.15;
constexpr double kBandBottom = 0.60;
constexpr double kBandOverhang = 0.15;
// An eye's size, in fractions of the face's width.
constexpr double kSmallestEye = 0.10;
constexpr double kLargestEye = 0.40;
// A plausible pair: the eyes apart by this share of the face's width (less on a face turned aside),
// and nearly level.
constexpr double kNearestEyes = 0.18;
constexpr double kFarthestEyes = 0.60;
constexpr double kMostTilt = 0.35;
// How much a pair's distance from the average eyes (in face widths) weighs against the cascades'
// raw hits when choosing between pairs.
constexpr double kMissWeight = 20;
// How much a pair's mean lightness (0 to 1 in the equalised scan) weighs against the hits.
constexpr double kDarkWeight = 60;
// Hits closer than this share of the face's width are one eye; an eye with fewer raw hits than
// kWeakestEye is taken for a chance hit, unless it pairs with an eye of at least kConfidentEye hits:
// a chance hit seldom lies just where a sure eye's partner belongs, while the far eye of a face
// turned aside, or one squinting in a smile, often draws only a few hits.
constexpr double kSameEye = 0.10;
constexpr int kWeakestEye = 4;
constexpr int kConfidentEye = 20;
// The one-sided eye cascades tell a candidate's side by their raw hits within kSameEye of it, in a
// window of kSideWindow face widths around it. A sure eye without a partner is taken for the side
// whose cascade answers at least kSideMargin times as often as the other's, and at least
// kFewestSideHits times; its partner then lies at the same height, kLoneEyeDistance face widths
// away: a face that shows only one eye clearly is mostly turned aside, its eyes nearer together in
// the picture than a frontal face's (0.37).
constexpr double kSideWindow = 0.35;
constexpr int kSideMargin = 2;
constexpr int kFewestSideHits = 3;
constexpr double kLoneEyeDistance = 0.30;
// The patch whose mean tells an eye's darkness, in fractions of the face's width.
constexpr double kIrisWidth = 0.06;

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct Candidate {
    Point centre;
    int strength = 0;
    // The mean of the candidate's middle in the equalised scan, 0 (black) to 1 (white).
    double lightness = 0;
    // Raw hits of the one-sided cascades on it: the person's right eye lies on the picture's left.
    int personsRightHits = 0;
    int personsLeftHits = 0;

    // How much more the one-sided cascades take it for the eye on the picture's left than for the
    // one on its right, in raw hits.
    [[nodiscard]] int leansLeft() const { return personsRightHits - personsLeftHits; }
};

// Candidates closer than `radius` become one, at their centre weighted by strength, with the
// strengths added.
std::vector<Candidate> merged(std::vector<Candidate> candidates, double radius)
{
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.strength > b.strength; });
    std::vector<Candidate> groups;
    for (const Candidate& candidate : candidates) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Candidate& g) { return distance(g.centre, candidate.centre) < radius; });
        if (group == groups.end()) {
            groups.push_back(candidate);
            continue;
        }
        const double total = group->strength + candidate.strength;
        group->centre = {(group->centre.x * group->strength + candidate.centre.x * candidate.strength) / total,
                         (group->centre.y * group->strength + candidate.centre.y * candidate.strength) / total};
        group->strength += candidate.strength;
    }
    return groups;
}

// The mean of the scan around `centre` (the size of an iris), 0 to 1: an eye's iris and pupil are
// darker than a hit on the cheek, an ear or the temple.
double lightnessAt(const cv::Mat& scanned, Point centre)
{
    const int side = static_cast<int>(kScannedFaceWidth * kIrisWidth);
    const cv::Rect iris = cv::Rect(static_cast<int>(std::lround(centre.x - side / 2.0)),
                                   static_cast<int>(std::lround(centre.y - side / 2.0)), side, side)
        & cv::Rect(0, 0, scanned.cols, scanned.rows);
    if (iris.empty())
        return 1;
    return cv::mean(scanned(iris))[0] / 255;
}

// Whether the cascades are sure enough of two candidates to take them for a pair.
bool sureEnough(const Candidate& left, const Candidate& right)
{
    return std::min(left.strength, right.strength) >= kWeakestEye || std::max(left.strength, right.strength) >= kConfidentEye;
}

// Of the plausible pairs, the one the cascades are surest of (the most raw hits in its two eyes, and
// the one-sided cascades' hits for or against each eye's side), less a penalty for lying away from
// where an average face has its eyes and one for light eyes. All in scanned pixels.
std::optional<FaceProportions::Eyes> bestPair(const std::vector<Candidate>& candidates, const FaceProportions::Eyes& expected)
{
    std::optional<FaceProportions::Eyes> best;
    double bestScore = 0;
    for (const Candidate& left : candidates) {
        for (const Candidate& right : candidates) {
            if (!sureEnough(left, right))
                continue;
            const double apart = right.centre.x - left.centre.x;
            if (apart < kScannedFaceWidth * kNearestEyes || apart > kScannedFaceWidth * kFarthestEyes)
                continue;
            if (std::abs(right.centre.y - left.centre.y) > apart * kMostTilt)
                continue;
            const double miss = (distance(left.centre, expected.left) + distance(right.centre, expected.right)) / kScannedFaceWidth;
            const double score = left.strength + right.strength + left.leansLeft() - right.leansLeft() - kMissWeight * miss
                - kDarkWeight * (left.lightness + right.lightness) / 2;
            if (!best || score > bestScore) {
                best = FaceProportions::Eyes {left.centre, right.centre};
                bestScore = score;
            }
        }
    }
    return best;
}

// How many raw hits of the one-sided `cascade` lie on `eye`, in scanned pixels.
int sideHits(cv::CascadeClassifier& cascade, const cv::Mat& scanned, Point eye)
{
    const int side = static_cast<int>(kScannedFaceWidth * kSideWindow);
    const cv::Rect window = cv::Rect(static_cast<int>(std::lround(eye.x)) - side / 2, static_cast<int>(std::lround(eye.y)) - side / 2, side, side)
        & cv::Rect(0, 0, scanned.cols, scanned.rows);
    const int smallest = static_cast<int>(kScannedFaceWidth * kSmallestEye);
    if (window.width < smallest || window.height < smallest)
        return 0;
    std::vector<cv::Rect> found;
    try {
        // No grouping: every raw hit counts.
        cascade.detectMultiScale(scanned(window), found, 1.05, 0, 0, cv::Size(smallest, smallest), cv::Size(side, side));
    } catch (const cv::Exception& error) {
        Log::write(std::string("EyeFinder: eye side scan failed: ") + error.what());
        return 0;
    }
    return static_cast<int>(std::count_if(found.begin(), found.end(), [&](const cv::Rect& hit) {
        const Point centre {window.x + hit.x + hit.width / 2.0, window.y + hit.y + hit.height / 2.0};
        return distance(centre, eye) < kScannedFaceWidth * kSameEye;
    }));
}

// The surest candidate and its partner placed beside it, when the cascades are sure of it and the
// one-sided cascades tell which eye it is; all in scanned pixels.
std::optional<FaceProportions::Eyes> loneEyeAndPartner(const cv::Mat& scanned, const std::vector<Candidate>& candidates)
{
    const auto strongest = std::max_element(candidates.begin(), candidates.end(),
                                            [](const Candidate& a, const Candidate& b) { return a.strength < b.strength; });
    if (strongest == candidates.end() || strongest->strength < kConfidentEye)
        return std::nullopt;
    const Point eye = strongest->centre;
    const int personsRight = strongest->personsRightHits;
    const int personsLeft = strongest->personsLeftHits;
    const double apart = kScannedFaceWidth * kLoneEyeDistance;
    std::optional<FaceProportions::Eyes> eyes;
    if (personsRight >= kFewestSideHits && personsRight >= kSideMargin * personsLeft)
        eyes = FaceProportions::Eyes {eye, {eye.x + apart, eye.y}};
    else if (personsLeft >= kFewestSideHits && personsLeft >= kSideMargin * personsRight)
        eyes = FaceProportions::Eyes {{eye.x - apart, eye.y}, eye};
    // A partner beyond the scanned picture is no face's eye.
    if (eyes && (eyes->left.x < 0 || eyes->right.x >= scanned.cols))
        return std::nullopt;
    return eyes;
}

bool loadCascade(cv::CascadeClassifier& cascade, const std::filesystem::path& path)
{
    try {
        return cascade.load(path.string()) && !cascade.empty();
    } catch (const cv::Exception&) {
        return false;
    }
}

} // namespace

struct EyeFinder::Cascades {
    cv::CascadeClassifier eye;
    cv::CascadeClassifier eyeWithGlasses;
    cv::CascadeClassifier personsRightEye;
    cv::CascadeClassifier personsLeftEye;
};

std::unique_ptr<EyeFinder> EyeFinder::load(const std::filesystem::path& cascadeFolder)
{
    auto cascades = std::make_unique<Cascades>();
    for (const auto& [cascade, name] : {std::pair {&cascades->eye, FaceDetectorCascades::kEye},
                                        std::pair {&cascades->eyeWithGlasses, FaceDetectorCascades::kEyeWithGlasses},
                                        std::pair {&cascades->personsRightEye, FaceDetectorCascades::kPersonsRightEye},
                                        std::pair {&cascades->personsLeftEye, FaceDetectorCascades::kPersonsLeftEye}}) {
        if (!loadCascade(*cascade, cascadeFolder / name)) {
            Log::write("EyeFinder: cannot load the eye cascade " + (cascadeFolder / name).string());
            return nullptr;
        }
    }
    return std::unique_ptr<EyeFinder>(new EyeFinder(std::move(cascades)));
}

EyeFinder::EyeFinder(std::unique_ptr<Cascades> cascades)
    : m_cascades(std::move(cascades))
{
}

EyeFinder::~EyeFinder() = default;

std::optional<FaceProportions::Eyes> EyeFinder::find(const GrayPicture& picture, const Rect& face)
{
    if (picture.width <= 0 || picture.height <= 0 || face.width() < 1 || face.height() < 1)
        return std::nullopt;
    const cv::Rect whole(0, 0, picture.width, picture.height);
    const cv::Rect band = cv::Rect(static_cast<int>(std::floor(face.minX() - face.width() * kBandOverhang)),
                                   static_cast<int>(std::floor(face.minY() + face.height() * kBandTop)),
                                   static_cast<int>(std::ceil(face.width() * (1 + 2 * kBandOverhang))),
                                   static_cast<int>(std::ceil(face.height() * (kBandBottom - kBandTop))))
        & whole;
    if (band.width < 2 || band.height < 2)
        return std::nullopt;

    const double magnification = kScannedFaceWidth / face.width();
    const cv::Mat image(picture.height, picture.width, CV_8UC1, const_cast<std::uint8_t*>(picture.luma.data()));
    std::vector<cv::Rect> found;
    std::vector<int> strengths;
    cv::Mat scanned;
    try {
        cv::resize(image(band), scanned, cv::Size(), magnification, magnification, cv::INTER_CUBIC);
        cv::equalizeHist(scanned, scanned);
        const cv::Size smallest(static_cast<int>(kScannedFaceWidth * kSmallestEye), static_cast<int>(kScannedFaceWidth * kSmallestEye));
        const cv::Size largest(static_cast<int>(kScannedFaceWidth * kLargestEye), static_cast<int>(kScannedFaceWidth * kLargestEye));
        for (cv::CascadeClassifier* cascade : {&m_cascades->eye, &m_cascades->eyeWithGlasses}) {
            std::vector<cv::Rect> eyes;
            std::vector<int> hits;
            cascade->detectMultiScale(scanned, eyes, hits, 1.05, 2, 0, smallest, largest);
            found.insert(found.end(), eyes.begin(), eyes.end());
            hits.resize(eyes.size(), 1);
            strengths.insert(strengths.end(), hits.begin(), hits.end());
        }
    } catch (const cv::Exception& error) {
        Log::write(std::string("EyeFinder: eye scan failed: ") + error.what());
        return std::nullopt;
    }

    // Candidates in the scanned band's pixels; both cascades often answer to one eye.
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const cv::Rect& eye = found[i];
        candidates.push_back({{eye.x + eye.width / 2.0, eye.y + eye.height / 2.0}, strengths[i]});
    }
    candidates = merged(std::move(candidates), kScannedFaceWidth * kSameEye);
    // The band reaches beyond the face's sides so that the scan sees the whole of a far eye near
    // the edge, but an eye lies inside the face: a hit beyond its sides is an ear or hair.
    const double faceLeft = (face.minX() - band.x) * magnification;
    const double faceRight = (face.maxX() - band.x) * magnification;
    std::erase_if(candidates, [&](const Candidate& candidate) { return candidate.centre.x < faceLeft || candidate.centre.x > faceRight; });
    for (Candidate& candidate : candidates) {
        candidate.lightness = lightnessAt(scanned, candidate.centre);
        candidate.personsRightHits = sideHits(m_cascades->personsRightEye, scanned, candidate.centre);
        candidate.personsLeftHits = sideHits(m_cascades->personsLeftEye, scanned, candidate.centre);
    }

    auto toPicture = [&](Point scannedPoint) {
        return Point {band.x + scannedPoint.x / magnification, band.y + scannedPoint.y / magnification};
    };
    const FaceProportions::Eyes expected = FaceProportions::eyesIn(face);
    const FaceProportions::Eyes expectedScanned {
        {(expected.left.x - band.x) * magnification, (expected.left.y - band.y) * magnification},
        {(expected.right.x - band.x) * magnification, (expected.right.y - band.y) * magnification}};
    std::optional<FaceProportions::Eyes> pair = bestPair(candidates, expectedScanned);
    if (!pair)
        pair = loneEyeAndPartner(scanned, candidates);
    if (pair)
        return FaceProportions::Eyes {toPicture(pair->left), toPicture(pair->right)};
    return std::nullopt;
}
