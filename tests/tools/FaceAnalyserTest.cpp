#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/FaceDetector.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempDir.h"
#include "tools/face_service/FaceAnalyser.h"

namespace {

const std::filesystem::path kFaces = "/usr/share/doc/libdlib19.1/examples/faces";

struct MarkedFace {
    // The frontal-face cascade's box for the face, in the photo's pixels.
    Rect detected;
    // Hand-marked eye centres (dlib's 68-point marks, means of each eye's six points).
    Point eyeLeft;
    Point eyeRight;
};

struct MarkedPhoto {
    const char* file;
    std::vector<MarkedFace> faces;
};

const MarkedPhoto kThreeFaces {"2008_001322.jpg",
    {{Rect::make(97.5, 147.5, 91, 91), {127.0, 179.8}, {158.3, 183.3}},
     {Rect::make(225, 205.5, 75, 75), {246.7, 232.8}, {274.0, 231.8}},
     {Rect::make(344, 144, 107.5, 107.5), {375.2, 189.2}, {408.5, 182.3}}}};
const MarkedPhoto kTwoFaces {"2008_001009.jpg",
    {{Rect::make(141.5, 74, 82, 82), {166.5, 106.3}, {195.5, 101.2}},
     {Rect::make(124, 206.5, 87.5, 87.5), {149.7, 240.5}, {184.2, 232.8}}}};

// A position in percent of `picture` back in its pixels.
Point inPixels(Point percent, const Picture& picture)
{
    return {percent.x * picture.pixelWidth() / 100, percent.y * picture.pixelHeight() / 100};
}

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

Picture flatGrey(int width, int height)
{
    ImageContext context({static_cast<double>(width), static_cast<double>(height)}, true, 1);
    context.canvas().fillRect(Rect::make(0, 0, width, height), Color::white(0.6));
    return context.takePicture();
}

enum class Lenses { None, Rims, Dark };

// `photo` with glasses drawn over `face`'s marked eyes: rims of a dark frame and its bridge, or dark
// lenses in them.
Picture withGlasses(const Picture& photo, const MarkedFace& face, Lenses lenses)
{
    ImageContext context({static_cast<double>(photo.pixelWidth()), static_cast<double>(photo.pixelHeight())}, true, 1);
    context.canvas().drawPicture(photo, Rect::make(0, 0, photo.pixelWidth(), photo.pixelHeight()));
    const double apart = distance(face.eyeLeft, face.eyeRight);
    const Color frame = Color::rgb(0.08, 0.06, 0.05);
    auto lensAround = [&](Point eye) { return Rect::make(eye.x - apart * 0.42, eye.y - apart * 0.28, apart * 0.84, apart * 0.6); };
    for (const Point eye : {face.eyeLeft, face.eyeRight}) {
        if (lenses == Lenses::Dark)
            context.canvas().fillRoundedRect(lensAround(eye), apart * 0.15, Color::rgb(0.05, 0.05, 0.06));
        if (lenses != Lenses::None)
            context.canvas().strokeRoundedRect(lensAround(eye), apart * 0.15, apart * 0.08, frame);
    }
    if (lenses != Lenses::None) {
        const Point inner {face.eyeLeft.x + apart * 0.42, (face.eyeLeft.y + face.eyeRight.y) / 2 - apart * 0.12};
        context.canvas().strokeLine(inner, {face.eyeRight.x - apart * 0.42, inner.y}, apart * 0.08, frame);
    }
    return context.takePicture();
}

class FaceAnalyserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kFaces / kThreeFaces.file) || !std::filesystem::exists(kFaces / kTwoFaces.file))
            GTEST_SKIP() << "needs the example photographs of Debian's libdlib19.1";
    }
};

