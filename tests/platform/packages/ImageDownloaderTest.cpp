/*
 * Tests the image downloader and its two-level cache against a loopback server that serves
 * coloured pictures and failures. The fixture builds a cache on a temporary folder and a
 * downloader over the shared URL session. Requests go through download() or setImage(), and
 * completions arrive later on the main run loop, so each test runs the loop until its Outcome
 * records a call. Gates in the server hold chosen requests in flight so that overlap, sharing,
 * reuse and priority can be set up. SetUp sets an override for the largest picture size and
 * TearDown clears it, after first letting held transfers finish.
 */
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/Gate.h"
#include "tests/support/LoopbackServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/URLSession.h"
#include "platform/packages/ImageCache.h"
#include "platform/packages/ImageDownloader.h"
#include "platform/ui/ImageView.h"
#include "tests/support/TempDir.h"

namespace {

Picture solidPicture(Rgba8 color, int width = 8, int height = 6)
{
    PixelBuffer pixels(width, height);
    pixels.fill(Rect::make(0, 0, width, height), color);
    return Picture::fromPixels(pixels);
}

const Rgba8 kRed {255, 0, 0, 255};
const Rgba8 kGreen {0, 255, 0, 255};
const Rgba8 kBlue {0, 0, 255, 255};

// A missing picture yields a default Rgba8, whose alpha differs from the 255 of the three test
// colours, so it never equals any of them.
Rgba8 colorOf(const std::optional<Picture>& picture)
{
    return picture ? picture->pixels().at(0, 0) : Rgba8 {};
}

// One completion's arguments. calls counts invocations, so tests can check that a completion ran
// exactly once or never.
struct Outcome {
    std::optional<Picture> picture;
    std::optional<URLError> error;
    ImageCacheKind kind = ImageCacheKind::None;
    bool finished = false;
    int calls = 0;
};

// Serves /pic/<name>.png in a colour per name, /slow/<name>.png once the gate lets it through,
// /held/<name>.png once the second gate does,
// /missing.png (404), /garbage.png (200, not a picture) and /huge.png (one byte more than the
// fixture lets a picture have); counts the requests per path.
class ImageServer {
public:
    // Handlers run on the server's threads, so count() guards the tallies with a mutex.
    ImageServer()
    {
        auto& http = m_server;
        http.get(R"(/pic/(\w+)\.png)", [this](const LoopbackRequest& request, LoopbackReply& response) {
            count(request.path);
            response.setContent(png(request.matches[1]), "image/png");
        });
        http.get(R"(/slow/(\w+)\.png)", [this](const LoopbackRequest& request, LoopbackReply& response) {
            count(request.path);
            // The handler blocks here until the test opens or releases the gate. arrived() tells
            // the test how many requests are waiting.
            gate.arriveAndWait();
            response.setContent(png(request.matches[1]), "image/png");
        });
        http.get(R"(/held/(\w+)\.png)", [this](const LoopbackRequest& request, LoopbackReply& response) {
            count(request.path);
            secondGate.arriveAndWait();
            response.setContent(png(request.matches[1]), "image/png");
        });
        http.get("/missing.png", [this](const LoopbackRequest& request, LoopbackReply& response) {
            count(request.path);
            response.status = 404;
            response.setContent("no such picture", "text/plain");
        });
        http.get("/garbage.png", [this](const LoopbackRequest& request, LoopbackReply& response) {
            count(request.path);
            response.setContent("these bytes are no picture at all", "image/png");
        });
        http.get("/huge.png", [this](const LoopbackRequest& request, LoopbackReply& response) {
            count(request.path);
            // One byte past kPictureLimit, which SetUp sets as the largest picture size.
            response.setContent(std::string(kPictureLimit + 1, '\0'), "image/png");
        });
        m_server.start();
    }
    // The gates are opened first so that any handler still waiting can return before the server
    // stops.
    ~ImageServer()
    {
        gate.open();
        secondGate.open();
        m_server.stop();
    }

    [[nodiscard]] std::string url(const std::string& path) const { return m_server.url(path); }
    [[nodiscard]] int requests(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        auto found = m_counts.find(path);
        return found == m_counts.end() ? 0 : found->second;
    }
    [[nodiscard]] std::vector<std::string> order() const
    {
        std::lock_guard lock(m_mutex);
        return m_order;
    }

