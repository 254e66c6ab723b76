#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/BackButtonBuilder.h"
#include "catalogue/DetailWebViewController.h"
#include "platform/packages/WebView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "tests/catalogue/StarScreensFixture.h"
#include "tests/support/LoopbackServer.h"

namespace {

// A page load takes about half a second; the engine's first start a few.
constexpr double kLoadWait = 30;

const Json kStars = Json::array();

class ProductPageTest : public StarScreensTest {
protected:
    // The test main made the application object the engine needs.
    static void SetUpTestSuite() { ASSERT_TRUE(WebView::runtimeAvailable()); }

    std::shared_ptr<DetailWebViewController> openPage(const std::string& goodID, const std::string& detailUrl)
    {
        auto page = DetailWebViewController::create();
        page->setGoodID(goodID);
        page->setDetailUrl(detailUrl);
        // Not animated: moving the hand clock on would also let the page load meanwhile.
        navigation->pushViewController(page, false);
        return page;
    }

    static std::shared_ptr<Button> backButton(ViewController& screen)
    {
        const auto& items = screen.navigationItem()->leftBarButtonItems();
        return items.size() == 2 ? std::dynamic_pointer_cast<Button>(items[1]->customView()) : nullptr;
    }
};

TEST_F(ProductPageTest, AnEmptyLinkOpensTheShopsOwnProductPageOfTheGoods)
{
    startShop(kStars);
    m_server.clearRequests();
    auto page = openPage("G100", "");
    auto web = page->detailWeb();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->superview(), page->view());
    EXPECT_EQ(web->frame(), Rect::make(0, 0, 768, 1024));
    EXPECT_TRUE(web->scalesPageToFit());

    // While the page loads, an overlay covers the key window; it is gone once the page is in.
    ASSERT_TRUE(waitFor([&] { return !windowOverlays().empty(); }, kLoadWait));
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && windowOverlays().empty(); }, kLoadWait));
    ASSERT_FALSE(m_server.requests().empty());
    EXPECT_EQ(m_server.requests().front(), "/?product-G100.html");
    ASSERT_TRUE(web->currentURL());
    EXPECT_EQ(web->currentURL()->absoluteString(), m_server.baseURL() + "/?product-G100.html");
    EXPECT_EQ(web->title(), "T-100");

    // The page's own green fills the screen, once the engine has painted it.
    const auto green = [](Rgba8 pixel) { return pixel.r < 40 && pixel.g > 215 && pixel.b < 40; };
    EXPECT_TRUE(waitFor(
        [&] {
            web->refreshSnapshot();
            return green(Renderer::render(*web, 1).pixels().at(384, 600));
        },
        kLoadWait));
    EXPECT_TRUE(green(Renderer::renderWindow(*window, 1).pixels().at(384, 600)));
}

TEST_F(ProductPageTest, TheAddressIsTheLinkUnchangedOrTheShopsPageWhenTheLinkIsEmpty)
{
    Settings::shared().setOverride("shop_base_url", "http://shop.example:8080");
    struct Case {
        const char* goodID;
        const char* detailUrl;
        std::optional<std::string> address;
    };
    const std::vector<Case> cases = {
        { "G100", "", "http://shop.example:8080/?product-G100.html" },
        { "", "", "http://shop.example:8080/?product-.html" },
        { "G100", "http://market.example/item.htm?id=7&spm=a%2Fb", "http://market.example/item.htm?id=7&spm=a%2Fb" },
        { "G100", "https://shop.example/?product-9.html", "https://shop.example/?product-9.html" },
        { "G100", "not an address", std::nullopt },
        { "G100", "javascript:alert(1)", std::nullopt },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.detailUrl);
        auto page = DetailWebViewController::create();
        page->setGoodID(test.goodID);
        page->setDetailUrl(test.detailUrl);
        const auto url = page->pageURL();
        ASSERT_EQ(url.has_value(), test.address.has_value());
        if (url) {
            EXPECT_EQ(url->absoluteString(), *test.address);
        }
    }
}

