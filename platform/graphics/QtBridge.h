#pragma once

// Internal to platform_graphics: the one header that names Qt. Nothing outside this folder can
// include it (Qt is a private dependency of the library).

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Picture.h"

struct Picture::Bitmap {
    // Format_ARGB32_Premultiplied, never modified after construction.
    QImage image;
};

// Owns the bitmap it paints on; the painter is declared last so it ends before its device.
struct Canvas::Impl {
    explicit Impl(QImage target)
        : image(std::move(target))
        , painter(&image)
    {
    }
    QImage image;
    QPainter painter;
};

namespace QtBridge {

// Fonts and text need a QGuiApplication, which the program makes at start (GraphicsApplication);
// without one this logs and stops the program.
void requireGuiApplication();

// Images are 72 dots per inch, so a font's point size is its size in pixels at scale 1.
void setPointResolution(QImage& image);
// A device of that resolution for measuring text.
QPaintDevice* measuringDevice();

QFont qFont(const Font& font);

QColor qColor(const Color& color);

}
