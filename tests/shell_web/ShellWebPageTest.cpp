#include <chrono>
#include <functional>
#include <memory>

#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/packages/WebView.h"
#include "platform/ui/Window.h"
#include "shell/ShellWidget.h"

namespace {

// The desktop window showing a live page under a bar, as the product page lies under the
// navigation bar: the page runs in Qt's own loop there, as in the desktop program.
class ShellWebPageTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(WebView::runtimeAvailable()); }

    void SetUp() override
    {
        RunLoop::main().reset();
        window = Window::create();
        window->setBackgroundColor(Color::whiteColor());
        window->makeKeyAndVisible();
        web = WebView::create(window->bounds());
        web->setContentInset({ kBarHeight, 0, 0, 0 });
        window->addSubview(web);
        auto bar = View::create(Rect::make(0, 0, window->bounds().width(), kBarHeight));
        bar->setBackgroundColor(Color::white(0.97, 0.98));
        window->addSubview(bar);
        shell = std::make_unique<ShellWidget>();
        shell->show();
    }
    void TearDown() override
    {
        shell.reset();
        web.reset();
        RunLoop::main().reset();
    }

    // Runs Qt's loop (as QApplication::exec does) until `condition` holds or 30 seconds pass.
    static bool runQtLoopUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (condition() || std::chrono::steady_clock::now() > deadline)
                loop.quit();
        });
        check.start(20);
        loop.exec();
        return condition();
    }

    // The colour the desktop window shows at `point` (points).
    [[nodiscard]] QColor shownAt(Point point) const
    {
        const QImage image = shell->grab().toImage();
        const double ratio = image.devicePixelRatio();
        return image.pixelColor(static_cast<int>(point.x * ratio), static_cast<int>(point.y * ratio));
    }

    static constexpr double kBarHeight = 64;
    std::shared_ptr<Window> window;
    std::shared_ptr<WebView> web;
    std::unique_ptr<ShellWidget> shell;
};

TEST_F(ShellWebPageTest, APageScrolledByItselfShowsOnUnderTheBar)
{
    web->loadHTMLString("<body style=\"margin:0;background:#00ff00\"><div style=\"height:60px;background:#ff0000\">"
                        "</div><div style=\"height:3000px\"></div></body>");
    // The page's red start right below the bar, and the bar over the page's room.
    const auto reddish = [](const QColor& colour) { return colour.red() >= colour.green() + 3; };
    ASSERT_TRUE(runQtLoopUntil([&] {
        const QColor start = shownAt({ 700, kBarHeight + 10 });
        return !web->isLoading() && start.red() > 215 && start.green() < 40;
    }));
    EXPECT_FALSE(reddish(shownAt({ 700, 30 })));

    // Scrolled in the page, as the wheel over the live page does: the window hears nothing of it,
    // yet it shows the red start going on under the bar, 2 % of it through the bar.
    web->evaluateScript("scrollBy(0, 50)");
    EXPECT_TRUE(runQtLoopUntil([&] { return reddish(shownAt({ 700, 30 })); }));
    EXPECT_GT(shownAt({ 700, 30 }).red(), 235);
    const QColor below = shownAt({ 700, kBarHeight + 5 });
    EXPECT_TRUE(below.red() > 215 && below.green() < 40);
}

}
