/*
 * Tests how frame and temple pictures are found for a frame name. A lookup on the shop gives the
 * frame's path, and the temple's path is derived from it. Each picture comes from the store, under
 * the name or the name plus Tui, or else is downloaded and stored. A loopback shop records each
 * lookup and download so a test can count what a call cost. The fixture builds a new source for
 * each call over one store, so only the store carries anything from one call to the next.
 */
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Settings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Picture.h"
#include "services/SmallGlassEntity.h"
#include "tests/support/Gate.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"
#include "tryon/FramePictureSource.h"
#include "tryon/TryGlassViewController.h"

namespace {

// A picture of a given width, so a test can tell the frame from the temple by its size.
std::string pictureBytes(int width, int height)
{
    // Every byte is 0x80, so the picture is flat, and only its size tells the frame from the
    // temple.
    PixelBuffer pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgba.assign(static_cast<std::size_t>(width * height * 4), 0x80);
    return Picture::fromPixels(pixels).encodePNG();
}

const std::string& framePictureBytes()
{
    // Built once, so the bytes served and the bytes compared against the store are the same.
    static const std::string bytes = pictureBytes(40, 16);
    return bytes;
}

const std::string& templePictureBytes()
{
    static const std::string bytes = pictureBytes(30, 6);
    return bytes;
}

// Neither a picture nor JSON, so it fails both the lookup parse and the picture check.
constexpr const char* kErrorPage = "<!DOCTYPE html><html><body><h1>404 Not Found</h1></body></html>";

// The shop as the lookup sees it: get_small_glass.php answers one body for every name, and every
// other path is a file (by its decoded path) or a 404 error page. It keeps what it was asked.
class PictureShop {
public:
    PictureShop()
    {
        // Records the request and copies the reply under the lock, then lets go of it before any
        // hold. A held lookup therefore does not block downloads or the test's reads.
        m_server.get("/get_small_glass.php", [this](const LoopbackRequest& request, LoopbackReply& reply) {
            std::string body;
            {
                std::lock_guard lock(m_mutex);
                m_lookups.push_back(request);
                body = m_lookupBody;
            }
            if (m_holdLookups)
                m_lookupGate.arriveAndWait();
            reply.setContent(body, "text/html; charset=utf-8");
        });
        // Serves the files given to serve by their decoded path, and answers an unknown path with
        // status 404 and the error page.
        m_server.get("/(.*)", [this](const LoopbackRequest& request, LoopbackReply& reply) {
            std::lock_guard lock(m_mutex);
            m_downloads.push_back(request.path);
            const auto file = m_files.find(request.path);
            if (file == m_files.end()) {
                reply.status = 404;
                reply.setContent(kErrorPage, "text/html");
            } else {
                reply.setContent(file->second, "image/png");
            }
        });
    }

    ~PictureShop()
    {
        // The gate opens before the server stops, so a held lookup can finish.
        m_lookupGate.open();
        m_server.stop();
    }

    int start() { return m_server.start(); }
    // The root ends in a slash; the screen test strips it for the shop_base_url setting.
    [[nodiscard]] std::string root() const { return m_server.url("/"); }

    void answerLookups(std::string body)
    {
        std::lock_guard lock(m_mutex);
        m_lookupBody = std::move(body);
    }
    // A lookup answer in the shape the source parses: success, the frame path and a size.
    void answerLookupsWithPath(const std::string& path) { answerLookups(nlohmann::json { { "success", 1 }, { "url_small_glass", path }, { "glass_size", "M" } }.dump()); }
    // `path` as the server sees it, decoded, with its leading "/".
    void serve(const std::string& path, std::string bytes)
    {
        std::lock_guard lock(m_mutex);
        m_files[path] = std::move(bytes);
    }
    // Lookups wait until the test ends, so a client's time-out is the only way out.
    void holdLookups() { m_holdLookups = true; }

