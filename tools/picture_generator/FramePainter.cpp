/*
 * Turns one FrameStyle into three pictures: the front on a transparent canvas, one temple arm, and
 * a product shot on a light backdrop. The constructor fixes all geometry once through
 * buildGeometry. The left lens outline is moved to its canvas centre and the right lens is its
 * mirror about the middle column; every later method only reads that state. front() paints in
 * layers: lenses, rim wires, nose pads, the solid frame (lugs, bridge and rims united into one
 * path and filled with the finish), a gloss line, then hinge details. thumbnail() reuses front(),
 * and everything drawn for the left side is reflected to the right by the same mirror transform.
 */
#include "tools/picture_generator/FramePainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTransform>

#include <cstdint>
#include <utility>

#include "tools/picture_generator/PictureFilters.h"

namespace {

// Canvas x of the left lens centre; every lens outline below is built around (0, 0) and moved
// here.
constexpr double kLeftLensX = 160; // the right lens sits at 600 - 160
constexpr double kMiddleX = FramePainter::kFrontWidth / 2.0;

// Reflects x about the canvas middle, so x becomes 600 - x. The lens centre 160 lands on 440, and
// the lug's outer end at x = 6 lands on 594, whose last covered pixel column is kLugOuterRight =
// 593.
QTransform mirror()
{
    return QTransform(-1, 0, 0, 1, FramePainter::kFrontWidth, 0);
}

// Lens outlines of the left lens around its own centre; +x points to the nose.
QPainterPath roundLens()
{
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), 100, 84);
    return path;
}

// Spans x -108..108 and y -56..58 around the centre: straight edges joined by cubic corners, with
// sides that lean so the top is wider than the bottom.
QPainterPath rectangleLens()
{
    QPainterPath path;
    path.moveTo(-90, -56);
    path.lineTo(90, -56);
    path.cubicTo(104, -56, 108, -50, 107, -36);
    path.lineTo(101, 28);
    path.cubicTo(99, 50, 86, 58, 64, 58);
    path.lineTo(-64, 58);
    path.cubicTo(-86, 58, -99, 50, -101, 28);
    path.lineTo(-107, -36);
    path.cubicTo(-108, -50, -104, -56, -90, -56);
    path.closeSubpath();
    return path;
}

// Asymmetric outline whose temple side (negative x) rises to a point near y -64 while the nose
// side stays round; the right lens gets the mirror image.
QPainterPath catEyeLens()
{
    QPainterPath path;
    path.moveTo(60, -44);
    path.cubicTo(10, -58, -70, -66, -112, -64);
    path.cubicTo(-120, -63, -118, -50, -110, -36);
    path.cubicTo(-100, -8, -96, 24, -78, 40);
    path.cubicTo(-54, 60, 20, 62, 62, 46);
    path.cubicTo(92, 34, 100, 8, 98, -16);
    path.cubicTo(96, -36, 84, -46, 60, -44);
    path.closeSubpath();
    return path;
}

QPainterPath aviatorLens()
{
    // A teardrop: a nearly straight top, the deepest point low on the nose side.
    QPainterPath path;
    path.moveTo(88, -56);
    path.cubicTo(40, -62, -50, -62, -96, -56);
    path.cubicTo(-108, -54, -114, -42, -112, -24);
    path.cubicTo(-110, 20, -90, 50, -50, 66);
    path.cubicTo(-10, 80, 50, 88, 80, 66);
    path.cubicTo(100, 46, 102, -10, 96, -34);
    path.cubicTo(94, -48, 92, -54, 88, -56);
    path.closeSubpath();
    return path;
}

// A 204 x 106 box with 36-unit corner radii, shared by the browline and rimless shapes.
QPainterPath softRectangleLens()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(-102, -52, 204, 106), 36, 36);
    return path;
}

// Turns a centre line into the filled outline of a pen of `width`, so rims and bridges can be
// united and intersected as areas rather than drawn as strokes.
QPainterPath stroked(const QPainterPath& path, double width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(path);
}

