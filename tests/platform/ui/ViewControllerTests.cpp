/*
 * Tests of the view-controller layer. They cover lazy view loading, root installation on a window,
 * navigation stacks and their bar, modal presentation and dismissal, the application delegate, and
 * parsing of the screen's system version. LoggingController writes each life-cycle call into the
 * fixture's shared log, and the tests compare that log with the exact expected order. Animated
 * transitions are finished by advancing the manual clock. Several tests change the main screen's
 * system version, which lays out the navigation bar and content differently. ControllerTest puts
 * the version back to "7.0" after each test so the next test starts from the same screen.
 */
#include <string>
#include <vector>

#include "UiTestClock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Writes every life-cycle call into a shared log as "<name> <call>".
class LoggingController : public ViewController {
public:
    // The log is held by reference, so it must outlive the controller; the fixture member log
    // does.
    LoggingController(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) { }
    // Each hook only appends one line and ignores the animated flag, so the tests see order but
    // not animation.
    void viewDidLoad() override { m_log.push_back(m_name + " didLoad"); }
    void viewWillAppear(bool) override { m_log.push_back(m_name + " willAppear"); }
    void viewDidAppear(bool) override { m_log.push_back(m_name + " didAppear"); }
    void viewWillDisappear(bool) override { m_log.push_back(m_name + " willDisappear"); }
    void viewDidDisappear(bool) override { m_log.push_back(m_name + " didDisappear"); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class ControllerTest : public ManualClockTest {
protected:
    std::shared_ptr<LoggingController> make(const std::string& name)
    {
        // Every controller made here writes into the same fixture log, so lines from several
        // controllers interleave in call order.
        return std::make_shared<LoggingController>(name, log);
    }
    void TearDown() override
    {
        // This runs before the base TearDown runs out animations, so any animation still going
        // finishes under the reset version.
        Screen::mainScreen().setSystemVersion("7.0");
        ManualClockTest::TearDown();
    }

    std::vector<std::string> log;
};

TEST_F(ControllerTest, ViewLoadsOnceOnFirstUseAsAPlainScreenSizedView)
{
    auto controller = make("a");
    // The view is created lazily: it is absent until view() is first called, and a second call
    // returns the same object, which is why "didLoad" appears only once.
    EXPECT_FALSE(controller->isViewLoaded());
    auto view = controller->view();
    EXPECT_EQ(controller->view(), view);
    // The loaded view takes the main screen's bounds, 768 × 1024 under the settings checked in
    // ScreenTest.
    EXPECT_EQ(view->frame(), Screen::mainScreen().bounds());
    EXPECT_EQ(view->viewController(), controller);
    // The view's next responder is its controller, which is how touches on plain subviews reach
    // the controller in the touch test further down.
    EXPECT_EQ(view->nextResponder(), controller);
    EXPECT_EQ(log, (std::vector<std::string>{"a didLoad"}));
    // className reports the dynamic type, not ViewController.
    EXPECT_EQ(controller->className(), "LoggingController");
    // navigationItem returns the same object on every call, so titles set on it persist.
    EXPECT_EQ(controller->navigationItem(), controller->navigationItem());
}

TEST_F(ControllerTest, WindowShowsItsRootAndMakesItAppear)
{
    auto window = Window::create();
    auto root = make("root");
    window->setRootViewController(root);
    // Setting the root installs the root's view as the window's first subview.
    EXPECT_EQ(window->subviews().front(), root->view());
    EXPECT_EQ(root->view()->window(), window);
    window->makeKeyAndVisible();
    EXPECT_EQ(Application::shared().keyWindow(), window);
    EXPECT_EQ(log, (std::vector<std::string>{"root didLoad", "root willAppear", "root didAppear"}));
}

TEST_F(ControllerTest, NavigationPushAndPopSwapTheTopAndCallAppearanceInOrder)
{
    auto window = Window::create();
    auto home = make("home");
    auto navigation = NavigationController::create(home);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    log.clear();

    auto detail = make("detail");
    // An unanimated push runs all five appearance calls synchronously, each will-call before the
    // matching did-call, and takes the old top's view out of the navigation view.
    navigation->pushViewController(detail, false);
    EXPECT_EQ(navigation->topViewController(), detail);
    EXPECT_EQ(detail->navigationController(), navigation);
    EXPECT_EQ(log, (std::vector<std::string>{"detail didLoad", "home willDisappear", "detail willAppear",
                       "home didDisappear", "detail didAppear"}));
    EXPECT_EQ(detail->view()->superview(), navigation->view());
    EXPECT_EQ(home->view()->superview(), nullptr);

    // Pushing the same controller again does nothing.
    navigation->pushViewController(detail, false);
    // The count stays 2, which confirms the repeated push added nothing.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);

    log.clear();
    // An animated pop returns the popped controller and updates the top at once. Only the
    // will-calls happen now; the did-calls and the removal of the view wait for the slide.
    EXPECT_EQ(navigation->popViewController(true), detail);
    EXPECT_EQ(navigation->topViewController(), home);
    EXPECT_EQ(log, (std::vector<std::string>{"detail willDisappear", "home willAppear"}));
    EXPECT_EQ(detail->view()->superview(), navigation->view()); // still sliding out
    // 0.4 s of clock time is enough for the pop transition to finish.
    advance(0.4);
    EXPECT_EQ(detail->view()->superview(), nullptr);
    // After the transition the revealed view fills the navigation controller's content frame.
    EXPECT_EQ(home->view()->frame(), navigation->contentFrame());
    EXPECT_EQ(detail->navigationController(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"detail willDisappear", "home willAppear", "detail didDisappear",
                       "home didAppear"}));

    // The root is never popped.
    EXPECT_EQ(navigation->popViewController(false), nullptr);
}

TEST_F(ControllerTest, PopToAControllerOrTheRootDropsEverythingAbove)
{
    // The stack becomes a, b, c, d. popToViewController(b) returns the dropped controllers bottom
    // to top, {c, d}. After pushing c again, popToRoot drops b and c (2), and a second popToRoot
    // has nothing left to drop (0).
    auto navigation = NavigationController::create(make("a"));
    auto b = make("b");
    auto c = make("c");
    auto d = make("d");
    navigation->pushViewController(b, false);
    navigation->pushViewController(c, false);
    navigation->pushViewController(d, false);
    EXPECT_EQ(navigation->popToViewController(b, false), (std::vector<std::shared_ptr<ViewController>>{c, d}));
    EXPECT_EQ(navigation->topViewController(), b);
    navigation->pushViewController(c, false);
    EXPECT_EQ(navigation->popToRootViewController(false).size(), 2u);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->popToRootViewController(false).size(), 0u);
}

