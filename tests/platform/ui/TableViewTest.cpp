/*
 * Checks TableView layout, cell reuse, pinned section headers, the section index, selection,
 * reload and footers, and TableViewController's table, using positions worked out from 20-point
 * headers and 44-point rows. NamesSource is both data source and delegate: it serves four sections
 * and counts the cells it has to build and the rows it is told were selected. The fixture puts a
 * 320 x 200 table in a window and lays it out before each test. After each scroll, tap or reload a
 * test calls layoutIfNeeded again so frames and visible cells catch up. The last test writes a
 * layout file into a temporary resource directory and loads a controller from it.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableIndexView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Window.h"

#include "UiTestClock.h"
#include "tests/support/TempDir.h"

namespace {

// An indexed list of names, one section per letter, like a list of people by initial.
class NamesSource : public TableViewDataSource, public TableViewDelegate {
public:
    // One title per section, used both as the header title and as the section index; it needs as
    // many entries as names has sections.
    std::vector<std::string> heads;
    std::vector<std::vector<std::string>> names;
    // Counts only cells built because dequeueReusableCell had none to give back, so it measures
    // how well cells are reused.
    int cellsMade = 0;
    int headersMade = 0;
    // Every row the delegate was told was selected, in order; taps or drags on the index must
    // leave it unchanged.
    std::vector<IndexPath> selected;
    // When false, viewForHeaderInSection returns null, so the table has to build headers from the
    // section titles itself.
    bool customHeaders = true;

    int numberOfSections(TableView&) override { return static_cast<int>(names.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return static_cast<int>(names[section].size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override
    {
        // A cell that scrolled out of view is reused before a new one is built; the label is set
        // below in both cases, so a reused cell shows its new row's name.
        auto cell = table.dequeueReusableCell("cellID");
        if (!cell) {
            ++cellsMade;
            cell = TableViewCell::create(TableViewCellStyle::Value1, "cellID");
        }
        cell->textLabel()->setText(names[indexPath.section][indexPath.row]);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int section) override { return heads[section]; }
    std::vector<std::string> sectionIndexTitles(TableView&) override { return heads; }

    // Every section's header is 20 points high, including the empty section C.
    std::optional<double> heightForHeaderInSection(TableView&, int) override { return 20; }
    std::shared_ptr<View> viewForHeaderInSection(TableView& table, int section) override
    {
        if (!customHeaders)
            return nullptr;
        ++headersMade;
        auto header = View::create(Rect::make(0, 0, table.frame().width(), 20));
        header->setBackgroundColor(Color::rgb255(244, 244, 244, 0.8));
        header->addSubview(Label::create(Rect::make(15, 0, 50, 20), heads[section]));
        // Tag 100 + section lets tests tell which section a returned header view belongs to.
        header->setTag(100 + section);
        return header;
    }
    void didSelectRow(TableView&, IndexPath indexPath) override { selected.push_back(indexPath); }
};

class TableViewFixture : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        source = std::make_shared<NamesSource>();
        source->heads = {"A", "B", "C", "D"};
        // Sections hold 3, 2, 0 and 8 rows, 13 in all; C is empty so the tests can check that a
        // section with no rows still gets its header.
        source->names = {{"安", "艾", "奥"}, {"白", "包"}, {}, {"丁", "董", "杜", "邓", "戴", "狄", "段", "窦"}};
        window = Window::create(Rect::make(0, 0, 768, 1024));
        table = TableView::create(Rect::make(0, 0, 320, 200));
        table->setDataSource(source);
        table->setDelegate(source);
        window->addSubview(table);
        // Laying out here means each test starts with the cells for the first screen already made.
        window->layoutIfNeeded();
    }

    // Rows of one section that currently have cells, in the order the table lists them.
    std::vector<int> visibleRowsOf(int section) const
    {
        std::vector<int> rows;
        for (auto path : table->indexPathsForVisibleRows())
            if (path.section == section)
                rows.push_back(path.row);
        return rows;
    }

    std::shared_ptr<NamesSource> source;
    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
};

TEST_F(TableViewFixture, SectionsStackUnderTheirHeaders)
{
    EXPECT_EQ(table->numberOfSections(), 4);
    // Positions add up as header 20, then rows of 44: A's rows start at 20, 64 and 108 and end at
    // 152, where B's header starts; B's rows end at 260, C is only its header up to 280, and D's
    // header ends at 300.
    EXPECT_EQ(table->rectForHeaderInSection(0), Rect::make(0, 0, 320, 20));
    EXPECT_EQ(table->rectForRow({0, 0}), Rect::make(0, 20, 320, 44));
    EXPECT_EQ(table->rectForRow({0, 2}), Rect::make(0, 108, 320, 44));
    EXPECT_EQ(table->rectForHeaderInSection(1), Rect::make(0, 152, 320, 20));
    // An empty section still has its header.
    EXPECT_EQ(table->rectForSection(2), Rect::make(0, 260, 320, 20));
    EXPECT_EQ(table->rectForRow({3, 0}), Rect::make(0, 300, 320, 44));
    // Content height is the end of D's header, 300, plus its eight rows: 652.
    EXPECT_EQ(table->contentSize(), (Size {320, 300 + 8 * 44}));
    // y 130 falls in row 2 of A (108..152); y 160 lands in B's header, which is no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 130}), (IndexPath {0, 2}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 160}), std::nullopt);
}

TEST_F(TableViewFixture, OnlyRowsInViewHaveCellsAndCellsAreReused)
{
    // 200 points show rows 0-2 of A (to 152), the header of B and the top of its first row.
    EXPECT_EQ(visibleRowsOf(0), (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(visibleRowsOf(1), (std::vector<int> {0}));
    EXPECT_EQ(table->cellForRow({0, 1})->textLabel()->text(), "艾");
    EXPECT_EQ(table->cellForRow({0, 1})->frame(), Rect::make(0, 64, 320, 44));
    const int madeAtFirst = source->cellsMade;
    // Rows 0-2 of A plus row 0 of B make four cells, all new because nothing could be reused yet.
    EXPECT_EQ(madeAtFirst, 4);

    // Steps 30 points at a time up to the largest offset, 652 - 200 = 452, so the last offset
    // tried is 450; a 200-point view can touch at most six 44-point rows.
    for (double y = 0; y <= table->maximumContentOffset().y; y += 30) {
        table->setContentOffset({0, y});
        window->layoutIfNeeded();
        EXPECT_LE(table->visibleCells().size(), 6u);
    }
    // Scrolling through 13 rows needed only a handful of cells.
    EXPECT_LE(source->cellsMade, 7);
    // At 450 the view covers 450..650: D's row 3 spans 432..476 and row 7 ends at 652, so rows 3
    // to 7 are in view.
    EXPECT_EQ(visibleRowsOf(3), (std::vector<int> {3, 4, 5, 6, 7}));
    EXPECT_EQ(table->cellForRow({3, 7})->textLabel()->text(), "窦");
    // Every cell in the tree is a visible one.
    int cellsInTree = 0;
    // Counts cells among the table's direct subviews; cells that went off screen must have been
    // taken out of the tree.
    for (const auto& child : table->subviews())
        cellsInTree += std::dynamic_pointer_cast<TableViewCell>(child) ? 1 : 0;
    EXPECT_EQ(cellsInTree, static_cast<int>(table->visibleCells().size()));
}

TEST_F(TableViewFixture, HeadersComeFromTheDelegateAndStayPinnedWhileTheirSectionScrolls)
{
    auto header = table->headerViewForSection(0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->tag(), 100);
    EXPECT_EQ(header->frame(), Rect::make(0, 0, 320, 20));

    // While its section is scrolling, a header is pinned at the content offset, so at 50 header A
    // sits at y 50.
    table->setContentOffset({0, 50});
    window->layoutIfNeeded();
    EXPECT_EQ(table->headerViewForSection(0)->frame(), Rect::make(0, 50, 320, 20));
    // Near the end of its section the next header pushes it up.
    table->setContentOffset({0, 140});
    window->layoutIfNeeded();
    // At offset 140 the pinned header would span 140..160, but B's header starts at 152, so A's is
    // pushed up to 152 - 20 = 132.
    EXPECT_EQ(table->headerViewForSection(0)->frame(), Rect::make(0, 132, 320, 20));
    EXPECT_EQ(table->headerViewForSection(1)->frame(), Rect::make(0, 152, 320, 20));
    // Headers lie above the cells.
    const auto& children = table->subviews();
    // Index of a view among the table's subviews; a later index is drawn in front.
    auto position = [&](const std::shared_ptr<View>& view) { return std::find(children.begin(), children.end(), view) - children.begin(); };
    EXPECT_GT(position(table->headerViewForSection(0)), position(table->cellForRow({0, 2})));

    // At 400 all of section A (0..152) is out of view, so there is no header view for it.
    table->setContentOffset({0, 400});
    window->layoutIfNeeded();
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
}

TEST_F(TableViewFixture, TitleHeadersWithoutHeaderViews)
{
    // Reload and lay out again so the headers are rebuilt now that the delegate returns null.
    source->customHeaders = false;
    table->reloadData();
    window->layoutIfNeeded();
    auto header = table->headerViewForSection(0);
    ASSERT_NE(header, nullptr);
    // A header the table builds itself holds exactly one Label, which carries the section title.
    ASSERT_EQ(header->subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<Label>(header->subviews().front());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "A");
}

TEST_F(TableViewFixture, TouchingAnIndexTitleScrollsItsSectionToTheTop)
{
    auto index = table->sectionIndexView();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->titles(), source->heads);
    // The index is kWidth wide, lies along the table's right edge and is as tall as the table.
    EXPECT_EQ(index->frame(), Rect::make(320 - TableIndexView::kWidth, 0, TableIndexView::kWidth, 200));

    auto tapTitle = [&](int i) {
        // Title rects are in the index's own coordinates; converting to null gives window
        // coordinates, which tap expects.
        const Rect title = index->convertRectToView(index->rectForTitle(i), nullptr);
        window->tap(title.center());
        window->layoutIfNeeded();
    };
    tapTitle(1);
    // Tapping B brings its header to the top: offset 152.
    EXPECT_EQ(table->contentOffset(), (Point {0, 152}));
    // The index stays on the right edge of what is in view.
    EXPECT_EQ(index->frame(), Rect::make(320 - TableIndexView::kWidth, 152, TableIndexView::kWidth, 200));
    tapTitle(3);
    // D's header starts at 280; the largest offset is 452, so it can reach the top.
    EXPECT_EQ(table->contentOffset(), (Point {0, 280}));
    tapTitle(0);
    EXPECT_EQ(table->contentOffset(), (Point {0, 0}));
    // Taps on the index select no row, so the delegate saw no selection.
    EXPECT_TRUE(source->selected.empty());

    // The index is drawn on the right edge.
    auto pixels = Renderer::render(*window, 1).pixels();
    // Counts pixels in the strip x 290..319 that are strongly blue and low in red; more than ten
    // means the index titles were drawn.
    int blue = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 290; x < 320; ++x)
            blue += (pixels.at(x, y).b > 150 && pixels.at(x, y).r < 120) ? 1 : 0;
    EXPECT_GT(blue, 10);
}

TEST_F(TableViewFixture, DraggingAlongTheIndexScrubsSectionsInsteadOfScrolling)
{
    auto index = table->sectionIndexView();
    ASSERT_NE(index, nullptr);
    auto titleCentre = [&](int i) { return index->convertRectToView(index->rectForTitle(i), nullptr).center(); };
    const Point first = titleCentre(0);
    const Point last = titleCentre(3);
    // The touch goes down on A's title and moves in four equal steps to D's title.
    window->sendTouch(first, TouchPhase::Began);
    for (int i = 1; i <= 4; ++i)
        window->sendTouch({first.x, first.y + (last.y - first.y) * i / 4}, TouchPhase::Moved);
    // The table is not dragging: the index keeps the touch, so the offset follows the title under
    // the finger and not the finger's movement.
    EXPECT_FALSE(table->isDragging());
    window->sendTouch(last, TouchPhase::Ended);
    window->layoutIfNeeded();
    // Ending over D leaves D's header at the top, offset 280.
    EXPECT_EQ(table->contentOffset(), (Point {0, 280}));
    EXPECT_TRUE(source->selected.empty());
}

TEST_F(TableViewFixture, ATapSelectsTheRowAndADragDoesNot)
{
    window->tap({100, 70}); // row 1 of A
    ASSERT_EQ(source->selected, (std::vector<IndexPath> {{0, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath {0, 1}));
    EXPECT_TRUE(table->cellForRow({0, 1})->isSelected());

    // y 130 is row 2 of A; selecting it clears row 1, so only one row is selected at a time.
    window->tap({100, 130});
    EXPECT_EQ(source->selected.back(), (IndexPath {0, 2}));
    EXPECT_FALSE(table->cellForRow({0, 1})->isSelected());
    // Deselecting from code clears both the cell's state and the table's selected path.
    table->deselectRow({0, 2}, false);
    EXPECT_FALSE(table->cellForRow({0, 2})->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

    // A drag that starts on a cell scrolls and selects nothing.
    window->sendTouch({100, 150}, TouchPhase::Began);
    // Touching down on row 2 (108..152) highlights its cell at once.
    EXPECT_TRUE(table->cellForRow({0, 2})->isHighlighted());
    advance(0.05);
    // A 90-point move 0.05 s later makes the touch a scroll and takes the highlight away.
    window->sendTouch({100, 60}, TouchPhase::Moved);
    EXPECT_FALSE(table->cellForRow({0, 2})->isHighlighted());
    // After this pause the offset equals the distance dragged, 150 - 60 = 90, and no third
    // selection is made.
    advance(0.5);
    window->sendTouch({100, 60}, TouchPhase::Ended);
    EXPECT_EQ(table->contentOffset(), (Point {0, 90}));
    EXPECT_EQ(source->selected.size(), 2u);
}

TEST_F(TableViewFixture, ReloadAsksAgainAndAFooterComesLast)
{
    // One more name gives A four rows, so every later position moves down 44.
    source->names[0].push_back("敖");
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    auto footer = View::create(Rect::make(0, 0, 10, 30));
    table->setTableFooterView(footer);
    // Rows per section after the change are 4, 2, 0 and 8.
    const double rows = 4 + 2 + 0 + 8;
    // The footer comes after four headers and fourteen rows, at y = 80 + 616 = 696; its width is
    // stretched to the table's 320 and its height of 30 is kept.
    EXPECT_EQ(footer->frame(), Rect::make(0, 4 * 20 + rows * 44, 320, 30));
    EXPECT_EQ(table->contentSize().height, 4 * 20 + rows * 44 + 30);

    // Rows drawn: a selected row is grey, the others white, with the name in black.
    window->tap({100, 70});
    auto pixels = Renderer::render(*window, 1).pixels();
    // (200, 80) lies in the selected row 1 (64..108) and (200, 40) in row 0 (20..64).
    EXPECT_EQ(pixels.at(200, 80), (Rgba8 {217, 217, 217, 255}));
    EXPECT_EQ(pixels.at(200, 40), (Rgba8 {255, 255, 255, 255}));
    int dark = 0;
    // The left part of row 0, where its text label lies; enough dark pixels there show the name
    // was drawn.
    for (int y = 20; y < 64; ++y)
        for (int x = 15; x < 50; ++x)
            dark += pixels.at(x, y).r < 100 ? 1 : 0;
    EXPECT_GT(dark, 20);
}

} // namespace

namespace {

// Overrides the data source and delegate hooks of TableViewController: three rows per section,
// each labelled with its row number, and a log of selected row numbers.
class LettersController : public TableViewController {
public:
    using TableViewController::TableViewController;
    int numberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override
    {
        auto cell = table.dequeueReusableCell("cellID");
        if (!cell)
            cell = TableViewCell::create(TableViewCellStyle::Value1, "cellID");
        cell->textLabel()->setText(std::to_string(indexPath.row));
        return cell;
    }
    void didSelectRow(TableView&, IndexPath indexPath) override { selected.push_back(indexPath.row); }
    std::vector<int> selected;
};

TEST(TableViewControllerTest, ServesTheTableOfItsLayoutFileOrItsOwn)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "layouts");
    // The layout has a plain root view with a TableView placed at y 64 whose rows are 50 high.
    std::ofstream(dir.path() / "layouts" / "LettersList.json")
        << R"({"kind": "View", "frame": [0, 0, 768, 1024], "subviews": [{"kind": "TableView", "frame": [0, 64, 768, 960], "rowHeight": 50}]})";
    // Bundle::main() is shared by every test, so the resource directory is reset at the end.
    Bundle::main().setResourceDirectory(dir.path());

    // Given a layout name, the controller loads that file and serves the TableView it contains.
    auto fromFile = std::make_shared<LettersController>("LettersList");
    auto table = fromFile->tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->frame(), Rect::make(0, 64, 768, 960));
    EXPECT_EQ(table->superview(), fromFile->view());
    // Rows are 50 high with no header, so row 2 starts at 100.
    EXPECT_EQ(table->rectForRow({0, 2}), Rect::make(0, 100, 768, 50));

    auto window = Window::create();
    window->setRootViewController(fromFile);
    window->makeKeyAndVisible();
    // 75 points into the table falls in row 1 (50..100).
    window->tap({100, 64 + 75});
    EXPECT_EQ(fromFile->selected, (std::vector<int> {1}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath {0, 1}));
    // Coming back on screen clears the selection.
    fromFile->viewWillAppear(false);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

    auto own = std::make_shared<LettersController>();
    // Without a layout name, the controller's view is the table itself.
    EXPECT_EQ(own->view(), own->tableView());
    EXPECT_EQ(own->tableView()->numberOfRowsInSection(0), 3);
    Bundle::main().setResourceDirectory({});
}

} // namespace