// Scales the colour's existing alpha rather than replacing it: 170 on an opaque colour stays 170,
// while on a colour with alpha 225 it gives 170 * 225 / 255 = 150.
QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha * colour.alpha() / 255);
    return colour;
}

// A small linear congruential generator: the mottle must come out the same on every run.
class Mottle {
public:
    explicit Mottle(std::uint32_t seed) : m_state(seed) { }
    // One 32-bit LCG step; unsigned overflow wraps modulo 2^32, and the top 24 bits divided by
    // 2^24 give a value in [0, 1).
    double next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<double>(m_state >> 8) / static_cast<double>(1u << 24);
    }

private:
    std::uint32_t m_state;
};

// Tortoiseshell: dark and amber blotches, softened so that they melt into each other.
void paintTortoise(QPainter& painter, const QRectF& area, double scale)
{
    // Works on whole pixels; the mottle image matches the aligned box, so its pixel (0, 0) sits at
    // box.left(), box.top().
    const QRect box = area.toAlignedRect();
    QImage mottle(box.size(), QImage::Format_ARGB32_Premultiplied);
    mottle.fill(Qt::transparent);
    QPainter spots(&mottle);
    spots.setRenderHint(QPainter::Antialiasing);
    spots.setPen(Qt::NoPen);
    // The seed is the same on every call, so a given box size always gets the same spots.
    Mottle random(20240611u);
    // About one spot per 140 square pixels at scale 1, plus 8 so tiny areas still get some. A 200
    // x 50 box gives 10000 / 140 = 71 + 8 = 79 spots; a larger scale means larger and
    // proportionally fewer spots.
    const int count = static_cast<int>(box.width() * box.height() / (140.0 * scale * scale)) + 8;
    for (int i = 0; i < count; ++i) {
        const double x = random.next() * box.width();
        const double y = random.next() * box.height();
        // Radius 3..11 times scale, squashed vertically to 45..95% of that for elliptic blotches.
        const double rx = (3 + random.next() * 8) * scale;
        const double ry = rx * (0.45 + random.next() * 0.5);
        // About 40% amber, 35% dark brown and 25% mid brown, all partly transparent so overlapping
        // spots blend.
        const double pick = random.next();
        if (pick < 0.4)
            spots.setBrush(QColor(226, 160, 70, 150));
        else if (pick < 0.75)
            spots.setBrush(QColor(40, 18, 8, 160));
        else
            spots.setBrush(QColor(150, 70, 22, 140));
        spots.drawEllipse(QPointF(x, y), rx, ry);
    }
    spots.end();
    // A box 170 px tall gives 170 / 200 + 0.15 = 1.0 and radius 2; the 40 px temple gives 0.35 and
    // radius 1.
    const int radius = scale > 0.5 ? 2 : 1;
    // blurred() grows the image by 3 * radius on every side, so drawing it that far up and left
    // keeps the spots over the box. The clip set by paintFinish trims the spread.
    const int pad = 3 * radius;
    painter.drawImage(QPointF(box.left() - pad, box.top() - pad), PictureFilters::blurred(mottle, radius));
}

} // namespace

FramePainter::FramePainter(FrameStyle style)
    : m_style(std::move(style))
{
    // Geometry depends only on the style, so it is computed once here and every paint method can
    // be const.
    buildGeometry();
}

