#include <cmath>
#include <numbers>

#include "platform/packages/SpinAnimation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "screens/StartViewController.h"
#include "tests/screens/ScreensFixture.h"

namespace {

// Counts how often it comes on screen, to tell one presentation from two.
class CountingController : public ViewController {
public:
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        ++appearances;
    }
    int appearances = 0;
};

double rotationOf(const View& view)
{
    const AffineTransform t = view.transform();
    return std::atan2(t.b, t.a);
}

} // namespace

class SplashTest : public ScreensTest {
protected:
    // Makes the splash the window's root, as the start-up does.
    std::shared_ptr<StartViewController> showSplash(std::shared_ptr<ViewController> stack, std::optional<double> delay)
    {
        auto splash = delay ? StartViewController::create(stack, ModalTransitionStyle::CrossDissolve, *delay)
                            : StartViewController::create(stack, ModalTransitionStyle::CrossDissolve);
        window->setRootViewController(splash);
        window->makeKeyAndVisible();
        return splash;
    }
};

struct DelayCase {
    std::optional<double> delay;
    double expected;
};

inline void PrintTo(const DelayCase& value, std::ostream* out) { *out << (value.delay ? std::to_string(*value.delay) + " s" : std::string("default delay")); }

class SplashDelayTest : public SplashTest, public testing::WithParamInterface<DelayCase> { };

TEST_P(SplashDelayTest, PresentsTheStackOnceWhenItsTimerFires)
{
    auto stack = std::make_shared<CountingController>();
    auto splash = showSplash(stack, GetParam().delay);
    EXPECT_EQ(stack->modalTransitionStyle(), ModalTransitionStyle::CrossDissolve);

    advance(GetParam().expected - 0.01);
    EXPECT_EQ(splash->presentedViewController(), nullptr);
    advance(0.02);
    EXPECT_EQ(splash->presentedViewController(), stack);

    advance(10);
    EXPECT_EQ(stack->appearances, 1);
    EXPECT_EQ(splash->presentedViewController(), stack);
    EXPECT_EQ(window->rootViewController(), splash) << "the splash stays the window's root";
}

INSTANTIATE_TEST_SUITE_P(Delays, SplashDelayTest,
    testing::Values(DelayCase { std::nullopt, 1.0 }, DelayCase { 2.5, 2.5 }, DelayCase { 0.2, 0.2 }),
    [](const testing::TestParamInfo<DelayCase>& info) {
        return info.param.delay ? "Delay" + std::to_string(static_cast<int>(*info.param.delay * 10)) + "Tenths"
                                : std::string("Default");
    });

TEST_F(SplashTest, TheSpinnerTurnsFiveTimesHalfASecondEachThenRests)
{
    auto splash = showSplash(ViewController::create(), std::nullopt);
    const auto spinner = splash->spinner();
    ASSERT_TRUE(spinner);
    const double quarter = std::numbers::pi / 2;
    // The view follows the spin at each tick of the animation, so it may lag by one.
    const double kOneTick = 2 * std::numbers::pi / (StartViewController::kSecondsPerTurn * SpinAnimation::kTicksPerSecond);

    // A quarter turn every 0.125 s, clockwise, in every one of the five turns.
    for (int turn = 0; turn < 5; ++turn) {
        advance(0.125);
        EXPECT_NEAR(rotationOf(*spinner), quarter, kOneTick) << "turn " << turn;
        advance(0.375);
    }
    advance(0.1);
    EXPECT_EQ(spinner->transform(), AffineTransform::identity());
    EXPECT_EQ(spinner->frame(), (Rect { 235, 811, 35, 35 }));
}

TEST_F(SplashTest, ShowsTheLastGuidePictureWithTheSpinnerAndTheLoadingTextInTheirBand)
{
    auto splash = showSplash(ViewController::create(), std::nullopt);
    EXPECT_EQ(Application::shared().statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_FALSE(splash->shouldAutorotate());

    const auto background = splash->background();
    ASSERT_TRUE(background && background->picture());
    EXPECT_EQ(background->frame(), (Rect { 0, 0, 768, 1024 }));
    EXPECT_EQ(background->picture()->pixels().rgba, Picture::named("guide_04.png")->pixels().rgba);
    ASSERT_EQ(background->subviews().size(), 2U);
    EXPECT_EQ(background->subviews()[0], splash->spinner());
    auto label = std::dynamic_pointer_cast<Label>(background->subviews()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), StartViewController::kLoadingText);
    EXPECT_EQ(label->frame(), (Rect { 280, 806, 350, 50 }));

    advance(0.25); // half a turn: the ring's bright head has moved
    const Picture drawn = renderWindow();
    // The accent ring of the spinner and the dark glyphs of the text lie in the band 806 to 856.
    EXPECT_GT(pixelsNear(drawn, { 235, 811, 35, 35 }, { 40, 130, 245, 255 }, 60), 40);
    EXPECT_GT(pixelsNear(drawn, { 280, 806, 350, 50 }, { 0, 0, 0, 255 }, 60), 200);
    // The picture's deep stream shows at the bottom.
    EXPECT_GT(pixelsNear(drawn, { 0, 900, 768, 100 }, { 24, 90, 110, 255 }, 45), 20000);
}
