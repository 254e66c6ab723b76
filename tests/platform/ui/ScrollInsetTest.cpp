#include <memory>

#include "UiTestClock.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// A screen whose view is a scroll view, or (nested) a plain view with the scroll view as its
// first subview; its content has a 10-point row at the content's top.
class ScrollingController : public ViewController {
public:
    explicit ScrollingController(bool nested) : m_nested(nested) { }

    void loadView() override
    {
        const Rect area = Screen::mainScreen().bounds();
        scrollView = ScrollView::create(area);
        scrollView->setContentSize({ area.size.width, 3000 });
        row = View::create(Rect::make(0, 0, area.size.width, 10));
        scrollView->addSubview(row);
        if (!m_nested) {
            setView(scrollView);
            return;
        }
        auto root = View::create(area);
        root->addSubview(scrollView);
        root->addSubview(View::create(Rect::make(0, 0, 10, 10)));
        setView(root);
    }

    [[nodiscard]] double rowTopInWindow() const { return row->convertRectToView(row->bounds(), nullptr).minY(); }

    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<View> row;

private:
    bool m_nested;
};

class ScrollInsetTest : public ManualClockTest {
protected:
    void TearDown() override
    {
        Screen::mainScreen().setSystemVersion("7.0");
        ManualClockTest::TearDown();
    }

    // A window showing a navigation controller with `root` at the bottom of its stack.
    std::shared_ptr<NavigationController> show(const std::shared_ptr<ViewController>& root)
    {
        window = Window::create();
        auto navigation = NavigationController::create(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        return navigation;
    }

    std::shared_ptr<Window> window;
};

TEST_F(ScrollInsetTest, TheTopOfAScrollingScreenStartsBelowTheBarsOnlyWhereTheyLieOverIt)
{
    struct Case {
        const char* version;
        bool barHidden;
        bool adjusts;
        bool nested;
        double inset;
    };
    const Case cases[] = {
        { "7.0", false, true, false, 64 },
        { "7.0", false, true, true, 64 },
        { "7.0", true, true, false, 0 },
        { "6.1", false, true, false, 0 },
        { "6.1", false, true, true, 0 },
        { "7.0", false, false, false, 0 },
        { "7.0", false, false, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << (c.barHidden ? " hidden" : " shown")
                                        << (c.adjusts ? "" : " not adjusting") << (c.nested ? " nested" : ""));
        Screen::mainScreen().setSystemVersion(c.version);
        auto screen = std::make_shared<ScrollingController>(c.nested);
        screen->setAutomaticallyAdjustsScrollViewInsets(c.adjusts);
        auto home = ViewController::create();
        auto navigation = show(home);
        navigation->setNavigationBarHidden(c.barHidden, false);
        navigation->pushViewController(screen, false);

        EXPECT_EQ(screen->scrollView->contentInset(), (EdgeInsets { c.inset, 0, 0, 0 }));
        EXPECT_EQ(screen->scrollView->contentOffset(), (Point { 0, -c.inset }));
        // The first row lies just below the bars (before 7.0 the view itself starts below them).
        const double viewTop = navigation->contentFrame().minY();
        EXPECT_EQ(screen->rowTopInWindow(), viewTop + c.inset);
        // The bars' share counts as the top edge when scrolling back up.
        EXPECT_EQ(screen->scrollView->minimumContentOffset().y, -c.inset);
    }
}

TEST_F(ScrollInsetTest, TheBarShareFollowsTheBarAndLeavesTheScreensOwnInsetAndScrollingAlone)
{
    auto screen = std::make_shared<ScrollingController>(false);
    screen->view();
    screen->scrollView->setContentInset({ 10, 0, 5, 0 });
    screen->scrollView->setContentOffset({ 0, -10 });
    auto navigation = show(screen);
    EXPECT_EQ(screen->scrollView->contentInset(), (EdgeInsets { 74, 0, 5, 0 }));
    EXPECT_EQ(screen->rowTopInWindow(), 74);

    // Hiding the bar gives the space back, showing it takes it again; at the top the content follows.
    navigation->setNavigationBarHidden(true, false);
    EXPECT_EQ(screen->scrollView->contentInset(), (EdgeInsets { 10, 0, 5, 0 }));
    EXPECT_EQ(screen->rowTopInWindow(), 10);
    navigation->setNavigationBarHidden(false, false);
    EXPECT_EQ(screen->scrollView->contentInset(), (EdgeInsets { 74, 0, 5, 0 }));
    EXPECT_EQ(screen->rowTopInWindow(), 74);

    // Scrolled away from the top, the content stays where the reader left it.
    screen->scrollView->setContentOffset({ 0, 500 });
    navigation->setNavigationBarHidden(true, false);
    EXPECT_EQ(screen->scrollView->contentInset().top, 10);
    EXPECT_EQ(screen->scrollView->contentOffset(), (Point { 0, 500 }));
    navigation->setNavigationBarHidden(false, false);

    // Coming back to the screen does not add the bars twice.
    navigation->pushViewController(ViewController::create(), false);
    navigation->popViewController(false);
    EXPECT_EQ(screen->scrollView->contentInset().top, 74);
    EXPECT_EQ(screen->scrollView->contentOffset(), (Point { 0, 500 }));
}

} // namespace