void FramePainter::buildGeometry()
{
    QPainterPath lens;
    // Metal rims and lugs are thinner than acetate ones; a shape case below may still override the
    // lug height.
    m_rimWidth = isMetal() ? 5.5 : 13;
    m_lugHeight = isMetal() ? 18 : 22;
    // Each shape sets the lens centre row, the lug's top row and how far inward the lug reaches.
    // That inner end must lie on the rim or lens so the lug joins it in solidParts: the round lens
    // spans x 60..260 and its lug reaches x 80.
    switch (m_style.shape) {
    case FrameShape::Round:
        lens = roundLens();
        m_centerY = 104;
        m_lugTop = 48;
        m_lugInnerX = 80;
        break;
    case FrameShape::Rectangle:
        lens = rectangleLens();
        m_centerY = 100;
        m_lugTop = 46;
        m_lugInnerX = 60;
        break;
    case FrameShape::CatEye:
        lens = catEyeLens();
        m_centerY = 110;
        m_lugTop = 50;
        m_lugInnerX = 52;
        break;
    case FrameShape::Aviator:
        lens = aviatorLens();
        m_centerY = 100;
        m_lugTop = 44;
        m_lugInnerX = 56;
        break;
    case FrameShape::Browline:
        lens = softRectangleLens();
        m_centerY = 102;
        m_lugTop = 44;
        m_lugInnerX = 62;
        break;
    case FrameShape::Rimless:
        lens = softRectangleLens();
        m_centerY = 104;
        // Rimless lugs sit on the bare lens, so they are shorter and lower, covering rows 58..73.
        m_lugHeight = 16;
        m_lugTop = 58;
        m_lugInnerX = 84;
        break;
    }
    // Lens paths move into canvas coordinates here. The right lens is mirrored from the already
    // placed left one, so the pair is symmetric about x = 300.
    m_leftLens = QTransform::fromTranslate(kLeftLensX, m_centerY).map(lens);
    m_rightLens = mirror().map(m_leftLens);
}

QPainterPath FramePainter::leftLug() const
{
    // Flat outer end, full height there; it narrows a little where it runs into the rim.
    const double top = m_lugTop;
    const double bottom = m_lugTop + m_lugHeight;
    QPainterPath lug;
    // The outer end is the vertical edge x = kLugOuterLeft from top to bottom, so the outermost
    // column is covered on rows lugTop() to lugBottom(); for a metal round frame that is 48 to 48
    // + 18 - 1 = 65. Slanting this edge would change what OpaqueEdges reports.
    lug.moveTo(kLugOuterLeft, top);
    lug.lineTo(m_lugInnerX, top + 2);
    lug.lineTo(m_lugInnerX, bottom - 3);
    lug.lineTo(kLugOuterLeft, bottom);
    lug.closeSubpath();
    return lug;
}

QPainterPath FramePainter::bridge() const
{
    // Each bridge is a centre line from near the left lens's nose side to the mirrored point, with
    // control points symmetric about x = 300 (600 - 160 - 40 = 400 mirrors 200). It is then
    // stroked into an area.
    const double y = m_centerY;
    QPainterPath path;
    switch (m_style.shape) {
    case FrameShape::Aviator:
        // The double bridge: a straight brow bar over both lenses and a low arch between them.
        path.moveTo(kLeftLensX + 40, y - 60);
        path.cubicTo(kMiddleX - 40, y - 63, kMiddleX + 40, y - 63, kFrontWidth - kLeftLensX - 40, y - 60);
        // The second stroke is the lower arch; both are stroked together at width 5.
        path.moveTo(kLeftLensX + 98, y - 26);
        path.cubicTo(kMiddleX - 24, y - 40, kMiddleX + 24, y - 40, kFrontWidth - kLeftLensX - 98, y - 26);
        return stroked(path, 5);
    case FrameShape::Rimless:
        path.moveTo(kLeftLensX + 90, y - 26);
        path.cubicTo(kMiddleX - 20, y - 40, kMiddleX + 20, y - 40, kFrontWidth - kLeftLensX - 90, y - 26);
        return stroked(path, 6);
    case FrameShape::Browline:
        path.moveTo(kLeftLensX + 96, y - 44);
        path.cubicTo(kMiddleX - 20, y - 54, kMiddleX + 20, y - 54, kFrontWidth - kLeftLensX - 96, y - 44);
        return stroked(path, isMetal() ? 7 : 14);
    case FrameShape::CatEye:
        path.moveTo(kLeftLensX + 90, y - 42);
        path.cubicTo(kMiddleX - 20, y - 50, kMiddleX + 20, y - 50, kFrontWidth - kLeftLensX - 90, y - 42);
        return stroked(path, isMetal() ? 6 : 14);
    case FrameShape::Round:
    case FrameShape::Rectangle:
        break;
    }
    // Round and Rectangle share this bridge. It starts 96 or 104 right of the lens centre, near
    // the lens edges at x 260 and about 266, so the stroke lands on the rim.
    const double inner = m_style.shape == FrameShape::Round ? 96 : 104;
    path.moveTo(kLeftLensX + inner, y - 30);
    path.cubicTo(kMiddleX - 24, y - 46, kMiddleX + 24, y - 46, kFrontWidth - kLeftLensX - inner, y - 30);
    return stroked(path, isMetal() ? 6 : 14);
}

