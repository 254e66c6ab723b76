#include <gtest/gtest.h>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

namespace {

class NavigationBarTest : public testing::Test {
protected:
    void TearDown() override { Screen::mainScreen().setSystemVersion("7.0"); }

    // The views the bar shows for its item: every subview but the background behind them.
    [[nodiscard]] std::vector<std::shared_ptr<View>> itemViews() const
    {
        const auto& all = bar->subviews();
        return all.empty() ? all : std::vector<std::shared_ptr<View>>(all.begin() + 1, all.end());
    }

    std::shared_ptr<NavigationBar> bar = NavigationBar::create(Rect::make(0, 20, 768, NavigationBar::kHeight));
    std::shared_ptr<NavigationItem> item = NavigationItem::create();
};

TEST_F(NavigationBarTest, LaysOutLeftItemsTitleViewAndRightItems)
{
    // The back button after a fixed space of -15, the share button after one of -2.
    auto back = Button::create(Rect::make(0, 3, 70, 40));
    auto share = Button::create(Rect::make(0, 3, 34, 40));
    auto title = Button::create(Rect::make(0, 2, 100, 42));
    item->setLeftBarButtonItems({BarButtonItem::fixedSpace(-15), BarButtonItem::create(back)});
    item->setRightBarButtonItems({BarButtonItem::fixedSpace(-2), BarButtonItem::create(share)});
    item->setTitleView(title);
    bar->setTopItem(item);
    bar->layoutIfNeeded();

    EXPECT_EQ(back->superview(), bar);
    EXPECT_EQ(back->frame(), Rect::make(1, 2, 70, 40));
    EXPECT_EQ(share->frame(), Rect::make(768 - 16 + 2 - 34, 2, 34, 40));
    EXPECT_EQ(title->frame(), Rect::make(334, 1, 100, 42));

    // Before 7.0 the margins are narrower and the screens use no negative spaces.
    Screen::mainScreen().setSystemVersion("6.1");
    item->setLeftBarButtonItems({BarButtonItem::fixedSpace(0), BarButtonItem::create(back)});
    bar->layoutIfNeeded();
    EXPECT_EQ(back->frame().origin.x, 5);
}

TEST_F(NavigationBarTest, FollowsChangesOfItsItemAndASecondItem)
{
    auto back = Button::create(Rect::make(0, 0, 70, 40));
    bar->setTopItem(item);
    bar->layoutIfNeeded();
    EXPECT_TRUE(itemViews().empty());

    item->setLeftBarButtonItems({BarButtonItem::create(back)});
    EXPECT_TRUE(bar->needsLayout());
    bar->layoutIfNeeded();
    EXPECT_EQ(back->frame().origin.x, 16);

    auto other = NavigationItem::create();
    other->setTitle("眼镜详情");
    bar->setTopItem(other);
    bar->layoutIfNeeded();
    EXPECT_EQ(back->superview(), nullptr);
    ASSERT_EQ(itemViews().size(), 1u);
    auto label = std::dynamic_pointer_cast<Label>(itemViews().front());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "眼镜详情");
    EXPECT_NEAR(label->frame().midX(), 384, 1);
    // The old item no longer moves this bar.
    item->setTitle("x");
    EXPECT_FALSE(bar->needsLayout());
}

TEST_F(NavigationBarTest, DrawsLightWithAHairlineOrItsTint)
{
    auto pixels = Renderer::render(*bar, 2).pixels();
    EXPECT_GT(pixels.at(100, 40).r, 240);
    EXPECT_LT(pixels.at(100, 87).r, 200);
    bar->setTintColor(Color::white(1, 0.8));
    pixels = Renderer::render(*bar, 1).pixels();
    EXPECT_EQ(pixels.at(100, 20).r, 255);
    EXPECT_NEAR(pixels.at(100, 20).a, 204, 2);
}

TEST_F(NavigationBarTest, TheBackgroundReachesUpOverTheExtensionAndTakesNoTouches)
{
    auto parent = View::create(Rect::make(0, 0, 768, 100));
    parent->setBackgroundColor(Color::rgb(0, 1, 0));
    parent->addSubview(bar);
    bar->setTintColor(Color::rgb(0, 0, 1));
    const auto blue = [](Rgba8 pixel) { return pixel.b > 200 && pixel.g < 60; };
    struct Case {
        double extension;
        bool blueAtTop; // at (100, 2) of the parent, in the strip above the bar
    };
    for (const Case c : { Case { 20, true }, Case { 0, false } }) {
        SCOPED_TRACE(c.extension);
        bar->setBackgroundExtension(c.extension);
        bar->layoutIfNeeded();
        const auto pixels = Renderer::render(*parent, 2).pixels();
        EXPECT_EQ(blue(pixels.at(200, 4)), c.blueAtTop);
        EXPECT_EQ(blue(pixels.at(200, 39)), c.blueAtTop);
        EXPECT_TRUE(blue(pixels.at(200, 41)));
        EXPECT_TRUE(blue(pixels.at(200, 125)));
        // The hairline stays along the bar's bottom edge, below the grown background.
        EXPECT_FALSE(blue(pixels.at(200, 127)));
        // A touch in the strip is the parent's, not the bar's.
        EXPECT_EQ(parent->hitTest({ 100, 10 }), parent);
    }
}

} // namespace
