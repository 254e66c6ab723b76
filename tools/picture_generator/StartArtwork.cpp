/*
 * Paints the landing screens' artwork at any integer scale, working in points that prepare
 * multiplies by the scale. Each public function makes a transparent canvas, prepares a painter on
 * it, lays its background, draws its shapes and ends the painter before returning. The guide pages
 * and the home background share the paper, glasses, face and stream helpers. Each helper sets the
 * pen and brush it needs, because the previous helper leaves the painter with whatever it used
 * last. On guide pages the stream is painted last, so its band covers anything drawn below
 * kBandTop.
 */
#include "tools/picture_generator/StartArtwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cmath>

namespace {

// Accent blue at alpha 230, used for the step markers and the share arrows; the spinner replaces
// its alpha.
const QColor kAccent(17, 121, 247, 230);
const QColor kInk(20, 52, 84);
const QColor kDeepWater(24, 96, 122);
// The guide page size in points; the home background is 20 points taller.
constexpr double kPageWidth = 768;
constexpr double kPageHeight = 1004;
// Where the stream band begins on a guide page: below the splash's loading text (806 to 856),
// behind the page dots (820 to 906).
constexpr double kBandTop = 852;

// The size is truncated to whole pixels, so 35 points at scale 2 gives 70 x 70. The fill is needed
// because a new QImage's pixels are undefined.
QImage canvas(double width, double height, int scale)
{
    QImage image(static_cast<int>(width * scale), static_cast<int>(height * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter& painter, int scale)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Scaling here makes every coordinate and font pixel size in the helpers a point, so only this
    // line and canvas depend on scale.
    painter.scale(scale, scale);
}

QFont font(int pixelSize, bool bold = false)
{
    QFont chosen(QStringLiteral("WenQuanYi Micro Hei"));
    chosen.setPixelSize(pixelSize);
    chosen.setBold(bold);
    return chosen;
}

// Warm paper fading into a pale sky, with a soft ink-wash hill line.
void drawPaper(QPainter& painter, double width, double height)
{
    QLinearGradient paper(0, 0, 0, height);
    paper.setColorAt(0.0, QColor(236, 246, 247));
    paper.setColorAt(0.6, QColor(250, 250, 246));
    paper.setColorAt(1.0, QColor(244, 240, 230));
    painter.fillRect(QRectF(0, 0, width, height), paper);

    QPainterPath hill;
    // The hill's base sits at 74% of the height, about 743 on a 1004-point page. Its filled body
    // reaches 60 points below that, at low alpha so the paper shows through.
    const double base = height * 0.74;
    hill.moveTo(0, base);
    hill.cubicTo(width * 0.16, base - 70, width * 0.3, base - 86, width * 0.45, base - 40);
    hill.cubicTo(width * 0.6, base, width * 0.72, base - 110, width, base - 60);
    hill.lineTo(width, base + 60);
    hill.lineTo(0, base + 60);
    hill.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(62, 122, 120, 40));
    painter.drawPath(hill);
}

// The stream: a deep band from `top` to the bottom with light wave lines on it.
void drawStream(QPainter& painter, double top, double width, double height)
{
    // The gradient runs from the band's top to the bottom of the page, darkening into the deep
    // water colour.
    QLinearGradient water(0, top, 0, height);
    water.setColorAt(0.0, QColor(70, 150, 166));
    water.setColorAt(1.0, kDeepWater.darker(130));
    QPainterPath band;
    // The top edge is eight S-shaped curves, each an eighth of the width (96 points at 768). Each
    // starts and ends 8 below top with control points at top - 4 and top + 16, so the band's edge
    // ripples.
    band.moveTo(0, top + 8);
    for (int k = 0; k < 8; ++k) {
        const double x = k * width / 8;
        band.cubicTo(x + width / 32, top - 4, x + width * 3 / 32, top + 16, x + width / 8, top + 8);
    }
    band.lineTo(width, height);
    band.lineTo(0, height);
    band.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(water);
    painter.drawPath(band);

    for (int i = 0; i < 3; ++i) {
        // Wave lines sit 40, 78 and 116 below top, and the loop stops once a line would fall
        // within 10 of the bottom. At top 852 on a 1004 page all three fit (892, 930, 968). At top
        // 900 on the 1024 home page the third line (1016) passes 1014 and is dropped.
        const double y = top + 40 + i * 38;
        if (y > height - 10)
            break;
        QPainterPath wave;
        wave.moveTo(0, y);
        for (int k = 0; k < 12; ++k) {
            const double x = k * width / 12;
            wave.cubicTo(x + width / 48, y - 6, x + width / 16, y + 6, x + width / 12, y);
        }
        // Each lower line is brighter and thinner: alpha 60, 80, 100 and widths 2.4, 2.0, 1.6.
        painter.setPen(QPen(QColor(255, 255, 255, 60 + i * 20), 2.4 - i * 0.4, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(wave);
    }
}

// A pair of round glasses centred on `centre`, `size` wide, with tinted lenses and glints.
void drawGlasses(QPainter& painter, QPointF centre, double size, const QColor& frame, const QColor& lens)
{
    // The lens radii and the half-gap scale with size. With size 520 the lenses have radii 104 x
    // 93.6 and are centred 135.2 either side of centre.
    const double rx = size * 0.2;
    const double ry = size * 0.18;
    const double gap = size * 0.06;
    const QPointF left(centre.x() - gap - rx, centre.y());
    const QPointF right(centre.x() + gap + rx, centre.y());
    QPen rim(frame, size * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(rim);
    // The lens brush fills both rims, then is cleared so the bridge and temples stay open strokes.
    painter.setBrush(lens);
    painter.drawEllipse(left, rx, ry);
    painter.drawEllipse(right, rx, ry);
    painter.setBrush(Qt::NoBrush);
    QPainterPath bridge;
    bridge.moveTo(centre.x() - gap, centre.y() - ry * 0.3);
    bridge.quadTo(centre.x(), centre.y() - ry * 0.75, centre.x() + gap, centre.y() - ry * 0.3);
    painter.drawPath(bridge);
    // Short temple stubs, 0.08 of size long, leave each lens's outer edge and slant up and
    // outwards.
    painter.drawLine(QLineF(left.x() - rx, left.y() - ry * 0.35, left.x() - rx - size * 0.08, left.y() - ry * 0.55));
    painter.drawLine(QLineF(right.x() + rx, right.y() - ry * 0.35, right.x() + rx + size * 0.08, right.y() - ry * 0.55));
    painter.setPen(QPen(QColor(255, 255, 255, 210), size * 0.018, Qt::SolidLine, Qt::RoundCap));
    // Each glint is a 60-degree arc starting at 100 degrees (sixteenths, counter-clockwise from
    // three o'clock). It lies on a smaller ellipse shifted towards the lens's upper left.
    painter.drawArc(QRectF(left.x() - rx * 0.7, left.y() - ry * 0.7, rx * 1.1, ry * 1.1), 100 * 16, 60 * 16);
    painter.drawArc(QRectF(right.x() - rx * 0.7, right.y() - ry * 0.7, rx * 1.1, ry * 1.1), 100 * 16, 60 * 16);
}

// A head in profile-less outline: a face oval with hair, as the try-on photographs show it.
void drawFace(QPainter& painter, QPointF centre, double height, const QColor& skin, const QColor& hair)
{
    // The face's half-width is 0.36 of height and its half-height 0.5, so a height of 300 gives
    // radii 108 x 150.
    const double w = height * 0.36;
    const double h = height * 0.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(hair);
    // Hair is a larger ellipse raised by 0.12 h and drawn first. The face drawn over it leaves
    // hair showing only around the top and sides.
    painter.drawEllipse(QPointF(centre.x(), centre.y() - h * 0.12), w * 1.12, h * 1.02);
    painter.setBrush(skin);
    painter.drawEllipse(centre, w, h);
    // Neck and shoulders.
    QPainterPath shoulders;
    // The neck and shoulders share the skin brush. The shirt then covers their lower part, from a
    // curved neckline at 1.35 h down to the shoulder line at 1.9 h.
    shoulders.moveTo(centre.x() - w * 0.35, centre.y() + h * 0.8);
    shoulders.lineTo(centre.x() - w * 0.35, centre.y() + h * 1.1);
    shoulders.cubicTo(centre.x() - w * 1.6, centre.y() + h * 1.2, centre.x() - w * 2, centre.y() + h * 1.5,
        centre.x() - w * 2.1, centre.y() + h * 1.9);
    shoulders.lineTo(centre.x() + w * 2.1, centre.y() + h * 1.9);
    shoulders.cubicTo(centre.x() + w * 2, centre.y() + h * 1.5, centre.x() + w * 1.6, centre.y() + h * 1.2,
        centre.x() + w * 0.35, centre.y() + h * 1.1);
    shoulders.lineTo(centre.x() + w * 0.35, centre.y() + h * 0.8);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    painter.setBrush(QColor(84, 120, 150));
    QPainterPath shirt;
    shirt.moveTo(centre.x() - w * 2.1, centre.y() + h * 1.9);
    shirt.cubicTo(centre.x() - w * 1.9, centre.y() + h * 1.45, centre.x() - w * 1.2, centre.y() + h * 1.25,
        centre.x(), centre.y() + h * 1.35);
    shirt.cubicTo(centre.x() + w * 1.2, centre.y() + h * 1.25, centre.x() + w * 1.9, centre.y() + h * 1.45,
        centre.x() + w * 2.1, centre.y() + h * 1.9);
    shirt.closeSubpath();
    painter.drawPath(shirt);
    // Eyes, brows and a smile.
    painter.setBrush(kInk);
    // The eyes are filled with the ink brush while the pen is still NoPen; the pen is set only for
    // the smile.
    painter.drawEllipse(QPointF(centre.x() - w * 0.38, centre.y() - h * 0.05), w * 0.07, w * 0.07);
    painter.drawEllipse(QPointF(centre.x() + w * 0.38, centre.y() - h * 0.05), w * 0.07, w * 0.07);
    painter.setPen(QPen(kInk, w * 0.05, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // A 140-degree arc starting at 200 degrees covers the lower part of the ellipse, giving a
    // smile. The painter is left with the ink pen and no brush.
    painter.drawArc(QRectF(centre.x() - w * 0.3, centre.y() + h * 0.2, w * 0.6, h * 0.3), 200 * 16, 140 * 16);
}

// A tablet standing upright with a photo on its screen.
void drawTablet(QPainter& painter, const QRectF& body)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 30));
    // The shadow is the same shape shifted 8 right and 12 down, drawn first so the body covers
    // most of it.
    painter.drawRoundedRect(body.translated(8, 12), 28, 28);
    painter.setBrush(QColor(38, 42, 48));
    painter.drawRoundedRect(body, 28, 28);
    // The screen is inset 24 at the sides, 40 at the top and 56 at the bottom. The body
    // drawTakePhoto passes, (214, 320) at 340 x 440, gives a screen at (238, 360) of 292 x 344.
    const QRectF screen = body.adjusted(24, 40, -24, -56);
    QLinearGradient light(screen.topLeft(), screen.bottomLeft());
    light.setColorAt(0, QColor(214, 236, 240));
    light.setColorAt(1, QColor(168, 206, 214));
    painter.setBrush(light);
    painter.drawRect(screen);
    painter.setBrush(QColor(90, 96, 104));
    painter.drawEllipse(QPointF(body.center().x(), body.bottom() - 28), 12, 12);
    painter.drawEllipse(QPointF(body.center().x(), body.top() + 20), 4, 4);
    // The clip sits between save and restore, so the face stays inside the screen and later
    // drawing is not clipped.
    painter.save();
    painter.setClipRect(screen);
    drawFace(painter, QPointF(screen.center().x(), screen.center().y() - 10), screen.height() * 0.55,
        QColor(246, 214, 186), QColor(52, 40, 36));
    painter.restore();
}

void drawHeadline(QPainter& painter, double top, const QString& title, const QString& subtitle)
{
    painter.setPen(kInk);
    painter.setFont(font(52, true));
    // Both lines span the whole page width and centre their text. The subtitle starts 78 below the
    // title's top, 8 points under its 70-point box.
    painter.drawText(QRectF(0, top, kPageWidth, 70), Qt::AlignCenter, title);
    painter.setPen(QColor(70, 96, 112));
    painter.setFont(font(26));
    painter.drawText(QRectF(0, top + 78, kPageWidth, 40), Qt::AlignCenter, subtitle);
}

// A small numbered step marker in the accent colour.
void drawStepBadge(QPainter& painter, QPointF centre, int number)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawEllipse(centre, 26, 26);
    painter.setPen(Qt::white);
    painter.setFont(font(28, true));
    // The number is centred in the 52-point square around the disc of radius 26.
    painter.drawText(QRectF(centre.x() - 26, centre.y() - 26, 52, 52), Qt::AlignCenter, QString::number(number));
}

void drawWelcome(QPainter& painter)
{
    drawHeadline(painter, 150, QStringLiteral("汀溪眼镜"), QStringLiteral("足不出户，试遍好镜框"));
    drawGlasses(painter, QPointF(384, 480), 520, kInk, QColor(170, 214, 230, 110));
}

void drawTakePhoto(QPainter& painter)
{
    drawStepBadge(painter, QPointF(384, 110), 1);
    drawHeadline(painter, 150, QStringLiteral("选一张正面照片"), QStringLiteral("拍照、相册或明星照片墙，任您挑选"));
    drawTablet(painter, QRectF(214, 320, 340, 440));
}

void drawTryFrames(QPainter& painter)
{
    drawStepBadge(painter, QPointF(384, 110), 2);
    drawHeadline(painter, 150, QStringLiteral("点一下，镜框就戴好"), QStringLiteral("自动识别人脸，镜框稳稳落在眼前"));
    drawFace(painter, QPointF(384, 480), 300, QColor(246, 214, 186), QColor(52, 40, 36));
    drawGlasses(painter, QPointF(384, 470), 220, QColor(150, 40, 40), QColor(120, 60, 40, 60));
    // Three frames to choose from along the bottom.
    const QColor frames[] = { kInk, QColor(150, 40, 40), QColor(176, 132, 60) };
    for (int i = 0; i < 3; ++i) {
        const QRectF card(124 + i * 184, 690, 152, 96);
        painter.setPen(QPen(QColor(213, 213, 213), 1.5));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 10, 10);
        drawGlasses(painter, card.center(), 120, frames[i], QColor(255, 255, 255, 0));
    }
}

void drawShare(QPainter& painter)
{
    drawStepBadge(painter, QPointF(384, 110), 3);
    drawHeadline(painter, 150, QStringLiteral("满意就分享给好友"), QStringLiteral("一键分享，也可直接前往购买"));
    // A photo card tilted over the paper, with share arrows flying out of it.
    painter.save();
    painter.translate(384, 450);
    painter.rotate(-6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 28));
    // The shadow card is offset 4 right and 8 down from the white card and drawn before it.
    painter.drawRoundedRect(QRectF(-146, -156, 300, 320), 14, 14);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(-150, -164, 300, 320), 14, 14);
    painter.setBrush(QColor(200, 228, 234));
    painter.drawRect(QRectF(-130, -144, 260, 240));
    painter.setClipRect(QRectF(-130, -144, 260, 240));
    drawFace(painter, QPointF(0, -34), 200, QColor(246, 214, 186), QColor(52, 40, 36));
    drawGlasses(painter, QPointF(0, -40), 150, kInk, QColor(170, 214, 230, 90));
    painter.restore();
    // Each arrow is a line from (540, 470), just right of the tilted card, to its tip, ending in a
    // disc.
    const QPointF arrows[] = { { 596, 360 }, { 626, 470 }, { 590, 580 } };
    for (const QPointF& tip : arrows) {
        painter.setPen(QPen(kAccent, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QLineF(540, 470, tip.x(), tip.y()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent);
        painter.drawEllipse(tip, 18, 18);
    }
}

} // namespace