QPainterPath FramePainter::solidParts() const
{
    // The right lug is the mirrored left one; lugs and bridge form one path before any rim is
    // added.
    QPainterPath parts = leftLug().united(mirror().map(leftLug())).united(bridge());
    // No rim: the lens outlines stay out of the solid shape, and front() draws their edges
    // separately.
    if (m_style.shape == FrameShape::Rimless)
        return parts.simplified();
    if (m_style.shape == FrameShape::Browline) {
        // Only the upper rim is solid; the lens hangs from a thin wire below it.
        const double browWidth = isMetal() ? 10 : 18;
        QPainterPath upper;
        // Keeps rows above centreY - 12; with centre 102 that is the top 90 rows, holding the
        // upper arc of the rim and dropping the lower part.
        upper.addRect(QRectF(0, 0, kFrontWidth, m_centerY - 12));
        parts = parts.united(stroked(m_leftLens, browWidth).intersected(upper));
        parts = parts.united(stroked(m_rightLens, browWidth).intersected(upper));
        return parts.simplified();
    }
    parts = parts.united(stroked(m_leftLens, m_rimWidth)).united(stroked(m_rightLens, m_rimWidth));
    // simplified() merges the overlapping pieces into one outline without inner seams, so the
    // fill, the gloss clip and the tortoise clip each see a single shape.
    return parts.simplified();
}

QBrush FramePainter::finishBrush(double top, double bottom) const
{
    const FrameFinish& finish = m_style.finish;
    // The vertical gradient runs over the painted shape's own top and bottom, so the bands follow
    // the shape's height, not the canvas.
    QLinearGradient gradient(0, top, 0, bottom);
    if (isMetal()) {
        // Polished metal: bright bands against darker ones.
        gradient.setColorAt(0.0, finish.light);
        gradient.setColorAt(0.35, finish.base);
        gradient.setColorAt(0.55, finish.dark);
        gradient.setColorAt(0.75, finish.base);
        gradient.setColorAt(1.0, finish.light);
    } else {
        gradient.setColorAt(0.0, finish.light);
        gradient.setColorAt(0.3, finish.base);
        gradient.setColorAt(1.0, finish.dark);
    }
    return QBrush(gradient);
}

void FramePainter::paintFinish(QPainter& painter, const QPainterPath& shape, double top, double bottom) const
{
    // save/restore keeps pen, brush and clip from leaking into the next step. The tortoise scale
    // grows with shape height, and the clip keeps the blurred mottle from spilling past the shape.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(finishBrush(top, bottom));
    painter.drawPath(shape);
    if (m_style.finish.tortoise) {
        painter.setClipPath(shape);
        paintTortoise(painter, shape.boundingRect(), (bottom - top) / 200.0 + 0.15);
    }
    painter.restore();
}

