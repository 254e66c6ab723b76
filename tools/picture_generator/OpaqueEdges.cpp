/*
 * Finds the temple attachment corners by scanning columns inward from each side. The first column
 * holding a pixel above kOpaqueAlpha gives its topmost such pixel, or for the lower corners its
 * lowest one in rows 1 to height - 2.
 */
#include "tools/picture_generator/OpaqueEdges.h"

#include <QColor>

namespace {

bool opaque(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) > OpaqueEdges::kOpaqueAlpha;
}

QPoint scan(const QImage& image, bool fromLeft, bool lower)
{
    const int w = image.width();
    const int h = image.height();
    for (int i = 0; i < w; ++i) {
        const int x = fromLeft ? i : w - 1 - i;
        if (lower) {
            for (int y = h - 2; y >= 1; --y) {
                if (opaque(image, x, y))
                    return { x, y };
            }
        } else {
            for (int y = 0; y < h; ++y) {
                if (opaque(image, x, y))
                    return { x, y };
            }
        }
    }
    return { -1, -1 };
}

} // namespace

OpaqueEdges OpaqueEdges::of(const QImage& picture)
{
    // Converted once so every pixel() read yields straight alpha, whatever the input format.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    return OpaqueEdges {
        scan(image, true, false),
        scan(image, false, false),
        scan(image, true, true),
        scan(image, false, true),
    };
}
