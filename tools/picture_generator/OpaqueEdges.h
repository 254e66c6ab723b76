#pragma once

#include <QImage>
#include <QPoint>

// Where a frame picture's temples attach, found the way the fitting finds them: the outermost
// columns holding a pixel with alpha above 100, their topmost pixel (upper corners) and their
// lowest pixel between the second and the second-to-last row (lower corners). Pixel coordinates;
// (-1, -1) when nothing qualifies.
struct OpaqueEdges {
    QPoint upperLeft { -1, -1 };
    QPoint upperRight { -1, -1 };
    QPoint lowerLeft { -1, -1 };
    QPoint lowerRight { -1, -1 };

    static constexpr int kOpaqueAlpha = 100;

    static OpaqueEdges of(const QImage& picture);
};
