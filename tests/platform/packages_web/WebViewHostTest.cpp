#include <memory>

#include <QWidget>
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/packages/WebView.h"
#include "platform/packages/WebViewHost.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace {

// The desktop window's side of web views: where their live pages are put.
class WebViewHostTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(WebView::runtimeAvailable()); }

    void SetUp() override
    {
        RunLoop::main().reset();
        window = Window::create(Rect::make(0, 0, 768, 1024));
        container = View::create(Rect::make(10, 10, 600, 600));
        window->addSubview(container);
        view = WebView::create(Rect::make(50, 60, 200, 100));
        container->addSubview(view);
        // Makes the engine's widget, and a first picture of it: the engine has drawn.
        view->evaluateScript("1");
        view->refreshSnapshot();
        pageWidget = view->nativeWidget();
        host = std::make_unique<QWidget>();
        host->resize(768, 1024);
    }
    void TearDown() override
    {
        if (host)
            WebViewHost::release(host.get());
        view.reset();
        RunLoop::main().reset();
    }

    [[nodiscard]] bool shownInHost() const
    {
        return pageWidget->parentWidget() == host.get() && pageWidget->isVisibleTo(host.get());
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> container;
    std::shared_ptr<WebView> view;
    QWidget* pageWidget = nullptr;
    std::unique_ptr<QWidget> host;
};

TEST_F(WebViewHostTest, PutsThePageOverTheViewsFrameInWindowCoordinates)
{
    ASSERT_TRUE(pageWidget);
    WebViewHost::place(host.get(), *window);
    EXPECT_TRUE(shownInHost());
    EXPECT_EQ(pageWidget->geometry(), QRect(60, 70, 200, 100));

    container->setFrame(Rect::make(20, 30, 600, 600));
    WebViewHost::place(host.get(), *window);
    EXPECT_EQ(pageWidget->geometry(), QRect(70, 90, 200, 100));
}

// Until the engine has drawn, the window keeps the page's place and paints it white: no widget
// that has nothing to show yet (a dark one while the engine starts) and nothing behind the view.
TEST(WebViewHostUndrawnTest, APageNotYetDrawnStaysOutOfTheHostAndShowsWhite)
{
    RunLoop::main().reset();
    auto window = Window::create(Rect::make(0, 0, 300, 300));
    window->setBackgroundColor(Color::rgb255(0, 0, 0));
    auto view = WebView::create(Rect::make(50, 60, 200, 100));
    window->addSubview(view);
    QWidget host;
    host.resize(300, 300);

    // No page asked for yet: the view is as clear as any other.
    EXPECT_EQ(Renderer::render(*window, 1).pixels().at(150, 100).r, 0);

    view->evaluateScript("1");
    ASSERT_TRUE(view->nativeWidget());
    ASSERT_FALSE(view->hasDrawnPage());
    WebViewHost::place(&host, *window);
    EXPECT_NE(view->nativeWidget()->parentWidget(), &host);
    const PixelBuffer undrawn = Renderer::render(*window, 1).pixels();
    EXPECT_EQ(undrawn.at(150, 100).r, 255);
    EXPECT_EQ(undrawn.at(150, 100).g, 255);
    EXPECT_EQ(undrawn.at(20, 20).r, 0);

    view->refreshSnapshot();
    WebViewHost::place(&host, *window);
    EXPECT_EQ(view->nativeWidget()->parentWidget(), &host);
    WebViewHost::release(&host);
    view.reset();
    RunLoop::main().reset();
}

TEST_F(WebViewHostTest, HidesThePageWhileTheViewIsHiddenOrCovered)
{
    WebViewHost::place(host.get(), *window);
    ASSERT_TRUE(shownInHost());

    container->setHidden(true);
    WebViewHost::place(host.get(), *window);
    EXPECT_FALSE(shownInHost());
    container->setHidden(false);
    WebViewHost::place(host.get(), *window);
    EXPECT_TRUE(shownInHost());

    // An overlay over the window takes the touches there, so it is what the customer sees.
    auto overlay = View::create(window->bounds());
    window->addSubview(overlay);
    WebViewHost::place(host.get(), *window);
    EXPECT_FALSE(shownInHost());
    // A view in front that takes no touches (a toast) leaves the page where it is.
    overlay->setUserInteractionEnabled(false);
    WebViewHost::place(host.get(), *window);
    EXPECT_TRUE(shownInHost());
    overlay->removeFromSuperview();
}