TEST_F(ControllerTest, BarSitsUnderTheStatusBarAndContentFollowsTheSystemVersion)
{
    struct Case {
        const char* version;
        bool barHidden;
        Rect content;
    };
    // Under 7.0 the content always fills the whole screen under the bar. Under 6.1 a shown bar
    // pushes the content to y 64 (20 for the status strip plus 44 for the bar), with height 1024 −
    // 64 = 960. A hidden bar leaves only the 20 strip: y 20, height 1004.
    const Case cases[] = {
        {"7.0", false, Rect::make(0, 0, 768, 1024)},
        {"7.0", true, Rect::make(0, 0, 768, 1024)},
        {"6.1", false, Rect::make(0, 64, 768, 960)},
        {"6.1", true, Rect::make(0, 20, 768, 1004)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << (c.barHidden ? " hidden" : " shown"));
        Screen::mainScreen().setSystemVersion(c.version);
        auto top = make("top");
        auto navigation = NavigationController::create(top);
        navigation->setNavigationBarHidden(c.barHidden, false);
        // Calling view() loads the navigation view and lays out the bar and the top view before
        // they are checked.
        navigation->view();
        // The bar keeps its frame at y 20, height 44 in every case, even while hidden.
        EXPECT_EQ(navigation->navigationBar()->frame(), Rect::make(0, 20, 768, 44));
        EXPECT_EQ(navigation->navigationBar()->isHidden(), c.barHidden);
        EXPECT_EQ(top->view()->frame(), c.content);
        // Toggling the bar later moves the content too.
        navigation->setNavigationBarHidden(!c.barHidden, false);
        navigation->setNavigationBarHidden(c.barHidden, false);
        EXPECT_EQ(top->view()->frame(), c.content);
    }
}

