#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StarScreensFixture.h"
#include "catalogue/WaterFlowViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "tests/support/Gate.h"
#include "tests/support/LoopbackServer.h"

namespace {

const Json kStars = Json::parse(R"([
  {"index": "A", "names": [
    {"name": "甲一", "photos": ["stars/a1.png", "stars/a2.png", "stars/a3.png", "stars/a4.png",
                               "stars/a5.png", "stars/a6.png", "stars/a7.png"]},
    {"name": "甲二", "photos": []}]}
])");

// Serves pictures at /p<n>.png; a held picture waits until the test lets it go, so downloads
// can be made to arrive in any order. A picture it has none for is answered 404.
class PhotoServer {
public:
    explicit PhotoServer(std::map<int, Picture> pictures) : m_pictures(std::move(pictures))
    {
        for (const auto& [n, picture] : m_pictures)
            m_gates[n] = std::make_unique<Gate>();
        m_server.get(R"(/p(\d+)\.png)", [this](const LoopbackRequest& request, LoopbackReply& response) {
            const int n = std::stoi(request.matches[1]);
            const auto gate = m_gates.find(n);
            if (gate == m_gates.end()) {
                response.status = 404;
                return;
            }
            if (isHeld(n))
                gate->second->arriveAndWait();
            response.setContent(m_pictures.at(n).encodePNG(), "image/png");
        });
        m_server.start();
    }
    ~PhotoServer() { releaseAll(); }

    [[nodiscard]] std::string url(int n) const { return m_server.url("/p" + std::to_string(n) + ".png"); }

    // Held pictures are answered only once released.
    void hold(std::set<int> held)
    {
        std::lock_guard lock(m_mutex);
        m_held = std::move(held);
    }
    void release(int n) { m_gates.at(n)->open(); }
    void releaseAll()
    {
        for (auto& [n, gate] : m_gates)
            gate->open();
    }
    [[nodiscard]] int arrivedAt(int n) const { return m_gates.at(n)->arrived(); }

private:
    bool isHeld(int n)
    {
        std::lock_guard lock(m_mutex);
        return m_held.count(n) > 0;
    }

    std::map<int, Picture> m_pictures;
    std::map<int, std::unique_ptr<Gate>> m_gates;
    std::mutex m_mutex;
    std::set<int> m_held;
    LoopbackServer m_server;
};

class PhotoWallTest : public StarScreensTest {
protected:
    void drain() override
    {
        if (m_photos)
            m_photos->releaseAll();
        StarScreensTest::drain();
    }

    // The wall for `name` on top of [home, try-on, star list], and its photo list answered.
    std::shared_ptr<WaterFlowViewController> openWall(const std::string& name)
    {
        list = ViewController::create();
        navigation->pushViewController(list, false);
        auto wall = WaterFlowViewController::create();
        wall->setManName(name);
        navigation->pushViewController(wall, false);
        EXPECT_EQ(ProgressOverlay::allOverlays(*wall->view()).size(), 1u) << "the wall's own overlay";
        EXPECT_TRUE(windowOverlays().empty());
        EXPECT_TRUE(waitFor([&] { return ProgressOverlay::allOverlays(*wall->view()).empty(); }));
        return wall;
    }

    // Makes the shop answer the photo list with `entries`, served by a photo server of its own.
    void answerPhotoList(const Json& entries)
    {
        m_server.overrideReply("/get_star_images.php", 200, Json { { "image_list", entries } }.dump());
    }

    // Where `view` is on screen once the window is laid out as it would be drawn.
    Point centreInWindow(const View& view)
    {
        window->layoutIfNeeded();
        return view.convertPointToView(view.bounds().center(), nullptr);
    }

    static bool isPlaceholder(const ImageView& view)
    {
        return samePixels(view.picture(), Picture::named("icon~iphone.png"));
    }

    // Lets the zero-delay step and both fades of every arrived photo run to their end.
    void finishFades()
    {
        RunLoop::main().runPending();
        advance(WaterFlowViewController::kFadeDuration);
        advance(WaterFlowViewController::kFadeDuration);
        advance(PhotoGridViewController::kRelayoutDuration);
    }

    std::unique_ptr<PhotoServer> m_photos;
    std::shared_ptr<ViewController> list;
};

