/*
 * Checks FaceDetector on example photographs installed with the dlib library, and skips every test
 * when they are missing. Helpers resize a photo, paint grey over chosen areas, and pick the
 * detected face nearest a marked box, so results can be compared with hand-marked boxes scaled to
 * the picture used. The tests cover where and how many faces are found, and empty results on
 * covered or blank pictures. They also cover how tracking ids carry over between successive detect
 * calls on one detector, the minimum face size, each accuracy level, and the null result and log
 * message when the cascade folder is empty.
 */
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Settings.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/FaceDetector.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempDir.h"

namespace {

const std::filesystem::path kFaces = "/usr/share/doc/libdlib19.1/examples/faces";

std::optional<Picture> examplePhoto(const std::string& name)
{
    return Picture::fromFile((kFaces / name).string());
}

// `picture` redrawn at `factor` of its size, scale 1.
Picture resized(const Picture& picture, double factor)
{
    // Each side is rounded to whole pixels, e.g. a 333-pixel side at 0.6 gives 199.8, which
    // becomes 200.
    const Size size {std::round(picture.pixelWidth() * factor), std::round(picture.pixelHeight() * factor)};
    ImageContext context(size, true, 1);
    context.canvas().drawPicture(picture, Rect {{0, 0}, size});
    return context.takePicture();
}

// `picture` with flat grey over each of `areas`.
Picture covered(const Picture& picture, const std::vector<Rect>& areas)
{
    // The canvas has the photo's pixel size at scale 1, so each area is given in the photo's
    // pixels.
    ImageContext context({static_cast<double>(picture.pixelWidth()), static_cast<double>(picture.pixelHeight())}, true, 1);
    context.canvas().drawPicture(picture, Rect::make(0, 0, picture.pixelWidth(), picture.pixelHeight()));
    // Color::white(0.5) is the flat grey painted over each area.
    for (const Rect& area : areas)
        context.canvas().fillRect(area, Color::white(0.5));
    return context.takePicture();
}

// The detected face whose centre lies nearest to `box`'s centre.
const DetectedFace* nearest(const FaceDetectionResult& result, const Rect& box)
{
    // Stays null when the result has no faces; on a tie the earlier face is kept.
    const DetectedFace* best = nullptr;
    for (const DetectedFace& face : result.faces) {
        const double miss = std::hypot(face.bounds.midX() - box.midX(), face.bounds.midY() - box.midY());
        if (!best || miss < std::hypot(best->bounds.midX() - box.midX(), best->bounds.midY() - box.midY()))
            best = &face;
    }
    return best;
}

class FaceDetectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One photo serves as a marker: without it, every test is skipped rather than failed.
        if (!std::filesystem::exists(kFaces / "2008_001322.jpg"))
            GTEST_SKIP() << "needs the example photographs of Debian's libdlib19.1";
    }

    static std::shared_ptr<FaceDetector> openDetector(FaceDetectorOptions options = {})
    {
        // The second argument is passed through as it stands; the cascade test checks that it
        // never reaches the log.
        auto detector = FaceDetector::open(options, "0123456789abcdef0123456789abcdef");
        // EXPECT rather than ASSERT, so the helper still returns; callers then stop on
        // ASSERT_TRUE(detector).
        EXPECT_NE(detector, nullptr) << "the frontal-face cascade of opencv-data is missing";
        return detector;
    }
};

// The example photograph at 0.6 of its size: its two faces are then some 50 pixels wide, as on
// the pictures the try-on road detects on.
Picture twoFaces()
{
    return resized(*examplePhoto("2008_001009.jpg"), 0.6);
}
// Marked boxes of the original photo scaled by 0.6, e.g. the upper face's 76-pixel side becomes
// 45.6.
const Rect kUpperFace = Rect::make(145 * 0.6, 79 * 0.6, 76 * 0.6, 76 * 0.6);
const Rect kLowerFace = Rect::make(125 * 0.6, 214 * 0.6, 90 * 0.6, 91 * 0.6);

struct MarkedPhoto {
    const char* file;
    double scale;
    // Hand-marked face boxes (dlib's examples), in the photo's pixels at its own size.
    std::vector<Rect> faces;
};

