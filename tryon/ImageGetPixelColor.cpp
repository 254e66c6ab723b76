#include "tryon/ImageGetPixelColor.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <optional>

#include "platform/graphics/ImageContext.h"

namespace {

enum class Columns { LeftToRight, RightToLeft };
enum class Rows { TopDown, BottomUpInner };

// The picture's stored bitmap, drawn into a fresh working bitmap; the orientation tag plays no part.
std::unique_ptr<ImageGetPixelColor::BitmapContext> workingBitmap(const Picture& image)
{
    const Picture bitmapImage = image.withOrientation(PictureOrientation::Up);
    auto context = ImageGetPixelColor::createARGBBitmapContextFromImage(bitmapImage);
    if (context)
        context->draw(bitmapImage);
    return context;
}

Point scan(const Picture& image, Size size, Columns columns, Rows rows)
{
    const auto context = workingBitmap(image);
    if (!context)
        return {};
    const int w = context->width;
    const int h = context->height;
    for (int i = 0; i < w; ++i) {
        const int x = columns == Columns::LeftToRight ? i : w - 1 - i;
        // The lower scans skip the top and bottom rows.
        const int firstRow = rows == Rows::TopDown ? 0 : h - 2;
        const int lastRow = rows == Rows::TopDown ? h - 1 : 1;
        const int step = rows == Rows::TopDown ? 1 : -1;
        for (int y = firstRow; rows == Rows::TopDown ? y <= lastRow : y >= lastRow; y += step) {
            if (context->alphaAt(x, y) > ImageGetPixelColor::kOpaqueAlpha) {
                // Single precision, dividing before multiplying, as the corners are placed on screen.
                const float fx = static_cast<float>(size.width) * (static_cast<float>(x) / static_cast<float>(w));
                const float fy = static_cast<float>(size.height) * (static_cast<float>(y) / static_cast<float>(h));
                return {fx, fy};
            }
        }
    }
    return {};
}

}

void ImageGetPixelColor::BitmapContext::draw(const Picture& bitmapImage)
{
    if (bitmapImage.orientation() == PictureOrientation::Up && bitmapImage.pixelWidth() == width
        && bitmapImage.pixelHeight() == height) {
        bitmapImage.copyPixels(PixelLayout::ARGBPremultiplied, argb.get());
        return;
    }
    ImageContext context(Size{static_cast<double>(width), static_cast<double>(height)}, false, 1);
    context.canvas().drawPicture(bitmapImage, Rect::make(0, 0, width, height));
    context.picture().copyPixels(PixelLayout::ARGBPremultiplied, argb.get());
}

std::unique_ptr<ImageGetPixelColor::BitmapContext> ImageGetPixelColor::createARGBBitmapContextFromImage(
    const Picture& bitmapImage)
{
    // The colour space is device RGB by construction here, so that step cannot fail.
    const int w = bitmapImage.pixelWidth();
    const int h = bitmapImage.pixelHeight();
    if (w <= 0 || h <= 0) {
        std::fputs("Context not created!", stderr);
        return nullptr;
    }
    try {
        auto context = std::make_unique<BitmapContext>();
        context->width = w;
        context->height = h;
        context->argb = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(h));
        return context;
    } catch (const std::bad_alloc&) {
        std::fputs("Memory not allocated!", stderr);
        return nullptr;
    }
}

Point ImageGetPixelColor::getPixelPointInImageLeft(const Picture& image, Size size)
{
    return scan(image, size, Columns::LeftToRight, Rows::TopDown);
}

Point ImageGetPixelColor::getPixelPointInImageRight(const Picture& image, Size size)
{
    return scan(image, size, Columns::RightToLeft, Rows::TopDown);
}

Point ImageGetPixelColor::getPixelPointInImageLowLeft(const Picture& image, Size size)
{
    return scan(image, size, Columns::LeftToRight, Rows::BottomUpInner);
}

Point ImageGetPixelColor::getPixelPointInImageLowRight(const Picture& image, Size size)
{
    return scan(image, size, Columns::RightToLeft, Rows::BottomUpInner);
}

int ImageGetPixelColor::getPixelColorAtLocation(Point point, const Picture& image)
{
    const auto context = workingBitmap(image);
    if (!context)
        return 0;
    const long x = std::lround(point.x);
    const long y = std::lround(point.y);
    if (x < 0 || y < 0 || x >= context->width || y >= context->height)
        return 0;
    return context->alphaAt(static_cast<int>(x), static_cast<int>(y));
}