TEST_F(PhotoWallTest, PlaceholdersFirstThenEveryPhotoFadesInWhereItStands)
{
    startShop(kStars);
    auto wall = openWall("甲一");
    EXPECT_EQ(m_server.requests().front(), "/get_star_images.php?fetch=images&name=%E7%94%B2%E4%B8%80");

    // Seven small placeholders at once, spread over rows of one to five.
    const auto& items = wall->items();
    ASSERT_EQ(items.size(), 7u);
    for (const auto& item : items) {
        EXPECT_TRUE(isPlaceholder(*item));
        EXPECT_TRUE(item->clipsToBounds());
    }
    int placed = 0;
    for (const auto& row : wall->rows()) {
        EXPECT_GE(row.count, 1);
        EXPECT_LE(row.count, 5);
        EXPECT_EQ(row.firstIndex, placed);
        placed += row.count;
    }
    EXPECT_EQ(placed, 7);

    // Each arrival sizes its view to the photo at once; the picture itself comes later, from
    // the run loop, with a fade out and in.
    ASSERT_TRUE(waitFor([&] {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->frame().size != photos[i].picture.size())
                return false;
        return true;
    }));
    EXPECT_TRUE(isPlaceholder(*items[0]));
    RunLoop::main().runPending();
    advance(0.25);
    EXPECT_LT(items[0]->presentationAlpha(), 1.0);
    EXPECT_TRUE(isPlaceholder(*items[0]));
    advance(0.25);
    EXPECT_TRUE(samePixels(items[0]->picture(), photos[0].picture));
    advance(0.5 + PhotoGridViewController::kRelayoutDuration);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(samePixels(items[i]->picture(), photos[i].picture));
        EXPECT_EQ(items[i]->alpha(), 1.0);
    }

    // Drawn: the first photo's colour fills its place on screen below the bar.
    const Point centre = centreInWindow(*items[0]);
    EXPECT_GE(centre.y, 64);
    const PixelBuffer pixels = Renderer::renderWindow(*window, 1).pixels();
    const Rgba8 expected = photos[0].picture.pixels().at(0, 0);
    const Rgba8 drawn = pixels.at(static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_NEAR(drawn.r, expected.r, 3);
    EXPECT_NEAR(drawn.g, expected.g, 3);
    EXPECT_NEAR(drawn.b, expected.b, 3);
}

TEST_F(PhotoWallTest, PhotosFadeInInTheOrderTheyArriveAndAFailedOneKeepsItsPlaceholder)
{
    startShop(kStars);
    m_photos = std::make_unique<PhotoServer>(
        std::map<int, Picture> { { 0, photoPicture(0) }, { 2, photoPicture(2) }, { 4, photoPicture(4) } });
    m_photos->hold({ 0, 2, 4 });
    // 1 is answered 404, 3 is no address, 5 is no text.
    answerPhotoList(Json::array({ m_photos->url(0), m_photos->url(1), m_photos->url(2), "not an address",
        m_photos->url(4), 5 }));
    auto wall = openWall("甲一");
    const auto& items = wall->items();
    ASSERT_EQ(items.size(), 6u);

    // The last first, then the first, then the middle one.
    for (int n : { 4, 0, 2 }) {
        SCOPED_TRACE(n);
        const auto& item = items[static_cast<std::size_t>(n)];
        ASSERT_TRUE(waitFor([&] { return m_photos->arrivedAt(n) == 1; }));
        m_photos->release(n);
        ASSERT_TRUE(waitFor([&] { return item->frame().size == photoPicture(n).size(); }));
        finishFades();
        EXPECT_TRUE(samePixels(item->picture(), photoPicture(n)));
        // The ones still on their way show their placeholders.
        for (int other : { 0, 2, 4 }) {
            const bool waiting = (n == 4 && other != 4) || (n == 0 && other == 2);
            if (waiting) {
                EXPECT_TRUE(isPlaceholder(*items[static_cast<std::size_t>(other)])) << other;
            }
        }
    }

    // Downloads that end without a picture leave their placeholders, and disturb no other view.
    for (int failed : { 1, 3, 5 }) {
        SCOPED_TRACE(failed);
        const auto& item = items[static_cast<std::size_t>(failed)];
        EXPECT_TRUE(isPlaceholder(*item));
        EXPECT_EQ(item->alpha(), 1.0);
        EXPECT_FALSE(item->isAnimating());
    }
    for (int arrived : { 0, 2, 4 })
        EXPECT_TRUE(samePixels(items[static_cast<std::size_t>(arrived)]->picture(), photoPicture(arrived)));
}