QImage StartArtwork::guidePage(int page, int scale)
{
    QImage image = canvas(kPageWidth, kPageHeight, scale);
    QPainter painter(&image);
    prepare(painter, scale);
    // Paper goes first, then the page's content, then the stream, whose band covers whatever
    // reaches below kBandTop.
    drawPaper(painter, kPageWidth, kPageHeight);
    switch (page) {
    case 1:
        drawWelcome(painter);
        break;
    case 2:
        drawTakePhoto(painter);
        break;
    case 3:
        drawTryFrames(painter);
        break;
    // Any page other than 1, 2 or 3 draws the share page, so 0 or 5 also gives page 4's picture.
    default:
        drawShare(painter);
        break;
    }
    drawStream(painter, kBandTop, kPageWidth, kPageHeight);
    // Ending the painter before returning completes the drawing on the image.
    painter.end();
    return image;
}

QImage StartArtwork::spinnerCircle(int scale)
{
    QImage image = canvas(35, 35, scale);
    QPainter painter(&image);
    prepare(painter, scale);
    // The ring spans 4 to 31, centred at 17.5 in the 35-point canvas, leaving room for the 4-point
    // pen. The pale full ring is the track behind the arc.
    const QRectF ring(4, 4, 27, 27);
    painter.setPen(QPen(QColor(17, 121, 247, 40), 4));
    painter.drawEllipse(ring);
    // The arc fades from its head to its tail in small steps, so the turning shows at any angle.
    constexpr int kSteps = 24;
    for (int i = 0; i < kSteps; ++i) {
        QColor colour = kAccent;
        // Alpha rises with i, from 30 at i 0 to 221 at i 23 (integer division), replacing
        // kAccent's own alpha.
        colour.setAlpha(30 + 200 * i / kSteps);
        // Only the last, brightest segment gets a round cap, so the arc has one rounded head and
        // flat joints between the overlapping steps.
        painter.setPen(QPen(colour, 4, Qt::SolidLine, i == kSteps - 1 ? Qt::RoundCap : Qt::FlatCap));
        // With integer division each step starts 11 or 12 degrees further clockwise, from 79
        // degrees at i 0 to -180 at i 23. Each spans 12 degrees, so neighbours overlap without
        // gaps, and the arc runs 270 degrees clockwise from the top to nine o'clock.
        painter.drawArc(ring, (90 - 270 * (i + 1) / kSteps) * 16, (270 / kSteps + 1) * 16);
    }
    painter.end();
    return image;
}