    // The names a and b map to red and green, and every other name, such as h0, maps to blue.
    static Rgba8 colorFor(const std::string& name)
    {
        if (name == "red" || name == "a")
            return kRed;
        if (name == "green" || name == "b")
            return kGreen;
        return kBlue;
    }

    static constexpr std::size_t kPictureLimit = 64 * 1024;

    Gate gate;
    Gate secondGate;

private:
    static std::string png(const std::string& name) { return solidPicture(colorFor(name)).encodePNG(); }
    void count(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        ++m_counts[path];
        m_order.push_back(path);
    }

    LoopbackServer m_server;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_counts;
    std::vector<std::string> m_order;
};

class ImageDownloaderFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears work a previous test may have left posted on the main loop.
        RunLoop::main().reset();
        Settings::shared().setOverride("max_picture_bytes", std::to_string(ImageServer::kPictureLimit));
        cache = std::make_shared<ImageCache>(dir / "images");
        downloader = std::make_unique<ImageDownloader>(cache, URLSession::shared());
    }
    // Opens the gates so held handlers reply, waits until no download is pending, then destroys
    // the downloader. A short run after that lets its posted work drain before the loop is reset
    // and the override cleared.
    void TearDown() override
    {
        server.gate.open();
        server.secondGate.open();
        // Let the transfers and decodes still under way end before the downloader goes.
        RunLoop::main().runUntil([&] { return downloader->pendingDownloadCount() == 0; }, 10);
        downloader.reset();
        RunLoop::main().runFor(0.05);
        RunLoop::main().reset();
        Settings::shared().clearOverrides();
    }

    std::shared_ptr<ImageDownloadToken> download(const std::string& path, Outcome& outcome, int options = 0)
    {
        return downloader->downloadImage(URL::fromString(server.url(path)), options, {},
            [&outcome](std::optional<Picture> picture, std::optional<URLError> error, ImageCacheKind kind,
                bool finished) {
                // Every completion must run on the main thread.
                EXPECT_TRUE(isMainThread());
                outcome.picture = std::move(picture);
                outcome.error = std::move(error);
                outcome.kind = kind;
                outcome.finished = finished;
                ++outcome.calls;
            });
    }
    // A place for one request's outcome that outlives the test body: transfers the test leaves
    // running complete in TearDown and still write into it.
    Outcome& newOutcome() { return m_outcomes.emplace_back(); }
    // Returns false if no completion arrived before the loop gave up.
    static bool waitFor(const Outcome& outcome)
    {
        return RunLoop::main().runUntil([&] { return outcome.calls > 0; }, 10);
    }

    // Members are destroyed in reverse order, so the downloader goes first and the outcomes,
    // folder and server outlive it.
    ImageServer server;
    TempDir dir;
    // A deque keeps references to earlier elements valid when more are added at the end, so
    // references from newOutcome() stay usable.
    std::deque<Outcome> m_outcomes;
    std::shared_ptr<ImageCache> cache;
    std::unique_ptr<ImageDownloader> downloader;
};

TEST_F(ImageDownloaderFixture, DownloadsOnceThenAnswersFromMemoryThenFromDisk)
{
    Outcome& fresh = newOutcome();
    download("/pic/red.png", fresh);
    ASSERT_TRUE(waitFor(fresh));
    ASSERT_TRUE(fresh.picture);
    EXPECT_FALSE(fresh.error);
    // A picture fetched from the network reports ImageCacheKind::None.
    EXPECT_EQ(fresh.kind, ImageCacheKind::None);
    EXPECT_TRUE(fresh.finished);
    EXPECT_EQ(colorOf(fresh.picture), kRed);

    Outcome& fromMemory = newOutcome();
    download("/pic/red.png", fromMemory);
    EXPECT_EQ(fromMemory.calls, 0) << "a completion never runs inside the call";
    ASSERT_TRUE(waitFor(fromMemory));
    EXPECT_EQ(fromMemory.kind, ImageCacheKind::Memory);
    EXPECT_EQ(colorOf(fromMemory.picture), kRed);

    // With memory cleared, the next request must be served from the file written by the first one.
    cache->clearMemory();
    Outcome& fromDisk = newOutcome();
    download("/pic/red.png", fromDisk);
    ASSERT_TRUE(waitFor(fromDisk));
    EXPECT_EQ(fromDisk.kind, ImageCacheKind::Disk);
    EXPECT_EQ(colorOf(fromDisk.picture), kRed);

    // Another downloader on another cache object over the same folder: still from disk.
    auto otherCache = std::make_shared<ImageCache>(dir / "images");
    ImageDownloader other(otherCache, URLSession::shared());
    Outcome& again = newOutcome();
    other.downloadImage(URL::fromString(server.url("/pic/red.png")), 0, {},
        [&](std::optional<Picture> picture, std::optional<URLError>, ImageCacheKind kind, bool) {
            again.picture = picture;
            again.kind = kind;
            ++again.calls;
        });
    ASSERT_TRUE(waitFor(again));
    EXPECT_EQ(again.kind, ImageCacheKind::Disk);

    // Four answers, but only the first request reached the server.
    EXPECT_EQ(server.requests("/pic/red.png"), 1);
}

