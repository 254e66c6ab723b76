#include "platform/graphics/QtBridge.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include <QGuiApplication>

namespace QtBridge {

void ensureGuiApplication()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication::instance())
            return;
        // Never destroyed: the clean-up routines of other Qt libraries in the program (the browser
        // engine's) run in its destructor, which at exit would come after Qt's own statics are gone.
        static int argc = 1;
        static char name[] = "tingxi";
        static char* argv[] = {name, nullptr};
        static QGuiApplication* application = std::make_unique<QGuiApplication>(argc, argv).release();
        (void)application;
    });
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
    ensureGuiApplication();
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
