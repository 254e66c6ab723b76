/*
 * Tests of View::animate driven by a clock that only moves when a test calls advance. Each test
 * sets view properties inside an animation block and then checks three things: the model value
 * takes the target at once, the presentation value moves toward it as the clock runs, and the
 * completion runs later with true when the animation ran out or with false when something stopped
 * it. ManualClockTest's TearDown runs any animation that is still going for ten more seconds, so a
 * test may stop while one is still running.
 */
#include <cmath>
#include <numbers>
#include <optional>

#include "UiTestClock.h"
#include "platform/ui/View.h"

namespace {

class ViewAnimationTest : public ManualClockTest { };

TEST_F(ViewAnimationTest, ModelTakesTheTargetAtOnceWhileThePresentationMovesWithTheClock)
{
    auto view = View::create(Rect::make(0, 0, 100, 100));
    std::optional<bool> finished;
    // The arguments are duration 1.0, delay 0 and a linear curve, so progress equals the elapsed
    // fraction of the second.
    View::animate(1.0, 0, AnimationCurve::Linear,
        [&] {
            view->setAlpha(0.2);
            view->setFrame(Rect::make(200, 0, 100, 100));
        },
        [&](bool done) { finished = done; });

    EXPECT_DOUBLE_EQ(view->alpha(), 0.2);
    EXPECT_EQ(view->frame(), Rect::make(200, 0, 100, 100));
    // The presentation still shows the old state: alpha 1 and the centre (50, 50) of the
    // 0,0,100,100 frame.
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 1.0);
    EXPECT_EQ(view->presentationCenter(), (Point{50, 50}));
    EXPECT_TRUE(view->isAnimating());

    advance(0.5);
    // At the halfway point, alpha is 1.0 + (0.2 - 1.0) × 0.5 = 0.6 and the centre x is 50 + (250 -
    // 50) × 0.5 = 150, each checked within a tolerance.
    EXPECT_NEAR(view->presentationAlpha(), 0.6, 0.02);
    EXPECT_NEAR(view->presentationCenter().x, 150, 3.5);
    EXPECT_FALSE(finished.has_value());

    // 1.1 s have now passed in total, which is beyond the 1.0 s duration, so the presentation sits
    // exactly on the target.
    advance(0.6);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.2);
    EXPECT_EQ(view->presentationCenter(), (Point{250, 50}));
    EXPECT_FALSE(view->isAnimating());
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(*finished);
}

TEST_F(ViewAnimationTest, ANewAnimationOfTheSamePropertyTakesOverFromWhereTheOldOneIs)
{
    auto view = View::create(Rect::make(0, 0, 100, 100));
    std::optional<bool> first;
    std::optional<bool> second;
    View::animate(1.0, 0, AnimationCurve::Linear, [&] { view->setCenter({150, 50}); }, [&](bool done) { first = done; });
    advance(0.5);
    const Point midway = view->presentationCenter();
    // The new animation of the centre starts from the presentation value midway (about x 100), not
    // from the model's 150, so nothing jumps.
    View::animate(1.0, 0, AnimationCurve::Linear, [&] { view->setCenter({50, 50}); }, [&](bool done) { second = done; });
    EXPECT_EQ(view->presentationCenter(), midway);
    // The replaced animation reports false, but only on the next tick, not inside the animate
    // call.
    advance(0.01);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(*first);
    EXPECT_FALSE(second.has_value());
    advance(1.0);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(*second);
    EXPECT_EQ(view->presentationCenter(), (Point{50, 50}));
}

TEST_F(ViewAnimationTest, AnimationsOfOtherPropertiesRunSideBySide)
{
    auto view = View::create(Rect::make(0, 0, 100, 100));
    std::optional<bool> fade;
    std::optional<bool> move;
    // In the short form only the duration is given. Alpha and centre are separate properties, so
    // neither animation cuts the other off, and both finish with true.
    View::animate(0.25, [&] { view->setAlpha(0.3); }, [&](bool done) { fade = done; });
    View::animate(0.25, [&] { view->setCenter({0, 0}); }, [&](bool done) { move = done; });
    advance(0.3);
    EXPECT_EQ(fade, std::optional<bool>(true));
    EXPECT_EQ(move, std::optional<bool>(true));
}

