/*
 * Tests toasts on a white 768 by 1024 host view: a toast is centred on the given point, draws a
 * dark plate behind its text, wraps long text and removes itself once its duration has run. The
 * timing test steps the main run loop through a 3-second toast.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/packages/Toast.h"
#include "platform/ui/Renderer.h"
#include "tests/support/ManualClockFixture.h"

namespace {

class ToastTest : public ManualClockFixture {
protected:
    void SetUp() override
    {
        ManualClockFixture::SetUp();
        // White, so a pixel just outside the plate reads 255 in red.
        host->setBackgroundColor(Color::whiteColor());
    }

    std::shared_ptr<View> host = View::create(Rect::make(0, 0, 768, 1024));
};

TEST_F(ToastTest, ShowsCentredOnThePointAndDrawsAPlate)
{
    auto toast = Toast::show(host, "网络异常", 3, {384, 800});
    EXPECT_EQ(toast->superview(), host);
    EXPECT_EQ(toast->text(), "网络异常");
    EXPECT_EQ(toast->center(), (Point{384, 800}));
    EXPECT_GT(toast->bounds().width(), 2 * Toast::kPadding);
    EXPECT_FALSE(toast->isUserInteractionEnabled());

    const PixelBuffer pixels = Renderer::render(*host, 1).pixels();
    const Rect frame = toast->frame();
    // The plate's edge, away from the text, is dark; the view around it stays white.
    EXPECT_LT(pixels.at(static_cast<int>(frame.minX()) + 4, static_cast<int>(frame.midY())).r, 80);
    EXPECT_EQ(pixels.at(static_cast<int>(frame.minX()) - 4, static_cast<int>(frame.midY())).r, 255);
}

TEST_F(ToastTest, FadesInsideItsDurationAndIsGoneAfterIt)
{
    auto toast = Toast::show(host, "再见", 3, {100, 100});
    // This stops 0.05 before the fade begins, so alpha is still exactly 1.
    RunLoop::main().advance(3 - Toast::kFadeDuration - 0.05);
    EXPECT_EQ(toast->superview(), host);
    EXPECT_DOUBLE_EQ(toast->presentationAlpha(), 1);

    // This is now half the fade plus 0.05 into it, partly faded.
    RunLoop::main().advance(Toast::kFadeDuration / 2 + 0.05);
    EXPECT_LT(toast->presentationAlpha(), 1);
    EXPECT_GT(toast->presentationAlpha(), 0);

    // The total elapsed is 3.01, just past the duration.
    RunLoop::main().advance(Toast::kFadeDuration / 2 + 0.01);
    EXPECT_EQ(toast->superview(), nullptr);
    EXPECT_TRUE(host->subviews().empty());
}

TEST_F(ToastTest, LongTextWrapsWithinTheView)
{
    const std::string text(400, 'x');
    auto toast = Toast::show(host, text, 1, {384, 500});
    EXPECT_LE(toast->frame().width(), host->bounds().width());
    // 400 characters cannot fit within 768 points on one line.
    EXPECT_GT(toast->frame().height(), 2 * toast->font().lineHeight());
}

}
