/*
 * Drives alerts, action sheets and popovers through a key window built fresh for each test. A
 * Recorder is the delegate for both alerts and sheets, and it logs each click as one string, so a
 * test can compare the whole sequence of callbacks at once. visibleAlert, pendingCount and
 * visibleSheet are static and outlive a single test, so each test closes what it shows. Taps on
 * overlay buttons go through tapButton, which lays the window out before working out where to tap.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include "UiTestClock.h"

namespace {

// Both overloads append to one log, as "alert <tag> <index> <title>" or "sheet <index> <title>".
// The title is read from the sender at the reported index, so each entry also checks that the
// index and the title agree.
class Recorder : public AlertViewDelegate, public ActionSheetDelegate {
public:
    void clickedButtonAtIndex(AlertView& alert, int index) override
    {
        log.push_back("alert " + std::to_string(alert.tag()) + " " + std::to_string(index) + " " + alert.buttonTitleAtIndex(index));
    }
    void clickedButtonAtIndex(ActionSheet& sheet, int index) override
    {
        log.push_back("sheet " + std::to_string(index) + " " + sheet.buttonTitleAtIndex(index));
    }
    std::vector<std::string> log;
};

class OverlayFixture : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create();
        root = ViewController::create();
        window->setRootViewController(root);
        // Made key so that alerts shown during the test attach to this window.
        window->makeKeyAndVisible();
        recorder = std::make_shared<Recorder>();
    }

    // Lays the window out first so the button's bounds are current. It then turns the button's
    // centre into window space (by passing a null target view) and taps there. A failed ASSERT
    // here ends only this helper.
    void tapButton(const std::shared_ptr<Button>& button)
    {
        ASSERT_NE(button, nullptr);
        window->layoutIfNeeded();
        window->tap(button->convertPointToView(Point {button->bounds().midX(), button->bounds().midY()}, nullptr));
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(OverlayFixture, AnAlertTellsItsDelegateThePressedIndex)
{
    // The cancel title takes index 0 and the listed titles follow it, so this alert has two
    // buttons and "更新" is index 1.
    auto alert = AlertView::create("更新", "有新的版本更新，是否前往更新？", recorder, std::string("关闭"), {"更新"});
    alert->setTag(10000);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->numberOfButtons(), 2);
    alert->show();
    EXPECT_EQ(AlertView::visibleAlert(), alert);
    EXPECT_EQ(alert->superview(), window);
    EXPECT_EQ(window->subviews().back(), alert);

    // The alert takes every touch: the screen underneath gets nothing.
    int rootTouches = 0;
    // Covers the whole 768 x 1024 screen, so any tap the alert let through would land on this
    // button and be counted.
    auto under = Button::create(Rect::make(0, 0, 768, 1024));
    under->addTarget([&](Control&) { ++rootTouches; }, ControlEvent::TouchUpInside);
    root->view()->addSubview(under);
    window->tap({10, 10});
    EXPECT_EQ(rootTouches, 0);
    EXPECT_TRUE(alert->isVisible());

    tapButton(alert->buttonAtIndex(1));
    EXPECT_EQ(recorder->log, (std::vector<std::string> {"alert 10000 1 更新"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
}

TEST_F(OverlayFixture, PendingAlertsComeUpOneAfterAnother)
{
    auto first = AlertView::create("识别信息", "我猜您是男孩子", recorder, std::nullopt, {"我知道啦!"});
    first->setTag(1);
    auto second = AlertView::create("", "建议您使用未佩戴眼镜的照片", {}, std::nullopt, {"知道了"});
    second->setTag(2);
    first->show();
    // Shown while another alert is up, it waits in the queue and is not added to the window.
    second->show();
    EXPECT_EQ(AlertView::visibleAlert(), first);
    EXPECT_EQ(AlertView::pendingCount(), 1u);
    EXPECT_EQ(second->superview(), nullptr);

    tapButton(first->buttonAtIndex(0));
    EXPECT_EQ(recorder->log, (std::vector<std::string> {"alert 1 0 我知道啦!"}));
    EXPECT_EQ(AlertView::visibleAlert(), second);
    EXPECT_EQ(AlertView::pendingCount(), 0u);
    // No delegate: the button still closes it.
    tapButton(second->buttonAtIndex(0));
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
    EXPECT_EQ(recorder->log.size(), 1u);
}

// The first alert stays up in the fixture window. Once another window is key, the next alert shows
// at once in that window instead of waiting behind the first.
TEST_F(OverlayFixture, AnAlertLeftUpInAGoneWindowDoesNotBlockTheNext)
{
    auto stale = AlertView::create("a", "b", {}, std::string("OK!"));
    stale->show();
    auto other = Window::create();
    other->makeKeyAndVisible();
    auto next = AlertView::create("c", "d", {}, std::string("OK!"));
    next->show();
    EXPECT_EQ(AlertView::visibleAlert(), next);
    EXPECT_EQ(next->superview(), other);
    next->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
}

TEST_F(OverlayFixture, AnAlertIsDrawnOverADimmedScreen)
{
    root->view()->setBackgroundColor(Color::whiteColor());
    auto alert = AlertView::create("识别失败: x", "", {}, std::nullopt, {"OK!"});
    alert->show();
    // Rendered at scale 1, so pixel coordinates equal points. A corner of the white root shows
    // through the dimming layer with its red channel between 100 and 200, while the screen centre
    // falls inside the bright alert box.
    auto pixels = Renderer::renderWindow(*window, 1).pixels();
    const Rgba8 corner = pixels.at(5, 5);
    EXPECT_LT(corner.r, 200); // dimmed white
    EXPECT_GT(corner.r, 100);
    const Rgba8 middle = pixels.at(384, 512);
    EXPECT_GT(middle.r, 220); // the box
    alert->dismissWithClickedButtonIndex(0, false);
}

TEST_F(OverlayFixture, AnActionSheetReportsTheButtonOrCancelOnATapOutside)
{
    auto sheet = ActionSheet::create(std::nullopt, recorder);
    sheet->addButtonWithTitle("选择偶像模特");
    sheet->addButtonWithTitle("Photo Album");
    // addButtonWithTitle returns the new index, so the third button, "Cancel", becomes cancel
    // index 2.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("Cancel"));
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    sheet->showInView(window);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(ActionSheet::visibleSheet(), sheet);
    // In the middle of the view.
    EXPECT_EQ(sheet->box()->frame().center(), (Point {384, 512}));

    tapButton(sheet->buttonAtIndex(0));
    EXPECT_EQ(recorder->log, (std::vector<std::string> {"sheet 0 选择偶像模特"}));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(ActionSheet::visibleSheet(), nullptr);

    sheet->showInView(window);
    // A tap far outside the box reports the cancel index with its title, just as pressing Cancel
    // would.
    window->tap({10, 1000});
    EXPECT_EQ(recorder->log.back(), "sheet 2 Cancel");
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(OverlayFixture, AnActionSheetFromARectSitsBesideIt)
{
    auto holder = View::create(Rect::make(100, 100, 400, 400));
    root->view()->addSubview(holder);
    auto sheet = ActionSheet::create(std::string("分享"), recorder);
    sheet->addButtonWithTitle("a");
    sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle("b"));
    // The rect is in holder's space, so in the window it spans 150..250 x 120..160. The box
    // therefore starts 8 points under its bottom, at 168, and is centred on the rect's midpoint x
    // of 200. The box's height is three rows: the title and the two buttons.
    sheet->showFromRect(Rect::make(50, 20, 100, 40), holder, true);
    const Rect box = sheet->box()->frame();
    EXPECT_EQ(box.minY(), 100 + 60 + 8);
    EXPECT_EQ(box.midX(), 100 + 100);
    EXPECT_EQ(box.height(), 3 * ActionSheet::kRowHeight);
    EXPECT_EQ(sheet->buttonAtIndex(1)->currentTitleColor(), Color::rgb255(255, 59, 48));
    sheet->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(recorder->log.empty());

    // No room below: above it.
    sheet->showFromRect(Rect::make(0, 950, 100, 40), root->view(), true);
    // A rect from 950 to 990 leaves no room for the box beneath it on the 1024-point screen, so
    // the box ends 8 points above the rect's top.
    EXPECT_EQ(sheet->box()->frame().maxY(), 950 - 8);
    // A tap on the title keeps it up.
    window->tap({sheet->box()->frame().midX(), sheet->box()->frame().minY() + 10});
    EXPECT_TRUE(sheet->isVisible());
    sheet->dismissWithClickedButtonIndex(0, false);
}

class ContentController : public ViewController {
public:
    void viewWillAppear(bool) override { ++appeared; }
    void viewWillDisappear(bool) override { ++disappeared; }
    int appeared = 0;
    int disappeared = 0;
};

TEST_F(OverlayFixture, APopoverPresentsFromARectAndDismisses)
{
    auto content = std::make_shared<ContentController>();
    auto popover = PopoverController::create(content);
    std::weak_ptr<PopoverController> weak = popover;
    popover->setPopoverContentSize({300, 200});
    auto anchor = View::create(Rect::make(100, 50, 200, 40));
    root->view()->addSubview(anchor);

    // The anchor's bounds put the rect at 100..300 x 50..90 in the window. The 300 x 200 box goes
    // under it, past the arrow, and is centred on x 200, so it starts at x 50.
    popover->presentFromRect(anchor->bounds(), anchor, PopoverArrowDirection::Any, true);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(content->appeared, 1);
    // Below the anchor, arrow up, centred on it.
    EXPECT_EQ(popover->arrowDirection(), static_cast<unsigned>(PopoverArrowDirection::Up));
    EXPECT_EQ(popover->boxFrame(), Rect::make(50, 90 + PopoverController::kArrowSize, 300, 200));
    EXPECT_TRUE(content->view()->window() == window);
    EXPECT_EQ(content->view()->frame().size, (Size {300, 200}));

    // Visible, it keeps itself alive.
    popover.reset();
    ASSERT_FALSE(weak.expired());
    window->tap({700, 900}); // outside
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(content->disappeared, 1);
    EXPECT_EQ(content->view()->window(), nullptr);
}

TEST_F(OverlayFixture, APopoverWithoutRoomBesideIsCentredAndCanBeDismissedInCode)
{
    auto content = std::make_shared<ContentController>();
    auto popover = PopoverController::create(content);
    // The photo area: no room around it for 320 x 480.
    popover->presentFromRect(Rect::make(0, 64, 768, 672), root->view(), PopoverArrowDirection::Any, true);
    EXPECT_EQ(popover->arrowDirection(), 0u);
    EXPECT_EQ(popover->boxFrame().center(), (Point {384, 400}));
    // A tap inside the content leaves it up.
    window->tap({384, 400});
    EXPECT_TRUE(popover->isPopoverVisible());
    popover->dismissPopoverAnimated(false);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(content->view()->window(), nullptr);

    // Only downwards allowed: above the anchor.
    popover->presentFromRect(Rect::make(300, 900, 100, 40), root->view(), PopoverArrowDirection::Down, false);
    EXPECT_EQ(popover->arrowDirection(), static_cast<unsigned>(PopoverArrowDirection::Down));
    EXPECT_EQ(popover->boxFrame().maxY(), 900 - PopoverController::kArrowSize);
    popover->dismissPopoverAnimated(false);
}

} // namespace