TEST_F(ImageDownloaderFixture, DiskFilesAreNamedByAHashOfTheAddress)
{
    const std::string address = server.url("/pic/red.png");
    Outcome& outcome = newOutcome();
    download("/pic/red.png", outcome);
    ASSERT_TRUE(waitFor(outcome));

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "images"))
        names.push_back(entry.path().filename().string());
    // The folder holds exactly one file, named by fileNameForKey plus .img, with none of the
    // address's path text in it.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], ImageCache::fileNameForKey(address) + ".img");
    EXPECT_EQ(names[0].find("pic"), std::string::npos);
    // Addresses that differ by one letter must get different file names.
    EXPECT_NE(ImageCache::fileNameForKey(address), ImageCache::fileNameForKey(server.url("/pic/rec.png")));
    // An address full of path syntax still names one file inside the folder.
    EXPECT_EQ(ImageCache::fileNameForKey("http://h/../../etc/passwd").find('/'), std::string::npos);
}

TEST_F(ImageDownloaderFixture, RequestsForOneAddressShareOneDownload)
{
    Outcome& first = newOutcome();
    Outcome& second = newOutcome();
    Outcome& dropped = newOutcome();
    // Three requests for one held address, one of them low priority, must share a single transfer.
    download("/slow/green.png", first);
    auto droppedToken = download("/slow/green.png", dropped);
    download("/slow/green.png", second, LowPriority);
    // Waits until the shared transfer has reached the server, then cancels the middle request
    // while the transfer is still held.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.gate.arrived() == 1; }, 10));
    droppedToken->cancel();
    server.gate.open();

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return first.calls > 0 && second.calls > 0; }, 10));
    EXPECT_EQ(colorOf(first.picture), kGreen);
    EXPECT_EQ(colorOf(second.picture), kGreen);
    // A short extra run catches any second completion or late completion of the cancelled request.
    RunLoop::main().runFor(0.05);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(dropped.calls, 0) << "a cancelled request never completes";
    EXPECT_EQ(server.requests("/slow/green.png"), 1);
}

struct FailureCase {
    const char* name;
    // A function taking the server, so the address can include its port.
    std::string (*address)(const ImageServer&);
    int errorCode;
};

class ImageDownloaderFailure : public ImageDownloaderFixture, public testing::WithParamInterface<FailureCase> { };

TEST_P(ImageDownloaderFailure, LeavesThePlaceholderAndDisturbsNoOtherView)
{
    const Picture placeholder = solidPicture({9, 9, 9, 255});
    auto failing = ImageView::create(Rect::make(0, 0, 10, 10));
    auto healthy = ImageView::create(Rect::make(0, 0, 10, 10));
    // The view starts with a blue picture, so the test can see the placeholder replace it.
    failing->setPicture(solidPicture(kBlue)); // a reused view's old picture must go
    Outcome& failed = newOutcome();
    Outcome& fine = newOutcome();
    auto record = [](Outcome& outcome) {
        return [&outcome](std::optional<Picture> picture, std::optional<URLError> error, ImageCacheKind kind,
                   bool finished) {
            outcome.picture = std::move(picture);
            outcome.error = std::move(error);
            outcome.kind = kind;
            outcome.finished = finished;
            ++outcome.calls;
        };
    };
    const std::string address = GetParam().address(server);
    downloader->setImage(failing, address, placeholder, record(failed));
    downloader->setImage(healthy, server.url("/pic/green.png"), placeholder, record(fine));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return failed.calls > 0 && fine.calls > 0; }, 10));

    EXPECT_FALSE(failed.picture);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code, GetParam().errorCode);
    EXPECT_TRUE(failed.finished);
    ASSERT_TRUE(failing->picture());
    // sharesBitmapWith checks that the view shows the placeholder itself, not an equal copy.
    EXPECT_TRUE(failing->picture()->sharesBitmapWith(placeholder));
    EXPECT_EQ(colorOf(healthy->picture()), kGreen);
    EXPECT_FALSE(std::filesystem::exists(cache->diskPathForKey(address))) << "nothing of a failure is kept";
    EXPECT_FALSE(cache->memoryPicture(address));
}

