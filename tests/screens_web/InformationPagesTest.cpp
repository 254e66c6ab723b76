/*
 * Checks the about panel's four tiles and the information pages they open against the shop's
 * sample site on loopback. The tests push the panel or a WebViewController with a page number onto
 * the fixture's navigation stack. A tap or a direct delegate call then drives a load. Afterwards
 * they read the title label, the web view's URL and title, the server's recorded requests, the
 * window's progress overlays, the toasts and rendered pixels. The static pageTitle and pageURL
 * table is checked on its own with an overridden shop address.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "screens/SetupViewController.h"
#include "screens/WebViewController.h"
#include "tests/screens_web/InformationScreensFixture.h"
#include "tests/support/LoopbackServer.h"

namespace {

// The site's header colour, the shop's blue.
bool isSiteBlue(Rgba8 pixel)
{
    // Each channel must lie within 11 of (17, 121, 247).
    return std::abs(pixel.r - 17) < 12 && std::abs(pixel.g - 121) < 12 && std::abs(pixel.b - 247) < 12;
}

class InformationPagesTest : public InformationScreensTest {
protected:
    std::shared_ptr<SetupViewController> openPanel()
    {
        auto panel = SetupViewController::create();
        // Pushed without animation and laid out at once, so the tiles have frames to tap.
        navigation->pushViewController(panel, false);
        window->layoutIfNeeded();
        return panel;
    }

    std::shared_ptr<WebViewController> openPage(int num)
    {
        auto page = WebViewController::create();
        // The number is set before the push, since the tests read the title right after pushing.
        page->setNum(num);
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        return page;
    }

    // Waits for the page to be in: loaded, its overlay gone.
    bool waitForLoad(const WebViewController& page)
    {
        // A page is in when the web view has stopped loading and no overlay is left on the window,
        // because overlays are removed on finish or failure.
        return waitFor([&] { return !page.introWeb()->isLoading() && windowOverlays().empty(); });
    }
};

TEST_F(InformationPagesTest, EachTileOpensItsPageWithItsTitleFromTheShopsServer)
{
    struct Case {
        int tile;
        const char* title;
        const char* path;
    };
    const Case cases[] = {
        { 1, "汀溪由来", "/about.html" },
        { 2, "我们的追求", "/persue.html" },
        { 3, "眼镜质量", "/quality.html" },
        { 4, "联系我们", "/contactus.html" },
    };
    auto panel = openPanel();
    const std::shared_ptr<View> tiles[] = { panel->btn1(), panel->btn2(), panel->btn3(), panel->btn4() };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Tiles are numbered 1 to 4, and each opens the page with the same number.
        const auto& tile = tiles[c.tile - 1];
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->tag(), c.tile);
        EXPECT_TRUE(tile->isUserInteractionEnabled());
        EXPECT_EQ(tile->borderColor(), Color::rgb255(213, 213, 213));
        EXPECT_EQ(tile->borderWidth(), 1);
        EXPECT_EQ(tile->cornerRadius(), 5);

        // Earlier requests are cleared, so only requests after this tap are searched for this
        // tile's path.
        m_server.clearRequests();
        tapOn(*tile);
        auto page = std::dynamic_pointer_cast<WebViewController>(navigation->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->num(), c.tile);
        // Pushed with animation: the panel stays until the slide ends.
        EXPECT_EQ(panel->view()->superview(), navigation->view());
        // The 0.1 s margin lets the push transition finish before the panel is expected to be
        // removed.
        advance(NavigationController::kTransitionDuration + 0.1);
        EXPECT_EQ(panel->view()->superview(), nullptr);
        EXPECT_TRUE(navigation->isNavigationBarHidden());

        ASSERT_TRUE(page->hahaLabel());
        EXPECT_EQ(page->hahaLabel()->text(), c.title);
        ASSERT_TRUE(page->introWeb());
        EXPECT_TRUE(page->introWeb()->scalesPageToFit());
        ASSERT_TRUE(waitForLoad(*page));
        // The engine may still be asking for the previous page's icon: look for the page.
        const auto requests = m_server.requests();
        EXPECT_NE(std::find(requests.begin(), requests.end(), c.path), requests.end());
        ASSERT_TRUE(page->introWeb()->currentURL());
        EXPECT_EQ(page->introWeb()->currentURL()->absoluteString(), m_server.baseURL() + c.path);
        EXPECT_EQ(page->introWeb()->title(), std::string(c.title) + " - 汀溪眼镜");

        // Popping without animation returns straight to the panel for the next tile.
        navigation->popViewController(false);
    }
}

TEST_F(InformationPagesTest, PageNumbersGiveTheirTitlesAndAddressesAndOthersNone)
{
    // pageURL builds its addresses from this base. Pages 0 to 4 have entries, and -1 and 5 get
    // none.
    Settings::shared().setOverride("shop_base_url", "http://www.shop.example");
    struct Case {
        int num;
        std::optional<std::string> title;
        std::optional<std::string> address;
    };
    const std::vector<Case> cases = {
        { 0, "加入我们", "http://www.shop.example/join_us.html" },
        { 1, "汀溪由来", "http://www.shop.example/about.html" },
        { 2, "我们的追求", "http://www.shop.example/persue.html" },
        { 3, "眼镜质量", "http://www.shop.example/quality.html" },
        { 4, "联系我们", "http://www.shop.example/contactus.html" },
        { -1, std::nullopt, std::nullopt },
        { 5, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        EXPECT_EQ(WebViewController::pageTitle(c.num), c.title);
        const auto url = WebViewController::pageURL(c.num);
        // Presence is asserted first so the address is dereferenced only when it exists.
        ASSERT_EQ(url.has_value(), c.address.has_value());
        if (url) {
            EXPECT_EQ(url->absoluteString(), *c.address);
        }
    }
}

TEST_F(InformationPagesTest, TheJoinUsPageIsPageZeroAndAPageOutsideTheTableAsksNothing)
{
    // Made as the home screen makes it: nothing set, so page 0.
    auto join = WebViewController::create();
    EXPECT_EQ(join->num(), 0);
    navigation->pushViewController(join, false);
    EXPECT_EQ(join->hahaLabel()->text(), "加入我们");
    ASSERT_TRUE(waitForLoad(*join));
    // This test's server has been asked nothing before, so the first request is the join-us page.
    EXPECT_EQ(m_server.requests().front(), "/join_us.html");
    navigation->popViewController(false);

    m_server.clearRequests();
    // Page 7 is outside the table: its title is not replaced, nothing loads and no overlay or
    // toast appears.
    auto nowhere = openPage(7);
    RunLoop::main().runPending();
    // The layout file's title stays; a request without an address loads nothing.
    EXPECT_EQ(nowhere->hahaLabel()->text(), "汀溪眼镜");
    EXPECT_FALSE(nowhere->introWeb()->isLoading());
    EXPECT_FALSE(nowhere->introWeb()->currentURL());
    EXPECT_TRUE(windowOverlays().empty());
    // (The engine may still ask for the join-us page's icon, but for no page.)
    for (const auto& request : m_server.requests())
        EXPECT_EQ(request.find(".html"), std::string::npos) << request;
    EXPECT_TRUE(toastsIn(*nowhere->view()).empty());
}

TEST_F(InformationPagesTest, AFailedLoadShowsTheToastOnceAndLeavesNoOverlay)
{
    // With no service at the shop address the load fails. The toast is awaited first, then the end
    // of the load.
    Settings::shared().setOverride("shop_base_url", "http://127.0.0.1:" + std::to_string(closedLoopbackPort()));
    auto page = openPage(3);
    EXPECT_EQ(page->hahaLabel()->text(), "眼镜质量");
    ASSERT_TRUE(waitFor([&] { return !toastsIn(*page->view()).empty(); }));
    ASSERT_TRUE(waitForLoad(*page));
    const auto toasts = toastsIn(*page->view());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts.front()->text(), "网络异常");

    // No retry; the back button still takes the page away.
    RunLoop::main().runPending();
    EXPECT_EQ(toastsIn(*page->view()).size(), 1u);
    auto back = backButtonOf(*page->view());
    ASSERT_TRUE(back);
    tapOn(*back);
    EXPECT_EQ(navigation->topViewController(), home);
}

TEST_F(InformationPagesTest, EveryStartAddsAnOverlayAndTheFirstFinishOrFailureRemovesThemAll)
{
    // Page -1 has no address, so no real load interferes with the delegate calls made directly
    // below.
    auto page = openPage(-1);
    auto web = page->introWeb();
    for (const bool fails : { false, true }) {
        SCOPED_TRACE(fails ? "failure" : "finish");
        page->webViewDidStartLoad(*web);
        page->webViewDidStartLoad(*web);
        const auto overlays = windowOverlays();
        // Each start adds its own overlay: two starts, two overlays.
        ASSERT_EQ(overlays.size(), 2u);
        // The overlay holds the page weakly as its delegate, so the locked pointer is compared as
        // a ProgressOverlayDelegate.
        EXPECT_EQ(overlays[0]->delegate().lock().get(), static_cast<ProgressOverlayDelegate*>(page.get()));
        EXPECT_FALSE(overlays[0]->labelText());
        if (fails)
            page->webViewDidFailLoadWithError(*web, URLError { -1004, "could not connect" });
        else
            page->webViewDidFinishLoad(*web);
        // One finish or failure removes every overlay. A failure adds one toast and a finish none.
        EXPECT_TRUE(windowOverlays().empty());
        EXPECT_EQ(toastsIn(*page->view()).size(), fails ? 1u : 0u);
    }
}

TEST_F(InformationPagesTest, BackFromAPageIsAnimatedAndFromThePanelItIsNot)
{
    auto panel = openPanel();
    auto page = openPage(-1);

    auto pageBack = backButtonOf(*page->view());
    ASSERT_TRUE(pageBack);
    tapOn(*pageBack);
    EXPECT_EQ(navigation->topViewController(), panel);
    // The page's back pops with animation, so its view stays until the transition ends. The
    // panel's back removes its view at once.
    EXPECT_EQ(page->view()->superview(), navigation->view()) << "still sliding out";
    advance(NavigationController::kTransitionDuration + 0.1);
    EXPECT_EQ(page->view()->superview(), nullptr);

    auto panelBack = backButtonOf(*panel->view());
    ASSERT_TRUE(panelBack);
    tapOn(*panelBack);
    EXPECT_EQ(navigation->topViewController(), home);
    EXPECT_EQ(panel->view()->superview(), nullptr) << "gone at once";
}

TEST_F(InformationPagesTest, TheSitesOwnHeaderShowsBelowThePagesTitleBar)
{
    auto page = openPage(1);
    ASSERT_TRUE(waitForLoad(*page));
    auto web = page->introWeb();
    // The web view starts 64 points down, below the page's own title bar.
    EXPECT_EQ(web->frame().minY(), 64);
    // The engine paints asynchronously, so the test waits until the web view's own picture shows
    // the site's blue near its top.
    ASSERT_TRUE(waitForPaint(*web, [](const PixelBuffer& pixels) { return isSiteBlue(pixels.at(384, 10)); }));

    // At the screen's scale: the page's own light title bar over the status bar's strip, then
    // the site's blue header right below it, then the page's white.
    constexpr double kScale = 2;
    const auto pixels = Renderer::renderWindow(*window, kScale).pixels();
    // Point coordinates are multiplied by the scale of 2 to index the pixel buffer.
    auto at = [&](double x, double y) { return pixels.at(static_cast<int>(x * kScale), static_cast<int>(y * kScale)); };
    // y 5 lies in the status bar's strip and y 40 in the title bar, both light. y 66 and 100 fall
    // inside the site's header, which starts at 64, and y 600 in the page's white body.
    EXPECT_GT(at(384, 5).r, 235);
    EXPECT_GT(at(700, 40).r, 235);
    EXPECT_TRUE(isSiteBlue(at(700, 66)));
    EXPECT_TRUE(isSiteBlue(at(700, 100)));
    EXPECT_GT(at(700, 600).r, 235);
    EXPECT_GT(at(700, 600).g, 235);
    // The back button's mark in the accent colour, in the title bar.
    bool accent = false;
    // Scans x 10 to 70 at y 42 in half-point steps and stops at the first pixel that is strongly
    // blue and low in red.
    for (double x = 10; x < 70 && !accent; x += 0.5)
        accent = at(x, 42).b > 200 && at(x, 42).r < 120;
    EXPECT_TRUE(accent);
}

} // namespace