TEST_F(FaceAnalyserTest, EyesLieWithinAQuarterOfTheEyeDistanceOfTheHandMarks)
{
    const FaceAnalyser analyser;
    for (const MarkedPhoto& photo : {kThreeFaces, kTwoFaces}) {
        SCOPED_TRACE(photo.file);
        const auto picture = Picture::fromFile((kFaces / photo.file).string());
        ASSERT_TRUE(picture);
        std::vector<Rect> boxes;
        for (const MarkedFace& face : photo.faces)
            boxes.push_back(face.detected);
        const std::vector<FaceAnalysis> answers = analyser.analyse(*picture, boxes);
        ASSERT_EQ(answers.size(), photo.faces.size());
        for (std::size_t i = 0; i < answers.size(); ++i) {
            SCOPED_TRACE(i);
            const MarkedFace& face = photo.faces[i];
            const double apart = distance(face.eyeLeft, face.eyeRight);
            EXPECT_LT(distance(inPixels(answers[i].eyeLeft, *picture), face.eyeLeft), apart * 0.25);
            EXPECT_LT(distance(inPixels(answers[i].eyeRight, *picture), face.eyeRight), apart * 0.25);
            // The other points follow the face: nose and mouth below the eyes, the contour points on
            // the face's sides at eye height.
            EXPECT_GT(answers[i].nose.y, answers[i].eyeLeft.y);
            EXPECT_GT(answers[i].mouthLeft.y, answers[i].nose.y);
            EXPECT_LT(answers[i].mouthLeft.x, answers[i].mouthRight.x);
            EXPECT_NEAR(inPixels(answers[i].contourLeft1, *picture).x, face.detected.minX(), 0.5);
            EXPECT_NEAR(inPixels(answers[i].contourRight1, *picture).x, face.detected.maxX(), 0.5);
            EXPECT_NEAR(answers[i].contourLeft1.y, answers[i].eyeLeft.y, 2);
            EXPECT_EQ(answers[i].glass, GlassKind::None);
        }
    }
}

TEST_F(FaceAnalyserTest, GlassesDrawnOnAFaceAreToldApartFromTheBareFace)
{
    const auto photo = Picture::fromFile((kFaces / kThreeFaces.file).string());
    ASSERT_TRUE(photo);
    const FaceAnalyser analyser;
    struct Case {
        Lenses lenses;
        GlassKind expected;
    };
    for (const MarkedFace& face : kThreeFaces.faces) {
        for (const Case& c : {Case {Lenses::None, GlassKind::None}, Case {Lenses::Rims, GlassKind::Normal}, Case {Lenses::Dark, GlassKind::Dark}}) {
            SCOPED_TRACE(FaceAnalysis::glassText(c.expected));
            const FaceAnalysis answer = analyser.analyse(withGlasses(*photo, face, c.lenses), {face.detected}).front();
            EXPECT_EQ(FaceAnalysis::glassText(answer.glass), FaceAnalysis::glassText(c.expected));
            EXPECT_GE(answer.glassConfidence, 50);
            EXPECT_LE(answer.glassConfidence, 100);
        }
    }
}

TEST_F(FaceAnalyserTest, WithoutEyesTheFaceProportionsAnswerInPercentOfThePicture)
{
    FaceAnalyserOptions options;
    options.age = 31;
    options.gender = "Female";
    const FaceAnalyser analyser(options);
    // A featureless picture: the cascades find nothing, the rectangle's proportions answer.
    const Picture grey = flatGrey(200, 100);
    const FaceAnalysis answer = analyser.analyse(grey, {Rect::make(50, 20, 80, 80)}).front();
    EXPECT_EQ(answer.eyeSource, EyeSource::Proportions);
    EXPECT_DOUBLE_EQ(answer.centre.x, 45);
    EXPECT_DOUBLE_EQ(answer.centre.y, 60);
    EXPECT_DOUBLE_EQ(answer.width, 40);
    EXPECT_DOUBLE_EQ(answer.height, 80);
    EXPECT_NEAR(answer.eyeLeft.x, (50 + 80 * 0.30) / 2, 1e-9);
    EXPECT_NEAR(answer.eyeRight.x, (50 + 80 * 0.67) / 2, 1e-9);
    EXPECT_NEAR(answer.eyeLeft.y, 20 + 80 * 0.375, 1e-9);
    EXPECT_DOUBLE_EQ(answer.contourLeft1.x, 25);
    EXPECT_DOUBLE_EQ(answer.contourRight1.x, 65);
    EXPECT_EQ(answer.glass, GlassKind::None);
    EXPECT_EQ(answer.age, 31);
    EXPECT_EQ(answer.gender, "Female");

    // A rectangle reaching outside the picture, one wholly outside it and one of no size are
    // answered from their proportions, one answer each, in order.
    const std::vector<Rect> odd {Rect::make(-40, -30, 100, 100), Rect::make(500, 500, 40, 40), Rect::make(10, 10, 0, 0)};
    const std::vector<FaceAnalysis> answers = analyser.analyse(grey, odd);
    ASSERT_EQ(answers.size(), 3U);
    EXPECT_DOUBLE_EQ(answers[1].centre.x, 260);
    EXPECT_DOUBLE_EQ(answers[2].width, 0);
    EXPECT_TRUE(analyser.analyse(grey, {}).empty());
}

