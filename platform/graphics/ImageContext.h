#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"

// An offscreen bitmap of `points` x `scale` pixels to draw into; transparent when not opaque,
// white when opaque. The canvas draws in points.
class ImageContext {
public:
    ImageContext(Size points, bool opaque, double scale);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    // Pixels along a side of `points` at `scale`, as a context of that size has them.
    [[nodiscard]] static int pixelCount(double points, double scale);

    [[nodiscard]] Canvas& canvas();
    // What has been drawn so far, at the context's scale, tagged up. A copy of the bitmap, so
    // drawing may go on.
    [[nodiscard]] Picture picture() const;
    // Ends drawing and hands the bitmap itself over, without a copy; call it once, last: the
    // canvas must not be used afterwards.
    [[nodiscard]] Picture takePicture();
    // The pixels of `pixelRect` (whole pixels, inside the bitmap) as drawn so far, row after row
    // `bytesPerRow` apart from `destination` on; nothing else is copied.
    void copyPixels(const Rect& pixelRect, PixelLayout layout, std::uint8_t* destination, std::size_t bytesPerRow) const;
    // What has been drawn so far, read in place: pixelHeight() rows of pixelWidth() words laid out
    // as PixelLayout::NativeARGBPremultiplied, bytesPerRow() apart; valid while the context lives
    // and until takePicture(). For showing the bitmap without copying it.
    [[nodiscard]] const std::uint8_t* rows() const;
    [[nodiscard]] std::size_t bytesPerRow() const;
    [[nodiscard]] Size size() const { return m_size; }
    [[nodiscard]] double scale() const { return m_scale; }
    [[nodiscard]] int pixelWidth() const { return m_pixelWidth; }
    [[nodiscard]] int pixelHeight() const { return m_pixelHeight; }

private:
    Size m_size;
    double m_scale = 1;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    std::unique_ptr<Canvas> m_canvas;
    bool m_taken = false;
};