TEST_F(FaceDetectorTest, FindsTheMarkedFacesOfRealPhotographsWhereTheyAre)
{
    const MarkedPhoto photos[] = {
        {"2008_001009.jpg", 0.6, {Rect::make(145, 79, 76, 76), Rect::make(125, 214, 90, 91)}},
        {"2008_001322.jpg", 1.0, {Rect::make(104, 162, 76, 76), Rect::make(232, 218, 63, 63), Rect::make(344, 155, 90, 90)}},
    };
    for (const MarkedPhoto& photo : photos) {
        SCOPED_TRACE(photo.file);
        const auto original = examplePhoto(photo.file);
        ASSERT_TRUE(original);
        // At scale 1.0 the photo is used exactly as loaded.
        const Picture picture = photo.scale == 1.0 ? *original : resized(*original, photo.scale);
        const auto detector = openDetector();
        ASSERT_TRUE(detector);
        const FaceDetectionResult result = detector->detect(picture);
        EXPECT_EQ(result.faces.size(), photo.faces.size());
        for (const Rect& marked : photo.faces) {
            // The marked box scaled like the picture, e.g. 145, 79, 76, 76 at 0.6 gives 87, 47.4,
            // 45.6, 45.6.
            const Rect box = Rect::make(marked.minX() * photo.scale, marked.minY() * photo.scale,
                                        marked.width() * photo.scale, marked.height() * photo.scale);
            const DetectedFace* face = nearest(result, box);
            ASSERT_NE(face, nullptr);
            // A centre may miss by up to a quarter of the box side, and the width must lie between
            // 0.7 and 1.6 times the marked width.
            EXPECT_NEAR(face->bounds.midX(), box.midX(), box.width() * 0.25);
            EXPECT_NEAR(face->bounds.midY(), box.midY(), box.height() * 0.25);
            EXPECT_GT(face->bounds.width(), box.width() * 0.7);
            EXPECT_LT(face->bounds.width(), box.width() * 1.6);
        }
        // Largest first, and the result carries the very picture it ran on.
        for (std::size_t i = 1; i < result.faces.size(); ++i)
            EXPECT_GE(result.faces[i - 1].bounds.width(), result.faces[i].bounds.width());
        // The result holds the very bitmap that detection ran on, not a copy.
        EXPECT_TRUE(result.picture.sharesBitmapWith(picture));
    }
}

TEST_F(FaceDetectorTest, APhotographWithItsFacesCoveredHasNone)
{
    const auto picture = examplePhoto("2008_001322.jpg");
    ASSERT_TRUE(picture);
    // Each grey patch is larger than the marked face it hides, e.g. the first one spans 84 to 200
    // across, around a face that spans 104 to 180.
    const Picture faceless = covered(*picture, {Rect::make(84, 130, 116, 130), Rect::make(215, 195, 100, 100), Rect::make(320, 120, 140, 150)});
    const auto detector = openDetector();
    ASSERT_TRUE(detector);
    EXPECT_TRUE(detector->detect(faceless).faces.empty());
    // A picture with nothing in it at all, and one of no pixels' worth, are no error either.
    ImageContext blank({160, 120}, true, 1);
    EXPECT_TRUE(detector->detect(blank.takePicture()).faces.empty());
}

TEST_F(FaceDetectorTest, TrackingKeepsTheIdentifierOfAFaceThatOverlapsOneFoundByThePreviousCall)
{
    const Picture picture = twoFaces();
    const auto detector = openDetector();
    ASSERT_TRUE(detector);
    const FaceDetectionResult first = detector->detect(picture);
    ASSERT_EQ(first.faces.size(), 2U);
    // Ids within one result differ from each other and are never 0.
    EXPECT_NE(first.faces[0].trackingId, first.faces[1].trackingId);
    EXPECT_NE(first.faces[0].trackingId, 0);

    // The photo moved a little: the same faces, slightly elsewhere, keep their identifiers.
    const Picture moved = *picture.cropped(Rect::make(4, 3, picture.pixelWidth() - 4, picture.pixelHeight() - 3));
    const FaceDetectionResult second = detector->detect(moved);
    ASSERT_EQ(second.faces.size(), 2U);
    for (const DetectedFace& face : second.faces) {
        const DetectedFace* before = nearest(first, face.bounds.offsetBy(4, 3));
        EXPECT_EQ(face.trackingId, before->trackingId);
    }

    // Only the lower face is left: it keeps its identifier; a face back after a call without it
    // is a new one.
    const Picture lowerOnly = covered(picture, {kUpperFace.insetBy(-8, -8)});
    const FaceDetectionResult third = detector->detect(lowerOnly);
    ASSERT_EQ(third.faces.size(), 1U);
    EXPECT_EQ(third.faces[0].trackingId, nearest(first, kLowerFace)->trackingId);
    const FaceDetectionResult fourth = detector->detect(picture);
    ASSERT_EQ(fourth.faces.size(), 2U);
    // The upper face was missing from the third call, so it comes back with a new id. The lower
    // face keeps the id it has had since the first call.
    EXPECT_NE(nearest(fourth, kUpperFace)->trackingId, nearest(first, kUpperFace)->trackingId);
    EXPECT_EQ(nearest(fourth, kLowerFace)->trackingId, third.faces[0].trackingId);
}