TEST_F(FaceAnalyserTest, WithoutTheEyeCascadesEveryFaceTakesItsProportions)
{
    TempDir empty;
    StderrCapture log;
    FaceAnalyserOptions options;
    options.cascadeFolder = empty.path();
    const FaceAnalyser analyser(options);
    EXPECT_TRUE(log.contains("cannot load the eye cascade"));
    const auto photo = Picture::fromFile((kFaces / kThreeFaces.file).string());
    ASSERT_TRUE(photo);
    const MarkedFace& face = kThreeFaces.faces.front();
    const FaceAnalysis answer = analyser.analyse(*photo, {face.detected}).front();
    EXPECT_EQ(answer.eyeSource, EyeSource::Proportions);
    // The proportions still put the eyes near the marks on a plain frontal face.
    EXPECT_LT(distance(inPixels(answer.eyeLeft, *photo), face.eyeLeft), distance(face.eyeLeft, face.eyeRight) * 0.35);
}

TEST_F(FaceAnalyserTest, FacesPastTheScanLimitTakeTheirProportions)
{
    const auto photo = Picture::fromFile((kFaces / kThreeFaces.file).string());
    ASSERT_TRUE(photo);
    const FaceAnalyser analyser;
    const std::vector<Rect> many(FaceAnalyser::kMaxScannedFaces + 1, kThreeFaces.faces.front().detected);
    const std::vector<FaceAnalysis> answers = analyser.analyse(*photo, many);
    ASSERT_EQ(answers.size(), many.size());
    EXPECT_EQ(answers[FaceAnalyser::kMaxScannedFaces - 1].eyeSource, EyeSource::Cascade);
    EXPECT_EQ(answers.back().eyeSource, EyeSource::Proportions);
}

// A hand-marked face framed as a customer's crop leaves it in the 768 x 672 photo area (the marked
// box `share` of its width, its centre `across` the area's width and a little above its middle),
// drawn at scale 2 as the screenshot is, then redrawn at a tenth of its pixels as the try-on road
// does before detection.
struct TenthSizeFace {
    const char* what;
    const char* file;
    Rect marked;
    Point eyeLeft;
    Point eyeRight;
    double share = 1.0 / 3;
    double across = 0.5;
};

struct FramedFace {
    Picture picture;
    Point eyeLeft;
    Point eyeRight;
};

FramedFace framedAsOnTheRoad(const Picture& photo, const TenthSizeFace& face)
{
    const Size area {768, 672};
    const double scale = area.width * face.share / face.marked.width();
    const Point offset {area.width * face.across - face.marked.midX() * scale, area.height * 0.45 - face.marked.midY() * scale};
    ImageContext screenshot(area, true, 2);
    screenshot.canvas().drawPicture(photo, Rect::make(offset.x, offset.y, photo.pixelWidth() * scale, photo.pixelHeight() * scale));
    const Picture crop = screenshot.takePicture().withScale(1);
    const Size tenth {crop.size().width / 10, crop.size().height / 10};
    ImageContext small(tenth, false, 1);
    small.canvas().drawPicture(crop, Rect {{0, 0}, tenth});
    const double toSmall = tenth.width / area.width;
    auto framed = [&](Point p) { return Point {(offset.x + p.x * scale) * toSmall, (offset.y + p.y * scale) * toSmall}; };
    return {small.takePicture(), framed(face.eyeLeft), framed(face.eyeRight)};
}

enum class AlsoMirrored { No, Yes };

