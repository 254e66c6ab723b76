#pragma once

#include <QColor>
#include <QImage>

// Small pixel operations for shadows, done by hand so that they give the same bytes on every run.
class PictureFilters {
public:
    // The shape of `image` (its alpha) filled with `colour`, premultiplied.
    static QImage silhouette(const QImage& image, const QColor& colour);
    // Three passes of a box blur of the given radius in each direction (close to a Gaussian).
    static QImage blurred(const QImage& image, int radius);
};