void FramePainter::paintLenses(QPainter& painter) const
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // Each lens is filled with its tint, then gets a glare clipped to its outline.
    for (const QPainterPath* lens : { &m_leftLens, &m_rightLens }) {
        const QRectF box = lens->boundingRect();
        // Sun lenses fade from alpha 200 at the top to 120 at the bottom; clear lenses get a faint
        // blue wash with alpha 30.
        if (m_style.lens == LensTint::Sun) {
            QLinearGradient tint(0, box.top(), 0, box.bottom());
            tint.setColorAt(0.0, QColor(34, 44, 40, 200));
            tint.setColorAt(1.0, QColor(70, 84, 78, 120));
            painter.setBrush(tint);
        } else {
            painter.setBrush(QColor(206, 224, 238, 30));
        }
        painter.drawPath(*lens);

        // A soft diagonal reflection across the upper part of each lens.
        painter.save();
        // The inner save/restore drops this lens's clip before the next lens.
        painter.setClipPath(*lens);
        // The axis runs from the box's top-left corner to 60% of the way to its bottom-right and
        // peaks at 0.45 of that axis. A white band crosses the upper-left area and is gone beyond
        // the 0.6 stop.
        QLinearGradient glare(box.left(), box.top(), box.left() + box.width() * 0.6, box.top() + box.height() * 0.6);
        glare.setColorAt(0.0, QColor(255, 255, 255, 0));
        glare.setColorAt(0.45, QColor(255, 255, 255, m_style.lens == LensTint::Sun ? 60 : 46));
        glare.setColorAt(0.6, QColor(255, 255, 255, 0));
        painter.setBrush(glare);
        painter.drawRect(box);
        painter.restore();
    }
    painter.restore();
}

