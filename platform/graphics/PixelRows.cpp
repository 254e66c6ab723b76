/*
 * Converts one row of stored premultiplied 0xAARRGGBB words into the byte layout a PixelLayout
 * names, writing width × 4 bytes at out. The native layout is a straight memory copy, so its byte
 * order follows the machine's.
 */
#include "platform/graphics/PixelRows.h"

#include <cstring>

#include <QColor>

namespace {

void copyRowAlphaFirst(const std::uint32_t* __restrict row, int width, std::uint8_t* __restrict out)
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = row[x];
        // The shifts read the word's value rather than its bytes, so memory order comes out A, R,
        // G, B whatever the machine's endianness.
        out[4 * x] = static_cast<std::uint8_t>(pixel >> 24);
        out[4 * x + 1] = static_cast<std::uint8_t>(pixel >> 16);
        out[4 * x + 2] = static_cast<std::uint8_t>(pixel >> 8);
        out[4 * x + 3] = static_cast<std::uint8_t>(pixel);
    }
}

void copyRowUnpremultipliedRGBA(const std::uint32_t* __restrict row, int width, std::uint8_t* __restrict out)
{
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = row[x];
        const unsigned alpha = qAlpha(pixel);
        // Opaque pixels need no division, and fully transparent ones have no colour to recover, so
        // both skip qUnpremultiply and are passed through unchanged.
        const QRgb plain = alpha == 255 || alpha == 0 ? pixel : qUnpremultiply(pixel);
        out[4 * x] = static_cast<std::uint8_t>(qRed(plain));
        out[4 * x + 1] = static_cast<std::uint8_t>(qGreen(plain));
        out[4 * x + 2] = static_cast<std::uint8_t>(qBlue(plain));
        out[4 * x + 3] = static_cast<std::uint8_t>(alpha);
    }
}

}

void PixelRows::copyRow(PixelLayout layout, const std::uint32_t* row, int width, std::uint8_t* out)
{
    switch (layout) {
    case PixelLayout::RGBA:
        copyRowUnpremultipliedRGBA(row, width, out);
        return;
    case PixelLayout::ARGBPremultiplied:
        copyRowAlphaFirst(row, width, out);
        return;
    case PixelLayout::NativeARGBPremultiplied:
        std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
        return;
    }
}
