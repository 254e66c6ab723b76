/*
 * Builds one view tree from a JSON layout through the shared LayoutLoader. It then finds each
 * child by tag and checks two things: that its kind made the right class, and that its keys set
 * the matching properties. Colours appear in three forms (a hex string, a name and an array of
 * 0–255 values), and all are read back as colours with components from 0 to 1.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

namespace {

TEST(ControlKindsTest, LayoutFilesBuildTheControlsWithTheirKeys)
{
    // "#ff0000" reads back as rgb(1, 0, 0) and [0, 0, 255] as rgb(0, 0, 1). Keys left out keep the
    // control's defaults.
    const Json layout = Json::parse(R"({"kind": "View", "frame": [0, 0, 768, 1024], "subviews": [
        {"kind": "ImageView", "frame": [0, 64, 768, 672], "tag": 151, "contentMode": "scaleAspectFit"},
        {"kind": "Label", "frame": [0, 0, 100, 20], "tag": 2, "text": "加入我们", "textColor": "#ff0000",
         "fontSize": 20, "textAlignment": "center", "numberOfLines": 2},
        {"kind": "Button", "frame": [10, 10, 80, 40], "tag": 3, "title": "关于", "titleColor": [0, 0, 255],
         "highlightedTitleColor": "white", "fontSize": 15, "fontFamily": "AppleGothic", "selected": true},
        {"kind": "Switch", "frame": [0, 0, 10, 10], "tag": 4, "on": true},
        {"kind": "ScrollView", "tag": 5, "contentSize": [3072, 1004], "pagingEnabled": true, "bounces": false,
         "showsHorizontalScrollIndicator": false},
        {"kind": "TableView", "tag": 6, "rowHeight": 50},
        {"kind": "PageControl", "tag": 7, "numberOfPages": 4, "currentPage": 2},
        {"kind": "ActivityIndicatorView", "tag": 8, "style": "whiteLarge", "hidesWhenStopped": false}
    ]})");
    // build returns the root view; if it returns null, the test ends here.
    auto root = LayoutLoader::shared().build(layout);
    ASSERT_NE(root, nullptr);

    // dynamic_pointer_cast gives null when the tagged view is of another class, so each ASSERT
    // also checks the kind.
    auto image = std::dynamic_pointer_cast<ImageView>(root->viewWithTag(151));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->contentMode(), ContentMode::ScaleAspectFit);
    EXPECT_EQ(image->frame(), Rect::make(0, 64, 768, 672));

    auto label = std::dynamic_pointer_cast<Label>(root->viewWithTag(2));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "加入我们");
    EXPECT_EQ(label->textColor(), Color::rgb(1, 0, 0));
    EXPECT_EQ(label->font().pointSize(), 20);
    EXPECT_EQ(label->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(label->numberOfLines(), 2);

    auto button = std::dynamic_pointer_cast<Button>(root->viewWithTag(3));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->title(ControlState::Normal), "关于");
    EXPECT_EQ(button->titleColor(ControlState::Normal), Color::rgb(0, 0, 1));
    EXPECT_EQ(button->titleColor(ControlState::Highlighted), Color::whiteColor());
    EXPECT_EQ(button->titleLabel()->font(), Font::named("AppleGothic", 15));
    EXPECT_TRUE(button->isSelected());

    auto toggle = std::dynamic_pointer_cast<Switch>(root->viewWithTag(4));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isOn());

    auto scroll = std::dynamic_pointer_cast<ScrollView>(root->viewWithTag(5));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->contentSize(), (Size {3072, 1004}));
    EXPECT_TRUE(scroll->isPagingEnabled());
    EXPECT_FALSE(scroll->bounces());
    EXPECT_FALSE(scroll->showsHorizontalScrollIndicator());
    // This key is not in the file, so the default, shown, remains.
    EXPECT_TRUE(scroll->showsVerticalScrollIndicator());

    auto table = std::dynamic_pointer_cast<TableView>(root->viewWithTag(6));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowHeight(), 50);

    auto pages = std::dynamic_pointer_cast<PageControl>(root->viewWithTag(7));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->numberOfPages(), 4);
    EXPECT_EQ(pages->currentPage(), 2);

    auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(root->viewWithTag(8));
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->style(), ActivityIndicatorStyle::WhiteLarge);
    // With hidesWhenStopped set to false, a spinner that was never started is still shown.
    EXPECT_FALSE(spinner->isHidden());
}

} // namespace
