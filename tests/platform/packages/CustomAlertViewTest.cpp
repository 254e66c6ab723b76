/*
 * Drives CustomAlertView against the window from WindowFixture. show() makes the alert the
 * window's topmost subview and centres a dialog that holds the container view above a row of
 * buttons, with the window dimmed behind it. A button tap reports its index to the callback, and
 * close() detaches the alert once the fade has run. While shown, the alert takes the touches meant
 * for views beneath it.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/packages/CustomAlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/support/WindowFixture.h"

namespace {

class CustomAlertViewTest : public WindowFixture { };

TEST_F(CustomAlertViewTest, ShowsTheContentCentredOverTheKeyWindowWithButtonsInOrder)
{
    auto content = View::create(Rect::make(0, 0, 290, 140));
    auto alert = CustomAlertView::create();
    alert->setContainerView(content);
    alert->setButtonTitles({"用淘宝请戳我", "用汀溪官网请戳我"});
    alert->setUseMotionEffects(true);
    alert->show();
    // Running the main loop just past kFadeDuration lets the show animation finish before frames
    // and pixels are read.
    RunLoop::main().advance(CustomAlertView::kFadeDuration + 0.1);

    EXPECT_EQ(alert->superview(), window);
    EXPECT_EQ(window->subviews().back(), alert);
    auto dialog = alert->dialogView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->frame().center(), window->bounds().center());
    // The dialog keeps the content's width and adds one button row below it: 290 wide, 140 plus
    // kButtonHeight high.
    EXPECT_EQ(dialog->frame().size, (Size{290, 140 + CustomAlertView::kButtonHeight}));
    EXPECT_EQ(content->superview(), dialog);
    ASSERT_EQ(alert->buttons().size(), 2U);
    EXPECT_EQ(alert->buttons()[0]->currentTitle(), "用淘宝请戳我");
    EXPECT_EQ(alert->buttons()[1]->currentTitle(), "用汀溪官网请戳我");
    EXPECT_LT(alert->buttons()[0]->frame().minX(), alert->buttons()[1]->frame().minX());

    // Behind the dialog the window is dimmed.
    const PixelBuffer pixels = Renderer::renderWindow(*window, 1).pixels();
    EXPECT_LT(pixels.at(10, 10).r, 200);
}

TEST_F(CustomAlertViewTest, ButtonCallbackGetsThePressedIndexAndCloseTakesTheAlertAway)
{
    int pressed = -1;
    std::shared_ptr<CustomAlertView> alert = CustomAlertView::create();
    alert->setContainerView(View::create(Rect::make(0, 0, 290, 140)));
    alert->setButtonTitles({"零", "一"});
    alert->setOnButtonTouchUpInside([&](CustomAlertView& sender, int index) {
        EXPECT_EQ(&sender, alert.get());
        pressed = index;
        // close() is called from inside the callback, on the sender the callback receives.
        sender.close();
    });
    alert->show();
    RunLoop::main().advance(1);

    tapOn(*alert->buttons()[1]);
    EXPECT_EQ(pressed, 1);
    // The alert leaves its superview only after the fade-out has had time to run.
    RunLoop::main().advance(CustomAlertView::kFadeDuration + 0.1);
    EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(CustomAlertViewTest, NothingBehindTheAlertCanBeTouched)
{
    int taps = 0;
    auto button = Button::create(Rect::make(0, 0, 100, 100));
    button->addTarget([&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
    window->addSubview(button);

    auto alert = CustomAlertView::create();
    alert->setContainerView(View::create(Rect::make(0, 0, 290, 140)));
    alert->setButtonTitles({"好"});
    alert->show();
    // The point 50,50 lies inside the button's frame, and no loop time has passed since show(), so
    // the alert blocks touches from the moment it is shown.
    window->tap({50, 50});
    EXPECT_EQ(taps, 0);
}

}
