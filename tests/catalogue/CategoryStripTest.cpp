#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/packages/RefreshFooter.h"
#include "platform/ui/Label.h"
#include "tests/catalogue/GlassGridFixture.h"

namespace {

class CategoryStripTest : public GlassGridFixture { };

TEST_F(CategoryStripTest, OneCentredLabelPerTitleAndTheFirstGridAtItsFrame)
{
    auto strip = makeStrip(sampleTitles());
    ASSERT_EQ(strip->tabCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto label = std::dynamic_pointer_cast<Label>(strip->tabViewAtIndex(i));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), sampleTitles()[static_cast<std::size_t>(i)]);
        EXPECT_EQ(label->font(), Font::systemFont(13));
        EXPECT_EQ(label->textAlignment(), TextAlignment::Center);
        EXPECT_EQ(label->textColor(), Color::black());
        EXPECT_TRUE(label->backgroundColor().isClear());
        EXPECT_EQ(label->bounds().size, label->sizeThatFits({}));
    }
    // Only the first tab's grid is made, with the screen as its delegate and its own frame.
    auto first = gridOf(*strip, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titStr(), "全框");
    EXPECT_EQ(first->delegate(), m_screen);
    EXPECT_EQ(first->view()->frame(), Rect::make(0, 20, 768, 268));
    // Laid out and drawn in its place under the photo, the grid keeps that frame: it fills the
    // strip below the bar's upper 20 points, down to the screen's bottom edge.
    draw();
    EXPECT_EQ(first->view()->frame(), Rect::make(0, 20, 768, 268));
    EXPECT_EQ(first->view()->convertRectToView(first->view()->bounds(), nullptr), Rect::make(0, 756, 768, 268));
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(strip->contentViewControllerIfMade(i)) << i;

    // The strip's answers to its pager.
    EXPECT_EQ(strip->valueForOption(*strip, TabPagerOption::TabLocation, 0), 1.0);
    EXPECT_EQ(strip->valueForOption(*strip, TabPagerOption::StartFromSecondTab, 1), 0);
    EXPECT_EQ(strip->valueForOption(*strip, TabPagerOption::CenterCurrentTab, 1), 0);
    EXPECT_EQ(strip->valueForOption(*strip, TabPagerOption::TabWidth, 70), 70);
    EXPECT_EQ(strip->valueForOption(*strip, TabPagerOption::TabHeight, 25), 25);
    const Color grey = Color::rgb255(234, 234, 234, 0.75);
    EXPECT_EQ(strip->colorForComponent(*strip, TabPagerComponent::TabsView, grey), grey);
    EXPECT_EQ(strip->indicatorView()->backgroundColor(), Color::rgb255(17, 121, 247, 0.9));
    EXPECT_EQ(strip->activeTabIndex(), 0);
    // The bar lies above the pages.
    EXPECT_LT(strip->tabsView()->frame().minY(), strip->pagesScrollView()->frame().minY());
}

TEST_F(CategoryStripTest, EveryGridKeepsItsOwnTitleWhicheverOrderTheTabsAreVisited)
{
    auto strip = makeStrip(sampleTitles());
    draw();
    auto first = gridOf(*strip, 0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitFor([&] { return itemCount(*first) == 12; }));

    // B, A, C, then B again: each newly made grid asks for its own category once it is drawn.
    std::vector<std::shared_ptr<GlassTableViewController>> made(4);
    made[0] = first;
    for (int tab : {1, 0, 2, 1}) {
        SCOPED_TRACE(tab);
        strip->selectTabAtIndex(tab);
        draw();
        auto grid = gridOf(*strip, tab);
        ASSERT_TRUE(grid);
        if (!made[static_cast<std::size_t>(tab)]) {
            made[static_cast<std::size_t>(tab)] = grid;
            const std::size_t count = m_shop->categoryNamed(grid->titStr())->frames.size();
            ASSERT_TRUE(waitFor([&] { return itemCount(*grid) == static_cast<int>(std::min<std::size_t>(count, 12)); }));
        }
        EXPECT_EQ(grid, made[static_cast<std::size_t>(tab)]);
        EXPECT_EQ(grid->titStr(), sampleTitles()[static_cast<std::size_t>(tab)]);
        EXPECT_EQ(grid->delegate(), m_screen);
    }
    EXPECT_FALSE(strip->contentViewControllerIfMade(3));
    EXPECT_EQ(pageRequests(),
        (std::vector<PageRequest> {{"全框", 0}, {"半框", 0}, {"无框", 0}}));

    // B's grid still loads B's category.
    advance(1);
    auto gridB = gridOf(*strip, 1);
    gridB->footer()->beginRefreshing();
    ASSERT_TRUE(waitFor([&] { return gridB->pageIndex() == 2; }));
    EXPECT_EQ(pageRequests().back(), (PageRequest {"半框", 1}));
    // The first grid kept its page all along.
    EXPECT_EQ(itemCount(*first), 12);
}

TEST_F(CategoryStripTest, NoTitlesGiveNoTabsNoGridAndNoRequest)
{
    for (Json titles : {Json::array(), Json()}) {
        SCOPED_TRACE(titles.dump());
        auto strip = makeStrip(titles);
        draw();
        RunLoop::main().runPending();
        EXPECT_EQ(strip->tabCount(), 0);
        EXPECT_FALSE(strip->contentViewControllerIfMade(0));
        strip->view()->removeFromSuperview();
    }
    EXPECT_TRUE(pageRequests().empty());
}

} // namespace
