/*
 * Runs whole fittings end to end against a local face service and frame shop, and checks what the
 * screen shows and asks. The fixture starts the service, points the shared analysis client at it
 * and puts a face photo in the try-on view. Each test scripts replies and taps a frame through
 * fit, which waits until the progress overlay goes. The test then reads views by tag, alerts,
 * toasts and the requests the service logged. Further suites check the screenshot crop on two
 * system versions and the frame placement on a hand-marked photograph.
 */
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "FittingFixture.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/URL.h"
#include "tests/support/Gate.h"
#include "platform/graphics/ImageContext.h"
#include "platform/packages/FaceAnalysisClient.h"
#include "tools/face_service/FaceServiceStandIn.h"
#include "tryon/FaceRecognition.h"

namespace {

// The same pair goes to the service's configuration and to the client, so the two agree.
constexpr const char* kKey = "road-key-0123";
constexpr const char* kSecret = "road-secret-4567";
// Frame names as the screen gets them from a tap; the second one is used for re-fits.
constexpr const char* kFirstFrame = "glass/quankuang_01.png";
constexpr const char* kSecondFrame = "glass/quankuang_02.png";

// One face, with eyes at 40 and 60 percent across and 35 percent down; the landmark request must
// carry its identifier f00d.
const char* kOneFace = R"({"face": [{"face_id": "f00d", "attribute": {"age": {"value": 30, "range": 5},
    "gender": {"value": "Female", "confidence": 99.1}, "glass": {"value": "None", "confidence": 98.0}},
    "position": {"center": {"x": 50, "y": 40}, "width": 30, "height": 40, "eye_left": {"x": 40, "y": 35},
    "eye_right": {"x": 60, "y": 35}}, "tag": ""}], "img_id": "c3", "img_width": 76, "img_height": 67,
    "session_id": "d4"})";
// Ear points for that face at 20 and 80 percent across.
const char* kEars = R"({"result": [{"face_id": "f00d", "landmark": {"contour_left1": {"x": 20, "y": 37},
    "contour_right1": {"x": 80, "y": 37}}}], "session_id": "d5"})";

// The whole fitting road: the screen's real screenshot and detector, the client over loopback to
// the stand-in face service, the frame pictures from the stand-in shop.
class FittingRoadTest : public FittingTest {
protected:
    // Scripted by default; the analysing suite overrides this, and SetUp reads it when it builds
    // the configuration.
    virtual FaceServiceStandIn::Mode mode() const { return FaceServiceStandIn::Mode::Scripted; }

    void SetUp() override
    {
        FittingTest::SetUp();
        FaceServiceStandIn::Configuration configuration;
        configuration.mode = mode();
        configuration.apiKey = kKey;
        configuration.apiSecret = kSecret;
        m_service = std::make_unique<FaceServiceStandIn>(configuration);
        // A port of 0 or less means the service did not start, and its error message goes into the
        // failure.
        ASSERT_GT(m_service->start(), 0) << m_service->error();
        // The client is shared across tests, so it is reset before initialising and again in
        // TearDown. Its endpoint is then pointed at this test's service.
        FaceAnalysisClient::shared().resetForTesting();
        FaceAnalysisClient::shared().initialize(kKey, kSecret, FaceAnalysisClient::Region::China);
        FaceAnalysisClient::shared().setEndpoint(m_service->baseURL());
        screen->tryImgView()->setPicture(facePhoto());
    }

    void TearDown() override
    {
        // The base TearDown runs first, closing any alerts left up; the service stops after it.
        FittingTest::TearDown();
        m_service->stop();
        FaceAnalysisClient::shared().resetForTesting();
    }

    // Taps a frame and waits until the fitting is over (the overlay gone).
    void fit(const char* frameName)
    {
        screen->startPeiDai(frameName);
        // The overlay must already be up when the tap returns. A failed ASSERT here leaves only
        // this helper, so the calling test carries on.
        ASSERT_TRUE(overlayUp());
        ASSERT_TRUE(waitFor([&] { return !overlayUp(); }, 30)) << "the fitting never ended";
    }

    [[nodiscard]] std::size_t requestsTo(const char* path) const
    {
        std::size_t count = 0;
        for (const auto& request : m_service->requests())
            count += request.path == path;
        return count;
    }

    std::unique_ptr<FaceServiceStandIn> m_service;
};

