/*
 * Runs the placement of frames and temples from a face-detection reply and the ear landmark
 * answers, and checks every side effect. Each test calls place() or screen->placeGlasses with the
 * reply, the frame and temple pictures, and a landmark query. It then checks the views added to
 * the photo by tag, the screen's per-face JSON lists, the recognised flag, and the alerts and
 * toasts. The tests cover level and tilted eyes, skipped faces, failed or missing inputs, the cap
 * on faces per photo, and the rendered pixels.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "FittingFixture.h"
#include "tests/support/StderrCapture.h"

namespace {

constexpr Point kLeftEye { 300, 200 };
constexpr Point kRightEye { 400, 200 };
// Ears well outside a frame 215 points wide centred at x 350.
constexpr Point kLeftEar { 200, 170 };
constexpr Point kRightEar { 520, 170 };

TEST_F(FittingTest, LevelEyesGiveAFrameOf215By86CentredBetweenThemWithTemplesToTheEars)
{
    place(reply({ { kLeftEye, kRightEye } }), { { kLeftEar, kRightEar } });

    // Each face adds its left temple (1000 + n), its right temple (10000 + n) and then its frame
    // (n), in that order.
    EXPECT_EQ(tags(), (std::vector<int> { 1000, 10000, 0 }));
    auto glass = withTag(0);
    ASSERT_TRUE(glass);
    EXPECT_EQ(screen->glass(), glass);
    // A frame 215 wide and 86 tall centred on the eye midpoint (350, 200).
    EXPECT_EQ(glass->frame(), Rect::make(242.5, 157, 215, 86));
    EXPECT_TRUE(glass->transform().isIdentity());
    EXPECT_FLOAT_EQ(screen->faceWidth(), 215);
    EXPECT_EQ(screen->faceWArr(), Json::array({ 215.0 }));
    EXPECT_EQ(screen->firstCenterArr(), Json::array({ "{350, 200}" }));
    EXPECT_EQ(screen->trangArr(), Json::array({ 0.0 }));
    // The band's top row 10 of 160 and its columns 0 and 399 of 400, shown at 215 x 86.
    EXPECT_EQ(screen->newupleftArr(), Json::array({ "{0, 5.375}" }));
    EXPECT_EQ(screen->newuprightArr(), Json::array({ "{214.4625, 5.375}" }));
    expectNear(pointAt(screen->earLArr(), 0), kLeftEar);
    expectNear(pointAt(screen->earRArr(), 0), kRightEar);
    EXPECT_TRUE(screen->haShiBie());

    // Each temple runs from the rim corner to its ear, as high as the rim's edge (row 10 to 150).
    const Point upperLeft { 242.5, 162.375 };
    const Point upperRight { 456.9625, 162.375 };
    // 86 * 150 / 160 - 86 * 10 / 160 = 75.25.
    const double height = 86.0 * 150 / 160 - 86.0 * 10 / 160;
    for (const auto& [tag, corner, ear] : { std::tuple { 1000, upperLeft, kLeftEar }, std::tuple { 10000, upperRight, kRightEar } }) {
        auto view = withTag(tag);
        ASSERT_TRUE(view) << tag;
        EXPECT_NEAR(view->bounds().width(), std::hypot(corner.x - ear.x, corner.y - ear.y), 1e-3);
        EXPECT_NEAR(view->bounds().height(), height, 1e-4);
        expectNear(view->center(), { (corner.x + ear.x) / 2, (corner.y + ear.y) / 2 + height / 2 });
        // The temple's rotation equals the slope angle of the line from its corner to its ear.
        EXPECT_NEAR(std::atan2(view->transform().b, view->transform().a), std::atan((corner.y - ear.y) / (corner.x - ear.x)), 1e-5);
    }
    // The left temple shows the picture mirrored, the right one as it is.
    EXPECT_EQ(withTag(1000)->picture()->orientation(), PictureOrientation::UpMirrored);
    EXPECT_EQ(withTag(10000)->picture()->orientation(), PictureOrientation::Up);

    EXPECT_EQ(takeAlerts(), (std::vector<Alert> { { "识别信息", "我猜您是男孩子\n我猜您的年龄是23岁左右\n我猜的对不对呀？", "我知道啦!" } }));
    EXPECT_TRUE(toasts().empty());
    EXPECT_FALSE(overlayUp());
}

TEST_F(FittingTest, TiltedEyesTurnTheFrameClockwiseAndRecordTheTurnedCorners)
{
    // The right eye sits 50 lower over 100 across, so the turn is atan(0.5) and the centre is the
    // midpoint (350, 225).
    place(reply({ { kLeftEye, { 400, 250 } } }), { { { 150, 170 }, { 560, 300 } } });
    auto glass = withTag(0);
    ASSERT_TRUE(glass);
    const float tilt = std::atan(0.5F);
    EXPECT_NEAR(screen->trangle(), 0.4636476, 1e-6);
    EXPECT_EQ(glass->transform(), AffineTransform::makeRotation(tilt));
    EXPECT_EQ(glass->center(), (Point { 350, 225 }));
    EXPECT_GT(glass->frame().height(), 86) << "the bounding box of the turned view";

    // The recorded corners are where the turned view shows its rim corners, less its frame's origin.
    const auto photo = screen->tryImgView();
    const Point origin = glass->frame().origin;
    const Point upperLeft = glass->convertPointToView({ 0, 5.375 }, photo.get());
    const Point upperRight = glass->convertPointToView({ 214.4625, 5.375 }, photo.get());
    expectNear(pointAt(screen->newupleftArr(), 0), { upperLeft.x - origin.x, upperLeft.y - origin.y });
    expectNear(pointAt(screen->newuprightArr(), 0), { upperRight.x - origin.x, upperRight.y - origin.y });
    // Clockwise: the right corner lies lower than the left one.
    EXPECT_GT(upperRight.y, upperLeft.y + 90);
    expectNear(withTag(10000)->center(),
        { (upperRight.x + 560) / 2, (upperRight.y + 300) / 2 + withTag(10000)->bounds().height() / 2 });
}

TEST_F(FittingTest, AFaceInGlassesIsSkippedAndTheOthersKeepConsecutiveTags)
{
    Face first { { 100, 300 }, { 160, 300 } };
    Face middle { { 330, 300 }, { 390, 300 }, "Normal" };
    Face last { { 560, 300 }, { 620, 300 }, "None", "41", "Female" };
    // The last face's right ear lies inside its frame: no right temple there.
    place(reply({ first, middle, last }), { { { 40, 320 }, { 230, 320 } }, { { 270, 320 }, { 450, 320 } }, { { 500, 320 }, { 600, 320 } } });

    // The middle face wears glasses, so it gets no views and no tag number. The last face takes
    // tag 1 and temple 1001, and has no right temple.
    EXPECT_EQ(tags(), (std::vector<int> { 1000, 10000, 0, 1001, 1 }));
    expectNear(withTag(1)->center(), { 590, 300 });
    // Only the two placed faces get entries, in every per-face list.
    for (Json* list : { &screen->firstCenterArr(), &screen->faceWArr(), &screen->trangArr(), &screen->earLArr(),
             &screen->earRArr(), &screen->newupleftArr(), &screen->newuprightArr() })
        EXPECT_EQ(list->size(), 2u);
    // The right-ear entry holds this placeholder text because that side got no temple.
    EXPECT_EQ(screen->earRArr()[1], "占位");
    // The skipped face's alert sits between the two guess alerts, in reply order.
    EXPECT_EQ(takeAlerts(), (std::vector<Alert> {
                                { "识别信息", "我猜您是男孩子\n我猜您的年龄是23岁左右\n我猜的对不对呀？", "我知道啦!" },
                                { "", "建议您使用未佩戴眼镜的照片", "知道了" },
                                { "识别信息", "我猜您是女孩子\n我猜您的年龄是41岁左右\n我猜的对不对呀？", "我知道啦!" },
                            }));
    EXPECT_TRUE(screen->haShiBie());
}

TEST_F(FittingTest, GlassValuesOtherThanNoneAndMissingOnesCountAsGlasses)
{
    auto answer = reply({ { kLeftEye, kRightEye, "Dark" }, { kLeftEye, kRightEye } });
    // Removing the key makes the second face's glass value missing, which also counts as glasses.
    answer.content["face"][1]["attribute"].erase("glass");
    place(answer, {});
    EXPECT_TRUE(tags().empty());
    EXPECT_EQ(takeAlerts().size(), 2u);
    // Both faces count as seen, so the photo is marked recognised without the failure toast.
    EXPECT_TRUE(toasts().empty()) << "faces were there, only in glasses";
    EXPECT_TRUE(screen->haShiBie());
    EXPECT_TRUE(screen->firstCenterArr().empty());
}

TEST_F(FittingTest, GuessMessageReadsTheAgesLeadingDigitsAndMaleOnlyForMale)
{
    const struct {
        Json age;
        Json gender;
        const char* message;
    } cases[] = {
        { 23, "Male", "我猜您是男孩子\n我猜您的年龄是23岁左右\n我猜的对不对呀？" },
        { 31.8, "Female", "我猜您是女孩子\n我猜您的年龄是31岁左右\n我猜的对不对呀？" },
        { "27 years", "male", "我猜您是女孩子\n我猜您的年龄是27岁左右\n我猜的对不对呀？" },
        { nullptr, nullptr, "我猜您是女孩子\n我猜您的年龄是0岁左右\n我猜的对不对呀？" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlassesPlacement::guessMessage(faceJson({ kLeftEye, kRightEye, "None", c.age, c.gender }, "f")), c.message);
}

TEST_F(FittingTest, AFailedReplyAlertsItsMessageThenToastsAndLeavesTheListsAlone)
{
    place(reply({ { kLeftEye, kRightEye } }), { { kLeftEar, kRightEar } });
    takeAlerts();
    const Json centres = screen->firstCenterArr();
    screen->setHaShiBie(false);

    // A reply with success false, code 1202 and a message. Its frame, temple and empty ear answers
    // are never placed.
    screen->placeGlasses({ false, Json::object(), 1202, "INVALID_IMAGE" }, frame(), temple(), ears({}));
    EXPECT_EQ(takeAlerts(), (std::vector<Alert> { { "识别失败: INVALID_IMAGE", "", "OK!" } }));
    EXPECT_EQ(toasts(), (std::vector<std::string> { "识别失败了,请换张照片试试！" }));
    // setHaShiBie(false) above shows that the failure leaves the flag as it was.
    EXPECT_FALSE(screen->haShiBie());
    EXPECT_EQ(screen->firstCenterArr(), centres);
}

TEST_F(FittingTest, NoFaceGivesTheToastOnlyAndCountsAsRecognised)
{
    place(reply({}), {});
    EXPECT_TRUE(takeAlerts().empty());
    EXPECT_EQ(toasts(), (std::vector<std::string> { "识别失败了,请换张照片试试！" }));
    EXPECT_TRUE(screen->haShiBie());
    EXPECT_FALSE(overlayUp());
}

// What the placement does with missing pieces: the ears, an eye, the frame or temple picture.
TEST_F(FittingTest, AFailedLandmarkQueryGivesNoTemples)
{
    screen->placeGlasses(reply({ { kLeftEye, kRightEye } }), frame(), temple(),
        [](const std::string&) -> std::optional<Json> { return std::nullopt; });
    EXPECT_EQ(tags(), (std::vector<int> { 0 }));
    EXPECT_EQ(screen->earLArr(), Json::array({ "占位" }));
    EXPECT_EQ(screen->earRArr(), Json::array({ "占位" }));
}

// The queries wait on the main thread: after a failed one (a dead service) the faces left are not
// asked, so the placement waits out one time-out, not one per face.
TEST_F(FittingTest, AfterAFailedLandmarkQueryTheFacesLeftAreNotAsked)
{
    const Face faces[] = { { { 100, 300 }, { 160, 300 } }, { { 330, 300 }, { 390, 300 } }, { { 560, 300 }, { 620, 300 } } };
    const struct {
        const char* name;
        std::size_t answered; // the queries before the first failure
        std::vector<std::string> asked;
        std::size_t withTemples;
    } cases[] = {
        { "the first query fails", 0, { "face0" }, 0 },
        { "the second query fails", 1, { "face0", "face1" }, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answered = ears({ { { 40, 320 }, { 230, 320 } } });
        std::vector<std::string> asked;
        // The first c.answered queries get ears. Only face0 has ears in answered, so face1 placed
        // after a good face0 answer would still lack temples.
        screen->placeGlasses(reply({ faces[0], faces[1], faces[2] }), frame(), temple(), [&](const std::string& faceId) {
            asked.push_back(faceId);
            return asked.size() <= c.answered ? answered(faceId) : std::nullopt;
        });
        EXPECT_EQ(asked, c.asked);
        // The faces left unasked still get their frames and guess alerts, only without temples.
        EXPECT_EQ(screen->firstCenterArr().size(), 3u) << "every face still gets its frame";
        for (std::size_t i = 0; i < 3; ++i) {
            const bool temples = i < c.withTemples;
            EXPECT_EQ(screen->earLArr()[i] != "占位", temples) << i;
            EXPECT_EQ(static_cast<bool>(withTag(1000 + static_cast<int>(i))), temples) << i;
        }
        EXPECT_EQ(takeAlerts().size(), 3u);
        // Clearing the photo lets the next case start without earlier views, so the tag checks
        // apply to that case alone.
        const auto placed = screen->tryImgView()->subviews();
        for (const auto& view : placed)
            view->removeFromSuperview();
    }
}

TEST_F(FittingTest, AReplyListingMoreFacesThanAnUploadMayNamePlacesTheFirstOnesAndSaysSo)
{
    // The logged line below fixes the cap at 64, so 100 faces are listed.
    constexpr std::size_t kListed = GlassesPlacement::kMaxFacesPerPhoto + 36;
    std::vector<Face> faces(kListed, Face { kLeftEye, kRightEye });
    std::size_t asked = 0;
    const auto answered = ears(std::vector<std::pair<Point, Point>>(kListed, { kLeftEar, kRightEar }));
    StderrCapture log;
    screen->placeGlasses(reply(faces), frame(), temple(), [&](const std::string& faceId) {
        ++asked;
        return answered(faceId);
    });
    EXPECT_EQ(asked, GlassesPlacement::kMaxFacesPerPhoto);
    EXPECT_EQ(screen->firstCenterArr().size(), GlassesPlacement::kMaxFacesPerPhoto);
    // Each of the first 64 faces gets a frame and two temples, and only those faces are queried or
    // alerted.
    EXPECT_EQ(tags().size(), 3 * GlassesPlacement::kMaxFacesPerPhoto) << "a frame and two temples a face";
    EXPECT_EQ(takeAlerts().size(), GlassesPlacement::kMaxFacesPerPhoto);
    EXPECT_NE(log.text().find("the reply lists 100 faces; the first 64 are placed, the other 36 left out"), std::string::npos)
        << log.text();
    EXPECT_TRUE(screen->haShiBie());
}

TEST_F(FittingTest, AnIncompleteLandmarkAnswerGivesNoTemples)
{
    screen->placeGlasses(reply({ { kLeftEye, kRightEye } }), frame(), temple(), [](const std::string&) -> std::optional<Json> {
        // The answer has contour_left1 but no right-side contour point, and with that no temple is
        // placed on either side.
        return Json { { "result", Json::array({ { { "landmark", { { "contour_left1", position(kLeftEar) } } } } }) } };
    });
    EXPECT_EQ(tags(), (std::vector<int> { 0 }));
    EXPECT_EQ(screen->earLArr(), Json::array({ "占位" }));
    EXPECT_EQ(screen->earRArr(), Json::array({ "占位" }));
}

TEST_F(FittingTest, AFaceWithoutAnEyePositionIsSkippedWithoutTheGlassesAlert)
{
    auto answer = reply({ { kLeftEye, kRightEye }, { { 500, 300 }, { 560, 300 } } });
    // Without eye_right the first face is skipped silently, and the second face takes tag 0.
    answer.content["face"][0]["position"].erase("eye_right");
    place(answer, { { kLeftEar, kRightEar }, { { 450, 320 }, { 610, 320 } } });
    EXPECT_EQ(tags(), (std::vector<int> { 1000, 10000, 0 }));
    expectNear(withTag(0)->center(), { 530, 300 });
    EXPECT_EQ(screen->faceWArr().size(), 1u);
    const auto alerts = takeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "识别信息");
}

TEST_F(FittingTest, NoFramePictureLeavesThePhotoUnrecognisedSoTheNextTapTriesAgain)
{
    // A nullopt frame picture stops the placement before any view or alert, and the flag stays
    // false.
    place(reply({ { kLeftEye, kRightEye } }), { { kLeftEar, kRightEar } }, std::nullopt);
    EXPECT_TRUE(tags().empty());
    EXPECT_FALSE(screen->haShiBie());
    EXPECT_FALSE(overlayUp());
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(FittingTest, NoTemplePictureGivesFramesWithoutTemples)
{
    // A nullopt temple picture places frames only, with placeholder ear entries, and still marks
    // the photo recognised.
    place(reply({ { kLeftEye, kRightEye } }), { { kLeftEar, kRightEar } }, frame(), std::nullopt);
    EXPECT_EQ(tags(), (std::vector<int> { 0 }));
    EXPECT_EQ(screen->earLArr(), Json::array({ "占位" }));
    EXPECT_EQ(screen->earRArr(), Json::array({ "占位" }));
    EXPECT_TRUE(screen->haShiBie());
}

TEST_F(FittingTest, ThePlacedFrameIsDrawnOverTheFaceAndTheTemplesBesideIt)
{
    place(reply({ { kLeftEye, kRightEye } }), { { kLeftEar, kRightEar } });
    takeAlerts();
    window->layoutIfNeeded();
    const Picture shot = Renderer::renderWindow(*window, 1);
    const PixelBuffer pixels = shot.pixels();
    // Maps a photo point into window pixels and reads the rendered colour there.
    const auto at = [&](Point photoPoint) {
        const Point p = inWindow(photoPoint);
        return pixels.at(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_EQ(at({ 350, 200 }), (Rgba8 { 200, 30, 30, 255 })) << "the frame's band";
    EXPECT_EQ(at({ 230, 175 }), (Rgba8 { 20, 20, 200, 255 })) << "the left temple";
    // y 150 lies above the frame's top at 157.
    EXPECT_NE(at({ 350, 150 }), (Rgba8 { 200, 30, 30, 255 })) << "above the frame";
}

} // namespace
