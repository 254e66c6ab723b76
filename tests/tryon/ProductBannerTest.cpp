/*
 * Tests the try-on screen's product banner, starting with the strings BannerTexts builds: the
 * price title, the message and the link pieces. The fixture-driven tests then check that
 * showDetail puts one TopWarningView on top of the screen's views and reuses it on later calls.
 * They also check that a banner the customer closed comes back, that it is drawn in the photo
 * area, and that tapping its price button opens a two-button dialog with a switch. Each test first
 * dismisses the screen's menu. advance lets animations finish before frames, pixels and taps are
 * checked.
 */
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TryOnScreenFixture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "tryon/BannerTexts.h"
#include "tryon/TopWarningView.h"

namespace {

// price is Json so that both strings and numbers can be tried; title is the expected result.
struct PriceCase {
    Json price;
    std::string title;
};

// Names the case in test listings.
[[maybe_unused]] void PrintTo(const PriceCase& c, std::ostream* out)
{
    *out << ("price " + c.price.dump());
}

class PriceTitleTest : public testing::TestWithParam<PriceCase> { };

TEST_P(PriceTitleTest, ThePriceLosesItsLastTwoCharactersAndAShortOneGivesAnEmptyTitle)
{
    EXPECT_EQ(BannerTexts::priceTitle(GetParam().price), GetParam().title);
}

// "198.00" loses "00" and 12345 is turned into text first. Prices of two characters or fewer give
// an empty title. A null price is turned into text and cut the same way. The last case shows the
// cut counts characters, not UTF-8 bytes: six characters become four.
INSTANTIATE_TEST_SUITE_P(Prices, PriceTitleTest,
    testing::Values(PriceCase { "198.00", "198." }, PriceCase { "1990", "19" }, PriceCase { Json(12345), "123" },
        PriceCase { "12", "" }, PriceCase { "5", "" }, PriceCase { "", "" }, PriceCase { Json(), "(nul" },
        PriceCase { "价格九十九元", "价格九十" }));

// pair is a comma-separated list, index the wanted entry and piece the expected text.
struct LinkCase {
    std::string pair;
    long long index;
    std::string piece;
};

// Names the case in test listings.
[[maybe_unused]] void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << ("\"" + c.pair + "\" at " + std::to_string(c.index));
}

class LinkPieceTest : public testing::TestWithParam<LinkCase> { };

TEST_P(LinkPieceTest, APieceOutsideThePairIsEmptyNeverReadPastTheList)
{
    EXPECT_EQ(BannerTexts::linkPiece(GetParam().pair, GetParam().index), GetParam().piece);
}

// An empty entry on either side of the comma comes back empty, an index past the last entry or
// below zero gives an empty piece, and a three-entry list is indexed the same way.
INSTANTIATE_TEST_SUITE_P(Pairs, LinkPieceTest,
    testing::Values(LinkCase { "http://m/1,http://s/1", 0, "http://m/1" }, LinkCase { "http://m/1,http://s/1", 1, "http://s/1" },
        LinkCase { ",http://s/1", 0, "" }, LinkCase { "http://m/1,", 1, "" }, LinkCase { "http://m/1", 0, "http://m/1" },
        LinkCase { "http://m/1", 1, "" }, LinkCase { "", 1, "" }, LinkCase { "a,b", 2, "" }, LinkCase { "a,b", -1, "" },
        LinkCase { "a,b,c", 2, "c" }));

TEST(BannerMessageTest, TheModelNumberSitsBetweenTheColonAndTheSpacedLensNote)
{
    // A numeric model is written as its digits, so Json(42) gives the same shape as a string.
    EXPECT_EQ(BannerTexts::message("A1"), "编号：A1   含镜片     ");
    EXPECT_EQ(BannerTexts::message(Json(42)), "编号：42   含镜片     ");
}

class ProductBannerTest : public TryOnScreenTest {
protected:
    void SetUp() override
    {
        TryOnScreenTest::SetUp();
        open();
        // Chooses the "取消" item of the menu so that each test starts from the bare screen.
        chooseInMenu("取消");
    }
};

TEST_F(ProductBannerTest, ATappedFrameShowsOneBannerAndASecondTapRefreshesIt)
{
    // Price, model, id and link pair go in as strings here and as Json numbers in the second call,
    // covering both forms.
    screen->showDetail("198.00", "TX-QK-001", "1001", "http://m/1001,http://s/1001");
    auto banner = screen->topWarningView();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->superview(), screen->view());
    // back() is the last subview added, the one drawn above the others.
    EXPECT_EQ(screen->view()->subviews().back(), banner) << "on top of the screen's views";
    EXPECT_EQ(banner->warningText(), "编号：TX-QK-001   含镜片     ");
    EXPECT_EQ(banner->iconIgv()->title(ControlState::Normal), "￥198.");
    EXPECT_EQ(screen->nowID(), "1001");
    EXPECT_EQ(screen->detailViewURl(), "http://m/1001,http://s/1001");
    // After advance(1) the slide-in has finished, so frame() is the resting frame at x 0, 768
    // points wide.
    advance(1);
    EXPECT_EQ(banner->frame(), Rect::make(0, 706, 768, 30));

    screen->showDetail(Json(25800), "TX-BK-002", Json(1002), "http://m/1002,http://s/1002");
    // The second call reuses the same banner object; 25800 as text loses its last two characters
    // and gives "258".
    EXPECT_EQ(screen->topWarningView(), banner);
    EXPECT_EQ(banner->warningText(), "编号：TX-BK-002   含镜片     ");
    EXPECT_EQ(banner->iconIgv()->title(ControlState::Normal), "￥258");
    EXPECT_EQ(screen->nowID(), "1002");
    EXPECT_EQ(screen->detailViewURl(), "http://m/1002,http://s/1002");

    // However often it was shown, the price button asks once: one dialog.
    advance(1);
    tapOn(*banner->iconIgv());
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(ProductBannerTest, AShortPriceGivesAnEmptyTitleNotACrash)
{
    // "9" has fewer than three characters, so the title is just the currency sign.
    screen->showDetail("9", "A1", "7", "");
    EXPECT_EQ(screen->topWarningView()->iconIgv()->title(ControlState::Normal), "￥");
}

