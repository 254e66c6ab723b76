/*
 * Tests sharing from the try-on screen. PhotoAreaSnapshot cuts the photo area out of a drawing of
 * the screen and clamps the cut to the bitmap, and TryOnShare turns share results into log lines.
 * The fixture resets and configures the shared sharing client, then opens the screen with a face
 * photo. share() taps the share button and waits until the share-text request has been answered
 * and its queue is empty. The tests then inspect the sheet, its content and picture, the stderr
 * log, and, with demonstration settings, the post written to the outbox.
 */
#include <fstream>
#include <ostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TryOnScreenFixture.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/ImageContext.h"
#include "platform/packages/ShareOutbox.h"
#include "platform/packages/ShareSheet.h"
#include "platform/packages/SharingClient.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "services/OutsideClientConfiguration.h"
#include "tryon/PhotoAreaSnapshot.h"
#include "tryon/TopWarningView.h"
#include "tryon/TryOnShare.h"
#include "tests/support/StderrCapture.h"

namespace {

TEST(PhotoAreaCropTest, TheCutIsThePhotoAreaAtScaleTwoAndStartsAtTheTopBeforeSeven)
{
    // At width 768 and scale 2 the cut is 1536 x 1344 pixels. With the flag true it starts 128
    // pixels, or 64 points, down; with it false it starts at the top.
    EXPECT_EQ(PhotoAreaSnapshot::cropRect(768, true), Rect::make(0, 128, 1536, 1344));
    EXPECT_EQ(PhotoAreaSnapshot::cropRect(768, false), Rect::make(0, 0, 1536, 1344));
}

// rect is the requested cut, width and height are the bitmap's pixel size, and clamped is the
// expected result.
struct ClampCase {
    Rect rect;
    int width;
    int height;
    Rect clamped;
};

// Names the case in test listings.
[[maybe_unused]] void PrintTo(const ClampCase& c, std::ostream* out)
{
    *out << ("bitmap " + std::to_string(c.width) + "x" + std::to_string(c.height));
}

class ClampTest : public testing::TestWithParam<ClampCase> { };

TEST_P(ClampTest, TheCutKeepsOnlyWhatLiesInsideTheBitmap)
{
    EXPECT_EQ(PhotoAreaSnapshot::clampedToBitmap(GetParam().rect, GetParam().width, GetParam().height),
        GetParam().clamped);
}

// A cut that fits is unchanged. A 768 x 1024 bitmap keeps 768 of the width and 1024 − 128 = 896 of
// the height. A bitmap the cut misses gives an empty Rect. A cut at −5,−5 keeps only its overlap,
// 0,0 to 10,10.
INSTANTIATE_TEST_SUITE_P(Bitmaps, ClampTest,
    testing::Values(ClampCase { Rect::make(0, 128, 1536, 1344), 1536, 2048, Rect::make(0, 128, 1536, 1344) },
        ClampCase { Rect::make(0, 128, 1536, 1344), 768, 1024, Rect::make(0, 128, 768, 896) },
        ClampCase { Rect::make(0, 0, 1536, 1344), 2304, 3072, Rect::make(0, 0, 1536, 1344) },
        ClampCase { Rect::make(0, 128, 1536, 1344), 100, 100, Rect {} },
        ClampCase { Rect::make(-5, -5, 20, 20), 10, 10, Rect::make(0, 0, 10, 10) }));

TEST(ShareResultLineTest, SuccessAndFailureAreLoggedAndTheOtherStatesAreNot)
{
    // Only Success and Fail produce a line; Begin and Cancel give nullopt, so nothing is logged. A
    // Fail without an error prints code 0 and an empty description.
    EXPECT_EQ(TryOnShare::resultLine(ShareState::Success, std::nullopt), "分享成功");
    EXPECT_EQ(TryOnShare::resultLine(ShareState::Fail, ShareError { 20003, "凭据无效" }),
        "分享失败,错误码:20003,错误描述:凭据无效");
    EXPECT_EQ(TryOnShare::resultLine(ShareState::Fail, std::nullopt), "分享失败,错误码:0,错误描述:");
    EXPECT_EQ(TryOnShare::resultLine(ShareState::Begin, std::nullopt), std::nullopt);
    EXPECT_EQ(TryOnShare::resultLine(ShareState::Cancel, std::nullopt), std::nullopt);
}

class ShareTryOnTest : public TryOnScreenTest {
protected:
    void SetUp() override
    {
        TryOnScreenTest::SetUp();
        // Reset before configure so that each test starts from a freshly configured shared client;
        // TearDown resets again so that no state carries into the next test.
        SharingClient::shared().resetForTesting();
        OutsideClientConfiguration::configure();
        open();
        chooseInMenu("取消");
        screen->tryImgView()->setPicture(facePhoto());
    }
    void TearDown() override
    {
        SharingClient::shared().resetForTesting();
        TryOnScreenTest::TearDown();
    }

