/*
 * Checks where a NavigationController puts its bar, and what top inset it gives its scroll view,
 * depending on how it is shown: as the window's root, in a popover, or as a form sheet, under
 * system versions 7.0 and 6.1. makeNavigation creates the controller around a red full-screen
 * scroll view with a blue bar tint, and show then builds a fresh window and presents it. box gives
 * the navigation view's rectangle in window coordinates, and pixel checks look for the blue bar
 * against red. TearDown dismisses any popover and restores version 7.0.
 */
#include <gtest/gtest.h>

#include <memory>

#include "UiTestClock.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// A screen that is one red scroll view, so that whatever the bar leaves uncovered shows red.
class RedScrollingScreen : public ViewController {
public:
    void loadView() override
    {
        const Rect area = Screen::mainScreen().bounds();
        scrollView = ScrollView::create(area);
        scrollView->setBackgroundColor(Color::rgb(1, 0, 0));
        // The content is 3000 high, far taller than the screen, so the view can scroll and take an
        // inset.
        scrollView->setContentSize({ area.size.width, 3000 });
        setView(scrollView);
    }

    std::shared_ptr<ScrollView> scrollView;
};

enum class Host { WindowRoot, Popover, FormSheet };

const char* hostName(Host host)
{
    switch (host) {
    case Host::WindowRoot: return "window root";
    case Host::Popover: return "popover";
    case Host::FormSheet: return "form sheet";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

// The bar is tinted pure blue; the red scroll view and the black window both fail this test.
bool isBarBlue(Rgba8 pixel) { return pixel.b > 180 && pixel.r < 60 && pixel.g < 60; }

class NavigationBarPlacementTest : public ManualClockTest {
protected:
    void TearDown() override
    {
        if (popover)
            popover->dismissPopoverAnimated(false);
        Screen::mainScreen().setSystemVersion("7.0");
        ManualClockTest::TearDown();
    }

    // A fresh window showing `navigation` (view and bar already loaded, so its first placement
    // happens outside any window) the way `host` says, laid out.
    void show(Host host)
    {
        window = Window::create();
        window->setBackgroundColor(Color::black());
        presenter = ViewController::create();
        // At the window root, the navigation controller itself is the root; otherwise the
        // presenter is the root and the navigation controller is shown over it.
        window->setRootViewController(host == Host::WindowRoot ? std::shared_ptr<ViewController>(navigation) : presenter);
        window->makeKeyAndVisible();
        if (host == Host::Popover) {
            popover = PopoverController::create(navigation);
            popover->setPopoverContentSize({ 400, 500 });
            popover->presentFromRect(Rect::make(300, 100, 160, 40), presenter->view(), PopoverArrowDirection::Up, false);
        } else if (host == Host::FormSheet) {
            navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
            presenter->presentViewController(navigation, false);
        }
        window->layoutIfNeeded();
    }

    std::shared_ptr<NavigationController> makeNavigation()
    {
        screen = std::make_shared<RedScrollingScreen>();
        navigation = NavigationController::create(screen);
        navigation->navigationBar()->setTintColor(Color::rgb(0, 0, 1));
        return navigation;
    }

    [[nodiscard]] Rect box() const
    {
        auto view = navigation->view();
        // A null target view converts the rectangle to window coordinates.
        return view->convertRectToView(view->bounds(), nullptr);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> presenter;
    std::shared_ptr<PopoverController> popover;
    std::shared_ptr<RedScrollingScreen> screen;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(NavigationBarPlacementTest, TheStatusBarsRoomIsLeftOnlyAtTheTopOfTheWindow)
{
    struct Case {
        Host host;
        const char* version;
        bool barHidden;
        double barY;
        double inset;
        double contentTop;
    };
    // For example, at 7.0 the root's bar sits at y 20 and the content runs under it with an inset
    // of 20 + 44 = 64, while at 6.1 the content starts below the bar at 64 with no inset. With the
    // bar hidden at the 6.1 root, the content starts at 20.
    const Case cases[] = {
        { Host::WindowRoot, "7.0", false, 20, 64, 0 },
        { Host::Popover, "7.0", false, 0, 44, 0 },
        { Host::FormSheet, "7.0", false, 0, 44, 0 },
        { Host::WindowRoot, "6.1", false, 20, 0, 64 },
        { Host::Popover, "6.1", false, 0, 0, 44 },
        { Host::FormSheet, "6.1", false, 0, 0, 44 },
        { Host::WindowRoot, "6.1", true, 20, 0, 20 },
        { Host::FormSheet, "6.1", true, 0, 0, 0 },
        { Host::Popover, "7.0", true, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << hostName(c.host) << " " << c.version << (c.barHidden ? " hidden" : ""));
        Screen::mainScreen().setSystemVersion(c.version);
        makeNavigation();
        navigation->setNavigationBarHidden(c.barHidden, false);
        show(c.host);

        const Rect area = box();
        if (c.host != Host::WindowRoot) {
            // Popovers and form sheets sit below the window's top edge.
            EXPECT_GT(area.minY(), 0);
        }
        EXPECT_EQ(navigation->navigationBar()->frame(), Rect::make(0, c.barY, area.size.width, 44));
        // For example, 20 + 44 = 64 at the window root with the bar shown.
        EXPECT_EQ(navigation->topBarsHeight(), c.barY + (c.barHidden ? 0 : 44));
        EXPECT_EQ(navigation->contentFrame().minY(), c.contentTop);
        EXPECT_EQ(screen->view()->frame(), navigation->contentFrame());
        EXPECT_EQ(screen->scrollView->contentInset().top, c.inset);
        // An offset of minus the inset puts the top of the content right under the bar.
        EXPECT_EQ(screen->scrollView->contentOffset().y, -c.inset);
        if (c.barHidden)
            continue;

        // On screen: the bar's top row is the box's top row, or 20 rows below it at the window's top.
        const auto pixels = Renderer::renderWindow(*window, 1).pixels();
        const int x = static_cast<int>(area.midX());
        const int barTop = static_cast<int>(area.minY() + c.barY);
        // Rows 1 and 42 fall inside the 44-row bar, and row 46 falls below it, on the red content.
        EXPECT_TRUE(isBarBlue(pixels.at(x, barTop + 1)));
        EXPECT_TRUE(isBarBlue(pixels.at(x, barTop + 42)));
        EXPECT_FALSE(isBarBlue(pixels.at(x, barTop + 46)));
        if (c.barY > 0) {
            // From 7.0 the bar's background covers the status bar's room as well; before, the
            // room is left as it is.
            const bool covered = Screen::mainScreen().isSevenOrLater();
            EXPECT_EQ(isBarBlue(pixels.at(x, barTop - 1)), covered);
            EXPECT_EQ(isBarBlue(pixels.at(x, static_cast<int>(area.minY()))), covered);
        }
        // Each case dismisses its own popover, so the next case starts without one.
        if (popover)
            popover->dismissPopoverAnimated(false);
        popover = nullptr;
    }
}

TEST_F(NavigationBarPlacementTest, MovingTheViewMovesTheBarAndTradesTheInsetWithoutAddingItTwice)
{
    makeNavigation();
    show(Host::WindowRoot);
    // Scrolled 300 points away from the top before the controller moves.
    screen->scrollView->setContentOffset({ 0, 300 });
    ASSERT_EQ(screen->scrollView->contentInset().top, 64);

    // Shown in a popover, the same controller starts its bar at the box's top; scrolled away from
    // the top, the content stays where it was.
    window->setRootViewController(ViewController::create());
    popover = PopoverController::create(navigation);
    popover->presentFromRect(Rect::make(300, 100, 160, 40), window->rootViewController()->view(),
        PopoverArrowDirection::Up, false);
    window->layoutIfNeeded();
    EXPECT_EQ(navigation->navigationBar()->frame().minY(), 0);
    EXPECT_EQ(screen->scrollView->contentInset().top, 44);
    EXPECT_EQ(screen->scrollView->contentOffset().y, 300);

    // Back at the window's top: the room comes back, and only once.
    popover->dismissPopoverAnimated(false);
    popover = nullptr;
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    EXPECT_EQ(navigation->navigationBar()->frame().minY(), 20);
    EXPECT_EQ(screen->scrollView->contentInset().top, 64);
    // A second layout pass must keep the inset at 64 rather than adding the 20 again to make 84.
    window->layoutIfNeeded();
    EXPECT_EQ(screen->scrollView->contentInset().top, 64);
}

} // namespace
