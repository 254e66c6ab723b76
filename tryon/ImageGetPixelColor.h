#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"

// Finds the rim corners of a frame picture (the glasses' front on a transparent background): the
// outermost opaque pixels on the left and right, where the temples meet the front. The scans read
// the alpha of the picture's stored bitmap in place (premultiplied, as the working bitmap holds it)
// and scale the pixel found to the size the caller shows the picture at. (0, 0) means nothing opaque was found.
class ImageGetPixelColor {
public:
    ImageGetPixelColor() = delete;

    // Working bitmap: rows of width x 4 bytes, no padding, each pixel alpha, red, green, blue in that
    // memory order, colour premultiplied by alpha; row 0 is the top.
    struct BitmapContext {
        int width = 0;
        int height = 0;
        // width x height x 4 bytes, left as allocated until draw() fills every one.
        std::unique_ptr<std::uint8_t[]> argb;

        // Draws the picture once into the whole bitmap, (0, 0, width, height).
        void draw(const Picture& bitmapImage);
        [[nodiscard]] std::uint8_t alphaAt(int x, int y) const
        {
            return argb[4 * (static_cast<std::size_t>(width) * y + x)];
        }
    };

    // Top of the picture's left edge: the leftmost column holding an opaque pixel, topmost in it.
    static Point getPixelPointInImageLeft(const Picture& image, Size size);
    // Top of the right edge: the rightmost such column, topmost pixel in it.
    static Point getPixelPointInImageRight(const Picture& image, Size size);
    // Bottom of the left edge, looking at rows 1 to h - 2 only, lowest pixel first.
    static Point getPixelPointInImageLowLeft(const Picture& image, Size size);
    // Bottom of the right edge, rows 1 to h - 2 only.
    static Point getPixelPointInImageLowRight(const Picture& image, Size size);

    // The alpha byte (0 to 255) of the stored bitmap's pixel at (round(x), round(y)); 0 when the
    // point lies outside it.
    static int getPixelColorAtLocation(Point point, const Picture& image);

    // A blank working bitmap the size of the stored bitmap, or none (the reason goes to standard
    // error).
    static std::unique_ptr<BitmapContext> createARGBBitmapContextFromImage(const Picture& bitmapImage);

    // A pixel counts as opaque above this alpha.
    static constexpr int kOpaqueAlpha = 100;
};
