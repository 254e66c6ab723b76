/*
 * Two pixel filters on premultiplied ARGB: silhouette keeps only an image's coverage and paints it
 * in one colour, and blurred spreads an image with three rounds of horizontal and vertical box
 * passes, which together approach a Gaussian. blurred returns a larger image than it receives,
 * padded by 3 * radius on every side, so callers place the result that far up and left of where
 * the source sat.
 */
#include "tools/picture_generator/PictureFilters.h"

#include <QRgb>

#include <array>
#include <vector>

namespace {

// One horizontal or vertical box pass over premultiplied ARGB pixels, edges clamped.
void boxPass(std::vector<QRgb>& pixels, int width, int height, int radius, bool horizontal)
{
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const int window = 2 * radius + 1;
    // The line is copied out first because the pass writes results back into pixels it still needs
    // to sum.
    std::vector<QRgb> line(static_cast<std::size_t>(length));
    auto at = [&](int lineIndex, int position) -> QRgb& {
        const int x = horizontal ? position : lineIndex;
        const int y = horizontal ? lineIndex : position;
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    };
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = at(l, i);
        std::array<int, 4> sum {};
        auto add = [&](QRgb p, int sign) {
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        // Positions beyond either end repeat the end pixel; after padding those are transparent
        // unless the spread has already reached them.
        auto clamped = [&](int i) { return line[static_cast<std::size_t>(i < 0 ? 0 : (i >= length ? length - 1 : i))]; };
        // The running sum starts with the window around position 0. Each step then removes the
        // pixel leaving on the left and adds the one entering on the right, so one line costs
        // O(length) whatever the radius.
        for (int i = -radius; i <= radius; ++i)
            add(clamped(i), 1);
        for (int i = 0; i < length; ++i) {
            // Integer division truncates: with radius 2, one pass spreads a lone pixel of alpha
            // 255 to alpha 51 on five positions. Averaging premultiplied values keeps colours
            // right where alpha changes.
            at(l, i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            add(clamped(i - radius), -1);
            add(clamped(i + radius + 1), 1);
        }
    }
}

} // namespace

QImage PictureFilters::silhouette(const QImage& image, const QColor& colour)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // The source alpha is scaled by the colour's alpha, and the colour channels are
            // premultiplied by the result. Alpha 255 with colour (40, 50, 60, 70) gives alpha 70
            // and red 40 * 70 / 255 = 10.
            const int alpha = qAlpha(in[x]) * colour.alpha() / 255;
            out[x] = qRgba(colour.red() * alpha / 255, colour.green() * alpha / 255, colour.blue() * alpha / 255, alpha);
        }
    }
    return result;
}

QImage PictureFilters::blurred(const QImage& image, int radius)
{
    // Pad so that the blur can spread past the picture's edges.
    const int pad = 3 * radius;
    QImage padded(image.width() + 2 * pad, image.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(padded.scanLine(y + pad)) + pad;
        for (int x = 0; x < source.width(); ++x)
            out[x] = in[x];
    }
    const int width = padded.width();
    const int height = padded.height();
    std::vector<QRgb> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(padded.constScanLine(y));
        std::copy(row, row + width, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(pixels, width, height, radius, true);
        boxPass(pixels, width, height, radius, false);
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(padded.scanLine(y));
        std::copy(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * width, row);
    }
    return padded;
}
