/*
 * Tests the star list screen by pushing a StarsTableViewController onto the fixture's [home,
 * try-on] stack, with the shop server answering its name-list request. Each test drives the main
 * run loop through waitFor until the request has been logged and the window's progress overlay is
 * gone, then checks the result: the parsed heads and names, the table's sections, headers and side
 * index, rendered pixels, a toast on failure, or the photo wall a tapped row opens. The shared
 * state is the fixture's m_server, whose request log is cleared and whose replies are overridden
 * per case, along with the window, the navigation stack and the manual clock that advance() moves
 * to finish animated pushes and pops.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StarScreensFixture.h"
#include "catalogue/BackButtonBuilder.h"
#include "catalogue/StarsTableViewController.h"
#include "catalogue/WaterFlowViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableIndexView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

using Sections = std::vector<std::vector<std::string>>;

// Groups as the server's data lists them: deliberately unsorted, one index twice, one empty.
const Json kStars = Json::parse(R"([
  {"index": "C", "names": [{"name": "丙一", "photos": ["stars/c1.png"]}, {"name": "丙 二&", "photos": []}]},
  {"index": "A", "names": [{"name": "甲一", "photos": []}]},
  {"index": "E", "names": []},
  {"index": "A", "names": [{"name": "甲二", "photos": []}]}
])");

// Adds two helpers to the shop fixture: opening a list and finding a row's point in window
// coordinates for taps.
class StarListTest : public StarScreensTest {
protected:
    // Pushes a new star list the way the try-on screen does (without animation) and waits for
    // the name list's answer.
    std::shared_ptr<StarsTableViewController> openList()
    {
        auto list = StarsTableViewController::create();
        navigation->pushViewController(list, false);
        // Both conditions are needed, because an empty overlay list alone could pass before the
        // request has started. EXPECT rather than ASSERT lets the list be returned even on
        // timeout.
        EXPECT_TRUE(waitFor([&] { return !m_server.requests().empty() && windowOverlays().empty(); }));
        return list;
    }

    // The window point at the middle of a row.
    static Point rowCentre(StarsTableViewController& list, IndexPath path)
    {
        auto table = list.tableView();
        // Lays out the table first, so rectForRow reflects the real rows rather than a
        // not-yet-laid-out table.
        table->layoutIfNeeded();
        const Rect rect = table->rectForRow(path);
        // Passing nullptr converts to window coordinates, which window->tap expects.
        return table->convertPointToView(rect.center(), nullptr);
    }
};

TEST_F(StarListTest, SectionsAndSideIndexFollowTheServersOrderAndAnEmptyEntryHasNoRows)
{
    startShop(kStars);
    auto list = StarsTableViewController::create();
    navigation->pushViewController(list, false);
    // The overlay covers the key window while the request runs.
    EXPECT_EQ(windowOverlays().size(), 1u);
    ASSERT_TRUE(waitFor([&] { return windowOverlays().empty(); }));

    // Exactly one request, the name-list fetch, is made for the whole screen.
    EXPECT_EQ(m_server.requests(), (std::vector<std::string> { "/get_star_image_android.php?fetch=name_list" }));
    // Heads keep the server's order, the duplicate "A" and the empty "E" included, with no sorting
    // or merging.
    EXPECT_EQ(list->headArr(), (std::vector<std::string> { "C", "A", "E", "A" }));
    EXPECT_EQ(list->nameArr(), (Sections { { "丙一", "丙 二&" }, { "甲一" }, {}, { "甲二" } }));

    auto table = list->tableView();
    EXPECT_EQ(table->numberOfSections(), 4);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->numberOfRowsInSection(2), 0);
    table->layoutIfNeeded();
    ASSERT_TRUE(table->sectionIndexView());
    // The side index repeats heads one for one, duplicate included.
    EXPECT_EQ(table->sectionIndexView()->titles(), (std::vector<std::string> { "C", "A", "E", "A" }));
    EXPECT_TRUE(toastsIn(*list->view()).empty());

    // The empty section shows its header and no rows: the next header follows 20 points below.
    EXPECT_EQ(table->rectForHeaderInSection(2).height(), 20);
    // A zero-row section adds no row height, so header 3 starts exactly where header 2 ends.
    EXPECT_EQ(table->rectForHeaderInSection(3).minY(), table->rectForHeaderInSection(2).maxY());

    // Cells of the built-in two-label style, showing the name alone.
    auto cell = table->cellForRow(IndexPath { 0, 1 });
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "cellID");
    EXPECT_EQ(cell->style(), TableViewCellStyle::Value1);
    EXPECT_EQ(cell->textLabel()->text(), "丙 二&");
    EXPECT_EQ(cell->detailTextLabel()->text(), "");
}

TEST_F(StarListTest, HeadersAreLightGreyBandsWithTheIndexTextDrawnBelowTheBar)
{
    startShop(kStars);
    auto list = openList();
    auto table = list->tableView();
    table->layoutIfNeeded();

    auto header = table->headerViewForSection(0);
    ASSERT_TRUE(header);
    // The width is the full window width of 768, and the height matches the 20-point header.
    EXPECT_EQ(header->bounds().size, (Size { 768, 20 }));
    EXPECT_EQ(header->backgroundColor(), Color::rgb255(244, 244, 244, 0.8));
    ASSERT_EQ(header->subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<Label>(header->subviews().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->frame(), Rect::make(15, 0, 50, 20));
    EXPECT_EQ(label->text(), "C");
    EXPECT_EQ(label->backgroundColor(), Color::clear());

    // Drawn: the first header lies just below the bar, grey over the white table, with dark text
    // near its left end.
    const Rect inWindow = header->convertRectToView(header->bounds(), nullptr);
    // The first header's top in window points sits where the bar ends.
    EXPECT_EQ(inWindow.minY(), 64);
    const Picture picture = Renderer::renderWindow(*window, 1);
    const PixelBuffer pixels = picture.pixels();
    // The header colour 244 at alpha 0.8 over white blends to about 244*0.8+255*0.2 ≈ 246, hence
    // the tolerance of 2 around 245.
    const Rgba8 band = pixels.at(400, static_cast<int>(inWindow.midY()));
    EXPECT_NEAR(band.r, 245, 2);
    EXPECT_NEAR(band.b, 245, 2);
    bool dark = false;
    // The scan covers the label's frame, x from 15 to 65 and the header's full height, looking for
    // any dark text pixel.
    for (int x = 15; x < 65; ++x)
        for (int y = static_cast<int>(inWindow.minY()); y < static_cast<int>(inWindow.maxY()); ++y)
            dark = dark || pixels.at(x, y).r < 120;
    EXPECT_TRUE(dark) << "the index text is drawn in the header";
}

TEST_F(StarListTest, AFailedRequestToastsAndLeavesNoOverlayAndAnEmptyTable)
{
    startShop(kStars);
    // Only the name-list path fails, with status 500, and the shop data itself stays in place.
    m_server.overrideReply("/get_star_image_android.php", 500, "{}");
    auto list = openList();

    EXPECT_TRUE(windowOverlays().empty());
    const auto toasts = toastsIn(*list->view());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts.front()->text(), "请求失败");
    EXPECT_EQ(toasts.front()->duration(), 3.0);
    EXPECT_TRUE(list->headArr().empty());
    EXPECT_EQ(list->tableView()->numberOfSections(), 0);
    // Nothing retries.
    EXPECT_EQ(m_server.requests().size(), 1u);
}

TEST_F(StarListTest, MalformedRepliesKeepOnlyTheUsableEntriesAndNeverToast)
{
    // Each case pairs a reply body with the heads and names that should survive parsing.
    struct Case {
        const char* body;
        std::vector<std::string> heads;
        Sections names;
    };
    // In the first body, only "A" and "D" are usable. Entries without an index, with a non-string
    // index, without names, with non-array names, or that are not objects are dropped, and "D"
    // keeps only its string name. A root that is not an object, a name_list that is not an array,
    // and a missing or empty list all give empty lists.
    const std::vector<Case> cases = {
        { R"({"name_list": [{"index": "A", "names": ["x"]}, {"names": ["y"]}, {"index": "B"},
             {"index": "C", "names": "z"}, 7, {"index": 4, "names": ["v"]}, {"index": "D", "names": ["w", 3, null]}]})",
            { "A", "D" }, { { "x" }, { "w" } } },
        { R"([{"index": "A", "names": ["x"]}])", {}, {} },
        { R"({"name_list": {"index": "A", "names": ["x"]}})", {}, {} },
        { R"({"other": 1})", {}, {} },
        { R"({"name_list": []})", {}, {} },
        { "true", {}, {} },
    };
    startShop(kStars);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.body);
        m_server.overrideReply("/get_star_image_android.php", 200, test.body);
        // Clearing the log makes openList wait for this case's own request, not the previous
        // one's.
        m_server.clearRequests();
        auto list = openList();
        EXPECT_EQ(list->headArr(), test.heads);
        EXPECT_EQ(list->nameArr(), test.names);
        EXPECT_EQ(list->tableView()->numberOfSections(), static_cast<int>(test.heads.size()));
        list->tableView()->layoutIfNeeded();
        EXPECT_TRUE(toastsIn(*list->view()).empty());
        EXPECT_TRUE(windowOverlays().empty());
        // Popping back to the try-on screen lets each case push a fresh list onto the same stack.
        navigation->popToViewController(tryOn, false);
    }
}

TEST_F(StarListTest, TappingANameOpensThatStarsPhotoWallAnimated)
{
    startShop(kStars);
    auto list = openList();
    // Row {0, 1} is "丙 二&", whose space and ampersand exercise query escaping below.
    window->tap(rowCentre(*list, IndexPath { 0, 1 }));

    auto wall = std::dynamic_pointer_cast<WaterFlowViewController>(navigation->topViewController());
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->manName(), "丙 二&");
    EXPECT_EQ(navigation->viewControllers(),
        (std::vector<std::shared_ptr<ViewController>> { home, tryOn, list, wall }));
    // Animated: the list is still on its way out.
    EXPECT_EQ(list->view()->superview(), navigation->view());
    // Moving the manual clock past the transition finishes the animated push, which removes the
    // list's view.
    advance(NavigationController::kTransitionDuration + 0.1);
    EXPECT_EQ(list->view()->superview(), nullptr);
    // The name goes to the server escaped only as a query value.
    ASSERT_TRUE(waitFor([&] { return m_server.requests().size() == 2; }));
    // The name is sent UTF-8 percent-encoded, with the space as %20 and '&' as %26, so it cannot
    // split the query.
    EXPECT_EQ(m_server.requests().back(), "/get_star_images.php?fetch=images&name=%E4%B8%99%20%E4%BA%8C%26");
}

// The back button the star list and the photo wall share (the product page's own test covers it
// there too): built the same on every screen, with the fixed space following the system version.
TEST_F(StarListTest, BackButtonSitsBehindAFixedSpaceOfTheSystemVersionAndPopsAnimated)
{
    startShop(kStars);
    struct Case {
        const char* version;
        double space;
    };
    // Factories give every iteration a fresh controller, built after the system version for that
    // case is set.
    const std::vector<std::function<std::shared_ptr<ViewController>()>> screens = {
        [] { return StarsTableViewController::create(); },
        [] {
            auto wall = WaterFlowViewController::create();
            wall->setManName("丙一");
            return wall;
        },
    };
    const auto backbt = Picture::named("backbt");
    const auto backbtDown = Picture::named("backbt_down");
    ASSERT_TRUE(backbt && backbtDown);
    // Versions 7.0 and 7.1 put a -15 fixed space before the button, while 6.1 puts none.
    for (const Case& test : { Case { "7.0", -15 }, Case { "7.1", -15 }, Case { "6.1", 0 } }) {
        for (std::size_t s = 0; s < screens.size(); ++s) {
            SCOPED_TRACE(std::string(test.version) + " screen " + std::to_string(s));
            // The version is set before the screen is created, since the bar items are built when
            // its view loads.
            Screen::mainScreen().setSystemVersion(test.version);
            // Each screen fetches on push (the list its names, the wall its images), so the wait
            // below needs a fresh log.
            m_server.clearRequests();
            auto screen = screens[s]();
            screen->view(); // before it is in a stack, so the bar has not placed the button yet
            const auto& items = screen->navigationItem()->leftBarButtonItems();
            ASSERT_EQ(items.size(), 2u);
            EXPECT_TRUE(items[0]->isFixedSpace());
            EXPECT_EQ(items[0]->width(), test.space);
            auto button = std::dynamic_pointer_cast<Button>(items[1]->customView());
            ASSERT_TRUE(button);
            EXPECT_EQ(button->frame(), Rect::make(0, 3, 70, 40));
            EXPECT_TRUE(samePixels(button->backgroundPicture(ControlState::Normal), backbt));
            EXPECT_TRUE(samePixels(button->backgroundPicture(ControlState::Highlighted), backbtDown));
            EXPECT_EQ(screen->navigationItem()->title(), "");

            navigation->pushViewController(screen, false);
            // Waits for a star request plus no overlay on either the window or the screen's own
            // view, so nothing still covers it when the button is tapped.
            ASSERT_TRUE(waitFor([&] {
                const auto requests = m_server.requests();
                const bool asked = std::any_of(requests.begin(), requests.end(),
                    [](const std::string& target) { return target.starts_with("/get_star"); });
                return asked && windowOverlays().empty() && ProgressOverlay::allOverlays(*screen->view()).empty();
            }));
            // Sends the button's action directly, with no hit-testing, which is the same path a
            // tap would take.
            button->sendActions(ControlEvent::TouchUpInside);
            EXPECT_EQ(navigation->topViewController(), tryOn);
            EXPECT_EQ(screen->view()->superview(), navigation->view()) << "popped with animation";
            advance(NavigationController::kTransitionDuration + 0.1);
            EXPECT_EQ(screen->view()->superview(), nullptr);
        }
    }
}

TEST_F(StarListTest, ALeftListStaysSafeWhenItsAnswerComesLate)
{
    startShop(kStars);
    std::weak_ptr<StarsTableViewController> weak;
    {
        auto list = StarsTableViewController::create();
        weak = list;
        navigation->pushViewController(list, false);
        navigation->popViewController(false);
    }
    // The request keeps the list until its answer has been taken.
    EXPECT_FALSE(weak.expired());
    // The list must be released once the late answer has been handled, and no overlay may be left
    // behind.
    ASSERT_TRUE(waitFor([&] { return weak.expired(); }));
    EXPECT_TRUE(windowOverlays().empty());
}

} // namespace
