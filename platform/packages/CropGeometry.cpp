#include "platform/packages/CropGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// std::clamp with a range that may have collapsed (the low end wins).
double clampTo(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

bool holdsLeft(CropHandle handle)
{
    return handle == CropHandle::Left || handle == CropHandle::TopLeft || handle == CropHandle::BottomLeft;
}

bool holdsRight(CropHandle handle)
{
    return handle == CropHandle::Right || handle == CropHandle::TopRight || handle == CropHandle::BottomRight;
}

bool holdsTop(CropHandle handle)
{
    return handle == CropHandle::Top || handle == CropHandle::TopLeft || handle == CropHandle::TopRight;
}

bool holdsBottom(CropHandle handle)
{
    return handle == CropHandle::Bottom || handle == CropHandle::BottomLeft || handle == CropHandle::BottomRight;
}

} // namespace

Rect CropGeometry::keptInside(const Rect& rect, Size bounds)
{
    Rect result = rect.standardized();
    const double fit = std::min({1.0, result.size.width > 0 ? bounds.width / result.size.width : 1.0,
        result.size.height > 0 ? bounds.height / result.size.height : 1.0});
    result.size.width *= fit;
    result.size.height *= fit;
    result.origin.x = clampTo(result.origin.x, 0, bounds.width - result.size.width);
    result.origin.y = clampTo(result.origin.y, 0, bounds.height - result.size.height);
    return result;
}

Rect CropGeometry::dragged(const Rect& start, CropHandle handle, Point delta, Size bounds, double minimumSide)
{
    const Rect from = keptInside(start, bounds);
    if (handle == CropHandle::None)
        return from;
    if (handle == CropHandle::Inside) {
        return Rect::make(clampTo(from.minX() + delta.x, 0, bounds.width - from.width()),
            clampTo(from.minY() + delta.y, 0, bounds.height - from.height()), from.width(), from.height());
    }
    const double minimumWidth = std::min(minimumSide, bounds.width);
    const double minimumHeight = std::min(minimumSide, bounds.height);
    double left = from.minX();
    double right = from.maxX();
    double top = from.minY();
    double bottom = from.maxY();
    // A held edge stops at the picture's edge and at the minimum distance from the opposite edge;
    // where the two collide (a rectangle already below the minimum at the picture's edge) the
    // picture's edge wins.
    if (holdsLeft(handle))
        left = std::max(0.0, std::min(left + delta.x, right - minimumWidth));
    if (holdsRight(handle))
        right = std::min(bounds.width, std::max(right + delta.x, left + minimumWidth));
    if (holdsTop(handle))
        top = std::max(0.0, std::min(top + delta.y, bottom - minimumHeight));
    if (holdsBottom(handle))
        bottom = std::min(bounds.height, std::max(bottom + delta.y, top + minimumHeight));
    return keptInside(Rect::make(left, top, right - left, bottom - top), bounds);
}

Rect CropGeometry::withAspect(const Rect& rect, double ratio, Size bounds)
{
    if (!(ratio > 0) || !std::isfinite(ratio))
        return keptInside(rect, bounds);
    const Rect from = keptInside(rect, bounds);
    // The width is bounded first and the height follows from it: working out width / ratio before
    // the bound overflows for extreme ratios, and scaling an infinite height down gives NaN.
    const double width = std::min({from.width() > 0 ? from.width() : bounds.width, bounds.width, bounds.height * ratio});
    const double height = std::min(width / ratio, bounds.height);
    const Point centre = from.center();
    return keptInside(Rect::make(centre.x - width / 2, centre.y - height / 2, width, height), bounds);
}

CropHandle CropGeometry::handleAt(Point point, const Rect& rect, double reach)
{
    const Rect r = rect.standardized();
    if (point.x < r.minX() - reach || point.x > r.maxX() + reach || point.y < r.minY() - reach
        || point.y > r.maxY() + reach)
        return CropHandle::None;
    // Inside the rectangle the handles reach in at most a third of its side.
    const double reachInX = std::min(reach, r.width() / 3);
    const double reachInY = std::min(reach, r.height() / 3);
    const bool nearLeft = point.x < r.minX() + reachInX;
    const bool nearRight = point.x > r.maxX() - reachInX;
    const bool nearTop = point.y < r.minY() + reachInY;
    const bool nearBottom = point.y > r.maxY() - reachInY;
    if (nearTop && nearLeft)
        return CropHandle::TopLeft;
    if (nearTop && nearRight)
        return CropHandle::TopRight;
    if (nearBottom && nearLeft)
        return CropHandle::BottomLeft;
    if (nearBottom && nearRight)
        return CropHandle::BottomRight;
    if (nearLeft)
        return CropHandle::Left;
    if (nearRight)
        return CropHandle::Right;
    if (nearTop)
        return CropHandle::Top;
    if (nearBottom)
        return CropHandle::Bottom;
    return CropHandle::Inside;
}
