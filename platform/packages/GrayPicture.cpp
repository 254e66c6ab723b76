/*
 * Converts a picture's RGBA pixels to one luminance byte per pixel, keeping row order, for the
 * cascade scan.
 */
#include "platform/packages/GrayPicture.h"

#include <cstddef>

#include "platform/graphics/Picture.h"

GrayPicture GrayPicture::from(const Picture& picture)
{
    const PixelBuffer pixels = picture.pixels();
    GrayPicture gray;
    gray.width = pixels.width;
    gray.height = pixels.height;
    const std::size_t count = static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height);
    gray.luma.resize(count);
    // The weights sum to 16384, which is 2^14, so white maps to 255. Adding 8192, half of that,
    // rounds to the nearest value before the shift. The fourth byte of each pixel is skipped.
    const std::uint8_t* rgba = pixels.rgba.data();
    // ITU-R BT.601 weights in fixed point, as OpenCV's own RGB-to-gray conversion uses.
    for (std::size_t i = 0; i < count; ++i, rgba += 4)
        gray.luma[i] = static_cast<std::uint8_t>((rgba[0] * 4899 + rgba[1] * 9617 + rgba[2] * 1868 + 8192) >> 14);
    return gray;
}