TEST_F(ProductPageTest, ALinkIsLoadedAsItIsAndAFailedLoadLeavesNoOverlay)
{
    startShop(kStars);
    writeFile(m_folder / "market.html", "<!DOCTYPE html><html><body>market</body></html>");
    m_server.clearRequests();
    auto page = openPage("G100", m_server.baseURL() + "/market.html?id=7&from=%E6%B1%80");
    auto web = page->detailWeb();
    ASSERT_TRUE(waitFor([&] { return !m_server.requests().empty() && !web->isLoading(); }, kLoadWait));
    EXPECT_EQ(m_server.requests().front(), "/market.html?id=7&from=%E6%B1%80");
    ASSERT_TRUE(waitFor([&] { return windowOverlays().empty(); }, kLoadWait));

    // Nothing listens there: the load fails, silently, and takes its overlay with it.
    navigation->popViewController(false);
    auto failing = openPage("G100", "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/item");
    ASSERT_TRUE(waitFor([&] { return !failing->detailWeb()->isLoading() && windowOverlays().empty(); }, kLoadWait));
    EXPECT_TRUE(toastsIn(*failing->view()).empty());
}

TEST_F(ProductPageTest, AnInvalidLinkLoadsNothingShowsNoOverlayAndTheBackButtonStillWorks)
{
    startShop(kStars);
    m_server.clearRequests();
    auto page = openPage("G100", "not an address");
    RunLoop::main().runPending();
    auto web = page->detailWeb();
    EXPECT_FALSE(web->isLoading());
    EXPECT_FALSE(web->currentURL());
    EXPECT_TRUE(windowOverlays().empty());
    EXPECT_TRUE(m_server.requests().empty());

    auto button = backButton(*page);
    ASSERT_TRUE(button);
    button->sendActions(ControlEvent::TouchUpInside);
    EXPECT_EQ(navigation->topViewController(), tryOn);
}

TEST_F(ProductPageTest, EveryStartAddsAnOverlayAndTheFirstFinishOrFailureRemovesThemAll)
{
    startShop(kStars);
    auto page = openPage("G100", "not an address");
    auto web = page->detailWeb();
    for (const bool fails : { false, true }) {
        SCOPED_TRACE(fails ? "failure" : "finish");
        page->webViewDidStartLoad(*web);
        page->webViewDidStartLoad(*web);
        const auto overlays = windowOverlays();
        ASSERT_EQ(overlays.size(), 2u);
        EXPECT_EQ(overlays[0]->delegate().lock().get(), static_cast<ProgressOverlayDelegate*>(page.get()));
        EXPECT_FALSE(overlays[0]->labelText());
        if (fails)
            page->webViewDidFailLoadWithError(*web, URLError { -1004, "could not connect" });
        else
            page->webViewDidFinishLoad(*web);
        EXPECT_TRUE(windowOverlays().empty());
        // A second report finds nothing to remove.
        page->webViewDidFinishLoad(*web);
        EXPECT_TRUE(windowOverlays().empty());
    }
}

