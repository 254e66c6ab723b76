/*
 * Backs an offscreen drawing surface with a premultiplied ARGB QImage sized from points times
 * scale, drawn on through a Canvas whose painter is scaled so callers work in points. The pixels
 * can be read in place, copied a region at a time through PixelRows, or copied whole into a
 * Picture. takePicture instead hands the bitmap over once, and after that the canvas draws no
 * more.
 */
#include "platform/graphics/ImageContext.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/graphics/PixelRows.h"
#include "platform/graphics/QtBridge.h"

// A non-positive scale falls back to 1, and the pixel sizes come from pixelCount, so a 10.5 × 4
// point context at scale 2 is 21 × 8 pixels.
ImageContext::ImageContext(Size points, bool opaque, double scale)
    : m_size(points)
    , m_scale(scale > 0 ? scale : 1)
    , m_pixelWidth(pixelCount(points.width, m_scale))
    , m_pixelHeight(pixelCount(points.height, m_scale))
{
    // Text drawing needs the application object before the painter exists.
    QtBridge::requireGuiApplication();
    // Qt needs at least one pixel per side, so a zero-sized context still gets a 1 × 1 image while
    // pixelWidth() and pixelHeight() report 0.
    QImage image(std::max(1, m_pixelWidth), std::max(1, m_pixelHeight), QImage::Format_ARGB32_Premultiplied);
    // An opaque context starts black, a transparent one clear.
    image.fill(opaque ? QColor(0, 0, 0, 255) : QColor(Qt::transparent));
    QtBridge::setPointResolution(image);
    auto impl = std::make_unique<Canvas::Impl>(std::move(image));
    impl->painter.setRenderHint(QPainter::Antialiasing, true);
    impl->painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    impl->painter.setRenderHint(QPainter::TextAntialiasing, true);
    impl->painter.scale(m_scale, m_scale);
    m_canvas = std::make_unique<Canvas>(std::move(impl));
}

ImageContext::~ImageContext() = default;

// Rounds up so a partly covered pixel counts. The small epsilon stops a product that rounding
// leaves a hair above a whole number from gaining an extra pixel, and negative sizes give 0.
int ImageContext::pixelCount(double points, double scale)
{
    return std::max(0, static_cast<int>(std::ceil(points * scale - 1e-9)));
}

Canvas& ImageContext::canvas()
{
    assert(!m_taken && "the picture was taken: the context draws no more");
    return *m_canvas;
}

Picture ImageContext::picture() const
{
    // A deep copy: the painter keeps writing into the context's own buffer.
    const QImage& image = m_canvas->m_impl->image;
    auto bitmap = std::make_shared<Picture::Bitmap>();
    bitmap->image = image.copy();
    return Picture::fromBitmap(std::move(bitmap), m_scale);
}

Picture ImageContext::takePicture()
{
    assert(!m_taken && "takePicture() hands the bitmap over once");
    auto& impl = *m_canvas->m_impl;
    // The painter must let go of the image first, or moving it out would leave it painting into
    // the picture's buffer.
    if (impl.painter.isActive())
        impl.painter.end();
    m_taken = true;
    auto bitmap = std::make_shared<Picture::Bitmap>();
    bitmap->image = std::move(impl.image);
    impl.image = QImage();
    return Picture::fromBitmap(std::move(bitmap), m_scale);
}

const std::uint8_t* ImageContext::rows() const
{
    return m_canvas->m_impl->image.constBits();
}

std::size_t ImageContext::bytesPerRow() const
{
    return static_cast<std::size_t>(m_canvas->m_impl->image.bytesPerLine());
}

void ImageContext::copyPixels(const Rect& pixelRect, PixelLayout layout, std::uint8_t* destination, std::size_t bytesPerRow) const
{
    const QImage& image = m_canvas->m_impl->image;
    // The rectangle is clamped to the bitmap and its first clamped pixel lands at destination, so
    // the part of a rect lying left of or above the bitmap is dropped, not shifted in.
    const int x0 = std::max(0, static_cast<int>(pixelRect.minX()));
    const int y0 = std::max(0, static_cast<int>(pixelRect.minY()));
    const int x1 = std::min(image.width(), static_cast<int>(pixelRect.maxX()));
    const int y1 = std::min(image.height(), static_cast<int>(pixelRect.maxY()));
    for (int y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        PixelRows::copyRow(layout, row + x0, x1 - x0, destination + bytesPerRow * static_cast<std::size_t>(y - y0));
    }
}
