#include "tools/picture_generator/BundleArtwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>

namespace {

// The application's accent colour.
const QColor kAccent(17, 121, 247, 230);

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A line with rounded ends and corners, the look of every drawn mark.
QPen roundStroke(const QColor& colour, double width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A back mark: a chevron through `top`, `tip` and `bottom`, then "返回" in `textRect`.
void drawBackMark(QPainter& painter, const QColor& colour, double strokeWidth, QPointF top, QPointF tip,
    QPointF bottom, int pixelSize, const QRectF& textRect)
{
    painter.setPen(roundStroke(colour, strokeWidth));
    painter.setBrush(Qt::NoBrush);
    QPainterPath chevron;
    chevron.moveTo(top);
    chevron.lineTo(tip);
    chevron.lineTo(bottom);
    painter.drawPath(chevron);

    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("返回"));
}

} // namespace

QImage BundleArtwork::icon(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything below is laid out on a 152-unit square.
    painter.scale(pixels / 152.0, pixels / 152.0);

    // Sky over water: a calm teal gradient.
    QLinearGradient sky(0, 0, 0, 152);
    sky.setColorAt(0.0, QColor(232, 246, 244));
    sky.setColorAt(0.55, QColor(150, 212, 214));
    sky.setColorAt(1.0, QColor(32, 132, 160));
    painter.fillRect(QRectF(0, 0, 152, 152), sky);

    // The far shore, a soft ink-wash hill.
    QPainterPath hill;
    hill.moveTo(0, 86);
    hill.cubicTo(24, 70, 44, 66, 66, 76);
    hill.cubicTo(86, 84, 104, 62, 126, 66);
    hill.cubicTo(138, 68, 146, 74, 152, 78);
    hill.lineTo(152, 100);
    hill.lineTo(0, 100);
    hill.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(62, 122, 120, 90));
    painter.drawPath(hill);

    // The stream: layered waves in front.
    const QColor waves[] = { QColor(255, 255, 255, 70), QColor(255, 255, 255, 95), QColor(255, 255, 255, 130) };
    for (int i = 0; i < 3; ++i) {
        const double y = 106 + i * 14;
        QPainterPath wave;
        wave.moveTo(0, y);
        for (int k = 0; k < 4; ++k) {
            const double x = k * 38;
            wave.cubicTo(x + 10, y - 7, x + 28, y + 7, x + 38, y);
        }
        QPainterPathStroker stroker;
        stroker.setWidth(3.2 - i * 0.4);
        stroker.setCapStyle(Qt::RoundCap);
        painter.setBrush(waves[i]);
        painter.drawPath(stroker.createStroke(wave));
    }

    // The glasses: two round rims and a bridge in deep ink blue.
    const QColor ink(20, 52, 84);
    QPen rim(ink, 7.5);
    rim.setCapStyle(Qt::RoundCap);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.setPen(rim);
    painter.drawEllipse(QPointF(48, 58), 25, 23);
    painter.drawEllipse(QPointF(104, 58), 25, 23);
    painter.setBrush(Qt::NoBrush);
    QPainterPath bridge;
    bridge.moveTo(72, 52);
    bridge.quadTo(76, 44, 80, 52);
    painter.drawPath(bridge);
    painter.drawLine(QLineF(23.5, 50, 12, 46));
    painter.drawLine(QLineF(128.5, 50, 140, 46));

    // Light glinting on the lenses.
    painter.setPen(QPen(QColor(255, 255, 255, 200), 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(32, 42, 26, 24), 100 * 16, 60 * 16);
    painter.drawArc(QRectF(88, 42, 26, 24), 100 * 16, 60 * 16);
    painter.end();
    return image;
}

QImage BundleArtwork::backButton(int scale, bool pressed)
{
    QImage image = transparentImage(70 * scale, 40 * scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);

    QColor colour = kAccent;
    if (pressed) {
        // Highlighted: a faint rounded well behind a dimmed chevron and label.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(17, 121, 247, 36));
        painter.drawRoundedRect(QRectF(2, 5, 66, 30), 6, 6);
        colour.setAlpha(110);
    }

    drawBackMark(painter, colour, 2.6, { 21, 11 }, { 12, 20 }, { 21, 29 }, 17, QRectF(25, 0, 45, 40));
    painter.end();
    return image;
}

QImage BundleArtwork::closeMark(int scale)
{
    QImage image = transparentImage(16 * scale, 16 * scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 126, 134, 220));
    painter.drawEllipse(QPointF(8, 8), 7.5, 7.5);

    QPen cross(Qt::white, 1.6);
    cross.setCapStyle(Qt::RoundCap);
    painter.setPen(cross);
    painter.drawLine(QLineF(5.2, 5.2, 10.8, 10.8));
    painter.drawLine(QLineF(10.8, 5.2, 5.2, 10.8));
    painter.end();
    return image;
}

QImage BundleArtwork::tryOnBackButton(int scale)
{
    QImage image = transparentImage(70 * scale, 40 * scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);

    // A soft pill that reads as a button on the light bar, outlined in the accent colour.
    painter.setPen(QPen(kAccent, 1.2));
    painter.setBrush(QColor(17, 121, 247, 22));
    painter.drawRoundedRect(QRectF(6.5, 7.5, 58, 25), 12.5, 12.5);

    drawBackMark(painter, kAccent, 2.4, { 23, 13.5 }, { 16.5, 20 }, { 23, 26.5 }, 14, QRectF(26, 7.5, 36, 25));
    painter.end();
    return image;
}

QImage BundleArtwork::shareButton(int scale)
{
    QImage image = transparentImage(34 * scale, 40 * scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);

    painter.setPen(roundStroke(kAccent, 2.2));
    painter.setBrush(Qt::NoBrush);

    // The tray: open at the top, where the arrow leaves it.
    QPainterPath tray;
    tray.moveTo(13, 17);
    tray.lineTo(9, 17);
    tray.quadTo(7, 17, 7, 19);
    tray.lineTo(7, 31);
    tray.quadTo(7, 33, 9, 33);
    tray.lineTo(25, 33);
    tray.quadTo(27, 33, 27, 31);
    tray.lineTo(27, 19);
    tray.quadTo(27, 17, 25, 17);
    tray.lineTo(21, 17);
    painter.drawPath(tray);

    // The arrow rising out of it.
    painter.drawLine(QPointF(17, 25), QPointF(17, 7));
    QPainterPath head;
    head.moveTo(12, 12);
    head.lineTo(17, 7);
    head.lineTo(22, 12);
    painter.drawPath(head);
    painter.end();
    return image;
}