TEST_F(WebViewHostTest, GivesThePageBackWhenTheViewLeavesTheWindowOrTheHostGoes)
{
    WebViewHost::place(host.get(), *window);
    ASSERT_TRUE(shownInHost());

    view->removeFromSuperview();
    WebViewHost::place(host.get(), *window);
    EXPECT_EQ(pageWidget->parentWidget(), nullptr);

    container->addSubview(view);
    WebViewHost::place(host.get(), *window);
    ASSERT_TRUE(shownInHost());
    // Only the web views of the window shown are put there.
    auto otherWindow = Window::create();
    WebViewHost::place(host.get(), *otherWindow);
    EXPECT_EQ(pageWidget->parentWidget(), nullptr);

    WebViewHost::place(host.get(), *window);
    ASSERT_TRUE(shownInHost());
    WebViewHost::release(host.get());
    host.reset();
    // The page outlived the host and still works.
    EXPECT_EQ(pageWidget->parentWidget(), nullptr);
    std::string result;
    view->evaluateScript("6 * 7", [&](std::string text) { result = text; });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return !result.empty(); }, 30));
    EXPECT_EQ(result, "42");
}

// A bar in front of the page's top, as a navigation bar lies over a screen's web view: the live
// page keeps the whole view, with the bar's place masked off for the drawn window, and the page's
// picture, which the window draws under the bar, still holds the part of the page there.
TEST_F(WebViewHostTest, ABarInFrontIsLeftToTheDrawnWindowWhichHasThePageUnderIt)
{
    view->setContentInset({30, 0, 0, 0});
    auto bar = View::create(Rect::make(50, 60, 200, 30));
    bar->setBackgroundColor(Color::white(0.97, 0.98));
    container->addSubview(bar);
    view->loadHTMLString("<body style=\"margin:0;background:#00ff00\"><div style=\"height:40px;background:#ff0000\">"
                         "</div><div style=\"height:2000px\"></div></body>");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !view->isLoading(); }, 30));
    // On screen, as in the desktop window, where the live page goes on painting.
    host->show();
    WebViewHost::place(host.get(), *window);
    ASSERT_TRUE(shownInHost());
    EXPECT_EQ(pageWidget->geometry(), QRect(60, 70, 200, 100));
    EXPECT_FALSE(pageWidget->mask().contains(QPoint(100, 20)));
    EXPECT_TRUE(pageWidget->mask().contains(QPoint(100, 50)));

    // Scrolled by 20, the page's red start lies 10 to 30 points down the view, half under the bar.
    view->scrollBy(0, 20);
    const auto red = [](Rgba8 pixel) { return pixel.r > 215 && pixel.g < 40 && pixel.b < 40; };
    PixelBuffer pixels;
    EXPECT_TRUE(RunLoop::main().runUntil(
        [&] {
            view->refreshSnapshot();
            pixels = Renderer::render(*view, 1).pixels();
            return red(pixels.at(100, 15)) && red(pixels.at(100, 45)) && !red(pixels.at(100, 55));
        },
        30));
    // The window draws the bar over it, letting 2 % of the red through.
    const Rgba8 underBar = Renderer::render(*window, 1).pixels().at(160, 85);
    EXPECT_GE(underBar.r, underBar.g + 3) << int(underBar.r) << " " << int(underBar.g);
}

TEST_F(WebViewHostTest, AViewDestroyedWhileHostedTakesItsPageWithIt)
{
    WebViewHost::place(host.get(), *window);
    ASSERT_TRUE(shownInHost());
    view->removeFromSuperview();
    view.reset();
    EXPECT_TRUE(host->children().isEmpty());
}

}