TEST_F(ControllerTest, TheBarShowsTheTopItem)
{
    auto home = make("home");
    home->navigationItem()->setTitle("Home");
    auto navigation = NavigationController::create(home);
    // The bar exists before the navigation view has been loaded.
    std::shared_ptr<NavigationBar> bar = navigation->navigationBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->frame(), Rect::make(0, 20, 768, 44));
    EXPECT_EQ(bar->topItem(), home->navigationItem());

    auto detail = make("detail");
    detail->navigationItem()->setTitle("Detail");
    navigation->pushViewController(detail, false);
    EXPECT_EQ(bar->topItem(), detail->navigationItem());
    auto third = make("third");
    // Even an animated push switches the bar's top item at once.
    navigation->pushViewController(third, true);
    EXPECT_EQ(bar->topItem(), third->navigationItem());
    navigation->popToRootViewController(false);
    EXPECT_EQ(bar->topItem(), home->navigationItem());
    // Replacing the whole stack also makes the new top's item the bar's top item.
    navigation->setViewControllers({detail}, false);
    EXPECT_EQ(bar->topItem(), detail->navigationItem());
    // The bar stays in front of the content.
    EXPECT_EQ(navigation->view()->subviews().back(), bar);

    // It shows the top item's title.
    bar->layoutIfNeeded();
    std::vector<std::string> titles;
    for (const auto& view : bar->subviews()) {
        if (auto label = std::dynamic_pointer_cast<Label>(view))
            titles.push_back(label->text());
    }
    EXPECT_EQ(titles, (std::vector<std::string> {"Detail"}));
}

