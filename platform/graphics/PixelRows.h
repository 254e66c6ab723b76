#pragma once

#include <cstdint>

#include "platform/graphics/Picture.h"

// Internal to platform_graphics: turns one row of stored pixels (premultiplied 0xAARRGGBB words)
// into a caller's byte layout. Sizes come in as arguments and the loops call nothing, so whole rows
// turn at memory speed.
namespace PixelRows {

void copyRow(PixelLayout layout, const std::uint32_t* row, int width, std::uint8_t* out);

}