QImage StartArtwork::finalButton(int scale)
{
    QImage image = canvas(210, 100, scale);
    QPainter painter(&image);
    prepare(painter, scale);
    // The pill's corner radius of 32 is half its height of 64, so its ends are full semicircles.
    // The shadow is the same pill 4 lower.
    const QRectF pill(8, 18, 194, 64);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawRoundedRect(pill.translated(0, 4), 32, 32);
    QLinearGradient fill(pill.topLeft(), pill.bottomLeft());
    fill.setColorAt(0, QColor(64, 152, 250));
    fill.setColorAt(1, QColor(17, 101, 220));
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, 32, 32);
    painter.setPen(Qt::white);
    painter.setFont(font(26, true));
    // The text box ends at x 152, leaving the chevron at 160 to 170 clear.
    painter.drawText(QRectF(28, 18, 124, 64), Qt::AlignCenter, QStringLiteral("开始体验"));
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath arrow;
    arrow.moveTo(160, 40);
    arrow.lineTo(170, 50);
    arrow.lineTo(160, 60);
    painter.drawPath(arrow);
    painter.end();
    return image;
}

QImage StartArtwork::homeBackground(int scale)
{
    // Taller than a guide page, so the stream band starting at 900 fits only two wave lines.
    constexpr double kWidth = 768;
    constexpr double kHeight = 1024;
    QImage image = canvas(kWidth, kHeight, scale);
    QPainter painter(&image);
    prepare(painter, scale);
    drawPaper(painter, kWidth, kHeight);
    painter.setPen(kInk);
    painter.setFont(font(64, true));
    painter.drawText(QRectF(0, 120, kWidth, 90), Qt::AlignCenter, QStringLiteral("汀溪眼镜"));
    painter.setPen(QColor(70, 96, 112));
    painter.setFont(font(26));
    painter.drawText(QRectF(0, 214, kWidth, 40), Qt::AlignCenter, QStringLiteral("在线试戴 · 挑选您的专属镜框"));
    drawGlasses(painter, QPointF(384, 420), 420, kInk, QColor(170, 214, 230, 110));
    drawStream(painter, 900, kWidth, kHeight);
    painter.end();
    return image;
}

QImage StartArtwork::tryOnButton(int scale, bool pressed)
{
    QImage image = canvas(440, 128, scale);
    QPainter painter(&image);
    prepare(painter, scale);
    const QRectF body(6, 8, 428, 112);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 36));
    painter.drawRoundedRect(body.translated(0, 4), 18, 18);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    // Pressed darkens both gradient stops, so only the shade changes between the two states.
    fill.setColorAt(0, pressed ? QColor(14, 92, 196) : QColor(64, 152, 250));
    fill.setColorAt(1, pressed ? QColor(10, 70, 160) : QColor(17, 101, 220));
    painter.setBrush(fill);
    painter.drawRoundedRect(body, 18, 18);
    drawGlasses(painter, QPointF(110, 64), 150, Qt::white, QColor(255, 255, 255, 50));
    painter.setPen(Qt::white);
    painter.setFont(font(40, true));
    // The text starts at x 204, to the right of the glasses centred at 110.
    painter.drawText(QRectF(204, 8, 220, 112), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("开始试戴"));
    painter.end();
    return image;
}
