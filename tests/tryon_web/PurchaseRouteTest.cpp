/*
 * Tests the route from the try-on banner's price icon to the product page. The frame's links come
 * as a comma-separated pair. Tapping the icon either raises a dialog whose buttons choose a link,
 * or, with LogicManager's no-note flag set, opens the remembered choice directly. SetUp opens the
 * screen and cancels its menu. tapPrice shows the banner and taps its icon, pressRoute taps a
 * dialog button, and page returns the product page if it is on top. The base fixture resets both
 * LogicManager flags in SetUp and TearDown.
 */
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "catalogue/DetailWebViewController.h"
#include "tests/tryon/TryOnScreenFixture.h"
#include "tryon/TopWarningView.h"

namespace {

// The price button's road to the product page, with the real page pushed.
class PurchaseRouteTest : public TryOnScreenTest {
protected:
    void SetUp() override
    {
        TryOnScreenTest::SetUp();
        open();
        chooseInMenu("取消");
    }

    // Shows the banner of a frame with these links and taps its price button.
    void tapPrice(const std::string& links)
    {
        screen->showDetail("198.00", "TX-QK-001", "1001", links);
        // Lets the banner appear before its icon is tapped.
        advance(1);
        tapOn(*screen->topWarningView()->iconIgv());
    }

    // Presses the dialog's button of `index` with a real tap.
    void pressRoute(int index)
    {
        // Exactly one dialog must be up. The clock then advances so its buttons have finished
        // appearing and can take the tap.
        ASSERT_EQ(alerts().size(), 1u);
        auto alert = alerts().front();
        advance(1);
        ASSERT_GT(alert->buttons().size(), static_cast<std::size_t>(index));
        tapOn(*alert->buttons()[index]);
    }

    [[nodiscard]] std::shared_ptr<DetailWebViewController> page() const
    {
        return std::dynamic_pointer_cast<DetailWebViewController>(navigation->topViewController());
    }
};

// The dialog button index and the link it must open: button 0 opens the first link of the pair and
// button 1 the second.
struct RouteCase {
    int button;
    std::string link;
};

// Names the case in test listings by its button.
void PrintTo(const RouteCase& routeCase, std::ostream* out)
{
    *out << "button " << routeCase.button;
}

class RouteButtonTest : public PurchaseRouteTest, public testing::WithParamInterface<RouteCase> { };

TEST_P(RouteButtonTest, EachButtonOpensItsLinkAndIsRemembered)
{
    tapPrice("http://m/1001,http://s/1001");
    pressRoute(GetParam().button);
    auto product = page();
    ASSERT_TRUE(product);
    EXPECT_EQ(product->goodID(), "1001");
    EXPECT_EQ(product->detailUrl(), GetParam().link);
    // Pressing a button stores its index as the remembered choice.
    EXPECT_EQ(LogicManager::getSingleton()->chos(), GetParam().button);
    advance(1);
    EXPECT_TRUE(alerts().empty()) << "the dialog closes";
}

INSTANTIATE_TEST_SUITE_P(Buttons, RouteButtonTest,
    testing::Values(RouteCase { 0, "http://m/1001" }, RouteCase { 1, "http://s/1001" }),
    [](const testing::TestParamInfo<RouteCase>& info) { return "Button" + std::to_string(info.param.button); });

TEST_F(PurchaseRouteTest, WithNoNoteTheRememberedRouteOpensWithoutADialog)
{
    LogicManager::getSingleton()->setNoNote(true);
    LogicManager::getSingleton()->setChos(1);
    tapPrice("http://m/1001,http://s/1001");
    EXPECT_TRUE(alerts().empty());
    ASSERT_TRUE(page());
    EXPECT_EQ(page()->detailUrl(), "http://s/1001");
}

TEST_F(PurchaseRouteTest, ASwitchLeftOnAndAButtonPressedSkipTheDialogFromThenOn)
{
    tapPrice("http://m/1001,http://s/1001");
    auto alert = alerts().front();
    advance(1);
    // The switch is taken as the dialog container's last subview. Turning it on before pressing a
    // button sets no-note, so later taps skip the dialog.
    auto toggle = alert->containerView()->subviews().back();
    tapOn(*toggle);
    pressRoute(1);
    advance(1);
    // Returns to the try-on screen so that its banner can be tapped again.
    navigation->popToViewController(screen, false);

    tapPrice("http://m/1002,http://s/1002");
    EXPECT_TRUE(alerts().empty());
    ASSERT_TRUE(page());
    EXPECT_EQ(page()->detailUrl(), "http://s/1002");
}

TEST_F(PurchaseRouteTest, APairWithoutACommaOpensThePageWithAnEmptyLinkThatFallsBackToTheShop)
{
    LogicManager::getSingleton()->setNoNote(true);
    LogicManager::getSingleton()->setChos(1);
    // With no comma the second link is empty, so the remembered choice 1 opens the page with an
    // empty link, and the page falls back to the shop server's product path for id 1001.
    tapPrice("http://m/1001");
    auto product = page();
    ASSERT_TRUE(product);
    EXPECT_EQ(product->detailUrl(), "");
    ASSERT_TRUE(product->pageURL());
    EXPECT_EQ(product->pageURL()->absoluteString(), m_server.baseURL() + "/?product-1001.html");
}

} // namespace
