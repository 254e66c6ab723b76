/*
 * Drives one catalogue grid of glass frames through its test fixture: a strip of grids is built,
 * drawn and fed pages from a loopback server, while dragged fingers, taps and clock advances play
 * the user. pageReply builds the server's page answer as six parallel lists beside a success
 * field, and overrideReply puts such a body in place for later requests. firstGridLoaded must run
 * before the helpers that act on a grid. tapItem draws both before and after scrolling, so cell
 * frames match what the tap hits. Tests read outcomes from the grid's lists and page index, the
 * recorded page requests, the toasts and the screen's recorded calls.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/GlassListCell.h"
#include "platform/packages/ImageDownloader.h"
#include "platform/packages/RefreshFooter.h"
#include "platform/packages/RefreshHeader.h"
#include "platform/ui/ImageView.h"
#include "services/KQUtil.h"
#include "tests/catalogue/GlassGridFixture.h"
#include "tests/support/DragFinger.h"

namespace {

// Equal only when both sizes match and the RGBA buffers match byte for byte, so a same-sized
// picture with one differing pixel fails.
bool samePixels(const Picture& a, const Picture& b)
{
    return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() && a.pixels().rgba == b.pixels().rgba;
}

// A page reply with the given lists' entries, item by item.
struct Item {
    Json picture;
    Json price;
    Json bn;
    Json goodsId;
    Json marketplace;
    Json shop;
};

// Keeps the six lists aligned: item i lands at index i of every list, so an empty vector yields
// six empty arrays beside success 1.
Json pageReply(const std::vector<Item>& items)
{
    Json reply = {{"success", 1}};
    // The lists are made before any item is pushed, so a reply with no items still carries every
    // key; tests needing a malformed reply erase or extend one afterwards.
    for (const char* key : {"url_list", "price_list", "bn_list", "goodsid_list", "taobao_url", "web_url"})
        reply[key] = Json::array();
    for (const auto& item : items) {
        reply["url_list"].push_back(item.picture);
        reply["price_list"].push_back(item.price);
        reply["bn_list"].push_back(item.bn);
        reply["goodsid_list"].push_back(item.goodsId);
        reply["taobao_url"].push_back(item.marketplace);
        reply["web_url"].push_back(item.shop);
    }
    return reply;
}

class GlassGridTest : public GlassGridFixture {
protected:
    // The strip on screen with its first grid's first page in.
    std::shared_ptr<GlassTableViewController> firstGridLoaded()
    {
        m_strip = makeStrip(sampleTitles());
        auto grid = gridOf(*m_strip, 0);
        if (!grid)
            return nullptr;
        // Drawing is what lets the pending first load start; a null return tells the caller that
        // no first page of 12 items came.
        draw();
        if (!waitFor([&] { return itemCount(*grid) == 12; }))
            return nullptr;
        advance(1); // the header back to idle, the content at rest
        return grid;
    }

    [[nodiscard]] Rect windowRect(GlassTableViewController& grid) const
    {
        auto view = grid.view();
        // Converted to window coordinates and clipped to the window, so drag points taken near its
        // edges fall on screen even if the grid reaches past it.
        return view->convertRectToView(view->bounds(), nullptr).intersection(m_window->bounds());
    }

    // A finger dragged from `from` to `to` in small steps, resting, then lifted.
    void drag(Point from, Point to)
    {
        // Ten steps through the drag helper, then the clock advances by 0.2 before the finger
        // lifts.
        dragFinger(*m_window, from, to, 10, 0.02);
        advance(0.2);
        // After the rest, one more Moved at the end point and then Ended, so the lift comes from a
        // finger held still at `to`.
        m_window->sendTouch(to, TouchPhase::Moved);
        m_window->sendTouch(to, TouchPhase::Ended);
    }

    // Taps the middle of item `index`, laying out and drawing first.
    void tapItem(GlassTableViewController& grid, int index)
    {
        draw();
        auto collection = grid.collectionView();
        const Rect item = collection->frameForItem({0, index});
        // Scrolled without animation so the offset is final before the second draw lays cells out
        // there; the tap point is the item's centre in window coordinates.
        collection->scrollRectToVisible(item, false);
        draw();
        m_window->tap(collection->convertPointToView(item.center(), nullptr));
    }

    // Sends one request for the grid's next page and waits for its outcome: the page index moves
    // on, or a toast appears.
    void requestAndWait(GlassTableViewController& grid)
    {
        // Both snapshots come before the request, since a change in either counts as the outcome;
        // a request that neither advances the page nor toasts fails the assertion.
        const auto page = grid.pageIndex();
        const auto toasts = m_screen->toasts().size();
        grid.initRequest();
        ASSERT_TRUE(waitFor([&] { return grid.pageIndex() != page || m_screen->toasts().size() != toasts; }));
    }

    std::shared_ptr<MyHostViewController> m_strip;
};

TEST_F(GlassGridTest, FirstPageWhenFirstDrawnNextPageOnPullUpFirstPageAgainOnPullDown)
{
    m_strip = makeStrip(sampleTitles());
    auto grid = gridOf(*m_strip, 0);
    ASSERT_TRUE(grid);
    // Not drawn yet: the first load waits.
    EXPECT_TRUE(grid->header()->isBeginPending());
    EXPECT_EQ(itemCount(*grid), 0);

    draw();
    ASSERT_TRUE(waitFor([&] { return itemCount(*grid) == 12; }));
    // Exactly one request, for page 0 of the first title, after which the index points at the next
    // page to ask for.
    EXPECT_EQ(pageRequests(), (std::vector<PageRequest> {{"全框", 0}}));
    EXPECT_EQ(grid->pageIndex(), 1);
    advance(1);

    // Pull up past the end of the grid.
    const Rect area = windowRect(*grid);
    auto collection = grid->collectionView();
    // Starting at the largest offset makes the upward 200-point drag from 20 points above the
    // grid's bottom a pull past the end.
    collection->setContentOffset(collection->maximumContentOffset());
    drag({384, area.maxY() - 20}, {384, area.maxY() - 220});
    ASSERT_TRUE(waitFor([&] { return itemCount(*grid) == 24; }));
    // Requests carry the page index at the time of asking, so pulling up after the first 12 items
    // asks for start 1.
    EXPECT_EQ(pageRequests().back(), (PageRequest {"全框", 1}));
    EXPECT_EQ(grid->pageIndex(), 2);
    advance(1);

    // Pull down at the top: the old items leave at once, then only the first page comes back.
    collection->setContentOffset(collection->minimumContentOffset());
    drag({384, area.minY() + 10}, {384, area.minY() + 210});
    // Checked with no wait after the drag: the pull-down empties the grid and rewinds the index to
    // 0 before any reply lands.
    EXPECT_EQ(itemCount(*grid), 0);
    EXPECT_EQ(grid->pageIndex(), 0);
    ASSERT_TRUE(waitFor([&] { return itemCount(*grid) == 12; }));
    EXPECT_EQ(pageRequests().back(), (PageRequest {"全框", 0}));
    // Three requests in all: page 0 on first draw, page 1 on the pull-up, page 0 again on the
    // pull-down.
    EXPECT_EQ(pageRequests().size(), 3U);
    EXPECT_EQ(grid->pageIndex(), 1);
    for (const Json* list : {&grid->ImgNameArr(), &grid->priceArr(), &grid->xingHaoArr(), &grid->goodIdArr(),
             &grid->dtailUrlArr(), &grid->webUrlArr()})
        EXPECT_EQ(list->size(), 12U);
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(grid->ImgNameArr()[i], frame("全框", i).picture);
}

TEST_F(GlassGridTest, OnlyASuccessThatReadsOneWithSixEqualListsAppends)
{
    auto grid = firstGridLoaded();
    ASSERT_TRUE(grid);
    const std::string webfail = KQUtil::getLocalized("webfail");

    // Item a carries numbers where item b carries text, and b's links are empty, so the lists hold
    // mixed JSON types.
    Json twoItems = pageReply({{"glass/a.png", 99, "A1", 7, "http://m/7", "http://s/7"},
        {"glass/b.png", "120.00", "B2", "8", "", ""}});
    // Replaces only the success field, so each of these cases differs from the two-item reply in
    // that one value.
    auto with = [&](Json success) {
        Json reply = twoItems;
        reply["success"] = std::move(success);
        return reply.dump();
    };
    Json unequal = twoItems;
    unequal["bn_list"].push_back("C3");
    Json missingList = twoItems;
    missingList.erase("web_url");
    Json noSuccess = twoItems;
    noSuccess.erase("success");
    Json textList = twoItems;
    textList["price_list"] = "99";

    struct Case {
        const char* name;
        std::string body;
        int appended; // -1: the reply fails
    };
    // Traced: the three accepted successes take the grid from 12 items to 14, 16 and 18 and the
    // page from 1 to 4; the empty-lists case adds nothing yet still moves the page to 5.
    const std::vector<Case> cases {
        {"number 1", with(1), 2},
        {"text 1", with("1"), 2},
        {"true", with(true), 2},
        {"empty lists", pageReply({}).dump(), 0},
        {"text true", with("true"), -1},
        {"number 0", with(0), -1},
        {"no success field", noSuccess.dump(), -1},
        {"no reply", "true", -1},
        {"a list, not a dictionary", Json::array({twoItems}).dump(), -1},
        {"lists of unequal length", unequal.dump(), -1},
        {"a list missing", missingList.dump(), -1},
        {"a list that is none", textList.dump(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.overrideReply("/download_glass.php", 200, c.body);
        const int before = itemCount(*grid);
        const auto page = grid->pageIndex();
        const auto toasts = m_screen->toasts();
        requestAndWait(*grid);
        // Each case asks for the index it found, so a failed case does not shift the next one's
        // start.
        EXPECT_EQ(pageRequests().back().start, page);
        if (c.appended >= 0) {
            EXPECT_EQ(itemCount(*grid), before + c.appended);
            EXPECT_EQ(grid->pageIndex(), page + 1);
            EXPECT_EQ(m_screen->toasts(), toasts);
        } else {
            EXPECT_EQ(itemCount(*grid), before);
            EXPECT_EQ(grid->pageIndex(), page);
            ASSERT_EQ(m_screen->toasts().size(), toasts.size() + 1);
            // A refused reply adds exactly one toast, the localized webfail text.
            EXPECT_EQ(m_screen->toasts().back(), webfail);
        }
        // After every case, accepted or not, the six lists keep one length, so an index valid in
        // one is valid in all.
        for (const Json* list : {&grid->priceArr(), &grid->xingHaoArr(), &grid->goodIdArr(), &grid->dtailUrlArr(),
                 &grid->webUrlArr()})
            EXPECT_EQ(list->size(), grid->ImgNameArr().size());
    }
    // Entries stay as the server sent them: numbers remain numbers.
    EXPECT_EQ(grid->priceArr()[12], 99);
    // Indices 12 and 13 are the first accepted case's two items, appended right after the first
    // page's 12.
    EXPECT_EQ(grid->goodIdArr()[12], 7);
    EXPECT_EQ(grid->priceArr()[13], "120.00");
}

TEST_F(GlassGridTest, AFailedRequestToastsNetworkTroubleAndChangesNothing)
{
    auto grid = firstGridLoaded();
    ASSERT_TRUE(grid);
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases {
        {"server error status", [&] { m_server.overrideReply("/download_glass.php", 500, "{}"); }},
        {"refused body", [&] { m_server.overrideReply("/download_glass.php", 200, "faulse"); }},
        {"no server", [&] { m_server.stop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each arrange step lasts into the later cases; stopping the server comes last, so the
        // earlier cases still reach it.
        c.arrange();
        const auto toasts = m_screen->toasts().size();
        requestAndWait(*grid);
        ASSERT_EQ(m_screen->toasts().size(), toasts + 1);
        // A 500, an unparseable body and a missing server all give this same fixed toast and leave
        // 12 items and page 1.
        EXPECT_EQ(m_screen->toasts().back(), "网络异常");
        EXPECT_EQ(itemCount(*grid), 12);
        EXPECT_EQ(grid->pageIndex(), 1);
    }
}

TEST_F(GlassGridTest, ATapHandsOverTheBannerValuesThenThePictureOfTheSameItem)
{
    auto grid = firstGridLoaded();
    ASSERT_TRUE(grid);
    tapItem(*grid, 4);
    const ShopFrame& tapped = frame("全框", 4);
    // One tap yields exactly two calls in a fixed order: the banner values first, then the picture
    // for try-on.
    ASSERT_EQ(m_screen->calls.size(), 2U);
    EXPECT_EQ(m_screen->calls[0].operation, "showDetail");
    EXPECT_EQ(m_screen->calls[0].price, tapped.price);
    EXPECT_EQ(m_screen->calls[0].xing, tapped.bn);
    EXPECT_EQ(m_screen->calls[0].goodId, tapped.goodsId);
    // The url argument joins the two links, each passed through withBase, with one comma between
    // them.
    EXPECT_EQ(m_screen->calls[0].url, withBase(tapped.marketplaceLink) + "," + withBase(tapped.shopLink));
    EXPECT_EQ(m_screen->calls[1].operation, "startPeiDai");
    EXPECT_EQ(m_screen->calls[1].picture, tapped.picture);

    // After a refresh the items are the new first page's; an empty link leaves the comma at an end.
    m_server.overrideReply("/download_glass.php", 200,
        pageReply({{"glass/x.png", "10.00", "X", "1", "", "http://s/1"}, {"glass/y.png", "20.00", "Y", "2", "http://m/2", ""}})
            .dump());
    // A header refresh replaces the items rather than appending, so the grid ends at 2 items, not
    // 14.
    grid->header()->beginRefreshing();
    ASSERT_TRUE(waitFor([&] { return itemCount(*grid) == 2; }));
    advance(1);
    m_screen->calls.clear();
    tapItem(*grid, 1);
    // Each tap adds its own pair of calls, so calls 0 and 1 belong to item 1 and calls 2 and 3 to
    // item 0.
    tapItem(*grid, 0);
    ASSERT_EQ(m_screen->calls.size(), 4U);
    EXPECT_EQ(m_screen->calls[0].xing, "Y");
    EXPECT_EQ(m_screen->calls[0].url, "http://m/2,");
    EXPECT_EQ(m_screen->calls[1].picture, "glass/y.png");
    EXPECT_EQ(m_screen->calls[2].goodId, "1");
    EXPECT_EQ(m_screen->calls[2].url, ",http://s/1");
    EXPECT_EQ(m_screen->calls[3].picture, "glass/x.png");
}

TEST_F(GlassGridTest, BetweenARefreshAndItsAnswerTheGridShowsNothingToTap)
{
    auto grid = firstGridLoaded();
    ASSERT_TRUE(grid);
    draw();
    ASSERT_FALSE(grid->collectionView()->visibleCells().empty());
    // Taken while the first page shows, so the later taps land where item 0 stood.
    const Point firstItem
        = grid->collectionView()->convertPointToView(grid->collectionView()->frameForItem({0, 0}).center(), nullptr);

    // A 500 makes the refresh fail, keeping the grid empty both before and after its answer.
    m_server.overrideReply("/download_glass.php", 500, "{}");
    grid->header()->beginRefreshing();
    // Checked with no wait, so the items are gone before any reply.
    EXPECT_EQ(itemCount(*grid), 0);
    draw();
    EXPECT_TRUE(grid->collectionView()->visibleCells().empty());
    m_window->tap(firstItem);
    EXPECT_TRUE(m_screen->calls.empty());

    // The refresh fails: still nothing, and the next pull asks for the first page again.
    ASSERT_TRUE(waitFor([&] { return !m_screen->toasts().empty(); }));
    EXPECT_EQ(m_screen->toasts().back(), "网络异常");
    draw();
    m_window->tap(firstItem);
    EXPECT_TRUE(m_screen->calls.empty());
    advance(1);

    m_server.clearOverrides();
    // The failed refresh left the index at 0, so a footer load now asks for the first page and
    // fills 12 items again.
    grid->footer()->beginRefreshing();
    ASSERT_TRUE(waitFor([&] { return itemCount(*grid) == 12; }));
    EXPECT_EQ(pageRequests().back(), (PageRequest {"全框", 0}));
}

TEST_F(GlassGridTest, CellsShowTheIconUntilTheirThumbnailsArrive)
{
    m_strip = makeStrip(sampleTitles());
    auto grid = gridOf(*m_strip, 0);
    ASSERT_TRUE(grid);
    draw();
    ASSERT_TRUE(waitFor([&] { return itemCount(*grid) == 12; }));
    // The frame drawn while the cells still show the icon, kept for the pixel comparisons below.
    const Picture before = draw();

    auto collection = grid->collectionView();
    auto cell = std::dynamic_pointer_cast<GlassListCell>(collection->cellForItem({0, 0}));
    ASSERT_TRUE(cell);
    // Found by tag, then checked to be the same view the cell's accessor returns.
    auto picture = std::dynamic_pointer_cast<ImageView>(cell->viewWithTag(GlassListCell::kPictureTag));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture, cell->glassIMgView());
    EXPECT_EQ(picture->contentMode(), ContentMode::ScaleAspectFit);
    const auto icon = Picture::named("icon");
    ASSERT_TRUE(icon);
    ASSERT_TRUE(picture->picture());
    EXPECT_TRUE(samePixels(*picture->picture(), *icon));

    // The picture fills the cell but for the layout's 4-point margin, and is drawn inside it: the
    // strip between two cells of a row stays the grid's white while the icons show.
    EXPECT_EQ(picture->convertRectToView(picture->bounds(), cell.get()), Rect::make(4, 4, 242, 155));
    {
        const auto pixels = before.pixels();
        const Rect first = cell->convertRectToView(cell->bounds(), nullptr);
        const Rect second = collection->cellForItem({0, 1})->convertRectToView(
            collection->cellForItem({0, 1})->bounds(), nullptr);
        const Rect shown = picture->convertRectToView(picture->bounds(), nullptr);
        // A near-white centre, every channel above 240, would mean no icon was drawn.
        const Rgba8 middle = pixels.at(static_cast<int>(shown.midX()), static_cast<int>(shown.midY()));
        EXPECT_FALSE(middle.r > 240 && middle.g > 240 && middle.b > 240) << "no icon drawn";
        // Rows under the tab bar show the bar.
        const auto pages = m_strip->pagesScrollView();
        // Rows above the page scroll view's top lie under the tab bar, so the scan starts at
        // whichever of the two tops is lower.
        const double pagesTop = pages->convertRectToView(pages->bounds(), nullptr).minY();
        int strayPixels = 0;
        // Covers the picture's height between the two cells, one pixel in from each, up to row
        // 1024; a pixel with any channel under 235 counts as stray.
        for (int y = static_cast<int>(std::max(shown.minY(), pagesTop)); y < static_cast<int>(shown.maxY()) && y < 1024;
             ++y)
            for (int x = static_cast<int>(first.maxX()) + 1; x < static_cast<int>(second.minX()) - 1; ++x) {
                const Rgba8 pixel = pixels.at(x, y);
                strayPixels += pixel.r < 235 || pixel.g < 235 || pixel.b < 235;
            }
        EXPECT_EQ(strayPixels, 0);
    }

    // The cell: the grid's own thin border, three items of 250 x 163 to a row.
    EXPECT_DOUBLE_EQ(cell->borderWidth(), 0.5);
    EXPECT_EQ(cell->borderColor(), Color::rgb255(213, 213, 213));
    // 250 × 163 less the 4-point margin on each side gives the picture's 242 × 155.
    EXPECT_EQ(cell->frame().size, (Size {250, 163}));
    // Items 0 and 2 share a row and item 3 starts a lower one, so three fit a row.
    EXPECT_EQ(collection->frameForItem({0, 0}).origin.y, collection->frameForItem({0, 2}).origin.y);
    EXPECT_GT(collection->frameForItem({0, 3}).origin.y, collection->frameForItem({0, 2}).origin.y);

    // The expected thumbnail is read from the sample folder's public folder by the same relative
    // path the reply lists.
    const auto thumbnail = Picture::fromFile(
        (std::filesystem::path(kSampleFolder) / ShopData::kPublicFolder / frame("全框", 0).picture).string());
    ASSERT_TRUE(thumbnail);
    ASSERT_TRUE(waitFor([&] { return picture->picture() && samePixels(*picture->picture(), *thumbnail); }));
    // A relative path resolves against the server base with one slash between.
    EXPECT_EQ(GlassTableViewController::thumbnailAddress(frame("全框", 0).picture),
        m_server.baseURL() + "/" + frame("全框", 0).picture);

    // Drawn: the first cell's pixels changed with its picture.
    const Picture after = draw();
    const Rect cellArea = cell->convertRectToView(cell->bounds(), nullptr);
    const auto beforePixels = before.pixels();
    const auto afterPixels = after.pixels();
    int changed = 0;
    // Samples every second pixel, 5 points in from each cell edge to skip the border, and needs
    // more than 100 differences to count as a change.
    for (int y = static_cast<int>(cellArea.minY()) + 5; y < static_cast<int>(cellArea.maxY()) - 5 && y < 1024; y += 2)
        for (int x = static_cast<int>(cellArea.minX()) + 5; x < static_cast<int>(cellArea.maxX()) - 5; x += 2)
            changed += beforePixels.at(x, y) != afterPixels.at(x, y);
    EXPECT_GT(changed, 100);
}

TEST_F(GlassGridTest, APathThatGivesNoPictureLeavesTheIcon)
{
    // Three items: a path the server has a file for, a path it has none for, and an address that
    // cannot be parsed.
    m_server.overrideReply("/download_glass.php", 200,
        pageReply({{"glass/quankuang_01.png", "1.00", "A", "1", "", ""}, {"glass/no such picture.png", "2.00", "B", "2", "", ""},
                      {"http://[broken", "3.00", "C", "3", "", ""}})
            .dump());
    m_strip = makeStrip(sampleTitles());
    auto grid = gridOf(*m_strip, 0);
    ASSERT_TRUE(grid);
    draw();
    ASSERT_TRUE(waitFor([&] { return itemCount(*grid) == 3; }));
    draw();
    // Waiting for every download to end and then running pending main-loop work lets any
    // completion set its picture before the checks.
    ASSERT_TRUE(waitFor([] { return ImageDownloader::shared().pendingDownloadCount() == 0; }));
    RunLoop::main().runPending();
    const auto icon = Picture::named("icon");
    auto pictureOf = [&](int item) {
        auto cell = grid->collectionView()->cellForItem({0, item});
        // A missing cell or picture view gives nullopt, which the assertions below report instead
        // of dereferencing.
        auto view = cell ? std::dynamic_pointer_cast<ImageView>(cell->viewWithTag(1)) : nullptr;
        return view ? view->picture() : std::nullopt;
    };
    ASSERT_TRUE(pictureOf(0));
    EXPECT_FALSE(samePixels(*pictureOf(0), *icon));
    // Both failed items keep the icon, whether the fetch found no file or had no valid address.
    for (int item : {1, 2}) {
        ASSERT_TRUE(pictureOf(item)) << item;
        EXPECT_TRUE(samePixels(*pictureOf(item), *icon)) << item;
    }
}

} // namespace
