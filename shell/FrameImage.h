#pragma once

#include <memory>
#include <vector>

#include <QRegion>

#include "platform/graphics/Geometry.h"

class QPainter;
class Window;

// The picture the desktop window shows: the key window's kept frame itself, read in place when
// painting, so that no second frame-sized bitmap is held. It turns what the window drew again into
// the area of the desktop window to repaint.
class FrameImage {
public:
    // The widget area to repaint, in points, after `window` drew `redrawn` (device pixels) again
    // in its last renderFrame(): all of it when it is another window or another size.
    QRegion update(const std::shared_ptr<Window>& window, const std::vector<Rect>& redrawn, double scale);
    void clear();
    // True while there is no kept frame to show.
    [[nodiscard]] bool isNull() const;
    // Paints the frame's part under `area` (points) at the same place.
    void paint(QPainter& painter, const QRect& area) const;

private:
    std::weak_ptr<Window> m_window;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    double m_scale = 1;
};
