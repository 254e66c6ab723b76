#pragma once

#include <QImage>
#include <QPainterPath>
#include <QString>

#include "tools/picture_generator/FrameStyle.h"

class QPainter;

// Draws the three pictures of one frame of the sample shop: the front (the glasses seen from the
// front on a transparent background), the temple (one side arm, hinge end on the left, as worn on
// the right side of a face) and the grid's product shot.
//
// The fitting finds where the temples meet the front from the front picture's outermost columns
// that hold a pixel with alpha above 100: the hinge lugs at the top-outer corners are the only
// parts reaching those columns, with flat outer ends, so the leftmost and rightmost columns carry
// exactly the lug's height, from its top edge down.
class FramePainter {
public:
    static constexpr int kFrontWidth = 600;
    static constexpr int kFrontHeight = 200;
    // The first and last columns the lugs reach.
    static constexpr int kLugOuterLeft = 6;
    static constexpr int kLugOuterRight = kFrontWidth - 1 - kLugOuterLeft;
    static constexpr int kTempleWidth = 300;
    static constexpr int kTempleHeight = 40;
    // The grid's cells are 250 x 163 points; the product shot keeps that proportion.
    static constexpr int kThumbnailWidth = 300;
    static constexpr int kThumbnailHeight = 196;

    explicit FramePainter(FrameStyle style);

    [[nodiscard]] QImage front() const;
    [[nodiscard]] QImage temple() const;
    // The product shot on a light background, with `caption` (the model number) under the frame.
    [[nodiscard]] QImage thumbnail(const QString& caption) const;

    // The top and bottom rows of the lugs' outer ends in the front picture.
    [[nodiscard]] int lugTop() const { return m_lugTop; }
    [[nodiscard]] int lugBottom() const { return m_lugTop + m_lugHeight - 1; }

private:
    void buildGeometry();
    [[nodiscard]] QPainterPath leftLug() const;
    [[nodiscard]] QPainterPath bridge() const;
    [[nodiscard]] QPainterPath solidParts() const;
    [[nodiscard]] QBrush finishBrush(double top, double bottom) const;
    void paintFinish(QPainter& painter, const QPainterPath& shape, double top, double bottom) const;
    void paintLenses(QPainter& painter) const;
    void paintNosePads(QPainter& painter) const;
    void paintDetails(QPainter& painter) const;
    [[nodiscard]] bool isMetal() const { return m_style.finish.material == FrameMaterial::Metal; }

    FrameStyle m_style;
    QPainterPath m_leftLens;  // canvas coordinates
    QPainterPath m_rightLens; // the left lens mirrored about the middle
    double m_centerY = 100;
    double m_rimWidth = 12;
    int m_lugTop = 48;
    int m_lugHeight = 22;
    double m_lugInnerX = 60;
};