    [[nodiscard]] std::vector<LoopbackRequest> lookups() const
    {
        std::lock_guard lock(m_mutex);
        return m_lookups;
    }
    [[nodiscard]] std::vector<std::string> downloads() const
    {
        std::lock_guard lock(m_mutex);
        return m_downloads;
    }
    void forget()
    {
        std::lock_guard lock(m_mutex);
        m_lookups.clear();
        m_downloads.clear();
    }

private:
    LoopbackServer m_server;
    mutable std::mutex m_mutex;
    std::string m_lookupBody;
    std::map<std::string, std::string> m_files;
    std::vector<LoopbackRequest> m_lookups;
    std::vector<std::string> m_downloads;
    // Atomic because server threads read it without the mutex.
    std::atomic<bool> m_holdLookups { false };
    Gate m_lookupGate;
};

class FramePictureSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(shop.start(), 0);
        // By default every lookup answers glass/ab12.png, and both that path and its derived
        // temple path ab12+.png are served.
        shop.answerLookupsWithPath("glass/ab12.png");
        shop.serve("/glass/ab12.png", framePictureBytes());
        shop.serve("/glass/ab12+.png", templePictureBytes());
    }

    void TearDown() override
    {
        // Undoes the standard store path and any settings overrides a test set, so later tests see
        // neither.
        UserDefaults::setStandardPath({});
        Settings::shared().clearOverrides();
    }

    [[nodiscard]] FramePictureSource source(double lookupTimeout = FramePictureSource::kLookupTimeoutSeconds)
    {
        // A fresh source for each call, sharing the shop root and the store.
        return FramePictureSource(shop.root(), store, lookupTimeout);
    }

    PictureShop shop;
    TempDir dir;
    // Members are built in declaration order, so dir exists before the store opens a file inside
    // it.
    UserDefaults store { dir / "defaults.sqlite" };
};

int widthOf(const std::optional<Picture>& picture)
{
    // 0 stands for no picture.
    return picture ? picture->pixelWidth() : 0;
}

} // namespace

// The screen's two lookups as a fitting runs them: the first fitting of a frame looks it up twice
// and downloads both pictures; the second looks up once (for the record) and downloads nothing.
TEST_F(FramePictureSourceTest, FirstFittingDownloadsBothPicturesAndTheSecondOnlyLooksUp)
{
    const TempDir defaultsDir;
    // The screen reads the standard store and the shop_base_url setting, so both point at this
    // test's temporary file and shop.
    UserDefaults::setStandardPath(defaultsDir / "standard.sqlite");
    std::string root = shop.root();
    // Drops the root's trailing slash.
    root.pop_back();
    Settings::shared().setOverride("shop_base_url", root);
    auto screen = TryGlassViewController::create();
    screen->setImgName("G100.png");

    // Each of the two calls looks up once, downloads its own picture and stores it under the name
    // or the name plus Tui.
    EXPECT_EQ(widthOf(screen->getImg()), 40);
    EXPECT_EQ(widthOf(screen->getGlassTui()), 30);
    EXPECT_EQ(shop.lookups().size(), 2u);
    EXPECT_EQ(shop.downloads(), (std::vector<std::string> { "/glass/ab12.png", "/glass/ab12+.png" }));
    ASSERT_TRUE(screen->entity());
    EXPECT_EQ(screen->entity()->url_small_glass(), "glass/ab12.png");
    EXPECT_EQ(screen->entity()->glass_size(), "M");
    EXPECT_EQ(UserDefaults::standard().dataForKey("G100.png"), framePictureBytes());
    EXPECT_EQ(UserDefaults::standard().dataForKey("G100.pngTui"), templePictureBytes());

    // The store is on disk: a new process (a new store on the same file) finds both.
    shop.forget();
    shop.answerLookupsWithPath("glass/other.png");
    // Reopening the same file gives a new store object, which must read both pictures back from
    // disk.
    UserDefaults::setStandardPath(defaultsDir / "standard.sqlite");
    EXPECT_EQ(widthOf(screen->getImg()), 40);
    EXPECT_EQ(widthOf(screen->getGlassTui()), 30);
    // The frame is looked up again even though its picture is stored, and the record follows the
    // new answer, other.png, with nothing downloaded.
    EXPECT_EQ(shop.lookups().size(), 1u);
    EXPECT_TRUE(shop.downloads().empty());
    ASSERT_TRUE(screen->entity());
    EXPECT_EQ(screen->entity()->url_small_glass(), "glass/other.png");
}

TEST_F(FramePictureSourceTest, TheTemplePictureLiesFourCharactersBeforeTheEndWithAPlus)
{
    struct Case {
        const char* framePath;
        const char* templePath;
    };
    // The plus goes four characters before the end: before .png, after the dot of .jpeg, and at
    // the front of a four-character path.
    for (const Case& c : { Case { "a/b.png", "a/b+.png" }, Case { "a/b.jpeg", "a/b.+jpeg" }, Case { "abcd", "+abcd" } }) {
        SCOPED_TRACE(c.framePath);
        EXPECT_EQ(FramePictureSource::templePath(c.framePath), c.templePath);
        const std::string name = std::string("name of ") + c.framePath;
        shop.answerLookupsWithPath(c.framePath);
        // Both paths are served, so the downloads must land on exactly these two.
        shop.serve(std::string("/") + c.framePath, framePictureBytes());
        shop.serve(std::string("/") + c.templePath, templePictureBytes());
        shop.forget();
        EXPECT_EQ(widthOf(source().framePicture(name).picture), 40);
        EXPECT_EQ(widthOf(source().templePicture(name)), 30);
        EXPECT_EQ(shop.downloads(), (std::vector<std::string> { std::string("/") + c.framePath, std::string("/") + c.templePath }));
    }
    // A path under four characters has no temple path.
    EXPECT_EQ(FramePictureSource::templePath("abc"), std::nullopt);
    EXPECT_EQ(FramePictureSource::templePath(""), std::nullopt);
}