    // Taps share and waits until the share-text request has been answered.
    void share()
    {
        // Cleared first so that the wait below sees only the requests made by this tap.
        m_server.clearRequests();
        tapOn(*screen->shareButton());
        ASSERT_TRUE(waitFor([&] {
            // The queue is fetched on every poll and may be null; the wait ends once a request has
            // arrived and no operation is left queued.
            const auto queue = LogicManager::getSingleton()->getStarsManager()->httpRequest()->queue();
            return !m_server.requests().empty() && queue && queue->operationCount() == 0;
        }));
        // Runs the main loop's pending work, so the reply's effects are in place before the test
        // looks at the screen.
        RunLoop::main().runPending();
    }
};

TEST_F(ShareTryOnTest, AFailedShareTextRequestOpensNoSheetAndLogsNothing)
{
    // A 500 reply with an empty body.
    m_server.overrideReply("/share_content.php", 500, "");
    testing::internal::CaptureStderr();
    share();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_server.requests(), std::vector<std::string> { "/share_content.php" });
    EXPECT_FALSE(screen->shareSheet());
    EXPECT_EQ(log.find("分享"), std::string::npos);
}

TEST_F(ShareTryOnTest, TheSheetOffersEveryNetworkInConnectionOrderWithTheContentFields)
{
    share();
    auto sheet = screen->shareSheet();
    ASSERT_TRUE(sheet);
    const auto& targets = sheet->targets();
    EXPECT_EQ(targets, SharingClient::shared().shareTargets());
    // The sheet lists exactly the client's targets in its order: 20 networks, with the three
    // WeChat ones first and LinkedIn last.
    ASSERT_EQ(targets.size(), 20u);
    EXPECT_EQ(std::vector<ShareTarget>(targets.begin(), targets.begin() + 3),
        (std::vector<ShareTarget> { ShareTarget::WeChatSession, ShareTarget::WeChatTimeline, ShareTarget::WeChatFavorites }));
    EXPECT_EQ(targets.back(), ShareTarget::LinkedIn);

    const ShareContent& content = sheet->content();
    EXPECT_EQ(content.content, "我在汀溪眼镜试戴了新镜框，快来一起试试吧！");
    EXPECT_EQ(content.defaultContent, "大学生的专属网络配镜中心");
    EXPECT_EQ(content.title, "汀溪眼镜");
    // The URL is built from the local test server's port.
    EXPECT_EQ(content.url, "www.127.0.0.1:" + std::to_string(m_server.port()) + "/direct_url.php");
    EXPECT_EQ(content.description, "感谢您分享汀溪眼镜");
    EXPECT_EQ(content.mediaType, ShareMediaType::News);
    ASSERT_TRUE(content.image);
}

TEST_F(ShareTryOnTest, AReplyWithoutContentStillOpensTheSheet)
{
    // A 200 reply without the expected field still opens the sheet; content stays unset while
    // defaultContent is filled in.
    m_server.overrideReply("/share_content.php", 200, "{\"other\": 1}");
    share();
    auto sheet = screen->shareSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->content().content.has_value());
    EXPECT_EQ(sheet->content().defaultContent, "大学生的专属网络配镜中心");
}

TEST_F(ShareTryOnTest, ThePictureIsThePhotoAreaAt1536By1344WithTheBanner)
{
    screen->showDetail("198.00", "TX-QK-001", "1001", "a,b");
    advance(1);
    share();
    auto sheet = screen->shareSheet();
    ASSERT_TRUE(sheet && sheet->content().image);
    const Picture& picture = sheet->content().image->picture();
    EXPECT_EQ(picture.pixelWidth(), 1536);
    EXPECT_EQ(picture.pixelHeight(), 1344);
    EXPECT_EQ(picture.scale(), 1);

    // The same pixels as the screen's photo area drawn at scale 2: photo and banner, no bar.
    const Picture whole = Renderer::render(*screen->view(), 2);
    // Rendering the whole screen at scale 2 and cutting the same rect gives the reference for the
    // shared picture.
    const PixelBuffer area = whole.cropped(Rect::make(0, 128, 1536, 1344))->pixels();
    const PixelBuffer shared = picture.pixels();
    const auto banner = screen->topWarningView();
    const Rect bannerRect = banner->convertRectToView(banner->bounds(), screen->view().get());
    // Takes the banner's middle in points, subtracts the cut's 64-point top and doubles it for
    // scale 2, giving the banner's pixel row in the picture.
    const int bannerRow = int((bannerRect.midY() - 64) * 2);
    EXPECT_EQ(shared.at(300, bannerRow), area.at(300, bannerRow));
    EXPECT_EQ(shared.at(1400, 600), area.at(1400, 600));
    // The banner's pale band crosses the picture near its bottom.
    const Rgba8 band = shared.at(10, bannerRow);
    EXPECT_GT(band.r, 190);
    EXPECT_GT(band.g, 190);
    EXPECT_GT(band.b, 190);
}

