#include "tryon/ImageGetPixelColor.h"

#include <cmath>
#include <cstdio>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/graphics/ImageContext.h"

namespace {

enum class Columns { LeftToRight, RightToLeft };
enum class Rows { TopDown, BottomUpInner };

// A word 0xAARRGGBB is opaque exactly when it is above this one (alpha above kOpaqueAlpha).
constexpr std::uint32_t kLastWordNotOpaque = (static_cast<std::uint32_t>(ImageGetPixelColor::kOpaqueAlpha) << 24) | 0xFFFFFFu;

// Pixels tested together, so that the test runs without a branch per pixel.
constexpr int kChunk = 16;

bool anyOpaque(const std::uint32_t* pixels)
{
#ifdef __SSE2__
    // The byte-wise maximum of the chunk keeps each alpha in its alpha lane; a saturating subtraction
    // of kOpaqueAlpha there (and of everything from the colour lanes) leaves a non-zero byte exactly
    // when some alpha was above kOpaqueAlpha.
    const auto load = [pixels](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + k)); };
    static_assert(kChunk == 16);
    const __m128i most = _mm_max_epu8(_mm_max_epu8(load(0), load(4)), _mm_max_epu8(load(8), load(12)));
    const __m128i limit = _mm_set1_epi32(static_cast<int>(kLastWordNotOpaque));
    const __m128i above = _mm_subs_epu8(most, limit);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(above, _mm_setzero_si128())) != 0xFFFF;
#else
    bool any = false;
    for (int k = 0; k < kChunk; ++k)
        any |= pixels[k] > kLastWordNotOpaque;
    return any;
#endif
}

// The first opaque column of `row` in [from, to), or `to`.
int firstOpaqueFromLeft(const std::uint32_t* row, int from, int to)
{
    int x = from;
    for (; x + kChunk <= to && !anyOpaque(row + x); x += kChunk) { }
    for (; x < to; ++x)
        if (row[x] > kLastWordNotOpaque)
            return x;
    return to;
}

// The last opaque column of `row` in (downTo, from], or `downTo`.
int firstOpaqueFromRight(const std::uint32_t* row, int from, int downTo)
{
    int x = from;
    for (; x - kChunk >= downTo && !anyOpaque(row + x - kChunk + 1); x -= kChunk) { }
    for (; x > downTo; --x)
        if (row[x] > kLastWordNotOpaque)
            return x;
    return downTo;
}

// The scans as the table orders them (columns outside, rows inside, first opaque pixel wins), read
// row by row in place from the stored bitmap: each row only up to the best column found so far, and
// a later row in visiting order replaces the best only with a strictly better column, so the
// column decides first and the visiting order settles the row.
Point scan(const Picture& image, Size size, Columns columns, Rows rows)
{
    const int w = image.pixelWidth();
    const int h = image.pixelHeight();
    const bool fromLeft = columns == Columns::LeftToRight;
    // The lower scans skip the top and bottom rows.
    const int firstRow = rows == Rows::TopDown ? 0 : h - 2;
    const int lastRow = rows == Rows::TopDown ? h - 1 : 1;
    const int step = rows == Rows::TopDown ? 1 : -1;
    const int none = fromLeft ? w : -1;
    int bestX = none;
    int bestY = 0;
    for (int y = firstRow; step > 0 ? y <= lastRow : y >= lastRow; y += step) {
        const std::uint32_t* row = image.storedRow(y);
        const int x = fromLeft ? firstOpaqueFromLeft(row, 0, bestX) : firstOpaqueFromRight(row, w - 1, bestX);
        if (x != bestX) {
            bestX = x;
            bestY = y;
            if (bestX == (fromLeft ? 0 : w - 1))
                break;
        }
    }
    if (bestX == none)
        return {};
    // Single precision, dividing before multiplying, as the corners are placed on screen.
    const float fx = static_cast<float>(size.width) * (static_cast<float>(bestX) / static_cast<float>(w));
    const float fy = static_cast<float>(size.height) * (static_cast<float>(bestY) / static_cast<float>(h));
    return {fx, fy};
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
    const long x = std::lround(point.x);
    const long y = std::lround(point.y);
    if (x < 0 || y < 0 || x >= image.pixelWidth() || y >= image.pixelHeight())
        return 0;
    return static_cast<int>(image.storedRow(static_cast<int>(y))[x] >> 24);
}