TEST_F(FaceDetectorTest, WithTrackingOffEveryCallGivesNewIdentifiers)
{
    const Picture picture = twoFaces();
    FaceDetectorOptions options;
    options.tracking = FaceTracking::Off;
    const auto detector = openDetector(options);
    ASSERT_TRUE(detector);
    const FaceDetectionResult first = detector->detect(picture);
    // The same picture twice, yet with tracking off no id repeats between the two calls.
    const FaceDetectionResult second = detector->detect(picture);
    ASSERT_EQ(first.faces.size(), 2U);
    ASSERT_EQ(second.faces.size(), 2U);
    for (const DetectedFace& face : second.faces) {
        EXPECT_NE(face.trackingId, first.faces[0].trackingId);
        EXPECT_NE(face.trackingId, first.faces[1].trackingId);
    }
}

TEST_F(FaceDetectorTest, FacesSmallerThanTheMinimumSizeAreLeftOut)
{
    // The upper face of this photo is 76 pixels wide; shrunk to 0.4 it is some 30.
    const auto picture = examplePhoto("2008_001009.jpg");
    ASSERT_TRUE(picture);
    const Picture small = resized(*picture, 0.4);
    // The upper face at 0.4: its 76-pixel side becomes 30.4, so a minimum of 20 keeps it and a
    // minimum of 40 drops it.
    const Rect upper = Rect::make(145 * 0.4, 79 * 0.4, 76 * 0.4, 76 * 0.4);
    struct Case {
        int minimumFaceSize;
        bool found;
    };
    for (const Case& c : {Case {20, true}, Case {40, false}}) {
        SCOPED_TRACE(c.minimumFaceSize);
        FaceDetectorOptions options;
        options.minimumFaceSize = c.minimumFaceSize;
        const auto detector = openDetector(options);
        ASSERT_TRUE(detector);
        const FaceDetectionResult result = detector->detect(small);
        const DetectedFace* face = nearest(result, upper);
        // Found means the nearest face overlaps the upper box; a null face counts as not found.
        EXPECT_EQ(face && face->bounds.intersects(upper), c.found);
        // No face narrower than the limit may appear, at either limit.
        for (const DetectedFace& any : result.faces)
            EXPECT_GE(any.bounds.width(), c.minimumFaceSize);
    }
}

TEST_F(FaceDetectorTest, EveryAccuracyFindsAPlainFrontalFace)
{
    const Picture picture = twoFaces();
    for (const auto accuracy : {FaceDetectionAccuracy::Low, FaceDetectionAccuracy::Normal, FaceDetectionAccuracy::High}) {
        SCOPED_TRACE(static_cast<int>(accuracy));
        FaceDetectorOptions options;
        options.accuracy = accuracy;
        const auto detector = openDetector(options);
        ASSERT_TRUE(detector);
        const FaceDetectionResult result = detector->detect(picture);
        for (const Rect& marked : {kUpperFace, kLowerFace}) {
            const DetectedFace* face = nearest(result, marked);
            ASSERT_NE(face, nullptr);
            // Every level must put a face over the centre of both marked boxes.
            EXPECT_TRUE(face->bounds.contains(marked.center()));
        }
    }
}

TEST_F(FaceDetectorTest, OpeningWithoutTheCascadeGivesNoneAndSaysWhy)
{
    TempDir empty;
    // Points the cascade lookup at an empty folder.
    Settings::shared().setOverride("face_cascade_folder", empty.path().string());
    StderrCapture log;
    const auto detector = FaceDetector::open({}, "0123456789abcdef0123456789abcdef");
    // Cleared straight after open, so the shared Settings don't hand the empty folder on to later
    // tests.
    Settings::shared().clearOverrides();
    EXPECT_EQ(detector, nullptr);
    EXPECT_TRUE(log.contains("cannot load the frontal-face cascade " + empty.path().string()));
    // The message names the folder but not the string that was passed to open.
    EXPECT_FALSE(log.contains("0123456789abcdef"));
}

} // namespace