// The name is one query value however it is spelled, and the store keeps it as it is.
TEST_F(FramePictureSourceTest, NamesGoIntoTheQueryEscapedAndIntoTheStoreAsTheyAre)
{
    struct Case {
        const char* name;
        const char* query;
    };
    // A space becomes %20 rather than +, and &, =, #, + and % are escaped too, so the name stays
    // one parameter that decodes back unchanged.
    const Case cases[] = {
        { "镜框 01.png", "url=%E9%95%9C%E6%A1%86%2001.png" },
        { "a&url=b.png", "url=a%26url%3Db.png" },
        { "a#b.png", "url=a%23b.png" },
        { "a+b.png", "url=a%2Bb.png" },
        { "50%.png", "url=50%25.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shop.forget();
        EXPECT_EQ(widthOf(source().framePicture(c.name).picture), 40);
        EXPECT_EQ(widthOf(source().templePicture(c.name)), 30);
        const auto lookups = shop.lookups();
        ASSERT_EQ(lookups.size(), 2u);
        // The request target must carry exactly that escaping, and the parsed parameters must give
        // one url equal to the raw name.
        EXPECT_EQ(lookups[0].target, std::string("/get_small_glass.php?") + c.query);
        EXPECT_EQ(lookups[0].parameters.size(), 1u);
        EXPECT_EQ(lookups[0].parameter("url"), c.name);
        // Store keys use the name unescaped.
        EXPECT_EQ(store.dataForKey(c.name), framePictureBytes());
        EXPECT_EQ(store.dataForKey(std::string(c.name) + "Tui"), templePictureBytes());
    }
}

TEST_F(FramePictureSourceTest, EachPictureConsultsOnlyItsOwnKey)
{
    // Only the temple picture is stored: the temple costs nothing, the frame a lookup and a download.
    store.setData(templePictureBytes(), "onlyTempleTui");
    EXPECT_EQ(widthOf(source().templePicture("onlyTemple")), 30);
    EXPECT_TRUE(shop.lookups().empty());
    EXPECT_EQ(widthOf(source().framePicture("onlyTemple").picture), 40);
    EXPECT_EQ(shop.lookups().size(), 1u);
    EXPECT_EQ(shop.downloads(), std::vector<std::string> { "/glass/ab12.png" });

    // Only the frame picture is stored: the frame costs a lookup only, the temple both.
    shop.forget();
    store.setData(framePictureBytes(), "onlyFrame");
    // A stored frame skips the download but still costs the lookup.
    EXPECT_EQ(widthOf(source().framePicture("onlyFrame").picture), 40);
    EXPECT_EQ(shop.lookups().size(), 1u);
    EXPECT_TRUE(shop.downloads().empty());
    // The temple call looks up again for its path and downloads just ab12+.png.
    EXPECT_EQ(widthOf(source().templePicture("onlyFrame")), 30);
    EXPECT_EQ(shop.lookups().size(), 2u);
    EXPECT_EQ(shop.downloads(), std::vector<std::string> { "/glass/ab12+.png" });
}

// Every failed lookup gives no picture, downloads nothing and keeps nothing.
TEST_F(FramePictureSourceTest, AFailedLookupGivesNoPicture)
{
    struct Case {
        const char* what;
        std::string reply;
        bool makesRecord;
    };
    // makesRecord is true only where the reply parses as a JSON object: a record exists even
    // though it gives no usable path.
    const Case cases[] = {
        { "not JSON", kErrorPage, false },
        { "empty", "", false },
        { "a list", R"([{"url_small_glass": "glass/ab12.png"}])", false },
        { "a text fragment", R"("glass/ab12.png")", false },
        { "no url_small_glass", R"({"success": 1})", true },
        { "a null url_small_glass", R"({"success": 1, "url_small_glass": null})", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shop.forget();
        shop.answerLookups(c.reply);
        const auto frame = source().framePicture("G1");
        EXPECT_FALSE(frame.picture);
        EXPECT_EQ(frame.entity != nullptr, c.makesRecord);
        EXPECT_FALSE(source().templePicture("G1"));
        // One lookup for each call: the frame's call and the temple's call each ask for
        // themselves.
        EXPECT_EQ(shop.lookups().size(), 2u);
        EXPECT_TRUE(shop.downloads().empty());
        // Neither key is written when nothing was downloaded.
        EXPECT_FALSE(store.objectForKey("G1"));
        EXPECT_FALSE(store.objectForKey("G1Tui"));
    }
}

// The frame's lookup runs on every fitting and decides it; the stored temple needs no lookup.
TEST_F(FramePictureSourceTest, AFailedLookupHidesAStoredFrameButNotAStoredTemple)
{
    store.setData(framePictureBytes(), "stored");
    store.setData(templePictureBytes(), "storedTui");
    for (const char* reply : { kErrorPage, R"({"success": 1})" }) {
        SCOPED_TRACE(reply);
        shop.forget();
        shop.answerLookups(reply);
        // The stored frame is not returned when the lookup fails, yet it stays in the store, as
        // checked after the loop.
        EXPECT_FALSE(source().framePicture("stored").picture);
        EXPECT_EQ(widthOf(source().templePicture("stored")), 30);
        // The one lookup is the frame's; the temple comes straight from its stored key.
        EXPECT_EQ(shop.lookups().size(), 1u);
        EXPECT_TRUE(shop.downloads().empty());
    }
    EXPECT_EQ(store.dataForKey("stored"), framePictureBytes());
}

TEST_F(FramePictureSourceTest, ATemplePathUnderFourCharactersGivesNoTemple)
{
    // a.p is three characters, so no temple path comes from it.
    shop.answerLookupsWithPath("a.p");
    shop.serve("/a.p", framePictureBytes());
    EXPECT_FALSE(source().templePicture("short"));
    // Checked before the frame call: the temple call downloaded nothing, while the frame with the
    // same path still comes through.
    EXPECT_TRUE(shop.downloads().empty());
    EXPECT_EQ(widthOf(source().framePicture("short").picture), 40);
}

TEST_F(FramePictureSourceTest, ALookupPastItsTimeOutGivesNoPicture)
{
    shop.holdLookups();
    // A time-out of 0.3 seconds against a lookup that never answers: both calls give up with no
    // picture and no record.
    const auto frame = source(0.3).framePicture("slow");
    EXPECT_FALSE(frame.picture);
    EXPECT_FALSE(frame.entity);
    EXPECT_FALSE(source(0.3).templePicture("slow"));
    EXPECT_TRUE(shop.downloads().empty());
}

TEST_F(FramePictureSourceTest, NoShopGivesNoPicture)
{
    // A loopback port with nothing listening, so every lookup fails to connect.
    const std::string root = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/";
    FramePictureSource closed(root, store);
    EXPECT_FALSE(closed.framePicture("G1").picture);
    EXPECT_FALSE(closed.templePicture("G1"));
    EXPECT_FALSE(store.objectForKey("G1"));
}

// Only a picture is kept: an error page, other bytes or an answer over the limit are dropped, so
// the next fitting downloads again and succeeds once the shop serves the picture.
TEST_F(FramePictureSourceTest, OnlyBytesThatArePicturesAreKept)
{
    struct Case {
        const char* what;
        std::optional<std::string> served; // none: the 404 error page
    };
    const Case cases[] = {
        { "error page", std::nullopt },
        { "text", std::string("GIF89a is not what we take") },
        { "empty", std::string() },
        { "cut picture", framePictureBytes().substr(0, framePictureBytes().size() / 2) },
        { "over the limit", pictureBytes(400, 400) + std::string(4096, '\0') },
    };
    // A limit of 2048 bytes. The oversized case passes it on its 4096 bytes of padding alone,
    // while the 40 by 16 and 30 by 6 pictures must fit under it for the retry to succeed.
    Settings::shared().setOverride("max_picture_bytes", "2048");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("bad ") + c.what;
        const std::string path = std::string("bad/") + c.what + ".png";
        shop.answerLookupsWithPath(path);
        // With nothing served, both paths get the 404 page.
        if (c.served) {
            shop.serve("/" + path, *c.served);
            shop.serve("/" + *FramePictureSource::templePath(path), *c.served);
        }
        shop.forget();
        EXPECT_FALSE(source().framePicture(name).picture);
        EXPECT_FALSE(source().templePicture(name));
        // Both pictures were downloaded and both rejected, so nothing is stored under either key.
        EXPECT_EQ(shop.downloads().size(), 2u);
        EXPECT_FALSE(store.objectForKey(name));
        EXPECT_FALSE(store.objectForKey(name + "Tui"));

        shop.serve("/" + path, framePictureBytes());
        shop.serve("/" + *FramePictureSource::templePath(path), templePictureBytes());
        EXPECT_EQ(widthOf(source().framePicture(name).picture), 40);
        EXPECT_EQ(widthOf(source().templePicture(name)), 30);
        // The shop's log was not cleared, so the count runs on from 2: the retry downloads both
        // again, because nothing bad was kept.
        EXPECT_EQ(shop.downloads().size(), 4u);
        EXPECT_EQ(store.dataForKey(name), framePictureBytes());
    }
}