INSTANTIATE_TEST_SUITE_P(Failures, ImageDownloaderFailure,
    testing::Values(
        FailureCase {"NoAddress", [](const ImageServer&) { return std::string("glass/a b.png"); }, URLError::kBadURL},
        FailureCase {"NotFound", [](const ImageServer& s) { return s.url("/missing.png"); },
            URLError::kBadServerResponse},
        FailureCase {"NotAPicture", [](const ImageServer& s) { return s.url("/garbage.png"); },
            URLError::kCannotDecodeContent},
        FailureCase {"LargerThanAPictureMayBe", [](const ImageServer& s) { return s.url("/huge.png"); },
            URLError::kDataLengthExceedsMaximum},
        FailureCase {"NoServer",
            [](const ImageServer&) { return "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x.png"; },
            7}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(ImageDownloaderFixture, AMissingAddressCompletesWithAnErrorLater)
{
    Outcome& outcome = newOutcome();
    // With no URL at all, the error still comes later on the loop, not inside the call.
    downloader->downloadImage(std::nullopt, 0, {},
        [&](std::optional<Picture> picture, std::optional<URLError> error, ImageCacheKind kind, bool finished) {
            outcome.picture = picture;
            outcome.error = error;
            ++outcome.calls;
        });
    EXPECT_EQ(outcome.calls, 0);
    ASSERT_TRUE(waitFor(outcome));
    EXPECT_FALSE(outcome.picture);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, URLError::kBadURL);
}

TEST_F(ImageDownloaderFixture, AReusedImageViewNeverGetsAnOlderPicture)
{
    const Picture placeholder = solidPicture({9, 9, 9, 255});
    auto reused = ImageView::create(Rect::make(0, 0, 10, 10));
    auto other = ImageView::create(Rect::make(0, 0, 10, 10));
    int reusedCompletions = 0;
    auto counting = [&](std::optional<Picture>, std::optional<URLError>, ImageCacheKind, bool) { ++reusedCompletions; };

    // The first address is wanted by another view too, so its transfer goes on after the reuse,
    // and it ends while the reused view still waits for its second address.
    downloader->setImage(reused, server.url("/slow/red.png"), placeholder, counting);
    downloader->setImage(other, server.url("/slow/red.png"), placeholder);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.gate.arrived() == 1; }, 10));
    downloader->setImage(reused, server.url("/held/green.png"), placeholder, counting);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.secondGate.arrived() == 1; }, 10));

    // Once red arrives and shows in the other view, the reused view must still show the
    // placeholder.
    server.gate.open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return colorOf(other->picture()) == kRed; }, 10));
    RunLoop::main().runFor(0.05);
    ASSERT_TRUE(reused->picture());
    EXPECT_TRUE(reused->picture()->sharesBitmapWith(placeholder));

    // Now the second address finishes, and only it may reach the reused view and its completion.
    server.secondGate.open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return colorOf(reused->picture()) == kGreen; }, 10));
    RunLoop::main().runFor(0.05);
    EXPECT_EQ(colorOf(reused->picture()), kGreen);
    EXPECT_EQ(colorOf(other->picture()), kRed);
    EXPECT_EQ(reusedCompletions, 1) << "the superseded request does not complete";
}

TEST_F(ImageDownloaderFixture, AReusedImageViewWithAFastSecondAddressKeepsIt)
{
    auto reused = ImageView::create(Rect::make(0, 0, 10, 10));
    auto other = ImageView::create(Rect::make(0, 0, 10, 10));
    downloader->setImage(reused, server.url("/slow/red.png"), std::nullopt);
    downloader->setImage(other, server.url("/slow/red.png"), std::nullopt);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.gate.arrived() == 1; }, 10));
    // Green is not held, so it arrives while the red transfer is still blocked.
    downloader->setImage(reused, server.url("/pic/green.png"), std::nullopt);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return colorOf(reused->picture()) == kGreen; }, 10));

    server.gate.open();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return colorOf(other->picture()) == kRed; }, 10));
    RunLoop::main().runFor(0.05);
    EXPECT_EQ(colorOf(reused->picture()), kGreen);
}

