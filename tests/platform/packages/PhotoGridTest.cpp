/*
 * Tests PhotoGridViewController, which asks a PhotoGridDelegate for a view count, a per-row
 * maximum, each view and each row's height, and lays the views out in rows of a table view.
 * GridSource answers these asks from a list of views and counts them. PhotoGridFixture puts the
 * grid in a 768 by 1024 window on a manual clock, so animations and scrolling move only when a
 * test advances time. The tests check the split into rows, each row's width shares, tap
 * hit-testing, reloading, animated relayout of one row and which rows show after a drag.
 */
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/packages/PhotoGridViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestClock.h"
#include "tests/support/DragFinger.h"

namespace {

// Gives views of chosen widths and row heights of 100 + 10 x row; records the asks.
class GridSource : public PhotoGridDelegate {
public:
    // maximum is returned as the per-row limit; each width becomes a view 44 high.
    GridSource(std::vector<double> widths, int maximum) : maximum(maximum) { setWidths(std::move(widths)); }

    // Replaces the views outright; the grid sees the new ones only after reloadData.
    void setWidths(std::vector<double> widths)
    {
        views.clear();
        for (double width : widths)
            views.push_back(View::create(Rect::make(0, 0, width, 44)));
    }

    // Counted so a test can tell whether reloadData asked again.
    int numberOfViewsInPhotoGrid(PhotoGridViewController&) override
    {
        ++countAsks;
        return static_cast<int>(views.size());
    }
    int maximumViewsPerRowInPhotoGrid(PhotoGridViewController&) override { return maximum; }
    // Records each index asked for and checks it lies inside the row passed with it, catching a
    // view asked for through the wrong row.
    std::shared_ptr<View> photoGridViewAtIndex(PhotoGridViewController&, int index, const PhotoGridRow& row) override
    {
        viewAsks.push_back(index);
        EXPECT_GE(index, row.firstIndex);
        EXPECT_LT(index, row.firstIndex + row.count);
        return views[static_cast<std::size_t>(index)];
    }
    // Row r is 100 + 10·r high plus extraHeight; row 2 with extraHeight 50 is 170.
    double photoGridHeightForRow(PhotoGridViewController&, const PhotoGridRow& row) override
    {
        ++heightAsks;
        return 100 + 10 * row.row + extraHeight;
    }

    std::vector<std::shared_ptr<View>> views;
    int maximum;
    double extraHeight = 0;
    int countAsks = 0;
    int heightAsks = 0;
    std::vector<int> viewAsks;
};

class PhotoGridFixture : public ManualClockTest {
protected:
    // The delegate and tap callback are set before the view enters the window and is laid out, so
    // the first layout already asks for every view.
    void makeGrid(std::vector<double> widths, int maximum = 5)
    {
        source = std::make_shared<GridSource>(std::move(widths), maximum);
        grid = PhotoGridViewController::create();
        grid->view()->setFrame(Rect::make(0, 0, 768, 1024));
        grid->setDelegate(source);
        grid->setSingleTapCallback([this](std::shared_ptr<View> view, int index) {
            taps.push_back({std::move(view), index});
        });
        window->addSubview(grid->view());
        window->layoutIfNeeded();
    }
    // Where a point of a view is in the window.
    static Point inWindow(const std::shared_ptr<View>& view, Point point)
    {
        return view->convertPointToView(point, nullptr);
    }
    // Matches GridSource's heights only while extraHeight is 0.
    static double rowHeight(int row) { return 100 + 10 * row; }

    struct Tap {
        std::shared_ptr<View> view;
        int index;
    };

    std::shared_ptr<Window> window = Window::create(Rect::make(0, 0, 768, 1024));
    std::shared_ptr<GridSource> source;
    std::shared_ptr<PhotoGridViewController> grid;
    std::vector<Tap> taps;
};

std::vector<double> sameWidths(int count, double width = 44)
{
    return std::vector<double>(static_cast<std::size_t>(count), width);
}

TEST_F(PhotoGridFixture, SplitsTheViewsInOrderIntoRowsOfOneToTheMaximum)
{
    struct Case {
        int total;
        int maximum;
    };
    // A maximum of 0 is expected to act as 1, and 0 views to give no rows.
    for (const Case& c : {Case{7, 5}, Case{7, 2}, Case{1, 5}, Case{0, 5}, Case{12, 1}, Case{40, 5}, Case{9, 0}}) {
        makeGrid(sameWidths(c.total), c.maximum);
        const auto rows = grid->rows();
        const int cap = std::max(1, c.maximum);
        int next = 0;
        bool varies = false;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].row, static_cast<int>(r));
            EXPECT_EQ(rows[r].firstIndex, next) << c.total << "/" << c.maximum << " row " << r;
            EXPECT_GE(rows[r].count, 1);
            EXPECT_LE(rows[r].count, cap);
            next += rows[r].count;
            // Notes whether any row's count differs from the first row's.
            varies = varies || rows[r].count != rows[0].count;
        }
        // The last row takes what remains.
        EXPECT_EQ(next, c.total) << c.total << "/" << c.maximum;
        // With 12 or more views and more than one allowed per row, the rows are expected not to
        // all hold the same count.
        if (c.total >= 12 && cap > 1) {
            EXPECT_TRUE(varies) << c.total << "/" << c.maximum;
        }
        grid->view()->removeFromSuperview();
    }
}