// Each face (and its mirror image, whose sure eye is then the other one) found by the real detector,
// and its eyes by the analyser within a quarter of the eye distance of the marks.
void expectEyesFoundNearTheMarks(const std::vector<TenthSizeFace>& faces, AlsoMirrored alsoMirrored)
{
    const auto detector = FaceDetector::open({}, "test");
    ASSERT_NE(detector, nullptr);
    const FaceAnalyser analyser;
    for (const TenthSizeFace& face : faces) {
        const auto photo = Picture::fromFile((kFaces / face.file).string());
        ASSERT_TRUE(photo);
        const FramedFace asShot = framedAsOnTheRoad(*photo, face);
        const double width = asShot.picture.pixelWidth();
        const FramedFace mirrored {asShot.picture.mirrored(), {width - asShot.eyeRight.x, asShot.eyeRight.y}, {width - asShot.eyeLeft.x, asShot.eyeLeft.y}};
        std::vector<const FramedFace*> framings {&asShot};
        if (alsoMirrored == AlsoMirrored::Yes)
            framings.push_back(&mirrored);
        for (const FramedFace* framed : framings) {
            SCOPED_TRACE(std::string(face.what) + (framed == &mirrored ? ", mirrored" : ""));
            const Point middle {(framed->eyeLeft.x + framed->eyeRight.x) / 2, (framed->eyeLeft.y + framed->eyeRight.y) / 2};
            const std::vector<DetectedFace> found = detector->detect(framed->picture).faces;
            const auto hit = std::find_if(found.begin(), found.end(), [&](const DetectedFace& f) { return f.bounds.contains(middle); });
            ASSERT_NE(hit, found.end());
            const FaceAnalysis answer = analyser.analyse(framed->picture, {hit->bounds}).front();
            const double apart = distance(framed->eyeLeft, framed->eyeRight);
            EXPECT_EQ(answer.eyeSource, EyeSource::Cascade);
            EXPECT_LT(distance(inPixels(answer.eyeLeft, framed->picture), framed->eyeLeft), apart * 0.25);
            EXPECT_LT(distance(inPixels(answer.eyeRight, framed->picture), framed->eyeRight), apart * 0.25);
        }
    }
}

// At the tenth size the eye cascades often answer to one eye only: the far eye of a face turned
// aside, or an eye narrowed by a smile, draws few hits or none. A sure eye then takes its weak
// partner, or is told left from right and given a partner beside it, instead of both eyes falling
// back to the detector box's proportions, which lie an eye distance off on a box that leans
// towards the back of a turned head.
TEST_F(FaceAnalyserTest, AFaceShowingOneEyeClearlyKeepsItAndFindsThePartnerOnTheRightSide)
{
    expectEyesFoundNearTheMarks({
        {"smiling, the second eye narrowed", "2008_002079.jpg", Rect::make(122, 134, 37, 37), {136.0, 144.5}, {146.7, 146.8}},
        {"turned aside, the far eye behind the nose", "2008_002079.jpg", Rect::make(41, 194, 44, 44), {57.3, 206.5}, {73.2, 203.7}},
    }, AlsoMirrored::Yes);
}

// On a face turned aside at the tenth size the near eye draws many hits and the ear beyond the far
// eye some too, often more than the far eye: a pair of those two lies an eye distance off. The
// one-sided cascades see that the near eye is the one on its side of the face, and a hit beyond the
// face's side is no eye at all.
TEST_F(FaceAnalyserTest, OnAFaceTurnedAsideTheNearEyeIsNotPairedWithTheEar)
{
    expectEyesFoundNearTheMarks({
        {"in thin glasses, the ear beyond the box", "2007_007763.jpg", Rect::make(194, 90, 37, 37), {205.0, 105.7}, {217.2, 105.7}, 0.30, 0.55},
        {"in thin glasses, framed larger", "2007_007763.jpg", Rect::make(194, 90, 37, 37), {205.0, 105.7}, {217.2, 105.7}, 0.40, 0.5},
        {"the ear inside the box", "2007_007763.jpg", Rect::make(381, 89, 45, 44), {395.7, 103.7}, {407.7, 102.5}, 0.30, 0.5},
    }, AlsoMirrored::No);
}

} // namespace

// A face turned aside: the detector's box leans towards the ear, which the eye cascades also answer
// to, and the eyes lie close together near the box's other side. The ear lies an eye distance or more
// from either eye.
TEST_F(FaceAnalyserTest, OnAFaceTurnedAsideTheEyesAreChosenOverTheEar)
{
    const MarkedFace turned {Rect::make(387.8, 83.8, 53.2, 53.2), {395.7, 103.7}, {407.7, 102.5}};
    const auto picture = Picture::fromFile((kFaces / "2007_007763.jpg").string());
    if (!picture)
        GTEST_SKIP() << "needs the example photographs of Debian's libdlib19.1";
    const FaceAnalysis answer = FaceAnalyser().analyse(*picture, {turned.detected}).front();
    const double apart = distance(turned.eyeLeft, turned.eyeRight);
    EXPECT_EQ(answer.eyeSource, EyeSource::Cascade);
    EXPECT_LT(distance(inPixels(answer.eyeLeft, *picture), turned.eyeLeft), apart * 0.4);
    EXPECT_LT(distance(inPixels(answer.eyeRight, *picture), turned.eyeRight), apart * 0.4);
}
