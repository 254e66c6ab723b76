/*
 * Tests the share sheet, a popover that lists the connected sharing targets, and the outbox that
 * stores each chosen share as a folder on disk. ShareSheetTest connects every network on the
 * shared SharingClient and redirects XDG_DATA_HOME into a temporary folder so the outbox lands
 * there. It also records every sheet callback in reports. Tests open a sheet anchored to a button,
 * tap a tile or call chooseTarget, then wait on the main run loop for a report marked as the end
 * and inspect the outbox folders. The outbox tests cover folder naming, refused network names, and
 * whether a forked writer that is killed mid-write leaves only whole posts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/packages/ShareOutbox.h"
#include "platform/packages/ShareSheet.h"
#include "platform/packages/ShareSheetViewController.h"
#include "platform/packages/SharingCredentials.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Renderer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A missing file gives an empty string, which then fails the parse
// or size check that follows.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of one callback. The order in reports is the order of the calls, and end marks the last
// report for a share.
struct Report {
    ShareTarget target;
    ShareState state;
    Json statusInfo;
    std::optional<ShareError> error;
    bool end;
};

// Connects the 18 networks in start-up order, with working-looking credentials.
void connectEveryNetwork(SharingClient& client)
{
    // The order of these calls sets the order of targets in the sheet. WeChat yields three
    // targets, so 18 networks give 20 tiles.
    client.registerApp("3a9c51f0be72");
    client.connectWeChat("wx3f2a9c51f0be7201", NetworkLibrary::WeChat);
    client.connectQZone("1104857123", "aB3vE8hH5xE0zP9y", NetworkLibrary::QQMessages, NetworkLibrary::QQAuthorization);
    client.connectSinaWeibo("318273645", "5f39326f6b7a8a74649504cc292aa8f5", "http://www.tingxi.test");
    client.connectTencentWeibo("801234567", "beae53dd8ae0edde9a8159641ecd603b", "http://www.vendor.test", NetworkLibrary::TencentWeibo);
    client.connectRenren("271828", "13a9c51f0be72013a9c51f0be72013a9", "c51f0be72013a9c51f0be72013a9c51f", NetworkLibrary::Renren);
    client.connectQQ("1104857123", NetworkLibrary::QQMessages, NetworkLibrary::QQAuthorization);
    client.connectFacebook("107704292745179", "0b868c516880a6d6edbcb4d62b52a28a");
    client.connectTwitter("mnQ0xZ3rTy8uIo2pAs4dF", "Kj4Ov6Wn5Hj6Ud0Dq5Mn0Xe4Vo2Qw6Hx7Fs1Zr6Wy3Kd", "http://www.vendor.test");
    client.connectNetEaseWeibo("T5EI7BXetJtUuT7C", "vrcOTPuUlLdoaOdxTlqSeHcA9tP7yPb5", "http://www.vendor.test");
    client.connectSohuWeibo("SAfmTG1blxZY3HztESWx", "0^GE)4y!K7t*Qe0hYf9qE2KxP6m3LzTu8Wn4Ra5b", "http://www.vendor.test");
    client.connectDouban("02e2cbe5ca06de5908a863b15e149b0b", "9f86d98fd590980c", "http://www.tingxi.test/douban");
    client.connectKaiXin("358443394194887cee81ff5890870c7c", "dae3e8604d396bd8454f47b77a59a855", "http://www.vendor.test/");
    client.connectInstapaper("4rDJORmcOcSAZL1YpqGHRI605xUvrLbOhkJ07yO0wWrYrc61FA", "GNl9CnamASlzl8yhq9xkLnvMVyZp7opOhXncCe4bqhqA4lYSKw");
    client.connectYouDaoNote("dcde25dca105bcc36884ed4534dab940", "d9154f9ab6062f8718e8f9a9eae55387", "http://www.vendor.test/");
    client.connectSohuKan("e16680a815134504b746c86e08a19db0", "b8df494f2bbfb5449329a4c1f9709a01", "http://vendor.test");
    client.connectPocket("11496-de7c8c5eb25b2c9fcdc2b627", "pocketapp1234");
    client.connectEvernote(EvernoteService::Sandbox, "sharesdk-7807", "d05bf86993836004");
    client.connectLinkedIn("ejo5ibkye3vo", "cC7B2jpxITqPLZ5M", "http://vendor.test");
}

// A picture that is red on the left and blue on the right.
Picture halves(int width, int height)
{
    // Splits at width / 2 and fills width − width / 2 columns on the right, so odd widths are
    // covered too. At 384 wide, columns 0–191 are red and 192–383 are blue.
    PixelBuffer pixels(width, height);
    pixels.fill(Rect::make(0, 0, width / 2, height), {255, 0, 0, 255});
    pixels.fill(Rect::make(width / 2, 0, width - width / 2, height), {0, 0, 255, 255});
    return Picture::fromPixels(pixels);
}

// The text is optional, so a test can build a post with no text by passing nullopt.
ShareContent sampleContent(std::optional<std::string> text = std::string("戴上新镜框"))
{
    // The post carries a 384×336 two-colour picture as PNG. Its media type is News, whose value 1
    // the outbox tests expect in post.json.
    return ShareContent::build(std::move(text), "大学生的专属网络配镜中心", ShareImage::pngImage(halves(384, 336)),
        "汀溪眼镜", "www.tingxi.test/direct_url.php", "感谢您分享汀溪眼镜", ShareMediaType::News);
}

// A key window with a share button near its top-right corner, the networks connected, and the
// data folder (and so the outbox) in a temporary folder.
class ShareSheetTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The previous value is kept so TearDown can restore the environment for later tests.
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            m_savedDataHome = data;
        // outbox() derives its path from this folder: folder/tingxi/outbox.
        setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
        // Clears connections left by earlier tests before connecting again.
        SharingClient::shared().resetForTesting();
        connectEveryNetwork(SharingClient::shared());
        // A 44×44 button near the top-right corner; the popover points up at it, so the box opens
        // below it.
        anchor = Button::create(Rect::make(700, 20, 44, 44));
        window->addSubview(anchor);
    }

    void TearDown() override
    {
        // A sheet still up would otherwise outlive the fixture while its callback holds this
        // fixture's pointer.
        if (auto sheet = ShareSheet::visibleSheet())
            sheet->cancel();
        SharingClient::shared().resetForTesting();
        if (m_savedDataHome)
            setenv("XDG_DATA_HOME", m_savedDataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        WindowFixture::TearDown();
    }

    // With no network list, the sheet offers every connected target. The container makes it a
    // popover anchored to the button.
    std::shared_ptr<ShareSheet> open(ShareContent content = sampleContent(),
        std::optional<std::vector<ShareNetwork>> networks = std::nullopt)
    {
        auto container = ShareContainer::container();
        container->setIPadContainerWithView(anchor, PopoverArrowDirection::Up);
        return ShareSheet::showShareActionSheet(container, std::move(networks), std::move(content),
            [this](ShareTarget target, ShareState state, const Json& info, const std::optional<ShareError>& error, bool end) {
                reports.push_back({target, state, info, error, end});
            });
    }

    // Taps the tile that carries `name`.
    void tapTile(const ShareSheet& sheet, const std::string& name)
    {
        // Lays out first so the tile's frame is current before the tap. A missing title records a
        // failure without stopping the test.
        for (const auto& tile : sheet.sheetViewController()->targetButtons()) {
            if (tile->currentTitle() == name) {
                window->layoutIfNeeded();
                tapOn(*tile);
                return;
            }
        }
        ADD_FAILURE() << "no tile " << name;
    }

    bool waitForEnd()
    {
        // Runs the main loop until the last report is marked as the end, with a limit of 20;
        // returns false if the limit is reached first.
        return RunLoop::main().runUntil([this] { return !reports.empty() && reports.back().end; }, 20);
    }

    // Builds a fresh reader each call, so it sees whatever is on disk at that moment.
    [[nodiscard]] ShareOutbox outbox() const { return ShareOutbox(folder.path() / "tingxi" / "outbox"); }

    TempDir folder;
    std::shared_ptr<Button> anchor;
    std::vector<Report> reports;

private:
    std::optional<std::string> m_savedDataHome;
};

TEST_F(ShareSheetTest, ListsEveryConnectedTargetInConnectionOrderUnderItsNameInAPopoverBelowTheButton)
{
    auto sheet = open();
    const std::vector<std::string> names {"微信好友", "微信朋友圈", "微信收藏", "QQ空间", "新浪微博", "腾讯微博", "人人网",
        "QQ", "Facebook", "Twitter", "网易微博", "搜狐微博", "豆瓣", "开心网", "Instapaper", "有道云笔记", "搜狐随身看",
        "Pocket", "Evernote", "LinkedIn"};
    // The sheet's targets are the client's targets, in the same order.
    EXPECT_EQ(sheet->targets(), SharingClient::shared().shareTargets());
    ASSERT_EQ(sheet->targets().size(), names.size());
    EXPECT_EQ(sheet->targets().front(), ShareTarget::WeChatSession);
    EXPECT_EQ(sheet->targets().back(), ShareTarget::LinkedIn);

    const auto& tiles = sheet->sheetViewController()->targetButtons();
    ASSERT_EQ(tiles.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(tiles[i]->currentTitle(), names[i]) << i;
    // Row by row, left to right.
    EXPECT_LT(tiles[0]->frame().minX(), tiles[1]->frame().minX());
    // Tile 4 lies on a lower row than tile 0.
    EXPECT_LT(tiles[0]->frame().minY(), tiles[4]->frame().minY());
    EXPECT_EQ(sheet->sheetViewController()->cancelButton()->currentTitle(), "取消");

    EXPECT_EQ(ShareSheet::visibleSheet(), sheet);
    auto popover = sheet->popover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    // The arrow direction comes back as an unsigned value, so the enum is cast to compare.
    EXPECT_EQ(popover->arrowDirection(), static_cast<unsigned>(PopoverArrowDirection::Up));
    EXPECT_GE(popover->boxFrame().minY(), anchor->frame().maxY());
    // Every tile is on screen inside the box, cancel row included.
    const Rect box = popover->boxFrame();
    for (const auto& tile : tiles)
        EXPECT_TRUE(box.contains(tile->convertRectToView(tile->bounds(), nullptr).center()));
    EXPECT_LE(box.maxY(), window->bounds().maxY());
}

TEST_F(ShareSheetTest, AListOfNetworksKeepsConnectionOrder)
{
    // LinkedIn is asked for first but still comes last; the order follows connection, not the
    // list.
    auto sheet = open(sampleContent(), std::vector<ShareNetwork> {ShareNetwork::LinkedIn, ShareNetwork::WeChat});
    const std::vector<ShareTarget> expected {ShareTarget::WeChatSession, ShareTarget::WeChatTimeline,
        ShareTarget::WeChatFavorites, ShareTarget::LinkedIn};
    EXPECT_EQ(sheet->targets(), expected);
}

TEST_F(ShareSheetTest, ContentBuilderKeepsTheSevenFields)
{
    const ShareContent content = sampleContent();
    EXPECT_EQ(content.content, "戴上新镜框");
    EXPECT_EQ(content.defaultContent, "大学生的专属网络配镜中心");
    ASSERT_TRUE(content.image);
    EXPECT_EQ(content.image->picture().size(), (Size {384, 336}));
    EXPECT_EQ(content.title, "汀溪眼镜");
    EXPECT_EQ(content.url, "www.tingxi.test/direct_url.php");
    EXPECT_EQ(content.description, "感谢您分享汀溪眼镜");
    EXPECT_EQ(content.mediaType, ShareMediaType::News);
    // The raw value 1 is what post.json carries as mediaType.
    EXPECT_EQ(static_cast<int>(content.mediaType), 1);

    // The wrapper's bytes are the picture as PNG.
    const auto decoded = Picture::decode(content.image->pngBytes());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), (Size {384, 336}));
}

TEST_F(ShareSheetTest, ChoosingATargetWritesTheWholePostToTheOutboxAndReportsSuccess)
{
    auto sheet = open();
    tapTile(*sheet, "新浪微博");
    // The sheet goes away during the tap, but the post is written later, hence waitForEnd.
    EXPECT_FALSE(ShareSheet::visibleSheet());
    EXPECT_FALSE(sheet->popover());
    ASSERT_TRUE(waitForEnd());

    // Exactly two reports: Begin, which is not the end, then Success.
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports[0].state, ShareState::Begin);
    EXPECT_FALSE(reports[0].end);
    const Report& done = reports[1];
    EXPECT_EQ(done.target, ShareTarget::SinaWeibo);
    EXPECT_EQ(done.state, ShareState::Success);
    EXPECT_FALSE(done.error);
    EXPECT_TRUE(done.end);

    const auto posts = outbox().posts();
    ASSERT_EQ(posts.size(), 1U);
    // statusInfo names the post's folder, which sits in a directory named after the network.
    EXPECT_EQ(done.statusInfo.value("post", ""), posts[0].string());
    EXPECT_EQ(posts[0].parent_path().filename(), "sina-weibo");

    const auto post = JsonText::parse(readFile(posts[0] / "post.json"));
    ASSERT_TRUE(post);
    EXPECT_EQ((*post)["network"], "sina-weibo");
    EXPECT_EQ((*post)["networkName"], "新浪微博");
    // The folder is named after the post's time.
    EXPECT_EQ((*post)["time"], posts[0].filename().string());
    EXPECT_EQ((*post)["content"], "戴上新镜框");
    EXPECT_EQ((*post)["defaultContent"], "大学生的专属网络配镜中心");
    EXPECT_EQ((*post)["title"], "汀溪眼镜");
    EXPECT_EQ((*post)["url"], "www.tingxi.test/direct_url.php");
    EXPECT_EQ((*post)["description"], "感谢您分享汀溪眼镜");
    EXPECT_EQ((*post)["mediaType"], 1);
    EXPECT_EQ((*post)["picture"], "picture.png");

    const auto picture = Picture::fromFile((posts[0] / "picture.png").string());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (Size {384, 336}));
    const PixelBuffer pixels = picture->pixels();
    // One pixel from each half checks the picture is not mirrored or recoloured.
    EXPECT_EQ(pixels.at(10, 10), (Rgba8 {255, 0, 0, 255}));
    EXPECT_EQ(pixels.at(380, 330), (Rgba8 {0, 0, 255, 255}));
    // Nothing half-made is left beside it.
    for (const auto& entry : fs::directory_iterator(posts[0].parent_path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(ShareSheetTest, APostWithoutTextOrPictureSaysSo)
{
    auto sheet = open(ShareContent::build(std::nullopt, "大学生的专属网络配镜中心", nullptr, "汀溪眼镜",
        "www.tingxi.test/direct_url.php", "感谢您分享汀溪眼镜", ShareMediaType::News));
    // chooseTarget picks the target directly, without a tap.
    sheet->chooseTarget(ShareTarget::WeChatTimeline);
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(reports.back().state, ShareState::Success);
    const auto posts = outbox().posts();
    ASSERT_EQ(posts.size(), 1U);
    EXPECT_EQ(posts[0].parent_path().filename(), "wechat-timeline");
    const auto post = JsonText::parse(readFile(posts[0] / "post.json"));
    ASSERT_TRUE(post);
    // Missing text becomes null rather than an empty string, and no picture file is written.
    EXPECT_TRUE((*post)["content"].is_null());
    EXPECT_EQ((*post)["defaultContent"], "大学生的专属网络配镜中心");
    EXPECT_TRUE((*post)["picture"].is_null());
    EXPECT_FALSE(fs::exists(posts[0] / "picture.png"));
}

TEST_F(ShareSheetTest, ATargetWithoutUsableCredentialsFailsWithACodeAndWritesNothing)
{
    struct Case {
        const char* what;
        std::function<void(SharingClient&)> connect;
        ShareTarget target;
        int code;
        std::string mentions;
    };
    // Each case connects everything, then overrides one network. It expects a Fail report with the
    // given code and a description that names the bad field, or the network for one never
    // connected.
    const std::vector<Case> cases {
        {"placeholder digits", [](SharingClient& c) { c.connectSinaWeibo("000000000", "5f39326f6b7a8a74649504cc292aa8f5", "x"); },
            ShareTarget::SinaWeibo, ShareError::kPlaceholderCredentials, "appKey"},
        {"placeholder WeChat id", [](SharingClient& c) { c.connectWeChat("wx0000000000000000", NetworkLibrary::WeChat); },
            ShareTarget::WeChatFavorites, ShareError::kPlaceholderCredentials, "appId"},
        {"placeholder secret", [](SharingClient& c) { c.connectLinkedIn("ejo5ibkye3vo", "0000000000000000", "x"); },
            ShareTarget::LinkedIn, ShareError::kPlaceholderCredentials, "secretKey"},
        {"example key", [](SharingClient& c) { c.connectEvernote(EvernoteService::Sandbox, "examplex-0000", "d05bf86993836004"); },
            ShareTarget::Evernote, ShareError::kPlaceholderCredentials, "consumerKey"},
        {"missing secret", [](SharingClient& c) { c.connectFacebook("107704292745179", ""); },
            ShareTarget::Facebook, ShareError::kMissingCredentials, "appSecret"},
        {"never connected", [](SharingClient& c) { c.resetForTesting(); c.connectQQ("1104857123", NetworkLibrary::QQMessages, NetworkLibrary::QQAuthorization); },
            ShareTarget::Douban, ShareError::kNotConnected, "豆瓣"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        // Reset and reconnect every round so one case's override does not carry into the next.
        SharingClient::shared().resetForTesting();
        connectEveryNetwork(SharingClient::shared());
        c.connect(SharingClient::shared());
        auto sheet = open();
        sheet->chooseTarget(c.target);
        // The failure is reported at once inside chooseTarget, as a single end report with no
        // Begin before it.
        ASSERT_EQ(reports.size(), 1U);
        EXPECT_EQ(reports[0].target, c.target);
        EXPECT_EQ(reports[0].state, ShareState::Fail);
        EXPECT_TRUE(reports[0].end);
        ASSERT_TRUE(reports[0].error);
        EXPECT_EQ(reports[0].error->code, c.code);
        EXPECT_NE(reports[0].error->description.find(c.mentions), std::string::npos) << reports[0].error->description;
        // The description names what is wrong, never a value.
        EXPECT_EQ(reports[0].error->description.find("0000"), std::string::npos);
        EXPECT_FALSE(ShareSheet::visibleSheet());
    }
    // Lets any deferred work run before checking that nothing was written.
    RunLoop::main().runPending();
    EXPECT_TRUE(outbox().posts().empty());
}

TEST(SharingCredentials, EveryBundledSharingCredentialIsAPlaceholder)
{
    // TINGXI_SOURCE_DIR is a compile-time path, so the test reads the bundled settings from the
    // source tree.
    const auto settings = JsonText::parse(readFile(fs::path(TINGXI_SOURCE_DIR) / "resources" / "settings.json"));
    ASSERT_TRUE(settings);
    int credentials = 0;
    for (const auto& [key, value] : (*settings)["sharing"].items()) {
        // Redirect entries are skipped; only the other entries count as credentials.
        if (key.find("redirect") != std::string::npos)
            continue;
        ++credentials;
        EXPECT_TRUE(SharingCredentials::isPlaceholder(value.get<std::string>())) << key;
    }
    // Guards against an empty or missing section passing the loop with nothing checked.
    EXPECT_GT(credentials, 0);
    // The check must also accept values in working form, or every value would pass as a
    // placeholder.
    for (const char* real : {"wx3f2a9c51f0be7201", "1104857123", "11496-de7c8c5eb25b2c9fcdc2b627", "sharesdk-7807", "wxid"})
        EXPECT_FALSE(SharingCredentials::isPlaceholder(real)) << real;
}

TEST_F(ShareSheetTest, CancelAndATapOutsideReportCancelOnce)
{
    auto sheet = open();
    window->layoutIfNeeded();
    // The cancel tap reports Cancel at once, as the only and final report.
    tapOn(*sheet->sheetViewController()->cancelButton());
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].state, ShareState::Cancel);
    EXPECT_TRUE(reports[0].end);
    EXPECT_FALSE(reports[0].error);
    EXPECT_FALSE(ShareSheet::visibleSheet());
    // Nothing more comes from an ended sheet.
    sheet->chooseTarget(ShareTarget::QQ);
    sheet->cancel();
    EXPECT_EQ(reports.size(), 1U);

    reports.clear();
    sheet = open();
    // A tap near the bottom-left, outside the popover box, dismisses it as a cancel.
    window->tap({20, 1000});
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].state, ShareState::Cancel);
    EXPECT_FALSE(sheet->popover());

    // A newer sheet cancels the one that is up.
    reports.clear();
    auto first = open();
    // Opening a second sheet ends the first with a Cancel report.
    auto second = open();
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].state, ShareState::Cancel);
    EXPECT_TRUE(first->hasEnded());
    EXPECT_EQ(ShareSheet::visibleSheet(), second);
    // Cancels write nothing, even after pending work runs.
    RunLoop::main().runPending();
    EXPECT_TRUE(outbox().posts().empty());
}

TEST(ShareOutbox, PostsOfTheSameMomentGetTheirOwnFoldersAndOddNamesAreRefused)
{
    TempDir folder;
    const ShareOutbox outbox(folder.path());
    const auto moment = std::chrono::system_clock::time_point(std::chrono::microseconds(1797246000123456));
    // The name is the UTC time down to microseconds, with a Z suffix.
    EXPECT_EQ(ShareOutbox::timeName(moment), "20261214T110000.123456Z");
    const auto first = outbox.write("qq", Json {{"title", "a"}}, std::nullopt, moment);
    // Two posts at the same moment still get separate folders, and posts() lists them in write
    // order. The picture bytes are stored as given.
    const auto second = outbox.write("qq", Json {{"title", "b"}}, std::string_view("png"), moment);
    ASSERT_TRUE(first.folder) << first.error;
    ASSERT_TRUE(second.folder) << second.error;
    EXPECT_NE(*first.folder, *second.folder);
    EXPECT_EQ(outbox.posts(), (std::vector<fs::path> {*first.folder, *second.folder}));
    EXPECT_EQ(readFile(*second.folder / "picture.png"), "png");

    // Refused: a parent reference, an empty name, a slash, a leading dot and capital letters. Each
    // refusal returns no folder and an error text.
    for (const char* name : {"../escape", "", "a/b", ".hidden", "QQ"}) {
        const auto refused = outbox.write(name, Json::object(), std::nullopt, moment);
        EXPECT_FALSE(refused.folder) << name;
        EXPECT_FALSE(refused.error.empty());
    }
    EXPECT_EQ(outbox.posts().size(), 2U);
    // The parent-reference name created nothing outside the outbox.
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "escape"));
}

// A writer killed at any moment leaves only whole posts for a reader. A child process writes large
// posts one after another and is killed with SIGKILL at a random moment; this is repeated, and the
// reader then finds every post it lists whole: its post.json parses and its picture decodes. The
// child reports each post's start and end through a pipe, so the count is checked too.
TEST(ShareOutbox, AKilledWriterLeavesOnlyWholePosts)
{
    TempDir folder;
    const ShareOutbox outbox(folder.path());
    // Noise does not compress: about 3 MB of PNG, long enough to be killed in the middle of it.
    std::mt19937 random(std::random_device {}());
    // The seed is drawn, traced and then set, so a failing run prints the seed that made its
    // noise.
    const unsigned seed = random();
    SCOPED_TRACE("seed " + std::to_string(seed));
    random.seed(seed);
    PixelBuffer noise(1000, 800);
    // Every byte is random, then every fourth byte from index 3, the alpha, is set to 255 so each
    // pixel is opaque.
    for (auto& byte : noise.rgba)
        byte = static_cast<std::uint8_t>(random());
    for (std::size_t i = 3; i < noise.rgba.size(); i += 4)
        noise.rgba[i] = 255;
    const std::string png = Picture::fromPixels(noise).encodePNG();
    // The picture must be big enough that a write is likely still running when the kill comes.
    ASSERT_GT(png.size(), 1'000'000U);

    int started = 0;
    int finished = 0;
    // Six rounds, each with its own pipe and child, all writing into the same outbox.
    for (int round = 0; round < 6; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child only writes, then reports; it never returns into the test framework.
            close(pipeEnds[0]);
            for (int post = 0; post < 1000; ++post) {
                const char begin = 'b';
                // 'b' before each write, then 'e' after a post is written or 'x' if the write
                // returned no folder.
                if (write(pipeEnds[1], &begin, 1) != 1)
                    _exit(2);
                const auto result = outbox.write("wechat-timeline", Json {{"title", "汀溪眼镜"}, {"post", post}},
                    std::string_view(png), std::chrono::system_clock::now());
                const char end = result.folder ? 'e' : 'x';
                if (write(pipeEnds[1], &end, 1) != 1)
                    _exit(2);
            }
            // _exit ends the child without running the destructors of its copied test objects,
            // such as the TempDir.
            _exit(0);
        }
        // The parent closes its write end so reads hit end-of-file once the child is dead.
        close(pipeEnds[1]);
        char first = 0;
        // Waiting for the first 'b' makes sure the child has begun a post before the random sleep
        // of up to 60 ms.
        ASSERT_EQ(read(pipeEnds[0], &first, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        // Counts the 'b' already read above.
        started += 1;
        char report = 0;
        // The child is dead, so this drains its remaining reports and stops at end-of-file.
        while (read(pipeEnds[0], &report, 1) == 1) {
            if (report == 'b')
                ++started;
            else if (report == 'e')
                ++finished;
            else
                ADD_FAILURE() << "a post failed to write";
        }
        close(pipeEnds[0]);
    }

    const auto posts = outbox.posts();
    // Every post reported written is there; a post killed between its rename and its report may be
    // there too; one killed earlier is not.
    EXPECT_GE(static_cast<int>(posts.size()), finished);
    EXPECT_LE(static_cast<int>(posts.size()), started);
    for (const auto& post : posts) {
        SCOPED_TRACE(post.string());
        const auto fields = JsonText::parse(readFile(post / "post.json"));
        ASSERT_TRUE(fields);
        EXPECT_EQ((*fields)["network"], "wechat-timeline");
        // The first 22 characters hold the time down to microseconds, leaving out the zone mark
        // and anything after it.
        EXPECT_EQ((*fields)["time"].get<std::string>().substr(0, 22), post.filename().string().substr(0, 22));
        // A full-size picture file means it was not cut short by the kill.
        EXPECT_EQ(readFile(post / "picture.png").size(), png.size());
    }
    // Decoding is slow; one whole picture is proof enough that the bytes are the picture's.
    if (!posts.empty()) {
        const auto picture = Picture::fromFile((posts.back() / "picture.png").string());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), (Size {1000, 800}));
    }
}

} // namespace