TEST_F(PhotoGridFixture, EachRowSharesItsWidthInProportionToTheViewsWidths)
{
    // A row of 100 and 300 alone would get 768·100/400 = 192 and 576; the 0 width is weighted as
    // 1.
    makeGrid({100, 300, 0, 50, 50, 200, 400});
    const auto rows = grid->rows();
    ASSERT_GT(rows.size(), 1u);
    const std::vector<double> widths{100, 300, 0, 50, 50, 200, 400};
    double top = 0;
    for (const auto& row : rows) {
        double sum = 0;
        for (int i = 0; i < row.count; ++i) {
            const double w = widths[static_cast<std::size_t>(row.firstIndex + i)];
            // A zero width counts as 1, so the view still gets a sliver and the sum cannot be
            // zero.
            sum += w > 0 ? w : 1;
        }
        double x = 0;
        for (int i = 0; i < row.count; ++i) {
            const auto index = static_cast<std::size_t>(row.firstIndex + i);
            const auto& view = source->views[index];
            ASSERT_NE(view->superview(), nullptr) << index;
            const double expected = 768 * (widths[index] > 0 ? widths[index] : 1) / sum;
            EXPECT_NEAR(view->frame().width(), expected, 1e-9) << index;
            EXPECT_EQ(view->frame().height(), rowHeight(row.row)) << index;
            // Read in window coordinates: x is the sum of the shares to its left, y the sum of the
            // row heights above.
            const Point origin = inWindow(view, {0, 0});
            EXPECT_NEAR(origin.x, x, 1e-9) << index;
            EXPECT_NEAR(origin.y, top, 1e-9) << index;
            x += expected;
        }
        EXPECT_NEAR(x, 768, 1e-9);
        EXPECT_EQ(grid->tableView()->rectForRow({0, row.row}).height(), rowHeight(row.row));
        top += rowHeight(row.row);
    }
    // Content height is the sum of all row heights.
    EXPECT_EQ(grid->tableView()->contentSize().height, top);
}

TEST_F(PhotoGridFixture, ATapGivesTheViewAndItsIndexOrNothingOffTheViews)
{
    makeGrid(sameWidths(7));
    for (int index : {0, 4, 6, 3}) {
        const auto& view = source->views[static_cast<std::size_t>(index)];
        window->tap(inWindow(view, {view->bounds().width() / 2, view->bounds().height() / 2}));
        ASSERT_FALSE(taps.empty());
        EXPECT_EQ(taps.back().view, view) << index;
        EXPECT_EQ(taps.back().index, index);
    }
    // Below the last row.
    const double bottom = grid->tableView()->contentSize().height;
    // The off-view tap must land inside the 1024-high window but below every row.
    ASSERT_LT(bottom + 50, 1024);
    window->tap({384, bottom + 50});
    // Four view taps and the one below the rows, which is expected to report a null view and index
    // -1.
    ASSERT_EQ(taps.size(), 5u);
    EXPECT_EQ(taps.back().view, nullptr);
    EXPECT_EQ(taps.back().index, -1);

    // A view narrowed by hand leaves room in its row that belongs to no view.
    const auto& last = source->views[6];
    const Rect frame = last->frame();
    // Narrowed to 10 wide, the last view no longer covers x 40, which lies well inside its row
    // share of at least 768/5; hit-testing follows the views' frames.
    last->setFrame(Rect::make(frame.minX(), frame.minY(), 10, frame.height()));
    window->tap(inWindow(last, {40, 10}));
    EXPECT_EQ(taps.back().view, nullptr);
    EXPECT_EQ(taps.back().index, -1);
}

TEST_F(PhotoGridFixture, ReloadAsksTheDelegateAgainForEverything)
{
    makeGrid(sameWidths(7));
    // Baselines from the first load, compared after the reload.
    const int countAsks = source->countAsks;
    const int heightAsks = source->heightAsks;
    EXPECT_EQ(source->viewAsks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    source->setWidths(sameWidths(3, 10));
    source->extraHeight = 50;
    grid->reloadData();
    window->layoutIfNeeded();
    EXPECT_GT(source->countAsks, countAsks);
    EXPECT_GT(source->heightAsks, heightAsks);
    // Asks are appended: 0 to 6 from the first load, then 0 to 2, one per view each load.
    EXPECT_EQ(source->viewAsks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 0, 1, 2}));
    int shown = 0;
    for (const auto& row : grid->rows())
        shown += row.count;
    EXPECT_EQ(shown, 3);
    // Row 0 is 100 + 0 + 50 = 150, and every view takes its row's height.
    EXPECT_EQ(grid->tableView()->rectForRow({0, 0}).height(), 150);
    for (const auto& view : source->views) {
        ASSERT_NE(view->superview(), nullptr);
        EXPECT_EQ(view->frame().height(), grid->tableView()->rectForRow({0, 0}).height());
    }
}

