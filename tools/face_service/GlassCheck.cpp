#include "tools/face_service/GlassCheck.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/packages/GrayPicture.h"

namespace {

// The levelled patch: the eye distance becomes kEyeDistance pixels, the eye midpoint sits at
// (kMiddleX, kMiddleY); it reaches 0.6 eye distances above the eyes and 1.0 below.
constexpr double kEyeDistance = 40;
constexpr int kPatchWidth = 88;
constexpr int kPatchHeight = 64;
constexpr double kMiddleX = 44;
constexpr double kMiddleY = 24;

// Regions of the patch, in its pixels: the nose bridge's column, each eye's box, the skin under each
// eye where a rim's lower edge runs, and the cheeks.
const cv::Rect kBridge(40, 10, 8, 28);
const cv::Rect kLeftEye(14, 17, 20, 14);
const cv::Rect kRightEye(54, 17, 20, 14);
const cv::Rect kUnderLeftEye(14, 30, 20, 18);
const cv::Rect kUnderRightEye(54, 30, 20, 18);
const cv::Rect kLeftCheek(14, 48, 20, 12);
const cv::Rect kRightCheek(54, 48, 20, 12);

// Thresholds measured on hand-marked photographs with and without glasses.
constexpr double kDarkLensRatio = 0.5;
constexpr double kRimDip = 0.25;

// Row means of `region`, top to bottom.
std::vector<double> rowMeans(const cv::Mat& patch, const cv::Rect& region)
{
    std::vector<double> means;
    for (int row = region.y; row < region.y + region.height; ++row)
        means.push_back(cv::mean(patch(cv::Rect(region.x, row, region.width, 1)))[0]);
    return means;
}

// How far the darkest row falls below the median row, as a share of the median.
double dip(const std::vector<double>& rows)
{
    if (rows.empty())
        return 0;
    std::vector<double> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    if (median <= 1)
        return 0;
    return std::clamp((median - sorted.front()) / median, 0.0, 1.0);
}

} // namespace

GlassCheck::Verdict GlassCheck::judge(const GrayPicture& picture, const FaceProportions::Eyes& eyes)
{
    Verdict verdict;
    const double dx = eyes.right.x - eyes.left.x;
    const double dy = eyes.right.y - eyes.left.y;
    const double apart = std::hypot(dx, dy);
    if (apart < 2 || picture.width <= 0 || picture.height <= 0)
        return verdict;

    const cv::Mat image(picture.height, picture.width, CV_8UC1, const_cast<std::uint8_t*>(picture.luma.data()));
    const cv::Point2f middle(static_cast<float>((eyes.left.x + eyes.right.x) / 2), static_cast<float>((eyes.left.y + eyes.right.y) / 2));
    // Turns the eye line level about the midpoint, scales it to kEyeDistance and moves the midpoint
    // to its place in the patch.
    cv::Mat transform = cv::getRotationMatrix2D(middle, std::atan2(dy, dx) * 180 / CV_PI, kEyeDistance / apart);
    transform.at<double>(0, 2) += kMiddleX - middle.x;
    transform.at<double>(1, 2) += kMiddleY - middle.y;
    cv::Mat patch;
    cv::warpAffine(image, patch, transform, cv::Size(kPatchWidth, kPatchHeight), cv::INTER_LINEAR, cv::BORDER_REPLICATE);

    Evidence& evidence = verdict.evidence;
    evidence.bridgeDip = dip(rowMeans(patch, kBridge));
    evidence.lowerRimDip = (dip(rowMeans(patch, kUnderLeftEye)) + dip(rowMeans(patch, kUnderRightEye))) / 2;
    const double eyeBrightness = (cv::mean(patch(kLeftEye))[0] + cv::mean(patch(kRightEye))[0]) / 2;
    const double cheekBrightness = (cv::mean(patch(kLeftCheek))[0] + cv::mean(patch(kRightCheek))[0]) / 2;
    evidence.eyeToCheek = cheekBrightness > 1 ? eyeBrightness / cheekBrightness : 1;

    const double rimEvidence = (evidence.bridgeDip + evidence.lowerRimDip) / 2;
    if (evidence.eyeToCheek < kDarkLensRatio) {
        verdict.glass = GlassKind::Dark;
        verdict.confidence = std::clamp(100 * (1 - evidence.eyeToCheek / kDarkLensRatio) + 50, 50.0, 100.0);
    } else if (rimEvidence > kRimDip) {
        verdict.glass = GlassKind::Normal;
        verdict.confidence = std::clamp(50 + 100 * (rimEvidence - kRimDip), 50.0, 100.0);
    } else {
        verdict.confidence = std::clamp(50 + 100 * (kRimDip - rimEvidence), 50.0, 100.0);
    }
    return verdict;
}