TEST_F(ImageDownloaderFixture, APictureInMemoryShowsAtOnce)
{
    Outcome& outcome = newOutcome();
    download("/pic/red.png", outcome);
    ASSERT_TRUE(waitFor(outcome));

    auto view = ImageView::create(Rect::make(0, 0, 10, 10));
    // A memory hit is shown during setImage, replacing the blue placeholder at once.
    downloader->setImage(view, server.url("/pic/red.png"), solidPicture(kBlue));
    EXPECT_EQ(colorOf(view->picture()), kRed);
    // A view given no placeholder and a failing address shows nothing rather than its old picture.
    downloader->setImage(view, "not an address", std::nullopt);
    EXPECT_FALSE(view->picture());
}

// What happens to a view bound to an address whose picture is in memory, before the binding's
// completion has run.
struct MemoryHitCase {
    const char* name;
    void (*afterBinding)(ImageDownloader& downloader, const std::shared_ptr<ImageView>& view, const ImageServer& server);
};

class ImageDownloaderMemoryHit : public ImageDownloaderFixture, public testing::WithParamInterface<MemoryHitCase> { };

TEST_P(ImageDownloaderMemoryHit, TheSupersededBindingNeitherCompletesNorSetsThePicture)
{
    // The first download puts red in memory, so the binding below is a memory hit.
    Outcome warm;
    download("/pic/red.png", warm);
    ASSERT_TRUE(waitFor(warm));

    const Picture placeholder = solidPicture({9, 9, 9, 255});
    auto view = ImageView::create(Rect::make(0, 0, 10, 10));
    int redCompletions = 0;
    // Callers commonly show what their completion delivers (a fade, a processed copy).
    downloader->setImage(view, server.url("/pic/red.png"), placeholder,
        [&, weakView = std::weak_ptr<ImageView>(view)](std::optional<Picture> picture, std::optional<URLError>,
            ImageCacheKind, bool) {
            ++redCompletions;
            if (auto shown = weakView.lock())
                shown->setPicture(std::move(picture));
        });
    EXPECT_EQ(colorOf(view->picture()), kRed) << "a picture in memory shows at once";

    GetParam().afterBinding(*downloader, view, server);
    // What the view shows after the supersession is the expected final state.
    const std::optional<Picture> expected = view->picture();
    // Everything posted so far, the memory hit's completion among it, runs before this marker.
    bool markerRan = false;
    RunLoop::main().post([&] { markerRan = true; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return markerRan; }, 10));

    // The red binding's posted completion must be dropped, so it neither counts nor overwrites the
    // view.
    EXPECT_EQ(redCompletions, 0);
    ASSERT_TRUE(view->picture() && expected);
    EXPECT_TRUE(view->picture()->sharesBitmapWith(*expected)) << "the view keeps what it was given last";
}

INSTANTIATE_TEST_SUITE_P(Supersessions, ImageDownloaderMemoryHit,
    testing::Values(
        MemoryHitCase {"ReboundToAnAddressStillLoading",
            [](ImageDownloader& downloader, const std::shared_ptr<ImageView>& view, const ImageServer& server) {
                downloader.setImage(view, server.url("/held/green.png"), solidPicture(kBlue));
            }},
        MemoryHitCase {"ReboundToNoAddress",
            [](ImageDownloader& downloader, const std::shared_ptr<ImageView>& view, const ImageServer&) {
                downloader.setImage(view, "not an address", solidPicture(kBlue));
            }},
        MemoryHitCase {"Cancelled",
            [](ImageDownloader& downloader, const std::shared_ptr<ImageView>& view, const ImageServer&) {
                downloader.cancelImage(*view);
                // After cancelling, the caller sets a picture itself, which the dropped completion
                // must not replace.
                view->setPicture(solidPicture(kGreen));
            }}),
    [](const testing::TestParamInfo<MemoryHitCase>& info) { return std::string(info.param.name); });

