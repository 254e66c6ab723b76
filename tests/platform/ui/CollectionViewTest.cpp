/*
 * Checks the flow layout's arithmetic through a table of cases. It then tests a collection view in
 * a window fed by Grid, which acts as both its data source and its delegate: which items get
 * cells, how cells are reused while scrolling, taps, reloads and drags. Cells registered by
 * identifier come either from a factory or from a layout file found through the main bundle's
 * resource directory. One test points that directory at a temporary folder and resets it
 * afterwards. A last test has a CollectionViewController serve as its own grid's data source and
 * delegate.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Window.h"

#include "UiTestClock.h"
#include "tests/support/TempDir.h"

namespace {

// width is the view's width and is also the expected content width. line and interitem are the
// minimum spacings. Items past the listed frames are checked only by count.
struct FlowCase {
    const char* name;
    double width;
    Size item;
    EdgeInsets inset;
    double line;
    double interitem;
    int count;
    std::vector<Rect> expected; // the first frames
    double contentHeight;
};

class FlowLayoutTest : public testing::TestWithParam<FlowCase> { };

TEST_P(FlowLayoutTest, PlacesItemsInRows)
{
    const auto& param = GetParam();
    CollectionViewFlowLayout layout;
    layout.setItemSize(param.item);
    layout.setSectionInset(param.inset);
    layout.setMinimumLineSpacing(param.line);
    layout.setMinimumInteritemSpacing(param.interitem);
    const auto result = layout.layout(param.width, {param.count});
    ASSERT_EQ(result.frames.size(), 1u);
    ASSERT_EQ(result.frames[0].size(), static_cast<std::size_t>(param.count));
    for (std::size_t i = 0; i < param.expected.size(); ++i)
        EXPECT_EQ(result.frames[0][i], param.expected[i]) << i;
    // The height is the top inset, plus the rows with their line spacing, plus the bottom inset.
    // For example, exactFit gives 50 + 10 + 50 = 110, and empty gives just 4 + 6 = 10.
    EXPECT_EQ(result.contentSize, (Size {param.width, param.contentHeight}));
}

// In glassesGrid, the -1 insets leave 770 points; three items take 750, so each gap gets 10 and x
// runs -1, 259, 519. Seven items make three rows, for a height of -1 + 489 - 1. In
// spacingLeavesFewer, 280 points with 10 between items fit only two, and the spare 80 goes to
// their single gap, so the second item starts at 10 + 100 + 80 = 190. In tooWideKeepsOne, an item
// wider than the view still gets a row of its own.
INSTANTIATE_TEST_SUITE_P(Flow, FlowLayoutTest,
    testing::Values(
        // The glasses grid: three 250 x 163 items a row on 768 points, insets of -1, no spacing;
        // the 20 points left over go into the two gaps.
        FlowCase {"glassesGrid", 768, {250, 163}, {-1, -1, -1, -1}, 0, 0, 7,
            {Rect::make(-1, -1, 250, 163), Rect::make(259, -1, 250, 163), Rect::make(519, -1, 250, 163),
                Rect::make(-1, 162, 250, 163), Rect::make(259, 162, 250, 163)},
            -1 + 3 * 163 - 1},
        FlowCase {"exactFit", 300, {100, 50}, {}, 10, 0, 4,
            {Rect::make(0, 0, 100, 50), Rect::make(100, 0, 100, 50), Rect::make(200, 0, 100, 50), Rect::make(0, 60, 100, 50)},
            110},
        FlowCase {"spacingLeavesFewer", 300, {100, 50}, {5, 10, 5, 10}, 10, 10, 3,
            {Rect::make(10, 5, 100, 50), Rect::make(190, 5, 100, 50), Rect::make(10, 65, 100, 50)}, 120},
        FlowCase {"tooWideKeepsOne", 80, {100, 50}, {}, 0, 0, 2, {Rect::make(0, 0, 100, 50), Rect::make(0, 50, 100, 50)}, 100},
        FlowCase {"empty", 300, {100, 50}, {4, 0, 6, 0}, 0, 0, 0, {}, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// items can be changed before reloadData to test new counts. Each cell is tagged with its item
// number so tests can tell which item it shows, and a null from dequeue is passed on unchanged.
class Grid : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    int items = 30;
    std::vector<IndexPath> taps;
    int scrolls = 0;
    int numberOfItemsInSection(CollectionView&, int) override { return items; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, IndexPath indexPath) override
    {
        auto cell = view.dequeueReusableCell("iPadCell", indexPath);
        if (cell)
            cell->setTag(indexPath.item());
        return cell;
    }
    void didSelectItemAtIndexPath(CollectionView&, IndexPath indexPath) override { taps.push_back(indexPath); }
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
};

// Uses the same grid as glassesGrid, but in a 768 x 268 view at y 20, so only the first rows fit
// on screen.
class CollectionViewFixture : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        auto layout = CollectionViewFlowLayout::create();
        layout->setItemSize({250, 163});
        layout->setSectionInset({-1, -1, -1, -1});
        layout->setMinimumLineSpacing(0);
        layout->setMinimumInteritemSpacing(0);
        window = Window::create(Rect::make(0, 0, 768, 1024));
        collection = CollectionView::create(Rect::make(0, 20, 768, 268), layout);
        grid = std::make_shared<Grid>();
        collection->setDataSource(grid);
        collection->setDelegate(grid);
        window->addSubview(collection);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<CollectionView> collection;
    std::shared_ptr<Grid> grid;
};

TEST_F(CollectionViewFixture, OnlyItemsInViewHaveCellsAndCellsAreReused)
{
    int made = 0;
    collection->registerClass([&made] { ++made; return CollectionViewCell::create(); }, "iPadCell");
    window->layoutIfNeeded();
    // Rows at -1 and 162 reach into the 268 points: six items.
    EXPECT_EQ(collection->visibleCells().size(), 6u);
    EXPECT_EQ(collection->cellForItem({0, 4})->frame(), Rect::make(259, 162, 250, 163));
    // Thirty items make ten rows of 163, less the two -1 insets: 1628.
    EXPECT_EQ(collection->contentSize().height, 10 * 163 - 2);

    // At each 50-point step, the 268-point view can touch at most three rows, which is nine cells.
    // With reuse, all of this scrolling creates no more than twelve cells.
    for (double y = 0; y < collection->maximumContentOffset().y; y += 50) {
        collection->setContentOffset({0, y});
        window->layoutIfNeeded();
        EXPECT_LE(collection->visibleCells().size(), 9u);
    }
    EXPECT_LE(made, 12);
    EXPECT_GT(grid->scrolls, 0);
    EXPECT_EQ(collection->cellForItem({0, 29})->tag(), 29);
}

TEST_F(CollectionViewFixture, ATapSelectsItsItemAndReloadShowsNewCounts)
{
    collection->registerClass([] { return CollectionViewCell::create(); }, "iPadCell");
    window->layoutIfNeeded();
    // The window point (400, 220) is (400, 200) in the collection view. That is row two (162..325)
    // and the middle column (259..509), so it selects item 4.
    window->tap({400, 20 + 200}); // second row, middle item
    EXPECT_EQ(grid->taps, (std::vector<IndexPath> {{0, 4}}));

    // After the reload there are only two items, so the same point hits no item and no tap is
    // recorded.
    grid->items = 2;
    collection->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(collection->visibleCells().size(), 2u);
    EXPECT_EQ(collection->numberOfItemsInSection(0), 2);
    window->tap({400, 20 + 200});
    EXPECT_EQ(grid->taps.size(), 1u);

    // A drag starting on a cell scrolls and selects nothing.
    grid->items = 30;
    collection->reloadData();
    window->layoutIfNeeded();
    // The touch goes down at y 250, drags to 100, then holds before lifting. The content follows
    // the finger by exactly 150 points, and a touch that moved selects nothing.
    window->sendTouch({400, 250}, TouchPhase::Began);
    advance(0.05);
    window->sendTouch({400, 100}, TouchPhase::Moved);
    advance(0.5);
    window->sendTouch({400, 100}, TouchPhase::Ended);
    EXPECT_EQ(collection->contentOffset().y, 150);
    EXPECT_EQ(grid->taps.size(), 1u);
}

class GlassCell : public CollectionViewCell { };

TEST_F(CollectionViewFixture, CellsFromALayoutFile)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "layouts");
    std::ofstream(dir.path() / "layouts" / "GridCell.json")
        << R"({"kind": "CollectionViewCell", "frame": [0, 0, 250, 163], "backgroundColor": "white",
        "subviews": [{"kind": "ImageView", "frame": [5, 5, 240, 153], "tag": 1}]})";
    std::ofstream(dir.path() / "layouts" / "PlainContent.json")
        << R"({"kind": "View", "frame": [0, 0, 250, 163], "subviews": [{"kind": "Label", "tag": 2, "text": "x"}]})";
    Bundle::main().setResourceDirectory(dir.path());

    collection->registerLayout("GridCell", "iPadCell");
    window->layoutIfNeeded();
    auto cell = collection->cellForItem({0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<ImageView>(cell->viewWithTag(1)) != nullptr);
    EXPECT_EQ(cell->backgroundColor(), Color::whiteColor());
    // Each cell has its own content, built from the file.
    EXPECT_NE(collection->cellForItem({0, 1})->viewWithTag(1), cell->viewWithTag(1));

    // With a class: a cell of that class takes the layout's children into its content view.
    collection->registerLayout("GridCell", "iPadCell", [] { return std::make_shared<GlassCell>(); });
    collection->reloadData();
    auto second = collection->dequeueReusableCell("iPadCell", {0, 0});
    ASSERT_NE(second, nullptr);
    auto fresh = collection->dequeueReusableCell("nothing", {0, 0});
    EXPECT_EQ(fresh, nullptr);

    // This view is built directly, with no layout and outside any window. Dequeueing still builds
    // cells from the registered files.
    auto made = std::make_shared<CollectionView>(Rect::make(0, 0, 100, 100), nullptr);
    made->registerLayout("GridCell", "a", [] { return std::make_shared<GlassCell>(); });
    made->registerLayout("PlainContent", "b");
    auto glass = made->dequeueReusableCell("a", {0, 0});
    ASSERT_TRUE(std::dynamic_pointer_cast<GlassCell>(glass) != nullptr);
    EXPECT_EQ(glass->frame().size, (Size {250, 163}));
    ASSERT_NE(glass->viewWithTag(1), nullptr);
    // The file's children end up inside the cell's content view rather than directly in the cell.
    EXPECT_EQ(glass->viewWithTag(1)->superview(), glass->contentView());
    auto plain = made->dequeueReusableCell("b", {0, 0});
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<Label>(plain->viewWithTag(2)) != nullptr);

    // The main bundle is shared, so it is reset to keep later tests from looking in this test's
    // folder.
    Bundle::main().setResourceDirectory({});
}

// With no class or layout registered, dequeue gives null and no cells show.
TEST_F(CollectionViewFixture, UnregisteredIdentifierGivesNoCell)
{
    window->layoutIfNeeded();
    EXPECT_TRUE(collection->visibleCells().empty());
    EXPECT_EQ(collection->dequeueReusableCell("nothing", {0, 0}), nullptr);
}

// The controller is its own data source and delegate: it reports five items and logs the item
// number of each selection.
class GridController : public CollectionViewController {
public:
    using CollectionViewController::CollectionViewController;
    int numberOfItemsInSection(CollectionView&, int) override { return 5; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, IndexPath indexPath) override
    {
        return view.dequeueReusableCell("iPadCell", indexPath);
    }
    void didSelectItemAtIndexPath(CollectionView&, IndexPath indexPath) override { taps.push_back(indexPath.item()); }
    std::vector<int> taps;
};

TEST_F(ManualClockTest, CollectionViewControllerServesItsGrid)
{
    auto layout = CollectionViewFlowLayout::create();
    layout->setItemSize({250, 163});
    layout->setSectionInset({-1, -1, -1, -1});
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(0);
    auto controller = std::make_shared<GridController>(layout);
    auto grid = controller->collectionView();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(controller->view(), grid);
    EXPECT_EQ(grid->collectionViewLayout(), layout);
    grid->registerClass([] { return CollectionViewCell::create(); }, "iPadCell");
    controller->view()->setFrame(Rect::make(0, 20, 768, 268));
    auto window = Window::create();
    window->addSubview(controller->view());
    window->layoutIfNeeded();
    // All five items fit: three on the row at -1 and two on the row at 162.
    EXPECT_EQ(grid->visibleCells().size(), 5u);
    // frameForItem is in the collection's content space, so its centre is converted to window
    // space before tapping item 3.
    window->tap(grid->convertPointToView(grid->frameForItem({0, 3}).center(), nullptr));
    EXPECT_EQ(controller->taps, (std::vector<int> {3}));
}

} // namespace