TEST_F(FittingRoadTest, AFirstTapDetectsUploadsAndPlacesASecondOnlyRefits)
{
    m_service->setReply(FaceServiceStandIn::kDetectPath, { 200, kOneFace });
    m_service->setReply(FaceServiceStandIn::kLandmarkPath, { 200, kEars });
    fit(kFirstFrame);

    // The temples, tagged 1000 and 10000, and the frame, tagged 0, in that subview order.
    EXPECT_EQ(tags(), (std::vector<int> { 1000, 10000, 0 }));
    EXPECT_TRUE(screen->haShiBie());
    // Eyes at 40 % and 60 % of 768 points, 35 % of 672.
    expectNear(withTag(0)->center(), { 384, 235.2 });
    // The eyes are 460.8 − 307.2 = 153.6 apart, so the frame is 2.15 times that, 330.24 wide.
    EXPECT_NEAR(withTag(0)->bounds().width(), 153.6 * 2.15, 1e-3);
    const auto requests = m_service->requests();
    // Exactly one detection, then one landmark query for the detected face.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, FaceServiceStandIn::kDetectPath);
    EXPECT_EQ(requests[0].textFields.at("attribute"), "age,gender,glass");
    EXPECT_EQ(requests[1].textFields.at("face_id"), "f00d");
    EXPECT_EQ(takeAlerts(), (std::vector<Alert> { { "识别信息", "我猜您是女孩子\n我猜您的年龄是30岁左右\n我猜的对不对呀？", "我知道啦!" } }));
    // Kept to show that the re-fit puts up a new bitmap rather than reusing this one.
    const auto firstPicture = withTag(0)->picture();

    fit(kSecondFrame);
    // The recognised flag keeps the second tap from detecting or querying landmarks again.
    EXPECT_EQ(m_service->requests().size(), 2u) << "the re-fit asks the service nothing";
    EXPECT_EQ(tags(), (std::vector<int> { 1000, 10000, 0 }));
    EXPECT_FALSE(withTag(0)->picture()->sharesBitmapWith(*firstPicture));
    EXPECT_EQ(screen->imgName(), kSecondFrame);
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(FittingRoadTest, AFailedUploadAlertsTheServicesMessageThenToastsAndTheNextTapDetectsAgain)
{
    m_service->setReply(FaceServiceStandIn::kDetectPath, { 401, R"({"error": "AUTHORIZATION_ERROR", "error_code": 1004})" });
    fit(kFirstFrame);
    // The alert title carries the service's error string and a toast follows. The recognised flag
    // stays false, so the next tap detects again.
    EXPECT_EQ(takeAlerts(), (std::vector<Alert> { { "识别失败: AUTHORIZATION_ERROR", "", "OK!" } }));
    EXPECT_EQ(toasts(), (std::vector<std::string> { "识别失败了,请换张照片试试！" }));
    EXPECT_FALSE(screen->haShiBie());

    m_service->setReply(FaceServiceStandIn::kDetectPath, { 200, kOneFace });
    m_service->setReply(FaceServiceStandIn::kLandmarkPath, { 200, kEars });
    fit(kFirstFrame);
    // One detection from each tap.
    EXPECT_EQ(requestsTo(FaceServiceStandIn::kDetectPath), 2u);
    EXPECT_TRUE(withTag(0));
}

TEST_F(FittingRoadTest, NoFaceToastsAndTheNextTapRefitsNothing)
{
    // An empty face list is not an error: no alert, a toast, and the flag set, so the next tap
    // places nothing and sends no detection.
    m_service->setReply(FaceServiceStandIn::kDetectPath, { 200, R"({"face": [], "img_id": "c3", "session_id": "d4"})" });
    fit(kFirstFrame);
    EXPECT_TRUE(takeAlerts().empty());
    EXPECT_EQ(toasts(), (std::vector<std::string> { "识别失败了,请换张照片试试！" }));
    EXPECT_TRUE(screen->haShiBie());
    fit(kSecondFrame);
    EXPECT_EQ(requestsTo(FaceServiceStandIn::kDetectPath), 1u);
    EXPECT_TRUE(tags().empty());
}

TEST_F(FittingRoadTest, AFailedLandmarkQueryPlacesTheFrameWithoutTemples)
{
    m_service->setReply(FaceServiceStandIn::kDetectPath, { 200, kOneFace });
    m_service->setReply(FaceServiceStandIn::kLandmarkPath, { 500, R"({"error": "INTERNAL_ERROR", "error_code": 1001})" });
    fit(kFirstFrame);
    // A landmark error leaves only the frame, tag 0, and the ear list becomes a one-element
    // placeholder.
    EXPECT_EQ(tags(), (std::vector<int> { 0 }));
    EXPECT_EQ(screen->earLArr(), Json::array({ "占位" }));
}

// The screen is the main thread's: the fitting's worker fetches the frame that was tapped, from a
// copy of its name, even when the screen's fields change before the worker runs. Both roads: the
// first tap (detection) and a tap on a recognised photo (re-fit).
TEST_F(FittingRoadTest, TheWorkerFetchesTheTappedFrameWhateverTheScreenHoldsMeanwhile)
{
    m_service->setReply(FaceServiceStandIn::kDetectPath, { 200, kOneFace });
    m_service->setReply(FaceServiceStandIn::kLandmarkPath, { 200, kEars });
    for (const char* tapped : { kFirstFrame, kSecondFrame }) {
        SCOPED_TRACE(tapped);
        // Every worker of the pool held at a gate, so the fitting's task waits in the queue behind.
        constexpr int kHeld = 64;
        Gate gate;
        for (int i = 0; i < kHeld; ++i)
            Dispatch::toGlobal([&gate] { gate.arriveAndWait(); });
        // Only requests logged after this index belong to this round.
        const std::size_t before = m_server.requests().size();
        screen->startPeiDai(tapped);
        // The name changes after the tap but before any worker is free. A worker that read the
        // screen's field would therefore ask for this name.
        screen->setImgName("glass/not-the-tapped-one.png");
        gate.open();
        ASSERT_TRUE(waitFor([&] { return !overlayUp(); }, 30)) << "the fitting never ended";
        // The held tasks capture the loop's gate by reference, so each round waits until all of
        // them have reached it before the gate goes out of scope.
        ASSERT_TRUE(waitFor([&] { return gate.arrived() == kHeld; }));

        const auto requests = m_server.requests();
        std::vector<std::string> lookups;
        for (std::size_t i = before; i < requests.size(); ++i) {
            if (requests[i].find("get_small_glass.php") != std::string::npos)
                lookups.push_back(requests[i]);
        }
        ASSERT_FALSE(lookups.empty());
        // Each frame lookup must carry the tapped name, escaped as a query value.
        for (const auto& lookup : lookups)
            EXPECT_NE(lookup.find(URLEscaping::escapeQueryValue(tapped)), std::string::npos) << lookup;
        EXPECT_TRUE(withTag(0));
        ASSERT_TRUE(screen->entity());
        takeAlerts();
    }
}

// The crop is the photo area on either side of system 7.0: row 128 of the scale-2 screenshot, or 0.
class ScreenshotCropTest : public FittingTest, public testing::WithParamInterface<const char*> {
protected:
    // The test parameter is the system version the screen reports.
    std::string systemVersion() const override { return GetParam(); }
};

TEST_P(ScreenshotCropTest, TheCropIsThePhotoAreaAtTwicePoints)
{
    PixelBuffer pixels(768, 672);
    pixels.fill(Rect::make(0, 0, 768, 672), { 240, 240, 240, 255 });
    // Two-point bands mark the photo's top and bottom rows, so both edges of the crop can be
    // checked.
    pixels.fill(Rect::make(0, 0, 768, 2), { 0, 160, 0, 255 }); // the photo's top edge
    pixels.fill(Rect::make(0, 670, 768, 2), { 0, 0, 160, 255 }); // and its bottom edge
    screen->tryImgView()->setPicture(Picture::fromPixels(pixels));
    window->layoutIfNeeded();
    const auto crop = FaceRecognition::photoArea(*screen->view());
    ASSERT_TRUE(crop);
    // 768 by 672 points at a screen scale of 2 give 1536 by 1344 pixels, returned as a picture of
    // scale 1.
    EXPECT_EQ(crop->size(), (Size { 1536, 1344 }));
    EXPECT_EQ(crop->scale(), 1);
    const PixelBuffer cut = crop->pixels();
    // Point row 0 becomes pixel row 0 and point rows 670–671 become pixel rows 1340–1343. Pixel
    // row 672 is point row 336, inside the grey.
    EXPECT_EQ(cut.at(700, 0), (Rgba8 { 0, 160, 0, 255 }));
    EXPECT_EQ(cut.at(700, 1343), (Rgba8 { 0, 0, 160, 255 }));
    EXPECT_EQ(cut.at(700, 672), (Rgba8 { 240, 240, 240, 255 }));
}

INSTANTIATE_TEST_SUITE_P(Versions, ScreenshotCropTest, testing::Values("7.0", "6.1"));

// A face of Debian's hand-marked examples, its eye centres the means of iBUG points 36-41 and 42-47.
struct MarkedFace {
    Rect box;
    Point leftEye;
    Point rightEye;
};

// Reads the library's landmark XML and takes the named image's block up to its first closing box
// tag. Each eye becomes the mean of its six parts, made by adding a sixth of each coordinate to a
// zero start.
MarkedFace firstMarkedFace(const std::string& file)
{
    std::ifstream in("/usr/share/doc/libdlib19.1/examples/faces/training_with_face_landmarks.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const auto image = all.find("file='" + file + "'");
    EXPECT_NE(image, std::string::npos);
    const std::string block = all.substr(image, all.find("</box>", image) - image);
    std::smatch box;
    EXPECT_TRUE(std::regex_search(block, box, std::regex(R"(top='(\d+)' left='(\d+)' width='(\d+)' height='(\d+)')")));
    // The regex captures top, left, width and height in that order, so the rectangle takes groups
    // 2, 1, 3, 4 to get left, top, width, height.
    MarkedFace face { Rect::make(std::stod(box[2]), std::stod(box[1]), std::stod(box[3]), std::stod(box[4])), {}, {} };
    const std::regex part(R"(name='(\d+)' x='(\d+)' y='(\d+)')");
    for (auto it = std::sregex_iterator(block.begin(), block.end(), part); it != std::sregex_iterator(); ++it) {
        const int index = std::stoi((*it)[1]);
        Point* eye = index >= 36 && index <= 41 ? &face.leftEye : index >= 42 && index <= 47 ? &face.rightEye : nullptr;
        if (eye) {
            eye->x += std::stod((*it)[2]) / 6;
            eye->y += std::stod((*it)[3]) / 6;
        }
    }
    return face;
}

class AnalysedFittingTest : public FittingRoadTest {
protected:
    // No replies are set in this suite; the service runs in its Analysing mode instead.
    FaceServiceStandIn::Mode mode() const override { return FaceServiceStandIn::Mode::Analysing; }
};

TEST_F(AnalysedFittingTest, TheFrameLandsBetweenTheHandMarkedEyesOfARealPhotograph)
{
    // The marked face enlarged into the photo area as a customer's crop would hold it: about half
    // the area's width, centred.
    const MarkedFace marked = firstMarkedFace("2008_001009.jpg");
    // The marked box becomes 380 points wide, and the origin is chosen so that the box centre
    // lands on (384, 336), the middle of the 768 by 672 area.
    const double scale = 380 / marked.box.width();
    const Point origin { marked.box.midX() - 384 / scale, marked.box.midY() - 336 / scale };
    const Picture photo = facePhoto("2008_001009.jpg");
    ImageContext context({ 768, 672 }, true, 1);
    context.canvas().drawPicture(photo, Rect::make(-origin.x * scale, -origin.y * scale, photo.size().width * scale, photo.size().height * scale));
    screen->tryImgView()->setPicture(context.takePicture());
    // Maps a point of the original photograph into the photo view with the same shift and scale
    // used to draw it.
    const auto onPhoto = [&](Point p) { return Point { (p.x - origin.x) * scale, (p.y - origin.y) * scale }; };
    const Point left = onPhoto(marked.leftEye);
    const Point right = onPhoto(marked.rightEye);
    const Point middle { (left.x + right.x) / 2, (left.y + right.y) / 2 };
    const double interocular = std::hypot(right.x - left.x, right.y - left.y);

    fit(kFirstFrame);
    ASSERT_FALSE(screen->firstCenterArr().empty()) << "no face placed";
    for (std::size_t k = 0; k < screen->firstCenterArr().size(); ++k) {
        const Point centre = pointAt(screen->firstCenterArr(), k);
        // Each placed frame centre must lie within 0.15 of the eye distance from the marked eyes'
        // midpoint.
        EXPECT_LE(std::hypot(centre.x - middle.x, centre.y - middle.y), 0.15 * interocular)
            << "frame at " << centre.x << ", " << centre.y << "; eyes' midpoint " << middle.x << ", " << middle.y;
    }
}

} // namespace