TEST_F(PhotoGridFixture, RelayoutOfARowAnimatesToSharesOfTheCurrentWidths)
{
    makeGrid(sameWidths(7));
    // With 7 equal views and a maximum of 5, row 0 holds at least two.
    const PhotoGridRow row = grid->rows()[0];
    ASSERT_GE(row.count, 2);
    const auto first = source->views[0];
    const auto second = source->views[1];
    const double before = first->frame().width();
    // A picture arrives for the first view: it takes its picture's size.
    first->setFrame(Rect::make(0, 0, 600, 400));
    double sum = 600;
    for (int i = 1; i < row.count; ++i)
        sum += source->views[static_cast<std::size_t>(i)]->frame().width();
    // If row 0 held two views of 384, sum = 984 and target = 768·600/984 ≈ 468.3.
    const double target = 768 * 600 / sum;
    const double secondTarget = 768 * second->frame().width() / sum;

    // The frames take their targets at once; only the presentation values move, which is why the
    // frame checks pass before time advances.
    grid->relayoutRow(row, true);
    EXPECT_NEAR(first->frame().width(), target, 1e-9);
    EXPECT_EQ(first->frame().height(), rowHeight(0));
    EXPECT_NEAR(second->frame().minX(), target, 1e-9);
    EXPECT_NEAR(second->frame().width(), secondTarget, 1e-9);
    EXPECT_TRUE(first->isAnimating());

    advance(PhotoGridViewController::kRelayoutDuration / 2);
    const double midway = first->presentationBounds().width();
    EXPECT_GT(midway, 400); // on its way from the picture's 600 towards the share
    EXPECT_LT(midway, 600);
    // The second view's presentation center still lags its new frame midpoint.
    EXPECT_LT(second->presentationCenter().x, second->frame().midX()); // still short of its new place

    advance(PhotoGridViewController::kRelayoutDuration);
    EXPECT_FALSE(first->isAnimating());
    EXPECT_NEAR(first->presentationBounds().width(), target, 1e-9);
    // The first view now weighs 600 against neighbours' old shares, so its share grows past its
    // old width.
    EXPECT_GT(target, before);

    // Without animation the change is at once; a row that does not exist is ignored.
    first->setFrame(Rect::make(0, 0, 44, 44));
    grid->relayoutRow(row, false);
    EXPECT_FALSE(first->isAnimating());
    EXPECT_EQ(first->frame().height(), rowHeight(0));
    // Rows 99 and -1 do not exist and are expected to be ignored.
    grid->relayoutRow(PhotoGridRow{99, 0, 1}, true);
    grid->relayoutRow(PhotoGridRow{-1, 0, 1}, true);
}

TEST_F(PhotoGridFixture, VisibleRowsFollowTheScrolling)
{
    makeGrid(sameWidths(60));
    const auto rows = grid->rows();
    // A row counts as visible when any part of it lies within the 1024-point window at that
    // offset.
    auto expectVisible = [&](double offset) {
        std::vector<PhotoGridRow> expected;
        for (const auto& row : rows) {
            const Rect rect = grid->tableView()->rectForRow({0, row.row});
            if (rect.maxY() > offset && rect.minY() < offset + 1024)
                expected.push_back(row);
        }
        EXPECT_EQ(grid->visibleRows(), expected) << "offset " << offset;
        return expected;
    };
    const auto atTop = expectVisible(0);
    ASSERT_FALSE(atTop.empty());
    EXPECT_EQ(atTop.front().row, 0);

    // A drag of the finger anywhere over the views scrolls the grid.
    dragFinger(*window, {300, 900}, {300, 100}, 8, 0.05);
    advance(0.5);
    window->sendTouch({300, 100}, TouchPhase::Ended);
    advance(2);
    const double offset = grid->tableView()->contentOffset().y;
    EXPECT_EQ(offset, 800);
    const auto scrolled = expectVisible(offset);
    ASSERT_FALSE(scrolled.empty());
    EXPECT_GT(scrolled.front().row, 0);
    // The drag must not be reported as a tap.
    EXPECT_TRUE(taps.empty());

    // A tap on a row that came into view reports its own view.
    const auto& row = scrolled[scrolled.size() / 2];
    const auto& view = source->views[static_cast<std::size_t>(row.firstIndex)];
    const Point centre = inWindow(view, {5, 5});
    window->tap(centre);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps.back().view, view);
    EXPECT_EQ(taps.back().index, row.firstIndex);
}

} // namespace