TEST_F(ControllerTest, TheBarDrawsItsTintAndHidesOverTheContent)
{
    // Green is the content's background and red is the bar's tint, written as 8-bit channels.
    const Rgba8 green {0, 255, 0, 255};
    const Rgba8 red {255, 0, 0, 255};
    struct Case {
        const char* version;
        bool hidden;
        Rgba8 underTheBar; // what shows at (100, 40)
        Rgba8 atTheTop;    // and at (100, 10), under the status bar
    };
    // From 7.0 the bar's background covers the status bar's strip too; before, the strip is the
    // window's own.
    const Case cases[] = {
        {"7.0", false, red, red},
        {"7.0", true, green, green},
        {"6.1", false, red, Rgba8 {255, 255, 255, 255}},
        {"6.1", true, green, Rgba8 {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << (c.hidden ? " hidden" : " shown"));
        Screen::mainScreen().setSystemVersion(c.version);
        auto window = Window::create(Rect::make(0, 0, 768, 1024));
        auto top = make("top");
        // Color::rgb takes channels from 0 to 1, which the render shows as 0 to 255.
        top->view()->setBackgroundColor(Color::rgb(0, 1, 0));
        auto navigation = NavigationController::create(top);
        navigation->navigationBar()->setTintColor(Color::rgb(1, 0, 0));
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // The bar is hidden after the window is visible and without animation, so the render below
        // sees the final state.
        navigation->setNavigationBarHidden(c.hidden, false);
        EXPECT_EQ(navigation->navigationBar()->isHidden(), c.hidden);
        // The render uses scale 1, so pixel coordinates equal points. y 40 lies inside the bar's
        // 20..64 band, and y 10 lies inside the 0..20 status strip.
        const auto pixels = Renderer::render(*window, 1).pixels();
        EXPECT_EQ(pixels.at(100, 40), c.underTheBar);
        EXPECT_EQ(pixels.at(100, 10), c.atTheTop);
    }
}

// A screen that hides the bar every time it comes on screen, as the home screen does.
class BarHidingController : public ViewController {
public:
    void viewWillAppear(bool animated) override
    {
        // The animated flag is passed through here, while BarShowingController always shows the
        // bar unanimated.
        if (auto navigation = navigationController())
            navigation->setNavigationBarHidden(true, animated);
    }
};

class BarShowingController : public ViewController {
public:
    void viewWillAppear(bool animated) override
    {
        if (auto navigation = navigationController())
            navigation->setNavigationBarHidden(false, false);
    }
};

TEST_F(ControllerTest, ScreensSetTheBarInViewWillAppear)
{
    auto window = Window::create();
    auto home = std::make_shared<BarHidingController>();
    auto navigation = NavigationController::create(home);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    navigation->pushViewController(std::make_shared<BarShowingController>(), false);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    // The bar state is checked without advancing the clock, so home's hide in viewWillAppear takes
    // effect as soon as the animated pop starts.
    navigation->popViewController(true);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
}

TEST_F(ControllerTest, PresentedControllerCoversTheWindowAndDismissesAfterItsTransition)
{
    auto window = Window::create();
    auto splash = make("splash");
    window->setRootViewController(splash);
    window->makeKeyAndVisible();
    auto top = make("top");
    auto navigation = NavigationController::create(top);
    // A cross dissolve fades the presented view in; after 0.5 s its alpha is back to 1.0 and the
    // completion has run.
    navigation->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    log.clear();

    bool presented = false;
    // The presented view goes on top of the window straight away, with window bounds, but the
    // completion waits for the transition.
    splash->presentViewController(navigation, true, [&] { presented = true; });
    EXPECT_EQ(splash->presentedViewController(), navigation);
    EXPECT_EQ(navigation->presentingViewController(), splash);
    EXPECT_EQ(window->subviews().back(), navigation->view());
    EXPECT_EQ(navigation->view()->frame(), window->bounds());
    EXPECT_FALSE(presented);
    advance(0.5);
    EXPECT_TRUE(presented);
    EXPECT_DOUBLE_EQ(navigation->view()->presentationAlpha(), 1.0);
    // The presenter's didDisappear comes last, after the presented controller has fully appeared.
    EXPECT_EQ(log, (std::vector<std::string>{"top didLoad", "splash willDisappear", "top willAppear",
                       "top didAppear", "splash didDisappear"}));

    // The pushed screen presents through the outermost controller: the navigation controller.
    auto pushed = make("pushed");
    navigation->pushViewController(pushed, false);
    auto sheet = make("sheet");
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    pushed->presentViewController(sheet, false);
    EXPECT_EQ(navigation->presentedViewController(), sheet);
    // The form sheet is 540 × 620 and centred in 768 × 1024: x = (768 − 540) / 2 = 114, y = (1024
    // − 620) / 2 = 202.
    EXPECT_EQ(sheet->view()->frame(), Rect::make(114, 202, 540, 620));
    EXPECT_EQ(sheet->view()->window(), window);

    // A second presentation while one is up is refused.
    pushed->presentViewController(make("refused"), false);
    // The refused controller never replaces the sheet, so the navigation controller still presents
    // the sheet.
    EXPECT_EQ(navigation->presentedViewController(), sheet);

    bool dismissed = false;
    // Dismissal clears both links at once, while the sheet's view stays in the window until the
    // 0.5 s transition ends.
    sheet->dismissViewController(true, [&] { dismissed = true; });
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    EXPECT_NE(sheet->view()->window(), nullptr);
    advance(0.5);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(sheet->view()->window(), nullptr);

    // The presenter can present again once the dismissal started.
    auto again = make("again");
    pushed->presentViewController(again, false);
    EXPECT_EQ(navigation->presentedViewController(), again);
}

TEST_F(ControllerTest, DismissingFromThePresenterTakesEverythingAboveDownAtOnce)
{
    auto window = Window::create();
    auto root = make("root");
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto first = make("first");
    auto second = make("second");
    // Presentations stack, so the window holds the root, first and second views: three subviews.
    root->presentViewController(first, false);
    first->presentViewController(second, false);
    EXPECT_EQ(window->subviews().size(), 3u);
    bool done = false;
    // An unanimated dismissal from the bottom presenter removes both presented controllers and
    // runs its completion synchronously, without any advance. This differs from a zero-duration
    // View::animate, whose completion waits for the run loop.
    root->dismissViewController(false, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(first->presentedViewController(), nullptr);
    EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(ControllerTest, PresentedViewsStayBelowOverlaysAddedToTheWindow)
{
    auto window = Window::create();
    auto root = make("root");
    window->setRootViewController(root);
    auto overlay = View::create(Rect::make(0, 0, 100, 100));
    // The overlay is added before the presentation, yet the presented view is inserted below it,
    // just above the root's view.
    window->addSubview(overlay);
    auto presented = make("presented");
    root->presentViewController(presented, false);
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<View>>{root->view(), presented->view(), overlay}));
}

TEST_F(ControllerTest, TouchesOnAControllersViewReachTheController)
{
    class TouchedController : public ViewController {
    public:
        int began = 0;
        void touchesBegan(const TouchSet&) override { ++began; }
    };
    auto window = Window::create();
    auto controller = std::make_shared<TouchedController>();
    window->setRootViewController(controller);
    // The plain view covers window points 10..60, so the tap at (20, 20) lands on it. The touch
    // passes along the responder chain to the controller, which counts exactly one began.
    auto plain = View::create(Rect::make(10, 10, 50, 50));
    controller->view()->addSubview(plain);
    window->tap({20, 20});
    EXPECT_EQ(controller->began, 1);
}

class ApplicationTest : public testing::Test {
protected:
    // Application is a shared singleton, so the delegate is cleared so that later tests start
    // without one.
    void TearDown() override { Application::shared().setDelegate(nullptr); }
};

TEST_F(ApplicationTest, LaunchAndIncomingUrlsGoToTheDelegate)
{
    class Delegate : public ApplicationDelegate {
    public:
        bool launched = false;
        std::string url;
        // The assignment both records the launch and returns true.
        bool didFinishLaunching(Application&, const Json&) override { return launched = true; }
        bool openURL(Application&, const std::string& u, const std::string&) override
        {
            url = u;
            return u.starts_with("wx");
        }
    };
    auto delegate = std::make_shared<Delegate>();
    // With no delegate set, openURL returns false.
    EXPECT_FALSE(Application::shared().openURL("wx://nothing"));
    Application::shared().setDelegate(delegate);
    EXPECT_TRUE(Application::shared().finishLaunching());
    EXPECT_TRUE(delegate->launched);
    EXPECT_TRUE(Application::shared().openURL("wx123://oauth"));
    EXPECT_FALSE(Application::shared().openURL("http://other"));
    EXPECT_EQ(delegate->url, "http://other");
}

TEST(ScreenTest, VersionTextReadsAsANumber)
{
    struct Case {
        const char* text;
        double number;
    };
    // Parsing reads the leading number: "7.0.3" gives 7.0, "8" gives 8, and text with no leading
    // number ("" or "beta") gives 0.
    for (const auto& c : {Case{"7.0", 7.0}, Case{"6.1", 6.1}, Case{"7.0.3", 7.0}, Case{"8", 8}, Case{"", 0},
             Case{"beta", 0}}) {
        Screen::mainScreen().setSystemVersion(c.text);
        EXPECT_DOUBLE_EQ(Screen::mainScreen().systemVersionNumber(), c.number) << c.text;
    }
    // This test uses no ControllerTest fixture, so it puts the version back to "7.0" itself.
    Screen::mainScreen().setSystemVersion("7.0");
    EXPECT_EQ(Screen::mainScreen().bounds(), Rect::make(0, 0, 768, 1024));
    EXPECT_EQ(Screen::mainScreen().scale(), 2);
    EXPECT_EQ(Screen::mainScreen().userInterfaceIdiom(), UserInterfaceIdiom::Pad);
}

} // namespace
