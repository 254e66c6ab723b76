/*
 * Draws the about panel's four badge pictures at any integer scale. Each public function builds a
 * Badge, which fills the rounded gradient square and leaves its painter scaled to a 96-unit square
 * with a white round-capped pen and no brush. The function then draws its line drawing in those
 * units and calls finish, which ends painting and hands back the image. A function that changes
 * the brush or pen width changes only its own Badge's painter, since each badge owns a painter of
 * its own.
 */
#include "tools/picture_generator/SetupArtwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A badge at `scale`: the gradient square drawn, the painter left on a 96-unit square with a
// white round-ended pen for the line drawing.
class Badge {
public:
    // The image is kBadgePoints times scale pixels square, so scale 2 gives 192 x 192. The
    // painter's scale below makes every coordinate here and in the badge functions a unit of the
    // 96 square.
    Badge(int scale, QColor top, QColor bottom)
        : m_image(SetupArtwork::kBadgePoints * scale, SetupArtwork::kBadgePoints * scale,
            QImage::Format_ARGB32_Premultiplied)
    {
        // Filled transparent first because a new QImage holds undefined pixels, and the area
        // outside the rounded corners is never painted.
        m_image.fill(Qt::transparent);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.scale(scale, scale);

        QLinearGradient fill(0, 0, 0, SetupArtwork::kBadgePoints);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(fill);
        // The square spans 2 to 94, leaving a two-unit margin so its antialiased edge is not cut
        // off by the image border.
        m_painter.drawRoundedRect(QRectF(2, 2, 92, 92), 20, 20);
        // A soft sheen across the upper half.
        m_painter.setBrush(QColor(255, 255, 255, 28));
        // This has the same left, top and corner radius as the square but is only 44 high. The
        // sheen therefore covers the upper half and keeps the rounded top corners.
        m_painter.drawRoundedRect(QRectF(2, 2, 92, 44), 20, 20);

        // Pen width is in badge units, so 4 becomes 8 pixels at scale 2. The round caps and joins
        // keep line ends and corners soft.
        QPen pen(Qt::white, 4);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
    }

    // Valid only until finish ends painting.
    QPainter& painter() { return m_painter; }

    QImage finish()
    {
        // Ending the painter before returning completes the drawing on m_image. m_image is
        // declared before m_painter, so it is built first and destroyed last, and the painter
        // never outlives the image it paints on.
        m_painter.end();
        return m_image;
    }

private:
    QImage m_image;
    QPainter m_painter;
};

const QColor kBlueTop(64, 160, 255);
const QColor kBlueBottom(17, 100, 220);

} // namespace

QImage SetupArtwork::storyBadge(int scale)
{
    Badge badge(scale, QColor(70, 190, 200), QColor(20, 120, 170));
    QPainter& painter = badge.painter();

    // The sun rising behind the islet.
    painter.drawArc(QRectF(50, 24, 28, 28), 0, 180 * 16);
    painter.drawLine(QLineF(46, 38, 82, 38));

    // The islet: a low mound with a reed.
    QPainterPath islet;
    islet.moveTo(18, 58);
    islet.cubicTo(28, 44, 44, 44, 56, 58);
    painter.drawPath(islet);
    painter.drawLine(QLineF(32, 50, 30, 34));
    painter.drawLine(QLineF(30, 34, 25, 40));

    // The stream: two waves in front.
    for (int i = 0; i < 2; ++i) {
        // Two waves, at y 66 and y 78. Each is two S-shaped curves across 16 to 80, with control
        // points 6 above and then 6 below the line.
        const double y = 66 + i * 12;
        QPainterPath wave;
        wave.moveTo(16, y);
        wave.cubicTo(26, y - 6, 36, y + 6, 48, y);
        wave.cubicTo(58, y - 6, 68, y + 6, 80, y);
        painter.drawPath(wave);
    }
    return badge.finish();
}

QImage SetupArtwork::pursuitBadge(int scale)
{
    Badge badge(scale, QColor(255, 176, 64), QColor(236, 110, 40));
    QPainter& painter = badge.painter();

    // The mountain.
    QPainterPath mountain;
    mountain.moveTo(14, 78);
    mountain.lineTo(44, 34);
    mountain.lineTo(58, 52);
    mountain.lineTo(66, 42);
    mountain.lineTo(84, 78);
    mountain.closeSubpath();
    painter.drawPath(mountain);

    // The flag on the summit.
    painter.drawLine(QLineF(44, 34, 44, 14));
    QPainterPath flag;
    flag.moveTo(44, 14);
    flag.lineTo(60, 19);
    flag.lineTo(44, 24);
    // The flag triangle is filled white, then the brush is cleared again so the open trail path
    // below is not filled.
    painter.setBrush(Qt::white);
    painter.drawPath(flag);
    painter.setBrush(Qt::NoBrush);

    // The path winding up.
    QPen dotted = painter.pen();
    // The copy keeps the white pen's round cap. Qt measures a dash pattern in pen widths, so at
    // width 3 this gives 1.5-unit dashes with 6.6-unit gaps, and the round caps turn the dashes
    // into dots.
    dotted.setWidthF(3);
    dotted.setDashPattern({ 0.5, 2.2 });
    painter.setPen(dotted);
    QPainterPath trail;
    trail.moveTo(30, 76);
    trail.cubicTo(50, 70, 30, 60, 46, 52);
    painter.drawPath(trail);
    return badge.finish();
}

QImage SetupArtwork::qualityBadge(int scale)
{
    Badge badge(scale, kBlueTop, kBlueBottom);
    QPainter& painter = badge.painter();

    // The magnifier over a lens.
    painter.drawEllipse(QPointF(42, 42), 22, 22);
    // Copies the white round pen and only thickens it, so the handle keeps round ends; the tick's
    // pen below copies this one in turn.
    QPen handle = painter.pen();
    handle.setWidthF(8);
    painter.setPen(handle);
    painter.drawLine(QLineF(58, 58, 76, 76));

    // The tick inside it.
    QPen tick = painter.pen();
    tick.setWidthF(5);
    painter.setPen(tick);
    QPainterPath mark;
    mark.moveTo(31, 43);
    mark.lineTo(39, 51);
    mark.lineTo(54, 34);
    painter.drawPath(mark);
    return badge.finish();
}

QImage SetupArtwork::contactBadge(int scale)
{
    Badge badge(scale, QColor(90, 200, 120), QColor(30, 150, 90));
    QPainter& painter = badge.painter();

    // The letter behind.
    painter.drawRoundedRect(QRectF(38, 22, 42, 30), 4, 4);
    // The flap is an open V running from just inside the envelope's top corners down to its middle
    // at (59, 39).
    QPainterPath flap;
    flap.moveTo(39, 24);
    flap.lineTo(59, 39);
    flap.lineTo(79, 24);
    painter.drawPath(flap);

    // The handset in front.
    QPainterPath handset;
    handset.moveTo(20, 44);
    handset.cubicTo(16, 48, 22, 64, 34, 74);
    handset.cubicTo(44, 82, 54, 82, 56, 78);
    handset.lineTo(50, 68);
    handset.lineTo(44, 70);
    handset.cubicTo(38, 66, 34, 60, 32, 54);
    handset.lineTo(36, 48);
    handset.lineTo(28, 40);
    handset.closeSubpath();
    // The closed handset outline is filled white while the white pen is kept, so its outline and
    // fill form one solid shape.
    painter.setBrush(Qt::white);
    painter.drawPath(handset);
    return badge.finish();
}
