/*
 * Copies a QImage's pixels into a Picture as tightly packed RGBA rows.
 */
#include "platform/packages/QtPictureConversion.h"

#include <cstring>

namespace QtPictureConversion {

Picture pictureFromImage(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    PixelBuffer pixels(rgba.width(), rgba.height());
    const std::size_t rowBytes = static_cast<std::size_t>(rgba.width()) * 4;
    // Rows are copied one by one because QImage scanlines may carry padding beyond width times
    // four.
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(pixels.rgba.data() + rowBytes * static_cast<std::size_t>(y), rgba.constScanLine(y), rowBytes);
    return Picture::fromPixels(pixels);
}

}