TEST_F(PhotoWallTest, APhotoKeepsItsProportionsFillingItsViewAndCutAtItsEdges)
{
    // Red grows to the right and green downwards, so where a point of the photo lands shows
    // how it was scaled.
    constexpr int kWidth = 200;
    constexpr int kHeight = 100;
    PixelBuffer gradient(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            gradient.set(x, y, { static_cast<std::uint8_t>(255 * x / (kWidth - 1)),
                static_cast<std::uint8_t>(255 * y / (kHeight - 1)), 90, 255 });
    const Picture photo = Picture::fromPixels(gradient);

    startShop(kStars);
    m_photos = std::make_unique<PhotoServer>(std::map<int, Picture> { { 0, photo } });
    answerPhotoList(Json::array({ m_photos->url(0) }));
    auto wall = openWall("甲一");
    ASSERT_EQ(wall->items().size(), 1u);
    const auto item = wall->items()[0];
    ASSERT_TRUE(waitFor([&] { return item->frame().size == photo.size(); }));
    finishFades();
    ASSERT_TRUE(samePixels(item->picture(), photo));
    EXPECT_TRUE(item->clipsToBounds());

    // Alone in its row, the view takes the row's whole width and its own height: another shape
    // than the photo's, so a stretched photo would show.
    window->layoutIfNeeded();
    const Rect area = item->convertRectToView(item->bounds(), nullptr);
    ASSERT_GT(std::fabs(area.width() / area.height() - 2.0), 0.5) << "the view has the photo's shape";

    // Filled: one scale for both axes, the larger one, and the photo centred on the view.
    constexpr double kScale = 2;
    const double fill = std::max(area.width() / kWidth, area.height() / kHeight);
    const PixelBuffer pixels = Renderer::renderWindow(*window, kScale).pixels();
    for (const double fx : { 0.1, 0.5, 0.9 }) {
        for (const double fy : { 0.15, 0.5, 0.85 }) {
            SCOPED_TRACE(testing::Message() << fx << ", " << fy);
            const Point onScreen { area.minX() + fx * area.width(), area.minY() + fy * area.height() };
            const double photoX = kWidth / 2.0 + (onScreen.x - area.midX()) / fill;
            const double photoY = kHeight / 2.0 + (onScreen.y - area.midY()) / fill;
            const Rgba8 drawn = pixels.at(static_cast<int>(onScreen.x * kScale), static_cast<int>(onScreen.y * kScale));
            EXPECT_NEAR(drawn.r, 255 * photoX / (kWidth - 1), 6);
            EXPECT_NEAR(drawn.g, 255 * photoY / (kHeight - 1), 6);
        }
    }
    // Cut at the view's edges: just below it, nothing of the photo.
    const Rgba8 below = pixels.at(static_cast<int>(area.midX() * kScale), static_cast<int>((area.maxY() + 2) * kScale));
    EXPECT_NE(below.b, 90);
}

TEST_F(PhotoWallTest, ATapHandsThePhotoToTheTryOnScreenAndPopsStraightBackWithoutAnimation)
{
    startShop(kStars);
    auto wall = openWall("甲一");
    const auto& items = wall->items();
    ASSERT_TRUE(waitFor([&] { return items[1]->frame().size == photos[1].picture.size(); }));
    finishFades();
    ASSERT_TRUE(waitFor([&] { return ImageDownloader::shared().pendingDownloadCount() == 0; }));
    finishFades();

    window->tap(centreInWindow(*items[1]));
    ASSERT_EQ(tryOn->received.size(), 1u);
    EXPECT_TRUE(samePixels(tryOn->received.front(), photos[1].picture));
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>> { home, tryOn }));
    // Not animated: the wall is gone at once, the star list with it.
    EXPECT_EQ(wall->view()->superview(), nullptr);
    EXPECT_EQ(tryOn->view()->superview(), navigation->view());
}