TEST_F(ImageDownloaderFixture, LowPriorityDownloadsStartAfterWaitingNormalOnes)
{
    // Fill every slot with held transfers, then queue a low and a normal request.
    for (int i = 0; i < ImageDownloader::kMaxConcurrentDownloads; ++i)
        download("/slow/h" + std::to_string(i) + ".png", newOutcome());
    // Every slot now holds a blocked transfer, so the next two requests must queue.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] { return server.gate.arrived() == ImageDownloader::kMaxConcurrentDownloads; }, 10));
    Outcome& low = newOutcome();
    Outcome& normal = newOutcome();
    download("/pic/a.png", low, LowPriority);
    download("/pic/b.png", normal);
    RunLoop::main().runFor(0.05);
    // Neither queued request reaches the server while all slots are taken.
    EXPECT_EQ(server.requests("/pic/a.png") + server.requests("/pic/b.png"), 0);

    // Frees one slot. The normal request must take it ahead of the low-priority one queued before
    // it.
    server.gate.release(1);
    ASSERT_TRUE(waitFor(normal));
    server.gate.open();
    ASSERT_TRUE(waitFor(low));
    const auto order = server.order();
    const auto position = [&](const std::string& path) {
        return std::find(order.begin(), order.end(), path) - order.begin();
    };
    EXPECT_LT(position("/pic/b.png"), position("/pic/a.png"));
}

TEST(ImageCacheTest, MemoryDropsTheLeastRecentlyUsedByPixelBytes)
{
    TempDir dir;
    ImageCache cache(dir / "images");
    // 10 x 10 pixels at 4 bytes each is 400, so the limit of 800 holds two pictures.
    const Picture picture = solidPicture(kRed, 10, 10); // 400 bytes
    cache.setMemoryLimit(2 * ImageCache::costOf(picture));
    cache.storeInMemory("a", picture);
    cache.storeInMemory("b", picture);
    ASSERT_TRUE(cache.memoryPicture("a")); // a is now the most recent
    // Reading a made it the most recent, so storing c evicts b.
    cache.storeInMemory("c", picture);
    EXPECT_TRUE(cache.memoryPicture("a"));
    EXPECT_FALSE(cache.memoryPicture("b"));
    EXPECT_TRUE(cache.memoryPicture("c"));
    EXPECT_EQ(cache.memoryCost(), 2 * ImageCache::costOf(picture));

    // A picture larger than the whole budget is not kept and pushes nothing out.
    cache.storeInMemory("huge", solidPicture(kRed, 100, 100));
    EXPECT_FALSE(cache.memoryPicture("huge"));
    EXPECT_TRUE(cache.memoryPicture("a"));
}

TEST(ImageCacheTest, DiskStaysWithinItsLimitKeepingRecentFiles)
{
    TempDir dir;
    ImageCache cache(dir / "images");
    // Three 3000-byte files total 9000. A fourth would make 12000, over the limit of 10000.
    cache.setDiskLimit(10000);
    const std::string bytes(3000, 'x');
    cache.storeOnDisk("first", bytes);
    cache.storeOnDisk("second", bytes);
    cache.storeOnDisk("third", bytes);
    // Make "first" the most recently used, with a clearly later time than the others.
    std::filesystem::last_write_time(cache.diskPathForKey("second"),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    std::filesystem::last_write_time(cache.diskPathForKey("third"),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    ASSERT_TRUE(cache.diskData("first"));
    // Storing the fourth file drops the oldest one, second, which brings the total back to 9000.
    cache.storeOnDisk("fourth", bytes);

    EXPECT_LE(cache.diskSize(), 10000u);
    EXPECT_TRUE(cache.diskData("first"));
    EXPECT_TRUE(cache.diskData("fourth"));
    EXPECT_FALSE(cache.diskData("second"));

    cache.clearDisk();
    EXPECT_EQ(cache.diskSize(), 0u);
    EXPECT_FALSE(cache.diskData("fourth"));
}

TEST(ImageCacheTest, ADiskFileLargerThanAPictureMayBeIsNotRead)
{
    TempDir dir;
    ImageCache cache(dir / "images");
    // A limit of 4096 makes exactly 4096 bytes readable and 4097 not.
    Settings::shared().setOverride("max_picture_bytes", "4096");
    cache.storeOnDisk("at the limit", std::string(4096, 'x'));
    cache.storeOnDisk("over the limit", std::string(4097, 'x'));
    const auto atLimit = cache.diskData("at the limit");
    const auto overLimit = cache.diskData("over the limit");
    // The override is cleared before the assertions, so a failing ASSERT cannot leave it set for
    // later tests.
    Settings::shared().clearOverrides();
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->size(), 4096u);
    EXPECT_FALSE(overLimit);
}

} // namespace
