/*
 * Tracks which window's frame the desktop widget mirrors, and turns redrawn pixel rectangles into
 * a repaint region in points. paint reads the window's own bitmap in place.
 */
#include "shell/FrameImage.h"

#include <cmath>

#include <QImage>
#include <QPainter>

#include "platform/graphics/ImageContext.h"
#include "platform/ui/Window.h"

namespace {

// Whole points around a rectangle of device pixels.
QRect pointsAround(const Rect& pixels, double scale)
{
    // Rounds outward so that any point a pixel partly covers is repainted. At scale 2, pixels from
    // 3 to 9 give points 1 to 5, a width of 4.
    const int left = static_cast<int>(std::floor(pixels.minX() / scale));
    const int top = static_cast<int>(std::floor(pixels.minY() / scale));
    return QRect(left, top, static_cast<int>(std::ceil(pixels.maxX() / scale)) - left,
        static_cast<int>(std::ceil(pixels.maxY() / scale)) - top);
}

}

QRegion FrameImage::update(const std::shared_ptr<Window>& window, const std::vector<Rect>& redrawn, double scale)
{
    const ImageContext* drawn = window->frameContext();
    // With no frame, the state is left unchanged and nothing is repainted.
    if (!drawn)
        return {};
    std::vector<Rect> changed = redrawn;
    // A different window, pixel size or scale makes the kept rectangles meaningless, so the whole
    // frame is repainted.
    if (m_window.lock() != window || m_pixelWidth != drawn->pixelWidth() || m_pixelHeight != drawn->pixelHeight()
        || m_scale != scale) {
        m_window = window;
        m_pixelWidth = drawn->pixelWidth();
        m_pixelHeight = drawn->pixelHeight();
        m_scale = scale;
        changed.assign(1, Rect::make(0, 0, m_pixelWidth, m_pixelHeight));
    }
    QRegion repaint;
    for (const Rect& r : changed)
        repaint += pointsAround(r, scale);
    return repaint;
}

void FrameImage::clear()
{
    // After clear, any window's next update counts as new and repaints everything.
    m_window.reset();
    m_pixelWidth = 0;
    m_pixelHeight = 0;
}

bool FrameImage::isNull() const
{
    const auto window = m_window.lock();
    return !window || !window->frameContext();
}

void FrameImage::paint(QPainter& painter, const QRect& area) const
{
    const auto window = m_window.lock();
    const ImageContext* drawn = window ? window->frameContext() : nullptr;
    if (!drawn)
        return;
    // Wraps the window's bitmap without copying it; the image only lives for this paint.
    QImage frame(drawn->rows(), drawn->pixelWidth(), drawn->pixelHeight(), static_cast<qsizetype>(drawn->bytesPerRow()),
        QImage::Format_ARGB32_Premultiplied);
    // Uses the frame's own scale. An area of (10, 20, 30, 40) at scale 2 reads pixels (20, 40, 60,
    // 80).
    const double scale = drawn->scale();
    frame.setDevicePixelRatio(scale);
    const QRectF source(area.x() * scale, area.y() * scale, area.width() * scale, area.height() * scale);
    painter.drawImage(QRectF(area), frame, source);
}