TEST_F(ProductBannerTest, ABannerTheCustomerClosedComesBackWithTheNextFrame)
{
    screen->showDetail("198.00", "A1", "1", "a,b");
    advance(1);
    auto banner = screen->topWarningView();
    // Tapping delet slides the banner out and it leaves the view tree within the second; the next
    // showDetail adds the same object back.
    tapOn(*banner->delet());
    advance(1);
    EXPECT_EQ(banner->superview(), nullptr);
    screen->showDetail("98.00", "A2", "2", "c,d");
    EXPECT_EQ(banner->superview(), screen->view());
}

TEST_F(ProductBannerTest, TheBannerLiesInThePhotoAreaAndIsDrawn)
{
    screen->tryImgView()->setPicture(facePhoto());
    screen->showDetail("198.00", "TX-QK-001", "1001", "a,b");
    advance(1);
    const PixelBuffer pixels = Renderer::renderWindow(*window, 2).pixels();
    // The price button's own blue, right of the message.
    const auto price = screen->topWarningView()->iconIgv();
    const Point centre = price->convertPointToView(price->bounds().center(), nullptr);
    // Pixels are at scale 2, so point coordinates double; 100 pixels is 50 points left of the
    // centre, which is still inside the 120-point-wide button.
    const Rgba8 pixel = pixels.at(int(centre.x * 2) - 100, int(centre.y * 2));
    // Blue above 230 and at least 60 over red sets the button apart from the pale banner and the
    // photo under it.
    EXPECT_GT(pixel.b, 230);
    EXPECT_GT(pixel.b, pixel.r + 60);
}

class OlderBannerTest : public ProductBannerTest {
protected:
    // Reporting an older system version makes the screen use its earlier layout.
    std::string systemVersion() const override { return "6.1"; }
};

TEST_F(OlderBannerTest, BeforeSevenTheBannerSitsAt250)
{
    screen->showDetail("198.00", "A1", "1", "a,b");
    advance(1);
    // Width and height are as on newer versions; only y differs, 250 instead of 706.
    EXPECT_EQ(screen->topWarningView()->frame(), Rect::make(0, 250, 768, 30));
}

TEST_F(ProductBannerTest, TheRouteDialogAsksWithTwoButtonsAndASwitchThatSetsNoNote)
{
    screen->showDetail("198.00", "A1", "1", "a,b");
    advance(1);
    tapOn(*screen->topWarningView()->iconIgv());
    ASSERT_EQ(alerts().size(), 1u);
    auto alert = alerts().front();
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "用淘宝请戳我", "用汀溪官网请戳我" }));
    EXPECT_TRUE(alert->useMotionEffects());

    auto content = alert->containerView();
    ASSERT_TRUE(content);
    // The container holds the heading, the note and the switch in that order, which the casts
    // below rely on.
    EXPECT_EQ(content->frame(), Rect::make(0, 0, 290, 140));
    ASSERT_EQ(content->subviews().size(), 3u);
    auto heading = std::dynamic_pointer_cast<Label>(content->subviews()[0]);
    auto note = std::dynamic_pointer_cast<Label>(content->subviews()[1]);
    auto toggle = std::dynamic_pointer_cast<Switch>(content->subviews()[2]);
    ASSERT_TRUE(heading && note && toggle);
    EXPECT_EQ(heading->text(), "请选择购买途径");
    EXPECT_EQ(heading->frame(), Rect::make(0, 5, 290, 20));
    EXPECT_EQ(note->text(), "不再提醒");
    EXPECT_EQ(note->frame(), Rect::make(90, 105, 80, 20));
    EXPECT_EQ(toggle->frame().origin, (Point { 155, 100 }));
    EXPECT_FALSE(toggle->isOn());

    advance(1);
    // Switching on sets noNote and switching off clears it again, so the setting follows the
    // switch's current state.
    tapOn(*toggle);
    EXPECT_TRUE(LogicManager::getSingleton()->noNote());
    tapOn(*toggle);
    EXPECT_FALSE(LogicManager::getSingleton()->noNote()) << "on and off again leaves it NO";

    const PixelBuffer pixels = Renderer::renderWindow(*window, 2).pixels();
    const Rect plate = alert->dialogView()->convertRectToView(alert->dialogView()->bounds(), nullptr);
    // Counts the scale-2 pixels inside the dialog plate whose red is below 100; more than 200
    // means text was drawn on it.
    int dark = 0;
    for (int y = int(plate.minY() * 2); y < int(plate.maxY() * 2); ++y)
        for (int x = int(plate.minX() * 2); x < int(plate.maxX() * 2); ++x)
            dark += pixels.at(x, y).r < 100 ? 1 : 0;
    EXPECT_GT(dark, 200) << "the dialog's texts are drawn";
}

} // namespace