TEST_F(ProductPageTest, ThePageStartsBelowTheBarsWhichCoverTheStatusBarTooAndScrollsOnUnderThem)
{
    startShop(kStars);
    // A site with a red header on a long green page.
    writeFile(m_folder / ShopData::kPublicFolder / "bands.html",
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0;background:#00ff00\">"
        "<div style=\"height:60px;background:#ff0000\"></div><div style=\"height:3000px\"></div></body></html>");
    const auto red = [](Rgba8 pixel) { return pixel.r > 215 && pixel.g < 40 && pixel.b < 40; };
    const auto green = [](Rgba8 pixel) { return pixel.r < 40 && pixel.g > 215 && pixel.b < 40; };
    struct Case {
        const char* version;
        double inset; // the web view's top inset
        Rect pageArea; // where the page is shown, in the window
        bool underBars; // the view runs under the bars, which cover the status bar too
    };
    // From 7.0 the page's view runs under the bars and its web view's content is inset below
    // them; before, the view itself starts below the bars.
    for (const Case c : { Case { "7.0", 64, Rect::make(0, 0, 768, 1024), true },
             Case { "6.1", 0, Rect::make(0, 64, 768, 960), false } }) {
        SCOPED_TRACE(c.version);
        Screen::mainScreen().setSystemVersion(c.version);
        auto page = openPage("G100", m_server.baseURL() + "/bands.html");
        auto web = page->detailWeb();
        window->layoutIfNeeded();
        EXPECT_EQ(web->contentInset().top, c.inset);
        EXPECT_EQ(web->convertRectToView(web->pageRect(), nullptr), c.pageArea);
        ASSERT_TRUE(waitFor([&] { return !web->isLoading() && windowOverlays().empty(); }, kLoadWait));
        // Web view points of the page's start, and of a point 105 page pixels further down.
        const int start = static_cast<int>(c.inset);
        const int below = start + 105;
        auto webPixelAt = [&](int y) {
            web->refreshSnapshot();
            return Renderer::render(*web, 1).pixels().at(700, y);
        };
        ASSERT_TRUE(waitFor([&] { return red(webPixelAt(start + 5)) && green(webPixelAt(below)); }, kLoadWait));
        EXPECT_FALSE(red(webPixelAt(start - 1)));

        // At the screen's scale: the bar from the top (on 7.0), the site's header right below
        // it, then the page.
        constexpr double kScale = 2;
        auto pixels = Renderer::renderWindow(*window, kScale).pixels();
        auto at = [&](double x, double y) { return pixels.at(static_cast<int>(x * kScale), static_cast<int>(y * kScale)); };
        EXPECT_GT(at(700, 30).r, 235);
        EXPECT_EQ(at(700, 8) == at(700, 30), c.underBars);
        EXPECT_FALSE(green(at(700, 8)));
        EXPECT_TRUE(red(at(700, 66)));
        EXPECT_TRUE(red(at(700, 120)));
        EXPECT_TRUE(green(at(700, 130)));

        // Scrolled by 100 page pixels (the page fits the view at zoom 1): the header moves up. On
        // 7.0 it goes on under the bar, which lets 2 % of it through; before, it leaves the view.
        web->scrollBy(0, 100);
        ASSERT_TRUE(waitFor([&] { return green(webPixelAt(start + 5)); }, kLoadWait));
        EXPECT_EQ(red(webPixelAt(10)), c.underBars);
        pixels = Renderer::renderWindow(*window, kScale).pixels();
        const Rgba8 overHeader = at(700, 10);
        const Rgba8 overPage = at(700, 50);
        EXPECT_EQ(overHeader.r >= overHeader.g + 3, c.underBars) << int(overHeader.r) << " " << int(overHeader.g);
        EXPECT_EQ(overPage.g >= overPage.r + 3, c.underBars) << int(overPage.r) << " " << int(overPage.g);
        EXPECT_GT(overHeader.r, 235);
        EXPECT_TRUE(green(at(700, 66)));
        navigation->popViewController(false);
    }
}

TEST_F(ProductPageTest, TitleAndBackButton)
{
    startShop(kStars);
    for (const auto& [version, space] : std::vector<std::pair<std::string, double>> { { "7.0", -15 }, { "6.1", 0 } }) {
        SCOPED_TRACE(version);
        Screen::mainScreen().setSystemVersion(version);
        auto page = DetailWebViewController::create();
        page->setDetailUrl("not an address");
        page->view();

        auto title = std::dynamic_pointer_cast<Label>(page->navigationItem()->titleView());
        ASSERT_TRUE(title);
        EXPECT_EQ(title->frame(), Rect::make(0, 2, 100, 42));
        EXPECT_EQ(title->text(), "眼镜详情");
        EXPECT_EQ(title->textColor(), Color::rgb255(17, 121, 247, 0.9));
        EXPECT_EQ(title->textAlignment(), TextAlignment::Center);
        EXPECT_EQ(title->font(), Font::named("AppleGothic", 17));

        const auto& items = page->navigationItem()->leftBarButtonItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_TRUE(items[0]->isFixedSpace());
        EXPECT_EQ(items[0]->width(), space);
        auto button = backButton(*page);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->frame(), Rect::make(0, 3, 70, 40));
        EXPECT_TRUE(samePixels(button->backgroundPicture(ControlState::Normal), Picture::named("backbt")));
        EXPECT_TRUE(samePixels(button->backgroundPicture(ControlState::Highlighted), Picture::named("backbt_down")));

        navigation->pushViewController(page, false);
        button->sendActions(ControlEvent::TouchUpInside);
        EXPECT_EQ(navigation->topViewController(), tryOn);
        EXPECT_EQ(page->view()->superview(), navigation->view()) << "popped with animation";
        advance(NavigationController::kTransitionDuration + 0.1);
        EXPECT_EQ(page->view()->superview(), nullptr);
    }
}

} // namespace
