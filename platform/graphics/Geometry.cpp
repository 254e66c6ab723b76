/*
 * Rectangle and affine-transform arithmetic plus the text form of points. Rectangles may carry a
 * negative size; the edge readers fold it into its positive form and the set operations build on
 * them. The transform builders all reduce to concat, and PointText formats numbers in their
 * shortest form and reads them back without the locale.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <regex>

// A negative size puts the origin on the max edge: origin.x 10 with width -4 gives minX 6 and maxX
// 10, and midX 8 from the same formula.
double Rect::minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
double Rect::maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
double Rect::maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
double Rect::midY() const { return origin.y + size.height / 2; }
double Rect::width() const { return std::abs(size.width); }
double Rect::height() const { return std::abs(size.height); }

bool Rect::isEmpty() const { return size.width == 0 || size.height == 0 || std::isnan(size.width) || std::isnan(size.height); }

Rect Rect::standardized() const { return make(minX(), minY(), width(), height()); }

bool Rect::contains(Point point) const
{
    return !isEmpty() && point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool Rect::intersects(const Rect& other) const { return !intersection(other).isEmpty(); }

Rect Rect::intersection(const Rect& other) const
{
    if (isEmpty() || other.isEmpty())
        return {};
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    // Rectangles that only touch share an edge of zero width and count as not intersecting.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return make(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& other) const
{
    // An empty rectangle is ignored wherever its origin lies.
    if (isEmpty())
        return other.standardized();
    if (other.isEmpty())
        return standardized();
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX());
    const double y1 = std::max(maxY(), other.maxY());
    return make(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::insetBy(double dx, double dy) const
{
    const Rect r = standardized();
    // Insetting by more than half a side leaves a negative size.
    return make(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

Rect Rect::offsetBy(double dx, double dy) const { return make(origin.x + dx, origin.y + dy, size.width, size.height); }

AffineTransform AffineTransform::makeRotation(double radians)
{
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    // A quarter turn gives about a = 0, b = 1, c = -1, d = 0, mapping (1, 0) to (0, 1), down the
    // screen.
    return {cosine, sine, -sine, cosine, 0, 0};
}

AffineTransform AffineTransform::makeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

AffineTransform AffineTransform::makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

AffineTransform AffineTransform::rotated(double radians) const { return makeRotation(radians).concat(*this); }

AffineTransform AffineTransform::translated(double x, double y) const { return makeTranslation(x, y).concat(*this); }

AffineTransform AffineTransform::scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }

AffineTransform AffineTransform::concat(const AffineTransform& o) const
{
    // A point goes through this transform, then through o: translation (5, 0) followed by scale 2
    // gives tx 10, so (1, 0) lands at 12.
    return {a * o.a + b * o.c,
        a * o.b + b * o.d,
        c * o.a + d * o.c,
        c * o.b + d * o.d,
        tx * o.a + ty * o.c + o.tx,
        tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::inverted() const
{
    const double det = a * d - b * c;
    // A zero or non-finite determinant has no inverse. Otherwise scale 2 with translation (4, 0)
    // inverts to scale 0.5 with tx -2.
    if (det == 0 || !std::isfinite(det))
        return *this;
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Point AffineTransform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

Size AffineTransform::apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }

Rect AffineTransform::apply(const Rect& rect) const
{
    const Rect r = rect.standardized();
    const Point corners[] = {
        apply(Point{r.minX(), r.minY()}),
        apply(Point{r.maxX(), r.minY()}),
        apply(Point{r.minX(), r.maxY()}),
        apply(Point{r.maxX(), r.maxY()}),
    };
    // Min and max over the four corners keep the box right under rotation and flips: a quarter
    // turn of (0, 0, 4, 2) gives (-2, 0, 2, 4).
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::make(x0, y0, x1 - x0, y1 - y0);
}

namespace PointText {

std::string formatNumber(double value)
{
    if (value == 0)
        return "0"; // also turns -0 into "0"
    // Shortest digits that read back the same; plain notation unless the number is huge or tiny.
    char buffer[64];
    const double magnitude = std::abs(value);
    // Fixed format without a precision gives the shortest digits that read back exactly (120.5
    // gives "120.5"); outside this range the shorter of plain and exponent form is used.
    const bool plain = magnitude >= 1e-5 && magnitude < 1e15;
    const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string format(Point point) { return "{" + formatNumber(point.x) + ", " + formatNumber(point.y) + "}"; }

Point parse(std::string_view text)
{
    // Signs, ".5" and "5." forms and exponents are accepted, with spaces around the braces and
    // comma: "{ 3, -4.5e1 }" reads as (3, -45).
    static const std::regex pattern(R"(^\s*\{\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*,\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*\}\s*$)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(text.begin(), text.end(), match, pattern))
        return {};
    // from_chars ignores the locale, unlike strtod.
    const auto number = [](std::string text) {
        // from_chars rejects a leading '+', so it is dropped here after the pattern has allowed
        // it.
        if (!text.empty() && text.front() == '+')
            text.erase(0, 1);
        double value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        return result.ec == std::errc{} ? value : std::numeric_limits<double>::quiet_NaN();
    };
    const double x = number(match[1].str());
    const double y = number(match[2].str());
    // A number too large for a double, such as 1e999, fails from_chars and becomes NaN, so the
    // whole text reads as (0, 0).
    if (!std::isfinite(x) || !std::isfinite(y))
        return {};
    return {x, y};
}

}