TEST_F(PhotoWallTest, APhotoTappedBeforeItArrivesHandsOverThePlaceholder)
{
    startShop(kStars);
    m_photos = std::make_unique<PhotoServer>(std::map<int, Picture> { { 0, photoPicture(0) } });
    m_photos->hold({ 0 });
    answerPhotoList(Json::array({ m_photos->url(0) }));
    auto wall = openWall("甲一");
    ASSERT_EQ(wall->items().size(), 1u);

    window->tap(centreInWindow(*wall->items()[0]));
    ASSERT_EQ(tryOn->received.size(), 1u);
    EXPECT_TRUE(samePixels(tryOn->received.front(), Picture::named("icon~iphone.png")));
    EXPECT_EQ(navigation->topViewController(), tryOn);

    // The wall has left the stack; its download still lands in its own view, and then lets go.
    std::weak_ptr<WaterFlowViewController> weak = wall;
    auto item = wall->items()[0];
    wall.reset();
    m_photos->release(0);
    ASSERT_TRUE(waitFor([&] { return item->frame().size == photoPicture(0).size(); }));
    finishFades();
    EXPECT_TRUE(samePixels(item->picture(), photoPicture(0)));
    EXPECT_TRUE(weak.expired());
}

TEST_F(PhotoWallTest, ATapOffEveryPhotoDoesNothing)
{
    startShop(kStars);
    auto wall = openWall("甲一");
    ASSERT_EQ(wall->items().size(), 7u);
    auto table = wall->tableView();
    table->layoutIfNeeded();
    const double below = table->convertPointToView({ 0, table->contentSize().height }, nullptr).y + 20;
    ASSERT_LT(below, 1024);

    window->tap({ 384, below });
    EXPECT_TRUE(tryOn->received.empty());
    EXPECT_EQ(navigation->topViewController(), wall);
    EXPECT_EQ(navigation->viewControllers().size(), 4u);
}

TEST_F(PhotoWallTest, RepliesWithoutAListLeaveAnEmptyWallAndNoMessage)
{
    struct Case {
        int status;
        const char* body;
    };
    startShop(kStars);
    for (const Case& test : { Case { 500, "{}" }, Case { 200, R"({"image_list": "stars/a1.png"})" },
             Case { 200, R"({"other": []})" }, Case { 200, R"({"image_list": []})" }, Case { 200, "[1]" } }) {
        SCOPED_TRACE(test.body);
        m_server.overrideReply("/get_star_images.php", test.status, test.body);
        auto wall = openWall("甲一");
        EXPECT_TRUE(wall->items().empty());
        EXPECT_TRUE(wall->rows().empty());
        EXPECT_TRUE(toastsIn(*wall->view()).empty());
        EXPECT_TRUE(toastsIn(*window).empty());
        navigation->popToViewController(tryOn, false);
    }
}

TEST_F(PhotoWallTest, AReloadStartsOverWithNewPlaceholders)
{
    startShop(kStars);
    auto wall = openWall("甲一");
    const auto before = wall->items();
    ASSERT_EQ(before.size(), 7u);
    ASSERT_TRUE(waitFor([&] { return ImageDownloader::shared().pendingDownloadCount() == 0; }));
    finishFades();

    m_server.clearRequests();
    wall->animateReload();
    EXPECT_TRUE(wall->items().empty());
    EXPECT_EQ(ProgressOverlay::allOverlays(*wall->view()).size(), 1u);
    ASSERT_TRUE(waitFor([&] { return ProgressOverlay::allOverlays(*wall->view()).empty(); }));
    EXPECT_EQ(m_server.requests().front(), "/get_star_images.php?fetch=images&name=%E7%94%B2%E4%B8%80");
    ASSERT_EQ(wall->items().size(), 7u);
    EXPECT_NE(wall->items()[0], before[0]);
    // The photos are in memory now, so they come back at once, still through the fade.
    ASSERT_TRUE(waitFor([&] { return wall->items()[6]->frame().size == photos[6].picture.size(); }));
    finishFades();
    EXPECT_TRUE(samePixels(wall->items()[6]->picture(), photos[6].picture));
}

TEST_F(PhotoWallTest, RowsAreAskedForRandomHeightsFrom55To179AndAtMostFiveViews)
{
    auto wall = WaterFlowViewController::create();
    EXPECT_EQ(wall->maximumViewsPerRowInPhotoGrid(*wall), 5);
    std::set<double> heights;
    for (int i = 0; i < 2000; ++i) {
        const double height = wall->photoGridHeightForRow(*wall, PhotoGridRow { 0, 0, 1 });
        EXPECT_GE(height, 55);
        EXPECT_LE(height, 179);
        EXPECT_EQ(height, static_cast<int>(height));
        heights.insert(height);
    }
    // The same row changes height from one ask to the next, over the whole range.
    EXPECT_GT(heights.size(), 100u);
    EXPECT_EQ(*heights.begin(), 55);
    EXPECT_EQ(*heights.rbegin(), 179);
}

} // namespace
