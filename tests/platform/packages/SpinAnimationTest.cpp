/*
 * Runs a SpinAnimation on a 35-point view, advancing the main run loop by hand, and checks the
 * view's angle and centre, when the animation stops, and what it leaves behind. angleOf reads the
 * rotation back out of the view's affine transform, so the tests only rely on the transform the
 * animation sets.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/packages/SpinAnimation.h"
#include "platform/ui/View.h"
#include "tests/support/ManualClockFixture.h"

namespace {

class SpinAnimationTest : public ManualClockFixture {
protected:
    // The view's rotation in 0 ..< 2 pi.
    static double angleOf(const View& view)
    {
        const AffineTransform t = view.transform();
        const double angle = std::atan2(t.b, t.a);
        // atan2 returns -pi .. pi, and adding 2 pi to a negative result maps it into 0 ..< 2 pi:
        // -pi/2 becomes 3 pi/2, so cases can list plain positive angles.
        return angle < 0 ? angle + 2 * std::numbers::pi : angle;
    }

    std::shared_ptr<View> spinner = View::create(Rect::make(235, 811, 35, 35));
};

TEST_F(SpinAnimationTest, TurnsClockwiseAtAnEvenSpeed)
{
    auto spin = SpinAnimation::spin(spinner, 1, 0.5, 5);
    // The expected total is 5 times 0.5 seconds.
    EXPECT_DOUBLE_EQ(spin->totalDuration(), 2.5);

    struct Case {
        double at; // seconds since the start
        double angle;
    };
    // One tick's turn is the tolerance: the view shows the rotation of the last tick.
    const double tolerance = 2 * std::numbers::pi / 0.5 / SpinAnimation::kTicksPerSecond + 1e-9;
    double now = 0;
    // A whole turn takes 0.5 s here, so 0.125 s is a quarter turn (pi/2). 1.125 s is two whole
    // turns plus a quarter, which reads back as pi/2 again, and 2.25 s is four and a half turns,
    // which reads as pi.
    for (const Case& c : {Case{0.125, std::numbers::pi / 2}, Case{0.25, std::numbers::pi}, Case{0.375, 1.5 * std::numbers::pi},
             Case{1.125, std::numbers::pi / 2}, Case{2.25, std::numbers::pi}}) {
        RunLoop::main().advance(c.at - now);
        now = c.at;
        EXPECT_NEAR(angleOf(*spinner), c.angle, tolerance) << "at " << c.at;
        // The centre is the origin plus half of 35: 235 + 17.5 and 811 + 17.5.
        EXPECT_EQ(spinner->center(), (Point{252.5, 828.5})) << "turns about its centre";
        EXPECT_TRUE(spin->isRunning());
    }
}

TEST_F(SpinAnimationTest, IsRemovedWhenFinishedAndGivesTheViewBackItsTransform)
{
    const AffineTransform own = AffineTransform::makeScale(2, 2);
    spinner->setTransform(own);
    auto spin = SpinAnimation::spin(spinner, 1, 0.5, 5);
    RunLoop::main().advance(1.1);
    EXPECT_NE(spinner->transform(), own);

    // 1.1 + 1.5 = 2.6 s in all, past the 2.5 s total.
    RunLoop::main().advance(1.5);
    EXPECT_FALSE(spin->isRunning());
    EXPECT_EQ(spinner->transform(), own);
    // Nothing of it is left on the run loop.
    EXPECT_LT(RunLoop::main().secondsUntilNextTimer(), 0);
}

TEST_F(SpinAnimationTest, StopsWhenTheViewGoesAway)
{
    auto spin = SpinAnimation::spin(spinner, 1, 0.5, 5);
    RunLoop::main().advance(0.1);
    // Once the fixture lets the view go, the next tick ends the animation and leaves no timer
    // behind.
    spinner.reset();
    RunLoop::main().advance(0.1);
    EXPECT_FALSE(spin->isRunning());
    EXPECT_LT(RunLoop::main().secondsUntilNextTimer(), 0);
}

}
