/*
 * Checks the geometry value types against fixed numbers. Rect covers edges, half-open containment,
 * intersection, union, inset, offset and negative sizes. AffineTransform covers composition order,
 * screen-clockwise rotation, inversion, and the bounding box of a transformed rect. PointText
 * covers the text form of a point, both written and read back. Results that go through sines and
 * cosines are compared with expectRectNear or EXPECT_NEAR, since a rotation leaves rounding
 * residue where an exact value is expected.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/graphics/Geometry.h"

namespace {

// A quarter turn in radians; the results it gives are always compared with a tolerance, because
// cos(pi/2) is not exactly zero in double.
constexpr double kHalfPi = std::numbers::pi / 2;

// Compares all four fields within 1e-9 instead of using Rect's equality, so rounding from
// rotations does not fail the table-driven cases below.
void expectRectNear(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

TEST(RectTest, EdgesContainmentAndSetOperations)
{
    // Spans x 10..40 and y 20..60; each mid value is origin plus half the size, so midX is 10 + 15
    // = 25 and midY is 20 + 20 = 40.
    const Rect r = Rect::make(10, 20, 30, 40);
    EXPECT_EQ(r.minX(), 10);
    EXPECT_EQ(r.midX(), 25);
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.minY(), 20);
    EXPECT_EQ(r.midY(), 40);
    EXPECT_EQ(r.maxY(), 60);
    EXPECT_EQ(r.center(), (Point{25, 40}));

    // Half-open: the far edges are outside.
    EXPECT_TRUE(r.contains({10, 20}));
    // x = 40 is minX + width, the far edge, so under the half-open rule the point falls outside
    // even though y is inside.
    EXPECT_FALSE(r.contains({40, 30}));
    EXPECT_FALSE(r.contains({20, 60}));

    // The overlap is x 30..40 by y 50..60: the later of the two minimums up to the earlier of the
    // two maximums.
    EXPECT_EQ(r.intersection(Rect::make(30, 50, 100, 100)), Rect::make(30, 50, 10, 10));
    // The second rect starts exactly at r's far x edge, so the overlap has zero width and counts
    // as empty.
    EXPECT_TRUE(r.intersection(Rect::make(40, 20, 5, 5)).isEmpty()); // only touching
    EXPECT_FALSE(r.intersects(Rect::make(40, 20, 5, 5)));
    // The union takes the smaller minimums and larger maximums: x 0..40, y 0..60.
    EXPECT_EQ(r.unionWith(Rect::make(0, 0, 5, 5)), Rect::make(0, 0, 40, 60));
    // An empty rect is skipped by the union; if it were counted as a point at the origin, the
    // result would grow to (0, 0, 40, 60).
    EXPECT_EQ(r.unionWith(Rect{}), r);
    // Each edge moves in by the given amount: x becomes 15..35 and y becomes 30..50, so both sides
    // shrink by twice the inset.
    EXPECT_EQ(r.insetBy(5, 10), Rect::make(15, 30, 20, 20));
    EXPECT_EQ(r.offsetBy(-10, 5), Rect::make(0, 25, 30, 40));

    // A negative size spans the other way.
    const Rect flipped = Rect::make(40, 60, -30, -40);
    // Origin (40 - 30, 60 - 40) = (10, 20) with positive sizes, which gives back r.
    EXPECT_EQ(flipped.standardized(), r);
    // contains accepts the unstandardized rect and treats it as covering the same area, x 10..40
    // by y 20..60.
    EXPECT_TRUE(flipped.contains({11, 21}));
}

// One row of the bounding-box table; name labels the failure through SCOPED_TRACE.
struct TransformCase {
    const char* name;
    AffineTransform transform;
    Rect rect;
    Rect expected;
};

TEST(AffineTransformTest, BoundingBoxOfTransformedRect)
{
    // Worked quarter turn: (100, 0) goes to (0, 100) and (0, 50) goes to (-50, 0), so the box is x
    // -50..0 by y 0..100. For the eighth turn, the first translation moves the centre to the
    // origin, so each corner, 50√2 from it, lands on an axis.
    const TransformCase cases[] = {
        {"identity", AffineTransform::identity(), Rect::make(1, 2, 3, 4), Rect::make(1, 2, 3, 4)},
        {"translation", AffineTransform::makeTranslation(10, -5), Rect::make(1, 2, 3, 4), Rect::make(11, -3, 3, 4)},
        {"scale", AffineTransform::makeScale(2, 3), Rect::make(1, 1, 10, 10), Rect::make(2, 3, 20, 30)},
        {"negative scale", AffineTransform::makeScale(-1, 1), Rect::make(1, 0, 10, 10), Rect::make(-11, 0, 10, 10)},
        // A quarter turn about the origin swaps the sides; clockwise on screen takes +x to +y.
        {"quarter turn", AffineTransform::makeRotation(kHalfPi), Rect::make(0, 0, 100, 50), Rect::make(-50, 0, 50, 100)},
        {"half turn", AffineTransform::makeRotation(std::numbers::pi), Rect::make(0, 0, 100, 50),
            Rect::make(-100, -50, 100, 50)},
        // 45 degrees about the square's centre: the box is the diagonal both ways.
        {"eighth turn about centre",
            AffineTransform::makeTranslation(-50, -50).concat(AffineTransform::makeRotation(std::numbers::pi / 4))
                .concat(AffineTransform::makeTranslation(50, 50)),
            Rect::make(0, 0, 100, 100),
            Rect::make(50 - 50 * std::numbers::sqrt2, 50 - 50 * std::numbers::sqrt2, 100 * std::numbers::sqrt2,
                100 * std::numbers::sqrt2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // apply on a Rect returns the axis-aligned box around the four transformed corners, not a
        // rotated rect.
        expectRectNear(c.transform.apply(c.rect), c.expected);
    }
}

TEST(AffineTransformTest, RotationIsClockwiseOnScreen)
{
    // A positive angle takes +x to +y; with y growing downward on screen, that is clockwise.
    const Point p = AffineTransform::makeRotation(kHalfPi).apply(Point{10, 0});
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
}

TEST(AffineTransformTest, ConcatAppliesLeftThenRightAndStepsActFirst)
{
    const auto scale = AffineTransform::makeScale(2, 2);
    const auto move = AffineTransform::makeTranslation(10, 0);
    // Scale first, then move.
    EXPECT_EQ(scale.concat(move).apply(Point{1, 1}), (Point{12, 2}));
    EXPECT_EQ(move.concat(scale).apply(Point{1, 1}), (Point{22, 2}));
    // translated() prepends: the translation acts before the scale.
    EXPECT_EQ(scale.translated(10, 0).apply(Point{1, 1}), (Point{22, 2}));
    // So translated(dx, dy) is makeTranslation(dx, dy).concat(self), not self.concat(translation).
    EXPECT_EQ(scale.translated(10, 0), move.concat(scale));

    // rotated prepends like translated: (1, 0) is first turned to (0, 1), then moved by 5 to (5,
    // 1).
    const Point r = AffineTransform::makeTranslation(5, 0).rotated(kHalfPi).apply(Point{1, 0});
    EXPECT_NEAR(r.x, 5, 1e-9);
    EXPECT_NEAR(r.y, 1, 1e-9);
}

TEST(AffineTransformTest, InverseUndoesAndSingularStaysPut)
{
    // Mixes rotation, non-uniform scale and translation, so the inverse has to undo all three in
    // reverse order.
    const auto t = AffineTransform::makeRotation(0.3).concat(AffineTransform::makeScale(2, 0.5)).translated(7, -3);
    const Point p{13.5, -2.25};
    const Point back = t.inverted().apply(t.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);

    const auto singular = AffineTransform::makeScale(0, 1);
    // A zero x scale has determinant zero; inverted then returns the transform unchanged instead
    // of failing.
    EXPECT_EQ(singular.inverted(), singular);
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
    EXPECT_FALSE(t.isIdentity());
}

TEST(PointTextTest, FormatsShortestNumbers)
{
    const std::pair<Point, const char*> cases[] = {
        {{120.5, 300}, "{120.5, 300}"},
        {{0, 0}, "{0, 0}"},
        {{-0.0, -12}, "{0, -12}"},
        {{0.1, 1e6}, "{0.1, 1000000}"},
        {{1.0 / 3, 2.25}, "{0.3333333333333333, 2.25}"},
    };
    for (const auto& [point, text] : cases)
        EXPECT_EQ(PointText::format(point), text);
}

TEST(PointTextTest, ParsesTheTextFormAndNothingElse)
{
    const std::pair<const char*, Point> cases[] = {
        {"{120.5, 300}", {120.5, 300}},
        {"{-3,4}", {-3, 4}},
        {" { 1.5e2 , .5 } ", {150, 0.5}},
        {"{+2, -0.25}", {2, -0.25}},
        // Anything else reads as the origin.
        {"", {0, 0}},
        {"120.5, 300", {0, 0}},
        {"{120.5}", {0, 0}},
        {"{1, 2, 3}", {0, 0}},
        {"{a, b}", {0, 0}},
        {"{1, 2}x", {0, 0}},
        {"{1e999, 2}", {0, 0}},
        {"{nan, 1}", {0, 0}},
    };
    for (const auto& [text, point] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PointText::parse(text), point);
    }
    // format writes enough digits for parse to give back the exact doubles, as the exact equality
    // here requires.
    EXPECT_EQ(PointText::parse(PointText::format({1.0 / 7, -42.125})), (Point{1.0 / 7, -42.125}));
}

}
