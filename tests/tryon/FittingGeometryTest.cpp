/*
 * Checks the plain geometry of a fitting: turning a frame corner about the view's centre, and the
 * angle and layout of a temple band from rim corner to ear. It also checks whether an ear lies
 * outside its corner, and clamping a dragged frame centre into a square around the face. Each
 * helper is checked against worked numbers, and the rotation against the view's own transform.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/ui/View.h"
#include "tryon/CornerRotation.h"
#include "tryon/GlassesDrag.h"
#include "tryon/SlopeAngle.h"
#include "tryon/TemplePlacement.h"

namespace {

using Side = TemplePlacement::Side;
using Divisor = TemplePlacement::Divisor;
// The angle expected when the horizontal divisor comes out 0 and the temple stands upright.
constexpr double kQuarterTurn = std::numbers::pi / 2;

TEST(CornerRotationTest, TurnsAsTheViewsRotationTransformDoesAboutItsCentre)
{
    // A view turned about its centre maps its own corner where the corner rotation puts it.
    auto view = View::create(Rect::make(100, 50, 200, 80));
    auto parent = View::create(Rect::make(0, 0, 768, 672));
    parent->addSubview(view);
    const Point centre = view->center();
    for (float angle : { 0.0F, 0.4636476F, -0.3F, 1.2F }) {
        view->setTransform(AffineTransform::makeRotation(angle));
        for (Point local : { Point { 0, 0 }, Point { 200, 10 }, Point { 0, 75 } }) {
            const Point expected = view->convertPointToView(local, parent.get());
            // The view's frame origin is (100, 50), so a local point sits at that offset in the
            // parent before the turn about the centre (200, 90).
            const Point turned = CornerRotation::rotate({ 100 + local.x, 50 + local.y }, centre, angle);
            EXPECT_NEAR(turned.x, expected.x, 1e-3) << angle;
            EXPECT_NEAR(turned.y, expected.y, 1e-3) << angle;
        }
    }
    // Level: every corner stays where it is.
    EXPECT_EQ(CornerRotation::rotate({ 242.5, 162.375 }, { 350, 200 }, 0), (Point { 242.5, 162.375 }));
}

struct SlopeCase {
    Point corner;
    Point ear;
    Side side;
    Divisor divisor;
    double angle;
};

TEST(TemplePlacementTest, SlopeDividesByTheExactOrTheWholeMagnitudeOfTheHorizontalDifference)
{
    // A zero divisor gives plus or minus a quarter turn by the sign of dy, or 0 when dy is 0 as
    // well.
    const SlopeCase cases[] = {
        // Left: dy = corner.y - ear.y over corner.x - ear.x.
        { { 240, 160 }, { 200, 180 }, Side::Left, Divisor::Exact, std::atan(-20.0 / 40) },
        // Right: dy = ear.y - corner.y over ear.x - corner.x.
        { { 460, 160 }, { 500, 180 }, Side::Right, Divisor::Exact, std::atan(20.0 / 40) },
        // 37.8 drops to 37; -12.3 counts as 12.
        { { 237.8, 160 }, { 200, 170 }, Side::Left, Divisor::WholeMagnitude, std::atan(-10.0 / 37) },
        { { 460, 160 }, { 447.7, 170 }, Side::Right, Divisor::WholeMagnitude, std::atan(10.0 / 12) },
        // Inside one point: the divisor is 0 and the temple stands upright, by the sign of dy.
        { { 200.5, 160 }, { 200, 180 }, Side::Left, Divisor::WholeMagnitude, -kQuarterTurn },
        { { 460, 160 }, { 460.9, 180 }, Side::Right, Divisor::WholeMagnitude, kQuarterTurn },
        // No slope at all: level, not a not-a-number.
        { { 200.5, 160 }, { 200, 160 }, Side::Left, Divisor::WholeMagnitude, 0 },
        { { 200, 160 }, { 200, 160 }, Side::Right, Divisor::Exact, 0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(TemplePlacement::angle(c.corner, c.ear, c.side, c.divisor), c.angle, 1e-9)
            << c.corner.x << " -> " << c.ear.x;
    // Both arguments zero give 0, and SlopeAngle::of(50, 100) matches atan(0.5).
    EXPECT_EQ(SlopeAngle::of(0, 0), 0);
    EXPECT_NEAR(SlopeAngle::of(50, 100), 0.4636476, 1e-6);
}

// The test is strict: an ear exactly on the corner's x is not outside, while one 0.1 beyond it on
// the outer side is.
TEST(TemplePlacementTest, AnEarOnTheCornersOwnVerticalGetsNoTemple)
{
    EXPECT_TRUE(TemplePlacement::earOutside({ 240, 160 }, { 239.9, 0 }, Side::Left));
    EXPECT_FALSE(TemplePlacement::earOutside({ 240, 160 }, { 240, 0 }, Side::Left));
    EXPECT_TRUE(TemplePlacement::earOutside({ 460, 160 }, { 460.1, 0 }, Side::Right));
    EXPECT_FALSE(TemplePlacement::earOutside({ 460, 160 }, { 460, 0 }, Side::Right));
}

TEST(TemplePlacementTest, TheBandHangsBelowTheLineFromCornerToEar)
{
    auto temple = View::create();
    // The earlier turn of 1 radian must be replaced, not added to, because the expected angle
    // holds only the corner-to-ear slope.
    temple->setTransform(AffineTransform::makeRotation(1));
    TemplePlacement::layOut(*temple, { 240, 160 }, { 200, 190 }, 20, Side::Left, Divisor::Exact);
    // Worked: from corner (240, 160) to ear (200, 190) is 40 across and 30 down, so the band is 50
    // long and 20 thick. The midpoint of that line, (220, 175), moves down half the thickness to
    // the centre (220, 185).
    EXPECT_EQ(temple->bounds().size, (Size { 50, 20 }));
    EXPECT_EQ(temple->center(), (Point { 220, 185 }));
    EXPECT_NEAR(std::atan2(temple->transform().b, temple->transform().a), std::atan(-30.0 / 40), 1e-6);
}

TEST(GlassesDragTest, ClampKeepsTheCentreInTheSquareOneEdgeAtATime)
{
    // A half-side of 21.5 about (350, 200) bounds x to 328.5..371.5 and y to 178.5..221.5, and
    // each axis is clamped on its own.
    const Point face { 350, 200 };
    EXPECT_EQ(GlassesDrag::clamped({ 400, 200 }, face, 21.5F), (Point { 371.5, 200 }));
    EXPECT_EQ(GlassesDrag::clamped({ 300, 260 }, face, 21.5F), (Point { 328.5, 221.5 }));
    // The boundary itself is inside.
    EXPECT_EQ(GlassesDrag::clamped({ 371.5, 178.5 }, face, 21.5F), (Point { 371.5, 178.5 }));
}

} // namespace
