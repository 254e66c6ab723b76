/*
 * Draws a picture fitted inside the insets and a margin, dims it outside a crop rectangle held in
 * picture units, and lets a drag move or resize that rectangle. pictureFrame() and displayScale()
 * map picture units to view points. cropFrame() uses them both for drawing and for finding what a
 * touch holds. A drag records its start point and rectangle in touchesBegan(). Each move then
 * recomputes the rectangle from those with CropGeometry::dragged(), stores it and reports it.
 */
#include "platform/packages/CropOverlayView.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Touch.h"

namespace {
const Color kGroundColor = Color::white(0.1);
const Color kDimColor = Color::white(0, 0.6);
const Color kOutlineColor = Color::white(1, 0.9);
const Color kCornerColor = Color::whiteColor();
constexpr double kOutlineWidth = 1;
constexpr double kCornerWidth = 3;
constexpr double kCornerLength = 18;
}

CropOverlayView::CropOverlayView(Rect frame)
    : View(frame)
{
    setBackgroundColor(kGroundColor);
    setClipsToBounds(true);
}

std::shared_ptr<CropOverlayView> CropOverlayView::create(Rect frame)
{
    return std::make_shared<CropOverlayView>(frame);
}

void CropOverlayView::setPicture(std::optional<Picture> picture)
{
    m_picture = std::move(picture);
    setNeedsDisplay();
}

void CropOverlayView::setCropRect(const Rect& rect)
{
    m_cropRect = rect;
    setNeedsDisplay();
}

void CropOverlayView::setContentInsets(EdgeInsets insets)
{
    m_contentInsets = insets;
    setNeedsDisplay();
}

Rect CropOverlayView::pictureFrame() const
{
    if (!m_picture)
        return {};
    const Rect area = bounds();
    // The area left after the insets and kMargin on every side, never negative; a 400-point width
    // with 20-point side insets leaves 400 - 40 - 40 = 320.
    const Rect inside = Rect::make(area.minX() + m_contentInsets.left + kMargin, area.minY() + m_contentInsets.top + kMargin,
        std::max(0.0, area.width() - m_contentInsets.left - m_contentInsets.right - 2 * kMargin),
        std::max(0.0, area.height() - m_contentInsets.top - m_contentInsets.bottom - 2 * kMargin));
    return ImageView::fittedRect(m_picture->size(), inside, ContentMode::ScaleAspectFit);
}

double CropOverlayView::displayScale() const
{
    if (!m_picture || m_picture->size().width <= 0)
        return 0;
    // Fitting keeps the proportion, so the width ratio serves both axes; a picture 2000 units wide
    // drawn 320 points wide gives 0.16.
    return pictureFrame().width() / m_picture->size().width;
}

Rect CropOverlayView::cropFrame() const
{
    const Rect shown = pictureFrame();
    const double s = displayScale();
    // Without a picture both the frame and the scale are zero, so this is an empty rectangle.
    return Rect::make(shown.minX() + m_cropRect.minX() * s, shown.minY() + m_cropRect.minY() * s,
        m_cropRect.width() * s, m_cropRect.height() * s);
}

void CropOverlayView::drawContent(Canvas& canvas)
{
    if (!m_picture)
        return;
    const Rect shown = pictureFrame();
    canvas.drawPicture(*m_picture, shown);
    const Rect crop = cropFrame();
    // The dimmed frame around the crop, in four bands so that the crop itself keeps its colours.
    canvas.fillRect(Rect::make(shown.minX(), shown.minY(), shown.width(), crop.minY() - shown.minY()), kDimColor);
    // The top and bottom bands span the full picture width and the side bands only the crop's
    // height, so no area is dimmed twice.
    canvas.fillRect(Rect::make(shown.minX(), crop.maxY(), shown.width(), shown.maxY() - crop.maxY()), kDimColor);
    canvas.fillRect(Rect::make(shown.minX(), crop.minY(), crop.minX() - shown.minX(), crop.height()), kDimColor);
    canvas.fillRect(Rect::make(crop.maxX(), crop.minY(), shown.maxX() - crop.maxX(), crop.height()), kDimColor);
    canvas.strokeRoundedRect(crop, 0, kOutlineWidth, kOutlineColor);

    // Corner marks shrink to half of the crop's shorter side, so on a small crop the marks from
    // neighbouring corners meet but do not cross.
    const double length = std::min({kCornerLength, crop.width() / 2, crop.height() / 2});
    const double w = kCornerWidth;
    for (const bool right : {false, true}) {
        for (const bool bottom : {false, true}) {
            const double x = right ? crop.maxX() - length : crop.minX();
            const double y = bottom ? crop.maxY() - w : crop.minY();
            canvas.fillRect(Rect::make(x, y, length, w), kCornerColor);
            const double vx = right ? crop.maxX() - w : crop.minX();
            const double vy = bottom ? crop.maxY() - length : crop.minY();
            canvas.fillRect(Rect::make(vx, vy, w, length), kCornerColor);
        }
    }
}

void CropOverlayView::touchesBegan(const TouchSet& touches)
{
    m_handle = CropHandle::None;
    // The handle is cleared first, so a touch that cannot start a drag makes later moves do
    // nothing.
    if (touches.empty() || !m_picture || displayScale() <= 0)
        return;
    m_dragStart = touches.front()->locationInView(this);
    m_rectAtDragStart = m_cropRect;
    // Hit-testing happens in view points against the on-screen crop, so kHandleReach stays the
    // same size at any zoom.
    m_handle = CropGeometry::handleAt(m_dragStart, cropFrame(), kHandleReach);
}

void CropOverlayView::touchesMoved(const TouchSet& touches)
{
    if (touches.empty() || m_handle == CropHandle::None || !m_picture)
        return;
    const double s = displayScale();
    if (s <= 0)
        return;
    // Measured from where the drag began, so that the rectangle follows the finger without drift
    // and comes back when the finger does after meeting an edge.
    const Point now = touches.front()->locationInView(this);
    // Screen movement divided by the scale gives picture units: 16 points at a scale of 0.16 is
    // 100 units; the minimum side is converted the same way.
    const Point delta {(now.x - m_dragStart.x) / s, (now.y - m_dragStart.y) / s};
    const Rect moved = CropGeometry::dragged(m_rectAtDragStart, m_handle, delta, m_picture->size(), m_minimumSide / s);
    // A move that leaves the rectangle unchanged causes neither a redraw nor a handler call.
    if (moved == m_cropRect)
        return;
    setCropRect(moved);
    if (m_changed)
        m_changed(moved);
}

void CropOverlayView::touchesEnded(const TouchSet& touches)
{
    // The finger may lift somewhere the last move did not report.
    touchesMoved(touches);
    m_handle = CropHandle::None;
}

void CropOverlayView::touchesCancelled(const TouchSet& touches)
{
    // The drag is dropped, and the rectangle stays as the last move left it.
    m_handle = CropHandle::None;
}