TEST_F(ViewAnimationTest, TransformTurnsThroughTheShortAngle)
{
    auto view = View::create(Rect::make(0, 0, 100, 100));
    // A quarter turn must pass through the rotation angle. Blending the matrix entries would
    // halfway give a = b = 0.5 with hypot ≈ 0.707. A true rotation keeps hypot(a, b) at 1 and
    // gives an angle of π/4.
    View::animate(1.0, 0, AnimationCurve::Linear,
        [&] { view->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2)); });
    advance(0.5);
    const auto t = view->presentationTransform();
    EXPECT_NEAR(std::atan2(t.b, t.a), std::numbers::pi / 4, 0.03);
    EXPECT_NEAR(std::hypot(t.a, t.b), 1.0, 1e-9);
}

TEST_F(ViewAnimationTest, CompletionComesLaterEvenWithNothingToAnimate)
{
    auto view = View::create(Rect::make(0, 0, 100, 100));
    std::optional<bool> finished;
    // Nothing changes, yet the completion is still deferred until the run loop turns; advance(0)
    // is enough for it.
    View::animate(0.25, [&] { view->setAlpha(1.0); /* unchanged */ }, [&](bool done) { finished = done; });
    EXPECT_FALSE(finished.has_value());
    advance(0);
    EXPECT_EQ(finished, std::optional<bool>(true));

    finished.reset();
    // With zero duration the presentation takes the value at once, but the completion still waits
    // for the run loop.
    View::animate(0, [&] { view->setAlpha(0.5); }, [&](bool done) { finished = done; });
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.5);
    advance(0);
    EXPECT_EQ(finished, std::optional<bool>(true));
}

TEST_F(ViewAnimationTest, CompletionMayStartTheNextAnimationAndRemoveTheView)
{
    // The banner's slide-out: animate, then really leave the parent in the completion.
    auto parent = View::create(Rect::make(0, 0, 768, 1024));
    auto banner = View::create(Rect::make(0, 64, 768, 30));
    parent->addSubview(banner);
    bool secondDone = false;
    // The completion both detaches the banner and starts a second animation from inside itself.
    View::animate(0.25,
        [&] {
            banner->setFrame(Rect::make(-768, 64, 768, 30));
            banner->setAlpha(0.3);
        },
        [&](bool) {
            banner->removeFromSuperview();
            View::animate(0.25, [&] { banner->setAlpha(1); }, [&](bool done) { secondDone = done; });
        });
    advance(0.2);
    EXPECT_EQ(banner->superview(), parent);
    // At 0.3 s the 0.25 s slide has finished, so the completion has removed the banner.
    advance(0.1);
    EXPECT_EQ(banner->superview(), nullptr);
    advance(0.3);
    EXPECT_TRUE(secondDone);
}

TEST_F(ViewAnimationTest, ASetOutsideAnAnimationStopsItThere)
{
    auto view = View::create(Rect::make(0, 0, 100, 100));
    std::optional<bool> finished;
    View::animate(1.0, [&] { view->setAlpha(0); }, [&](bool done) { finished = done; });
    advance(0.3);
    // A set outside any animation block moves the presentation straight to the new value and ends
    // the running animation with false.
    view->setAlpha(0.7);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.7);
    advance(0);
    EXPECT_EQ(finished, std::optional<bool>(false));
}

TEST_F(ViewAnimationTest, DelayedAnimationStartsLater)
{
    auto view = View::create(Rect::make(0, 0, 100, 100));
    // The second argument is a delay. At 1.5 s the animation is halfway through its 1 s run, so
    // alpha is 1 → 0 at half, about 0.5.
    View::animate(1.0, 1.0, AnimationCurve::Linear, [&] { view->setAlpha(0); });
    advance(0.5);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 1.0);
    advance(1.0);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 0.02);
}

} // namespace
