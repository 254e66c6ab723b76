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
    EXPECT_TRUE(bar->subviews().empty());

    item->setLeftBarButtonItems({BarButtonItem::create(back)});
    EXPECT_TRUE(bar->needsLayout());
    bar->layoutIfNeeded();
    EXPECT_EQ(back->frame().origin.x, 16);

    auto other = NavigationItem::create();
    other->setTitle("眼镜详情");
    bar->setTopItem(other);
    bar->layoutIfNeeded();
    EXPECT_EQ(back->superview(), nullptr);
    ASSERT_EQ(bar->subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<Label>(bar->subviews().front());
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

} // namespace