TEST_F(ShareTryOnTest, AFailedPostLogsItsCodeAndDescriptionAndCancellingLogsNothing)
{
    share();
    auto sheet = screen->shareSheet();
    ASSERT_TRUE(sheet);
    // The settings' sharing credentials are placeholders, so every post fails.
    testing::internal::CaptureStderr();
    // Choosing a target posts at once, and the failure line appears in stderr during this call.
    sheet->chooseTarget(ShareTarget::SinaWeibo);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("分享失败,错误码:"), std::string::npos) << log;
    EXPECT_NE(log.find(",错误描述:"), std::string::npos) << log;

    // Every tap makes a new sheet.
    share();
    ASSERT_TRUE(screen->shareSheet());
    EXPECT_NE(screen->shareSheet(), sheet);
    testing::internal::CaptureStderr();
    screen->shareSheet()->cancel();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("分享"), std::string::npos);
}

// What the snapshot must equal: the screen drawn whole into an opaque screen-sized bitmap, cut.
PixelBuffer cutOfTheWholeScreenshot(View& view, double scale, const Rect& cut)
{
    // An opaque bitmap the size of the whole screen, drawn whole and then cut, is the plain
    // screenshot the snapshot must match.
    ImageContext context(Screen::mainScreen().bounds().size, true, scale);
    Renderer::draw(view, context.canvas());
    return context.takePicture().cropped(cut)->pixels();
}

// Uses the plain fixture, because no sharing client is needed here.
TEST_F(TryOnScreenTest, TheCutIsDrawnAloneWithThePixelsOfTheWholeScreenshot)
{
    open();
    chooseInMenu("取消");
    screen->tryImgView()->setPicture(facePhoto());
    // Turned, half-transparent frames; one temple reaches out of the photo area, where it is clipped.
    for (const auto& [frame, angle] : { std::pair { Rect::make(200, 250, 180, 60), 0.25 },
             std::pair { Rect::make(-30, 640, 160, 50), -0.4 } }) {
        auto glass = ImageView::create(frame);
        glass->setBackgroundColor(Color::rgb(0.1, 0.1, 0.3, 0.7));
        glass->setTransform(AffineTransform::makeRotation(angle));
        screen->tryImgView()->addSubview(glass);
    }
    screen->showDetail("198.00", "TX-QK-001", "1001", "a,b");
    advance(1);
    // Each scale is paired with the cut of the whole screenshot it must equal.
    for (const auto& [scale, cut] : { std::pair { 1.0, Rect::make(0, 128, 768, 896) },
             std::pair { 2.0, Rect::make(0, 128, 1536, 1344) } }) {
        const auto snapshot = PhotoAreaSnapshot::take(*screen->view(), scale);
        ASSERT_TRUE(snapshot);
        // The snapshot reports scale 1, so its pixel size is the size of the cut.
        EXPECT_EQ(snapshot->scale(), 1);
        const PixelBuffer taken = snapshot->pixels();
        const PixelBuffer expected = cutOfTheWholeScreenshot(*screen->view(), scale, cut);
        ASSERT_EQ(taken.width, expected.width) << "at scale " << scale;
        ASSERT_EQ(taken.height, expected.height) << "at scale " << scale;
        EXPECT_TRUE(taken.rgba == expected.rgba) << "at scale " << scale;
    }
}

} // namespace

// Demo settings override the sharing keys, then the client is reset and configured again so that
// it picks them up.
TEST_F(ShareTryOnTest, APostWithRealCredentialsLandsInTheOutboxWholeAndLogsSuccess)
{
    // The demonstration values that scripts/run gives the sharing client: none is a placeholder.
    std::ifstream file(TINGXI_SOURCE_DIR "/tools/demo/sharing-outbox.json");
    const Json demo = Json::parse(file);
    // Each entry under "sharing" becomes a "sharing.<name>" override; get<std::string> requires
    // every value to be a string.
    for (const auto& [name, value] : demo.at("sharing").items())
        Settings::shared().setOverride("sharing." + name, value.get<std::string>());
    SharingClient::shared().resetForTesting();
    OutsideClientConfiguration::configure();

    share();
    auto sheet = screen->shareSheet();
    ASSERT_TRUE(sheet);
    const ShareOutbox outbox(ShareOutbox::defaultRoot());
    {
        // The post is in place before its report reaches the main thread, so wait for the line.
        const StderrCapture log;
        sheet->chooseTarget(ShareTarget::WeChatTimeline);
        EXPECT_TRUE(waitFor([&] { return log.contains("分享成功"); })) << log.text();
    }

    const auto posts = outbox.posts();
    // A single post directory holds the post JSON and the picture file, and the picture decodes to
    // the full 1536 x 1344 snapshot.
    ASSERT_EQ(posts.size(), 1u);
    std::ifstream postFile(posts.front() / ShareOutbox::kPostFileName);
    const Json post = Json::parse(postFile);
    EXPECT_EQ(post.at("title"), "汀溪眼镜");
    EXPECT_EQ(post.at("description"), "感谢您分享汀溪眼镜");
    std::ifstream pictureFile(posts.front() / ShareOutbox::kPictureFileName, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(pictureFile)), std::istreambuf_iterator<char>());
    const auto picture = Picture::decode(png);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 1536);
    EXPECT_EQ(picture->pixelHeight(), 1344);
}
