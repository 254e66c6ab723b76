#include "platform/graphics/QtBridge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QGuiApplication>

#include "platform/foundation/Log.h"

namespace QtBridge {

void requireGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    // Made here it would belong to whichever thread drew first, a worker's quite possibly.
    Log::write("drawing needs the application object, which the program makes on its main thread at start; there is none");
    std::abort();
}

void setPointResolution(QImage& image)
{
    // 72 dpi in dots per metre; Qt rounds the resolution to whole dots per inch.
    const int dotsPerMeter = static_cast<int>(std::lround(72.0 / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

QPaintDevice* measuringDevice()
{
    static QImage* device = [] {
        static QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        setPointResolution(image);
        return &image;
    }();
    return device;
}

QFont qFont(const Font& font)
{
    requireGuiApplication();
    QFont result(QString::fromStdString(font.resolvedFamily()));
    result.setPointSizeF(font.pointSize() > 0 ? font.pointSize() : 1);
    result.setWeight(font.isBold() ? QFont::Bold : QFont::Normal);
    // Unhinted outlines scale linearly, so a text measures the same at every drawing scale.
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

QColor qColor(const Color& color)
{
    QColor result;
    result.setRgbF(static_cast<float>(std::clamp(color.red, 0.0, 1.0)),
        static_cast<float>(std::clamp(color.green, 0.0, 1.0)),
        static_cast<float>(std::clamp(color.blue, 0.0, 1.0)),
        static_cast<float>(std::clamp(color.alpha, 0.0, 1.0)));
    return result;
}

}
