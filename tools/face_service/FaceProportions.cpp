#include "tools/face_service/FaceProportions.h"

namespace {

// Fractions of the frontal cascade's face square, measured on hand-marked faces.
constexpr double kEyeInset = 0.30;
constexpr double kEyeDepth = 0.40;
// Multiples of the eye distance below the eye midpoint, and half the mouth's width.
constexpr double kNoseDepth = 0.60;
constexpr double kMouthDepth = 1.10;
constexpr double kMouthHalfWidth = 0.40;

Point along(Point from, double dx, double dy, double by)
{
    return {from.x + dx * by, from.y + dy * by};
}

// The eye line's y at `x`; the eye line's own y where it is upright.
double eyeLineY(const FaceProportions::Eyes& eyes, double x)
{
    const double dx = eyes.right.x - eyes.left.x;
    if (dx == 0)
        return (eyes.left.y + eyes.right.y) / 2;
    return eyes.left.y + (x - eyes.left.x) * (eyes.right.y - eyes.left.y) / dx;
}

} // namespace

FaceProportions::Eyes FaceProportions::eyesIn(const Rect& face)
{
    const double y = face.minY() + face.height() * kEyeDepth;
    return {{face.minX() + face.width() * kEyeInset, y}, {face.maxX() - face.width() * kEyeInset, y}};
}

FaceProportions::Features FaceProportions::featuresFrom(const Eyes& eyes, const Rect& face)
{
    const Point middle {(eyes.left.x + eyes.right.x) / 2, (eyes.left.y + eyes.right.y) / 2};
    const double dx = eyes.right.x - eyes.left.x;
    const double dy = eyes.right.y - eyes.left.y;
    // (-dy, dx) is the eye line turned a quarter clockwise: downwards on the face, since y points down.
    const Point mouth = along(middle, -dy, dx, kMouthDepth);
    Features features;
    features.nose = along(middle, -dy, dx, kNoseDepth);
    features.mouthLeft = along(mouth, dx, dy, -kMouthHalfWidth);
    features.mouthRight = along(mouth, dx, dy, kMouthHalfWidth);
    features.contourLeft = {face.minX(), eyeLineY(eyes, face.minX())};
    features.contourRight = {face.maxX(), eyeLineY(eyes, face.maxX())};
    return features;
}
