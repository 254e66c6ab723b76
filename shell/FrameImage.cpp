#include "shell/FrameImage.h"

#include <cmath>

#include <QPainter>

#include "platform/graphics/ImageContext.h"
#include "platform/ui/Window.h"

QRegion FrameImage::update(const std::shared_ptr<Window>& window, const std::vector<Rect>& redrawn, double scale)
{
    const ImageContext* drawn = window->frameContext();
    if (!drawn)
        return {};
    std::vector<Rect> changed = redrawn;
    const QSize pixels(drawn->pixelWidth(), drawn->pixelHeight());
    if (m_image.size() != pixels || m_window.lock() != window) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_window = window;
        changed.assign(1, Rect::make(0, 0, pixels.width(), pixels.height()));
    }
    m_image.setDevicePixelRatio(scale);
    const auto bytesPerLine = static_cast<std::size_t>(m_image.bytesPerLine());
    QRegion repaint;
    for (const Rect& r : changed) {
        const int x = static_cast<int>(r.minX());
        const int y = static_cast<int>(r.minY());
        drawn->copyPixels(r, PixelLayout::NativeARGBPremultiplied, m_image.bits() + bytesPerLine * y + x * 4, bytesPerLine);
        // Whole points around the device pixels.
        const int left = static_cast<int>(std::floor(r.minX() / scale));
        const int top = static_cast<int>(std::floor(r.minY() / scale));
        repaint += QRect(left, top, static_cast<int>(std::ceil(r.maxX() / scale)) - left,
            static_cast<int>(std::ceil(r.maxY() / scale)) - top);
    }
    return repaint;
}

void FrameImage::clear()
{
    m_image = QImage();
    m_window.reset();
}

void FrameImage::paint(QPainter& painter, const QRect& area) const
{
    const double scale = m_image.devicePixelRatio();
    const QRectF source(area.x() * scale, area.y() * scale, area.width() * scale, area.height() * scale);
    painter.drawImage(QRectF(area), m_image, source);
}