void FramePainter::paintNosePads(QPainter& painter) const
{
    // Acetate frames have no separate nose pads.
    if (!isMetal())
        return;
    painter.save();
    const QColor wire = m_style.finish.base;
    // Identity for the left pad and mirror() for the right, so both come from one set of
    // coordinates.
    for (const QTransform& side : { QTransform(), mirror() }) {
        QPainterPath arm;
        // The arm runs from x 274, just under the bridge, down and outward to the pad centred at x
        // 256, 22 rows below the lens centre.
        arm.moveTo(kMiddleX - 26, m_centerY - 34);
        arm.cubicTo(kMiddleX - 34, m_centerY - 16, kMiddleX - 36, m_centerY, kMiddleX - 40, m_centerY + 8);
        painter.setPen(QPen(wire, 3, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(side.map(arm));

        QPainterPath pad;
        pad.addEllipse(QPointF(kMiddleX - 44, m_centerY + 22), 7, 15);
        painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
        painter.setBrush(QColor(236, 232, 220, 96));
        painter.drawPath(side.map(pad));
    }
    painter.restore();
}

void FramePainter::paintDetails(QPainter& painter) const
{
    painter.save();
    const FrameFinish& finish = m_style.finish;
    for (const QTransform& side : { QTransform(), mirror() }) {
        // The hinge knuckles at the lug's outer end.
        painter.setPen(QPen(withAlpha(finish.dark, 170), 1.2));
        // Knuckle lines at x 12.5 and 18.5, the same offsets from the hinge end as the temple's
        // lines at 6.5 and 12.5.
        for (double x : { kLugOuterLeft + 6.5, kLugOuterLeft + 12.5 })
            painter.drawLine(side.map(QLineF(x, m_lugTop + 3, x, m_lugTop + m_lugHeight - 3)));

        if (m_style.shape == FrameShape::Rimless) {
            // The screws that hold the lug and the bridge to the lenses.
            painter.setPen(QPen(finish.dark, 1));
            painter.setBrush(finish.light);
            // One screw at the lug's inner end and one at x 246, next to where the rimless bridge
            // begins at x 250, row centreY - 26.
            painter.drawEllipse(side.map(QPointF(m_lugInnerX - 8, m_lugTop + m_lugHeight / 2.0)), 4, 4);
            painter.drawEllipse(side.map(QPointF(kLeftLensX + 86, m_centerY - 26)), 4, 4);
        } else if (!isMetal()) {
            // Two silver pins on the front of an acetate frame, where the hinge is riveted.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(226, 228, 232));
            // Pins 10 and 18 px in from the lug's inner end, one row above its middle.
            const double y = m_lugTop + m_lugHeight / 2.0;
            painter.drawEllipse(side.map(QPointF(m_lugInnerX - 18, y - 1)), 2.2, 2.2);
            painter.drawEllipse(side.map(QPointF(m_lugInnerX - 10, y - 1)), 2.2, 2.2);
        }
    }
    painter.restore();
}

QImage FramePainter::front() const
{
    QImage image(kFrontWidth, kFrontHeight, QImage::Format_ARGB32_Premultiplied);
    // Starts transparent, so everything outside the frame has alpha 0 and only painted parts reach
    // the scanned columns.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Lenses come first, so everything after, the solid frame above all, paints over their edges.
    paintLenses(painter);

    if (m_style.shape == FrameShape::Rimless) {
        // Lens edges catch the light; they stay translucent so only metal parts count as solid.
        painter.setPen(QPen(QColor(255, 255, 255, 80), 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(m_leftLens);
        painter.drawPath(m_rightLens);
        painter.setPen(QPen(QColor(60, 70, 80, 45), 1));
        painter.drawPath(m_leftLens);
        painter.drawPath(m_rightLens);
    } else if (m_style.shape == FrameShape::Browline) {
        // Browline lenses hang on a wire: metal frames use the finish colour, acetate ones a fixed
        // silver grey.
        const QColor wire = isMetal() ? m_style.finish.base : QColor(176, 180, 188);
        painter.setPen(QPen(wire, 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(m_leftLens);
        painter.drawPath(m_rightLens);
    }

    // Pads come before the solid parts, so the frame paints over the top of each pad arm.
    paintNosePads(painter);

    const QPainterPath solid = solidParts();
    const QRectF box = solid.boundingRect();
    paintFinish(painter, solid, box.top(), box.bottom());

    // A glossy line along the top of the rims.
    if (m_style.shape != FrameShape::Rimless) {
        painter.save();
        // Clipped to the solid shape, the lens outline shifted up by 1.5 px (metal) or 3.5 px
        // (acetate) shows only where it lies over the rim.
        painter.setClipPath(solid);
        painter.setPen(QPen(QColor(255, 255, 255, isMetal() ? 110 : 70), isMetal() ? 1.5 : 2.5));
        painter.setBrush(Qt::NoBrush);
        const double lift = isMetal() ? -1.5 : -3.5;
        painter.drawPath(m_leftLens.translated(0, lift));
        painter.drawPath(m_rightLens.translated(0, lift));
        painter.restore();
    }

    // Details go last so they sit on top of the finish and mottle.
    paintDetails(painter);
    painter.end();
    return image;
}

QImage FramePainter::temple() const
{
    QImage image(kTempleWidth, kTempleHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    if (isMetal()) {
        // A thin metal arm from a full-height hinge block, ending in a plastic tip.
        QPainterPath arm;
        // The hinge block fills x 0..18 on rows 1..39; the arm then narrows to rows 5..17 and
        // thins to rows 7..14 at x 232.
        arm.moveTo(0, 1);
        arm.lineTo(18, 1);
        arm.lineTo(22, 5);
        arm.lineTo(232, 7);
        arm.lineTo(232, 14);
        arm.lineTo(22, 17);
        arm.lineTo(18, 39);
        arm.lineTo(0, 39);
        arm.closeSubpath();
        // The finish gradient spans the full 40 px picture height, not just the arm's height.
        paintFinish(painter, arm, 0, kTempleHeight);

        // The ear tip starts at x 206 and overlaps the arm's end up to x 232, hiding it.
        QPainterPath tip;
        tip.moveTo(206, 4);
        tip.lineTo(268, 4);
        tip.cubicTo(288, 4, 298, 10, 298, 19);
        tip.cubicTo(298, 29, 290, 35, 280, 35);
        tip.cubicTo(266, 35, 256, 24, 240, 20);
        tip.lineTo(208, 17);
        tip.cubicTo(203, 16, 202, 5, 206, 4);
        tip.closeSubpath();
        QLinearGradient sleeve(0, 4, 0, 35);
        sleeve.setColorAt(0, QColor(74, 68, 66, 240));
        sleeve.setColorAt(1, QColor(24, 20, 20, 240));
        painter.setPen(Qt::NoPen);
        painter.setBrush(sleeve);
        painter.drawPath(tip);
        painter.setPen(QPen(withAlpha(m_style.finish.dark, 170), 1.2));
        // These knuckles sit at the same distances from the hinge end as on the front's lugs.
        painter.drawLine(QLineF(6.5, 4, 6.5, 36));
        painter.drawLine(QLineF(12.5, 4, 12.5, 36));
    } else {
        // A tapered acetate arm, full height at the hinge, drooping a little at the ear.
        QPainterPath arm;
        // Full height (rows 1..39) at the hinge, tapering toward the ear, where the tip curls down
        // to about row 35 before the lower edge runs back to row 39.
        arm.moveTo(0, 1);
        arm.lineTo(262, 2);
        arm.cubicTo(282, 2.5, 297, 6, 298, 14);
        arm.cubicTo(299, 24, 294, 33, 286, 34);
        arm.cubicTo(276, 35, 268, 27, 256, 26);
        arm.lineTo(0, 39);
        arm.closeSubpath();
        paintFinish(painter, arm, 0, kTempleHeight);

        painter.save();
        painter.setClipPath(arm);
        painter.setPen(QPen(QColor(255, 255, 255, 70), 2));
        // A thin highlight along the upper edge, clipped to the arm.
        painter.drawLine(QLineF(4, 4.5, 262, 5));
        painter.restore();
        painter.setPen(QPen(withAlpha(m_style.finish.dark, 150), 1.2));
        painter.drawLine(QLineF(14.5, 3, 14.5, 37));
    }
    painter.end();
    return image;
}

QImage FramePainter::thumbnail(const QString& caption) const
{
    QImage image(kThumbnailWidth, kThumbnailHeight, QImage::Format_ARGB32_Premultiplied);
    // No transparent fill is needed; the backdrop covers every pixel next.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    QLinearGradient backdrop(0, 0, 0, kThumbnailHeight);
    backdrop.setColorAt(0, QColor(255, 255, 255));
    backdrop.setColorAt(1, QColor(238, 241, 244));
    painter.fillRect(image.rect(), backdrop);

    const QImage glasses = front();
    const double scale = 0.45;
    // At 0.45 the 600 x 200 front becomes 270 x 90, centred at x = (300 - 270) / 2 = 15 and placed
    // 44 px down.
    const QRectF target((kThumbnailWidth - kFrontWidth * scale) / 2, 44, kFrontWidth * scale, kFrontHeight * scale);

    // A soft shadow on the table under the frame.
    const QImage shadow = PictureFilters::blurred(PictureFilters::silhouette(glasses.scaled(
        glasses.width() / 4, glasses.height() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), QColor(40, 50, 60, 70)), 3);
    // The shadow comes from a quarter-size front (150 x 50) turned one colour with alpha 70 and
    // blurred with radius 3, which adds 9 px per side (168 x 68). It is then stretched into the
    // frame's box moved 12 px down, inset 8 px at the sides and 10 px at the top, and extended 4
    // px at the bottom.
    painter.drawImage(target.translated(0, 12).adjusted(8, 10, -8, 4), shadow);
    // Glasses go on top of the shadow, in the unshifted target box.
    painter.drawImage(target, glasses);

    if (!caption.isEmpty()) {
        // The centred caption sits in a 22 px band that starts 36 px above the bottom edge.
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(QColor(128, 134, 140));
        painter.drawText(QRectF(0, kThumbnailHeight - 36, kThumbnailWidth, 22), Qt::AlignCenter, caption);
    }
    painter.end();
    // The backdrop is opaque everywhere, so the alpha channel is dropped.
    return image.convertToFormat(QImage::Format_RGB32);
}
