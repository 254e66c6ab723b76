#pragma once

#include <string>
#include <string_view>

// Points, sizes and rectangles in points; y points down, so a positive rotation turns clockwise on
// screen.

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    static Rect make(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }

    // Edges of the rectangle standardised to a non-negative size.
    [[nodiscard]] double minX() const;
    [[nodiscard]] double midX() const;
    [[nodiscard]] double maxX() const;
    [[nodiscard]] double minY() const;
    [[nodiscard]] double midY() const;
    [[nodiscard]] double maxY() const;
    [[nodiscard]] double width() const;
    [[nodiscard]] double height() const;
    [[nodiscard]] Point center() const { return {midX(), midY()}; }

    // True when the width or the height is zero.
    [[nodiscard]] bool isEmpty() const;
    // Half-open: the minimum edges are inside, the maximum edges are not.
    [[nodiscard]] bool contains(Point point) const;
    [[nodiscard]] bool intersects(const Rect& other) const;
    // The common part, or an empty rectangle at the origin when there is none.
    [[nodiscard]] Rect intersection(const Rect& other) const;
    // The smallest rectangle holding both; an empty rectangle adds nothing.
    [[nodiscard]] Rect unionWith(const Rect& other) const;
    // Moves every edge inwards by dx / dy (outwards when negative).
    [[nodiscard]] Rect insetBy(double dx, double dy) const;
    [[nodiscard]] Rect offsetBy(double dx, double dy) const;
    // The same rectangle with a non-negative size.
    [[nodiscard]] Rect standardized() const;

    bool operator==(const Rect&) const = default;
};

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    static AffineTransform identity() { return {}; }
    // Positive radians turn clockwise on screen, because y points down.
    static AffineTransform makeRotation(double radians);
    static AffineTransform makeTranslation(double tx, double ty);
    static AffineTransform makeScale(double sx, double sy);

    // Each prepends its step: the step acts on points before this transform does.
    [[nodiscard]] AffineTransform rotated(double radians) const;
    [[nodiscard]] AffineTransform translated(double tx, double ty) const;
    [[nodiscard]] AffineTransform scaled(double sx, double sy) const;
    // This transform followed by other.
    [[nodiscard]] AffineTransform concat(const AffineTransform& other) const;
    // The inverse, or this transform unchanged when it cannot be inverted.
    [[nodiscard]] AffineTransform inverted() const;
    [[nodiscard]] bool isIdentity() const { return *this == AffineTransform{}; }

    [[nodiscard]] Point apply(Point point) const;
    [[nodiscard]] Size apply(Size size) const;
    // The bounding box of the transformed rectangle.
    [[nodiscard]] Rect apply(const Rect& rect) const;

    bool operator==(const AffineTransform&) const = default;
};

// The text form of a point, "{x, y}", each number in its shortest form ("{120.5, 300}").
namespace PointText {
std::string format(Point point);
// Anything that is not the text form of a point reads as (0, 0).
Point parse(std::string_view text);
std::string formatNumber(double value);
}
