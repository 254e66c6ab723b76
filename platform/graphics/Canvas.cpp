/*
 * Turns each Canvas call into QPainter calls on the painter held by Impl, converting geometry and
 * colours to Qt's types on the way. Calls that set a temporary pen, composition mode or transform
 * wrap it in painter save/restore, so only the transform, clip and opacity calls leave state
 * behind. Drawing calls with a clear colour or a non-positive width return before touching the
 * painter.
 */
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

#include <QPainterPath>
#include <QPolygonF>

#include "platform/graphics/QtBridge.h"

namespace {

// Standardizes first, so a Rect with a negative width or height reaches Qt as the same area with a
// positive size.
QRectF qRect(const Rect& rect)
{
    const Rect r = rect.standardized();
    return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

QPointF qPoint(Point p) { return QPointF(p.x, p.y); }

QTransform qTransform(const AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }

QPainterPath roundedPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    // Clamped to half the shorter side: a 10 by 4 rectangle asked for radius 5 gets 2 and comes
    // out as a stadium; zero or a negative radius gives square corners.
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r > 0)
        path.addRoundedRect(rect, r, r);
    else
        path.addRect(rect);
    return path;
}

}

Canvas::Canvas(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

Canvas::~Canvas() = default;

void Canvas::save() { m_impl->painter.save(); }

void Canvas::restore() { m_impl->painter.restore(); }

void Canvas::translate(double dx, double dy) { m_impl->painter.translate(dx, dy); }

void Canvas::scale(double sx, double sy) { m_impl->painter.scale(sx, sy); }

void Canvas::rotate(double radians) { concat(AffineTransform::makeRotation(radians)); }

// With combine set, Qt applies the new transform to points before the existing world transform, so
// later calls act in the newly transformed space.
void Canvas::concat(const AffineTransform& transform) { m_impl->painter.setWorldTransform(qTransform(transform), true); }

AffineTransform Canvas::currentTransform() const
{
    const QTransform t = m_impl->painter.worldTransform();
    return {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
}

void Canvas::clipToRect(const Rect& rect) { m_impl->painter.setClipRect(qRect(rect), Qt::IntersectClip); }

void Canvas::clipToRoundedRect(const Rect& rect, double radius)
{
    m_impl->painter.setClipPath(roundedPath(qRect(rect), radius), Qt::IntersectClip);
}

void Canvas::clipToDevicePixels(const Rect& pixelRect)
{
    QPainter& p = m_impl->painter;
    const QTransform world = p.worldTransform();
    // The transform is dropped while the clip is set, so the rectangle is read in device pixels,
    // then put back unchanged. The int casts truncate: a left edge of 10.7 and a width of 5.9 give
    // a clip 5 pixels wide starting at pixel 10.
    p.resetTransform();
    p.setClipRect(QRect(static_cast<int>(pixelRect.minX()), static_cast<int>(pixelRect.minY()),
                      static_cast<int>(pixelRect.width()), static_cast<int>(pixelRect.height())),
        Qt::IntersectClip);
    p.setWorldTransform(world);
}

// Opacity multiplies, so two calls with 0.5 leave 0.25 until the matching restore.
void Canvas::multiplyAlpha(double alpha) { m_impl->painter.setOpacity(m_impl->painter.opacity() * std::clamp(alpha, 0.0, 1.0)); }

void Canvas::clearRect(const Rect& rect)
{
    QPainter& p = m_impl->painter;
    p.save();
    // Clear mode writes transparent pixels whatever lies beneath, which filling with a transparent
    // colour would not; save/restore keeps the mode from reaching later drawing.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(qRect(rect), Qt::transparent);
    p.restore();
}

void Canvas::fillRect(const Rect& rect, const Color& color)
{
    if (color.isClear())
        return;
    m_impl->painter.fillRect(qRect(rect), QtBridge::qColor(color));
}

void Canvas::fillRoundedRect(const Rect& rect, double radius, const Color& color)
{
    if (color.isClear())
        return;
    m_impl->painter.fillPath(roundedPath(qRect(rect), radius), QtBridge::qColor(color));
}

void Canvas::strokeRoundedRect(const Rect& rect, double radius, double width, const Color& color)
{
    if (color.isClear() || width <= 0)
        return;
    // The border is the rounded rectangle minus its inset: it never spills outside the rectangle.
    const QRectF outer = qRect(rect);
    // The width is capped at half the shorter side: a 10 by 6 rectangle with width 5 uses 3, so
    // the inner rectangle is 4 by 0, empty, and the whole rounded shape is filled.
    const double w = std::min(width, std::min(outer.width(), outer.height()) / 2);
    const QRectF inner = outer.adjusted(w, w, -w, -w);
    QPainterPath path = roundedPath(outer, radius);
    if (!inner.isEmpty())
        path = path.subtracted(roundedPath(inner, std::max(0.0, radius - w)));
    m_impl->painter.fillPath(path, QtBridge::qColor(color));
}

void Canvas::fillEllipse(const Rect& rect, const Color& color)
{
    if (color.isClear())
        return;
    QPainterPath path;
    path.addEllipse(qRect(rect));
    m_impl->painter.fillPath(path, QtBridge::qColor(color));
}

void Canvas::strokeEllipse(const Rect& rect, double width, const Color& color)
{
    if (color.isClear() || width <= 0)
        return;
    QPainter& p = m_impl->painter;
    p.save();
    // Unlike strokeRoundedRect, the pen is centred on the outline, so half the width lies outside
    // the rectangle.
    p.setPen(QPen(QtBridge::qColor(color), width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(qRect(rect));
    p.restore();
}

void Canvas::strokeLine(Point from, Point to, double width, const Color& color)
{
    if (color.isClear() || width <= 0)
        return;
    QPainter& p = m_impl->painter;
    p.save();
    p.setPen(QPen(QtBridge::qColor(color), width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(qPoint(from), qPoint(to));
    p.restore();
}

void Canvas::fillPolygon(const std::vector<Point>& points, const Color& color)
{
    if (color.isClear() || points.size() < 3)
        return;
    QPolygonF polygon;
    for (Point point : points)
        polygon << qPoint(point);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(polygon);
    m_impl->painter.fillPath(path, QtBridge::qColor(color));
}

void Canvas::drawPicture(const Picture& picture, const Rect& dest)
{
    const Rect d = dest.standardized();
    if (d.isEmpty())
        return;
    // Stored pixels -> displayed pixels (the tag) -> the destination rectangle.
    const AffineTransform orientation = picture.orientationTransform();
    // The bounding box of the oriented pixel rectangle is the displayed size: a quarter-turn tag
    // on a 400 by 300 picture gives 300 by 400.
    const Rect displayed = orientation.apply(Rect::make(0, 0, picture.pixelWidth(), picture.pixelHeight()));
    const double displayedWidth = displayed.width();
    const double displayedHeight = displayed.height();
    if (displayedWidth <= 0 || displayedHeight <= 0)
        return;
    QPainter& p = m_impl->painter;
    p.save();
    p.translate(d.origin.x, d.origin.y);
    // Fits the displayed size to dest (150 by 200 in the example above gives 0.5 both ways); the
    // orientation is combined last, so it acts on the picture's pixels first.
    p.scale(d.size.width / displayedWidth, d.size.height / displayedHeight);
    p.setWorldTransform(qTransform(orientation), true);
    // Pixels that land one to one on device pixels (turned by quarter turns at most) are copied
    // exactly; smoothing would only blur them by rounding.
    const QTransform device = p.worldTransform();
    const auto unit = [](double v) { return v == 0 || v == 1 || v == -1; };
    const auto whole = [](double v) { return v == std::round(v); };
    // The test covers the whole world transform, earlier calls included: a device scale of 2 with
    // a fit of 0.5 gives 1, so the picture is copied pixel for pixel.
    if (unit(device.m11()) && unit(device.m12()) && unit(device.m21()) && unit(device.m22()) && whole(device.dx())
        && whole(device.dy()) && std::abs(device.determinant()) == 1)
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPointF(0, 0), picture.bitmap().image);
    p.restore();
}

void Canvas::drawText(std::string_view text, const Rect& rect, const Font& font, const Color& color,
    TextAlignment alignment, int maxLines, LineBreakMode mode)
{
    if (text.empty() || color.isClear())
        return;
    QtBridge::requireGuiApplication();
    const Rect r = rect.standardized();
    // Both paths end in drawTextLines, so text laid out here and text laid out beforehand draw the
    // same.
    drawTextLines(TextLayout::lines(text, font, r.size, mode, maxLines), r, font, color, alignment, mode);
}

void Canvas::drawTextLines(const std::vector<TextLayout::Line>& lines, const Rect& rect, const Font& font,
    const Color& color, TextAlignment alignment, LineBreakMode mode)
{
    if (lines.empty() || color.isClear())
        return;
    QtBridge::requireGuiApplication();
    const Rect r = rect.standardized();
    QPainter& p = m_impl->painter;
    p.save();
    if (mode == LineBreakMode::Clip)
        p.setClipRect(qRect(r), Qt::IntersectClip);
    const QFont qFont = QtBridge::qFont(font);
    p.setFont(qFont);
    p.setPen(QtBridge::qColor(color));
    const QFontMetricsF metrics(qFont, QtBridge::measuringDevice());
    double top = r.minY();
    for (const auto& line : lines) {
        double x = r.minX();
        if (alignment == TextAlignment::Center)
            x += (r.width() - line.width) / 2;
        else if (alignment == TextAlignment::Right)
            x = r.maxX() - line.width;
        // Each line is drawn on its baseline, one ascent below its top, and the next top is one
        // line spacing lower; with Right alignment a line wider than the rectangle starts left of
        // it.
        p.drawText(QPointF(x, top + metrics.ascent()), QString::fromStdString(line.text));
        top += metrics.lineSpacing();
    }
    p.restore();
}
